// The assignment list: its rows follow the manager's notifications, and the
// clicks, menus and keys of the user change the configuration through it.
#include "UIMidiViews/Assignments/MidiAssignmentResultList.h"

#include "Widgets/Button.h"

#include "CException.h"

#include "AssignmentTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::MidiViews;
using namespace MidiViewTests;

namespace
{

// Shared set-up for the list tests. Tests prepare the manager first and then call Make, so the
// list is built on a known configuration.
struct ListFixture : ::testing::Test
{
    LearnManager manager;
    NamedGenerator generator;
    ParamList presets;
    // Declared last so that it is destroyed first: the list is built on references and pointers to
    // the members above, which must outlive it.
    std::unique_ptr<MidiAssignmentResultList> list;

    // Builds the list at a fixed size, so that the editors get real positions. Tests with earlier
    // assignments follow it with OnMidiConfigChanged, which builds the rows from what the manager
    // already holds.
    void Make()
    {
        list = std::make_unique<MidiAssignmentResultList>("Midi List", ListStyle(), &presets, manager, &generator,
                                                          MidiAssignmentListStyle{});
        list->setSize(400, 200);
    }
    // Collects the three text columns: channel, controller and parameter name. The channel reads
    // one above its index, and the controller text is empty where an editor box covers the cell.
    std::vector<std::string> Row(int row) const
    {
        std::vector<std::string> cells;
        for (int column = 0; column < 3; ++column)
            cells.push_back(list->GetCellText(row, column));
        return cells;
    }
    std::vector<int32_t> Params() const
    {
        std::vector<int32_t> ids;
        for (const auto& row : list->GetRows())
            ids.push_back(row.paramId);
        return ids;
    }
    // Assigns through the manager, so a list that already exists learns of it by notification
    // only.
    void Assign(int32_t param, int32_t cc, int32_t channel) { manager.SetMIDICCAssigned(param, cc, channel, false, true); }
};

TEST_F(ListFixture, StartsWithAPlaceholderAndRebuildsOrderedByChannelThenController)
{
    Make();
    ASSERT_EQ(list->GetNumRows(), 1);
    EXPECT_EQ(Row(0), (std::vector<std::string>{"-", "-", ""}));
    EXPECT_EQ(list->GetRows()[0].minSlider, nullptr);

    // The list goes away before the assignments are made, so the order checked below comes from a
    // full rebuild and not from rows appended one by one.
    list.reset();
    Assign(30, 129, 2);
    Assign(20, 5, 2);
    Assign(10, 128, 0);
    Assign(11, 3, 0);
    Make();
    list->OnMidiConfigChanged();
    // Sorted by channel, then controller: 11 at (0, 3), 10 at (0, 128), 20 at (2, 5), 30 at (2,
    // 129). The order of assignment was 30, 20, 10, 11.
    EXPECT_EQ(Params(), (std::vector<int32_t>{11, 10, 20, 30}));
    EXPECT_EQ(Row(2), (std::vector<std::string>{"3", "", "Main P20"}));
    const auto& row = list->GetRows()[2];
    ASSERT_NE(row.ccBox, nullptr);
    EXPECT_EQ(row.ccBox->GetEditor().getText(), "5");
    EXPECT_EQ(row.minSlider->getName(), "Param_20_Min_Slider");
    EXPECT_EQ(row.channelSelector->getName(), "Channel_Selector_20");
    EXPECT_EQ(row.ccBox->getName(), "CC_Selector_20");
    EXPECT_EQ(row.minSlider->getParentComponent(), list.get());
    // Editors sit in their columns, one row height down per row.
    EXPECT_EQ(row.minSlider->getY(), 2 * list->GetRowHeight());
    EXPECT_GT(row.maxSlider->getX(), row.minSlider->getX());

    manager.DeleteMIDIConfig(manager.GetCurrentMIDIConfigName());
    list->OnMidiConfigChanged();
    // The count is compared with the rules of whichever configuration is current after the
    // deletion, so the test does not depend on which one that is.
    EXPECT_EQ(list->GetNumRows(), manager.GetCurrentMIDIConfig(false).GetControllerRules().size());
}

// A wrong column is a programming error and throws. A wrong row can occur normally when rows
// vanish, so it gives empty text, negative indexes included.
TEST_F(ListFixture, CellTextRefusesUnknownColumnsAndEmptiesRowsOutside)
{
    Make();
    EXPECT_THROW(list->GetCellText(0, 5), Quarvin::CException);
    EXPECT_EQ(list->GetCellText(7, 0), "");
    EXPECT_EQ(list->GetCellText(-1, 2), "");
}

TEST_F(ListFixture, NewAssignmentAppendsARowAndAChangedOneWaitsForTheTimer)
{
    Make();
    list->OnMidiConfigChanged();
    Assign(10, 7, 0);
    ASSERT_EQ(Params(), (std::vector<int32_t>{10}));
    EXPECT_TRUE(list->IsRowSelected(0));
    EXPECT_FALSE(list->isTimerRunning(MidiAssignmentResultList::kPendingTimer)) << "no timer while nothing waits";

    // The same parameter on another controller: patched only later.
    Assign(10, 9, 0);
    // One parameter has one rule, so this moves parameter 10 from controller 7 to 9. The list only
    // notes the change and starts the timer, and the row is patched when the timer fires.
    EXPECT_TRUE(list->HasPendingUpdate());
    EXPECT_TRUE(list->isTimerRunning(MidiAssignmentResultList::kPendingTimer));
    // Called directly in place of the timer callback. It must also stop the timer, or it would
    // keep firing with nothing to do.
    list->ApplyPendingUpdate();
    EXPECT_FALSE(list->HasPendingUpdate());
    EXPECT_FALSE(list->isTimerRunning(MidiAssignmentResultList::kPendingTimer));
    ASSERT_EQ(list->GetNumRows(), 1);
    EXPECT_EQ(list->GetRows()[0].cc, 9);
    EXPECT_EQ(list->GetRows()[0].ccBox->GetEditor().getText(), "9");
}

TEST_F(ListFixture, PendingUpdateWhoseRowWentIsDropped)
{
    Assign(10, 7, 0);
    Assign(11, 8, 0);
    Make();
    list->OnMidiConfigChanged();
    // Leaves an update waiting for parameter 11, whose row is removed before the update is
    // applied.
    Assign(11, 12, 0);
    ASSERT_TRUE(list->HasPendingUpdate());
    // The rows are rebuilt before the timer: parameter 11's row is gone.
    manager.SetMIDICCAssigned(11, -1, -1, false, true);
    list->OnMidiConfigChanged();
    // The waiting update has to find its row again by parameter. Patching by a remembered index
    // could reach past the end or alter the row of parameter 10.
    list->ApplyPendingUpdate();
    EXPECT_EQ(Params(), (std::vector<int32_t>{10}));
    EXPECT_EQ(list->GetRows()[0].cc, 7);
}

TEST_F(ListFixture, RemovalKeepsABusyEditorAliveUntilTheReplacementArrives)
{
    Assign(10, 7, 1);
    Make();
    list->OnMidiConfigChanged();
    auto* selector = list->GetRows()[0].channelSelector.get();
    // The selector changes the manager, which notifies the list while the selector's own method is
    // still running. Destroying the selector in that notification would leave the method working
    // on a deleted object, so the list keeps it. Item 3 stands for channel index 2.
    selector->ApplyMenuResult(3);
    // The editor survived its own change and holds the new pair again.
    ASSERT_EQ(list->GetNumRows(), 1);
    EXPECT_EQ(list->GetRows()[0].channelSelector.get(), selector);
    EXPECT_EQ(selector->GetChannel(), 2);
    // Between the notification and the timer the row is half empty: the sliders are gone and the
    // channel reads "-", while the selector already holds the new channel.
    EXPECT_EQ(list->GetRows()[0].minSlider, nullptr);
    EXPECT_EQ(Row(0)[0], "-");
    list->ApplyPendingUpdate();
    EXPECT_EQ(Row(0)[0], "3");
    EXPECT_NE(list->GetRows()[0].minSlider, nullptr);

    // A removal from elsewhere destroys the editors.
    manager.SetMIDICCAssigned(10, -1, -1, false, true);
    // The selector is not busy now, so it goes at once. The row itself stays, marked keptEmpty,
    // until the list is hidden or rebuilt.
    EXPECT_EQ(list->GetRows()[0].channelSelector, nullptr);
    EXPECT_TRUE(list->GetRows()[0].keptEmpty);
}

TEST_F(ListFixture, SmallRangeChangesKeepTheSliderText)
{
    Assign(10, 7, 0);
    Make();
    list->OnMidiConfigChanged();
    // The reference is held over both range changes, which works only because they update the row
    // in place and do not rebuild the rows.
    auto& row = list->GetRows()[0];
    const std::string before = row.minSlider->GetText();
    // A step of 0.005 is stored in the row but does not refresh the text, whereas the later jump
    // to 0.5 does. The stored value can therefore be slightly ahead of the text shown.
    list->OnMinMaxChanged(7, 0, 0.005f, 1.0f);
    EXPECT_FLOAT_EQ(row.min, 0.005f);
    EXPECT_EQ(row.minSlider->GetText(), before);
    manager.SetControllerMinMax(7, 0, 0.5f, 1.0f, false);
    EXPECT_NE(row.minSlider->GetText(), before);
    EXPECT_NEAR(row.minSlider->GetValue(), 0.5f, 0.01f);
}

// Selecting a row also selects its parameter for learning in the manager, and -1 there means none.
// Both sides have to change together.
TEST_F(ListFixture, ClickSelectsForLearningAndASecondClickDeselects)
{
    Assign(10, 7, 0);
    Make();
    list->OnMidiConfigChanged();
    list->ClickRow(0, MidiAssignmentResultList::kSingleClick);
    EXPECT_EQ(manager.selected, 10);
    EXPECT_TRUE(list->IsRowSelected(0));
    list->ClickRow(0, MidiAssignmentResultList::kSingleClick);
    EXPECT_EQ(manager.selected, -1);
    EXPECT_FALSE(list->IsRowSelected(0));
    list->ClickRow(0, MidiAssignmentResultList::kDoubleClick);
    EXPECT_EQ(manager.selected, 10);
    // There is no row 5, so the click leaves the earlier selection alone instead of clearing it.
    list->ClickRow(5, MidiAssignmentResultList::kSingleClick);
    EXPECT_EQ(manager.selected, 10);
}

TEST_F(ListFixture, SelectingAnUnassignedParameterAddsAPendingRowUntilAnotherIsSelected)
{
    Assign(10, 7, 0);
    Make();
    list->OnMidiConfigChanged();
    // Parameter 42 has no controller yet, so the list adds a row with its name, dashes and no
    // editors. That row lasts only as long as the parameter stays selected.
    manager.SelectParameterForMidiLearn(42);
    ASSERT_EQ(Params(), (std::vector<int32_t>{10, 42}));
    EXPECT_EQ(Row(1), (std::vector<std::string>{"-", "-", "Main P42"}));
    EXPECT_EQ(list->GetRows()[1].ccBox, nullptr);
    EXPECT_TRUE(list->IsRowSelected(1));
    manager.SelectParameterForMidiLearn(10);
    EXPECT_EQ(Params(), (std::vector<int32_t>{10}));
    EXPECT_TRUE(list->IsRowSelected(0));
}

struct TickCase
{
    const char* label;
    bool relative;
};

// ListFixture already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class RowMenuTicks : public ListFixture, public ::testing::WithParamInterface<TickCase>
{
};

TEST_P(RowMenuTicks, TickExactlyTheCurrentMode)
{
    Assign(10, 7, 0);
    manager.SetControllerRelative(GetParam().relative, 7, 0, false);
    Make();
    list->OnMidiConfigChanged();
    const juce::PopupMenu menu = list->BuildRowMenu(0);
    juce::PopupMenu::MenuItemIterator it(menu);
    std::vector<std::pair<std::string, bool>> items;
    while (it.next())
        items.emplace_back(it.getItem().text.toStdString(), it.getItem().isTicked);
    const bool r = GetParam().relative;
    // The whole list is compared, so the order is checked too. ApplyRowMenuResult depends on it:
    // results 1 to 4 are Absolute, Relative, Delete and Change Parameter.
    EXPECT_EQ(items, (std::vector<std::pair<std::string, bool>>{
                         {"Absolute", !r}, {"Relative", r}, {"Delete", false}, {"Change Parameter", false}}));
}

INSTANTIATE_TEST_SUITE_P(Modes, RowMenuTicks, ::testing::Values(TickCase{"absolute", false}, TickCase{"relative", true}));

TEST_F(ListFixture, RowMenuSwitchesModeDeletesAndChangesTheParameter)
{
    Assign(10, 7, 0);
    Assign(11, 8, 0);
    Assign(10, 9, 1);  // moves 10: one rule per parameter
    Assign(12, 9, 2);
    Make();
    list->OnMidiConfigChanged();
    ASSERT_EQ(Params(), (std::vector<int32_t>{11, 10, 12}));

    // The answer names the parameter and not the row, because rows can change while the menu is
    // open. The last argument carries the newly chosen parameter and matters only for result 4.
    list->ApplyRowMenuResult(11, 2, std::nullopt);
    EXPECT_TRUE(manager.IsControllerRelative(8, 0, false));
    list->ApplyRowMenuResult(11, 1, std::nullopt);
    EXPECT_FALSE(manager.IsControllerRelative(8, 0, false));

    // Delete takes the parameter's rows only, even with rows after it.
    list->ApplyRowMenuResult(10, 3, std::nullopt);
    EXPECT_EQ(Params(), (std::vector<int32_t>{11, 12}));
    EXPECT_EQ(manager.ParamOf(9, 1), -1);

    // Change Parameter keeps controller and channel.
    list->ApplyRowMenuResult(11, 4, 55);
    EXPECT_EQ(manager.ParamOf(8, 0), 55);
    // The new parameter reaches the manager at once, but the row shows it only after the waiting
    // update is applied.
    list->ApplyPendingUpdate();
    EXPECT_EQ(Row(0), (std::vector<std::string>{"1", "", "Main P55"}));

    // An answer for a row that went meanwhile does nothing.
    list->ApplyRowMenuResult(77, 3, std::nullopt);
    EXPECT_EQ(Params(), (std::vector<int32_t>{55, 12}));
}

TEST_F(ListFixture, DeleteKeyRemovesEverySelectedAssignmentAndSkipsStaleIndexes)
{
    Assign(10, 7, 0);
    Assign(11, 8, 0);
    Assign(12, 9, 0);
    Make();
    list->OnMidiConfigChanged();
    // Rows 0 and 2 are selected with one between them. Removing row 0 first turns row 2 into row
    // 1, so deleting by live index would miss parameter 12.
    list->AddRowToSelection(0);
    list->AddRowToSelection(2);
    EXPECT_TRUE(list->keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    // Rows deleted from the list disappear immediately, unlike a removal from elsewhere, which
    // leaves an emptied row behind.
    EXPECT_EQ(Params(), (std::vector<int32_t>{11}));
    EXPECT_EQ(manager.ParamOf(7, 0), -1);
    EXPECT_EQ(manager.ParamOf(9, 0), -1);
    EXPECT_EQ(manager.ParamOf(8, 0), 11);
    EXPECT_TRUE(list->GetSelection().empty());

    // Backspace does the same; an index beyond the rows is not acted on.
    list->AddRowToSelection(0);
    list->keyPressed(juce::KeyPress(juce::KeyPress::backspaceKey));
    EXPECT_EQ(list->GetNumRows(), 0);
    // With nothing selected the key is reported as unused, so JUCE can offer it to other
    // components.
    EXPECT_FALSE(list->keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
}

TEST_F(ListFixture, EscapeClearsTheSelection)
{
    Assign(10, 7, 0);
    Make();
    list->OnMidiConfigChanged();
    list->AddRowToSelection(0);
    list->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_TRUE(list->GetSelection().empty());
    EXPECT_EQ(manager.ParamOf(7, 0), 10);
}

TEST_F(ListFixture, HidingEndsLearnAndDropsEmptiedRows)
{
    Assign(10, 7, 0);
    Assign(11, 8, 0);
    Make();
    list->OnMidiConfigChanged();
    manager.SetMIDICCAssigned(11, -1, -1, false, true);
    manager.SelectParameterForMidiLearn(10);
    ASSERT_EQ(list->GetNumRows(), 2);  // the emptied row is kept while in view
    // Hiding ends the learning session, clears the selection on both sides and drops the emptied
    // row of parameter 11, while the assigned row remains.
    list->OnShowingChanged(false);
    EXPECT_FALSE(manager.learn);
    EXPECT_EQ(manager.selected, -1);
    EXPECT_EQ(Params(), (std::vector<int32_t>{10}));
    EXPECT_TRUE(list->GetSelection().empty());
}

TEST_F(ListFixture, ParameterMenuOffersOnlyAssignableParameters)
{
    presets.ids = {1, 2, 3};
    generator.params[2].assignable = false;
    Make();
    std::map<int, int32_t> ids;
    const juce::PopupMenu menu = list->BuildParameterMenu(ids);
    juce::PopupMenu::MenuItemIterator it(menu);
    std::vector<std::string> texts;
    while (it.next())
        texts.push_back(it.getItem().text.toStdString());
    EXPECT_EQ(texts, (std::vector<std::string>{"Main P1", "Main P3"}));
    // Item ids count only the entries offered, so item 2 is parameter 3. The map filled by
    // BuildParameterMenu is needed to turn a menu result back into a parameter.
    EXPECT_EQ(ids, (std::map<int, int32_t>{{1, 1}, {2, 3}}));
}

TEST_F(ListFixture, NeedsTheAssignButton)
{
    Make();
    DeclarativeUI::SmartComponent root("root");
    // A failed call must leave the list usable: the second call on the same list succeeds and
    // registers exactly one listener.
    EXPECT_THROW(list->InitAfterAllGUILoaded(&root), std::runtime_error);
    auto* button = new Button(MidiAssignmentResultList::kAssignButtonName, false);
    root.addChildComponent(button);
    root.AddRelativeChild(button);
    EXPECT_NO_THROW(list->InitAfterAllGUILoaded(&root));
    EXPECT_EQ(button->GetListenerCount(), 1u);
    // The list is destroyed while the button still exists. It has to take itself off the button,
    // which would otherwise notify a deleted listener.
    list.reset();
    EXPECT_EQ(button->GetListenerCount(), 0u);
}

TEST(MidiAssignmentListHeader, ShowsTheFiveCentredTitles)
{
    MidiAssignmentResultListHeader header("h", ListStyle());
    std::vector<std::string> titles;
    for (auto& column : header.GetColumns())
    {
        titles.push_back(column.choiceText);
        EXPECT_EQ(column.justification, juce::Justification::centred);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Ch", "CC", "Control", "Min", "Max"}));
}

}  // namespace
