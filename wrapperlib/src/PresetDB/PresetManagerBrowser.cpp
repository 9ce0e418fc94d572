#include "PresetDB/PresetManagerBrowser.h"

#include "PresetDB/PresetBrowserModel.h"

#include <filesystem>

namespace Quarvin::JuceQuarvinLib
{

std::string PresetManagerBrowser::GetDatabaseFolder()
{
    return std::filesystem::path(mModel.GetDatabasePath()).parent_path().string();
}

std::string PresetManagerBrowser::FindPresetFile(const PresetDataId& id, bool sameFactory)
{
    return mModel.FindPresetFilePath(id, sameFactory);
}

bool PresetManagerBrowser::PackExists(const std::string& pack) { return mModel.PackExists(pack); }

bool PresetManagerBrowser::PresetNameExists(const std::string& name) { return mModel.PresetNameExists(name); }

void PresetManagerBrowser::RegisterPreset(const PresetDataId& id, const std::string& path)
{
    mModel.AddOrUpdatePreset(id, path);
}

// The browser has no controllers filled from the database's lists.
void PresetManagerBrowser::UpdateSmartFilledControllers(bool /*all*/) {}

void PresetManagerBrowser::RefreshView(int32_t /*viewOption*/) { mModel.RefreshResults(); }

// Without playlists there is no current playlist row.
std::string PresetManagerBrowser::GetCurrentPlaylistPresetPath() { return {}; }

} // namespace Quarvin::JuceQuarvinLib
