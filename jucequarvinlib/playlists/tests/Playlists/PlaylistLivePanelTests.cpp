// The live panel with its preset column, viewports and concert button under
// Xvfb, on a real database: clicks, keys, signals, highlights, scrolling,
// the concert menu, and the interface file's companions.

#include "Playlists/PlaylistLiveComponent.h"
#include "Playlists/PlaylistLivePanel.h"

#include "PresetDB/PlaylistController.h"
#include "PresetDB/PresetSchema.h"
#include "Preset/IPresetBrowser.h"
#include "Preset/IPresetManager.h"
#include "Projects/PlaylistProjectModule.h"
#include "Projects/ProjectController.h"

#include "CException.h"
#include "JuceTestEnvironment.h"
#include "UIControls/Layout/ZoomableComponent.h"
#include "Widgets/Button.h"
#include "Widgets/WidgetTestSupport.h"
#include "PresetDbFixture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

namespace Quarvin::JuceQuarvinLib::Playlists
{
namespace
{

using DeclarativeUI::SmartComponent;
namespace fs = std::filesystem;

// Runs the live panel and its preset column against a PlaylistController on a database in a
// temporary folder. The panel is given a preset manager, which leads to this browser and from
// there to the playlist and project controllers. The fixture fills three songs and records each
// load, and Build() assembles the component tree and initialises it last. Tests then click, press
// keys or change the controller, and compare the current row, the buttons and the texts sent by
// signals.
class ProjectsBrowser : public IPresetBrowser
{
public:
    std::string GetDatabaseFolder() override { return {}; }
    std::string FindPresetFile(const PresetDataId&, bool) override { return {}; }
    bool PackExists(const std::string&) override { return false; }
    bool PresetNameExists(const std::string&) override { return false; }
    void RegisterPreset(const PresetDataId&, const std::string&) override {}
    void UpdateSmartFilledControllers(bool) override {}
    void RefreshView(int32_t) override {}
    std::string GetCurrentPlaylistPresetPath() override { return {}; }
    PlaylistController* GetPlaylistController() override { return playlists; }
    ProjectController* GetProjectController() override { return projects; }
    // Both controllers belong to the fixture and are only pointed to here. The project controller
    // stays null except in the concert menu test.
    PlaylistController* playlists = nullptr;
    ProjectController* projects = nullptr;
};

// Returns the same comment whatever preset is current, so an empty comment signal can only come
// from the panel's own choice to send none.
class CommentManager : public IPresetManager
{
public:
    PresetData GetCurrentPresetData() override
    {
        PresetData data;
        data.mId.mComment = comment;
        return data;
    }
    void BeginPresetUndo(uint32_t) override
    {
        if (onBeginUndo)
            onBeginUndo();
    }
    std::string comment = "warm";
    // Optional hook that lets a test see the state at the moment an undo snapshot begins; when
    // empty, the call does nothing.
    std::function<void()> onBeginUndo;
};

// Fully opaque, so the screenshot test can compare a drawn pixel with it exactly.
const juce::Colour kLit(0xFF1E63B5u);

// Rows: 0 Opening, 1 Piano, 2 Strings, 3 Ballad, 4 Pad, 5 Empty.
class LivePanelTest : public ::testing::Test
{
protected:
    LivePanelTest() : mFolder("live")
    {
        JuceTestSupport::UseRepoResources();
        {
            // The block ends this connection before the controller opens the same database, which
            // must already have its schema.
            Database db(mFolder.DatabasePath());
            PrepareSchema(db);
        }
        PlaylistController::Services services;
        // Reports success without reading a file, so no real presets are needed; the size of
        // mLoaded is the number of loads.
        services.mLoadPreset = [this](const std::string& path) {
            mLoaded.push_back(path);
            return true;
        };
        mController = std::make_unique<PlaylistController>(mFolder.DatabasePath(),
                                                           (mFolder.Path() / "Playlist").string(), services);
        // The songs get the indices 0, 1 and 2 in this order, which the calls to Add below rely
        // on. Empty receives no presets on purpose.
        for (const char* name : {"Opening", "Ballad", "Empty"})
            EXPECT_TRUE(mController->CreatePlaylist(name, -1, false));
        Add(0, {"Piano", "Strings"});
        Add(1, {"Pad"});
        mBrowser.playlists = mController.get();
        mManager.SetPresetBrowser(&mBrowser);
    }
    ~LivePanelTest() override
    {
        // The components go first, while the objects they use still exist. mSignals is declared
        // after mRoot and would otherwise be destroyed before it, although the connected listeners
        // hold references into it.
        mRoot.reset();
        // The playlist module in the project controller holds a plain pointer to mController, so
        // it has to go before that.
        mProjects.reset();
    }
    void Add(int playlist, const std::vector<std::string>& names)
    {
        std::vector<PresetData> presets;
        for (const std::string& name : names)
        {
            PresetData preset;
            preset.mId = TestSupport::MakeId(name, "Bank", false, "Pad", "", "Ada");
            presets.push_back(preset);
        }
        // ASSERT_EQ leaves only this helper on failure. The caller carries on, with the failure
        // recorded.
        ASSERT_EQ(mController->AddPresetsToPlaylist(presets, playlist, -1), static_cast<int>(names.size()));
    }

