/*
 * Checks how the preset database file gets its tables, how files with older versions are upgraded,
 * and how an old database is copied to a new place. PrepareSchema returns the version it found,
 * while the file ends with the current one, so the tests look at both. Databases are often opened
 * in an inner block: leaving it closes the connection, and the next one sees what is really in the
 * file. Two tests do the opposite and keep several connections on one file during an upgrade.
 */
#include "PresetDB/Database.h"
#include "PresetDB/PresetSchema.h"

#include "PresetDbFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <iterator>
#include <optional>
#include <thread>
#include <vector>

using namespace Quarvin::JuceQuarvinLib;
using TestSupport::ScopedFolder;
namespace fs = std::filesystem;

TEST(PresetSchemaTests, NewFileGetsEveryTableAndTheVersion)
{
    ScopedFolder folder("schema");
    Database db(folder.DatabasePath());
    // A file that did not exist has user_version 0, the SQLite default, and that is the version
    // returned.
    EXPECT_EQ(PrepareSchema(db), 0);
    EXPECT_EQ(db.QueryInteger("PRAGMA user_version"), kPresetSchemaVersion);
    for (const std::string& table : GetPresetTableNames())
        EXPECT_EQ(db.QueryInteger("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?", {table}), 1)
            << table;
    // A fixed number next to the loop, since the loop alone would also pass if a table were
    // dropped from the list itself.
    EXPECT_EQ(GetPresetTableNames().size(), 24u);

    // Defaults of a row written with the population's columns only.
    db.Execute("INSERT INTO Preset_Id (name, instrument_key, sound_designer, pack, file_path, time_last_save) "
               "VALUES ('a', 6, 1, 1, '/a', '1')");
    EXPECT_EQ(db.QueryStringList("SELECT featured_idx, instrument_variation_key_id, instrument_variation_part1_key_id, "
                                 "time_last_open, mode, tonehall_factory FROM Preset_Id"),
              (std::vector<std::string>{"10000", "1", "1", "0", "0", "0"}));
    // A bank name may exist once as factory and once as user bank.
    EXPECT_EQ(db.Execute("INSERT INTO Packs (name, factory) VALUES ('B', 1), ('B', 0)"), kSqlOk);
    // The pair of name and factory flag is what must be unique: B was stored above with 1 and with
    // 0, so a second B with 1 is refused.
    EXPECT_NE(db.Execute("INSERT INTO Packs (name, factory) VALUES ('B', 1)"), kSqlOk);
}

// The version written into a file, whether it has tables, and whether a row stored before
// PrepareSchema should survive it.
struct SchemaVersionCase
{
    int mVersion;
    bool mWithTables;
    bool mKeepsRows;
};

class PresetSchemaVersionTests : public ::testing::TestWithParam<SchemaVersionCase>
{
};

TEST_P(PresetSchemaVersionTests, OldFilesAreRebuiltAndCurrentOnesKept)
{
    const SchemaVersionCase& c = GetParam();
    ScopedFolder folder("version");
    {
        // This connection is closed before the file is opened again. CreateTables is called
        // directly so that the version can be set by hand afterwards.
        Database db(folder.DatabasePath());
        if (c.mWithTables)
        {
            CreateTables(db);
            db.Execute("INSERT INTO Tags (name) VALUES ('kept')");
        }
        db.Execute("PRAGMA user_version = " + std::to_string(c.mVersion));
    }
    Database db(folder.DatabasePath());
    // The return value is the version from before the call, also when the tables have just been
    // rebuilt.
    EXPECT_EQ(PrepareSchema(db), c.mVersion);
    EXPECT_EQ(db.QueryInteger("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'Preset_Id'"), 1);
    EXPECT_EQ(db.QueryInteger("SELECT COUNT(*) FROM Tags"), c.mKeepsRows ? 1 : 0);
}

// Version 34 is rebuilt and loses its tag, while 35 and 36 keep theirs. The last row has a version
// that needs no rebuild but no tables, and must still get them: the version number alone does not
// decide.
INSTANTIATE_TEST_SUITE_P(Versions, PresetSchemaVersionTests,
                         ::testing::Values(SchemaVersionCase{34, true, false}, SchemaVersionCase{35, true, true},
                                           SchemaVersionCase{36, true, true}, SchemaVersionCase{35, false, false}),
                         [](const auto& info) {
                             // Test names must be unique within the suite. Version 35 appears
                             // twice, so the suffix is needed to tell the rows apart.
                             return "v" + std::to_string(info.param.mVersion) +
                                    (info.param.mWithTables ? "WithTables" : "Empty");
                         });

