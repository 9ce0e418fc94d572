/*
 * Removes a preset in one of two ways, depending on whether a playlist holds it. A preset found in
 * a playlist is only handed to the playlist controller, and its rows and file are left alone here;
 * any other loses its database rows and its file. The path variant looks up the key and passes
 * both on to the key variant, which does the work. Runtime errors are logged and not passed on, so
 * the caller does not learn of them.
 */
#include "Playlists/PresetRemoval.h"

#include "CLog.h"
#include "PresetDB/Database.h"
#include "PresetDB/PlaylistController.h"
#include "PresetDB/PresetBrowserModel.h"
#include "SafePath.h"

#include <charconv>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace Quarvin::JuceQuarvinLib
{

namespace
{
// The key as a number; nullopt for a text that is not one.
std::optional<int64_t> KeyNumber(const std::string& key)
{
    int64_t value = 0;
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), value);
    // The whole text must be a number in range: "12" passes, while an empty text, "12a" and a
    // value too large for 64 bits do not.
    if (key.empty() || error != std::errc() || end != key.data() + key.size())
        return std::nullopt;
    return value;
}

// Only the user's own presets folder (the database's) loses files: a row of
// a copied database or a factory file elsewhere is never deleted from disk.
bool InsideUserPresets(const PresetBrowserModel& model, const std::string& path)
{
    const std::vector<std::string>& folders = model.GetPresetsFolders();
    if (folders.empty())
        return false;
    std::error_code error;
    // weakly_canonical also accepts a path whose last parts do not exist, so a file that is
    // already gone can still be judged. Any error counts as outside.
    const std::filesystem::path root = std::filesystem::weakly_canonical(folders.front(), error);
    if (error)
        return false;
    const std::filesystem::path file = std::filesystem::weakly_canonical(path, error);
    return !error && Quarvin::IsLexicallyInside(root, file);
}
} // namespace

void RemovePresetFromDatabase(PresetBrowserModel& model, PlaylistController* playlists, const std::string& path)
{
    const auto key = model.GetDatabase().QueryString("SELECT key_id FROM Preset_Id WHERE file_path = ?", {path});
    // A path without a row gives an empty key, which leaves the other variant with the path alone.
    RemovePresetFromDatabaseByKey(model, playlists, key.value_or(std::string()), path);
}

void RemovePresetFromDatabaseByKey(PresetBrowserModel& model, PlaylistController* playlists, const std::string& key,
                                   const std::string& path)
{
    Database& db = model.GetDatabase();
    const std::optional<int64_t> number = KeyNumber(key);
    std::optional<TransactionGuard> transaction;
    // While the setup runs, no transaction is opened here, and the commits below are skipped.
    if (!model.IsSetupRunning())
        transaction.emplace(db);
    try
    {
        std::string stored;
        if (number)
            stored = db.QueryString("SELECT file_path FROM Preset_Id i, Preset_Playlists p WHERE i.key_id = "
                                    "p.preset_key AND p.preset_key = ?",
                                    {*number})
                         .value_or(std::string());
        // Falls back to the path when the key is no number or is in no playlist.
        if (stored.empty())
            stored = db.QueryString("SELECT file_path FROM Preset_Id i, Preset_Playlists p WHERE i.key_id = "
                                    "p.preset_key AND file_path = ?",
                                    {path})
                         .value_or(std::string());
        if (!stored.empty())
        {
            // Only reads so far: ended before the playlists write on their own connection.
            if (transaction)
                transaction->Commit();
            if (playlists != nullptr)
                playlists->RemovePresetsFromPlaylists({stored});
            else
                CLog::Log("preset", CLog::kError, "DeletePreset", ": no playlists for ", stored);
            return;
        }
        // Checked before the deletes, so a refused file keeps its rows.
        if (!path.empty() && !InsideUserPresets(model, path))
            throw std::runtime_error("the file lies outside the user presets folder: " + path);
        // Without a numeric key only the file is removed.
        if (number)
        {
            db.Execute("DELETE FROM Preset_Characteristics WHERE preset_key = ?", {*number});
            db.Execute("DELETE FROM Preset_Id WHERE key_id = ?", {*number});
        }
        std::error_code error;
        // The file goes before the commit: if it cannot be deleted, the exception leaves the
        // transaction uncommitted. A file that is already missing counts as removed.
        std::filesystem::remove(path, error);
        if (error && error != std::errc::no_such_file_or_directory)
            throw std::runtime_error(error.message());
        if (transaction)
            transaction->Commit();
    }
    catch (const std::runtime_error& error)
    {
        // The guard rolls back: the rows stay with the file.
        CLog::Log("preset", CLog::kError, "DeletePreset", ": Failed to remove preset ", key, " with error : ",
                  error.what());
    }
}

} // namespace Quarvin::JuceQuarvinLib
