/*
 * Wires real playlist and project controllers to a component tree built in code, so tests can
 * press buttons and read the shown texts back. The fixture's constructor prepares the database,
 * creates the playlists and then the projects that refer to them, publishes both through the fake
 * browser, and builds the views last. The views are given the preference manager, which leads them
 * to the browser and so to the controllers. Teardown runs the other way: the views go first, while
 * the controllers still exist. Helper methods stand in for the mouse and the message loop, and
 * small fakes count calls or force a failed save.
 */
#pragma once
// The concert panel, the project list and the name popup under Xvfb, built
// by hand as the interface file places them, over a real playlist database
// and project folder.

#include "Projects/ProjectComponent.h"
#include "Projects/ProjectList.h"
#include "Projects/ProjectSavePopup.h"

#include "Loaders/SavePopupInterface.h"
#include "Playlists/PlaylistComponent.h"
#include "Playlists/PresetDragSource.h"
#include "Preset/IPresetBrowser.h"
#include "Preset/IFloatPreferences.h"
#include "Preset/IPresetManager.h"
#include "Preset/PresetArchive.h"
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
#include "UIControls/Layout/ZoomableComponent.h"

#include <gtest/gtest.h>

#include <map>

namespace Quarvin::JuceQuarvinLib::ProjectViewTesting
{

namespace fs = std::filesystem;
using DeclarativeUI::SmartComponent;

// Answers preset lookups with empty or false results and hands out the two controllers the fixture
// sets. That is enough for views that reach the controllers through the browser.
class FakeBrowser : public IPresetBrowser
{
public:
    std::string GetDatabaseFolder() override { return {}; }
    std::string FindPresetFile(const PresetDataId&, bool) override { return {}; }
    bool PackExists(const std::string&) override { return false; }
    bool PresetNameExists(const std::string&) override { return false; }
    void RegisterPreset(const PresetDataId&, const std::string&) override {}
    void UpdateSmartFilledControllers(bool) override {}
    // Counts the request instead of redrawing, so a test can check that a refresh was asked for.
    void RefreshView(int32_t) override { ++refreshes; }
    std::string GetCurrentPlaylistPresetPath() override { return {}; }
    PlaylistController* GetPlaylistController() override { return playlists; }
    ProjectController* GetProjectController() override { return projects; }

