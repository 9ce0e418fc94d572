/*
 * Creates the tables, indexes and search triggers of the preset database, and empties and rebuilds
 * a file that has an older version or no tables. PrepareSchema reads the version, has the file
 * rebuilt under an exclusive lock where needed and then adds the speed structures, which refer to
 * the base tables and so must come after them. One statement list feeds the creation, the table
 * names handed out and the in-memory reference that FindMissingColumn compares a file with. A
 * rebuild carries no rows over, so the file has to be filled again afterwards.
 * CopyOldPresetDatabase works on whole files and does nothing once the new path exists, so it has
 * to run before a database is created there.
 */
#include "PresetDB/PresetSchema.h"

#include "CLog.h"
#include "PresetDB/Database.h"
#include "Preset/UserDataFolder.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <utility>

namespace Quarvin::JuceQuarvinLib
{
namespace
{

// (table, statement) in creation order.
const std::vector<std::pair<std::string, std::string>>& TableStatements()
{
    // Some of these statements lack IF NOT EXISTS (the Purchasable_Packs tables and Preset_Tags),
    // so they fail on a file that already has the table; the list is meant for an empty database.
    // A foreign key may name a table further down, as Preset_Characteristics does with Preset_Id,
    // because SQLite does not look the parent up when it creates the child. A changed column here
    // reaches existing files only when kPresetSchemaVersion rises too.
    static const std::vector<std::pair<std::string, std::string>> statements = {
        {"Status", "CREATE TABLE IF NOT EXISTS `Status` (`name` TEXT NOT NULL, `value` TEXT NOT NULL, "
                   "`timestamp` TEXT NOT NULL, PRIMARY KEY(name));"},
        {"Characteristics_Types", "CREATE TABLE IF NOT EXISTS `Characteristics_Types` (`key_id` INTEGER, "
                                  "`name` TEXT UNIQUE NOT NULL, PRIMARY KEY(key_id));"},
        {"Characteristics",
         "CREATE TABLE IF NOT EXISTS `Characteristics` (`key_id` INTEGER, `name` TEXT UNIQUE NOT NULL, "
         "`type_key` INTEGER, FOREIGN KEY(`type_key`) REFERENCES Characteristics_Types(key_id), "
         "PRIMARY KEY(key_id));"},
        {"Instruments", "CREATE TABLE IF NOT EXISTS `Instruments` (`key_id` INTEGER, `name` TEXT NOT NULL, "
                        "`version` TEXT NOT NULL, `category_id` INTEGER, PRIMARY KEY(key_id));"},
        {"Packs", "CREATE TABLE IF NOT EXISTS `Packs` (`key_id` INTEGER, `name` TEXT NOT NULL, "
                  "`factory` INTEGER DEFAULT 0, PRIMARY KEY(key_id), CONSTRAINT uc_Pack UNIQUE (name,factory));"},
        {"Preset_Characteristics",
         "CREATE TABLE IF NOT EXISTS `Preset_Characteristics` (`key_id` INTEGER NOT NULL, `preset_key` INTEGER, "
         "`characteristic_key` INTEGER, PRIMARY KEY(key_id), FOREIGN KEY(`preset_key`) REFERENCES "
         "Preset_Id(key_id), FOREIGN KEY(`characteristic_key`) REFERENCES Characteristics(key_id), "
         "CONSTRAINT uc_Preset_Char UNIQUE (preset_key,characteristic_key));"},
        {"Preset_Id",
         "CREATE TABLE IF NOT EXISTS `Preset_Id` (`key_id`\tINTEGER, `name`\tTEXT NOT NULL, "
         "`type`\tINTEGER NOT NULL DEFAULT 0, `type_v2`\tINTEGER NOT NULL DEFAULT 0, "
         "`subtype_v2`\tINTEGER NOT NULL DEFAULT 0, `instrument_key`\tINTEGER NOT NULL, "
         "`sound_designer`\tINTEGER NOT NULL, `rating`\tREAL NOT NULL DEFAULT 0.0, `pack`\tINTEGER NOT NULL, "
         "`comment`\tTEXT NOT NULL DEFAULT '', `file_path`\tTEXT UNIQUE NOT NULL, "
         "`time_last_save`\tTEXT NOT NULL, `time_last_open`\tTEXT NOT NULL DEFAULT 0, "
         "`favorite`\tINTEGER DEFAULT 0, `instrument_variation_key_id`\tINTEGER DEFAULT 1, "
         "`featured_idx`\tINTEGER DEFAULT 10000, `mode`\tINTEGER DEFAULT 0, "
         "`instrument_key_part1`\tINTEGER DEFAULT 0, `instrument_key_part2`\tINTEGER DEFAULT 0, "
         "`instrument_variation_part1_key_id`\tINTEGER DEFAULT 1, "
         "`instrument_variation_part2_key_id`\tINTEGER DEFAULT 1, `hide_in_browser`\tINTEGER DEFAULT 0, "
         "`tonehall_factory`\tINTEGER DEFAULT 0, `sample_duration`\tINTEGER DEFAULT 0, PRIMARY KEY(key_id), "
         "FOREIGN KEY(`instrument_key`) REFERENCES Instruments ( key_id ));"},
        {"Preset_Recommendation_Names", "CREATE TABLE IF NOT EXISTS `Preset_Recommendation_Names` (`key_id` "
                                        "INTEGER, `file_path` TEXT UNIQUE NOT NULL, PRIMARY KEY(key_id));"},
        {"Preset_Recommendation_Coords",
         "CREATE TABLE IF NOT EXISTS `Preset_Recommendation_Coords` (`key_id` INTEGER, `note_value` INTEGER, "
         "`coordinates` BLOB, `preset_id` INTEGER, `version` INTEGER DEFAULT 1, PRIMARY KEY(key_id), "
         "FOREIGN KEY(`preset_id`) REFERENCES Preset_Recommendation_Names ( key_id ));"},
        {"Sound_Designers", "CREATE TABLE IF NOT EXISTS `Sound_Designers` (`key_id` INTEGER, "
                            "`name` TEXT UNIQUE NOT NULL, PRIMARY KEY(key_id));"},
        {"Types", "CREATE TABLE IF NOT EXISTS `Types` (`key_id` INTEGER, `name` TEXT UNIQUE NOT NULL, "
                  "PRIMARY KEY(key_id));"},
        {"Variations", "CREATE TABLE IF NOT EXISTS `Variations` (`key_id` INTEGER, `name` TEXT NOT NULL, "
                       "`variation_idx` INTEGER DEFAULT 0, `instrument_id` INTEGER DEFAULT 0, PRIMARY KEY(key_id), "
                       "CONSTRAINT uc_Variation UNIQUE (variation_idx,name,instrument_id));"},
        {"Preset_Playlists",
         "CREATE TABLE IF NOT EXISTS `Preset_Playlists` (`key_id` INTEGER NOT NULL, `preset_key` INTEGER DEFAULT "
         "-1, `playlist_key` INTEGER, `idx` INTEGER DEFAULT 0, PRIMARY KEY(key_id), FOREIGN KEY(`preset_key`) "
         "REFERENCES Preset_Id(key_id), FOREIGN KEY(`playlist_key`) REFERENCES Playlists(key_id));"},
        {"Playlists", "CREATE TABLE IF NOT EXISTS `Playlists` (`key_id` INTEGER, `name` TEXT NOT NULL DEFAULT '', "
                      "`idx` INTEGER DEFAULT 0, `instrument_id` INTEGER DEFAULT 0, `factory` INTEGER DEFAULT 0, "
                      "`notes` TEXT NOT NULL DEFAULT '', PRIMARY KEY(key_id));"},
        {"Purchasable_Packs",
         "CREATE TABLE `Purchasable_Packs` (`product_id` INTEGER NOT NULL, `instrument_id` INTEGER DEFAULT 0, "
         "`name` TEXT NOT NULL, `buy_url` TEXT NOT NULL DEFAULT '', `baseline` TEXT NOT NULL, "
         "`description` TEXT NOT NULL, "
         "`price` TEXT, `is_free` INTEGER DEFAULT 0, `preset_count` INTEGER DEFAULT 0, "
         "`icons_folder` TEXT NOT NULL DEFAULT '', `parents` TEXT NOT NULL DEFAULT '', "
         "`title_color` TEXT NOT NULL DEFAULT '', `bg_color` TEXT NOT NULL DEFAULT '', `base_price` TEXT DEFAULT "
         "'', `is_currently_free` INTEGER DEFAULT 0, `offer_label` TEXT NOT NULL DEFAULT '', "
         "`discount` TEXT NOT NULL DEFAULT '', `owned` INTEGER NOT NULL DEFAULT 0, `in_cart` INTEGER NOT NULL "
         "DEFAULT 0, `is_new` INTEGER NOT NULL DEFAULT 1, `sound_designer` TEXT NOT NULL DEFAULT '', "
         "PRIMARY KEY(`product_id`,`instrument_id`));"},
        {"Purchasable_Packs_Preview",
         "CREATE TABLE `Purchasable_Packs_Preview` (`key_id` INTEGER NOT NULL, `product_id` INTEGER NOT NULL, "
         "`instrument_id` INTEGER DEFAULT 0, `name` TEXT NOT NULL, PRIMARY KEY(`key_id`), FOREIGN "
         "KEY(`product_id`) REFERENCES Purchasable_Packs(product_id), FOREIGN KEY(`instrument_id`) REFERENCES "
         "Purchasable_Packs(instrument_id), CONSTRAINT uc_Pack_Preview UNIQUE (product_id,instrument_id,name));"},
        {"Purchasable_Packs_Presets",
         "CREATE TABLE 'Purchasable_Packs_Presets' (`key_id` INTEGER NOT NULL, `product_id` INTEGER NOT NULL, "
         "`name` TEXT NOT NULL, PRIMARY KEY(`key_id`), FOREIGN KEY(`product_id`) REFERENCES "
         "Purchasable_Packs(product_id), CONSTRAINT uc_Pack_Presets UNIQUE (product_id,name));"},
        {"Preset_Metadata",
         "CREATE TABLE IF NOT EXISTS `Preset_Metadata` (`key_id` INTEGER NOT NULL, `preset_key` INTEGER NOT "
         "NULL, `name` TEXT NOT NULL, `value` TEXT NOT NULL, PRIMARY KEY(`key_id`), FOREIGN KEY(`preset_key`) "
         "REFERENCES Preset_Id(key_id), CONSTRAINT uc_Metadata UNIQUE (preset_key,name));"},
        {"Tags", "CREATE TABLE IF NOT EXISTS `Tags` (`key_id` INTEGER, `name` TEXT UNIQUE NOT NULL, "
                 "PRIMARY KEY(key_id));"},
        {"Preset_Tags", "CREATE TABLE `Preset_Tags` (`key_id` INTEGER NOT NULL, `preset_key` INTEGER, "
                        "`tag_key` INTEGER, PRIMARY KEY(key_id), FOREIGN KEY(`preset_key`) REFERENCES "
                        "Preset_Id(key_id), FOREIGN KEY(`tag_key`) REFERENCES Tags(key_id), "
                        "CONSTRAINT uc_Preset_tags UNIQUE (preset_key,tag_key));"},
        {"Featured",
         "CREATE TABLE IF NOT EXISTS `Featured` (`key_id` INTEGER NOT NULL, `featured_idx` INTEGER NOT NULL, "
         "`instrument_key` INTEGER NOT NULL, `preset_key` INTEGER NOT NULL, PRIMARY KEY(key_id), "
         "FOREIGN KEY(`instrument_key`) REFERENCES Instruments(key_id), FOREIGN KEY(`preset_key`) REFERENCES "
         "Preset_Id(key_id) CONSTRAINT uc_Featured UNIQUE(preset_key, instrument_key, featured_idx));"},
        {"Types_V2", "CREATE TABLE IF NOT EXISTS `Types_V2` (`key_id` INTEGER, `name` TEXT UNIQUE NOT NULL, "
                     "PRIMARY KEY(key_id));"},
        {"Subtypes_V2", "CREATE TABLE IF NOT EXISTS `Subtypes_V2` (`key_id` INTEGER NOT NULL, "
                        "`name` TEXT NOT NULL DEFAULT '', `type_key` INTEGER NOT NULL, PRIMARY KEY(key_id), "
                        "FOREIGN KEY(`type_key`) REFERENCES Types_V2(key_id), FOREIGN KEY(`type_key`) REFERENCES "
                        "Preset_Id(type), CONSTRAINT uc_Subtypes UNIQUE (name, type_key));"},
        {"Descriptions", "CREATE TABLE IF NOT EXISTS `Descriptions` (`key_id` INTEGER NOT NULL, "
                         "`table_display_name` TEXT NOT NULL, `name` TEXT NOT NULL, `description` TEXT, "
                         "PRIMARY KEY(key_id) CONSTRAINT uc_Descriptions UNIQUE(table_display_name, name));"},
    };
    return statements;
}

// Indexes for the filters. The search side table (ASCII lower case, no
// blanks) is kept for files that older builds share; searches now fold the
// names themselves beyond ASCII (search_has, FilterFacets).
const char* const kSpeedStatements[] = {
    "CREATE INDEX IF NOT EXISTS `idx_Preset_Id_pack` ON `Preset_Id` (pack)",
    "CREATE INDEX IF NOT EXISTS `idx_Preset_Id_type_v2` ON `Preset_Id` (type_v2)",
    "CREATE INDEX IF NOT EXISTS `idx_Preset_Id_subtype_v2` ON `Preset_Id` (subtype_v2)",
    "CREATE INDEX IF NOT EXISTS `idx_Preset_Id_sound_designer` ON `Preset_Id` (sound_designer)",
    "CREATE INDEX IF NOT EXISTS `idx_Preset_Tags_tag` ON `Preset_Tags` (tag_key, preset_key)",
    "CREATE INDEX IF NOT EXISTS `idx_Preset_Characteristics_char` ON `Preset_Characteristics` "
    "(characteristic_key, preset_key)",
    "CREATE TABLE IF NOT EXISTS `Preset_Search` (`key_id` INTEGER PRIMARY KEY, `name_s` TEXT NOT NULL, "
    "`comment_s` TEXT NOT NULL)",
    "CREATE TRIGGER IF NOT EXISTS `trg_Preset_Search_insert` AFTER INSERT ON `Preset_Id` BEGIN "
    "INSERT OR REPLACE INTO Preset_Search (key_id, name_s, comment_s) VALUES (new.key_id, "
    "REPLACE(LOWER(new.name), ' ', ''), REPLACE(LOWER(new.comment), ' ', '')); END",
    "CREATE TRIGGER IF NOT EXISTS `trg_Preset_Search_update` AFTER UPDATE OF key_id, name, comment ON "
    "`Preset_Id` BEGIN DELETE FROM Preset_Search WHERE key_id = old.key_id; "
    "INSERT OR REPLACE INTO Preset_Search (key_id, name_s, comment_s) VALUES (new.key_id, "
    "REPLACE(LOWER(new.name), ' ', ''), REPLACE(LOWER(new.comment), ' ', '')); END",
    "CREATE TRIGGER IF NOT EXISTS `trg_Preset_Search_delete` AFTER DELETE ON `Preset_Id` BEGIN "
    "DELETE FROM Preset_Search WHERE key_id = old.key_id; END",
};
} // namespace

// The names come from the creation list, in the same order, so a table added there appears here
// without another edit. Preset_Search is not among them, because it belongs to the speed
// structures. The reference stays valid for the life of the program.
const std::vector<std::string>& GetPresetTableNames()
{
    // The lambda runs once, at the first call; C++ makes the initialisation of a local static safe
    // when several threads arrive together.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> result;
        for (const auto& entry : TableStatements())
            result.push_back(entry.first);
        return result;
    }();
    return names;
}

