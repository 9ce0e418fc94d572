// The undo history list and panel over a recorded history.
#include "UIControls/Layout/ZoomableComponent.h"
#include "UIControls/Lists/UndoSystemDisplay.h"
#include "Widgets/Button.h"

#include "CException.h"
#include "Widgets/WidgetTestSupport.h"

#include "UIControls/Lists/ResultListTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace
{

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::Controls;

// A history of named steps whose position moves at once.
class FakeUndo : public IUndoSystem
{
public:
    // Drops the steps beyond the current position before adding the new one, as a new change ends
    // what could be redone. With A and B recorded and position 1, recording C leaves A and C at
    // position 2.
    void Record(const std::string& name)
    {
        names.resize(static_cast<std::size_t>(current));
        names.push_back(name);
        current = static_cast<int32_t>(names.size());
        Notify();
    }
    void AddLambdaChange(std::function<bool()>, std::function<bool()>, const std::string&) override {}
    bool IsEnabled() const override { return true; }
    void SetEnabled(bool) override {}
    int32_t GetCurrentTransactionNumber() const override { return current; }
    // Counts the recorded steps without the initial state, so two steps mean positions 0 to 2.
    std::size_t GetTransactionCount() const override { return names.size(); }
    // Position 0 is the state before any step, so step n is found at names[n - 1]. A position past
    // the end gives an empty name.
    std::string GetTransactionName(uint32_t index) const override
    {
        if (index == 0)
            return "Initial State";
        return index <= names.size() ? names[index - 1] : std::string();
    }
    // At position 0 the -1 becomes the largest uint32_t, which GoToTransaction refuses as out of
    // range, so undoing too far changes nothing.
    void Undo() override { GoToTransaction(static_cast<uint32_t>(current - 1)); }
    bool CanUndo() const override { return current > 0; }
    // At the last step this asks for one position too many, and the range check in GoToTransaction
    // refuses it.
    void Redo() override { GoToTransaction(static_cast<uint32_t>(current + 1)); }
    bool CanRedo() const override { return current < static_cast<int32_t>(names.size()); }
    bool IsBusy() const override { return false; }
    void Clear() override {}
    // Moves and notifies before it returns, so a test can check the list right after the call. A
    // refused number is still counted in moves, but it neither changes the position nor tells the
    // listeners.
    void GoToTransaction(uint32_t number) override
    {
        ++moves;
        if (number > names.size())
            return;
        current = static_cast<int32_t>(number);
        Notify();
    }
    void BeginTransaction(const std::string&, bool) override {}
    void EndTransaction(bool) override {}
    void SetNextTransactionName(const std::string&) override {}
    void StartGrouping() override {}
    void TouchLastChangeTime() override {}
    bool IsGrouping() const override { return false; }
    bool IsNextNameFresh() const override { return false; }
    bool WillStartNewTransaction() const override { return false; }
    void SetReverseUndo(bool) override {}
    // A set keeps one entry for a listener added twice, and erasing one that isn't there does
    // nothing.
    void AddListener(Listener* listener) override { listeners.insert(listener); }
    void RemoveListener(Listener* listener) override { listeners.erase(listener); }

    void Notify()
    {
        // Walks a copy because a callback may add or remove listeners, and erasing the element
        // being visited would invalidate the iterator.
        const auto copy = listeners;
        for (auto* listener : copy)
            listener->UndoHistoryChanged();
    }

    std::vector<std::string> names;
    // Number of steps applied, from 0 to names.size(); it is also the row the list should have
    // selected.
    int32_t current = 0;
    int moves = 0;
    std::set<Listener*> listeners;
};

// The history is a fixture member and so outlives the lists made inside the test bodies. They need
// that, since a list unregisters from it when it is destroyed.
class UndoList : public ::testing::Test
{
protected:
    void SetUp() override { JuceTestSupport::UseRepoResources(); }
    // Collects the first column through the row interface from top to bottom, so one comparison
    // covers the texts, their order and the number of rows.
    std::vector<std::string> Rows(const ResultList& list, const ISRows& rows) const
    {
        (void)list;
        std::vector<std::string> texts;
        for (int r = 0; r < rows.GetNumRows(); ++r)
            texts.push_back(rows.GetCellText(r, 0));
        return texts;
    }
    FakeUndo undo;
};

// The initial state has a row of its own even without steps. With nothing to undo or redo, the
// tooltips stay plain words without a quoted name.
TEST_F(UndoList, FreshHistoryShowsOnlyTheInitialStateSelected)
{
    UndoSystemDisplayList list("History", &undo, ResultListTests::TestStyle());
    EXPECT_EQ(Rows(list, list), std::vector<std::string>{"Initial State"});
    EXPECT_EQ(list.GetSelection(), std::vector<int>{0});
    EXPECT_EQ(UndoTooltip(undo), "Undo");
    EXPECT_EQ(RedoTooltip(undo), "Redo");
    EXPECT_EQ(undo.listeners.size(), 1u);
}

TEST_F(UndoList, ClickingAStepMovesTheHistoryThere)
{
    UndoSystemDisplayList list("History", &undo, ResultListTests::TestStyle());
    list.setBounds(0, 0, 200, 100);
    list.UpdateAfterChildrenLoading();
    undo.Record("A");
    undo.Record("B");
    EXPECT_EQ(Rows(list, list), (std::vector<std::string>{"Initial State", "A", "B"}));
    // Each Record notified the list, which selected the row of the new position without being
    // asked.
    EXPECT_EQ(list.GetSelection(), std::vector<int>{2});
    EXPECT_EQ(UndoTooltip(undo), "Undo \"B\"");
    EXPECT_EQ(RedoTooltip(undo), "Redo");

    // Two pixels below the first row's height is inside row 1, the state after "A". Going there
    // undoes "B", which is why the redo tooltip offers it next.
    list.RecordClick(5, list.GetRowHeight() + 2, false, false, false);
    EXPECT_EQ(undo.current, 1);
    EXPECT_EQ(list.GetSelection(), std::vector<int>{1});
    EXPECT_EQ(RedoTooltip(undo), "Redo \"B\"");
}

TEST_F(UndoList, UpFromTheInitialStateWrapsAndRedoesEverything)
{
    UndoSystemDisplayList list("History", &undo, ResultListTests::TestStyle());
    list.setBounds(0, 0, 200, 100);
    undo.Record("A");
    undo.Record("B");
    undo.GoToTransaction(0);
    ASSERT_EQ(list.GetSelection(), std::vector<int>{0});
    // True means up. From row 0 the selection wraps to the last row, 2, and the history follows by
    // redoing both steps; the next move goes up to 1 as usual.
    ASSERT_TRUE(list.MoveSelection(true));
    EXPECT_EQ(undo.current, 2);
    ASSERT_TRUE(list.MoveSelection(true));
    EXPECT_EQ(undo.current, 1);
}

TEST_F(UndoList, LongStepNamesAreCutTo150Characters)
{
    undo.Record(std::string(200, 'x'));
    const std::string tooltip = UndoTooltip(undo);
    // The limit covers the whole tooltip, not just the name: 6 characters of lead, 200 of name and
    // the closing quote make 207, cut to 147 plus three dots. The closing quote is lost with the
    // rest.
    EXPECT_EQ(tooltip.size(), 150u);
    EXPECT_EQ(tooltip.substr(147), "...");
    EXPECT_EQ(tooltip.substr(0, 6), "Undo \"");
}

TEST_F(UndoList, OlderStatesAreDrawnDarker)
{
    UndoSystemDisplayList list("History", &undo, ResultListTests::TestStyle());
    undo.Record("A");
    undo.Record("B");
    // Starting from white, brightness 1.0, makes the brightness afterwards equal to the factor
    // applied: 0.6 for the oldest state and 1.0 for the newest. The secondary colour must come
    // back unchanged.
    juce::Colour first(0xFFFFFFFFu);
    juce::Colour last(0xFFFFFFFFu);
    juce::Colour secondary(0xFF808080u);
    list.AdjustRowColours(first, secondary, 0);
    list.AdjustRowColours(last, secondary, 2);
    EXPECT_NEAR(first.getBrightness(), 0.6f, 0.01f);
    EXPECT_NEAR(last.getBrightness(), 1.0f, 0.01f);
    EXPECT_EQ(secondary, juce::Colour(0xFF808080u));
}

TEST_F(UndoList, InAZoomableViewTheCurrentRowIsThirdFromTheTop)
{
    ZoomableComponent zoom("Zoom", "History", "", false, false, true, true, true);
    // The view is 60 high and a row 20, so it shows three rows. With row 6 current these are rows
    // 4, 5 and 6.
    zoom.setBounds(0, 0, 200, 60);
    auto* list = new UndoSystemDisplayList("History", &undo, ResultListTests::TestStyle());
    list->setBounds(0, 0, 200, 20);
    zoom.AddRelativeChild(list);
    list->setVisible(true);
    zoom.UpdateAfterChildrenLoading();
    list->UpdateAfterChildrenLoading();
    list->InitAfterAllGUILoaded(nullptr);
    // Asserted before any step is recorded: scrolling goes through this parent, and a wrong offset
    // later should not come from a missing link.
    ASSERT_EQ(list->GetZoomableParent(), &zoom);
    for (const char* name : {"A", "B", "C", "D", "E", "F"})
        undo.Record(name);
    EXPECT_EQ(list->GetRowHeight(), 20);
    // State 6 current: the view starts at row 4.
    EXPECT_EQ(zoom.GetViewArea().getY(), 4 * 20);
}

TEST_F(UndoList, ListLeavesTheUndoSystemWhenDeleted)
{
    {
        UndoSystemDisplayList list("History", &undo, ResultListTests::TestStyle());
        EXPECT_EQ(undo.listeners.size(), 1u);
    }
    EXPECT_TRUE(undo.listeners.empty());
    // Notifies once more after the list is gone. A pointer left in the set would be called here on
    // a destroyed object.
    undo.Record("after");
}

TEST_F(UndoList, PanelButtonsFollowTheHistoryAndNeedAllThreeChildren)
{
    UndoSystemDisplay panel("Panel", &undo);
    std::map<std::string, Button*> buttons;
    for (const char* name : {"Undo", "Redo", "ShowHistory"})
    {
        buttons[name] = new Button(name, false);
        panel.AddRelativeChild(buttons[name]);
    }
    // Run after the three children are added, as the panel looks for its buttons among them and
    // sets their first state here.
    panel.UpdateAfterChildrenLoading();
    EXPECT_FALSE(buttons["Undo"]->isEnabled());
    EXPECT_EQ(buttons["Redo"]->GetTooltipText(), "Redo");
    // The panel listens to the history too, so recording alone enables the button and renames its
    // tooltip.
    undo.Record("Cutoff");
    EXPECT_TRUE(buttons["Undo"]->isEnabled());
    EXPECT_EQ(buttons["Undo"]->GetTooltipText(), "Undo \"Cutoff\"");
    // Hands the click straight to the panel's handler, which tells from the component passed in
    // that this is an undo.
    panel.onSmartComponentClicked(buttons["Undo"], WidgetTests::MouseAt(*buttons["Undo"], {1.0f, 1.0f}));
    EXPECT_EQ(undo.current, 0);
    EXPECT_TRUE(buttons["Redo"]->isEnabled());
    EXPECT_EQ(buttons["Redo"]->GetTooltipText(), "Redo \"Cutoff\"");

    UndoSystemDisplay incomplete("Incomplete", &undo);
    incomplete.AddRelativeChild(new Button("Undo", false));
    // Two of the three buttons are missing, and the panel reports that with an exception while
    // loading.
    EXPECT_THROW(incomplete.UpdateAfterChildrenLoading(), ::Quarvin::CException);
}

}  // namespace
