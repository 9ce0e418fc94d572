#pragma once
// The preset browser model as the preset manager sees it: the database
// folder, file lookups and the registration of saved presets, and the
// playlists with their current row, which lets preset loads be undone.
// Owns the playlists only; the controller removes it from the manager before
// the model goes.

#include "Preset/IPresetBrowser.h"
#include "Preset/IPresetManager.h"

#include <memory>
#include <string>

namespace Quarvin::JuceQuarvinLib
{

class PresetBrowserModel;

class PresetManagerBrowser final : public IPresetBrowser, public IPlaylistSelection
{
public:
    explicit PresetManagerBrowser(PresetBrowserModel& model);
    ~PresetManagerBrowser() override;
    // The manager whose preferences and samples the playlists use; before
    // the playlists are first asked for.
    void SetPresetManager(IPresetManager* manager) { mManager = manager; }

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
    void OnCurrentPresetChanged() override;
    std::string GetNotice() override;
    std::string GetDisplayText() override;
    // What the hardware display shows once the preset of that name is loaded.
    static std::string LoadedDisplayText(const std::string& name);
    TwoLineDisplay GetDisplayLines() override;
    PresetBrowseMarks GetBrowseMarks() override;
    PresetBrowserModel* GetBrowserModel() override { return &mModel; }

    // Makes the playlists (their own connection, the data folder and its
    // "Playlist" folder, the projects over them) without reading anything
    // into the database; a previous controller goes. Without a data folder
    // or a database nothing is made. File-system errors propagate.
    void CreatePlaylistController();
    // The playlists for a browser (throws std::runtime_error for none).
    static std::unique_ptr<PlaylistController> MakePlaylistController(PresetBrowserModel* browser,
                                                                      IPresetManager* manager,
                                                                      const std::string& dataFolder);
    // Once the set-up has settled: the oldest playlist file and the concert
    // file are read into the database. Runs once; logs its failures.
    void ImportPlaylistLegacy();
    // Null until the set-up has settled and the playlists were read (made
    // then when nobody made them before).
    PlaylistController* GetPlaylistController() override;
    // Made with the playlists, which are its content.
    ProjectController* GetProjectController() override;

    // A program change: entry n of the playlists when there are any, else
    // program n of the selected bank. The host may send it on any thread; the
    // playlists and the rows belong to the message thread, so it is run there.
    void SelectProgram(int program);

    std::string GetCurrentPresetName() override;
    void SelectPresetByName(const std::string& name) override;

private:
    // The projects over the playlists, told to them.
    void MakeProjects();

    PresetBrowserModel& mModel;
    IPresetManager* mManager = nullptr;
    std::unique_ptr<PlaylistController> mPlaylists;
    bool mPlaylistsTried = false;
    bool mPlaylistsImported = false;
    // After the playlists: its module refers to them.
    std::unique_ptr<ProjectController> mProjects;
    // Posted program changes run only while the browser lives.
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
    std::string mLoadedName;
    std::string mLoadedPack;
};

} // namespace Quarvin::JuceQuarvinLib
