// The browser's result list: columns, the heart zone, unavailable rows, keys,
// drags out of the list and drops of playlist presets onto it.

#include "Browser/PresetBrowserResultList.h"

#include "BrowserTestSupport.h"
#include "DataHomeTestSupport.h"
#include "BuildFromText.h"

#include "TestSupport.h"

#include "Preset/IPresetManager.h"
#include "PresetDB/PlaylistController.h"
#include "PresetDB/PresetManagerBrowser.h"

#include <gtest/gtest.h>

// The file's own names: its unity batch holds other test files.
namespace PresetBrowserResultListTestsLocal
{

using namespace BrowserTests;
using namespace Quarvin::JuceQuarvinLib::Browser;
using Quarvin::JuceQuarvinLib::Controls::SResultListInfos;

namespace
{

// The row height of 20 lets the three rows of the fixture fit into its list of 100 pixels.
SResultListInfos ListStyle()
{
    SResultListInfos style;
    style.font = "Inter-Regular.otf";
    style.fontSize = 12.0f;
    style.rowHeight = 20.0f;
    style.textHoverColour = juce::Colour(0xFFFFFFFFu);
    style.textActiveColour = juce::Colour(0xFFFFFFFFu);
    style.textGreyColour = juce::Colour(0xFF909090u);
    style.bgActiveColour = juce::Colour(0xFF2060C0u);
    return style;
}

// Keeps clicks as row and kind, and heart toggles as row and the state the row has when the
// listener is told, which is the new one. Deletes are only counted; selection and hover are
// ignored.
class Recorder : public PresetBrowserResultList::IListener
{
public:
    void OnResultListRowClicked(int row, int kind) override { mClicks.push_back({row, kind}); }
    void OnResultListDeleteRequested(std::vector<int>&) override { ++mDeletes; }
    void OnResultListSelectionChanged(std::vector<int>&) override {}
    void OnResultListRowHovered(int) override {}
    void OnFavoriteToggled(int row, SBrowserRow& shown) override { mToggles.push_back({row, shown.mFavorite}); }
    std::vector<std::pair<int, int>> mClicks;
    std::vector<std::pair<int, bool>> mToggles;
    int mDeletes = 0;
};

// A list of 400 x 100 with three rows, as the panel fills it.
class ResultListFixture : public ::testing::Test
{
protected:
    // Rows are set after the list has finished loading. Gamma, row 2, serves as the unavailable
    // one: its last three flags are false where Beta's are true. The clock is replaced by mNow, so
    // the tests decide how much time lies between two clicks.
    ResultListFixture()
    {
        mList.setBounds(0, 0, 400, 100);
        mList.UpdateAfterChildrenLoading();
        mList.SetRows({{"Alpha", "Bass", "Ada"}, {"Beta", "Lead", "Bo", false, true, true, true},
                       {"Gamma", "Pad", "Cy", false, false, false, false}});
        mList.AddListener(&mRecorder);
        mList.SetClock([this] { return mNow; });
    }
    // Plays one complete single click without waiting. RecordClick only notes it; the list acts
    // when the click timer fires, which is done by hand. The clock moves on by a second so that
    // the next click is not joined to this one as a double click. The y lies 5 pixels into the
    // row.
    void Click(int x, int row)
    {
        mList.RecordClick(x, row * mList.GetRowHeight() + 5, false, false, false);
        mNow += std::chrono::seconds(1);
        mList.timerCallback(PresetBrowserResultList::kClickTimer);
    }