    // The interface as a file gives it; leaves out the companion named.
    void Build(const std::string& without = {}, int itemHeight = 60)
    {
        mRoot = std::make_unique<SmartComponent>("root");
        mRoot->setBounds(0, 0, 800, 600);
        if (without != PlaylistLivePanel::kSongsViewport)
        {
            auto* songs = new Controls::ZoomableComponent(PlaylistLivePanel::kSongsViewport, "Live", "", false, false,
                                                          false, false, false);
            songs->setBounds(0, 0, 300, 100);
            songs->setVisible(true);
            mRoot->AddRelativeChild(songs);
            mPanel = new PlaylistLivePanel("Live", &mManager);
            mPanel->mItemHeight = itemHeight;
            // The height is only a start value. After loading it follows the buttons: three songs
            // at 60 make 180.
            mPanel->setSize(300, 10);
            songs->AddRelativeChild(mPanel);
            songs->UpdateAfterChildrenLoading();
        }
        else
        {
            // Directly under the root the panel has no zoomable parent, which is the state the
            // first missing case needs.
            mPanel = new PlaylistLivePanel("Live", &mManager);
            mRoot->AddRelativeChild(mPanel);
        }
        auto* content = new Controls::ZoomableComponent(PlaylistLiveComponent::kContentViewport,
                                                        PlaylistLivePanel::kLiveComponent, "", false, false, false,
                                                        false, false);
        // This viewport is there even when the column is left out, so that a single companion is
        // missing at a time.
        content->setBounds(300, 0, 300, 100);
        content->setVisible(true);
        mRoot->AddRelativeChild(content);
        if (without != PlaylistLivePanel::kLiveComponent)
        {
            mColumn = new PlaylistLiveComponent(PlaylistLivePanel::kLiveComponent);
            mColumn->mItemHeight = itemHeight;
            mColumn->mActiveBackgroundColour = kLit;
            mColumn->mActiveTextColour = juce::Colours::white;
            mColumn->mInactiveTextColour = juce::Colour(0xFFE8ECF4u);
            mColumn->setSize(300, 10);
            content->AddRelativeChild(mColumn);
            content->UpdateAfterChildrenLoading();
            // The column looks for its viewport here and throws without one, so it must already
            // have been added to it.
            mColumn->InitAfterAllGUILoaded(mRoot.get());
        }
        if (without != PlaylistLivePanel::kConcertMenuButton)
        {
            mMenuButton = new Button(PlaylistLivePanel::kConcertMenuButton, false);
            mMenuButton->setBounds(600, 0, 100, 20);
            mRoot->AddRelativeChild(mMenuButton);
        }
        // Comes last because the panel searches the tree for its companions and throws a
        // CException when one is not there.
        mPanel->InitAfterAllGUILoaded(mRoot.get());
    }
    void Click(SmartComponent& button)
    {
        // The release alone triggers the button. Waiting messages are then handled, so that work
        // the click has posted is done before the test looks at the result.
        button.mouseUp(WidgetTests::MouseAt(button, {5.f, 5.f}));
        JuceTests::DispatchPendingMessages();
    }
    std::vector<std::string> PresetTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& button : mColumn->GetPresetButtons())
            texts.push_back(button->GetText());
        return texts;
    }
    std::vector<bool> PresetStates() const
    {
        std::vector<bool> states;
        for (const auto& button : mColumn->GetPresetButtons())
            states.push_back(button->GetToggleState());
        return states;
    }
    std::string Current() { return mController->GetCurrentPreset().name; }
    // What a text signal sent last.
    std::string& Listen(const char* signal)
    {
        // The entry starts as an empty text. References to elements of a std::map stay valid when
        // others are added, so the listener and the caller can both keep this one.
        std::string& last = mSignals[signal];
        // The signal is registered first and then fetched. The panel must exist, so Build() comes
        // before Listen.
        EXPECT_TRUE(mPanel->RegisterSignalImpl(signal));
        DeclarativeUI::SSignalSlotEntry entry;
        EXPECT_TRUE(mPanel->GetSignal(signal, entry));
        // The entry holds a pointer to the signal, and any_cast throws if the type differs from
        // the one written here.
        auto* emitter = boost::any_cast<boost::signals2::signal<void(const std::string&)>*>(entry.value);
        emitter->connect([&last](const std::string& text) { last = text; });
        return last;
    }

