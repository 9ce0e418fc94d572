/*
 * Deletes and renames banks, keeping the database rows, the preset files and the bank folders in
 * step. Both operations first check the names, then collect the bank's rows and folders, and can
 * still stop at that stage with nothing changed. Deletion commits the row changes before it
 * removes files, while renaming moves the folders first and then updates files and rows inside one
 * transaction. Once past the checks, both end by having the model reload, even when a step failed.
 */
#include "PresetDB/BankOperations.h"

#include "CLog.h"
#include "Preset/PresetFiles.h"
#include "Preset/PresetInstruments.h"
#include "Preset/PresetTables.h"
#include "Preset/UserDataFolder.h"
#include "PresetDB/Database.h"
#include "PresetDB/NameValidation.h"
#include "PresetDB/PresetBrowserModel.h"
#include "PresetDB/PresetIndexer.h"
#include "SafePath.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace Quarvin::JuceQuarvinLib
{

namespace fs = std::filesystem;

namespace
{

constexpr const char* kFactoryFolder = "Factory";
constexpr const char* kUserFolder = "User";

bool Listed(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The child `name` of `parent` when it is one plain component that stays
// inside parent once links are resolved; empty otherwise.
fs::path ChildInside(const fs::path& parent, const std::string& name)
{
    if (!IsSafePathComponent(name) || name == "." || name == "..")
        return {};
    std::error_code error;
    const fs::path base = fs::weakly_canonical(parent, error);
    if (error)
        return {};
    // The end of the path need not exist, so the target of a rename passes too. If parent/A is a
    // link to /x/A, it resolves to a child of /x and is refused. The path handed back is the
    // unresolved one, so callers resolve it again before comparing.
    const fs::path child = fs::weakly_canonical(parent / name, error);
    if (error || child.parent_path() != base)
        return {};
    return parent / name;
}

// What is needed of a preset after its row has changed or gone: the key to address the row, the
// path to find the file and the instrument to find the folders.
struct BankRow
{
    int64_t mKey = 0;
    std::string mPath;
    int32_t mInstrument = 0;
};

// With an instrument id, that instrument's presets only.
std::vector<BankRow> RowsOfBank(Database& db, const std::string& bank, int factory, int32_t instrument = 0)
{
    std::vector<BankRow> rows;
    std::string sql = "SELECT pi.key_id, pi.file_path, pi.instrument_key FROM Preset_Id pi INNER JOIN Packs p "
                      "ON p.key_id = pi.pack WHERE p.name = ?";
    // Any factory value other than 0 and 1, such as the -1 passed by DeleteBank, leaves the
    // condition out and matches both sorts of bank. The bound values must follow the order of the
    // question marks: the bank first, then the instrument.
    if (factory == 0 || factory == 1)
        sql += factory == 0 ? " AND p.factory = 0" : " AND p.factory = 1";
    std::vector<SqlValue> values{bank};
    if (instrument != 0)
    {
        sql += " AND pi.instrument_key = ?";
        values.emplace_back(instrument);
    }
    db.Execute(sql, values, [&](const SqlRow& row) {
        rows.push_back({row.Integer(0), row.String(1), static_cast<int32_t>(row.Integer(2))});
    });
    return rows;
}

// The folder of each instrument in each presets folder.
std::vector<fs::path> FoldersOfInstruments(PresetBrowserModel& model, const std::vector<int32_t>& instruments)
{
    std::vector<fs::path> folders;
    for (const int32_t instrument : instruments)
    {
        const std::string name = GetInstrumentNameFromId(instrument);
        if (name.empty())
            continue;
        // The folders returned need not exist; callers test that for the bank folder below them.
        for (const std::string& root : model.GetPresetsFolders())
            if (const fs::path folder = ChildInside(root, name); !folder.empty())
                folders.push_back(folder);
    }
    return folders;
}

std::vector<fs::path> OwnInstrumentFolders(PresetBrowserModel& model)
{
    return FoldersOfInstruments(model, {kOwnInstrumentId});
}

} // namespace

bool IsUserBank(PresetBrowserModel& model, const std::string& name)
{
    return Listed(model.GetPacksList(1), name);
}

BankResult DeleteBank(PresetBrowserModel& model, const std::string& bank)
{
    if (bank == kFactoryFolder || bank == std::string(kHostProductName) + " Factory" || !Listed(model.GetPacksList(2), bank))
        return BankResult::kRefused;
    if (!IsSafePathComponent(bank))
        return BankResult::kUnsafeName;
    // Only the own instrument's presets and folders go; other instruments'
    // presets of a bank of that name stay. Folders of the bank that exist,
    // each checked to stay where it belongs.
    Database& db = model.GetDatabase();
    const std::vector<BankRow> rows = RowsOfBank(db, bank, -1, kOwnInstrumentId);
    std::vector<fs::path> folders;
    // Without presets of the own instrument in the bank the loop runs over nothing, so no bank
    // folder is touched.
    for (const fs::path& instrument : rows.empty() ? std::vector<fs::path>() : OwnInstrumentFolders(model))
        for (const char* kind : {kFactoryFolder, kUserFolder})
        {
            const fs::path folder = ChildInside(instrument / kind, bank);
            std::error_code error;
            if (!folder.empty() && fs::is_directory(folder, error))
            {
                // Returning here is still free of side effects: a single read-only folder stops
                // the whole deletion before any row or file is gone.
                if (!IsFolderWritable(folder.string()))
                    return BankResult::kReadOnly;
                folders.push_back(folder);
            }
        }
    // A preset's rows and file go together, or the next sync brings it back:
    // a file a playlist holds outside the bank's folders stays, and so do its
    // rows and its place in the playlist.
    std::vector<fs::path> resolvedFolders;
    for (const fs::path& folder : folders)
    {
        std::error_code error;
        // Stored file paths may reach a folder through a link, so both sides are resolved before
        // they are compared below.
        resolvedFolders.push_back(fs::weakly_canonical(folder, error));
    }
    // kept[i] belongs to rows[i] and decides about both the row and the file, so it is filled
    // before any row is deleted. A file outside the bank's folders that sits in one playlist is
    // kept; the same file in no playlist goes, and so does a file inside the folders even when a
    // playlist holds it.
    std::vector<bool> kept;
    for (const BankRow& row : rows)
    {
        std::error_code error;
        const fs::path parent = resolvedFolders.empty() ? fs::path()
                                                        : fs::weakly_canonical(fs::path(row.mPath).parent_path(), error);
        const bool inBankFolder =
            std::find(resolvedFolders.begin(), resolvedFolders.end(), parent) != resolvedFolders.end();
        kept.push_back(!inBankFolder &&
                       db.QueryInteger("SELECT COUNT(*) FROM Preset_Playlists WHERE preset_key = ?", {row.mKey}) > 0);
    }
    {
        // Commit comes last, so the deleted rows, the clean-up and the counter are committed as
        // one change.
        TransactionGuard transaction(db);
        PresetIndexer indexer(db);
        std::vector<int64_t> keys;
        for (size_t i = 0; i < rows.size(); ++i)
            if (!kept[i])
                keys.push_back(rows[i].mKey);
        indexer.DeletePresetRows(keys);
        indexer.RemoveUnusedEntries(false);
        indexer.BumpUpdateCounter();
        transaction.Commit();
    }
    BankResult result = BankResult::kDone;
    // A path that is already missing counts as removed. A failure is logged and turns the result
    // to kFailed, but the remaining paths are still tried. Without everything, a folder that still
    // has contents is not removed and counts as such a failure.
    const auto remove = [&](const fs::path& path, bool everything) {
        std::error_code error;
        if (!fs::exists(path, error))
            return;
        if (everything)
            fs::remove_all(path, error);
        else
            fs::remove(path, error);
        if (error)
        {
            CLog::Log("database", CLog::kError, "bank ", bank, ": ", path.string(), " not removed: ", error.message());
            result = BankResult::kFailed;
        }
    };
    // Files go before their folders, because the folders are removed only when empty.
    for (size_t i = 0; i < rows.size(); ++i)
        if (!kept[i])
            remove(fs::path(rows[i].mPath), false);
    for (const fs::path& folder : folders)
        remove(folder, false);
    // Only the first presets folder is looked at. For /d/preset and bank B these are
    // /d/preset/B.json and /d/Shared/B, the latter removed with all its contents.
    if (!model.GetPresetsFolders().empty())
    {
        const fs::path root = model.GetPresetsFolders().front();
        if (const fs::path json = ChildInside(root, bank + ".json"); !json.empty())
            remove(json, false);
        if (const fs::path shared = ChildInside(root.parent_path() / "Shared", bank); !shared.empty())
            remove(shared, true);
    }
    model.ReloadAfterDatabaseEdit();
    return result;
}

BankResult RenameBank(PresetBrowserModel& model, const std::string& oldName, const std::string& newName)
{
    if (oldName == kFactoryFolder || oldName == std::string(kHostProductName) + " Factory" || !IsUserBank(model, oldName))
        return BankResult::kRefused;
    if (!IsSafePathComponent(oldName) || ValidateName(newName) != kNameValid || !IsSafePathComponent(newName))
        return BankResult::kUnsafeName;
    if (newName == oldName)
        return BankResult::kDone;
    // Stopped before anything changed: logged, and the lists read again.
    const auto stopped = [&](BankResult result, const std::string& why) {
        CLog::Log("common", CLog::kError, "Exception when trying to rename pack\n[LOG] ## inOldPackName = ", oldName,
                  "\n[LOG] ## inNewPackName = ", newName, why);
        model.ReloadAfterDatabaseEdit();
        return result;
    };
    if (IsUserBank(model, newName))
        return stopped(BankResult::kTargetExists, " : the bank exists already");

    Database& db = model.GetDatabase();
    // Unlike deletion, this takes the bank's presets of every instrument, but only from a user
    // bank.
    const std::vector<BankRow> rows = RowsOfBank(db, oldName, 0);
    // The folders of the instruments whose presets the bank holds move.
    std::vector<int32_t> instruments;
    for (const BankRow& row : rows)
        if (std::find(instruments.begin(), instruments.end(), row.mInstrument) == instruments.end())
            instruments.push_back(row.mInstrument);
    struct Move
    {
        fs::path mFrom;
        fs::path mTo;
    };
    // All moves are collected and checked before the first one is made, so a conflict in the last
    // folder leaves the earlier ones where they were.
    std::vector<Move> moves;
    for (const fs::path& instrument : FoldersOfInstruments(model, instruments))
    {
        const fs::path from = ChildInside(instrument / kUserFolder, oldName);
        const fs::path to = ChildInside(instrument / kUserFolder, newName);
        std::error_code error;
        if (from.empty() || to.empty() || !fs::is_directory(from, error))
            continue;
        // A name that differs only in case is the same folder elsewhere, not here.
        if (fs::exists(to, error))
            return stopped(BankResult::kTargetExists, " : " + to.string() + " exists already");
        if (!IsFolderWritable(from.string()))
            return stopped(BankResult::kReadOnly, " : " + from.string() + " cannot be written");
        moves.push_back({from, to});
    }

    BankResult result = BankResult::kDone;
    try
    {
        for (const Move& move : moves)
            fs::rename(move.mFrom, move.mTo);
        // An old folder of the own instrument left behind goes when empty:
        // files that are no presets of the bank stay where they are.
        for (const fs::path& instrument : OwnInstrumentFolders(model))
            if (const fs::path left = ChildInside(instrument / kUserFolder, oldName); !left.empty())
            {
                std::error_code ignored;
                fs::remove(left, ignored);
            }
        TransactionGuard transaction(db);
        for (const BankRow& row : rows)
        {
            fs::path path(row.mPath);
            // A file directly in a moved folder follows it: /p/User/Old/a becomes /p/User/New/a,
            // while a file elsewhere keeps its path. The old folder is gone by now, but
            // weakly_canonical still resolves the part that exists. The stored path is compared as
            // it is, so it has to be in canonical form already.
            for (const Move& move : moves)
                if (path.parent_path() == fs::weakly_canonical(move.mFrom))
                    path = fs::weakly_canonical(move.mTo) / path.filename();
            PresetData data;
            // The file carries its bank: it says the new one, so a later set-up agrees.
            if (ReadPresetFile(path.string(), data, 0))
            {
                data.mId.mPackName = newName;
                WritePresetFile(path.string(), data);
            }
            db.Execute("UPDATE Preset_Id SET file_path = ? WHERE key_id = ?",
                       {GetCanonicalPath(path.string(), true), row.mKey});
        }
        // The factory condition keeps a factory bank of the same name from being renamed along
        // with it.
        db.Execute("UPDATE Packs SET name = ? WHERE name = ? AND factory = 0", {newName, oldName});
        PresetIndexer(db).BumpUpdateCounter();
        // An exception anywhere above skips this commit and ends in the handler.
        transaction.Commit();
    }
    catch (const std::exception& e)
    {
        CLog::Log("common", CLog::kError, "Exception when trying to rename pack\n[LOG] ## inOldPackName = ", oldName,
                  "\n[LOG] ## inNewPackName = ", newName, e.what());
        result = BankResult::kFailed;
    }
    // Runs after success and failure alike, so the model's lists are read again from what the
    // database now holds.
    model.ReloadAfterDatabaseEdit();
    return result;
}

} // namespace Quarvin::JuceQuarvinLib
