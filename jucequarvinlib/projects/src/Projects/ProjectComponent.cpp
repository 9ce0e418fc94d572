/*
 * Drives the panel of the current project: it shows the name, date and changed state, and runs
 * save, rename, export and preset actions on the project controller. InitAfterAllGUILoaded finds
 * the popups and views, then the retry binder calls Bind until the controller exists, and Register
 * ties panel and controller together. User actions arrive through named slots or the concert menu
 * and run under GuardProjectEvent, so a throw ends in the log. Popups, menus and file dialogs
 * answer later, so callbacks that use the panel hold a SafePointer and check it first.
 */
#include "Projects/ProjectComponent.h"

#include "Projects/ProjectList.h"
#include "Projects/ProjectPanelModel.h"
#include "Projects/ProjectSavePopup.h"

#include "Browser/PresetToolbar.h"
#include "CLog.h"
#include "DeclarativeUI/UIBuilder.h"
#include "Playlists/PlaylistComponent.h"
#include "Preset/IPresetBrowser.h"
#include "Preset/IFloatPreferences.h"
#include "Preset/IPresetManager.h"
#include "PresetDB/PlaylistController.h"
#include "Projects/PlaylistProjectModule.h"
#include "Widgets/MessagePopup.h"

#include <stdexcept>

namespace Quarvin::JuceQuarvinLib
{

namespace
{
// Searches depth first and returns the first component of type T, the root itself included. A null
// root gives null, so callers may pass a root that was not set.
template <typename T>
T* FindOfType(juce::Component* root)
{
    if (root == nullptr)
        return nullptr;
    if (auto* found = dynamic_cast<T*>(root))
        return found;
    for (juce::Component* child : root->getChildren())
        if (T* found = FindOfType<T>(child))
            return found;
    return nullptr;
}

// Being noreturn, it lets the code after each null check in InitAfterAllGUILoaded rely on the
// pointer being there.
[[noreturn]] void Missing(const std::string& name, const char* where)
{
    throw std::runtime_error("Mandatory component " + name + where);
}

} // namespace

ProjectComponent::ProjectComponent(const std::string& name, IPresetManager* presetManager)
    : SmartComponent(name), mPresetManager(presetManager), mBind([this] { return Bind(); })
{
}

// Incoming signals and the retry timer are cut first, so that neither can call into a panel that
// is being taken apart.
ProjectComponent::~ProjectComponent()
{
    DisconnectAllIncoming();
    mBind.Stop();
    // Another panel may have registered with the controller since. In that case its registration
    // and its autosave callbacks must stay, so this one clears them only while it is still the
    // registered panel.
    if (mController != nullptr && mController->GetProjectComponent() == this)
    {
        mController->SetProjectComponent(nullptr);
        SetModuleAutosave(false);
    }
}

// Gives the playlist modules a callback that runs UpdatePreset, or an empty function to turn
// autosave off. The modules belong to the controller and can outlive the panel, hence the
// SafePointer. mController must be set: Register and the destructor both call this only then.
void ProjectComponent::SetModuleAutosave(bool on)
{
    juce::Component::SafePointer<ProjectComponent> self(this);
    for (const auto& module : mController->GetModules())
        if (auto* playlists = dynamic_cast<PlaylistProjectModule*>(module.get()))
            playlists->SetAutosave(on ? std::function<void()>([self] {
                if (self != nullptr)
                    GuardProjectEvent("playlist preset autosave", [&] { self->UpdatePreset(); });
            })
                                      : std::function<void()>());
}

// A generator that is not a UIBuilder leaves the panel with a null manager; FindProjects then
// answers null and Bind goes on waiting. The unique_ptr frees the panel if reading the attributes
// throws; after that the caller gets the raw pointer.
DeclarativeUI::SmartComponent* ProjectComponent::Create(xml_tools::Node* node, const std::string& name,
                                                        SShared& shared)
{
    auto* builder = dynamic_cast<DeclarativeUI::UIBuilder*>(shared.generator);
    auto panel = std::make_unique<ProjectComponent>(name, builder != nullptr ? builder->GetPresetManager() : nullptr);
    GetSmartComponentAttribute(node, panel.get(), shared);
    return panel.release();
}

// These children are optional: a layout without one leaves its pointer null, and the code using it
// checks for that. The components looked up in InitAfterAllGUILoaded are mandatory instead.
void ProjectComponent::UpdateAfterChildrenLoading()
{
    mMenuButton = FindChild(kMenuButton, true);
    mDescription = FindChild(kDescription, true);
    mPanelButtons = FindChild(kPanelButtons, true);
    mSaveContainer = FindChild(kSaveContainer, true);
    mNameDisplay = FindChild(kNameDisplay, true);
}

// Needs the whole component tree, since the popups and lists lie outside this panel. A missing one
// throws before mGuiLoaded is set and before the binder starts, so the panel is not registered
// with the controller from here.
void ProjectComponent::InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root)
{
    mRoot = root;
    const auto find = [root](const char* name) { return root != nullptr ? root->FindChild(name, true) : nullptr; };
    mSavePopup = dynamic_cast<ProjectSavePopup*>(find("ProjectSavePopup"));
    if (mSavePopup == nullptr)
        Missing("ProjectSavePopup", " not found, projects are disabled.");
    mMessagePopup = dynamic_cast<MessagePopup*>(find("MessagePopup"));
    if (mMessagePopup == nullptr)
        Missing("MessagePopup", " not found  in BrowserToolbarPreset");
    mProjectList = dynamic_cast<ProjectList*>(find(ProjectList::kName));
    if (mProjectList == nullptr)
        Missing(ProjectList::kName, " not found  in BrowserToolbarPreset");
    mPlaylistView = dynamic_cast<Playlists::PlaylistComponent*>(find("Playlists Filter"));
    if (mPlaylistView == nullptr)
        Missing("Playlists Filter", " not found  in BrowserToolbarPreset");
    // Must be set before the binder starts: Start tries at once, and a Bind that succeeds with the
    // flag unset would end the polling without registering.
    mGuiLoaded = true;
    // Fills the panel with the unsaved name straight away, because the controller may take several
    // timer ticks to appear.
    ShowProjectName({});
    mBind.Start();
}

