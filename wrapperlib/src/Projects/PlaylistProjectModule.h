#pragma once
// The playlists as a project module: their folder is the module's data.

#include "Projects/IProjectModule.h"

#include <functional>
#include <memory>

namespace Quarvin::JuceQuarvinLib
{

class PlaylistController;

class PlaylistProjectModule : public IProjectModule
{
public:
    // autosave: saves the current playlist preset when it is modified (the
    // toolbar's business); edited: told of every change of the playlists,
    // so that the project counts as modified. Either may be empty.
    explicit PlaylistProjectModule(PlaylistController* playlists, std::function<void()> autosave = {},
                                   std::function<void()> edited = {});
    ~PlaylistProjectModule() override;
    PlaylistProjectModule(const PlaylistProjectModule&) = delete;
    PlaylistProjectModule& operator=(const PlaylistProjectModule&) = delete;

    // The concert panel gives the autosave once it knows the toolbar; empty
    // when it goes.
    void SetAutosave(std::function<void()> autosave) { mAutosave = std::move(autosave); }

    void OnProjectLoaded() override;
    bool ResetForNewProject(bool leaveEmpty) override;
    bool SaveData() override;
    std::string GetDataPath() override;
    std::string GetDataFileName() override { return {}; }
    void PrepareForImport(const std::string& projectFolder) override;
    void PrepareForExport(const std::string& projectFolder, std::vector<std::string>& problems) override;

private:
    class Watcher;

    PlaylistController* mPlaylists;
    std::function<void()> mAutosave;
    std::unique_ptr<Watcher> mWatcher;
};

} // namespace Quarvin::JuceQuarvinLib
