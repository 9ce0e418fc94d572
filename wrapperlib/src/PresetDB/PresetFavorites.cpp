/*
 * Sets or clears the favourite mark of a result row, in the database first and then in the
 * preset's file. SetPresetFavorite changes the row, raises the update counter and hands the path
 * to WriteFavoriteToFile, whose failures are logged and do not undo the database change. A list
 * filtered or ordered by favourites is refreshed last.
 */
#include "PresetDB/PresetFavorites.h"

#include "CLog.h"
#include "CTiming.h"
#include "Preset/IPresetManager.h"
#include "Preset/PresetFiles.h"
#include "Preset/PresetInstruments.h"
#include "Preset/UserDataFolder.h"
#include "PresetDB/PresetBrowserModel.h"
#include "PresetDB/PresetIndexer.h"

#include <filesystem>

namespace Quarvin::JuceQuarvinLib
{

namespace
{
constexpr const char* kLogContext = "[PresetBrowserController::SetFavorite] ";

// The file part of a like; the database row is already changed.
void WriteFavoriteToFile(const std::string& path, bool factory, bool favorite, IPresetManager* manager)
{
    // The whole preset is read first because a user file is written back whole, with only the mark
    // changed.
    PresetData data;
    if (path.empty() || !ReadPresetFile(path, data, 0))
    {
        CLog::Log("preset", CLog::kError, kLogContext, "Cannot read preset ", path);
        return;
    }
    data.mId.mIsFavorite = favorite;
    if (manager != nullptr)
        manager->AddPresetEvent("Preset", favorite ? "Liked" : "Unliked", PresetDataIdToKeyValueMap(data.mId, false), 1);
    // A factory file stays as installed: the mark goes into its side file.
    const bool written = factory ? WriteFactoryModifiedInfo(path, data.mId) : WritePresetFile(path, data);
    if (!written)
        CLog::Log("preset", CLog::kError, kLogContext, "Cannot write preset ", path);
}
} // namespace

bool SetPresetFavorite(PresetBrowserModel& model, int index, bool favorite, IPresetManager* manager)
{
    const CTiming timing("SetFavorite", 1, true);
    const ResultRowList& rows = model.GetRows();
    if (index < 0 || static_cast<size_t>(index) >= rows.size())
        return false;
    // Copied before the model changes: rows may be the model's own list, which SetFavorite or a
    // refresh can alter.
    const std::string path = rows[static_cast<size_t>(index)].mFilePath;
    const bool factory = rows[static_cast<size_t>(index)].mId.mIsFactory;
    model.SetFavorite(index, favorite);
    PresetIndexer(model.GetDatabase()).BumpUpdateCounter();
    try
    {
        WriteFavoriteToFile(path, factory, favorite, manager);
    }
    catch (const std::exception& e)
    {
        CLog::Log("preset", CLog::kError, kLogContext, "Cannot write preset ", path, ": ", e.what());
    }
    const ResultRequest& request = model.GetRequest();
    if (request.mFavoritesOnly || request.mFavoritesFirst)
        model.RefreshView(true, true);
    // True means that the index was valid; a failed file write has only been logged.
    return true;
}

} // namespace Quarvin::JuceQuarvinLib