// The attempt run by mBind: false keeps the timer going, true stops it. A controller found once is
// kept and not looked up again.
bool ProjectComponent::Bind()
{
    if (mController == nullptr)
        mController = FindProjects(mPresetManager);
    if (mController == nullptr)
        return false;
    if (mGuiLoaded)
        Register();
    return true;
}

void ProjectComponent::Register()
{
    mController->SetProjectComponent(this);
    SetModuleAutosave(true);
    ShowProjectName(mController->ReadCurrentProjectName());
}

// An empty name stands for a project without a saved name and is shown as kUnsavedName. This is
// also called before binding, so a null controller counts as not ready and not modified.
void ProjectComponent::ShowProjectName(const std::string& name)
{
    if (mNameDisplay == nullptr)
        return;
    // An empty name closes the playlist view only when the controller is ready; before that it
    // merely means that nothing has been bound yet.
    const bool ready = mController != nullptr && mController->IsReady();
    if (name.empty() && mProjectList != nullptr && ready)
        mProjectList->ClosePlaylistView();
    const bool modified = mController != nullptr && mController->IsProjectChanged();
    if (mSaveContainer != nullptr)
        mSaveContainer->setVisible(modified);
    // No project yet: the panel says so rather than showing nothing.
    mNameDisplay->SetText(ProjectPanelModel::DisplayName(name.empty() ? ProjectPanelModel::kUnsavedName : name,
                                                         modified));
    mNameDisplay->repaint();
    if (mPanelButtons != nullptr)
    {
        // Keeps the buttons directly behind the name display: if its right edge is at x = 200,
        // they move to x = 200 and keep their own y.
        mPanelButtons->setTopLeftPosition(mNameDisplay->getRight(), mPanelButtons->getY());
        mPanelButtons->UpdateScaledPosition();
    }
    UpdateDescription();
}

void ProjectComponent::UpdateDescription()
{
    if (mDescription == nullptr)
        return;
    const std::string date = mController != nullptr ? mController->GetCurrentProjectDate() : std::string();
    mDescription->SetText(ProjectPanelModel::LastUpdatedText(date));
    mDescription->repaint();
}