namespace
{
// The tables and the version, inside the caller's transaction.
void CreateTablesInTransaction(Database& db)
{
    for (const auto& [table, statement] : TableStatements())
    {
        CLog::Log(kDatabaseLogCategory, CLog::kNotice, "Creating table ", table, " : ");
        const int code = db.Execute(statement);
        CLog::Log(kDatabaseLogCategory, CLog::kNotice, code == kSqlOk ? "-> success" : "-> fail");
    }
    db.Execute("PRAGMA user_version = " + std::to_string(kPresetSchemaVersion));
}

// Tells a new, empty file from a filled one. The version alone is not enough: a file may carry the
// current number and still have no table.
bool HasTables(Database& db)
{
    return db.QueryInteger("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'") > 0;
}

// Another instance may open the same file at the same moment: the file is
// rebuilt under the write lock, after reading its version again, and inside
// the file (never by deleting it under another connection).
void MigrateUnderLock(Database& db)
{
    // An instance migrating and filling a large file may hold the lock a while.
    constexpr int kMigrationWaitMs = 30000;
    constexpr int kNormalWaitMs = 1000;
    // The longer wait has to be set before BEGIN EXCLUSIVE, the statement that may meet another
    // instance's lock. Both ways out of this function below set the normal wait again.
    db.SetBusyTimeout(kMigrationWaitMs);
    // EXCLUSIVE takes the lock at once, whereas a plain BEGIN would wait for the first access and
    // leave a gap between reading the version and writing. SQLite refuses a BEGIN inside an open
    // transaction, so the caller must not have one.
    if (db.Execute("BEGIN EXCLUSIVE") != kSqlOk)
    {
        CLog::Log(kDatabaseLogCategory, CLog::kError, "the preset database stayed locked: not migrated");
        db.SetBusyTimeout(kNormalWaitMs);
        return;
    }
    // Read again because the caller's value dates from before the lock. If two instances both saw
    // an old version, the second waits here, then finds the current version with tables present,
    // skips the rebuild and commits an empty transaction.
    const int version = static_cast<int>(db.QueryInteger("PRAGMA user_version"));
    const bool tables = HasTables(db);
    bool done = true;
    if (version < kPresetSchemaVersion || !tables)
    {
        // A file without tables has nothing to drop. Otherwise the old objects must go first,
        // since IF NOT EXISTS would keep a table with its old columns.
        if (tables)
            done = db.DropAllObjects();
        if (done)
            CreateTablesInTransaction(db);
    }
    // If dropping failed, the rollback brings back the objects that were already gone, and the
    // file keeps its old version, so the next PrepareSchema tries again.
    db.Execute(done ? "COMMIT" : "ROLLBACK");
    db.SetBusyTimeout(kNormalWaitMs);
}
} // namespace

