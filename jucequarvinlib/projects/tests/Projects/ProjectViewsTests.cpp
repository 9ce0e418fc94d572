// The concert panel, the project list and the name popup under Xvfb, on a
// real playlist database and project folder: names, marks and dates, the
// save-first question, naming, renaming, the concert menu, opening, deleting
// and presets dragged onto projects.

#include "Projects/ProjectComponent.h"
#include "Projects/ProjectList.h"
#include "Projects/ProjectSavePopup.h"

#include "Playlists/PlaylistComponent.h"
#include "Playlists/PresetDragSource.h"
#include "Preset/IPresetBrowser.h"
#include "Preset/IPresetManager.h"
#include "PresetDB/PlaylistController.h"
#include "PresetDB/PresetSchema.h"
#include "Projects/PlaylistProjectModule.h"
#include "Projects/ProjectController.h"

#include "CException.h"
#include "JuceTestEnvironment.h"
#include "PresetDbFixture.h"
#include "Widgets/Button.h"
#include "Widgets/MessagePopup.h"
#include "Widgets/TextBox.h"
#include "Widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace Quarvin::JuceQuarvinLib
{
namespace
{

namespace fs = std::filesystem;
using DeclarativeUI::SmartComponent;

// Stands between the views and the controllers: the views ask the manager for a browser, and this
// one returns the fixture's two controllers. Preset lookups find nothing.
class FakeBrowser : public IPresetBrowser
{
public:
    std::string GetDatabaseFolder() override { return {}; }
    std::string FindPresetFile(const PresetDataId&, bool) override { return {}; }
    bool PackExists(const std::string&) override { return false; }
    bool PresetNameExists(const std::string&) override { return false; }
    void RegisterPreset(const PresetDataId&, const std::string&) override {}
    void UpdateSmartFilledControllers(bool) override {}
    void RefreshView(int32_t) override { ++refreshes; }
    std::string GetCurrentPlaylistPresetPath() override { return {}; }
    PlaylistController* GetPlaylistController() override { return playlists; }
    ProjectController* GetProjectController() override { return projects; }

    // Borrowed pointers, filled in by the fixture before any view is built.
    PlaylistController* playlists = nullptr;
    ProjectController* projects = nullptr;
    int refreshes = 0;
};

// Holds preferences in a map that tests read directly, to see what a menu command stored.
class PreferenceManager : public IPresetManager
{
public:
    bool GetPreferenceInt(const std::string& name, int32_t& value) override
    {
        // A missing name reports false and leaves the output as it was, so the caller can fall
        // back to its own default.
        const auto found = preferences.find(name);
        if (found == preferences.end())
            return false;
        value = static_cast<int32_t>(found->second);
        return true;
    }
    // The flag in the middle is ignored, and a second value for the same name replaces the first.
    void SetPreferenceValue(const std::string& name, bool, float value) override { preferences[name] = value; }
    std::map<std::string, float> preferences;
};

// A component presets are dragged from.
class DragSource : public juce::Component, public Playlists::IPresetDragSource
{
public:
    // The counter shows how often the presets were really fetched, which the drop test uses to
    // prove they were kept between hover and drop.
    std::vector<PresetData> GetDraggedPresets() override
    {
        ++asked;
        return presets;
    }
    int GetNumberOfDraggedPresets() override { return static_cast<int>(presets.size()); }
    std::vector<PresetData> presets;
    int asked = 0;
};

// The name is the only part that varies, so tests can recognise presets by it.
PresetData Preset(const std::string& name)
{
    PresetData preset;
    preset.mId = TestSupport::MakeId(name, "Bank", false, "Pad", "", "Ada");
    return preset;
}

// Registers the child in both hierarchies and returns it with its concrete type. A component's
// children must all be attached before its UpdateAfterChildrenLoading call.
template <typename T>
T* Attach(SmartComponent& parent, T* child, juce::Rectangle<int> bounds, bool visible = true)
{
    parent.addChildComponent(child);
    child->setBounds(bounds);
    parent.AddRelativeChild(child);
    child->setVisible(visible);
    return child;
}

// An editable box has to be requested at construction, through the attributes.
TextBox* MakeEditor(const char* name)
{
    TextBox::STextBoxAttribute attributes;
    attributes.editable = true;
    return new TextBox(name, attributes);
}

// Projects whose next archive can be made to fail before it replaces the old one.
class FailingProjects : public ProjectController
{
public:
    using ProjectController::ProjectController;
    // Stays on until the test clears it, so it can fail several saves in a row.
    bool mFail = false;

protected:
    // Runs before the new archive is committed, so the exception leaves the project already on
    // disk in place.
    void BeforeArchiveCommit(const std::string&) override
    {
        if (mFail)
            throw std::runtime_error("disk full");
    }
};

// Builds the controllers first and the views on top of them. Tests then act through the views and
// check the controllers, or the other way round.
class ProjectViewsTest : public ::testing::Test
{
protected:
    ProjectViewsTest() : mFolder("projectviews")
    {
        {
            // This object is gone before the playlist controller is created on the same database
            // file.
            Database db(mFolder.DatabasePath());
            PrepareSchema(db);
        }
        PlaylistController::Services services;
        services.mPresetManager = &mManager;
        mPlaylists = std::make_unique<PlaylistController>(mFolder.DatabasePath(),
                                                          (mFolder.Path() / "Playlist").string(), services);
        mProjects = std::make_unique<FailingProjects>("Playlist", (mFolder.Path() / "projects").string());
        // Captured by the module's callback in place of the unique_ptr. The controller owns the
        // module, so the pointer cannot outlive its target.
        ProjectController* projects = mProjects.get();
        mProjects->AddModule(std::make_unique<PlaylistProjectModule>(mPlaylists.get(), std::function<void()>(),
                                                                     [projects] { projects->SetProjectChanged(true); }));
        mProjects->SetPlaylistController(mPlaylists.get());
        // Comes after the module and the playlist controller are in place, so initialisation sees
        // both.
        mProjects->Init();
        mBrowser.playlists = mPlaylists.get();
        mBrowser.projects = mProjects.get();
        mManager.SetPresetBrowser(&mBrowser);
        BuildInterface();
    }
    // Destroys the views while the controllers still exist, then detaches the browser, which is
    // destroyed before the manager that refers to it.
    ~ProjectViewsTest() override
    {
        mRoot.reset();
        mManager.SetPresetBrowser(nullptr);
    }

    // Keeps the order the components depend on: children first, then each parent's lookup of them,
    // and the initialisation of the views at the very end.
    void BuildInterface()
    {
        mRoot = std::make_unique<SmartComponent>("View Component");
        mRoot->setBounds(0, 0, 800, 600);
        mMessage = Attach(*mRoot, new MessagePopup("MessagePopup"), {0, 0, 300, 140}, false);
        mMessageTitle = Attach(*mMessage, new Button("MessagePopup Title", true), {0, 0, 200, 20});
        Attach(*mMessage, new SmartComponent("MessagePopup Message"), {10, 30, 180, 40});
        mMessageButtons[0] = Attach(*mMessage, new Button("MessagePopup Buttons 1", true), {10, 90, 80, 20});
        mMessageButtons[1] = Attach(*mMessage, new Button("MessagePopup Buttons 2", true), {110, 90, 80, 20});
        mMessage->UpdateAfterChildrenLoading();

        mPopup = Attach(*mRoot, new ProjectSavePopup("ProjectSavePopup"), {200, 100, 300, 120}, false);
        // A visible default title, so a test can tell it from one passed to the popup.
        Attach(*mPopup, new Button(ProjectSavePopup::kTitle, false), {0, 0, 300, 24})->SetText("NAME");
        Attach(*mPopup, MakeEditor(ProjectSavePopup::kNameEditor), {10, 34, 280, 24});
        Attach(*mPopup, new Button(ProjectSavePopup::kCancelButton, true), {10, 80, 80, 24});
        Attach(*mPopup, new Button(ProjectSavePopup::kOkButton, true), {200, 80, 80, 24});
        mPopup->UpdateAfterChildrenLoading();

        mPanel = Attach(*mRoot, new ProjectComponent(ProjectComponent::kName, &mManager), {0, 0, 500, 60});
        Attach(*mPanel, new SmartComponent(ProjectComponent::kNameDisplay), {10, 4, 200, 24});
        Attach(*mPanel, new SmartComponent(ProjectComponent::kDescription), {10, 30, 200, 20});
        Attach(*mPanel, new SmartComponent(ProjectComponent::kSaveContainer), {300, 4, 60, 24});
        Attach(*mPanel, new SmartComponent(ProjectComponent::kPanelButtons), {400, 4, 60, 24});
        Attach(*mPanel, new Button(ProjectComponent::kMenuButton, true), {470, 4, 24, 24});
        mPanel->UpdateAfterChildrenLoading();

        mList = Attach(*mRoot, new ProjectList(ProjectList::kName, &mManager), {0, 80, 200, 400});
        // The colours are all different, which lets the row tests identify a state by comparing
        // one colour.
        mList->mBackgroundColour = juce::Colour(0xFF111015);
        mList->SetTextColour(juce::Colour(0xFFE8ECF4));
        mList->mColours.hoverText = juce::Colour(0xFF6FC3FF);
        mList->mColours.activeText = juce::Colour(0xFFFFFFFF);
        mList->mColours.activeBackground = juce::Colour(0xFF1E63B5);
        mBrowsePanel = Attach(*mRoot, new SmartComponent("Playlist Browse Panel"), {220, 80, 300, 400}, false);
        mPlaylistView = Attach(*mBrowsePanel, new Playlists::PlaylistComponent("Playlists Filter", &mManager,
                                                                                mPlaylists.get()),
                               {0, 0, 300, 400});
        // The views are initialised together at the end, because they can refer to components
        // attached after them.
        for (SmartComponent* component : std::initializer_list<SmartComponent*>{mMessage, mPopup, mPanel, mList,
                                                                                 mPlaylistView})
            component->InitAfterAllGUILoaded(mRoot.get());
    }

    std::string Shown() const { return mPanel->GetNameDisplay()->GetText(); }
    // Lets deferred work run. A check placed before this call sees the state during the click, one
    // placed after it sees the result.
    static void Pump() { JuceTests::DispatchPendingMessages(); }
    static void Press(Button& button)
    {
        const auto at = juce::Point<float>{5.f, 5.f};
        button.mouseDown(WidgetTests::MouseAt(button, at));
        button.mouseUp(WidgetTests::MouseAt(button, at));
    }
    // Types a name into the open popup and confirms it.
    void Name(const std::string& name)
    {
        // When this fails it ends only the helper, not the test that called it.
        ASSERT_TRUE(mPopup->isVisible());
        mPopup->GetNameEditor()->SetText(name);
        Press(*mPopup->GetOkButton());
    }
    std::string MessageTitle() const { return mMessageTitle->GetText(); }
    // Button 0 is the first of the message popup ("Yes", "Delete").
    void Answer(int index) { Press(*mMessageButtons[static_cast<std::size_t>(index)]); }
    // Asks the controller for the path, so tests do not depend on where or under which extension a
    // project is stored.
    bool Exists(const std::string& name) const { return fs::exists(mProjects->GetProjectFilePath(name)); }
    void Click(SmartComponent& row, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        mList->onSmartComponentClicked(&row, WidgetTests::MouseAt(row, {5.f, 5.f}, mods));
    }
    // Describes a drag at 10 pixels below the top of the given row. With two rows, 0 and 1 hit a
    // project and 5 lies below them.
    juce::DragAndDropTarget::SourceDetails Over(int row)
    {
        return {"ROW_PRESET_DRAG", &mSource, {20, row * ProjectList::kRowHeight + 10}};
    }

    TestSupport::ScopedFolder mFolder;
    PreferenceManager mManager;
    FakeBrowser mBrowser;
    std::unique_ptr<PlaylistController> mPlaylists;
    std::unique_ptr<FailingProjects> mProjects;
    std::unique_ptr<SmartComponent> mRoot;
    MessagePopup* mMessage = nullptr;
    Button* mMessageTitle = nullptr;
    std::array<Button*, 2> mMessageButtons{};
    ProjectSavePopup* mPopup = nullptr;
    ProjectComponent* mPanel = nullptr;
    ProjectList* mList = nullptr;
    SmartComponent* mBrowsePanel = nullptr;
    Playlists::PlaylistComponent* mPlaylistView = nullptr;
    DragSource mSource;
};

// Follows one project from unnamed to saved, edited and saved again, and checks the panel's texts
// and layout at each stage.
TEST_F(ProjectViewsTest, ThePanelShowsTheProjectItsChangesAndItsDate)
{
    // The panel registers itself with the controller while it is initialised.
    EXPECT_EQ(mProjects->GetProjectComponent(), mPanel);
    EXPECT_EQ(Shown(), "New Concert (unsaved)");
    EXPECT_FALSE(mPanel->GetSaveContainer()->isVisible());

    // Saving a project that has no name asks for one, proposing " Copy".
    mPanel->SaveProject();
    ASSERT_TRUE(mPopup->isVisible());
    // The proposal is the current name followed by " Copy"; with no name yet, only the suffix
    // remains.
    EXPECT_EQ(mPopup->GetNameEditor()->GetText(), " Copy");
    EXPECT_EQ(mPopup->GetTitleButton()->GetText(), "Save As");
    Name("Gig");
    EXPECT_FALSE(mPopup->isVisible());
    EXPECT_TRUE(Exists("Gig"));
    EXPECT_EQ(Shown(), "Gig");
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // and leaves out the date, which changes from run to run.
    EXPECT_EQ(mPanel->GetDescription()->GetText().rfind("Last updated on ", 0), 0u);

    // An edit of the playlists marks the project; the save container shows.
    ASSERT_TRUE(mPlaylists->CreateUntitledPlaylist());
    // The star arrives through the module's callback: the edit calls SetProjectChanged, and the
    // panel updates its text.
    EXPECT_EQ(Shown(), "Gig*");
    EXPECT_TRUE(mPanel->GetSaveContainer()->isVisible());
    // The buttons are placed directly at the right edge of the name.
    EXPECT_EQ(mPanel->GetPanelButtons()->getX(), mPanel->GetNameDisplay()->getRight());
    // The project has a name now, so this save goes through without opening the popup.
    mPanel->SaveProject();
    EXPECT_EQ(Shown(), "Gig");
    EXPECT_FALSE(mPanel->GetSaveContainer()->isVisible());

    // The controller outlives the interface: the views leave it.
    mRoot.reset();
    EXPECT_EQ(mProjects->GetProjectComponent(), nullptr);
    EXPECT_EQ(mProjects->GetProjectList(), nullptr);
    // Edits the playlists with no views left. A controller still holding a pointer to a destroyed
    // view would use it here.
    mPlaylists->CreateUntitledPlaylist();
}

// "Yes" to the save-first question: when the save has to ask for a name, the
// action waits for it, and a cancelled naming drops the action.
TEST_F(ProjectViewsTest, SaveFirstWaitsForTheNameItAsksFor)
{
    int ran = 0;
    // Captures the counter by reference, so one action can serve all three prompts.
    const auto action = [&ran] {
        ++ran;
        return true;
    };
    mPanel->PromptSaveBeforeAction("Save first?", action);
    EXPECT_EQ(MessageTitle(), "Warning");
    Answer(0);
    ASSERT_TRUE(mPopup->isVisible()) << "the save turned into Save As";
    EXPECT_EQ(ran, 0) << "the action waits for the name";
    // Confirming the name finishes the save and then releases the waiting action, which takes the
    // counter from 0 to 1.
    Name("First");
    EXPECT_TRUE(Exists("First"));
    EXPECT_EQ(ran, 1);

    mProjects->SetProjectChanged(true);
    // With this file removed the next save has to ask for a name again, which gives the cancel
    // below something to cancel.
    std::remove((fs::path(mProjects->GetProjectsFolder()) / "project_info.xml").c_str());
    mPanel->PromptSaveBeforeAction("Save first?", action);
    Answer(0);
    Press(*mPopup->GetCancelButton());
    EXPECT_EQ(ran, 1) << "no name, no action: nothing unsaved is lost";

    // "No" runs the action at once; with a named project "Yes" saves and runs it.
    mPanel->PromptSaveBeforeAction("Save first?", action);
    // The second button declines the save, so the counter moves to 2 without a name being asked
    // for.
    Answer(1);
    EXPECT_EQ(ran, 2);
}

// Goes through creation, a refused duplicate and four kinds of rename, checking both the message
// and what exists on disk after each.
TEST_F(ProjectViewsTest, NamingNewAndRenamedProjects)
{
    mPanel->NewProject();
    EXPECT_EQ(mPopup->GetTitleButton()->GetText(), "New Playlist");
    EXPECT_EQ(mPopup->GetNameEditor()->GetText(), "");
    Name("Live");
    ASSERT_TRUE(Exists("Live"));
    EXPECT_EQ(mProjects->GetCurrentProjectName(), "Live");
    EXPECT_EQ(mPlaylists->GetPlaylists().size(), 1u) << "a new project starts with one playlist";

    // A refused name shows why and runs nothing.
    mPanel->NewProject();
    // Differs from the existing "Live" only in case. It is still refused, so the project count
    // stays at 1.
    Name("live");
    EXPECT_EQ(MessageTitle(), "Action canceled");
    EXPECT_EQ(mProjects->GetProjectNames().size(), 1u);

    // Renaming to the same name does nothing; another case is refused (the
    // old project exists); a new name moves the project.
    mPanel->RunConcertMenuItem(ProjectComponent::kMenuRename);
    EXPECT_EQ(mPopup->GetTitleButton()->GetText(), "Rename Playlist");
    EXPECT_EQ(mPopup->GetNameEditor()->GetText(), "Live");
    // Clears the title left by the refusal above; otherwise the check below could not tell an old
    // message from a new one.
    mMessageTitle->SetText("");
    Name("Live");
    EXPECT_EQ(MessageTitle(), "");
    EXPECT_TRUE(Exists("Live"));
    mPanel->RunConcertMenuItem(ProjectComponent::kMenuRename);
    // Not the same text as the current name, so this counts as a real rename, and then meets the
    // existing project that differs only in case.
    Name("LIVE");
    EXPECT_EQ(MessageTitle(), "Action canceled");
    EXPECT_TRUE(Exists("Live"));
    // A save under the new name that fails keeps the old project.
    mProjects->mFail = true;
    mPanel->RunConcertMenuItem(ProjectComponent::kMenuRename);
    Name("Tent");
    // The old project may go only after the new one is saved. The save threw, so "Live" is still
    // there and "Tent" was never created.
    EXPECT_TRUE(Exists("Live"));
    EXPECT_FALSE(Exists("Tent"));
    mProjects->mFail = false;
    // Loads "Live" from disk again so that the last rename starts from the saved project and not
    // from the state after the failure.
    ASSERT_TRUE(mProjects->LoadProject("Live", true, true, false));
    mPanel->RunConcertMenuItem(ProjectComponent::kMenuRename);
    Name("Stage");
    EXPECT_FALSE(Exists("Live"));
    ASSERT_TRUE(Exists("Stage"));
    EXPECT_EQ(Shown(), "Stage");
    // The list follows the rename: still one row, now under the new name.
    ASSERT_EQ(mList->GetRowCount(), 1);
    EXPECT_EQ(mList->GetRow(0)->GetProjectName(), "Stage");
}

// Compares the whole menu as text, then changes the selection and the toggle and looks at what is
// added or removed.
TEST_F(ProjectViewsTest, TheConcertMenuFollowsTheSelectionAndTheToggle)
{
    // Builds a new menu on each call, so the result reflects the selection and preferences at that
    // moment. An entry reads as its id, its text and a mark when ticked, for example "9 Revert
    // changes when switching Preset [x]".
    const auto texts = [this] {
        std::vector<std::string> items;
        const juce::PopupMenu menu = mPanel->BuildConcertMenu();
        // The iterator starts before the first item, so next() has to be called before each access
        // and returns false at the end.
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            if (!it.getItem().isSeparator)
                items.push_back(std::to_string(it.getItem().itemID) + " " + it.getItem().text.toStdString()
                                + (it.getItem().isTicked ? " [x]" : ""));
        return items;
    };
    // Id 7 is absent from this list, because that entry depends on a selected preset.
    const std::vector<std::string> fresh{"1 Save Playlist As", "2 Rename Playlist", "3 Revert changes on Playlist",
                                         "4 Import Preset", "5 Export Playlist", "6 Delete Playlist",
                                         "9 Revert changes when switching Preset [x]", "10 Update Preset"};
    EXPECT_EQ(texts(), fresh);

    // "Save Preset As" only for exactly one selected preset row.
    ASSERT_TRUE(mPlaylists->CreatePlaylist("Set", -1, false));
    ASSERT_EQ(mPlaylists->AddPresetsToPlaylist({Preset("Piano"), Preset("Pad")}, 0, -1), 2);
    // Row 0 is the header of "Set"; Piano and Pad follow as rows 1 and 2.
    mPlaylistView->ClickRow(0, {}, false);
    EXPECT_EQ(texts().size(), fresh.size()) << "a header row";
    mPlaylistView->ClickRow(1, {}, false);
    // The new entry comes after the six with ids 1 to 6, so it sits at index 6.
    EXPECT_EQ(texts()[6], "7 Save Preset As");
    // The first flag adds the row to the selection instead of replacing it, so rows 1 and 2 are
    // both selected and the extra entry goes away.
    mPlaylistView->ClickRow(2, {true, false, false}, false);
    EXPECT_EQ(texts().size(), fresh.size()) << "two rows";

    // The menu starts out ticked, so the first run stores 0 and the second one 1.
    mPanel->RunConcertMenuItem(ProjectComponent::kMenuRevertToggle);
    EXPECT_EQ(mManager.preferences["BypassPlaylistPresetAutosave"], 0.f);
    EXPECT_EQ(texts().back(), "9 Revert changes when switching Preset") << "no Update Preset while off";
    mPanel->RunConcertMenuItem(ProjectComponent::kMenuRevertToggle);
    EXPECT_EQ(mManager.preferences["BypassPlaylistPresetAutosave"], 1.f);

    // Update Preset without a modified playlist preset changes nothing.
    mProjects->SaveProjectAs("Gig");
    // The save just before cleared the changed mark left by the playlist edits, so a mark found
    // afterwards would have come from this command.
    mPanel->RunConcertMenuItem(ProjectComponent::kMenuUpdatePreset);
    EXPECT_FALSE(mProjects->IsProjectChanged());
}

// Uses two projects to check the list's size, the active row, clicks, the row menu, keyboard
// highlighting and deletion.
TEST_F(ProjectViewsTest, RowsOpenMarkAndDeleteProjects)
{
    EXPECT_EQ(mList->GetRowCount(), 0);
    EXPECT_EQ(mList->getHeight(), 0) << "no project, no rows";
    ASSERT_TRUE(mProjects->CreateNewProject("Alpha", true, true));
    // The last argument decides whether the project starts with a playlist: Alpha gets one, Beta
    // none. Beta is created last and is therefore the current project.
    ASSERT_TRUE(mProjects->CreateNewProject("Beta", true, false));
    ASSERT_EQ(mList->GetRowCount(), 2);
    EXPECT_TRUE(mList->isVisible());
    EXPECT_EQ(mList->getHeight(), 2 * ProjectList::kRowHeight);
    EXPECT_EQ(mList->GetRow(0)->getName(), "Project_Alpha");

    // No row is active until the list is asked to show it.
    EXPECT_FALSE(mList->GetRow(1)->IsActive());
    DeclarativeUI::SSignalSlotEntry slot;
    ASSERT_TRUE(mList->GetSlot("display-activeness", slot));
    // The slot comes wrapped in a boost::any, and the cast needs exactly this function type;
    // another signature would throw. The argument is the index of the row to mark.
    boost::any_cast<std::function<void(int)>>(slot.value)(1);
    EXPECT_TRUE(mList->GetRow(1)->IsActive());
    EXPECT_EQ(mList->GetRow(1)->GetShownBackground(), juce::Colour(0xFF1E63B5));
    EXPECT_EQ(mList->GetRow(1)->GetShownTextColour(), juce::Colour(0xFFFFFFFF));
    EXPECT_FALSE(mList->GetRow(0)->IsActive());

    // The active row carries its dot.
    juce::Image image(juce::Image::ARGB, 200, 80, true);
    {
        // The inner block destroys the graphics context, which finishes the drawing, before the
        // pixel is read.
        juce::Graphics g(image);
        // Paints the row from the image's own origin, so the pixel position below is relative to
        // the row and not to the list.
        mList->GetRow(1)->paintEntireComponent(g, false);
    }
    EXPECT_EQ(image.getPixelAt(40, 40), mList->GetRow(1)->GetColours().marker);

    // The current row opens the playlist view; another one loads after the click.
    int opened = 0;
    DeclarativeUI::SSignalSlotEntry signal;
    ASSERT_TRUE(mList->GetSignal("ShouldOpenPlaylistView", signal));
    // The signal is handed out as a pointer, so this connects to the list's own signal and not to
    // a copy.
    boost::any_cast<boost::signals2::signal<void()>*>(signal.value)->connect([&opened] { ++opened; });
    // Row 1 is Beta, already current, so nothing has to load and the signal comes at once.
    Click(*mList->GetRow(1));
    EXPECT_EQ(opened, 1);
    // Loading is deferred to the message loop, so the name is still Beta until Pump runs and
    // changes to Alpha after it.
    Click(*mList->GetRow(0));
    EXPECT_EQ(mProjects->GetCurrentProjectName(), "Beta") << "not during the click";
    Pump();
    EXPECT_EQ(mProjects->GetCurrentProjectName(), "Alpha");
    EXPECT_EQ(opened, 2);
    // Alpha was created with one playlist and Beta with none, so a count of 1 shows that the
    // content was loaded too.
    EXPECT_EQ(mPlaylists->GetPlaylists().size(), 1u);
    ASSERT_TRUE(mList->SelectProjectRow("Beta"));
    // An unknown name returns false and does not clear the selection, which remains on Beta at
    // index 1.
    EXPECT_FALSE(mList->SelectProjectRow("Gamma"));
    EXPECT_EQ(mList->GetSelectedIndex(), 1) << "the selection stays";

    // A right or control click offers the row menu and opens nothing.
    for (const auto mods : {juce::ModifierKeys::rightButtonModifier, juce::ModifierKeys::ctrlModifier})
    {
        // Row 1 is not the current project, so a click treated as an ordinary one would load Beta
        // during the Pump below.
        Click(*mList->GetRow(1), juce::ModifierKeys(mods));
        Pump();
        // Closes the menu opened by this round, so it does not stay up for the next round or the
        // checks that follow.
        juce::PopupMenu::dismissAllActiveMenus();
        EXPECT_EQ(mProjects->GetCurrentProjectName(), "Alpha");
    }

    // The keyboard highlight moves the hover colour from row to row; the
    // active row keeps its own.
    mList->HighlightItem(1);
    EXPECT_EQ(mList->GetRow(1)->GetShownTextColour(), juce::Colour(0xFF6FC3FF));
    // Moving the highlight has to restore the previous row: row 1 goes back to the normal text
    // colour.
    mList->HighlightItem(0);
    EXPECT_EQ(mList->GetRow(1)->GetShownTextColour(), juce::Colour(0xFFE8ECF4));
    // Row 0 is both highlighted and active, and the active colour wins over the hover colour.
    EXPECT_EQ(mList->GetRow(0)->GetShownTextColour(), juce::Colour(0xFFFFFFFF));

    // Only asks at this point; the project is removed when the question is answered with the first
    // button.
    mList->DeleteProject("Beta", false);
    EXPECT_EQ(MessageTitle(), "Warning");
    Answer(1);
    EXPECT_TRUE(Exists("Beta")) << "Cancel";
    mList->DeleteProject("Beta", false);
    Answer(0);
    EXPECT_FALSE(Exists("Beta"));
    EXPECT_EQ(mList->GetRowCount(), 1);
}

// Covers drops outside the rows, on the current project, and on another project reached by holding
// the drag over a row.
TEST_F(ProjectViewsTest, PresetsDroppedOnProjectsGoToTheirLastPlaylist)
{
    ASSERT_TRUE(mProjects->CreateNewProject("Other", true, true));
    // Row 0 is Other, which has a playlist. Row 1 is Here, which is empty and current.
    ASSERT_TRUE(mProjects->CreateNewProject("Here", true, false));
    ASSERT_TRUE(mPlaylists->GetPlaylists().empty());
    ASSERT_EQ(mList->GetRowCount(), 2);
    mSource.presets = {Preset("Piano")};

    EXPECT_TRUE(mList->isInterestedInDragSource(Over(0)));
    // Outside the rows nothing happens.
    mList->itemDragEnter(Over(5));
    mList->itemDragMove(Over(5));
    EXPECT_FALSE(mList->IsHoverTimerRunning());
    // Row 5 lies below the two rows, so the drop has no project to go to and no playlist is
    // created.
    mList->itemDropped(Over(5));
    EXPECT_TRUE(mPlaylists->GetPlaylists().empty());

    // On the current project without playlists: an untitled one takes them.
    mList->itemDragMove(Over(1));
    EXPECT_TRUE(mList->IsHoverTimerRunning());
    // The project is already loaded, so the presets are added during the drop, without a Pump.
    mList->itemDropped(Over(1));
    ASSERT_EQ(mPlaylists->GetPlaylists().size(), 1u);
    // One header row for the new untitled playlist and one row for Piano.
    EXPECT_EQ(mPlaylists->GetRows().size(), 2u);
    // Saves Piano with the project, so it is there again when Here is reloaded at the end.
    mProjects->SaveProject();

    // Held over another project: it opens once with its playlist panel, and
    // the drop adds to its last playlist after the load.
    mSource.presets = {Preset("Strings"), Preset("Brass")};
    // The earlier drop already fetched presets, so the counter starts again from zero for the
    // hover case.
    mSource.asked = 0;
    mList->itemDragMove(Over(0));
    // Calls the timer's handler directly instead of waiting for the delay. The load it asks for is
    // carried out by Pump.
    mList->HoverTimerFired();
    Pump();
    EXPECT_EQ(mProjects->GetCurrentProjectName(), "Other");
    EXPECT_TRUE(mBrowsePanel->isVisible());
    mList->itemDragMove(Over(0));
    EXPECT_FALSE(mList->IsHoverTimerRunning()) << "the opened row does not open again";
    // The drag goes on to a third state: Other is open now, and Here has become the project that
    // is not loaded.
    mList->itemDragMove(Over(1));
    mList->itemDropped(Over(1));
    // The drop asked for Here to be loaded; the presets can be added only once that has happened
    // in this call.
    Pump();
    EXPECT_EQ(mProjects->GetCurrentProjectName(), "Here");
    const auto& rows = mPlaylists->GetRows();
    // Header, Piano, Strings and Brass make four rows, which puts Brass at index 3.
    ASSERT_EQ(rows.size(), 4u) << "Piano, then the cached Strings and Brass";
    EXPECT_EQ(rows[3].preset.name, "Brass");
    EXPECT_EQ(mSource.asked, 1) << "the presets were taken once, when the hover opened a project";
    // Once added, the kept presets are cleared, so a later load does not insert them again.
    EXPECT_TRUE(mList->GetPendingPresets().empty());
}

// Opens the same popup several times with one shared list, which shows both what was confirmed and
// how often.
TEST_F(ProjectViewsTest, TheNamePopupLimitsTypingAndConfirmsOnce)
{
    std::vector<std::string> names;
    // The limit of 40 applies to typing; a name set by the program may be longer, here 45.
    mPopup->SetNameAndTitle(std::string(45, 'a'), "");
    EXPECT_EQ(mPopup->GetNameEditor()->GetText(), std::string(45, 'a')) << "a given name is shown whole";
    EXPECT_EQ(mPopup->GetTitleButton()->GetText(), "NAME") << "the interface's title";
    mPopup->OpenComponent("");
    EXPECT_FALSE(mPopup->isVisible()) << "it opens only with a callback";

    mPopup->SetNameAndTitle("", "T");
    // Opening with a callback arms the popup for one confirmation.
    mPopup->Open([&names](const std::string& name) { names.push_back(name); }, "");
    juce::TextEditor& editor = mPopup->GetNameEditor()->GetEditor();
    // Inserted through the editor so that its filter applies: 39 letters, the two forbidden
    // characters removed, then c as the 40th. The remaining d and e are cut off.
    editor.insertTextAtCaret(juce::String(std::string(39, 'b')) + "/:c" + "de");
    EXPECT_EQ(editor.getText().toStdString(), std::string(39, 'b') + "c") << "40 characters of the allowed set";

    // Closed within the focus delay: the editor never takes the focus.
    mPopup->CloseComponent("");
    // Sleeps longer than the delay and then dispatches, so a focus request that survived the close
    // would take effect before the check.
    juce::Thread::sleep(ProjectSavePopup::kFocusDelayMs + 100);
    Pump();
    EXPECT_FALSE(mPopup->GetNameEditor()->IsEditing());
    EXPECT_TRUE(names.empty());

    // Return with an empty text confirms it; Escape closes without a call.
    mPopup->SetNameAndTitle("", "T");
    mPopup->Open([&names](const std::string& name) { names.push_back(name); }, "");
    mPopup->EditingFinished(true);
    EXPECT_EQ(names, std::vector<std::string>{""});
    EXPECT_FALSE(mPopup->isVisible());
    // The popup is closed by now, so a second Return must not reach the callback again.
    mPopup->EditingFinished(true);
    EXPECT_EQ(names.size(), 1u) << "closed: no second confirmation";
    mPopup->Open([&names](const std::string& name) { names.push_back(name); }, "");
    // Ends the editing as Escape does: the popup closes and the list is unchanged.
    mPopup->EditingFinished(false);
    EXPECT_EQ(names.size(), 1u);
    EXPECT_FALSE(mPopup->isVisible());
}

// Export from the menus (the file chooser's work), then import into another
// user folder: the same playlists come back.
TEST_F(ProjectViewsTest, ExportedConcertsImportIntoACleanFolder)
{
    // Created without a starting playlist, so "Night" is the only one in the export.
    ASSERT_TRUE(mProjects->CreateNewProject("Tour", true, false));
    ASSERT_TRUE(mPlaylists->CreatePlaylist("Night", 0, false));
    ASSERT_EQ(mPlaylists->AddPresetsToPlaylist({Preset("Piano"), Preset("Pad")}, 0, -1), 2);
    ASSERT_TRUE(mProjects->SaveProject());
    const fs::path out = mFolder.Path() / "out";
    fs::create_directories(out);
    // A name typed without an extension gets the one the import takes.
    mPanel->ExportTo((out / "Tour").string());
    // The list adds .tqconcert to a bare name, while the panel's export above adds .qplst.
    mList->ExportProjectTo("Tour", (out / "Copy").string());
    ASSERT_TRUE(fs::exists(out / "Tour.qplst"));
    ASSERT_TRUE(fs::exists(out / "Copy.tqconcert"));

    // A second folder with its own database, so anything found there must have come from the
    // imported file.
    TestSupport::ScopedFolder clean("projectviews-clean");
    {
        Database db(clean.DatabasePath());
        PrepareSchema(db);
    }
    // Empty services and a module without callbacks are enough here, since no view takes part in
    // the import.
    PlaylistController playlists(clean.DatabasePath(), (clean.Path() / "Playlist").string(), {});
    ProjectController projects("Playlist", (clean.Path() / "projects").string());
    projects.AddModule(std::make_unique<PlaylistProjectModule>(&playlists));
    projects.Init();
    ASSERT_TRUE(projects.ImportProject((out / "Copy.tqconcert").string()));
    // The project takes its name from the imported file, so it is loaded as "Copy" although it was
    // exported from "Tour".
    ASSERT_TRUE(projects.LoadProject("Copy", false, true, false));
    std::vector<std::string> names;
    for (const PlaylistRow& row : playlists.GetRows())
        names.push_back(row.isPlaylist ? "[" + row.playlist.name + "]" : row.preset.name);
    EXPECT_EQ(names, (std::vector<std::string>{"[Night]", "Piano", "Pad"}));
}

// Checks both stages of the popup's setup: the lookup of its children, and the later
// initialisation, which must not go on after a failed lookup.
TEST(ProjectSavePopupBuild, MissingChildrenAreRefused)
{
    ProjectSavePopup popup("ProjectSavePopup");
    // One of the required children is present, so the refusal is about the ones still absent and
    // not about an empty popup.
    popup.AddRelativeChild(new Button(ProjectSavePopup::kOkButton, true));
    EXPECT_THROW(popup.UpdateAfterChildrenLoading(), CException);
    SmartComponent root("root");
    EXPECT_THROW(popup.InitAfterAllGUILoaded(&root), std::runtime_error);
}

} // namespace
} // namespace Quarvin::JuceQuarvinLib