    PresetBrowserResultList mList{"PRL Body", ListStyle(), PresetBrowserResultList::kThreeColumns};
    Recorder mRecorder;
    std::chrono::system_clock::time_point mNow{std::chrono::seconds(1000)};
};

} // namespace

TEST_F(ResultListFixture, TheHeartZoneTogglesTheFavouriteItsEdgesClickTheRow)
{
    // The zone is a range of x positions. One pixel past its start lies inside, while the start
    // and the end themselves belong to the row, as the loop below checks.
    const juce::Range<int> zone = mList.HeartZone();
    ASSERT_GT(zone.getLength(), 2);
    Click(zone.getStart() + 1, 0);
    EXPECT_TRUE(mList.GetRows()[0].mFavorite);
    EXPECT_EQ(mRecorder.mToggles, (std::vector<std::pair<int, bool>>{{0, true}}));
    EXPECT_TRUE(mRecorder.mClicks.empty()) << "a heart click loads nothing";

    // A double click on the heart toggles once more, not twice.
    mList.RecordClick(zone.getStart() + 1, 5, false, false, false);
    // Both clicks are recorded at the same time of the clock and before the timer fires, so the
    // list handles them as one double click. The heart was on from the first click and ends up
    // off; two toggles would have left it on.
    mList.RecordClick(zone.getStart() + 1, 5, false, false, false);
    mList.timerCallback(PresetBrowserResultList::kClickTimer);
    EXPECT_FALSE(mList.GetRows()[0].mFavorite);
    EXPECT_EQ(mRecorder.mToggles.size(), 2u);
    // Without this step the first click of the loop would carry the same time as the double click.
    mNow += std::chrono::seconds(1);

    for (const int x : {zone.getStart(), zone.getEnd()})
    {
        // Emptied in each round so that the comparison sees one click alone: row 1, kind 1.
        mRecorder.mClicks.clear();
        Click(x, 1);
        EXPECT_EQ(mRecorder.mClicks, (std::vector<std::pair<int, int>>{{1, 1}})) << "x " << x;
    }
    // Still the two toggles from before the loop, so neither edge touched the heart.
    EXPECT_EQ(mRecorder.mToggles.size(), 2u);
}

TEST_F(ResultListFixture, AnUnavailableRowIsNeitherSelectedNorLoaded)
{
    Click(mList.getWidth() / 2, 2);
    EXPECT_TRUE(mList.GetSelection().empty());
    EXPECT_TRUE(mRecorder.mClicks.empty());
    // The rows are 0 to 2. An index past the end throws instead of counting as not selectable.
    EXPECT_THROW(mList.IsRowSelectable(3), std::exception);
    // Painting a list with such rows draws its lock without throwing.
    juce::Image image(juce::Image::ARGB, 400, 100, true);
    juce::Graphics g(image);
    EXPECT_NO_THROW(mList.paintEntireComponent(g, true));
}

// The attributes under test, the columns mode they must lead to, and the number of columns that
// mode shows. Mode 2 has three columns, mode 1 two and mode 0 one.
struct ColumnsCase
{
    const char* attributes;
    int mode;
    size_t columns;
};

class ResultListColumnsTests : public ::testing::TestWithParam<ColumnsCase>
{
};

TEST_P(ResultListColumnsTests, TheAttributesChooseTheColumns)
{
    const ColumnsCase& c = GetParam();
    BrowserCorpus corpus;
    auto model = corpus.MakeModel();
    // The element is built with a preset manager that has a browser over the model. Corpus, model
    // and manager are declared before the built element and so outlive it.
    ManagerWithBrowser manager(*model);
    BuiltText built(std::string("<presetbrowserresultlist title=\"PRL Body\" x=\"0\" y=\"0\" w=\"400\" h=\"200\" "
                                "font=\"Inter-Regular.otf\" fontsize=\"11\" row-height=\"20\" title-color=\"FFFFFFFF\" "
                                "header-color=\"FFFFFFFF\" bar-color=\"FF3A3D46\" fontsize-title=\"12\" "
                                "scrollbar-width=\"6\" bg-hover-color=\"FF22252C\" bg-active-color=\"FF1E63B5\" "
                                "text-hover-color=\"FFFFFFFF\" text-active-color=\"FFFFFFFF\" "
                                "text-color-grey=\"FFA9AFBA\" ") +
                    c.attributes + "/>",
                    &manager.mManager);
    auto* list = built.Find<PresetBrowserResultList>("PRL Body");
    ASSERT_NE(list, nullptr) << built.GetError();
    EXPECT_EQ(list->GetColumnsMode(), c.mode);
    EXPECT_EQ(list->GetColumns().size(), c.columns);
}

// With both attributes set, showing the name alone wins over two columns. A value of "0" is the
// same as leaving the attribute out, and the heart's position does not change the columns.
INSTANTIATE_TEST_SUITE_P(
    Attributes, ResultListColumnsTests,
    ::testing::Values(ColumnsCase{"", 2, 3u}, ColumnsCase{"display-only-two-columns=\"1\"", 1, 2u},
                      ColumnsCase{"display-only-preset-name=\"1\" display-only-two-columns=\"1\"", 0, 1u},
                      ColumnsCase{"display-only-two-columns=\"0\" favorite-x=\"12\"", 2, 3u}));

TEST_F(ResultListFixture, KeysTabToTheSearchBarEscapeIsAnnouncedDeleteIsSwallowed)
{
    // The list gets its search bar from the root, so a component titled "searchbar" must be in the
    // tree before InitAfterAllGUILoaded runs. It must also accept the keyboard focus, since Tab
    // hands the focus to it.
    Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent root("root");
    root.setBounds(0, 0, 400, 200);
    auto* search = new Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent("searchbar");
    search->setWantsKeyboardFocus(true);
    root.addAndMakeVisible(search);
    root.AddRelativeChild(search);
    root.addAndMakeVisible(mList);
    mList.InitAfterAllGUILoaded(&root);

    int escapes = 0;
    Quarvin::JuceQuarvinLib::DeclarativeUI::SSignalSlotEntry entry;
    ASSERT_TRUE(mList.GetSignal("EscapePressed", entry));
    boost::signals2::scoped_connection connection =
        (*boost::any_cast<boost::signals2::signal<void()>*>(&entry.value))->connect([&] { ++escapes; });

    // False means that the key is not consumed and JUCE offers it to the parents. Escape is
    // therefore announced and still passed on, while Delete below returns true and goes no
    // further.
    EXPECT_FALSE(mList.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_EQ(escapes, 1);
    EXPECT_FALSE(mList.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ(escapes, 1) << "only a bare Escape";
    EXPECT_TRUE(mList.keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    EXPECT_EQ(mRecorder.mDeletes, 1);
    // Tab with the command key is left to others; a plain Tab and Shift+Tab are both taken.
    EXPECT_FALSE(mList.keyPressed(juce::KeyPress(juce::KeyPress::tabKey, juce::ModifierKeys::commandModifier, 0)));
    EXPECT_TRUE(mList.keyPressed(juce::KeyPress(juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE(mList.keyPressed(juce::KeyPress(juce::KeyPress::tabKey)));
    // The list belongs to the fixture and outlives this local root, so it leaves the tree before
    // the root is destroyed.
    root.removeChildComponent(&mList);
}

namespace
{

// The list inside a drag container, over the fixture corpus.
class DragFixture : public ::testing::Test
{
protected:
    // Fills the list from the model in the same order, so row n of the list is row n of the model;
    // the tests rely on this when they compare files and names.
    DragFixture()
    {
        mModel = mCorpus.MakeModel();
        mHolder.setBounds(0, 0, 400, 200);
        mHolder.addAndMakeVisible(mList);
        mList.setBounds(0, 0, 400, 200);
        mList.UpdateAfterChildrenLoading();
        std::vector<SBrowserRow> rows;
        for (const auto& row : mModel->GetRows())
            rows.push_back({row.mId.mName, row.mId.mType, row.mId.mPackName});
        mList.SetRows(rows);
        mList.SetModel(mModel.get());
        for (const char* name : {"StartDraggingPreset", "PresetDropped"})
        {
            Quarvin::JuceQuarvinLib::DeclarativeUI::SSignalSlotEntry entry;
            // EXPECT and not ASSERT, because the fatal form returns from the function and does not
            // compile in a constructor.
            EXPECT_TRUE(mList.GetSignal(name, entry));
            mConnections.push_back((*boost::any_cast<boost::signals2::signal<void()>*>(&entry.value))
                                       ->connect([this, name] { mLog.push_back(name); }));
        }
        Quarvin::JuceQuarvinLib::DeclarativeUI::SSignalSlotEntry entry;
        EXPECT_TRUE(mList.GetSignal("StartDraggingPresetList", entry));
        // This signal carries the number of presets dragged; the log keeps it as "List n" so that
        // its place among the other signals can be checked.
        mConnections.push_back((*boost::any_cast<boost::signals2::signal<void(int)>*>(&entry.value))
                                   ->connect([this](int n) { mLog.push_back("List " + std::to_string(n)); }));
    }
    // The list is a member declared after the holder and is destroyed before it, so it is taken
    // out of the holder first.
    ~DragFixture() override { mHolder.removeChildComponent(&mList); }

    // A drag needs a container that is both a component and a JUCE drag container; this is the
    // smallest such type.
    struct Holder : juce::Component, juce::DragAndDropContainer
    {
    };
    BrowserCorpus mCorpus;
    std::unique_ptr<PresetBrowserModel> mModel;
    Holder mHolder;
    PresetBrowserResultList mList{"PRL Body", ListStyle(), PresetBrowserResultList::kThreeColumns};
    std::vector<std::string> mLog;
    // Declared last and so destroyed first: the slots are disconnected before the log they write
    // to and the list that emits them are gone.
    std::vector<boost::signals2::scoped_connection> mConnections;
};

} // namespace

// The number of presets is announced before the drag of the preset itself, and the log checks that
// order.
TEST_F(DragFixture, DraggingRowsAnnouncesThemAndGivesTheirFiles)
{
    mList.SetDraggedRows({0});
    mList.StartRowsDrag(mHolder, juce::Image(juce::Image::ARGB, 10, 10, true), {});
    EXPECT_EQ(mLog, (std::vector<std::string>{"List 1", "StartDraggingPreset"}));
    const std::string path = mList.GetSingleDraggedPresetPath();
    EXPECT_EQ(path, mModel->GetRows()[0].mFilePath);
    ASSERT_EQ(mList.GetDraggedPresets().size(), 1u);
    EXPECT_EQ(mList.GetDraggedPresets()[0].mId.mName, mModel->GetRows()[0].mId.mName);

    mLog.clear();
    // With two rows the single path is empty though both presets have files. The count follows the
    // dragged rows, while GetDraggedPresets leaves out a preset whose file is gone, so it gives
    // one after the deletion.
    mList.SetDraggedRows({1, 3});
    EXPECT_EQ(mList.GetSingleDraggedPresetPath(), "") << "only a single preset has a path";
    EXPECT_EQ(mList.GetNumberOfDraggedPresets(), 2);
    // One file gone: the other is still given.
    juce::File(mModel->GetRows()[1].mFilePath).deleteFile();
    EXPECT_EQ(mList.GetDraggedPresets().size(), 1u);
    // A row outside the list throws, unlike a missing file, which is skipped.
    mList.SetDraggedRows({99});
    EXPECT_THROW(mList.GetDraggedPresets(), std::exception);
}

TEST_F(DragFixture, ARowWithoutNameStartsNoDragAndTheDropEndsOnce)
{
    std::vector<SBrowserRow> rows = mList.GetRows();
    rows[0].mName.clear();
    mList.SetRows(rows);
    // Row 1 still has its name, yet nothing is announced: one nameless row among those dragged
    // stops the whole drag.
    mList.SetDraggedRows({0, 1});
    mList.StartRowsDrag(mHolder, juce::Image(juce::Image::ARGB, 10, 10, true), {});
    EXPECT_TRUE(mLog.empty());

    int ended = 0;
    mList.SetDragEndedCallback([&] { ++ended; });
    // Ending twice sends the signal twice, at once, but the callback goes through the message
    // queue and a second end while it is pending adds no other call.
    mList.EndOwnDrag();
    mList.EndOwnDrag();
    EXPECT_EQ(mLog, (std::vector<std::string>{"PresetDropped", "PresetDropped"}));
    EXPECT_EQ(ended, 0) << "posted, not run inside the release";
    JuceTestSupport::PumpMessagesUntil([&] { return ended > 0; }, 2000);
    // The condition is never true, so this pumps for the full 50 ms to give a second callback the
    // time to show up.
    JuceTestSupport::PumpMessagesUntil([] { return false; }, 50);
    EXPECT_EQ(ended, 1) << "posted once";
}

TEST_F(DragFixture, OnlyPlaylistPresetsAreTakenAndOnlyAfterTheyEntered)
{
    using Details = juce::DragAndDropTarget::SourceDetails;
    // The description decides: the list's own row drag is refused and the playlist's accepted,
    // even with no source component.
    const Details own(juce::var("ROW_PRESET_DRAG"), &mList, {});
    const Details playlist(juce::var("DRAG_PRESETS_FROM_PLAYLISTS"), nullptr, {});
    EXPECT_FALSE(mList.isInterestedInDragSource(own));
    EXPECT_TRUE(mList.isInterestedInDragSource(playlist));
    // A drop without an earlier enter leaves the list not entered. The same drop after
    // itemDragEnter is accepted and clears the entry, so a later drag has to enter anew.
    mList.itemDropped(playlist);
    EXPECT_FALSE(mList.IsDragEntered());
    mList.itemDragEnter(playlist);
    EXPECT_TRUE(mList.IsDragEntered());
    mList.itemDropped(playlist);
    EXPECT_FALSE(mList.IsDragEntered()) << "an accepted drop ends the entry";
}

// The callback is posted, so the list can be destroyed before its message is delivered. The inner
// block does just that, and the counter stands outside it to catch a late call.
TEST(ResultListDragEndTests, TheDragEndCallbackDoesNotRunForAListThatIsGone)
{
    int ended = 0;
    {
        PresetBrowserResultList list("PRL Body", ListStyle(), PresetBrowserResultList::kThreeColumns);
        list.SetDragEndedCallback([&] { ++ended; });
        list.EndOwnDrag();
    }
    JuceTestSupport::PumpMessagesUntil([] { return false; }, 100);
    EXPECT_EQ(ended, 0);
}

namespace
{

// Reports the preset held in its own state as the current one, so a test can choose the current
// preset by writing to that state, with nothing loaded.
class PlaylistStepManager : public IPresetManager
{
public:
    PresetData GetCurrentPresetData() override { return GetState().mPresetData; }
};

TEST(ResultListPlaylistTests, ArrowsStepThePlaylistWhileOneOfItsCopiesIsCurrent)
{
    BrowserCorpus corpus;
    // Moves the data folder into the corpus's own folder. It stands before the browser that
    // provides the playlists, so the playlist made here stays out of the user's data.
    ScopedDataHome home((corpus.mFolder.Path() / "data").string());
    auto model = corpus.MakeModel();
    PresetManagerBrowser browser(*model);
    PlaylistStepManager manager;
    // Manager and browser refer to each other, so both directions are set here.
    browser.SetPresetManager(&manager);
    manager.SetPresetBrowser(&browser);
    {
        PlaylistController* playlists = browser.GetPlaylistController();
        ASSERT_NE(playlists, nullptr);
        ASSERT_TRUE(playlists->CreateUntitledPlaylist());
        std::vector<PresetData> presets(3);
        for (size_t i = 0; i < presets.size(); ++i)
            presets[i].mId = MakeId("Song " + std::to_string(i), "Bank B", false, "Pad", "Wide", "Ada");
        // The return value is the number of presets added. Row 1, the middle of three, is then
        // marked so that there is a row to step to in either direction.
        ASSERT_EQ(playlists->AddPresetsToPlaylist(presets, -1, -1), 3);
        ASSERT_TRUE(playlists->MarkCurrentRow(1));

        PresetBrowserResultList list("PRL Body", ListStyle(), PresetBrowserResultList::kThreeColumns);
        list.setBounds(0, 0, 400, 100);
        list.SetRows({{"Alpha", "Bass", "Ada"}, {"Beta", "Lead", "Bo"}});
        list.SetPresetManager(&manager);
        const juce::KeyPress down(juce::KeyPress::downKey);
        // A marked playlist row is not enough. While the current preset is no playlist copy, the
        // key is not taken here.
        EXPECT_FALSE(list.HandleArrowKey(down)) << "a browser preset: the list's own selection moves";

        manager.GetState().mPresetData.mId = presets[0].mId;
        // This flag makes the current preset a playlist copy, and from here on the arrows move in
        // the playlist. The step starts at the marked row and not at the row of the current
        // preset: the preset is Song 0, yet Down goes from 1 to 2 and Up back to 1. Row 2 does not
        // exist in the list, which has two rows.
        manager.GetState().mPresetData.mId.mPlaylistPreset = 1;
        EXPECT_TRUE(list.keyPressed(down));
        EXPECT_EQ(playlists->GetCurrentRow(), 2);
        EXPECT_TRUE(list.keyPressed(juce::KeyPress(juce::KeyPress::upKey)));
        EXPECT_EQ(playlists->GetCurrentRow(), 1);
        // The playlist copy is still current, so it is the Shift key that makes the list leave
        // this arrow alone.
        EXPECT_FALSE(list.HandleArrowKey(juce::KeyPress(juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0)));
    }
    // The manager is destroyed after this line and before the browser; the link is cut first. The
    // list, which points to the manager, is already gone with the inner block.
    manager.SetPresetBrowser(nullptr);
}

} // namespace

} // namespace PresetBrowserResultListTestsLocal