// Asks whether to save before an action that would replace the current project. "No" runs the
// continuation at once; "Yes" runs it only after a successful save, so a failed one leaves the
// changes in place. The bool the continuation returns is not used. With no message popup, neither
// the question nor the action happens.
void ProjectComponent::PromptSaveBeforeAction(const std::string& question, std::function<bool()> continuation)
{
    if (mMessagePopup == nullptr)
        return;
    mMessagePopup->Reset();
    mMessagePopup->SetTitle("Warning");
    mMessagePopup->SetMessage(question);
    mMessagePopup->SetButton(
        1, "No",
        [continuation] {
            GuardProjectEvent("save first: no", [&] { continuation(); });
            return true;
        },
        true, true);
    juce::Component::SafePointer<ProjectComponent> self(this);
    mMessagePopup->SetButton(
        0, "Yes",
        [self, continuation] {
            if (self == nullptr)
                return true;
            GuardProjectEvent("save first: yes", [&] {
                // The continuation has a guard of its own because an unnamed project goes through
                // the Save As popup, whose answer can come after the outer guard has returned.
                self->SaveProject([continuation] { GuardProjectEvent("save first: action", [&] { continuation(); }); });
            });
            return true;
        },
        true, true);
    mMessagePopup->OpenComponent("");
}

// Loads at once when the current sound is unedited. Otherwise the user is asked first, and the
// load moves into the "Open" button's callback, where panel and controller are checked again.
void ProjectComponent::LoadDemoProject()
{
    if (mController == nullptr)
        return;
    const bool edited = mPresetManager != nullptr && mPresetManager->GetState().mModified;
    if (!edited || mMessagePopup == nullptr)
    {
        mController->LoadDemoProject();
        return;
    }
    // The name only serves the warning text; a sound without one is called "Init" there.
    std::string sound = mPresetManager->GetState().mPresetData.mId.mName;
    if (sound.empty())
        sound = "Init";
    // The popup is shared with the save question and the refusals, so Reset comes before the new
    // texts and buttons are set.
    mMessagePopup->Reset();
    mMessagePopup->SetTitle("Warning");
    mMessagePopup->SetMessage("The demonstration concert plays its own sounds: the changes to " + sound +
                              " will be lost. Open it anyway?");
    mMessagePopup->SetButton(1, "Cancel", [] { return true; }, true, true);
    juce::Component::SafePointer<ProjectComponent> self(this);
    mMessagePopup->SetButton(
        0, "Open",
        [self] {
            if (self != nullptr && self->mController != nullptr)
                GuardProjectEvent("demonstration after asking", [&] { self->mController->LoadDemoProject(); });
            return true;
        },
        true, true);
    mMessagePopup->OpenComponent("");
}

void ProjectComponent::ShowRefusal(const std::string& message)
{
    if (mMessagePopup == nullptr)
        return;
    mMessagePopup->Reset();
    mMessagePopup->SetTitle("Action canceled");
    mMessagePopup->SetMessage(message);
    mMessagePopup->SetButton(1, "Ok", [] { return true; }, false, true);
    mMessagePopup->OpenComponent("");
}

// A project with a name is saved in place, and the follow-up runs before this returns. One without
// a name is sent to SaveProjectAs, which takes the follow-up along and runs it once a name has
// been accepted. If the save fails, the follow-up is dropped.
void ProjectComponent::SaveProject(std::function<void()> after)
{
    if (mController == nullptr)
        return;
    if (!mController->ReadCurrentProjectName().empty())
    {
        // A failed save keeps the changes: what follows would replace them.
        if (mController->SaveProject())
        {
            if (after)
                after();
        }
        else
        {
            ShowRefusal("The concert could not be saved.");
        }
        return;
    }
    CLog::Log("project", CLog::kNotice, "Trying to save a new project. Redirecting to SaveAs.");
    SaveProjectAs(std::move(after));
}

// The follow-up runs only if the typed name passes validation and the save succeeds; a refused
// name shows the reason and saves nothing. For a project called "Live" the popup proposes "Live
// Copy".
void ProjectComponent::SaveProjectAs(std::function<void()> after)
{
    if (mSavePopup == nullptr || mController == nullptr)
        return;
    mSavePopup->SetNameAndTitle(mController->GetCurrentProjectName() + " Copy", "Save As");
    juce::Component::SafePointer<ProjectComponent> self(this);
    mSavePopup->Open(
        [self, after](const std::string& typed) {
            if (self == nullptr || self->mController == nullptr)
                return;
            std::string message;
            if (!self->mController->ValidateProjectName(typed, self->mController->GetLabel(), message))
            {
                self->ShowRefusal(message);
                return;
            }
            if (self->mController->SaveProjectAs(typed) && after)
                after();
        },
        {});
    if (mProjectList != nullptr)
        mProjectList->Refresh();
}

