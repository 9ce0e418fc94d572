// The stack of rows under the playlist editor: the companion lookup once the
// interface is built, the layout and separators at a scale, the selection a
// click makes, the count of dragged presets, the playlist filter, the drag
// start and its picture, and the rebuild.

#include "Playlists/PlaylistViewBase.h"

#include "JuceTestEnvironment.h"
#include "Widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Quarvin::JuceQuarvinLib::Playlists
{
namespace
{

using DeclarativeUI::SmartComponent;

// Drives the base view through a small subclass that supplies a settable scale and records the
// callbacks it receives. The tests fill it with header and preset rows, numbered together from 0,
// send it made-up mouse events, and read back bounds, visibility, selection and painted pixels. A
// rebuild clears the rows, adds the new ones and applies the filter last. The final test also
// needs a desktop window and JUCE's global mouse state, because keeping a row alive depends on the
// pointer and a held button.
class View : public PlaylistViewBase
{
public:
    explicit View(const std::string& companion = {}) : PlaylistViewBase("view")
    {
        // Only the name is stored here; the component itself is looked up in
        // InitAfterAllGUILoaded.
        mMinHeightComponentName = companion;
    }
    std::string GetDragDescription() const override { return "TEST_DRAG"; }
    std::vector<PresetData> GetDraggedPresets() override { return {}; }
    // The count tells a test whether a drag really began, since the view clears the old presets at
    // that moment.
    void ClearDraggedPresets() override { ++mCleared; }
    float GetGlobalScale() override { return mScale; }
    void OnRowClicked(int row, const juce::ModifierKeys&) override { mClicked.push_back(row); }
    // The base hands over the component, so it is turned back into a row number that the cases can
    // compare.
    void OnRowPopupMenu(juce::Component* row, const juce::ModifierKeys&) override { mPopups.push_back(IndexOfRow(row)); }

    // One header per count, followed by that many presets.
    void Build(const std::vector<int>& counts)
    {
        // {2, 1} becomes header, preset, preset, header, preset. The second argument of AddRow
        // marks a header.
        ClearRows();
        for (int count : counts)
        {
            AddRow(std::make_unique<Row>("header", false), true);
            for (int i = 0; i < count; ++i)
                AddRow(std::make_unique<Row>("preset", false), false);
        }
        // Comes after all rows are in; the tests read positions and heights straight after Build,
        // without a layout call of their own.
        ApplyPlaylistFilter();
    }
    void Click(int row, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        // Calls the handler directly with the row as sender, so no window or message loop is
        // needed.
        onSmartComponentClicked(GetRow(row), WidgetTests::MouseAt(*GetRow(row), {5.f, 5.f}, mods));
    }
    std::set<int> Selected() const { return GetSelection().Rows(); }

    float mScale = 1.f;
    int mCleared = 0;
    std::vector<int> mClicked;
    std::vector<int> mPopups;
};

// root
// +-- "top"
// |   +-- "middle"
// |       +-- "deep"
// +-- "other"
std::unique_ptr<SmartComponent> MakeTree()
{
    // Children are passed to their parents as raw pointers and not deleted here; only the root is
    // held by the caller.
    auto root = std::make_unique<SmartComponent>("root");
    auto* top = new SmartComponent("top");
    auto* middle = new SmartComponent("middle");
    middle->AddRelativeChild(new SmartComponent("deep"));
    top->AddRelativeChild(middle);
    root->AddRelativeChild(top);
    root->AddRelativeChild(new SmartComponent("other"));
    return root;
}

struct LookupCase
{
    const char* companion;
    const char* expected;  // null: no companion
};

class PlaylistViewBaseLookup : public ::testing::TestWithParam<LookupCase>
{
};

TEST_P(PlaylistViewBaseLookup, FindsTheNamedComponentBelowTheRoot)
{
    const LookupCase& c = GetParam();
    auto root = MakeTree();
    View view(c.companion);
    view.InitAfterAllGUILoaded(root.get());
    if (c.expected == nullptr)
        EXPECT_EQ(view.GetMinHeightComponent(), nullptr);
    else
    {
        // Stops the test here on null, since the next line dereferences the pointer.
        ASSERT_NE(view.GetMinHeightComponent(), nullptr);
        EXPECT_EQ(view.GetMinHeightComponent()->getName().toStdString(), c.expected);
        // Comparing pointers shows that it is the component in this tree, not merely one of the
        // same name.
        EXPECT_EQ(view.GetMinHeightComponent(), root->FindChild(c.expected, true));
    }
}

INSTANTIATE_TEST_SUITE_P(Companions, PlaylistViewBaseLookup,
                         ::testing::Values(LookupCase{"other", "other"}, LookupCase{"middle", "middle"},
                                           LookupCase{"deep", "deep"}, LookupCase{"missing", nullptr},
                                           LookupCase{"", nullptr}));

TEST(PlaylistViewBase, ForgetsACompanionThatALaterInterfaceLacks)
{
    auto first = MakeTree();
    View view("deep");
    view.InitAfterAllGUILoaded(first.get());
    ASSERT_NE(view.GetMinHeightComponent(), nullptr);

    // Has the same root name but no children, so the earlier companion must be dropped rather than
    // kept as a stale pointer.
    SmartComponent bare("root");
    view.InitAfterAllGUILoaded(&bare);
    EXPECT_EQ(view.GetMinHeightComponent(), nullptr);

    // Finds the companion again first; otherwise the check after the null root would pass merely
    // because it was already null.
    view.InitAfterAllGUILoaded(first.get());
    view.InitAfterAllGUILoaded(nullptr);
    EXPECT_EQ(view.GetMinHeightComponent(), nullptr);
}

TEST(PlaylistViewBase, AnUnnamedChildDoesNotPassForAnUnnamedCompanion)
{
    SmartComponent root("root");
    // An empty companion name means none, yet a plain search by name would match this child.
    root.AddRelativeChild(new SmartComponent(""));
    View view("");
    view.InitAfterAllGUILoaded(&root);
    EXPECT_EQ(view.GetMinHeightComponent(), nullptr);
}

// ---- layout

struct LayoutCase
{
    float scale;
    int offsetX;
    int rowX;
    int rowHeight;
    int headerGap;
    int separator;
};

class PlaylistViewBaseLayout : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P(PlaylistViewBaseLayout, RowsStackBelowEachOtherWithAGapBeforeEachLaterPlaylist)
{
    const LayoutCase& c = GetParam();
    View view;
    // Scale, indent and colour are set before Build, because Build lays the rows out with them.
    view.mScale = c.scale;
    view.mChildrenOffsetX = c.offsetX;
    view.mSeparatorColour = juce::Colours::red;
    view.setBounds(0, 0, 400, 10);
    view.Build({2, 1});
    ASSERT_EQ(view.GetNumberOfRows(), 5);
    EXPECT_EQ(view.GetPresetCounts(), (std::vector<uint64_t>{2, 1}));
    const int h = c.rowHeight;
    // Only the second header gets the gap. At scale 1 the rows start at 0, 87, 174, 353 (3 * 87 +
    // 92) and 440, and the view ends at 527.
    const int expectedY[] = {0, h, 2 * h, 3 * h + c.headerGap, 4 * h + c.headerGap};
    for (int i = 0; i < 5; ++i)
    {
        const juce::Rectangle<int> bounds = view.GetRow(i)->getBounds();
        EXPECT_EQ(bounds, juce::Rectangle<int>(c.rowX, expectedY[i], 400 - c.rowX, h)) << "row " << i;
    }
    EXPECT_EQ(view.getHeight(), 5 * h + c.headerGap);
    // Headers are set in a larger font than presets.
    EXPECT_NEAR(view.GetRow(0)->GetFont().getHeight(), view.GetRow(1)->GetFont().getHeight() * 1.3f, 0.01f);

    // The separators: at each row's bottom, from the indent on, as thick as the scale.
    juce::Image image(juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
    juce::Graphics g(image);
    // Painted alone onto a clear image, so a red pixel can only come from a separator and not from
    // a row.
    view.PaintOverlay(g);
    const int bottom = view.GetRow(1)->getBottom();
    EXPECT_EQ(image.getPixelAt(c.rowX + 1, bottom - 1), juce::Colours::red);
    // getBottom is one past the row's last pixel. With a thickness of 2 the line covers bottom - 1
    // and bottom - 2, and bottom - 3 must be free; with 1 this is the same pixel as above.
    EXPECT_EQ(image.getPixelAt(c.rowX + 1, bottom - c.separator), juce::Colours::red);
    EXPECT_NE(image.getPixelAt(c.rowX + 1, bottom - c.separator - 1), juce::Colours::red);
    // Without an indent the column to the left would lie outside the image.
    if (c.rowX > 0)
    {
        EXPECT_NE(image.getPixelAt(c.rowX - 1, bottom - 1), juce::Colours::red);
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, PlaylistViewBaseLayout,
                         ::testing::Values(LayoutCase{1.f, 0, 0, 87, 92, 1}, LayoutCase{2.f, 20, 40, 174, 184, 2},
                                           LayoutCase{0.5f, 10, 5, 43, 46, 1}));

TEST(PlaylistViewBase, AnEmptyViewIsTenHighOrAsHighAsItsCompanion)
{
    View view("companion");
    view.setBounds(0, 0, 200, 300);
    // The companion is named but not looked up yet, so the view falls from 300 to its own minimum.
    view.Build({});
    EXPECT_EQ(view.getHeight(), 10);

    SmartComponent root("root");
    auto* companion = new SmartComponent("companion");
    root.AddRelativeChild(companion);
    companion->setSize(50, 120);
    view.InitAfterAllGUILoaded(&root);
    // Asks for the layout explicitly, so that the new companion's 120 pixels are taken into
    // account.
    view.UpdateLayout();
    EXPECT_EQ(view.getHeight(), 120);
    // Rows taller than the companion win.
    view.Build({1});
    // A header and one preset make 174, more than the companion's 120.
    EXPECT_EQ(view.getHeight(), 2 * 87);
}

// ---- selection

struct ClickStep
{
    int row;
    bool shift;
    bool command;
    bool popup;
};

struct ViewSelectionCase
{
    const char* name;
    std::vector<ClickStep> clicks;
    std::set<int> selected;
    int anchor;
    std::vector<int> clicked;  // rows reported as plain clicks
    std::vector<int> popups;
};

class PlaylistViewBaseSelection : public ::testing::TestWithParam<ViewSelectionCase>
{
};

// Rows: 0 header, 1..3 presets, 4 header, 5..6 presets.
TEST_P(PlaylistViewBaseSelection, ClicksSelectAsInLists)
{
    const ViewSelectionCase& c = GetParam();
    View view;
    view.setBounds(0, 0, 300, 10);
    view.Build({3, 2});
    for (const ClickStep& step : c.clicks)
    {
        int raw = juce::ModifierKeys::leftButtonModifier;
        if (step.shift)
            raw |= juce::ModifierKeys::shiftModifier;
        if (step.command)
            raw |= juce::ModifierKeys::commandModifier;
        // Swaps the left button for the right one but keeps shift and command.
        if (step.popup)
            raw = juce::ModifierKeys::rightButtonModifier | (raw & ~juce::ModifierKeys::leftButtonModifier);
        view.Click(step.row, juce::ModifierKeys(raw));
    }
    EXPECT_EQ(view.Selected(), c.selected);
    EXPECT_EQ(view.GetSelection().Anchor(), c.anchor);
    EXPECT_EQ(view.mClicked, c.clicked);
    EXPECT_EQ(view.mPopups, c.popups);
    // Selected rows take the hover colour as background, the others the view's.
    for (int row = 0; row < view.GetNumberOfRows(); ++row)
        EXPECT_EQ(juce::Colour(view.GetRow(row)->GetLook().mBackground) == view.mItemHoverColour,
                  c.selected.count(row) != 0)
            << "row " << row;
}

// A range takes in the headers it crosses: shift from 5 to 2 selects header 4 too, and only the
// plain click on 5 is reported. With command and shift the range from anchor 5 to 6 is added while
// 1 stays, giving {1, 5, 6}. Right clicks are reported as popups and not as clicks, even when they
// change the selection.
INSTANTIATE_TEST_SUITE_P(
    Clicks, PlaylistViewBaseSelection,
    ::testing::Values(
        ViewSelectionCase{"PlainClickOnAPreset", {{2, false, false, false}}, {2}, 2, {2}, {}},
        ViewSelectionCase{"PlainClickOnAHeaderSelectsWithoutReporting", {{4, false, false, false}}, {4}, 4, {}, {}},
        ViewSelectionCase{"ShiftWithoutAnchorIsAPlainClick", {{3, true, false, false}}, {3}, 3, {3}, {}},
        ViewSelectionCase{"ShiftFromFiveToTwo", {{5, false, false, false}, {2, true, false, false}}, {2, 3, 4, 5}, 2, {5},
                      {}},
        ViewSelectionCase{"CommandAddsAndRemoves",
                      {{1, false, false, false}, {3, false, true, false}, {1, false, true, false}},
                      {3},
                      -1,
                      {1},
                      {}},
        ViewSelectionCase{"CommandShiftExtends",
                      {{1, false, false, false}, {5, false, true, false}, {6, true, true, false}},
                      {1, 5, 6},
                      6,
                      {1},
                      {}},
        ViewSelectionCase{"RightClickInsideASelectionKeepsIt",
                      {{1, false, false, false}, {3, true, false, false}, {2, false, false, true}},
                      {1, 2, 3},
                      2,
                      {1},
                      {2}},
        ViewSelectionCase{"RightClickOutsideSelectsThatRow",
                      {{1, false, false, false}, {5, false, false, true}},
                      {5},
                      5,
                      {1},
                      {5}}),
    [](const ::testing::TestParamInfo<ViewSelectionCase>& info) { return std::string(info.param.name); });

TEST(PlaylistViewBase, SelectedPresetsLeaveHeadersOut)
{
    View view;
    view.setBounds(0, 0, 300, 10);
    view.Build({3, 0, 2});  // 0 h, 1-3 p, 4 h, 5 h, 6-7 p
    view.Click(0);
    // Leaves out row 2 only. With row 0 that makes seven selected rows: headers 0, 4 and 5, and
    // presets 1, 3, 6 and 7.
    for (int row : {1, 3, 4, 5, 6, 7})
        view.Click(row, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier));
    EXPECT_EQ(view.Selected().size(), 7u);
    EXPECT_EQ(view.GetNumberOfSelectedPresets(), 4);
    // GetDraggedPresets returns nothing in this subclass, so the count has to come from the
    // selection.
    EXPECT_EQ(view.GetNumberOfDraggedPresets(), 4);
}

TEST(PlaylistViewBase, ResetSelectionClearsQuietlyExceptWhileTelling)
{
    View view;
    view.setBounds(0, 0, 300, 10);
    view.Build({2});
    // Signal and slot exist only once registered by name; the lookup below relies on it.
    ASSERT_TRUE(view.RegisterSignalImpl("SelectionChanged"));
    ASSERT_TRUE(view.RegisterSlotImpl("ResetSelection"));
    int told = 0;
    DeclarativeUI::SSignalSlotEntry entry;
    ASSERT_TRUE(view.GetSignal("SelectionChanged", entry));
    // The entry holds a pointer to the signal, and the cast throws unless the signature matches
    // exactly.
    auto* signal = boost::any_cast<boost::signals2::signal<void(int)>*>(entry.value);
    // A listener that resets while it is told: ignored.
    signal->connect([&](int) {
        ++told;
        // Were this reset obeyed, the row just clicked would be deselected before the click had
        // finished.
        view.ResetSelection();
    });
    view.Click(1);
    EXPECT_EQ(view.Selected(), std::set<int>{1});
    EXPECT_EQ(told, 1);
    // The same call outside the signal clears rows and anchor, and emits nothing: told stays at 1.
    view.ResetSelection();
    EXPECT_TRUE(view.Selected().empty());
    EXPECT_EQ(view.GetSelection().Anchor(), -1);
    EXPECT_EQ(told, 1);
}

// ---- filter

TEST(PlaylistViewBase, TheFilterShowsOnePlaylistsPresetsOnly)
{
    View view;
    view.setBounds(0, 0, 300, 10);
    view.Build({2, 1});
    view.SetPlaylistFilter(-1);
    for (int row = 0; row < 5; ++row)
        EXPECT_TRUE(view.GetRow(row)->isVisible());
    // There are only playlists 0 and 1; an index beyond them filters nothing, just like -1.
    view.SetPlaylistFilter(7);
    for (int row = 0; row < 5; ++row)
        EXPECT_TRUE(view.GetRow(row)->isVisible());

    // Row 4 is the only preset of playlist 1. That playlist's own header, row 3, is hidden as
    // well.
    view.SetPlaylistFilter(1);
    const bool expected[] = {false, false, false, false, true};
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(view.GetRow(row)->isVisible(), expected[row]) << "row " << row;
    // Only the shown row is laid out, at the top.
    EXPECT_EQ(view.GetRow(4)->getY(), 0);
    // Hidden rows add neither their height nor a gap, so one row of 87 remains.
    EXPECT_EQ(view.getHeight(), 87);
}

// Two playlists by name, two presets each, as the editor rebuilds them.
void BuildNamed(View& view)
{
    view.ClearRows();
    for (const char* name : {"Warm Up", "Main Set"})
    {
        auto header = std::make_unique<View::Row>("header", false);
        // Set before AddRow, because the move below leaves the local pointer empty.
        header->SetText(name);
        view.AddRow(std::move(header), true);
        for (int i = 0; i < 2; ++i)
            view.AddRow(std::make_unique<View::Row>("preset", false), false);
    }
    view.ApplyPlaylistFilter();
}

// What a click on a header's arrow does: the button toggles, then tells.
void ClickArrow(View& view, int row)
{
    juce::Button* arrow = view.GetRow(row)->GetExpandButton();
    // On failure this leaves only the helper; the calling test goes on.
    ASSERT_NE(arrow, nullptr);
    // Toggled without a notification, which would itself call onClick and run the handler twice.
    arrow->setToggleState(!arrow->getToggleState(), juce::dontSendNotification);
    arrow->onClick();
}

TEST(PlaylistViewBase, AHeadersArrowFoldsItsPresetsAndTheFoldOutlivesARebuild)
{
    View view;
    view.setBounds(0, 0, 300, 10);
    BuildNamed(view);
    EXPECT_TRUE(view.GetRow(0)->GetExpandButton()->getToggleState()) << "open, with its open arrow";

    ClickArrow(view, 0);
    // The folded playlist keeps its header, row 0, and hides only rows 1 and 2.
    const bool folded[] = {true, false, false, true, true, true};
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(view.GetRow(row)->isVisible(), folded[row]) << "row " << row;
    // The second header follows the first one's 87 pixels and the gap of 92, at 179; with the
    // presets open it would be at 353.
    EXPECT_EQ(view.GetRow(3)->getY(), 87 + 92) << "the next playlist moves up";

    BuildNamed(view);
    // This header is a new row object, so the fold must have been kept outside the rows that were
    // cleared.
    EXPECT_FALSE(view.GetRow(0)->GetExpandButton()->getToggleState());
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(view.GetRow(row)->isVisible(), folded[row]) << "row " << row << " after the rebuild";

    ClickArrow(view, 0);
    for (int row = 0; row < 6; ++row)
        EXPECT_TRUE(view.GetRow(row)->isVisible()) << "row " << row;
}

// ---- drag

class DragRoot : public juce::Component, public juce::DragAndDropContainer
{
};

juce::MouseEvent DragEvent(juce::Component& row, juce::Point<float> down, juce::Point<float> now,
                           juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto time = juce::Time::getCurrentTime();
    // The last argument says that the mouse was dragged, whatever the distance. A short move can
    // therefore only be ignored because the view measures from down to now itself.
    return juce::MouseEvent(source, now, mods, 1.f, 0.f, 0.f, 0.f, 0.f, &row, &row, time, down, time, 1, true);
}

TEST(PlaylistViewBase, ADragOfSevenPixelsTakesTheRowAndClearsTheDraggedPresets)
{
    DragRoot root;
    View view;
    // The drag needs a container among the view's parents, which this root provides.
    root.addAndMakeVisible(view);
    root.setBounds(0, 0, 300, 800);
    view.setBounds(0, 0, 300, 10);
    view.Build({3});
    view.Click(1);
    view.Click(2, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier));

    // Six pixels: still a click.
    view.onSmartComponentMouseDrag(view.GetRow(3), DragEvent(*view.GetRow(3), {5, 5}, {11, 5}));
    EXPECT_EQ(view.mCleared, 0);
    EXPECT_EQ(view.Selected(), (std::set<int>{1, 2}));

    // An unselected row dragged without command is dragged alone.
    view.onSmartComponentMouseDrag(view.GetRow(3), DragEvent(*view.GetRow(3), {5, 5}, {5, 12}));
    EXPECT_EQ(view.mCleared, 1);
    // Row 3 replaces the selected rows 1 and 2 instead of joining them; the move from 5 to 12 is
    // just the seven pixels needed.
    EXPECT_EQ(view.Selected(), std::set<int>{3});
    EXPECT_EQ(view.GetSelection().Anchor(), 3);

    // With command it joins the selection.
    view.Click(1);
    const auto command =
        juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier);
    // Row 1 is the only one selected before this, so {1, 2} shows that the dragged row was added.
    view.onSmartComponentMouseDrag(view.GetRow(2), DragEvent(*view.GetRow(2), {5, 5}, {5, 20}, command));
    EXPECT_EQ(view.Selected(), (std::set<int>{1, 2}));

    // Without a drag container nothing starts.
    View alone;
    alone.setBounds(0, 0, 300, 10);
    alone.Build({1});
    alone.onSmartComponentMouseDrag(alone.GetRow(1), DragEvent(*alone.GetRow(1), {5, 5}, {5, 30}));
    // The move of 25 pixels is long enough, yet without a container both the selection and the
    // dragged presets stay untouched.
    EXPECT_EQ(alone.mCleared, 0);
    EXPECT_TRUE(alone.Selected().empty());
}

TEST(PlaylistViewBase, TheDragPictureStacksTheSelectedRowsFaded)
{
    View view;
    view.setBounds(0, 0, 300, 10);
    view.Build({3});
    for (int row = 0; row < view.GetNumberOfRows(); ++row)
    {
        Browser::EditableButtonLook look = view.GetRow(row)->GetLook();
        // Set before the clicks, which give the selected rows the hover colour; set afterwards,
        // white would replace it.
        look.mBackground = look.mBackgroundOn = juce::Colours::white.getARGB();
        look.mCornerSize = 0.f;
        view.GetRow(row)->SetLook(look);
    }
    view.Click(1);
    view.Click(3, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier));
    int offset = -1;
    const juce::Image image = view.MakeDragImage(3, offset);
    ASSERT_TRUE(image.isValid());
    EXPECT_EQ(image.getWidth(), 300);
    // Only rows 1 and 3 are drawn, closed up without a space for row 2.
    EXPECT_EQ(image.getHeight(), 2 * 87);
    // Where the grabbed row 3 starts in the picture: below the 87 pixels of row 1.
    EXPECT_EQ(offset, 87);
    // The rows' own painting (the hover colour of a selected row), at 70 % alpha.
    const juce::Colour pixel = image.getPixelAt(150, 87 + 2);
    EXPECT_NEAR(pixel.getFloatAlpha(), 0.7f, 0.02f);
    // Premultiplied pixels round by a step or two.
    EXPECT_NEAR(pixel.getRed(), view.mItemHoverColour.getRed(), 2);
    EXPECT_NEAR(pixel.getGreen(), view.mItemHoverColour.getGreen(), 2);
    EXPECT_NEAR(pixel.getBlue(), view.mItemHoverColour.getBlue(), 2);
    int none = -1;
    // A view with nothing selected gives no picture.
    EXPECT_FALSE(View().MakeDragImage(0, none).isValid());
}

