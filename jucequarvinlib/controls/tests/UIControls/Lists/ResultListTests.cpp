// Click resolution with an injected clock, selection by keys and modifiers,
// slot colours, overflowing text and the painted bands.
#include "ResultListTestSupport.h"

#include "UIControls/Layout/ZoomableComponent.h"

#include "TestSupport.h"
#include "Widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <numeric>

namespace
{

using namespace ResultListTests;

// Must equal TestStyle().rowHeight, as all the positions below are built on it.
constexpr int kRowH = 20;

// The middle of a row, away from its borders: row 2 gives 2 * 20 + 10 = 50.
int YOf(int row)
{
    return row * kRowH + kRowH / 2;
}

// One step of a click scenario.
struct Step
{
    enum Op
    {
        Click,
        Popup,
        Command,
        Shift,
        Wait,
        FireTimer,
    } op;
    // A y position for the four clicks, milliseconds for Wait, unused for FireTimer.
    int value = 0;
};

// In `reported` each pair is a row and a kind: 0 for a double click, 1 for a single click, 2 for a
// popup click. The row settings use -1 for none.
struct ClickCase
{
    const char* name;
    std::vector<Step> steps;
    bool doubleClickEnabled = true;
    bool popupAsClick = false;
    int emptyFirstCellRow = -1;
    int unselectableRow = -1;
    std::vector<std::pair<int, int>> reported;
    int doubleClickSignals = 0;
    std::vector<int> selection;
};

class ResultListClicks : public ::testing::TestWithParam<ClickCase>
{
protected:
    // Six rows give indices 0 to 5, so C(6) lands on the blank row under them.
    void SetUp() override
    {
        JuceTestSupport::UseRepoResources();
        rows.Fill(6);
    }
    TextRows rows;
};

TEST_P(ResultListClicks, ResolvesToTheExpectedReports)
{
    const auto& c = GetParam();
    if (c.emptyFirstCellRow >= 0)
        rows.SetFirst(c.emptyFirstCellRow, "");
    // The cell is emptied before the list is built, so the list is laid out with it; the settings
    // are changed before the first click.
    OpenList list(rows);
    list.mDoubleClickEnabled = c.doubleClickEnabled;
    list.mPopupClickAsClick = c.popupAsClick;
    if (c.unselectableRow >= 0)
        list.unselectable = {c.unselectableRow};
    Recorder recorder;
    list.AddListener(&recorder);
    int doubleSignals = 0;
    Quarvin::JuceQuarvinLib::DeclarativeUI::SSignalSlotEntry entry;
    ASSERT_TRUE(list.GetSignal("ListDoubleClicked", entry));
    // The entry holds a pointer to the signal, and any_cast throws if the type named here differs
    // from the stored one.
    auto* signal = boost::any_cast<boost::signals2::signal<void()>*>(entry.value);
    signal->connect([&] { ++doubleSignals; });

    for (const auto& step : c.steps)
    {
        switch (step.op)
        {
            // A plain click takes the whole path from mouseUp. The other kinds call RecordClick
            // directly, whose last three arguments are popup, command and shift.
            case Step::Click: list.mouseUp(WidgetTests::MouseAt(list, {5.0f, static_cast<float>(step.value)})); break;
            case Step::Popup: list.RecordClick(5, step.value, true, false, false); break;
            case Step::Command: list.RecordClick(5, step.value, false, true, false); break;
            case Step::Shift: list.RecordClick(5, step.value, false, false, true); break;
            case Step::Wait: list.Advance(step.value); break;
            case Step::FireTimer:
                // Wait moves the clock but does not fire the timer, so a scenario states both.
                // Firing is skipped when no click is pending, just as a stopped timer would stay
                // silent.
                if (list.isTimerRunning(ResultList::kClickTimer))
                    list.timerCallback(ResultList::kClickTimer);
                break;
        }
    }
    EXPECT_EQ(recorder.clicks, c.reported);
    EXPECT_EQ(doubleSignals, c.doubleClickSignals);
    EXPECT_EQ(list.GetSelection(), c.selection);
    // No click may be left waiting at the end. For the case without double clicks, which never
    // fires the timer, this shows that its reports came at once.
    EXPECT_FALSE(list.isTimerRunning(ResultList::kClickTimer));
    list.RemoveListener(&recorder);
}

// These take a row and aim at its middle; W takes milliseconds. Positions outside the rows are
// written out as full steps.
Step C(int row) { return {Step::Click, YOf(row)}; }
Step P(int row) { return {Step::Popup, YOf(row)}; }
Step M(int row) { return {Step::Command, YOf(row)}; }
Step S(int row) { return {Step::Shift, YOf(row)}; }
Step W(int ms) { return {Step::Wait, ms}; }
const Step T{Step::FireTimer, 0};

// At 400 ms there are two clicks but one report, because the timer fires once, at the end, and the
// later click replaces the pending one. Releases at y 5000 or -30 count as row 0, so one soon
// after C(0) completes a double click. Command clicks take the selection from {1} to {1, 3} to
// {3}. The unselectable row still sends the double-click signal, but no listener report and no
// selection.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResultListClicks,
    ::testing::Values(
        ClickCase{"SecondClickInTimeIsOneDoubleClick", {C(2), W(100), C(2), T}, true, false, -1, -1, {{2, 0}}, 1, {2}},
        ClickCase{"ClickAt400msIsNoDoubleClick", {C(2), W(400), C(2), T}, true, false, -1, -1, {{2, 1}}, 0,
                  {2}},
        ClickCase{"TwoRowsQuicklyReportOnlyTheSecond", {C(1), W(100), C(3), T}, true, false, -1, -1, {{3, 1}}, 0, {3}},
        ClickCase{"WithoutDoubleClickEveryClickAtOnce", {C(1), W(50), C(1)}, false, false, -1, -1, {{1, 1}, {1, 1}},
                  0, {1}},
        ClickCase{"PopupClickSelectsButIsNotReported", {P(2), T}, true, false, -1, -1, {}, 0, {2}},
        ClickCase{"PopupClickAsClickReportsKind2", {P(2), T}, true, true, -1, -1, {{2, 2}}, 0, {2}},
        ClickCase{"EmptyFirstCellChangesNothing", {C(4), T}, true, false, 4, -1, {}, 0, {}},
        ClickCase{"BlankRowBelowTheLastIsIgnored", {C(6), T}, true, false, -1, -1, {}, 0, {}},
        ClickCase{"ReleaseFarBelowActsOnRowZero", {C(1), T, {Step::Click, 5000}, T}, true, false, -1, -1,
                  {{1, 1}, {0, 1}}, 0, {0}},
        ClickCase{"ReleaseAboveActsOnRowZero", {{Step::Click, -30}, T}, true, false, -1, -1, {{0, 1}}, 0, {0}},
        ClickCase{"ReleaseOutsideSoonAfterRowZeroIsADoubleClick", {C(0), W(100), {Step::Click, 5000}, T}, true,
                  false, -1, -1, {{0, 0}}, 1, {0}},
        ClickCase{"CommandClickTogglesWithoutReport", {C(1), T, M(3), T, M(1), T}, true, false, -1, -1, {{1, 1}}, 0,
                  {3}},
        ClickCase{"ShiftClickSelectsTheRange", {C(5), T, S(2), T}, true, false, -1, -1, {{5, 1}}, 0, {2, 3, 4, 5}},
        ClickCase{"UnselectableRowNeverReported", {C(1), W(100), C(1), T}, true, false, -1, 1, {}, 1, {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct KeyCase
{
    const char* name;
    std::vector<int> selection;
    bool up;
    int expected;
};

class ResultListKeys : public ::testing::TestWithParam<KeyCase>
{
};

TEST_P(ResultListKeys, ArrowsMoveAndWrap)
{
    const auto& c = GetParam();
    TextRows rows;
    rows.Fill(6);
    OpenList list(rows);
    // Selected before the recorder is added, so the single change counted below is the one made by
    // the move.
    list.SetSelection(c.selection, false);
    Recorder recorder;
    list.AddListener(&recorder);
    ASSERT_TRUE(list.MoveSelection(c.up));
    EXPECT_EQ(list.GetSelection(), std::vector<int>{c.expected});
    EXPECT_EQ(recorder.selectionChanges, 1);
    // The move resolves as a click once the double-click time is over.
    list.timerCallback(ResultList::kClickTimer);
    EXPECT_EQ(recorder.clicks, (std::vector<std::pair<int, int>>{{c.expected, 1}}));
    list.RemoveListener(&recorder);
}

// With six rows, down from 5 wraps to 0 and up from 0 wraps to 5. For {4, 2} the move starts from
// the last entry, 2, and gives 1; starting from 4 would give 3.
INSTANTIATE_TEST_SUITE_P(Cases, ResultListKeys,
                         ::testing::Values(KeyCase{"DownFromNothingSelectsFirst", {}, false, 0},
                                           KeyCase{"DownOnLastWrapsToFirst", {5}, false, 0},
                                           KeyCase{"UpOnFirstWrapsToLast", {0}, true, 5},
                                           KeyCase{"UpFollowsTheLastSelected", {4, 2}, true, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ResultListKeysEdge, EmptyModelAndDisabledDeleteLeaveTheKeys)
{
    TextRows rows;
    OpenList list(rows);
    EXPECT_FALSE(list.MoveSelection(false));
    // Returning false tells JUCE that the key was not used, so it can go on to other components.
    EXPECT_FALSE(list.keyPressed(juce::KeyPress(juce::KeyPress::upKey)));
    rows.Fill(3);
    list.SetSelection({1, 2}, false);
    Recorder recorder;
    list.AddListener(&recorder);
    // The rows were filled after the list was built and without RowsChanged, yet the selection and
    // the delete request work on them. The request carries the selected rows.
    EXPECT_TRUE(list.keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    EXPECT_EQ(recorder.deleted, (std::vector<int>{1, 2}));
    list.RemoveListener(&recorder);
}

TEST(ResultListGeometry, RowsScaleAndBlankRowCounts)
{
    TextRows rows;
    rows.Fill(4);
    OpenList list(rows);
    // Height follows the rows plus the blank one.
    EXPECT_EQ(list.getHeight(), 5 * kRowH);
    EXPECT_EQ(list.GetRowAt(-1), -1);
    // With four rows, y 80 is the blank row and gives index 4, one past the last model row, so a
    // caller must check the index before reading a row. From y 100 on the answer is -1.
    EXPECT_EQ(list.GetRowAt(4 * kRowH), 4);
    EXPECT_EQ(list.GetRowAt(5 * kRowH), -1);
    EXPECT_EQ(list.GetRowTop(3), 3 * kRowH);
    // A row that does not exist has top 0, and a missing column has width 0. Column 1 has 0.5 *
    // 200 = 100.
    EXPECT_EQ(list.GetRowTop(9), 0);
    EXPECT_EQ(list.GetColumnTextWidth(1), 100);
    EXPECT_EQ(list.GetColumnTextWidth(2), 0);
}

struct ColourCase
{
    const char* name;
    const char* text;
    uint32_t argb;
};

class ResultListSlotColour : public ::testing::TestWithParam<ColourCase>
{
};

TEST_P(ResultListSlotColour, ReadsLeadingHexadecimal)
{
    EXPECT_EQ(ParseListSlotColour(GetParam().text).getARGB(), GetParam().argb);
}

// Reading stops at the first character that is no hexadecimal digit. "12zz" gives 0x00000012, so
// short text gets no opaque alpha added. Nine digits lose the highest one. With no digit at all
// the result is transparent white, not black.
INSTANTIATE_TEST_SUITE_P(Cases, ResultListSlotColour,
                         ::testing::Values(ColourCase{"OpaqueGreen", "FF00FF00", 0xFF00FF00u},
                                           ColourCase{"Prefixed", "0xff00ff00", 0xFF00FF00u},
                                           ColourCase{"LeadingBlanks", "  80102030", 0x80102030u},
                                           ColourCase{"StopsAtNonDigit", "12zz", 0x00000012u},
                                           ColourCase{"KeepsLow32Bits", "1FF00FF00", 0xFF00FF00u},
                                           ColourCase{"WordIsTransparent", "green", 0x00FFFFFFu},
                                           ColourCase{"EmptyIsTransparent", "", 0x00FFFFFFu}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ResultListSlots, ColourSlotRepaintsWithTheParsedColour)
{
    TextRows rows;
    rows.Fill(3);
    OpenList list(rows);
    list.SetSelection({0}, false);
    Quarvin::JuceQuarvinLib::DeclarativeUI::SSignalSlotEntry entry;
    ASSERT_TRUE(list.GetSlot("SetBgActiveColor", entry));
    // The slot entry holds the function itself, not a pointer to it as the signal entries do.
    boost::any_cast<std::function<void(const std::string&)>>(entry.value)("FF00FF00");
    juce::Image image(juce::Image::ARGB, 200, 80, true);
    juce::Graphics g(image);
    list.PaintSmartComponent(g);
    EXPECT_EQ(image.getPixelAt(195, YOf(0)).getARGB(), 0xFF00FF00u);
}

TEST(ResultListPaint, SelectedAndHoveredBandsUseTheirColours)
{
    JuceTestSupport::UseRepoResources();
    TextRows rows;
    rows.Fill(4);
    OpenList list(rows);
    // Row 1 is selected and row 3 hovered, which leaves row 2 between them as a plain one to
    // compare with.
    list.SetSelection({1}, false);
    list.HoverAt(YOf(3));
    juce::Image image(juce::Image::ARGB, 200, 5 * kRowH, true);
    {
        // The Graphics object ends before the pixels are read, so its drawing is complete by then.
        juce::Graphics g(image);
        list.PaintSmartComponent(g);
    }
    const auto style = TestStyle();
    // Right edge: no text reaches it.
    EXPECT_EQ(image.getPixelAt(195, YOf(1)), style.bgActiveColour);
    EXPECT_EQ(image.getPixelAt(195, YOf(3)), style.bgHoverColour);
    EXPECT_NE(image.getPixelAt(195, YOf(2)), style.bgActiveColour);
    EXPECT_NE(image.getPixelAt(195, YOf(2)), style.bgHoverColour);
    // The selected row's text is drawn on its band.
    bool ink = false;
    // Scans the left 60 pixels over the height of row 1, y 20 to 39. A pixel that differs from the
    // band colour must be text.
    for (int x = 0; x < 60 && !ink; ++x)
        for (int y = kRowH; y < 2 * kRowH && !ink; ++y)
            ink = image.getPixelAt(x, y) != style.bgActiveColour;
    EXPECT_TRUE(ink);
}

TEST(ResultListHover, OverflowingTextWaitsMovesAndComesBack)
{
    JuceTestSupport::UseRepoResources();
    TextRows rows;
    rows.Fill(3);
    rows.SetFirst(1, "A first cell far too long to fit in half of two hundred pixels");
    OpenList list(rows);
    list.mScrollOverflowingText = true;
    Recorder recorder;
    list.AddListener(&recorder);
    list.HoverAt(YOf(1));
    ASSERT_TRUE(list.isTimerRunning(ResultList::kScrollTextTimer));
    EXPECT_EQ(recorder.hovered, std::vector<int>{1});
    // Moving within the row does nothing more.
    list.HoverAt(YOf(1) + 3);
    EXPECT_EQ(recorder.hovered.size(), 1u);

    // An empty offset list counts as not moved; index 0 is the first column, whose text is too
    // long for its 100 pixels.
    const auto offset = [&] { return list.GetScrollOffsets().empty() ? 0 : list.GetScrollOffsets()[0]; };
    int ticks = 0;
    // 17 ticks of 30 ms: the text must still stand at its start throughout this first half second.
    for (; ticks * 30 < 500; ++ticks)
        list.timerCallback(ResultList::kScrollTextTimer);
    EXPECT_EQ(offset(), 0);
    int smallest = 0;
    // The smallest offset is kept because the text comes back, so the offset after the last tick
    // may be near 0 again. Negative means moved to the left.
    for (int i = 0; i < 400; ++i)
    {
        list.timerCallback(ResultList::kScrollTextTimer);
        smallest = std::min(smallest, offset());
    }
    EXPECT_LT(smallest, -20);
    list.mouseExit(WidgetTests::MouseAt(list, {5.0f, 5.0f}));
    // Leaving the list puts the text back at once and reports row -1, meaning no row is hovered.
    EXPECT_EQ(offset(), 0);
    EXPECT_EQ(recorder.hovered.back(), -1);
    list.RemoveListener(&recorder);
}

}  // namespace

namespace
{

// A list inside a drag container that records the rows it was asked to drag.
class DragList : public OpenList
{
public:
    using OpenList::OpenList;
    // Notes the request instead of starting a real drag, which needs a live mouse. The rows are
    // copied here, while the drag is being set up.
    void StartRowsDrag(juce::DragAndDropContainer&, const juce::Image&, juce::Point<int> offset) override
    {
        started = true;
        dragged = mDraggedRows;
        imageOffset = offset;
    }
    using ResultList::mDragEnabled;
    bool started = false;
    std::vector<int> dragged;
    juce::Point<int> imageOffset;
};

// A component that is also a drag container, so the list finds one among its parents.
struct DragHost : juce::Component, juce::DragAndDropContainer
{
};

struct DragCase
{
    const char* name;
    int downY;
    int nowY;
    std::vector<int> dragged;  // empty: no drag starts
};

class ResultListDrag : public ::testing::TestWithParam<DragCase>
{
protected:
    void SetUp() override
    {
        JuceTestSupport::UseRepoResources();
        rows.Fill(6);
    }
    TextRows rows;
};

TEST_P(ResultListDrag, DragsTheRowUnderThePointer)
{
    const auto& c = GetParam();
    // Declared before the list, so the list is destroyed first and leaves its parent while that
    // still exists.
    DragHost host;
    DragList list(rows);
    list.mDragEnabled = true;
    host.addAndMakeVisible(list);
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    // The pointer position comes first and the press position later; x is 10 in both, so the
    // distance is purely vertical.
    const juce::MouseEvent drag(source, {10.0f, static_cast<float>(c.nowY)}, juce::ModifierKeys::leftButtonModifier,
                                1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &list, &list, now,
                                {10.0f, static_cast<float>(c.downY)}, now, 1, false);
    list.mouseDrag(drag);
    EXPECT_EQ(list.started, !c.dragged.empty());
    EXPECT_EQ(list.dragged, c.dragged);
    // The offset is (-10, -10) for each started drag, even with the pointer at y 58, which is 18
    // below its row's top: it does not follow the pointer's place in the row.
    if (list.started)
        EXPECT_EQ(list.imageOffset, juce::Point<int>(-10, kRowH / 2 - kRowH));
    // The release that ends a started drag is no click; one after no drag is.
    Recorder recorder;
    list.AddListener(&recorder);
    // With double clicks off a click is reported at once, so the count below needs no timer.
    list.mDoubleClickEnabled = false;
    list.RecordClick(10, YOf(3), false, false, false);
    EXPECT_EQ(recorder.clicks.size(), list.started ? 0u : 1u);
    list.RemoveListener(&recorder);
}

// A move of 8 pixels starts a drag and one of 6 does not; y 36 is still in row 1, so distance
// alone decides there. The dragged row is the one under the pointer now, not the pressed one, so a
// press on the blank row can still drag row 2. With no row under the pointer no drag starts.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResultListDrag,
    ::testing::Values(DragCase{"PointerOverAnotherRow", YOf(1), YOf(4), {4}},
                      DragCase{"PointerOverThePressedRow", YOf(2), YOf(2) + 8, {2}},
                      DragCase{"PointerBelowTheRows", YOf(2), 5000, {}},
                      DragCase{"PointerAboveTheRows", YOf(0), -40, {}},
                      DragCase{"PressOnTheBlankRow", YOf(6), YOf(2), {2}},
                      DragCase{"BelowTheThreshold", YOf(1), YOf(1) + 6, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// In a scrolling view only the rows the view shows are painted, from the row
// above the view to the one below it. A view that reaches past the rows (the
// model shrank since the list was laid out) paints none.
struct ViewCase
{
    const char* name;
    int scrollRows;
    int rowsAtPaint;
    int first;
    // One past the last painted row; first equal to end means that nothing is painted.
    int end;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ViewCase. Without it the parameter would be printed as raw bytes, pointer included.
void PrintTo(const ViewCase& c, std::ostream* out)
{
    *out << c.name;
}

class ResultListInAView : public ::testing::TestWithParam<ViewCase>
{
};

TEST_P(ResultListInAView, PaintsTheRowsTheViewShows)
{
    JuceTestSupport::UseRepoResources();
    const auto& c = GetParam();
    TextRows rows;
    rows.Fill(10);
    ZoomableComponent view{"View", "List", "", false, false, false, false, false};
    // The view is three rows high, 60 pixels, against a list of 11 * 20 = 220.
    view.setBounds(0, 0, 200, 3 * kRowH);
    auto* list = new OpenList(rows);
    view.AddRelativeChild(list);
    list->setVisible(true);
    view.UpdateAfterChildrenLoading();
    view.UpdateLayout();
    list->RowsChanged();
    // These asserts and the ones on height and position fix the starting point; if one fails, the
    // visible rows computed below mean nothing.
    ASSERT_EQ(list->GetZoomableParent(), &view);
    ASSERT_EQ(list->GetRowHeight(), kRowH);
    // The rows and the blank row under them.
    ASSERT_EQ(list->getHeight(), (10 + list->mExtraRows) * kRowH);
    view.SetViewPosition(0, c.scrollRows * kRowH);
    ASSERT_EQ(view.GetViewArea().getY(), c.scrollRows * kRowH);
    // Changed after scrolling and without RowsChanged, so the list keeps its height and position
    // while the model may already be shorter.
    rows.Fill(c.rowsAtPaint);
    std::vector<int> all(static_cast<std::size_t>(c.rowsAtPaint));
    std::iota(all.begin(), all.end(), 0);
    // Selecting all the rows gives every painted one the active band, which is how the loop below
    // tells painted rows from skipped ones.
    list->SetSelection(all, false);
    EXPECT_EQ(list->GetFirstVisibleRow(), c.first);
    EXPECT_EQ(list->GetLastVisibleRow(), c.end);

    // Covers the full list and not just the view, so that a row painted outside the visible range
    // would show.
    juce::Image image(juce::Image::ARGB, list->getWidth(), list->getHeight(), true);
    {
        juce::Graphics g(image);
        list->PaintSmartComponent(g);
    }
    for (int row = 0; row < c.rowsAtPaint; ++row)
        EXPECT_EQ(image.getPixelAt(195, YOf(row)) == TestStyle().bgActiveColour, row >= c.first && row < c.end)
            << "row " << row;
}

// Scrolled by 4 rows, the view covers y 80 to 140, rows 4 to 6; one row above is added, so 3 up to
// but not including 7. At the top there is no row above, and at the bottom the end is cut to the
// 10 rows. With 4 rows left and the view starting at row 7, both ends are 0.
INSTANTIATE_TEST_SUITE_P(Cases, ResultListInAView,
                         ::testing::Values(ViewCase{"AtTheTop", 0, 10, 0, 3}, ViewCase{"Scrolled", 4, 10, 3, 7},
                                           ViewCase{"AtTheBottom", 8, 10, 7, 10},
                                           ViewCase{"PastTheRows", 7, 4, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