    // Both pointers are borrowed from the fixture and stay null until its constructor fills them
    // in.
    PlaylistController* playlists = nullptr;
    ProjectController* projects = nullptr;
    int refreshes = 0;
};

// Keeps preferences in memory. The float and integer getters read the same map, so a value set
// once is visible through both.
class PreferenceManager : public IPresetManager, public IFloatPreferences
{
public:
    bool GetPreferenceFloat(const std::string& name, float& value) override
    {
        // Uses find rather than the index operator: an unknown name returns false, leaves the
        // caller's value alone and adds no entry to the map.
        const auto found = preferences.find(name);
        if (found == preferences.end())
            return false;
        value = found->second;
        return true;
    }
    bool GetPreferenceInt(const std::string& name, int32_t& value) override
    {
        const auto found = preferences.find(name);
        if (found == preferences.end())
            return false;
        // The cast drops the fraction, so a stored 1.9 reads as 1.
        value = static_cast<int32_t>(found->second);
        return true;
    }
    void SetPreferenceValue(const std::string& name, bool, float value) override { preferences[name] = value; }
    // Each preset uses this many sample files (none by default).
    void ExportPresetSamples(PresetData&, std::vector<FileToExport>& files, int32_t) override
    {
        // Appends to the caller's list without clearing it. With sampleFiles at 2 it adds
        // User/k0.wav and User/k1.wav, both naming the same source path.
        for (std::size_t i = 0; i < sampleFiles; ++i)
            files.push_back({"/nowhere/kick.wav", "User/k" + std::to_string(i) + ".wav", {}});
    }
    std::map<std::string, float> preferences;
    std::size_t sampleFiles = 0;
};

// A component presets are dragged from.
class DragSource : public juce::Component, public Playlists::IPresetDragSource
{
public:
    // Counts each fetch, so a test can tell whether a drop took the presets again or used ones
    // kept earlier. Asking for their number is not counted.
    std::vector<PresetData> GetDraggedPresets() override
    {
        ++asked;
        return presets;
    }
    int GetNumberOfDraggedPresets() override { return static_cast<int>(presets.size()); }
    // The callback is stored and not called here; the test decides when the drag ends by calling
    // dragEnded.
    void SetDragEndedCallback(std::function<void()> callback) override { dragEnded = std::move(callback); }
    std::vector<PresetData> presets;
    std::function<void()> dragEnded;
    int asked = 0;
};

// Presets made here differ only by name; the other parts of the identity are fixed.
inline PresetData Preset(const std::string& name)
{
    PresetData preset;
    preset.mId = TestSupport::MakeId(name, "Bank", false, "Pad", "", "Ada");
    return preset;
}

// Adds the child both to the JUCE hierarchy and to the parent's own list of relative children.
// Bounds are relative to the parent. Visibility is set last, and the child comes back with its own
// type so calls can be chained.
template <typename T>
T* Attach(SmartComponent& parent, T* child, juce::Rectangle<int> bounds, bool visible = true)
{
    parent.addChildComponent(child);
    child->setBounds(bounds);
    parent.AddRelativeChild(child);
    child->setVisible(visible);
    return child;
}

// The attributes go in through the constructor, so editable has to be set before the box is
// created.
inline TextBox* MakeEditor(const char* name)
{
    TextBox::STextBoxAttribute attributes;
    attributes.editable = true;
    return new TextBox(name, attributes);
}

// Projects whose next archive can be made to fail before it replaces the old one.
// The playlist editor needs a preset save popup beside it; these tests never open it.
class QuietSavePopup : public SmartComponent, public Loaders::IPresetSavePopup
{
public:
    QuietSavePopup() : SmartComponent("PresetSavePopup") {}
    // Does nothing on purpose: the playlist editor can find a popup of this interface, and no
    // dialog state follows from it.
    void Prepare(const PresetDataId&, Loaders::SavePopupListener*, int) override {}
};

// The switch is not cleared by a failure: each archive attempted while it is on throws, until the
// test turns it off.
class FailingProjects : public ProjectController
{
public:
    using ProjectController::ProjectController;
    bool mFail = false;

protected:
    // Throwing from this hook stops the save before the commit, which lets a test check what is
    // left on disk.
    void BeforeArchiveCommit(const std::string&) override
    {
        if (mFail)
            throw std::runtime_error("disk full");
    }
};

// Each test gets its own folder, controllers and views, so nothing carries over from one test to
// the next.
class ProjectViewsTest : public ::testing::Test
{
protected:
    ProjectViewsTest() : mFolder("projectviews")
    {
        {
            // The inner block ends this database object's life before the controller is given the
            // same path, with the schema already in place.
            Database db(mFolder.DatabasePath());
            PrepareSchema(db);
        }
        PlaylistController::Services services;
        services.mPresetManager = &mManager;
        mPlaylists = std::make_unique<PlaylistController>(mFolder.DatabasePath(),
                                                          (mFolder.Path() / "Playlist").string(), services);
        mProjects = std::make_unique<FailingProjects>("Playlist", (mFolder.Path() / "projects").string());
        // The callback below needs a plain pointer, since the owner is a unique_ptr. It stays
        // valid because the controller it points to owns the module that holds the callback.
        ProjectController* projects = mProjects.get();
        // The last argument is how a playlist edit marks the project as changed; the middle
        // callback is left empty.
        mProjects->AddModule(std::make_unique<PlaylistProjectModule>(mPlaylists.get(), std::function<void()>(),
                                                                     [projects] { projects->SetProjectChanged(true); }));
        mProjects->SetPlaylistController(mPlaylists.get());
        mProjects->Init();
        mBrowser.playlists = mPlaylists.get();
        mBrowser.projects = mProjects.get();
        // Has to come before the interface is built, because the views receive only the manager
        // and find the controllers through its browser.
        mManager.SetPresetBrowser(&mBrowser);
        BuildInterface();
    }
    // The views hold pointers to the controllers, so they are destroyed first. The browser is then
    // unset because it is declared after the manager and would be destroyed before it, leaving the
    // manager with a dangling pointer.
    ~ProjectViewsTest() override
    {
        mRoot.reset();
        mManager.SetPresetBrowser(nullptr);
    }

