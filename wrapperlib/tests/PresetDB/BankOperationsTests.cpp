// Deleting and renaming banks in a temporary presets folder: protected and
// unsafe names, the factory bank of the same name, folders and rows.

#include "PresetDB/BankOperations.h"
#include "PresetDB/IPresetLoadTarget.h"
#include "PresetDB/PresetBrowserModel.h"

#include "Preset/PresetFiles.h"
#include "Preset/PresetTables.h"
#include "Preset/PresetInstruments.h"
#include "PresetDbFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

// The file's own names: its unity batch holds other test files.
namespace BankOperationsTestsLocal
{

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::TestSupport;

namespace
{

// The load target handed to the model. It accepts a preset and does nothing with it, so these
// tests see changes to rows and files only.
class BankOperationsNoLoads : public IPresetLoadTarget
{
public:
    void BeginPresetUndo(uint32_t) override {}
    bool LoadPreset(const PresetData&, uint32_t) override { return true; }
};

// Sets up one factory preset in "Bank A" and two user presets in "Bank B", together with that
// bank's side files, and a model that has already indexed them. A test runs a bank operation,
// compares Rows() and the folders with what it expects, and may call Reload() to see whether a new
// set-up over the same files reaches the same rows.
class BankOperationsTests : public ::testing::Test
{
protected:
    BankOperationsTests() : mFolder("banks")
    {
        WritePreset(mFolder.Path(), MakeId("Alpha", "Bank A", true, "Bass", "Sub", "Ada"));
        WritePreset(mFolder.Path(), MakeId("Gamma", "Bank B", false, "Pad", "Wide", "Ada"));
        WritePreset(mFolder.Path(), MakeId("Delta", "Bank B", false, "Bass", "Sub", "Cy"));
        // The side files of "Bank B" are a JSON file in the presets folder and a folder under
        // "Shared", which lies next to the presets folder and not in it. Both have to exist before
        // a delete, or finding them gone afterwards would prove nothing.
        std::ofstream(mFolder.Path() / "Bank B.json") << "{}";
        fs::create_directories(mFolder.Path().parent_path() / "Shared" / "Bank B");
        Reload();
    }
    // The "Shared" folder lies outside mFolder.Path(), so it is removed here by hand. The
    // error_code overload keeps a failure from throwing out of a destructor, and a folder that a
    // test has already deleted is no error.
    ~BankOperationsTests() override
    {
        std::error_code ignored;
        fs::remove_all(mFolder.Path().parent_path() / "Shared" / "Bank B", ignored);
    }

    void Reload()
    {
        // The old model goes first. The assignment alone would construct the new model while the
        // old one still had the same database in use.
        mModel.reset();
        mModel = std::make_unique<PresetBrowserModel>(mFolder.DatabasePath(), &mTarget);
        mModel->Initialize(false);
        // Set-up has to finish and its changes have to be taken over before GetRows() is read, so
        // callers can compare rows as soon as Reload() returns.
        mModel->WaitForSetup();
        mModel->ProcessDatabaseChanges();
    }

    // Turns each row into "name@bank" with "/F" for factory or "/U" for user, sorted so that no
    // test depends on the model's row order. The starting rows read "Alpha@Bank A/F", "Delta@Bank
    // B/U", "Gamma@Bank B/U".
    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        for (const auto& row : mModel->GetRows())
            rows.push_back(row.mId.mName + "@" + row.mId.mPackName + (row.mId.mIsFactory ? "/F" : "/U"));
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    fs::path User(const std::string& bank) const { return mFolder.Path() / "Solvane X3" / "User" / bank; }

