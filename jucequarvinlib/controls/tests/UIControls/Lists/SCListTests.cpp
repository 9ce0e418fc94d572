// Items found by name, selection by clicks and keys, and their colours.
#include "UIControls/Lists/SCList.h"

#include "UIControls/ControlsTestSupport.h"
#include "Widgets/WidgetTestSupport.h"
#include "Support/ErrorLogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
// The file's own names: its unity batch holds other test files.
namespace SCListTestsLocal
{

namespace
{

using namespace ControlsTests;
using namespace Quarvin::JuceQuarvinLib::Controls;

// The two background colours the tests expect, as ARGB words: this one for a selected item, the
// next for an unselected one. They must agree with the colours that the list built from
// lists_gui.xml gives its items.
constexpr uint32_t kActive = 0xFF2060C0u;
constexpr uint32_t kPlain = 0xFF101010u;

// One row of the key table: the key pressed, the item current at that moment (-1 for none), the
// number of visible items and the index the key should lead to.
struct KeyCase
{
    const char* name;
    ESCListKey key;
    int current;
    int count;
    int expected;
};

class SCListKeys : public ::testing::TestWithParam<KeyCase>
{
};

// The target is worked out by a free function from three plain values, so these cases need no list
// and no interface.
TEST_P(SCListKeys, MovesWithinTheVisibleItems)
{
    const auto& c = GetParam();
    EXPECT_EQ(SCListKeyTarget(c.key, c.current, c.count), c.expected);
}

// A page is a tenth of the count with the fraction taken upwards: 25 items give 2.5, hence 3. From
// 23 that would reach 26 and is held at 24; from 2 it would reach -1 and is held at 0. With
// nothing selected, Up starts at the first item.
INSTANTIATE_TEST_SUITE_P(Cases, SCListKeys,
                         ::testing::Values(KeyCase{"UpWithNothingSelected", ESCListKey::Up, -1, 5, 0},
                                           KeyCase{"UpFromFirstStays", ESCListKey::Up, 0, 5, 0},
                                           KeyCase{"DownAtLastStays", ESCListKey::Down, 4, 5, 4},
                                           KeyCase{"PageDownMovesATenth", ESCListKey::PageDown, 0, 25, 3},
                                           KeyCase{"PageDownStopsAtLast", ESCListKey::PageDown, 23, 25, 24},
                                           KeyCase{"PageUpStopsAtFirst", ESCListKey::PageUp, 2, 25, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Builds the list from XML for each test and listens to its SCList_LastActive signal, so a test
// can compare the selection, the colours and what was emitted after the same click.
class SCListBuilt : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use the list
        // pointer without checking it again.
        ASSERT_TRUE(ui.Build("lists_gui.xml")) << ui.builder.GetLastError();
        list = ui.Find<SCList>("presets");
        ASSERT_NE(list, nullptr);
        SSignalSlotEntry entry;
        ASSERT_TRUE(list->GetSignal("SCList_LastActive", entry));
        // The entry holds a pointer to the signal. boost::any_cast wants the exact type and throws
        // on any other, so a changed signature in the list shows up here.
        boost::any_cast<boost::signals2::signal<void(const std::string&, int)>*>(entry.value)
            ->connect([this](const std::string& name, int index) {
                EXPECT_EQ(name, "presets");
                emitted.push_back(index);
            });
    }
    // The index must be that of an existing item: GetItem answers null past the end, and the
    // result is dereferenced here.
    uint32_t ColourOf(std::size_t index) const { return list->GetItem(index)->mBackgroundColour.getARGB(); }

    BuiltInterface ui;
    SCList* list = nullptr;
    // Indexes in the order they were emitted. Tests clear it after their preparing clicks, so that
    // what remains comes from the step under test.
    std::vector<int> emitted;
};

TEST_F(SCListBuilt, NumberedChildrenUpToTheFirstGap)
{
    EXPECT_EQ(list->GetItemCount(), 2u);
    EXPECT_EQ(list->GetVisibleCount(), 2);
    EXPECT_EQ(list->GetItem(2), nullptr);
}

TEST_F(SCListBuilt, PlainClickReplacesTheSelectionAndRestoresColours)
{
    list->ClickItem(list->GetItem(0), false, false);
    // The second flag is the command key and the third the shift key. A command click adds to the
    // selection, so both items are active now.
    list->ClickItem(list->GetItem(1), true, false);
    EXPECT_EQ(ColourOf(0), kActive);
    EXPECT_EQ(ColourOf(1), kActive);
    emitted.clear();
    // A plain click on an item that is already selected still drops the others: item 1 gets its
    // plain colour back and one signal carries index 0.
    list->ClickItem(list->GetItem(0), false, false);
    EXPECT_EQ(ColourOf(1), kPlain);
    EXPECT_EQ(ColourOf(0), kActive);
    EXPECT_EQ(emitted, std::vector<int>{0});
    EXPECT_EQ(list->GetSelection(), std::vector<int>{0});
}

TEST_F(SCListBuilt, CommandClickOnTheOnlySelectedItem)
{
    list->ClickItem(list->GetItem(1), false, false);
    list->SetAllowEmptySelection(false);
    // With an empty selection forbidden, the command click that would deselect the last item
    // leaves it selected.
    list->ClickItem(list->GetItem(1), true, false);
    EXPECT_EQ(list->GetSelection(), std::vector<int>{1});
    list->SetAllowEmptySelection(true);
    emitted.clear();
    // The same click once empty is allowed: the item goes back to its plain colour and the current
    // index to -1, but nothing is emitted, so listeners don't get a -1.
    list->ClickItem(list->GetItem(1), true, false);
    EXPECT_TRUE(list->GetSelection().empty());
    EXPECT_EQ(list->GetCurrentIndex(), -1);
    EXPECT_TRUE(emitted.empty());
    EXPECT_EQ(ColourOf(1), kPlain);
}

TEST_F(SCListBuilt, ShiftClickHighlightsTheRangeKeepingTheCurrent)
{
    list->ClickItem(list->GetItem(1), false, false);
    emitted.clear();
    // The range runs from the current item 1 back to the clicked item 0. Both are coloured, yet
    // the signal repeats 1, since a shift click extends the selection without moving the current
    // item.
    list->ClickItem(list->GetItem(0), false, true);
    EXPECT_EQ(emitted, std::vector<int>{1});
    EXPECT_EQ(list->GetCurrentIndex(), 1);
    EXPECT_EQ(ColourOf(0), kActive);
    EXPECT_EQ(ColourOf(1), kActive);
}

TEST_F(SCListBuilt, SlotSelectsPastTheEndAsLastAndZeroColourOnlyKeepsBookkeeping)
{
    SSignalSlotEntry entry;
    ASSERT_TRUE(list->GetSlot("SCList_UpdateLastActive", entry));
    // Unlike the signals, the slot is stored as a std::function by value. Index 7 in a list of two
    // is brought down to the last item, 1, and emitted like a click.
    boost::any_cast<std::function<void(int)>>(entry.value)(7);
    EXPECT_EQ(list->GetCurrentIndex(), 1);
    EXPECT_EQ(emitted, std::vector<int>{1});
    list->ClearSelection();
    // Zero as the active colour switches the recolouring off. Down from an empty selection still
    // makes item 0 current and emits it, while its background stays plain.
    list->SetActiveColour(0);
    list->Navigate(ESCListKey::Down);
    EXPECT_EQ(list->GetCurrentIndex(), 0);
    EXPECT_EQ(ColourOf(0), kPlain);
    EXPECT_EQ(emitted.back(), 0);
}

// The clean button of an item tells which item to clean and leaves the
// selection alone; the item itself still selects.
TEST_F(SCListBuilt, AClickOnAnItemsCleanChildAsksToCleanIt)
{
    // Names count items from 1 and signals from 0, so the clean button of presets_Item_1 must
    // report index 0.
    auto* clean = ui.Find<SmartComponent>("presets_Item_1_Clean");
    ASSERT_NE(clean, nullptr);
    ASSERT_EQ(clean->getParentComponent(), list->GetItem(0));
    std::vector<std::pair<std::string, int>> cleaned;
    SSignalSlotEntry entry;
    ASSERT_TRUE(list->GetSignal("SCList_CleanItem", entry));
    boost::any_cast<boost::signals2::signal<void(const std::string&, int)>*>(entry.value)->connect(
        [&cleaned](const std::string& name, int index) { cleaned.emplace_back(name, index); });
    const auto at = WidgetTests::MouseAt(*clean, {8.0f, 8.0f});
    clean->mouseDown(at);
    clean->mouseUp(at);
    EXPECT_EQ(cleaned, (std::vector<std::pair<std::string, int>>{{"presets", 0}}));
    EXPECT_TRUE(list->GetSelection().empty());
    EXPECT_TRUE(emitted.empty());
    // The same press and release on the item itself takes the other route: it selects item 1 and
    // adds no clean request.
    auto* item = list->GetItem(1);
    const auto onItem = WidgetTests::MouseAt(*item, {4.0f, 4.0f});
    item->mouseDown(onItem);
    item->mouseUp(onItem);
    EXPECT_EQ(cleaned.size(), 1u);
    EXPECT_EQ(list->GetSelection(), std::vector<int>{1});
}

// A fitted list lays out its items itself and still tells its size to
// those that follow it.
TEST(SCListFitted, ResizingSpreadsTheItemsAndSignalsTheNewSize)
{
    BuiltInterface ui;
    ASSERT_TRUE(ui.Build("lists_gui.xml")) << ui.builder.GetLastError();
    auto* list = ui.Find<SCList>("fitted");
    ASSERT_NE(list, nullptr);
    std::map<std::string, int> told;
    for (const char* name : {"HeightChanged", "WidthChanged"})
    {
        SSignalSlotEntry entry;
        ASSERT_TRUE(list->GetSignal(name, entry)) << name;
        // The name is captured by value because the loop variable changes with each pass; the map
        // is captured by reference and outlives the loop.
        boost::any_cast<boost::signals2::signal<void(int)>*>(entry.value)->connect(
            [&told, name](int value) { told[name] = value; });
    }
    // The height of 40 is shared out in strips of 20, so item 1 starts at y 20 and takes the full
    // width of 140.
    list->setSize(140, 40);
    const std::map<std::string, int> expected{{"HeightChanged", 40}, {"WidthChanged", 140}};
    EXPECT_EQ(told, expected);
    EXPECT_EQ(list->GetItem(1)->getBounds(), juce::Rectangle<int>(0, 20, 140, 20));
}

TEST(SCListItems, InsertedItemsStackGrowTheListAndGoWithIt)
{
    SCList list("L", false);
    list.setBounds(0, 0, 80, 10);
    list.SetFitOnChildResize(true);
    // A null item is ignored and doesn't count.
    list.InsertItem(nullptr, true);
    EXPECT_EQ(list.GetItemCount(), 0u);
    for (int i = 0; i < 3; ++i)
    {
        auto* item = new SmartComponent("I" + std::to_string(i));
        // The item arrives 10 wide and 15 high. The list stretches it to its own width of 80 but
        // keeps its height, so three items end at 45 and the list grows from 10 to that.
        item->setSize(10, 15);
        list.InsertItem(item, true);
    }
    EXPECT_EQ(list.GetItem(2)->getBounds(), juce::Rectangle<int>(0, 30, 80, 15));
    EXPECT_EQ(list.getHeight(), 45);
    // A taller item pushes the ones below it.
    list.GetItem(0)->setSize(80, 25);
    // Restacks from item 0 on: item 2 now starts at 25 + 15 = 40 and the list ends at 55.
    list.ReorganizeToFit(0);
    EXPECT_EQ(list.GetItem(2)->getY(), 40);
    EXPECT_EQ(list.getHeight(), 55);
    // Past the end nothing moves; the error names where it was found.
    {
        Quarvin::WrapperLib::Testing::ErrorLogCapture log({"gui"});
        list.ReorganizeToFit(9);
        // The source line is matched as any number, so that edits to the list don't break the
        // test.
        const std::regex line(
            R"(SCList:[0-9]+ \[ ReorganizeToFit \] SCList: ReorganizeToFit called with invalid index 9 \(size = 3\))");
        EXPECT_TRUE(std::regex_search(log.Text(), line)) << log.Text();
    }
    EXPECT_EQ(list.getHeight(), 55);
    list.ClearItems();
    EXPECT_EQ(list.getNumChildComponents(), 0);
}

TEST(SCListItems, AListThatKeepsItsHeightStacksFromItsOrigin)
{
    SCList list("L", false);
    list.setBounds(0, 0, 80, 20);
    list.SetFitOnChildResize(true);
    // Keeping the height wins over fitting to the children: the items take 45 pixels and the list
    // stays at 20.
    list.SetKeepHeight(true);
    for (int i = 0; i < 3; ++i)
    {
        auto* item = new SmartComponent("I" + std::to_string(i));
        item->setSize(10, 15);
        list.InsertItem(item, true);
    }
    EXPECT_EQ(list.getHeight(), 20) << "no growth past the band";
    EXPECT_EQ(list.GetItem(2)->getY(), 30);
    // Scrolled by 25 pixels: the items move up, the list stays.
    list.SetItemsOrigin(-25);
    list.ReorganizeToFit(0);
    EXPECT_EQ(list.GetItem(0)->getY(), -25);
    EXPECT_EQ(list.GetItem(2)->getY(), 5);
    EXPECT_EQ(list.getHeight(), 20);
    // Item 0 now spans -25 to -10, wholly outside the list, and still counts: scrolling out of
    // sight doesn't make an item invisible in this sense.
    EXPECT_EQ(list.GetVisibleCount(), 3);
    list.ClearItems();
}

}  // namespace

} // namespace SCListTestsLocal