TEST(PlaylistViewBase, ARebuildWithoutAHeldButtonDeletesEveryRow)
{
    View view;
    view.setBounds(0, 0, 300, 10);
    view.Build({2});
    view.Click(1);
    // Becomes null when the row is deleted, so the check after the rebuild does not touch freed
    // memory.
    juce::Component::SafePointer<juce::Component> row(view.GetRow(1));
    view.Build({1});
    EXPECT_EQ(row.getComponent(), nullptr);
    EXPECT_EQ(view.GetDraggedRow(), nullptr);
    EXPECT_TRUE(view.Selected().empty());
    EXPECT_EQ(view.GetSelection().Anchor(), -1);
    // One header and one preset: the old rows are gone from the component tree too, not just from
    // the row list.
    EXPECT_EQ(view.getNumChildComponents(), 2);
}

TEST(PlaylistViewBase, ARowHeldUnderThePressedMouseOutlivesTheRebuild)
{
    View view;
    view.setBounds(100, 100, 300, 10);
    view.Build({2});
    // Gives the view a window of its own, whose peer can be handed mouse events.
    view.addToDesktop(0);
    view.setVisible(true);
    ASSERT_NE(view.getPeer(), nullptr);
    // The pointer moves over the row, as the window system would tell it.
    const juce::Point<float> centre = view.GetRow(1)->getBounds().getCentre().toFloat();
    view.getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, centre, juce::ModifierKeys(),
                                     juce::MouseInputSource::defaultPressure,
                                     juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
    // The rest of the test means something only if JUCE really sees the pointer over this row.
    ASSERT_EQ(juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse(), view.GetRow(1));
    juce::Component::SafePointer<juce::Component> held(view.GetRow(1));
    const juce::ModifierKeys before = juce::ModifierKeys::currentModifiers;
    // Stands in for a pressed left button; the rebuild then has to keep the row under the pointer.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
    view.Build({1});
    EXPECT_EQ(view.GetDraggedRow(), held.getComponent());
    ASSERT_NE(held.getComponent(), nullptr);
    // The kept row is hidden and no longer counts as a row: the rebuilt list holds just its new
    // header and preset.
    EXPECT_FALSE(held->isVisible());
    EXPECT_EQ(view.GetNumberOfRows(), 2);
    // Still held: a second rebuild keeps the same row.
    view.Build({1});
    EXPECT_EQ(view.GetDraggedRow(), held.getComponent());
    // Released: the next rebuild lets it go.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    // With no button down nothing needs the old row any more, so this rebuild deletes it.
    view.Build({1});
    EXPECT_EQ(held.getComponent(), nullptr);
    EXPECT_EQ(view.GetDraggedRow(), nullptr);
    // The modifiers are static and shared by the whole process, so later tests would otherwise see
    // the changed value.
    juce::ModifierKeys::currentModifiers = before;
    view.removeFromDesktop();
}

} // namespace
} // namespace Quarvin::JuceQuarvinLib::Playlists