    // Members are destroyed in reverse order, so the model goes before the load target it points
    // to and before the folder that holds its database.
    ScopedFolder mFolder;
    BankOperationsNoLoads mTarget;
    std::unique_ptr<PresetBrowserModel> mModel;
};

} // namespace

TEST_F(BankOperationsTests, ProtectedAndUnknownBanksAreRefused)
{
    // Taken before the first call, so the comparison at the end covers all the refusals together.
    // One that changed something before returning would show there.
    const auto before = Rows();
    EXPECT_EQ(DeleteBank(*mModel, "Factory"), BankResult::kRefused);
    EXPECT_EQ(RenameBank(*mModel, "Factory", "X"), BankResult::kRefused);
    EXPECT_EQ(RenameBank(*mModel, "Tonehall Factory", "X"), BankResult::kRefused);
    EXPECT_EQ(RenameBank(*mModel, "Bank A", "X"), BankResult::kRefused) << "a factory bank keeps its name";
    EXPECT_EQ(DeleteBank(*mModel, "Nowhere"), BankResult::kRefused);
    EXPECT_EQ(RenameBank(*mModel, "Bank B", "../escape"), BankResult::kUnsafeName);
    EXPECT_EQ(RenameBank(*mModel, "Bank B", ".."), BankResult::kUnsafeName);
    EXPECT_EQ(Rows(), before);
    EXPECT_TRUE(fs::is_directory(User("Bank B")));
}

TEST_F(BankOperationsTests, DeleteRemovesRowsFilesFoldersAndTheBanksSideFiles)
{
    ASSERT_EQ(DeleteBank(*mModel, "Bank B"), BankResult::kDone);
    // The factory preset in "Bank A" is the control: its row here and its file further down show
    // that the delete stopped at the named bank.
    EXPECT_EQ(Rows(), std::vector<std::string>{"Alpha@Bank A/F"});
    EXPECT_FALSE(fs::exists(User("Bank B")));
    EXPECT_FALSE(fs::exists(mFolder.Path() / "Solvane X3" / "Factory" / "Bank B"));
    EXPECT_FALSE(fs::exists(mFolder.Path() / "Bank B.json"));
    EXPECT_FALSE(fs::exists(mFolder.Path().parent_path() / "Shared" / "Bank B"));
    EXPECT_TRUE(fs::exists(mFolder.Path() / "Solvane X3" / "Factory" / "Bank A" / "Alpha.preset"));
    Reload();
    EXPECT_EQ(Rows(), std::vector<std::string>{"Alpha@Bank A/F"}) << "nothing comes back at the next set-up";
}

// A bank of the same name that holds another instrument's presets keeps
// them; the side files of the bank go all the same.
TEST_F(BankOperationsTests, DeleteRemovesTheOwnInstrumentsPresetsOnly)
{
    // A preset of the same bank name under another instrument. Its file is written into that
    // instrument's folder and its row added directly, so the model knows it without a new set-up.
    PresetDataId other = MakeId("Fm Bell", "Bank B", false, "Keys", "", "Ada");
    other.mInstrumentId = kFmInstrumentId;
    const fs::path folder = mFolder.Path() / GetInstrumentNameFromId(kFmInstrumentId) / "User" / "Bank B";
    fs::create_directories(folder);
    PresetData preset;
    preset.mId = other;
    std::ofstream(folder / "Fm Bell.preset") << WritePresetDataToString(preset);
    mModel->AddOrUpdatePreset(other, (folder / "Fm Bell.preset").string());
    Database& db = mModel->GetDatabase();
    // The row must be there before the delete, or finding it afterwards would mean nothing. A
    // query without a result turns into an empty string and fails the comparison.
    ASSERT_EQ(db.QueryString("SELECT COUNT(*) FROM Preset_Id WHERE name = 'Fm Bell'").value_or(""), "1");

    ASSERT_EQ(DeleteBank(*mModel, "Bank B"), BankResult::kDone);
    EXPECT_EQ(db.QueryString("SELECT COUNT(*) FROM Preset_Id WHERE name = 'Fm Bell'").value_or(""), "1");
    EXPECT_TRUE(fs::exists(folder / "Fm Bell.preset"));
    EXPECT_EQ(db.QueryString("SELECT COUNT(*) FROM Preset_Id WHERE name IN ('Gamma', 'Delta')").value_or(""), "0");
    EXPECT_FALSE(fs::exists(User("Bank B")));
    EXPECT_FALSE(fs::exists(mFolder.Path() / "Bank B.json"));
}

// A preset of the bank whose file lies outside the bank's folders goes with
// its file, or the next sync would bring it back; one a playlist holds keeps
// its file and its rows.
TEST_F(BankOperationsTests, DeleteRemovesPresetFilesOutsideTheBankFoldersButKeepsPlaylistHeldOnes)
{
    // The folder is called "Loose", but the presets in it name "Bank B" as their bank. Removing
    // the bank's own folder would therefore miss them.
    const fs::path loose = mFolder.Path() / "Solvane X3" / "User" / "Loose";
    fs::create_directories(loose);
    Database& db = mModel->GetDatabase();
    for (const char* name : {"Omega", "Kept"})
    {
        PresetData preset;
        preset.mId = MakeId(name, "Bank B", false, "Pad", "Wide", "Ada");
        const fs::path file = loose / (std::string(name) + ".preset");
        std::ofstream(file) << WritePresetDataToString(preset);
        mModel->AddOrUpdatePreset(preset.mId, file.string());
    }
    // The playlist and its link go in through SQL. The link looks up the key of "Kept" by name, as
    // the test does not know which key the row was given.
    ASSERT_EQ(db.Execute("INSERT INTO Playlists (key_id, name) VALUES (90, 'Live')"), kSqlOk);
    ASSERT_EQ(db.Execute("INSERT INTO Preset_Playlists (preset_key, playlist_key) SELECT key_id, 90 FROM Preset_Id "
                         "WHERE name = 'Kept'"),
              kSqlOk);

    ASSERT_EQ(DeleteBank(*mModel, "Bank B"), BankResult::kDone);
    EXPECT_FALSE(fs::exists(loose / "Omega.preset"));
    EXPECT_TRUE(fs::exists(loose / "Kept.preset"));
    // The kept file keeps its rows (a new set-up would index it anyway) and
    // its place in the playlist.
    const auto held = [&] {
        // The join counts a link only while its preset row exists too, so a link left behind by a
        // deleted row would give 0 and not 1.
        return db.QueryInteger("SELECT COUNT(*) FROM Preset_Playlists pp JOIN Preset_Id pi ON pi.key_id = "
                               "pp.preset_key WHERE pi.name = 'Kept' AND pp.playlist_key = 90");
    };
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Alpha@Bank A/F", "Kept@Bank B/U"}));
    EXPECT_EQ(held(), 1);
    Reload();
    // The link was written straight into the database (no playlist file), so
    // only the rows are compared after a new set-up.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Alpha@Bank A/F", "Kept@Bank B/U"})) << "a new set-up agrees";
}

TEST_F(BankOperationsTests, RenameMovesTheUserBankOnlyAndItsFilesSayTheNewName)
{
    // A factory bank row of the same name.
    mModel->GetDatabase().Execute("INSERT INTO Packs (name, factory) VALUES ('Bank B', 1)");
    // The apostrophe is deliberate: it would end an SQL string literal early if the new name were
    // pasted into a statement unescaped.
    ASSERT_EQ(RenameBank(*mModel, "Bank B", "Bob's"), BankResult::kDone);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Alpha@Bank A/F", "Delta@Bob's/U", "Gamma@Bob's/U"}));
    EXPECT_EQ(mModel->GetDatabase().QueryInteger("SELECT COUNT(*) FROM Packs WHERE name = 'Bank B' AND factory = 1"), 1)
        << "the factory bank keeps its name";
    EXPECT_FALSE(fs::exists(User("Bank B")));
    PresetData read;
    // The bank's name is stored inside each preset file as well as in its row, so the moved file
    // is read back to see that its content was rewritten.
    ASSERT_TRUE(ReadPresetFile((User("Bob's") / "Gamma.preset").string(), read, 0));
    EXPECT_EQ(read.mId.mPackName, "Bob's");
    for (const auto& row : mModel->GetRows())
        EXPECT_TRUE(fs::exists(row.mFilePath)) << row.mFilePath;
    Reload();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Alpha@Bank A/F", "Delta@Bob's/U", "Gamma@Bob's/U"}))
        << "a new set-up agrees";
}

// Only the folders of instruments whose presets the bank holds move; what
// else lies in a folder of the old name stays.
TEST_F(BankOperationsTests, ARenameMovesTheFoldersOfTheBanksInstrumentsOnly)
{
    // Three instruments have a "Bank B" folder here: one with Gamma and Delta, one with "Fm Bell",
    // and one with nothing but a text file. The first two have to move and the third has to stay.
    PresetDataId fm = MakeId("Fm Bell", "Bank B", false, "Keys", "", "Ada");
    fm.mInstrumentId = kFmInstrumentId;
    const fs::path fmRoot = mFolder.Path() / GetInstrumentNameFromId(kFmInstrumentId) / "User";
    fs::create_directories(fmRoot / "Bank B");
    PresetData preset;
    preset.mId = fm;
    ASSERT_TRUE(WritePresetFile((fmRoot / "Bank B" / "Fm Bell.preset").string(), preset));
    mModel->AddOrUpdatePreset(fm, (fmRoot / "Bank B" / "Fm Bell.preset").string());
    const fs::path idleRoot = mFolder.Path() / GetInstrumentNameFromId(kHostInstrumentId) / "User";
    fs::create_directories(idleRoot / "Bank B");
    std::ofstream(idleRoot / "Bank B" / "notes.txt") << "mine";

    ASSERT_EQ(RenameBank(*mModel, "Bank B", "Bob's"), BankResult::kDone);
    EXPECT_TRUE(fs::exists(fmRoot / "Bob's" / "Fm Bell.preset"));
    EXPECT_TRUE(fs::exists(User("Bob's") / "Gamma.preset"));
    EXPECT_TRUE(fs::exists(idleRoot / "Bank B" / "notes.txt")) << "no preset of that instrument in the bank";
    EXPECT_FALSE(fs::exists(idleRoot / "Bob's"));
    // The doubled quote is SQL's escape for a single one, so the pattern looks for "Bob's" in the
    // path. The three rows are Gamma, Delta and "Fm Bell".
    EXPECT_EQ(mModel->GetDatabase().QueryInteger("SELECT COUNT(*) FROM Preset_Id WHERE file_path LIKE '%Bob''s%'"), 3);
}

// A bank holding only another instrument's presets: this instrument's
// folder of that name is no preset folder of the bank, and what it holds stays.
TEST_F(BankOperationsTests, ARenameLeavesTheFilesOfAFolderWithoutPresetsOfTheBank)
{
    PresetDataId fm = MakeId("Fm Pad", "Fm Only", false, "Pad", "", "Ada");
    fm.mInstrumentId = kFmInstrumentId;
    const fs::path fmFolder = mFolder.Path() / GetInstrumentNameFromId(kFmInstrumentId) / "User" / "Fm Only";
    fs::create_directories(fmFolder);
    PresetData preset;
    preset.mId = fm;
    ASSERT_TRUE(WritePresetFile((fmFolder / "Fm Pad.preset").string(), preset));
    mModel->AddOrUpdatePreset(fm, (fmFolder / "Fm Pad.preset").string());
    // The same bank name under the other instrument's user folder, holding a text file and no
    // preset, so no row points into it.
    fs::create_directories(User("Fm Only"));
    std::ofstream(User("Fm Only") / "notes.txt") << "mine";

    ASSERT_EQ(RenameBank(*mModel, "Fm Only", "Fm Renamed"), BankResult::kDone);
    EXPECT_TRUE(fs::exists(fmFolder.parent_path() / "Fm Renamed" / "Fm Pad.preset"));
    EXPECT_TRUE(fs::exists(User("Fm Only") / "notes.txt"));
}

// The files say the new bank: a database built again from them agrees.
TEST_F(BankOperationsTests, ARenamedBankSurvivesARebuiltDatabase)
{
    ASSERT_EQ(RenameBank(*mModel, "Bank B", "Renamed"), BankResult::kDone);
    // The model has to let go of the database before its files are deleted and a new one is built
    // in their place.
    mModel.reset();
    // SQLite may keep a journal, a write-ahead log and a shared-memory file beside the database.
    // They go with it, so the new database starts from the preset files alone.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
    {
        std::error_code ignored;
        fs::remove(mFolder.DatabasePath() + suffix, ignored);
    }
    Reload();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Alpha@Bank A/F", "Delta@Renamed/U", "Gamma@Renamed/U"}));
}

// Where the file system tells case apart, these names are two different folders. The new one
// present and the old one gone shows that the folder itself moved, not just the stored name.
TEST_F(BankOperationsTests, ACaseOnlyRenameIsARealMove)
{
    ASSERT_EQ(RenameBank(*mModel, "Bank B", "bank b"), BankResult::kDone);
    EXPECT_TRUE(fs::is_directory(User("bank b")));
    EXPECT_FALSE(fs::exists(User("Bank B")));
}

TEST_F(BankOperationsTests, AnOccupiedTargetFolderStopsTheRenameBeforeAnyChange)
{
    // The target folder holds a file but no preset, so only a look at the disk, not at the rows,
    // can reveal that the name is taken.
    fs::create_directories(User("Taken"));
    std::ofstream(User("Taken") / "notes.txt") << "mine";
    const auto before = Rows();
    EXPECT_EQ(RenameBank(*mModel, "Bank B", "Taken"), BankResult::kTargetExists);
    EXPECT_EQ(Rows(), before);
    EXPECT_TRUE(fs::is_directory(User("Bank B")));
    EXPECT_TRUE(fs::exists(User("Taken") / "notes.txt"));
}

// The bank name comes from inside a preset file, so it can be something no folder would be called.
// Appended to the "User" folder, ".." leads up to "Solvane X3" itself, and a delete that followed
// it would take every bank of that instrument.
TEST_F(BankOperationsTests, ABankNamedDotDotInAFileNeverDeletesTheDataFolder)
{
    PresetDataId id = MakeId("Odd", "..", false, "Pad", "Wide", "Ada");
    fs::create_directories(User("Odd Folder"));
    PresetData preset;
    preset.mId = id;
    ASSERT_TRUE(WritePresetFile((User("Odd Folder") / "Odd.preset").string(), preset));
    Reload();
    const BankResult result = DeleteBank(*mModel, "..");
    // Either refusal will do; what matters is that the call does not report kDone and that the
    // folder and the database are still there.
    EXPECT_TRUE(result == BankResult::kUnsafeName || result == BankResult::kRefused);
    EXPECT_TRUE(fs::is_directory(mFolder.Path() / "Solvane X3"));
    EXPECT_TRUE(fs::exists(mFolder.DatabasePath()));
    EXPECT_TRUE(IsUserBank(*mModel, "Bank B"));
    EXPECT_FALSE(IsUserBank(*mModel, "Bank A"));
}

} // namespace BankOperationsTestsLocal