    // Declared first and therefore destroyed last, because the controller's database and playlist
    // folder lie inside it.
    TestSupport::ScopedFolder mFolder;
    std::unique_ptr<PlaylistController> mController;
    std::vector<std::string> mLoaded;
    ProjectsBrowser mBrowser;
    CommentManager mManager;
    std::unique_ptr<ProjectController> mProjects;
    std::unique_ptr<SmartComponent> mRoot;
    // Plain pointers into the tree under mRoot, null until Build() sets them. The column and the
    // menu button stay null when Build() leaves them out.
    PlaylistLivePanel* mPanel = nullptr;
    PlaylistLiveComponent* mColumn = nullptr;
    Button* mMenuButton = nullptr;
    std::map<std::string, std::string> mSignals;
};

TEST_F(LivePanelTest, ClicksOnSongsAndPresetsShowAndLoad)
{
    Build();
    ASSERT_EQ(mPanel->GetSongButtons().size(), 3u);
    EXPECT_EQ(mPanel->GetSongButtons()[1]->GetText(), "Ballad") << "song buttons carry the bare name";
    EXPECT_TRUE(mPanel->GetSongButtons()[0]->GetToggleState());
    EXPECT_EQ(PresetTexts(), (std::vector<std::string>{"Piano", "Strings"}));
    EXPECT_EQ(mPanel->getHeight(), 180);
    EXPECT_EQ(mColumn->getHeight(), 120);

    // A preset: its row loads and its button is lit.
    Click(*mColumn->GetPresetButtons()[1]);
    // Rows count the headers too: song 0 has its header in row 0, so its second preset is in row
    // 2.
    EXPECT_EQ(mController->GetCurrentRow(), 2);
    EXPECT_EQ(PresetStates(), (std::vector<bool>{false, true}));

    // Another song: shown, and its first preset loads.
    Click(*mPanel->GetSongButtons()[1]);
    EXPECT_EQ(mPanel->GetShownSong(), 1);
    EXPECT_EQ(mController->GetCurrentRow(), 4);
    EXPECT_EQ(PresetTexts(), std::vector<std::string>{"Pad"});
    EXPECT_TRUE(mPanel->GetSongButtons()[1]->GetToggleState());
    EXPECT_FALSE(mPanel->GetSongButtons()[0]->GetToggleState());

    // Back to the first song, then a second click on it: it only stays shown
    // and lit, and nothing more loads.
    Click(*mPanel->GetSongButtons()[0]);
    EXPECT_EQ(mController->GetCurrentRow(), 1);
    Click(*mPanel->GetSongButtons()[0]);
    // The three loads are Strings, Pad and Piano; the second click on the lit song adds none.
    EXPECT_EQ(mLoaded.size(), 3u);
    EXPECT_TRUE(mPanel->GetSongButtons()[0]->GetToggleState());
    // The lit preset clicked again stays lit.
    Click(*mColumn->GetPresetButtons()[0]);
    EXPECT_EQ(PresetStates(), (std::vector<bool>{true, false}));

    // A song without presets: shown with an empty, hidden column; nothing loads.
    Click(*mPanel->GetSongButtons()[2]);
    EXPECT_EQ(mPanel->GetShownSong(), 2);
    // With no preset to load, the current row stays on Piano while the panel already shows another
    // song. Shown song and current row are separate states.
    EXPECT_EQ(mController->GetCurrentRow(), 1);
    EXPECT_TRUE(mColumn->GetPresetButtons().empty());
    EXPECT_FALSE(mColumn->isVisible());
    // An empty column shrinks to a height of 1, not 0.
    EXPECT_EQ(mColumn->getHeight(), 1);
}

