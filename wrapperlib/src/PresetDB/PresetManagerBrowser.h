#pragma once
// The preset browser model as the preset manager sees it: the database
// folder, file lookups and the registration of saved presets, and a playlist
// selection without rows (no playlists yet), which lets preset loads be
// undone. Owns nothing; the controller removes it from the manager before
// the model goes.

#include "Preset/IPresetBrowser.h"
#include "Preset/IPresetManager.h"

namespace Quarvin::JuceQuarvinLib
{

class PresetBrowserModel;

class PresetManagerBrowser final : public IPresetBrowser, public IPlaylistSelection
{
public:
    explicit PresetManagerBrowser(PresetBrowserModel& model) : mModel(model) {}

    std::string GetDatabaseFolder() override;
    std::string FindPresetFile(const PresetDataId& id, bool sameFactory) override;
    bool PackExists(const std::string& pack) override;
    bool PresetNameExists(const std::string& name) override;
    // The saved preset is in the results when this returns.
    void RegisterPreset(const PresetDataId& id, const std::string& path) override;
    void UpdateSmartFilledControllers(bool all) override;
    void RefreshView(int32_t viewOption) override;
    std::string GetCurrentPlaylistPresetPath() override;

    // Feedback after a load: what was loaded, and how it was asked for.
    void OnPresetLoaded(const PresetData& preset) override;
    std::string GetNotice() override;
    std::string GetDisplayText() override;
    TwoLineDisplay GetDisplayLines() override;
    PresetBrowseMarks GetBrowseMarks() override;
    PresetBrowserModel* GetBrowserModel() override { return &mModel; }

    std::string GetCurrentPresetName() override { return {}; }
    void SelectPresetByName(const std::string& /*name*/) override {}

private:
    PresetBrowserModel& mModel;
    std::string mLoadedName;
    std::string mLoadedPack;
};

} // namespace Quarvin::JuceQuarvinLib
