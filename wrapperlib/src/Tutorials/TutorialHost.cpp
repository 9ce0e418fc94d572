/*
 * Passes the tutorial action's requests on to the preset manager, whose pointer is the one thing
 * it holds. Each method checks that pointer first: without a manager, queries answer false or an
 * empty string and setters do nothing. Preset loading goes on through the manager's browser to the
 * browser's model, and either of those may be null too.
 */
#include "Tutorials/TutorialHost.h"

#include "Preset/IFloatPreferences.h"
#include "Preset/IPresetBrowser.h"
#include "Preset/IPresetManager.h"
#include "PresetDB/PresetBrowserModel.h"

namespace Quarvin::JuceQuarvinLib
{

bool PresetManagerTutorialHost::HasPresetBrowserController()
{
    auto* browser = mManager ? mManager->GetPresetBrowser() : nullptr;
    return browser != nullptr && browser->GetBrowserModel() != nullptr;
}

bool PresetManagerTutorialHost::LoadPreset(const std::string& path)
{
    auto* browser = mManager ? mManager->GetPresetBrowser() : nullptr;
    auto* model = browser ? browser->GetBrowserModel() : nullptr;
    if (!model)
        return false;
    return model->LoadPresetFromPath(path, 0) == PresetLoadResult::kLoaded;
}

bool PresetManagerTutorialHost::IsPresetModified()
{
    return mManager && mManager->GetState().mModified;
}

bool PresetManagerTutorialHost::GetPreference(const std::string& name, float& value)
{
    // Stored as a float: an integer read would turn 0.5 into 0.
    if (mManager == nullptr)
        return false;
    const std::optional<float> stored = ReadPreferenceFloat(*mManager, name);
    // The caller's value stays untouched on failure, so a default set beforehand survives.
    if (!stored)
        return false;
    value = *stored;
    return true;
}

void PresetManagerTutorialHost::SetPreference(const std::string& name, float value, bool save)
{
    if (mManager)
        mManager->SetPreferenceValue(name, save, value);
}

void PresetManagerTutorialHost::SetUndoEnabled(bool enabled)
{
    if (mManager)
        mManager->SetUndoEnabled(enabled);
}

std::string PresetManagerTutorialHost::GetPresetsFolder()
{
    if (!mManager)
        return {};
    // PresetExists joins folder and preset text without a separator, so "/a/presets" must become
    // "/a/presets/". An empty folder stays empty, since a lone slash would point at the root.
    std::string folder = mManager->GetPresetsFolderOfManager();
    // Step presets are written relative to the folder.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

}  // namespace Quarvin::JuceQuarvinLib