// The preset already playing is not read again when its lit button is
// tapped (its unsaved edits stay); a load takes its undo snapshot while the
// row it leaves is still current.
TEST_F(LivePanelTest, TappingTheLitPresetKeepsItsEditsAndUndoRemembersTheRowLeft)
{
    std::vector<int> undoRows;
    mManager.onBeginUndo = [this, &undoRows] { undoRows.push_back(mController->GetCurrentRow()); };
    PlaylistController::Services services;
    // The fixture's first controller has no preset manager. This one gets it so that each load
    // reaches BeginPresetUndo and the hook above.
    services.mPresetManager = &mManager;
    services.mLoadPreset = [this](const std::string& path) {
        mLoaded.push_back(path);
        return true;
    };
    mController = std::make_unique<PlaylistController>(mFolder.DatabasePath(),
                                                       (mFolder.Path() / "Playlist").string(), services);
    // The new controller works on the database the fixture filled, so the songs are read in
    // instead of created again.
    mController->LoadPlaylists();
    // The assignment to mController destroyed the controller the browser pointed to, so the
    // pointer must be renewed before Build() uses it.
    mBrowser.playlists = mController.get();
    Build();
    ASSERT_EQ(mColumn->GetPresetButtons().size(), 2u);
    Click(*mColumn->GetPresetButtons()[1]);
    Click(*mColumn->GetPresetButtons()[0]);
    ASSERT_EQ(mController->GetCurrentRow(), 1);
    ASSERT_EQ(mLoaded.size(), 2u);
    ASSERT_EQ(undoRows.size(), 2u);
    // The first click made Strings, row 2, current and the second moved to Piano, row 1. A
    // snapshot taken too late would record 1.
    EXPECT_EQ(undoRows[1], 2) << "the snapshot is taken before the row moves";

    Click(*mColumn->GetPresetButtons()[0]);
    EXPECT_EQ(mLoaded.size(), 2u) << "the lit preset was read again";
    EXPECT_EQ(undoRows.size(), 2u);
    EXPECT_EQ(PresetStates(), (std::vector<bool>{true, false}));
    // Takes down the components before their controller, and both while undoRows, which the hook
    // refers to, still exists.
    mRoot.reset();
    mController.reset();
}