// Another instance holds the file while this one upgrades it: the file is
// upgraded in place, so the other connection sees the new tables and no
// instance is left on a deleted file.
TEST(PresetSchemaTests, AnUpgradeKeepsTheFileAnotherConnectionHolds)
{
    ScopedFolder folder("held");
    {
        Database old(folder.DatabasePath());
        CreateTables(old);
        old.Execute("INSERT INTO Tags (name) VALUES ('old')");
        old.Execute("PRAGMA user_version = 34");
    }
    // Opened before the upgrade and kept open through it, as a second running instance would be.
    Database other(folder.DatabasePath());
    // The inode identifies the file itself, not its path. Deleting the file and making a new one
    // would leave the path valid but give the other connection a file nobody else sees.
    struct stat before{};
    ASSERT_EQ(::stat(folder.DatabasePath().c_str(), &before), 0);

    Database db(folder.DatabasePath());
    EXPECT_EQ(PrepareSchema(db), 34);
    struct stat after{};
    ASSERT_EQ(::stat(folder.DatabasePath().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced under the other connection";
    EXPECT_EQ(other.QueryInteger("PRAGMA user_version"), kPresetSchemaVersion);
    // The rebuild dropped the old tag, and the other connection sees that without being reopened.
    EXPECT_EQ(other.QueryInteger("SELECT COUNT(*) FROM Tags"), 0);
    EXPECT_EQ(other.QueryInteger("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'Preset_Search'"),
              1);
}

// Instances opening an old file at once: each ends with every table and the
// file with the current version.
TEST(PresetSchemaTests, UpgradesAtOnceEndWithOneCompleteFile)
{
    // The threads meet in a different order from run to run, so the race is repeated, with a fresh
    // old file each time.
    for (int round = 0; round < 5; ++round)
    {
        ScopedFolder folder("race");
        {
            Database old(folder.DatabasePath());
            CreateTables(old);
            old.Execute("PRAGMA user_version = 34");
        }
        std::vector<std::thread> threads;
        // The threads report through this counter, which is checked on the test's thread after
        // they have joined.
        std::atomic<int> complete{0};
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&] {
                // Each thread opens its own connection, as separate instances would, and goes
                // through the whole upgrade by itself.
                Database db(folder.DatabasePath());
                PrepareSchema(db);
                // All four threads write the same tag, and OR IGNORE lets the later ones pass, so
                // one row is expected at the end.
                db.Execute("INSERT OR IGNORE INTO Tags (name) VALUES ('t')");
                // At least as many, not exactly as many: sqlite_master can also list tables that
                // SQLite makes for its own use.
                if (db.QueryInteger("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'") >=
                    static_cast<int64_t>(GetPresetTableNames().size()))
                    ++complete;
            });
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(complete.load(), 4) << "round " << round;
        Database db(folder.DatabasePath());
        EXPECT_EQ(db.QueryInteger("PRAGMA user_version"), kPresetSchemaVersion);
        EXPECT_EQ(db.QueryInteger("SELECT COUNT(*) FROM Tags"), 1) << "round " << round;
    }
}

namespace
{
// The database an older version kept inside the bundle, copied to the
// user's data folder at start-up.
struct OldDatabaseCase
{
    const char* mLabel;
    bool mOldFolderReadOnly;
};

class PresetSchemaOldDatabaseTests : public ::testing::TestWithParam<OldDatabaseCase>
{
};
} // namespace

// Copies a database out of a folder that may be read-only, then checks the source byte by byte and
// the copy by its content. The "preset" folder in the target path is not made here, so the copy
// has to make it.
TEST_P(PresetSchemaOldDatabaseTests, IsCopiedWholeOnceAndNeverChanged)
{
    ScopedFolder bundle("old-place");
    ScopedFolder data("new-place");
    {
        Database old(bundle.DatabasePath());
        PrepareSchema(old);
        // A row no preset file holds: lost if the new file were indexed afresh.
        old.Execute("INSERT INTO Playlists (name, idx, instrument_id, factory, notes) VALUES ('Live set', 0, 6, 0, '')");
    }
    // Read after the connection above has closed, so its last writes are part of the bytes
    // compared later.
    const std::string oldBytes = TestSupport::FileBytes(bundle.DatabasePath());
    const std::string target = (data.Path() / "preset" / "db.db3").string();
    {
        // Filled for the read-only case alone. Its block ends before the checks below and before
        // the bundle folder is removed, so the folder can be written again by then.
        std::optional<TestSupport::ScopedReadOnlyFolder> readOnly;
        if (GetParam().mOldFolderReadOnly)
            readOnly.emplace(bundle.Path());
        ASSERT_TRUE(CopyOldPresetDatabase(bundle.DatabasePath(), target, kSqliteLibrary));
        // A second call finds the target in place and returns false; a user's newer data there
        // would otherwise be replaced at each start.
        EXPECT_FALSE(CopyOldPresetDatabase(bundle.DatabasePath(), target, kSqliteLibrary)) << "copied over itself";
    }
    EXPECT_EQ(TestSupport::FileBytes(bundle.DatabasePath()), oldBytes);
    // Counted before the copy is opened, because an SQLite connection can put files of its own
    // next to the database.
    EXPECT_EQ(std::distance(fs::directory_iterator(data.Path() / "preset"), fs::directory_iterator()), 1)
        << "no partial copy is left";
    Database copy(target);
    EXPECT_EQ(copy.QueryInteger("PRAGMA user_version"), kPresetSchemaVersion);
    // The playlist lives in the database alone, so finding it shows that the content was copied
    // and not built again from preset files.
    EXPECT_EQ(copy.QueryStringList("SELECT name FROM Playlists"), std::vector<std::string>{"Live set"});
}

INSTANTIATE_TEST_SUITE_P(Folders, PresetSchemaOldDatabaseTests,
                         ::testing::Values(OldDatabaseCase{"Writable", false}, OldDatabaseCase{"ReadOnly", true}),
                         [](const auto& info) { return std::string(info.param.mLabel); });