void ProjectComponent::NewProject()
{
    if (mSavePopup == nullptr || mController == nullptr)
        return;
    // The label is captured with the callback, so the name is validated for the same kind of item
    // that the popup's title announced.
    const std::string label = mController->GetLabel();
    mSavePopup->SetNameAndTitle({}, "New " + label);
    juce::Component::SafePointer<ProjectComponent> self(this);
    mSavePopup->Open(
        [self, label](const std::string& typed) {
            if (self == nullptr || self->mController == nullptr)
                return;
            std::string message;
            if (self->mController->ValidateProjectName(typed, label, message))
                self->mController->CreateNewProject(typed, false, true);
            else
                self->ShowRefusal(message);
        },
        {});
}

// Renaming is a save under the new name followed by deleting the old project. From "Live" to
// "Tour", "Tour" is saved first and "Live" goes only if that worked, so a failure still leaves the
// old one.
void ProjectComponent::Rename()
{
    if (mSavePopup == nullptr || mController == nullptr)
        return;
    const std::string oldName = mController->GetCurrentProjectName();
    const std::string label = mController->GetLabel();
    mSavePopup->SetNameAndTitle(oldName, "Rename " + label);
    juce::Component::SafePointer<ProjectComponent> self(this);
    mSavePopup->Open(
        [self, oldName, label](const std::string& typed) {
            // An unchanged name must stop here: going on would save the project under its own name
            // and then delete that same name.
            if (self == nullptr || self->mController == nullptr || typed == oldName)
                return;
            std::string message;
            if (!self->mController->ValidateProjectName(typed, label, message))
            {
                self->ShowRefusal(message);
                return;
            }
            if (self->SendSaveProjectAs(typed))
                self->mController->DeleteProject(oldName);
        },
        {});
}

bool ProjectComponent::SendSaveProjectAs(const std::string& name)
{
    if (mController == nullptr)
        return false;
    // The names have to be read before the save, since AddedName compares both lists to find the
    // new entry. If it finds none, the list and its selection stay as they are, and the result
    // still reports the save.
    const std::vector<std::string> before = mController->GetProjectNames();
    const bool ok = mController->SaveProjectAs(name);
    if (ok && mProjectList != nullptr)
    {
        const std::string added = ProjectPanelModel::AddedName(before, mController->GetProjectNames());
        if (!added.empty())
        {
            mProjectList->Refresh();
            mProjectList->SelectProject(added);
        }
    }
    return ok;
}

// Throws when there is no preset browser, but returns null when the browser has no playlists yet,
// so callers still check the pointer.
PlaylistController* ProjectComponent::GetPlaylistController()
{
    RequireBrowser(mPresetManager);
    return FindProjectPlaylists(mPresetManager);
}

// Returns the selected row only if exactly one is selected and it holds a preset, else -1.
// Selecting rows 3 and 4 gives -1, and so does row 3 alone when it is a playlist.
int ProjectComponent::SelectedPresetRow()
{
    if (mPlaylistView == nullptr)
        return -1;
    PlaylistController* playlists = GetPlaylistController();
    const std::set<int>& rows = mPlaylistView->GetSelection().Rows();
    if (playlists == nullptr || rows.size() != 1)
        return -1;
    const int row = *rows.begin();
    const auto& all = playlists->GetRows();
    // The selection is kept by the view and the rows by the controller, so the index is checked
    // against the row count before it is used.
    if (row < 0 || row >= static_cast<int>(all.size()) || all[static_cast<std::size_t>(row)].isPlaylist)
        return -1;
    return row;
}

namespace
{

std::optional<float> ReadRevertPreference(IPresetManager& manager)
{
    return ReadPreferenceFloat(manager, ProjectPanelModel::kBypassAutosavePreference);
}

} // namespace

// RequireBrowser also rejects a null manager, which is what allows the dereference on the next
// line. ToggleRevert relies on the same order.
bool ProjectComponent::IsRevertToggleOn()
{
    RequireBrowser(mPresetManager);
    return ProjectPanelModel::IsRevertToggleOn(ReadRevertPreference(*mPresetManager));
}