    // Works in three steps that must keep their order: attach a component's children, let it look
    // them up with UpdateAfterChildrenLoading, and initialise the views once the whole tree
    // stands.
    void BuildInterface()
    {
        mRoot = std::make_unique<SmartComponent>("View Component");
        mRoot->setBounds(0, 0, 800, 600);
        mMessage = Attach(*mRoot, new MessagePopup("MessagePopup"), {0, 0, 300, 140}, false);
        mMessageTitle = Attach(*mMessage, new Button("MessagePopup Title", true), {0, 0, 200, 20});
        mMessageText = Attach(*mMessage, new SmartComponent("MessagePopup Message"), {10, 30, 180, 40});
        mMessageButtons[0] = Attach(*mMessage, new Button("MessagePopup Buttons 1", true), {10, 90, 80, 20});
        mMessageButtons[1] = Attach(*mMessage, new Button("MessagePopup Buttons 2", true), {110, 90, 80, 20});
        mMessage->UpdateAfterChildrenLoading();

        mPopup = Attach(*mRoot, new ProjectSavePopup("ProjectSavePopup"), {200, 100, 300, 120}, false);
        // This text is the title the popup falls back to when it is given an empty one.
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
        // Gives each row state its own colour, so a test can tell from the shown colour which
        // state a row is in.
        mList->mBackgroundColour = juce::Colour(0xFF111015);
        mList->SetTextColour(juce::Colour(0xFFE8ECF4));
        mList->mColours.hoverText = juce::Colour(0xFF6FC3FF);
        mList->mColours.activeText = juce::Colour(0xFFFFFFFF);
        mList->mColours.activeBackground = juce::Colour(0xFF1E63B5);
        Attach(*mRoot, new QuietSavePopup(), {0, 0, 10, 10}, false);
        Attach(*mRoot,
               new Controls::ZoomableComponent("Playlists Zoomable", "Playlists", "", false, false, false, false, false),
               {0, 0, 10, 10}, false);
        // Starts hidden, so a test can see whether opening a project brings it up.
        mBrowsePanel = Attach(*mRoot, new SmartComponent("Playlist Browse Panel"), {220, 80, 300, 400}, false);
        mPlaylistView = Attach(*mBrowsePanel, new Playlists::PlaylistComponent("Playlists Filter", &mManager,
                                                                                mPlaylists.get()),
                               {0, 0, 300, 400});
        // Runs only after every component is attached, since a view may look for others under the
        // root. The list is typed with the common base because the five pointers have different
        // types.
        for (SmartComponent* component : std::initializer_list<SmartComponent*>{mMessage, mPopup, mPanel, mList,
                                                                                 mPlaylistView})
            component->InitAfterAllGUILoaded(mRoot.get());
    }

    std::string Shown() const { return mPanel->GetNameDisplay()->GetText(); }
    // Runs work that was posted to the message loop. Tests call it where a view defers an action,
    // such as loading a project after a click.
    static void Pump() { JuceTests::DispatchPendingMessages(); }
    // Sends a press and a release at the same point, which together make a click.
    static void Press(Button& button)
    {
        const auto at = juce::Point<float>{5.f, 5.f};
        button.mouseDown(WidgetTests::MouseAt(button, at));
        button.mouseUp(WidgetTests::MouseAt(button, at));
    }
    // Types a name into the open popup and confirms it.
    void Name(const std::string& name)
    {
        // A fatal assertion leaves only this helper; the calling test carries on and reports its
        // own failures.
        ASSERT_TRUE(mPopup->isVisible());
        mPopup->GetNameEditor()->SetText(name);
        Press(*mPopup->GetOkButton());
    }
    std::string MessageTitle() const { return mMessageTitle->GetText(); }
    std::string MessageText() const { return mMessageText->GetText(); }
    // Button 0 is the first of the message popup ("Yes", "Delete").
    void Answer(int index) { Press(*mMessageButtons[static_cast<std::size_t>(index)]); }
    bool Exists(const std::string& name) const { return fs::exists(mProjects->GetProjectFilePath(name)); }
    // Calls the list's handler directly with the row as the clicked component, so modifiers can be
    // chosen without real mouse input.
    void Click(SmartComponent& row, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        mList->onSmartComponentClicked(&row, WidgetTests::MouseAt(row, {5.f, 5.f}, mods));
    }
    juce::DragAndDropTarget::SourceDetails Over(int row)
    {
        // The position is in list coordinates, 10 pixels below the top of the row. Row 0 gives y =
        // 10; a row number past the last one gives a point below the list.
        return {"ROW_PRESET_DRAG", &mSource, {20, row * ProjectList::kRowHeight + 10}};
    }

    // Members are destroyed in reverse order, so the folder declared first outlives the
    // controllers that keep files in it.
    TestSupport::ScopedFolder mFolder;
    PreferenceManager mManager;
    FakeBrowser mBrowser;
    std::unique_ptr<PlaylistController> mPlaylists;
    std::unique_ptr<FailingProjects> mProjects;
    std::unique_ptr<SmartComponent> mRoot;
    // Plain pointers into the tree under mRoot; they must not be used after mRoot is reset.
    MessagePopup* mMessage = nullptr;
    SmartComponent* mMessageText = nullptr;
    Button* mMessageTitle = nullptr;
    std::array<Button*, 2> mMessageButtons{};
    ProjectSavePopup* mPopup = nullptr;
    ProjectComponent* mPanel = nullptr;
    ProjectList* mList = nullptr;
    SmartComponent* mBrowsePanel = nullptr;
    Playlists::PlaylistComponent* mPlaylistView = nullptr;
    DragSource mSource;
};

} // namespace Quarvin::JuceQuarvinLib::ProjectViewTesting