// For a database that has none of these tables yet, such as the in-memory reference below.
// MigrateUnderLock already holds a transaction of its own and therefore calls the inner function
// directly.
void CreateTables(Database& db)
{
    TransactionGuard transaction(db);
    CreateTablesInTransaction(db);
    transaction.Commit();
}

// Needs the base tables, since the indexes and triggers sit on them. It can be run at every
// opening: each statement has IF NOT EXISTS, so a file that has the structures keeps them
// unchanged.
void CreateSpeedStructures(Database& db)
{
    // Has to be asked before the loop, which creates Preset_Search itself; afterwards the answer
    // would be yes for every file.
    const bool searchExisted =
        db.QueryInteger("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'Preset_Search'") > 0;
    TransactionGuard transaction(db);
    for (const char* statement : kSpeedStatements)
        db.Execute(statement);
    // The triggers see only changes made after their creation, so presets already in the file are
    // copied over once. The expressions must stay the same as in the triggers, or old and new rows
    // would differ: a preset named "Deep Bass 2" is stored as "deepbass2" either way. In a freshly
    // rebuilt file Preset_Id is empty and this adds nothing.
    if (!searchExisted)
        db.Execute("INSERT OR REPLACE INTO Preset_Search (key_id, name_s, comment_s) SELECT key_id, "
                   "REPLACE(LOWER(name), ' ', ''), REPLACE(LOWER(comment), ' ', '') FROM Preset_Id");
    transaction.Commit();
}