// Works out the new value from the stored preference rather than from the tick in the menu, which
// may have been built earlier.
void ProjectComponent::ToggleRevert()
{
    RequireBrowser(mPresetManager);
    mPresetManager->SetPreferenceValue(ProjectPanelModel::kBypassAutosavePreference, false,
                                       ProjectPanelModel::NextRevertToggleValue(ReadRevertPreference(*mPresetManager)));
}

// The menu is built anew for each opening because its items depend on the moment: "Save Preset As"
// needs a single selected preset row, and "Update Preset" appears only while the revert toggle is
// on. It throws without a preset browser; the slot's guard logs that.
juce::PopupMenu ProjectComponent::BuildConcertMenu()
{
    const std::string label = mController != nullptr ? mController->GetLabel() : std::string("Playlist");
    juce::PopupMenu menu;
    menu.addItem(kMenuSaveAs, "Save " + label + " As");
    menu.addItem(kMenuRename, "Rename " + label);
    menu.addItem(kMenuRevert, "Revert changes on " + label);
    menu.addItem(kMenuImport, "Import Preset");
    menu.addItem(kMenuExport, "Export " + label);
    menu.addItem(kMenuDelete, "Delete " + label);
    if (SelectedPresetRow() >= 0)
    {
        menu.addSeparator();
        menu.addItem(kMenuSavePresetAs, "Save Preset As");
    }
    menu.addSeparator();
    const bool toggle = IsRevertToggleOn();
    menu.addItem(kMenuRevertToggle, "Revert changes when switching Preset", true, toggle);
    if (toggle)
        menu.addItem(kMenuUpdatePreset, "Update Preset");
    return menu;
}

void ProjectComponent::ShowCurrentConcertMenu()
{
    juce::PopupMenu menu = BuildConcertMenu();
    juce::Component* target = mMenuButton != nullptr ? static_cast<juce::Component*>(mMenuButton) : this;
    juce::Component::SafePointer<ProjectComponent> self(this);
    // The choice arrives after this method has returned, outside the slot's guard, so the callback
    // brings its own. A dismissed menu reports 0, which JUCE does not allow as an item id, and so
    // falls to the default case.
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(target), [self](int item) {
        if (self != nullptr)
            GuardProjectEvent("concert menu", [&] { self->RunConcertMenuItem(item); });
    });
}

// Checks the controller once for all items; Export and the delete case use it without a further
// check.
void ProjectComponent::RunConcertMenuItem(int item)
{
    if (mController == nullptr)
        return;
    switch (item)
    {
        case kMenuSaveAs:
            SaveProjectAs();
            break;
        case kMenuRename:
            Rename();
            break;
        case kMenuRevert:
            mController->RevertProject();
            break;
        case kMenuImport:
            if (mPlaylistView != nullptr)
                mPlaylistView->ImportInPlaylists();
            break;
        case kMenuExport:
            Export();
            break;
        case kMenuDelete:
            // An unsaved concert has no file to delete: asking about it would
            // name nothing and its Delete would do nothing.
            if (mController->GetCurrentProjectName().empty())
                ShowRefusal("This " + mController->GetLabel() + " has not been saved: there is nothing to delete.");
            else if (mProjectList != nullptr)
                mProjectList->DeleteProject(mController->GetCurrentProjectName(), true);
            break;
        case kMenuSavePresetAs:
            SavePresetAs();
            break;
        case kMenuRevertToggle:
            ToggleRevert();
            break;
        case kMenuUpdatePreset:
            UpdatePreset();
            break;
        default:
            break;
    }
}

void ProjectComponent::Export()
{
    const std::string name = mController->GetCurrentProjectName();
    // Names are held as UTF-8, which juce::String has to be told through fromUTF8; otherwise
    // accented letters would come out wrong.
    const juce::File proposed =
        juce::File::getSpecialLocation(juce::File::userDocumentsDirectory).getChildFile(juce::String::fromUTF8(name.c_str()) + kProjectExtension);
    // The dialog is a member because it runs asynchronously and has to outlive this call.
    mChooser = std::make_unique<FileDialog>("Export " + mController->GetLabel() + " to", proposed,
                                                   juce::String("*") + kProjectExtension);
    mChooser->SetDefaultExtension(juce::String(kProjectExtension) + ";" + kProjectArchiveExtension);
    juce::Component::SafePointer<ProjectComponent> self(this);
    mChooser->LaunchAsync(this, juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                              | juce::FileBrowserComponent::warnAboutOverwriting,
                          [self, name](const FileDialog& chooser) {
                              const juce::File file = chooser.GetResult();
                              // An empty file means that nothing was chosen, so nothing is
                              // exported.
                              if (self == nullptr || file == juce::File())
                                  return;
                              GuardProjectEvent("concert export", [&] { self->ExportTo(file.getFullPathName().toStdString()); });
                          });
}

