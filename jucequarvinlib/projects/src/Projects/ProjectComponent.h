#pragma once
// The concert panel ("project-panel"): the current project's name with a
// mark for unsaved changes, the date of its last save, a save container shown
// only while there are unsaved changes, and the concert menu (save as,
// rename, revert, import, export, delete and the playlist-preset commands).
// It asks the "save first?" question for the project controller and turns
// typed names into project operations. It holds no project data.

#include "DeclarativeUI/SmartComponent.h"
#include "Projects/ProjectBinding.h"
#include "Projects/ProjectController.h"
#include "Widgets/FileDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>

namespace Quarvin::JuceQuarvinLib
{

class IPresetManager;
class MessagePopup;
class ProjectList;
class ProjectSavePopup;
class PlaylistController;

namespace Playlists
{
class PlaylistComponent;
}

class ProjectComponent : public DeclarativeUI::SmartComponent, public IProjectPanel
{
public:
    static constexpr const char* kName = "Project Main Panel";
    static constexpr const char* kMenuButton = "Current Concert Menu Button";
    static constexpr const char* kDescription = "Current Concert Description";
    static constexpr const char* kPanelButtons = "Project Panel Buttons";
    static constexpr const char* kSaveContainer = "Save Current Project Container";
    static constexpr const char* kNameDisplay = "Current Concert Name Display";

    enum MenuItem : int
    {
        kMenuSaveAs = 1,
        kMenuRename = 2,
        kMenuRevert = 3,
        kMenuImport = 4,
        kMenuExport = 5,
        kMenuDelete = 6,
        kMenuSavePresetAs = 7,
        kMenuRevertToggle = 9,
        kMenuUpdatePreset = 10,
    };

    ProjectComponent(const std::string& name, IPresetManager* presetManager);
    ~ProjectComponent() override;

    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root) override;

    // ---- IProjectPanel
    void ShowProjectName(const std::string& name) override;
    // "Yes" saves first; when that save has to ask for a name, the action
    // waits for it and is dropped when the naming is cancelled or refused.
    void PromptSaveBeforeAction(const std::string& question, std::function<bool()> continuation) override;

    void UpdateDescription();
    // after runs once the project is saved (at once, or after its naming).
    void SaveProject(std::function<void()> after = {});
    void SaveProjectAs(std::function<void()> after = {});
    void NewProject();
    void Rename();
    void Export();
    void ShowCurrentConcertMenu();
    // DEMO: the demonstration concert plays its own sounds, so an edited
    // sound is only given up once the user agrees.
    void LoadDemoProject();
    juce::PopupMenu BuildConcertMenu();
    void RunConcertMenuItem(int item);
    bool SendSaveProjectAs(const std::string& name);
    PlaylistController* GetPlaylistController();

    ProjectController* GetController() const { return mController; }
    MessagePopup* GetMessagePopup() const { return mMessagePopup; }
    ProjectSavePopup* GetSavePopup() const { return mSavePopup; }
    ProjectList* GetProjectList() const { return mProjectList; }
    DeclarativeUI::SmartComponent* GetNameDisplay() const { return mNameDisplay; }
    DeclarativeUI::SmartComponent* GetDescription() const { return mDescription; }
    DeclarativeUI::SmartComponent* GetSaveContainer() const { return mSaveContainer; }
    DeclarativeUI::SmartComponent* GetPanelButtons() const { return mPanelButtons; }
    FileDialog* GetFileChooser() const { return mChooser.get(); }
    // The export's work once a file is chosen (the chooser's callback).
    void ExportTo(const std::string& path);

    bool RegisterSlotImpl(const std::string& name) override;

private:
    bool Bind();
    void Register();
    void ShowRefusal(const std::string& message);
    bool IsRevertToggleOn();
    void ToggleRevert();
    // Saves the current playlist preset over its file when it is modified
    // and marks the project changed ("Update Preset", and the save of a
    // project first).
    void UpdatePreset();
    void SetModuleAutosave(bool on);
    void SavePresetAs();
    int SelectedPresetRow();

    IPresetManager* mPresetManager;
    ProjectController* mController = nullptr;
    ProjectBindRetry mBind;
    bool mGuiLoaded = false;
    DeclarativeUI::SmartComponent* mRoot = nullptr;
    DeclarativeUI::SmartComponent* mMenuButton = nullptr;
    DeclarativeUI::SmartComponent* mDescription = nullptr;
    DeclarativeUI::SmartComponent* mPanelButtons = nullptr;
    DeclarativeUI::SmartComponent* mSaveContainer = nullptr;
    DeclarativeUI::SmartComponent* mNameDisplay = nullptr;
    MessagePopup* mMessagePopup = nullptr;
    ProjectSavePopup* mSavePopup = nullptr;
    ProjectList* mProjectList = nullptr;
    Playlists::PlaylistComponent* mPlaylistView = nullptr;
    std::unique_ptr<FileDialog> mChooser;
};

} // namespace Quarvin::JuceQuarvinLib