// Returns the version found at opening, not the one after the rebuild. A new file gives 0 although
// it then has the current tables, which lets a caller see that the file was not current when it
// was opened.
int PrepareSchema(Database& db)
{
    const int version = static_cast<int>(db.QueryInteger("PRAGMA user_version"));
    // A file of a newer version belongs to a newer build: never written.
    if (version > kPresetSchemaVersion)
    {
        CLog::Log(kDatabaseLogCategory, CLog::kWarning, "the preset database has the newer version ", version,
                  ": left as it is");
        return version;
    }
    // This first check is made without the lock, so that opening a current file does not have to
    // wait for exclusive access; MigrateUnderLock repeats it before it changes anything.
    if (version < kPresetSchemaVersion || !HasTables(db))
        MigrateUnderLock(db);
    // Runs for current files as well, because these structures can be absent from a file whose
    // version is already right. It must follow the rebuild, which drops the old indexes and
    // triggers with everything else.
    CreateSpeedStructures(db);
    return version;
}

// Compares the columns of a file with those this code would create. The result is a table name if
// the whole table is absent, "table.column" for an absent column, such as "Preset_Id.mode", and
// empty if nothing is absent or the reference could not be opened. Extra columns, differing column
// types and missing indexes go unnoticed.
std::string FindMissingColumn(Database& db)
{
    Database reference(":memory:");
    if (!reference.IsLoaded())
        return {};
    CreateTables(reference);
    CreateSpeedStructures(reference);
    const auto columnsOf = [](Database& from, const std::string& table) {
        std::vector<std::string> columns;
        from.Execute("SELECT name FROM pragma_table_info(?)", {table},
                     [&](const SqlRow& row) { columns.push_back(row.String(0)); });
        return columns;
    };
    // The list is read from the reference, so Preset_Search is checked too. Sorting by name makes
    // the first difference reported the same on every run.
    for (const std::string& table :
         reference.QueryStringList("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"))
    {
        const std::vector<std::string> present = columnsOf(db, table);
        if (present.empty())
            return table;
        for (const std::string& column : columnsOf(reference, table))
            if (std::find(present.begin(), present.end(), column) == present.end())
                return table + "." + column;
    }
    return {};
}

} // namespace Quarvin::JuceQuarvinLib

