#include "PresetDB/PresetManagerBrowser.h"

#include "PresetDB/PresetBrowserModel.h"
#include "VST3/MessageThread.h"

#include <filesystem>

namespace Quarvin::JuceQuarvinLib
{

// The model belongs to the message thread, whose timer takes in the set-up's
// changes; the preset manager may call from another thread (a load, an import).
using Quarvin::WrapperLib::ScopedMessageThreadAccess;

std::string PresetManagerBrowser::GetDatabaseFolder()
{
    return std::filesystem::path(mModel.GetDatabasePath()).parent_path().string();
}

std::string PresetManagerBrowser::FindPresetFile(const PresetDataId& id, bool sameFactory)
{
    ScopedMessageThreadAccess access;
    return mModel.FindPresetFilePath(id, sameFactory);
}

bool PresetManagerBrowser::PackExists(const std::string& pack)
{
    ScopedMessageThreadAccess access;
    return mModel.PackExists(pack);
}

bool PresetManagerBrowser::PresetNameExists(const std::string& name)
{
    ScopedMessageThreadAccess access;
    return mModel.PresetNameExists(name);
}

void PresetManagerBrowser::RegisterPreset(const PresetDataId& id, const std::string& path)
{
    ScopedMessageThreadAccess access;
    mModel.AddOrUpdatePreset(id, path);
}

void PresetManagerBrowser::UpdateSmartFilledControllers(bool all)
{
    ScopedMessageThreadAccess access;
    mModel.UpdateSmartFilledControllers(all);
}

void PresetManagerBrowser::RefreshView(int32_t /*viewOption*/)
{
    ScopedMessageThreadAccess access;
    mModel.RefreshResults();
}

// Without playlists there is no current playlist row.
std::string PresetManagerBrowser::GetCurrentPlaylistPresetPath() { return {}; }

void PresetManagerBrowser::OnPresetLoaded(const PresetData& preset)
{
    mLoadedName = preset.mId.mName;
    mLoadedPack = preset.mId.mPackName;
}

std::string PresetManagerBrowser::GetNotice()
{
    ScopedMessageThreadAccess access;
    return mModel.GetNotice();
}

std::string PresetManagerBrowser::GetDisplayText()
{
    return "Preset:\n" + mLoadedName;
}

TwoLineDisplay PresetManagerBrowser::GetDisplayLines()
{
    TwoLineDisplay lines;
    lines.mLower = mLoadedName;
    lines.mUpper = mLoadedPack;
    return lines;
}

PresetBrowseMarks PresetManagerBrowser::GetBrowseMarks()
{
    return mModel.GetBrowseMarks();
}

} // namespace Quarvin::JuceQuarvinLib
