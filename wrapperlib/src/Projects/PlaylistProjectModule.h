#pragma once
// The playlists as a project module: their folder is the module's data.

#include "Projects/IProjectModule.h"

#include <functional>

namespace Quarvin::JuceQuarvinLib
{

class PlaylistController;

class PlaylistProjectModule : public IProjectModule
{
public:
    // autosave: saves the current playlist preset when it is modified (the
    // toolbar's business); may be empty.
    explicit PlaylistProjectModule(PlaylistController* playlists, std::function<void()> autosave = {});

    void OnProjectLoaded() override;
    bool ResetForNewProject(bool leaveEmpty) override;
    bool SaveData() override;
    std::string GetDataPath() override;
    std::string GetDataFileName() override { return {}; }
    void PrepareForImport(const std::string& projectFolder) override;
    void PrepareForExport(const std::string& projectFolder) override;

private:
    PlaylistController* mPlaylists;
    std::function<void()> mAutosave;
};

} // namespace Quarvin::JuceQuarvinLib