void ProjectComponent::ExportTo(const std::string& path)
{
    if (mController == nullptr || path.empty())
        return;
    // The import takes only its own extensions: a name typed without one
    // gets the project's.
    juce::File file(juce::String::fromUTF8(path.c_str()));
    // Both extensions are tried as one list separated by a semicolon, so an archive name stays as
    // typed. Any other extension is replaced: "Live.txt" becomes "Live" with kProjectExtension.
    if (!file.hasFileExtension(juce::String(kProjectExtension) + ";" + kProjectArchiveExtension))
        file = file.withFileExtension(kProjectExtension);
    mController->ExportProject(mController->GetCurrentProjectName(), file.getFullPathName().toStdString(), false);
}

// Writes the edited sound back to the current playlist preset. It serves both the menu and the
// modules' autosave, so it quietly does nothing when the sound is unmodified, when the current row
// is missing or a playlist, or when the browser has no current playlist preset path.
void ProjectComponent::UpdatePreset()
{
    // Comes first because it throws on a missing manager or browser, and both are dereferenced
    // further down without a check.
    PlaylistController* playlists = GetPlaylistController();
    auto* toolbar = FindOfType<Browser::PresetToolbar>(mRoot);
    if (toolbar == nullptr || playlists == nullptr || mPresetManager->GetModifiedMarker().empty())
        return;
    const int row = playlists->GetCurrentRow();
    const auto& rows = playlists->GetRows();
    if (row < 0 || row >= static_cast<int>(rows.size()) || rows[static_cast<std::size_t>(row)].isPlaylist)
        return;
    if (mPresetManager->GetPresetBrowser()->GetCurrentPlaylistPresetPath().empty())
        return;
    toolbar->SavePreset(false, 0);
    mController->SetProjectChanged(true);
}

// A row of 0 or more also proves that mPlaylistView is set, since SelectedPresetRow returns -1
// without it.
void ProjectComponent::SavePresetAs()
{
    // The playlist editor saves its selected row under a new name: the sound
    // as it plays when that row is the current preset, else the row's file.
    if (SelectedPresetRow() >= 0)
        mPlaylistView->SavePresetAs();
}

// Maps slot names from the interface to methods; a name not handled here goes on to the base
// class.
bool ProjectComponent::RegisterSlotImpl(const std::string& name)
{
    using namespace DeclarativeUI;
    // Wraps a method as a guarded slot without arguments. The name is copied into the lambda
    // because the reference may be gone by the time the slot fires and needs it for the log.
    const auto plain = [&](std::function<void(ProjectComponent&)> body) {
        RegisterSlot<void()>(name, e_void_void, [this, slot = name, body] { GuardProjectEvent(slot.c_str(), [&] { body(*this); }); });
        return true;
    };
    if (name == "SaveProject")
        return plain([](ProjectComponent& panel) { panel.SaveProject(); });
    if (name == "SaveProjectAs")
        return plain([](ProjectComponent& panel) { panel.SaveProjectAs(); });
    if (name == "NewProject")
        return plain([](ProjectComponent& panel) { panel.NewProject(); });
    if (name == "LoadDemoProject")
        return plain([](ProjectComponent& panel) { panel.LoadDemoProject(); });
    if (name == "RestoreUserDemoProject")
        return plain([](ProjectComponent& panel) {
            if (panel.mController != nullptr)
                panel.mController->RestoreUserDemoProject();
        });
    if (name == "ShowCurrentConcertMenu")
        return plain([](ProjectComponent& panel) { panel.ShowCurrentConcertMenu(); });
    if (name == "PlaylistNbChanged")
    {
        // The count passed in is ignored: UpdateDescription reads the project's date from the
        // controller again.
        RegisterSlot<void(int)>(name, e_void_int, [this](int) { GuardProjectEvent("PlaylistNbChanged", [&] { UpdateDescription(); }); });
        return true;
    }
    return SmartComponent::RegisterSlotImpl(name);
}

} // namespace Quarvin::JuceQuarvinLib
