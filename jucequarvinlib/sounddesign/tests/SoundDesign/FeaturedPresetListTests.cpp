// The Featured page: moves within a list, copies between lists with their
// counts, removal, the insertion line and where drops land, loading a row,
// and the list's file round trip.

#include "SoundDesign/FeaturedPresetList.h"

#include "SoundDesignFixture.h"

namespace juce
{
// Exercises the Featured page from plain list arithmetic up to whole drags, loads and file round
// trips. The first tests check where a row or the insertion line lands for given numbers. The
// fixtures then build a page over three presets of one pack and send drag events straight to the
// list boxes, with no real mouse. Clicks on buttons and load polls arrive as messages, so those
// tests have to run the message queue themselves before they look at the result.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace Quarvin::JuceQuarvinLib::SoundDesignManager::Testing
{
namespace
{

std::vector<std::string> Names(const std::vector<PresetDataId>& presets)
{
    std::vector<std::string> names;
    for (const auto& id : presets)
        names.push_back(id.mName);
    return names;
}

TEST(DraggableListBox, MovePresetLandsBeforeTheBoundary)
{
    struct Case
    {
        int mFrom;
        int mTo;
        std::vector<std::string> mExpected;
    };
    // The target is the row after which the moved preset lands, counted before the move, and -1
    // means the top. Moving 0 to 2 puts A after C, giving B C A D; moving 3 to 0 puts D after A,
    // giving A D B C. A row moved onto itself or onto the row before it stays, and a target past
    // the end, such as 7, changes nothing.
    const std::vector<Case> cases = {{0, 2, {"B", "C", "A", "D"}}, {3, 0, {"A", "D", "B", "C"}},
                                     {3, -1, {"D", "A", "B", "C"}}, {1, 1, {"A", "B", "C", "D"}},
                                     {1, 0, {"A", "B", "C", "D"}},  {0, 7, {"A", "B", "C", "D"}}};
    for (const Case& c : cases)
    {
        std::vector<PresetDataId> presets;
        for (const char* name : {"A", "B", "C", "D"})
            presets.push_back(GoodPreset(name).mId);
        MovePreset(presets, c.mFrom, c.mTo);
        EXPECT_EQ(Names(presets), c.mExpected) << c.mFrom << " -> " << c.mTo;
    }
}

struct InsertCase
{
    const char* mName;
    InsertGeometry mGeometry;
    int mDragY;
    int mLineTop;
    int mBoundary;
};

class InsertLineTest : public ::testing::TestWithParam<InsertCase>
{
};

TEST_P(InsertLineTest, TheLineSitsOnTheNearestBoundaryAndADropLandsThere)
{
    const InsertCase& c = GetParam();
    EXPECT_EQ(InsertLineTop(c.mGeometry, c.mDragY), c.mLineTop);
    EXPECT_EQ(DropBoundary(c.mGeometry, c.mDragY, 0), c.mBoundary);
}

// Rows of 35 pixels; a list of four rows unless scrolled.
constexpr InsertGeometry kFourRows{35, 4, 300, 0, 140, 300};
// With no rows there is a single boundary, the top, so a drag at any height has to give line top
// -2 and boundary 0.
constexpr InsertGeometry kEmpty{35, 0, 300, 0, 0, 300};
// Ten rows in 200 pixels scrolled half way: 5 pixels of a row out of view.
constexpr InsertGeometry kScrolledHalfWay{35, 10, 200, 75, 350, 200};

// The line's top is the boundary times 35, less the scroll offset, less 2. At y = 17 the nearest
// boundary is still 0, so the top is -2; at 18 it is 1, so 35 - 2 = 33. In the scrolled list y =
// 40 is 40 + 75 = 115 in the content, nearest to boundary 3 at 105, and 105 - 75 - 2 = 28.
// Positions above or below the rows are clamped to the first or last boundary.
INSTANTIATE_TEST_SUITE_P(
    DraggableListBox, InsertLineTest,
    ::testing::Values(InsertCase{"AtTheTop", kFourRows, 0, -2, 0},
                      InsertCase{"JustBelowTheTop", kFourRows, 10, -2, 0},
                      InsertCase{"LessThanHalfARowDown", kFourRows, 17, -2, 0},
                      InsertCase{"ExactlyHalfARowGoesDown", kFourRows, 18, 33, 1},
                      InsertCase{"OnARowBoundary", kFourRows, 70, 68, 2},
                      InsertCase{"BelowTheLastRow", kFourRows, 500, 138, 4},
                      InsertCase{"AboveTheList", kFourRows, -40, -2, 0},
                      InsertCase{"EmptyList", kEmpty, 60, -2, 0},
                      InsertCase{"ScrolledByPartOfARow", kScrolledHalfWay, 40, 28, 3}),
    [](const ::testing::TestParamInfo<InsertCase>& info) { return std::string(info.param.mName); });

class FeaturedPageTest : public ControllerTest
{
protected:
    FeaturedPageTest() : mPage(*mController)
    {
        for (const char* name : {"Alpha", "Bravo", "Charlie"})
        {
            PresetData preset = GoodPreset(name);
            // Each preset gets its own designer, named after its first letter ("Designer A" and so
            // on), so the designer counts can tell the presets apart.
            preset.mId.mSoundDesigner = std::string("Designer ") + name[0];
            mPresets->Add(preset);
        }
        // The page already exists when this body runs, so the presets, the pack and the tab are
        // all put in place before the state change is announced.
        mController->SelectPack("Night Pads");
        mController->LoadSelectedPackPresets();
        mController->mCurrentTab = 1;
        mPage.setBounds(0, 0, 960, 640);
        mController->NotifyStateChanged();
    }
    // Drops row `row` of `from` on `onto` at y (list coordinates).
    void Drop(DraggableListBox& from, int row, DraggableListBox& onto, int y)
    {
        // The item stands in for the dragged row. The drag details only refer to it, so it has to
        // stay alive until the drop has been handled.
        DraggableListBoxItem item(from, row);
        const juce::DragAndDropTarget::SourceDetails details("DraggableListBoxItem", &item, {10, y});
        onto.itemDragEnter(details);
        onto.itemDropped(details);
    }
    // A drag that enters at startY, moves to y and drops there.
    void Drag(DraggableListBox& from, int row, DraggableListBox& onto, int startY, int y)
    {
        DraggableListBoxItem item(from, row);
        // The details carry the pointer position, so each step needs its own. The entry position
        // matters as well as the drop: it is what the distance moved is measured from.
        onto.itemDragEnter({"DraggableListBoxItem", &item, {10, startY}});
        onto.itemDragMove({"DraggableListBoxItem", &item, {10, y}});
        onto.itemDropped({"DraggableListBoxItem", &item, {10, y}});
    }
    void ShowInFeatured(std::vector<PresetDataId> presets)
    {
        mPage.mFeatured.mPresets = std::move(presets);
        // The presets are assigned directly, past the drop code, so the list box has to be told to
        // read its row count again.
        mPage.mFeatured.mList.updateContent();
    }
    TabOrganize mPage;
};

// Rows are 35 pixels high: half a row is 17.
struct DropCase
{
    const char* mName;
    bool mFromSource;  // a copy from the pack's list, else a move inside the featured list
    std::vector<int> mFeatured;  // rows of the pack's list shown in the featured list
    // A row of the pack's list when mFromSource is set, otherwise a row of the featured list.
    int mRow;
    // Where the drag enters the list. The moves inside the list start in the middle of their row,
    // for example 87 = 2 * 35 + 17 for row 2.
    int mStartY;
    int mDropY;
    std::vector<std::string> mExpected;
};

class FeaturedDropTest : public FeaturedPageTest, public ::testing::WithParamInterface<DropCase>
{
};

TEST_P(FeaturedDropTest, TheRowLandsWhereTheLineWas)
{
    const DropCase& c = GetParam();
    std::vector<PresetDataId> shown;
    for (int row : c.mFeatured)
        shown.push_back(mPage.mSourcePresets[static_cast<std::size_t>(row)]);
    ShowInFeatured(shown);
    DraggableListBox& featured = mPage.mFeatured.mList;
    Drag(c.mFromSource ? mPage.mSource : featured, c.mRow, featured, c.mStartY, c.mDropY);
    EXPECT_EQ(Names(mPage.mFeatured.mPresets), c.mExpected);
    EXPECT_FALSE(featured.IsInsertLineShown());
}

// A drop at 1000 in a list of three is clamped to boundary 3, so Alpha lands after Charlie. The
// two cases that stay move exactly 17 pixels from 52, to 69 and to 35, which is not more than half
// a row. Copies come from the other list and leave the rows already shown in their order, and in
// an empty list a drop at 300 still lands at the top.
INSTANTIATE_TEST_SUITE_P(
    DraggableListBox, FeaturedDropTest,
    ::testing::Values(
        DropCase{"MovedAboveTheFirstRow", false, {0, 1, 2}, 2, 87, 0, {"Charlie", "Alpha", "Bravo"}},
        DropCase{"MovedBelowTheLastRow", false, {0, 1, 2}, 0, 17, 1000, {"Bravo", "Charlie", "Alpha"}},
        DropCase{"MovedHalfARowDownStays", false, {0, 1, 2}, 1, 52, 69, {"Alpha", "Bravo", "Charlie"}},
        DropCase{"MovedHalfARowUpStays", false, {0, 1, 2}, 1, 52, 35, {"Alpha", "Bravo", "Charlie"}},
        DropCase{"CopiedAboveTheFirstRow", true, {0, 1}, 2, 200, 0, {"Charlie", "Alpha", "Bravo"}},
        DropCase{"CopiedBelowTheLastRow", true, {0, 1}, 2, 0, 1000, {"Alpha", "Bravo", "Charlie"}},
        DropCase{"CopiedIntoAnEmptyList", true, {}, 1, 0, 300, {"Bravo"}}),
    [](const ::testing::TestParamInfo<DropCase>& info) { return std::string(info.param.mName); });

struct ThresholdCase
{
    const char* mName;
    int mMoveBy;
    bool mLineShown;
};

class DragThresholdTest : public FeaturedPageTest, public ::testing::WithParamInterface<ThresholdCase>
{
};

TEST_P(DragThresholdTest, TheLineShowsOnceThePointerMovedMoreThanHalfARow)
{
    ShowInFeatured(mPage.mSourcePresets);
    DraggableListBox& featured = mPage.mFeatured.mList;
    DraggableListBoxItem item(featured, 1);
    // 52 is the middle of row 1 (35 + 17). Entering only records the start of the drag, so no line
    // is shown yet.
    featured.itemDragEnter({"DraggableListBoxItem", &item, {10, 52}});
    EXPECT_FALSE(featured.IsInsertLineShown());
    // The limit is exclusive in both directions: a move to 69 (17 pixels) keeps the line hidden
    // and one to 70 (18 pixels) shows it.
    featured.itemDragMove({"DraggableListBoxItem", &item, {10, 52 + GetParam().mMoveBy}});
    EXPECT_EQ(featured.IsInsertLineShown(), GetParam().mLineShown);
}

INSTANTIATE_TEST_SUITE_P(DraggableListBox, DragThresholdTest,
                         ::testing::Values(ThresholdCase{"HalfARowDown", 17, false},
                                           ThresholdCase{"MoreThanHalfARowDown", 18, true},
                                           ThresholdCase{"HalfARowUp", -17, false},
                                           ThresholdCase{"MoreThanHalfARowUp", -18, true}),
                         [](const ::testing::TestParamInfo<ThresholdCase>& info) {
                             return std::string(info.param.mName);
                         });

TEST_F(FeaturedPageTest, ADropFromARowThatWentAwayEndsTheDragAndMovesNothing)
{
    ShowInFeatured(mPage.mSourcePresets);
    DraggableListBox& featured = mPage.mFeatured.mList;
    // The pack's list has three rows, so row 7 stands for a row that went away during the drag.
    // The move of 100 pixels is long enough to show the line, so the drop has to hide it again
    // even though nothing is copied.
    Drag(mPage.mSource, 7, featured, 0, 100);
    EXPECT_FALSE(featured.IsInsertLineShown());
    EXPECT_EQ(Names(mPage.mFeatured.mPresets), (std::vector<std::string>{"Alpha", "Bravo", "Charlie"}));
    // The next drag starts afresh where it enters.
    DraggableListBoxItem item(featured, 0);
    // If the start at 0 had survived from the drag before, entering at 100 would count as a move
    // of 100 pixels and show the line at once.
    featured.itemDragEnter({"DraggableListBoxItem", &item, {10, 100}});
    EXPECT_FALSE(featured.IsInsertLineShown());
}

class InfoFeaturedTest : public ControllerTest
{
};

TEST_F(InfoFeaturedTest, IsOutlinedAndItsTypesKeepTheirHeight)
{
    InfoFeatured info(*mController);
    info.setBounds(0, 0, 200, 400);
    const int typesHeight = info.mTypesLabel.getHeight();
    // The label has 15 pixels for each type in the counts.
    EXPECT_EQ(typesHeight, static_cast<int>(info.mTypeCounts.size()) * 15);
    PresetDataId odd = GoodPreset("Odd").mId;
    odd.mType = "Not A Listed Type";
    // Counting a type that is not listed must not make the label taller, or the designers label,
    // which starts right below it, would be pushed down.
    info.Count(odd, 1);
    EXPECT_EQ(info.mTypesLabel.getHeight(), typesHeight);
    EXPECT_EQ(info.mDesignersLabel.getY(), typesHeight);

    const juce::Image picture = info.createComponentSnapshot(info.getLocalBounds());
    // One point each on the top-left corner, the right edge and the bottom edge of the 200 by 400
    // component, to find the white outline.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{199, 200}, std::pair{100, 399}})
        EXPECT_EQ(picture.getPixelAt(x, y).getARGB(), 0xFFFFFFFFu) << x << "," << y;
    EXPECT_NE(picture.getPixelAt(150, 395).getARGB(), 0xFFFFFFFFu);
}

// Records every status the observers were told of.
class StatusLog : public ObserverSoundDesigner
{
public:
    explicit StatusLog(SoundDesignerModeController& controller) : mController(controller)
    {
        mController.AddObserver(this);
    }
    ~StatusLog() override { mController.RemoveObserver(this); }
    void OnPackChanged() override {}
    // Every notification is recorded, repeats included, so a status announced twice shows up as an
    // extra entry.
    void OnStateChanged(int /*currentTab*/) override { mStatuses.push_back(mController.GetStatus()); }
    SoundDesignerModeController& mController;
    std::vector<std::pair<std::string, int>> mStatuses;
};

struct LoadCase
{
    const char* mName;
    bool mReturnKey;  // else a double click
    bool mHasBrowser;
    bool mInDatabase;
    bool mLoads;
    std::vector<std::pair<std::string, int>> mStatuses;
    int mLoadCalls;
};

class FeaturedLoadTest : public FeaturedPageTest, public ::testing::WithParamInterface<LoadCase>
{
protected:
    // The manager is given a pointer to mLoading. It belongs to a base class and so outlives this
    // member, which is why the destructor takes the pointer back.
    FeaturedLoadTest() { mManager.SetStateFlags(nullptr, &mLoading); }
    ~FeaturedLoadTest() override { mManager.SetStateFlags(nullptr, nullptr); }
    // Runs messages until the status is this one (timers included).
    bool WaitForStatus(const std::string& text)
    {
        // The queue call returns at once when nothing is pending, so the loop keeps turning until
        // a timer message changes the status. After 5000 ms it gives up, and the test fails
        // instead of hanging.
        const auto until = juce::Time::getMillisecondCounter() + 5000;
        while (Status().first != text && juce::Time::getMillisecondCounter() < until)
            juce::dispatchNextMessageOnSystemQueue(true);
        return Status().first == text;
    }
    std::atomic<bool> mLoading{false};
};

TEST_P(FeaturedLoadTest, ALoadIsReportedAsTheBrowserAnsweredIt)
{
    const LoadCase& c = GetParam();
    PresetDataId shown = mPage.mSourcePresets[0];
    // No preset was added under this name, so the list shows a row that the store cannot find.
    if (!c.mInDatabase)
        shown.mName = "Zulu";
    ShowInFeatured({shown});
    mPresets->mHasBrowser = c.mHasBrowser;
    int loadCalls = 0;
    mPresets->mOnLoad = [&](const std::string&) {
        ++loadCalls;
        // An accepted load leaves the loading flag set, as a plug-in still busy would, until the
        // test clears it. A refused load never sets it.
        mLoading = c.mLoads;
        return c.mLoads;
    };
    DraggableListBox& featured = mPage.mFeatured.mList;
    featured.selectRow(0);
    // The log is attached only after the list and the browser are set up, so it holds nothing but
    // what the load itself announces.
    StatusLog log(*mController);
    if (c.mReturnKey)
        featured.getModel()->returnKeyPressed(0);
    else
    {
        DraggableListBoxItem item(featured, 0);
        // The click count of 2 near the end is what makes this mouse-down a double click.
        const juce::MouseEvent click(juce::Desktop::getInstance().getMainMouseSource(), {1.f, 1.f}, {},
                                     juce::MouseInputSource::defaultPressure, 0.f, 0.f, 0.f, 0.f, &item, &item,
                                     juce::Time::getCurrentTime(), {1.f, 1.f}, juce::Time::getCurrentTime(), 2,
                                     false);
        item.mouseDown(click);
    }
    EXPECT_EQ(loadCalls, c.mLoadCalls);
    // Only a load started with the return key and accepted by the browser has a later "Preset
    // Loaded" to wait for. A double click reports nothing when it succeeds.
    if (c.mReturnKey && c.mLoads && c.mLoadCalls > 0)
    {
        // Nothing is reported loaded while the plug-in is still loading,
        // however many polls go by.
        const auto until = juce::Time::getMillisecondCounter() + 150;
        while (juce::Time::getMillisecondCounter() < until)
            juce::dispatchNextMessageOnSystemQueue(true);
        EXPECT_EQ(Status(), std::make_pair(std::string("Loading Preset"), int(StatusWarning)));
        mLoading = false;
        EXPECT_TRUE(WaitForStatus("Preset Loaded"));
    }
    // The whole sequence is compared, so the polls during the wait above must not have announced
    // "Loading Preset" again.
    EXPECT_EQ(log.mStatuses, c.mStatuses);
}

const std::pair<std::string, int> kLoading{"Loading Preset", StatusWarning};
const std::pair<std::string, int> kNoBrowser{kNoBrowserMessage, StatusError};

// The load call count separates the failures: a refused load was asked for once, while a preset
// that is not in the database fails after "Loading Preset" without the browser being called.
// Without a browser both gestures give the one error and never reach "Loading Preset".
INSTANTIATE_TEST_SUITE_P(
    DraggableListBox, FeaturedLoadTest,
    ::testing::Values(
        LoadCase{"ReturnLoads", true, true, true, true, {kLoading, {"Preset Loaded", StatusInfo}}, 1},
        LoadCase{"ReturnWithALoadThatFails",
                 true,
                 true,
                 true,
                 false,
                 {kLoading, {"Could not load the preset Alpha", StatusError}},
                 1},
        LoadCase{"ReturnOnAPresetNotInTheDatabase",
                 true,
                 true,
                 false,
                 true,
                 {kLoading, {"Could not load the preset Zulu", StatusError}},
                 0},
        LoadCase{"ReturnWithoutABrowser", true, false, true, true, {kNoBrowser}, 0},
        LoadCase{"DoubleClickLoadsSilently", false, true, true, true, {}, 1},
        LoadCase{"DoubleClickWithoutABrowser", false, false, true, true, {kNoBrowser}, 0}),
    [](const ::testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.mName); });

TEST_F(FeaturedPageTest, PresetsAreCopiedOnceCountedAndReordered)
{
    EXPECT_EQ(mPage.mSourcePresets.size(), 3u);
    DraggableListBox& featured = mPage.mFeatured.mList;
    Drop(mPage.mSource, 0, featured, 0);
    // With one row in the list, y = 60 is past the last boundary at 35, so Charlie lands after
    // Alpha.
    Drop(mPage.mSource, 2, featured, 60);
    EXPECT_EQ(Names(mPage.mFeatured.mPresets), (std::vector<std::string>{"Alpha", "Charlie"}));
    EXPECT_EQ(Status(), std::make_pair(std::string("Added Charlie"), int(StatusInfo)));
    EXPECT_EQ(mPage.mFeatured.mInfo.mTypeCounts["Pad"], 2);
    EXPECT_EQ(mPage.mFeatured.mInfo.mDesignerCounts.size(), 2u);

    // A second copy of the same preset is refused with an error and leaves the list at two.
    Drop(mPage.mSource, 0, featured, 0);
    EXPECT_EQ(Status(), std::make_pair(std::string("Alpha is already in list"), int(StatusError)));
    EXPECT_EQ(mPage.mFeatured.mPresets.size(), 2u);

    // Within the list: Charlie dropped at the top.
    Drop(featured, 1, featured, 0);
    EXPECT_EQ(Names(mPage.mFeatured.mPresets), (std::vector<std::string>{"Charlie", "Alpha"}));

    // Row 0 is Charlie after the reorder. The click is delivered through the queue, so the item
    // has to live until the loop below has run it.
    DraggableListBoxItem item(featured, 0);
    item.mRemoveButton.triggerClick();
    for (int i = 0; i < 100 && mPage.mFeatured.mPresets.size() == 2; ++i)
        juce::dispatchNextMessageOnSystemQueue(true);
    EXPECT_EQ(Names(mPage.mFeatured.mPresets), (std::vector<std::string>{"Alpha"}));
    EXPECT_EQ(Status(), std::make_pair(std::string("Removed Charlie"), int(StatusInfo)));
    // The designer's entry has to be gone from the map, not left there with a count of zero.
    EXPECT_EQ(mPage.mFeatured.mInfo.mDesignerCounts.count("Designer C"), 0u);
}

TEST_F(FeaturedPageTest, AListExportedAndImportedKeepsItsOrder)
{
    // The order is the reverse of the pack's, so an import that fell back to the pack's order
    // would be noticed.
    mPage.mFeatured.mPresets = {mPage.mSourcePresets[2], mPage.mSourcePresets[0]};
    const std::string file = (mFolder.Path() / "presets.featured.xml").string();
    mPage.mFeatured.ExportTo(file);
    std::ofstream(file, std::ios::app);
    // Importing into the other list means that the order, the path and the counts can only have
    // come from the file.
    mPage.mCandidate.ImportFrom(file);
    EXPECT_EQ(Names(mPage.mCandidate.mPresets), (std::vector<std::string>{"Charlie", "Alpha"}));
    EXPECT_EQ(mPage.mCandidate.mPathEditor.getText().toStdString(), file);
    EXPECT_EQ(mPage.mCandidate.mInfo.mTypeCounts["Pad"], 2);
}

}  // namespace
}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager::Testing
