#pragma once
// The user's projects (shown as concerts): each one a ZIP file in the
// projects folder of the user's data folder, holding one entry per project
// module, listed and ordered by "project_info.xml". The controller keeps the
// current project and its unsaved-changes flag, and creates, saves, loads,
// deletes, exports and imports projects through temporary folders.
// Message thread only.

#include "Projects/IProjectModule.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class PlaylistController;

// The concert panel, as the controller sees it.
class IProjectPanel
{
public:
    virtual ~IProjectPanel() = default;
    // The current project's name; the panel marks unsaved changes itself.
    virtual void ShowProjectName(const std::string& name) = 0;
    // Asks whether to save first; on either answer, after any save has
    // finished, runs the continuation.
    virtual void PromptSaveBeforeAction(const std::string& question, std::function<bool()> continuation) = 0;
};

// The project list, as the controller sees it.
class IProjectListView
{
public:
    virtual ~IProjectListView() = default;
    // The store is read: show the list and enable its create button.
    virtual void ShowReady() = 0;
    virtual void Refresh() = 0;
    virtual void SetCurrentProject(const std::string& name) = 0;
    virtual void SelectProject(const std::string& name) = 0;
    virtual bool IsActiveItemShown() const = 0;
    virtual void OpenPlaylistView() = 0;
    virtual void ClosePlaylistView() = 0;
    // Presets dropped onto a project row wait for its load; they are added
    // when it succeeded and dropped in every case.
    virtual void FlushPendingPresets(bool loaded) = 0;
    // The browser's keyboard navigation: the hovered look of a row, and the
    // opening of the project at a row as a click would.
    virtual void HighlightItem(int index) = 0;
    virtual void OpenProject(int index, const std::string& name) = 0;
    // A load that ran after the save question failed.
    virtual void ShowLoadFailure(const std::string& name) { (void)name; }
    // An export that wrote no archive, with what stopped it when known.
    virtual void ShowExportFailure(const std::string& name, const std::string& reason)
    {
        (void)name;
        (void)reason;
    }
};

struct ProjectEntry
{
    std::string name;
    std::string date;  // seconds since 1970-01-01 UTC
};

inline constexpr const char* kProjectExtension = ".qplst";
inline constexpr const char* kProjectArchiveExtension = ".tqconcert";
inline constexpr const char* kProjectInfoFileName = "project_info.xml";
inline constexpr const char* kDemoProjectName = "Demo Playlist";

class ProjectController
{
public:
    // projectsFolder empty: "projects" in the user's data folder (never the
    // read-only resources).
    explicit ProjectController(const std::string& label, const std::string& projectsFolder = {});
    virtual ~ProjectController();
    ProjectController(const ProjectController&) = delete;
    ProjectController& operator=(const ProjectController&) = delete;

    void AddModule(std::unique_ptr<IProjectModule> module);
    const std::vector<std::unique_ptr<IProjectModule>>& GetModules() const { return mModules; }
    // Where the demonstration project selects its first preset.
    void SetPlaylistController(PlaylistController* controller) { mPlaylistController = controller; }

    // ---- store and information file
    void Init();
    void SetProjectList(IProjectListView* list);
    void SetProjectComponent(IProjectPanel* panel) { mPanel = panel; }
    IProjectListView* GetProjectList() const { return mList; }
    IProjectPanel* GetProjectComponent() const { return mPanel; }
    bool IsReady() const { return mReady; }
    bool IsProjectChanged() const { return mModified; }
    std::string GetCurrentProjectName() const { return mCurrentName; }
    const std::string& GetLabel() const { return mLabel; }
    bool IsActiveProjectShown() const;
    std::string GetProjectsFolder() const { return mProjectsFolder; }
    std::string GetProjectFilePath(const std::string& name) const;
    std::vector<std::string> GetProjectNames();
    bool ValidateProjectName(const std::string& name, const std::string& label, std::string& message);
    bool ReadProjectInfo();
    std::vector<ProjectEntry> ReadProjectEntries() const;
    void WriteProjectInfo(const std::vector<ProjectEntry>& entries);
    void UpdateProjectInfo(bool touch);
    void SetProjectChanged(bool changed);
    std::string ReadCurrentProjectName() const;
    std::string GetCurrentProjectDate() const;

    // ---- operations
    bool CreateNewProject(const std::string& name, bool force, bool withDefaultPlaylist);
    bool SaveProject();
    bool SaveProjectAs(const std::string& name);
    bool LoadProject(const std::string& name, bool reloadCurrent, bool noPrompt, bool openPlaylistView);
    bool RevertProject();
    bool DeleteProject(const std::string& name);
    bool LoadDemoProject();
    void RestoreUserDemoProject();
    // Empty when the folder cannot be made (after a few attempts).
    std::string CreateTempFolder();
    void CleanTempFolder();
    // The factory copy of the demonstration project, used when the reserved
    // folder holds none (default: "projects" in the resources).
    void SetFactoryDemoFile(const std::string& path) { mFactoryDemoFile = path; }

    // ---- archives
    bool ExportProject(const std::string& name, const std::string& destination, bool noPrompt);
    // reason, when given, gets why an import failed.
    bool ImportProject(const std::string& archivePath, std::string* reason = nullptr);

    // ---- per-module copy (no controller state)
    static void SaveModuleData(IProjectModule& module, const std::string& projectFolder);
    static void RestoreModuleData(IProjectModule& module, const std::string& projectCopy);

protected:
    // Called once the new archive is complete beside the old one, before it
    // replaces it.
    virtual void BeforeArchiveCommit(const std::string& partPath) { (void)partPath; }

private:
    unsigned CheckProjectName(const std::string& name);
    bool ShouldAskSaveFirst(bool skip);
    void NotifyObservers();
    void RefreshList();
    bool RunCreate(const std::string& name, bool withDefaultPlaylist);
    bool RunLoad(const std::string& name, bool openPlaylistView);
    bool LoadSteps(const std::string& name, bool openPlaylistView);
    bool RunExport(const std::string& name, const std::string& destination);
    // Writes the folder as a ZIP file through "<destination>.part".
    bool WriteArchive(const std::string& folder, const std::string& rootName, const std::string& destination,
                      std::string& error);
    std::string FindExtractedProjectFolder(const std::string& tempFolder);
    // Empty when every module whose data is a folder finds a folder of its
    // own in the project folder (or none, when allowMissing); else why not.
    std::string CheckModuleCopies(const std::string& projectFolder, bool allowMissing);
    std::string InfoFilePath() const;
    std::string ReservedFolder() const;
    // Present while the demonstration copy stands in the user's place.
    std::filesystem::path DemoInstalledMarker() const;
    std::filesystem::path DemoFactoryFile() const;
    // The demonstration copy a load installed, as it installed it: a copy
    // the user saved into since is the user's.
    bool IsUntouchedDemoCopy(const std::filesystem::path& user) const;

    IProjectPanel* mPanel = nullptr;
    IProjectListView* mList = nullptr;
    bool mReady = false;
    std::mutex mMutex;
    std::string mLabel;
    bool mModified = false;
    bool mLoading = false;
    std::vector<std::unique_ptr<IProjectModule>> mModules;
    std::string mCurrentName;
    std::string mPreviousName;
    std::string mProjectsFolder;
    std::string mFactoryDemoFile;
    PlaylistController* mPlaylistController = nullptr;
};

} // namespace Quarvin::JuceQuarvinLib