namespace Quarvin::JuceQuarvinLib
{

// Returns true only if this call put the file at newPath. False covers both a failure and the
// cases with nothing to do. The old file stays where it is.
bool CopyOldPresetDatabase(const std::string& oldPath, const std::string& newPath, const std::string& libraryPath)
{
    namespace fs = std::filesystem;
    std::error_code error;
    if (oldPath == newPath || fs::exists(newPath, error) || !fs::is_regular_file(oldPath, error))
        return false;
    const fs::path target(newPath);
    // The folder may not exist at a first start. An error is not handled here; without the folder
    // the copy cannot be written and the function ends with false.
    fs::create_directories(target.parent_path(), error);
    // The copy is built beside the target under a name of this process, for example
    // "presets.db.copy-4242", so other instances never see a half-written database at newPath. It
    // must be in the same folder because a hard link cannot cross file systems.
    const fs::path partial = target.parent_path() / (target.filename().string() + ".copy-" + std::to_string(::getpid()));
    // Clears what an interrupted earlier process with the same id may have left behind.
    fs::remove(partial, error);
    bool copied = false;
    try
    {
        // A writable old folder is read through the journal an older
        // instance may have left; a read-only one as it is.
        const bool immutable = !IsFolderWritable(fs::path(oldPath).parent_path().string());
        Database old(oldPath, libraryPath, immutable ? std::numeric_limits<int>::max() : 0, immutable);
        // The order matters: the file is queried only once it is loaded, and copied only if the
        // connection is read-only and a version is set. SQLite gives a file 0 until someone sets
        // the number, so a database that was never completed is not carried over.
        copied = old.IsLoaded() && old.IsReadOnly() && old.QueryInteger("PRAGMA user_version") > 0 &&
                 old.CopyInto(partial.string());
    }
    catch (const DatabaseError& e)
    {
        // An exception leaves copied at false, so the link is skipped and the cleanup below still
        // runs.
        CLog::Log(kDatabaseLogCategory, CLog::kError, "the old preset database ", oldPath, " was not read: ", e.what());
    }
    // link() never replaces a file another instance has put there meanwhile.
    copied = copied && ::link(partial.c_str(), target.c_str()) == 0;
    // Needed after success too: the link gave the same file a second name, and removing the
    // partial name leaves the target intact.
    fs::remove(partial, error);
    if (copied)
        CLog::Log(kDatabaseLogCategory, CLog::kNotice, "preset database copied from ", oldPath, " to ", newPath);
    return copied;
}

} // namespace Quarvin::JuceQuarvinLib