TEST_F(LivePanelTest, ArrowKeysStepThroughEverySongAndAreAlwaysTaken)
{
    Build();
    EXPECT_TRUE(mPanel->getWantsKeyboardFocus());
    // Starts on the last preset of the first song, so that the next step down has to cross the
    // header in row 3.
    ASSERT_TRUE(mController->SelectPreset(2, false, false));
    EXPECT_TRUE(mPanel->keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_EQ(mController->GetCurrentRow(), 4) << "over the header of the next song";
    EXPECT_TRUE(mPanel->keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_EQ(mController->GetCurrentRow(), 5) << "no preset after: the current row rests on the last header";
    EXPECT_TRUE(mPanel->keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_EQ(mController->GetCurrentRow(), 5);
    EXPECT_TRUE(mPanel->keyPressed(juce::KeyPress(juce::KeyPress::upKey)));
    EXPECT_EQ(mController->GetCurrentRow(), 4);
    // With shift held, or for the left key, the panel returns false and the row does not move.
    EXPECT_FALSE(mPanel->keyPressed(juce::KeyPress(juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE(mPanel->keyPressed(juce::KeyPress(juce::KeyPress::leftKey)));
    EXPECT_EQ(mController->GetCurrentRow(), 4);
    // With the mark on the first header there is nothing above. The key is still reported as taken
    // and the row stays 0.
    ASSERT_TRUE(mController->MarkCurrentRow(0));
    EXPECT_TRUE(mPanel->keyPressed(juce::KeyPress(juce::KeyPress::upKey)));
    EXPECT_EQ(mController->GetCurrentRow(), 0);

    // The song slots stop at both ends.
    mPanel->PreviousSong();
    EXPECT_EQ(mPanel->GetShownSong(), 0);
    mPanel->NextSong();
    mPanel->NextSong();
    mPanel->NextSong();
    // Three steps from song 0 go to 1, then 2, and the third has no effect.
    EXPECT_EQ(mPanel->GetShownSong(), 2);
}

TEST_F(LivePanelTest, SignalsNameTheShownSongAndItsCurrentPreset)
{
    Build();
    std::string& song = Listen("song-name-changed");
    std::string& notes = Listen("song-notes-changed");
    std::string& preset = Listen("preset-name-changed");
    std::string& comments = Listen("preset-comments-changed");
    std::string& both = Listen("song-preset-name-changed");
    // The listeners were connected after Build() and have received nothing yet. Changing the notes
    // makes the panel send the song name along with them.
    mController->SetPlaylistNotes(0, "capo 2");
    EXPECT_EQ(song, "Opening");
    EXPECT_EQ(notes, "capo 2");
    ASSERT_TRUE(mController->SelectPreset(2, false, false));
    EXPECT_EQ(preset, "Strings");
    EXPECT_EQ(comments, "warm");
    EXPECT_EQ(both, "Opening : Strings");

    // The current preset in a song that is not shown: no preset name.
    mPanel->SelectSong(2);
    EXPECT_EQ(song, "Empty");
    EXPECT_EQ(notes, "");
    EXPECT_EQ(preset, "");
    EXPECT_EQ(comments, "");
    // The separator is sent even when no preset name follows it.
    EXPECT_EQ(both, "Empty : ");
}

TEST_F(LivePanelTest, HighlightsLightTheShownSongOrWaitForIt)
{
    Build();
    ASSERT_TRUE(mController->SelectPreset(2, false, false));
    const auto& buttons = mColumn->GetPresetButtons();
    // The argument is a row of the whole list, not a button index: row 1 is Piano, the first
    // button.
    mPanel->HighlightRow(1);
    EXPECT_EQ(buttons[0]->GetShownBackground(), buttons[0]->GetHoverBackgroundColour());
    mPanel->HighlightRow(2);
    // Only one preset is highlighted at a time, so moving to row 2 clears the first button.
    EXPECT_FALSE(buttons[0]->IsHighlighted());
    EXPECT_EQ(buttons[1]->GetShownBackground(), mPanel->mActiveBackgroundColour) << "lit: its active colour";
    // A row of another song waits for that song to be shown.
    mPanel->HighlightRow(4);
    // Row 4 is Pad in the second song while the first is shown, so there is no button to highlight
    // yet.
    EXPECT_TRUE(mPanel->IsHighlightPending());
    EXPECT_FALSE(buttons[1]->IsHighlighted());
}

TEST_F(LivePanelTest, AutoScrollShowsTheSongAndBringsItsButtonsIntoView)
{
    // Added before Build(), these follow Pad, so the second song fills rows 4 to 7.
    Add(1, {"Choir", "Organ", "Harp"});
    Build();
    auto* songs = dynamic_cast<Controls::ZoomableComponent*>(mRoot->FindChild(PlaylistLivePanel::kSongsViewport, true));
    auto* content = mColumn->GetContentViewport();
    ASSERT_NE(songs, nullptr);
    ASSERT_NE(content, nullptr);
    // Both viewports are laid out first, so that their view areas are valid when the scrolling
    // starts.
    songs->UpdateLayout();
    content->UpdateLayout();
    // Harp: the fourth preset of the second song.
    mPanel->AutoScrollToIndex(7);
    JuceTests::DispatchPendingMessages();
    EXPECT_EQ(mPanel->GetShownSong(), 1);
    const auto visible = [](Controls::ZoomableComponent& viewport, juce::Component& item) {
        const juce::Rectangle<int> area = viewport.GetViewArea();
        // The whole height of the button must lie in the view; one cut off at an edge counts as
        // not visible.
        return item.getY() >= area.getY() && item.getBottom() <= area.getBottom();
    };
    EXPECT_TRUE(visible(*songs, *mPanel->GetSongButtons()[1]));
    ASSERT_EQ(mColumn->GetPresetButtons().size(), 4u);
    EXPECT_TRUE(visible(*content, *mColumn->GetPresetButtons()[3]));
    // Harp spans 180 to 240 and the viewport is 100 high, so once Harp is fully in view, Pad at 0
    // to 60 cannot be.
    EXPECT_FALSE(visible(*content, *mColumn->GetPresetButtons()[0]));
    // Back to the song's first preset: the lit button comes into view too.
    mPanel->AutoScrollToIndex(4);
    JuceTests::DispatchPendingMessages();
    EXPECT_TRUE(visible(*content, *mColumn->GetPresetButtons()[0]));
}

TEST_F(LivePanelTest, TheConcertMenuListsTheProjectsAndLoadsAnother)
{
    mProjects = std::make_unique<ProjectController>("Playlist", (mFolder.Path() / "projects").string());
    mProjects->AddModule(std::make_unique<PlaylistProjectModule>(mController.get(), nullptr, nullptr));
    mProjects->Init();
    ASSERT_TRUE(mProjects->SaveProjectAs("Gig"));
    // The project saved last becomes the current one, which is why Rehearsal is the ticked item.
    ASSERT_TRUE(mProjects->SaveProjectAs("Rehearsal"));
    mBrowser.projects = mProjects.get();
    Build();
    const juce::PopupMenu menu = mPanel->BuildConcertMenu();
    std::vector<std::pair<std::string, bool>> items;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        items.emplace_back(it.getItem().text.toStdString(), it.getItem().isTicked);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1], std::make_pair(std::string("Rehearsal"), true));
    // Choices count from 1, so this picks items[0]. A popup menu reports 0 when it is dismissed,
    // and 9 is beyond the two items; neither may change the project.
    mPanel->ChooseConcert(1);
    EXPECT_EQ(mProjects->GetCurrentProjectName(), items[0].first);
    mPanel->ChooseConcert(0);
    mPanel->ChooseConcert(9);
    EXPECT_EQ(mProjects->GetCurrentProjectName(), items[0].first);
}

// Fonts and heights follow the row height at the interface's scale; a
// preset without a name or a file gets no button and leaves no gap.
TEST_F(LivePanelTest, ColumnRowsFollowTheItemHeightAndSkipPresetsWithoutAFile)
{
    Build({}, 72);
    std::vector<PlaylistPresetRow> presets(3);
    presets[0] = {0, "/a", "A"};
    // The empty path is what costs this preset its button, although it has a name.
    presets[1] = {1, "", "B"};
    presets[2] = {2, "/c", "C"};
    mColumn->SetPlaylist("Song", 4, presets);
    const auto& buttons = mColumn->GetPresetButtons();
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[1]->getY(), 72);
    // The button moves up into the free place but keeps its own preset index. A click would load
    // the wrong preset if the position on screen were used instead.
    EXPECT_EQ(buttons[1]->GetPresetIndex(), 2);
    EXPECT_EQ(buttons[1]->GetSongIndex(), 4);
    // At a row height of 72 the font is 0.44 * 72 = 31.68 high.
    EXPECT_FLOAT_EQ(buttons[0]->GetLiveFont().getHeight(), 0.44f * 72);
    EXPECT_EQ(mColumn->getHeight(), 144);
    // Scale times item height: 1.5 * 60 = 90.
    EXPECT_EQ(LiveRowHeight(1.5f, 60), 90);
    // An empty list with song index -1 clears the column and hides it.
    mColumn->SetPlaylist("", -1, {});
    EXPECT_TRUE(mColumn->GetPresetButtons().empty());
    EXPECT_FALSE(mColumn->isVisible());
}

TEST_F(LivePanelTest, ScreenshotShowsTheCurrentPresetLit)
{
    Build();
    ASSERT_TRUE(mController->SelectPreset(2, false, false));
    const juce::Image shot = mRoot->createComponentSnapshot(mRoot->getLocalBounds());
    const juce::File picture =
        juce::File::getSpecialLocation(juce::File::currentExecutableFile).getSiblingFile("live.png");
    // A JUCE FileOutputStream writes at the end of an existing file, so a picture from an earlier
    // run has to go first.
    picture.deleteFile();
    {
        juce::FileOutputStream out(picture);
        juce::PNGImageFormat().writeImageToStream(shot, out);
    }
    const auto pixelRightOf = [&](juce::Component& button) {
        const auto area = mRoot->getLocalArea(&button, button.getLocalBounds());
        // The button's area is converted to root coordinates because the picture was taken of the
        // root. The sample lies 20 pixels inside the right edge, at half height.
        return shot.getPixelAt(area.getRight() - 20, area.getCentreY());
    };
    EXPECT_EQ(pixelRightOf(*mColumn->GetPresetButtons()[1]), kLit);
    EXPECT_NE(pixelRightOf(*mColumn->GetPresetButtons()[0]), kLit);
}

struct MissingCase
{
    // Passed to Build() as the one companion to leave out; it also supplies the name of the test.
    const char* missing;
    const char* message;
};

// LivePanelTest is already a gtest fixture, so only the parameter interface is added and Build()
// can be used as it is.
class LivePanelMissingTest : public LivePanelTest, public ::testing::WithParamInterface<MissingCase>
{
};

TEST_P(LivePanelMissingTest, ACompanionMissingStopsTheBuild)
{
    try
    {
        Build(GetParam().missing);
        FAIL() << "built without " << GetParam().missing;
    }
    catch (const CException& e)
    {
        // Looks for the text anywhere in the message, so details before or after it do not matter.
        EXPECT_EQ(std::string(e.what()).find(GetParam().message) != std::string::npos, true) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Companions, LivePanelMissingTest,
    ::testing::Values(MissingCase{PlaylistLivePanel::kSongsViewport, "Cannot find zoomable parent of PlaylistLivePanel."},
                      MissingCase{PlaylistLivePanel::kLiveComponent,
                                  "Cannot find \"Live Playlist Component\" for PlaylistLivePanel."},
                      MissingCase{PlaylistLivePanel::kConcertMenuButton,
                                  "Cannot find \"Stage Choose Concert Menu Button\" button for PlaylistLivePanel."}),
    [](const auto& info) {
        std::string name = info.param.missing;
        // Names of parameterised tests may hold only letters, digits and underscores, so the
        // spaces in the companion names are removed.
        name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
        return name;
    });

TEST(LiveComponentWithoutViewport, RefusesToLoad)
{
    SmartComponent root("root");
    // The column is never added to the root, so its search for the content viewport must fail.
    PlaylistLiveComponent column("Column");
    try
    {
        column.InitAfterAllGUILoaded(&root);
        FAIL();
    }
    catch (const CException& e)
    {
        // The message has to give the column's own name, in brackets, and that of the viewport it
        // could not find.
        EXPECT_NE(std::string(e.what()).find(
                      "Cannot find zoomable parent of PlaylistLiveComponent(Column) named Playlist Content Viewport"),
                  std::string::npos);
    }
}

} // namespace
} // namespace Quarvin::JuceQuarvinLib::Playlists
