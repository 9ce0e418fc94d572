#include "PresetDB/PresetFavorites.h"

#include "CLog.h"
#include "Preset/PresetFiles.h"
#include "Preset/UserDataFolder.h"
#include "PresetDB/PresetBrowserModel.h"
#include "PresetDB/PresetIndexer.h"

#include <filesystem>

namespace Quarvin::JuceQuarvinLib
{

bool SetPresetFavorite(PresetBrowserModel& model, int index, bool favorite)
{
    const ResultRowList& rows = model.GetRows();
    if (index < 0 || static_cast<size_t>(index) >= rows.size())
        return false;
    const std::string path = rows[static_cast<size_t>(index)].mFilePath;
    const bool factory = rows[static_cast<size_t>(index)].mId.mIsFactory;
    model.SetFavorite(index, favorite);
    PresetIndexer(model.GetDatabase()).BumpUpdateCounter();
    // Factory files may sit in a read-only installation: their mark lives in the database.
    if (factory || path.empty() || !IsFolderWritable(std::filesystem::path(path).parent_path().string()))
        return true;
    PresetData data;
    if (!ReadPresetFile(path, data, 0))
    {
        CLog::Log("preset", CLog::kNotice, "favourite kept in the database only, unreadable file ", path);
        return true;
    }
    data.mId.mIsFavorite = favorite;
    if (!WritePresetFile(path, data))
        CLog::Log("preset", CLog::kNotice, "favourite kept in the database only, file not written ", path);
    return true;
}

} // namespace Quarvin::JuceQuarvinLib
