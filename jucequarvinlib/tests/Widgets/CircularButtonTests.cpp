// The circular button: the step through the discrete values (wrapping or
// stopping, steps up to the int range), and the clicks that make it.
#include "Widgets/CircularButton.h"

#include "WidgetTestSupport.h"

#include "../TestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;
using namespace WidgetTests;

namespace
{

// Checks how a circular button moves a parameter through its discrete values, first as plain index
// arithmetic and then through mouse events on a real widget. The table cases call NextIndex
// directly. The widget cases go through Make, which puts the parameter's state into a fake
// generator and builds the button from XML. What presses and releases do is then read from the
// parameter's value and its log of edits, which buttons made in the same test share.
struct StepCase
{
    int32_t index;
    int32_t step;
    int32_t count;
    bool wrap;
    int32_t next;
};

class CircularStep : public ::testing::TestWithParam<StepCase>
{
};

TEST_P(CircularStep, NextIndex)
{
    const auto& c = GetParam();
    EXPECT_EQ(CircularButton::NextIndex(c.index, c.step, c.count, c.wrap), c.next);
}

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// With wrap the sum is taken modulo count: 0 + 5 in 4 values gives 1, and 0 - 1 gives 3. Without
// wrap it stops at 0 or count - 1. For 2 + kMax the true sum is 2147483649, which leaves 1 modulo
// 4, or stops at 3.
INSTANTIATE_TEST_SUITE_P(
    Steps, CircularStep,
    ::testing::Values(StepCase{3, 1, 4, true, 0}, StepCase{3, 1, 4, false, 3}, StepCase{0, -1, 4, true, 3},
                      StepCase{0, -1, 4, false, 0}, StepCase{0, 5, 4, true, 1}, StepCase{0, 1, 1, true, 0},
                      StepCase{0, 1, 1, false, 0},
                      // Sums past the int range: no overflow.
                      StepCase{2, kMax, 4, true, 1}, StepCase{2, kMax, 4, false, 3}, StepCase{1, kMin, 4, true, 1},
                      StepCase{1, kMin, 4, false, 0}));

class CircularButtonWidget : public ::testing::Test
{
protected:
    std::unique_ptr<CircularButton> Make(const std::string& attributes, int32_t count, float value)
    {
        // Values are normalised as index / (count - 1), so four values sit at 0, 1/3, 2/3 and 1.
        generator.params[kId].discreteCount = count;
        generator.params[kId].value = value;
        xml = std::make_unique<JuceTestSupport::XmlFragment>("<circularbutton title=\"c\" param=\"Octave\" " +
                                                             attributes + "/>");
        shared.generator = &generator;
        // Resolves any name to kId, so the param text in the XML doesn't matter.
        shared.paramIdLookup = [](const std::string&, const std::string&, bool&) { return kId; };
        std::unique_ptr<CircularButton> button(
            dynamic_cast<CircularButton*>(CircularButton::Create(xml->Root(), "c", shared)));
        button->setBounds(0, 0, 30, 20);
        button->UpdateAfterChildrenLoading();
        return button;
    }
    void Click(CircularButton& button, juce::Point<float> release = {5, 5})
    {
        button.mouseDown(MouseAt(button, {5, 5}));
        button.mouseUp(MouseAt(button, release));
    }
    FakeParam& Param() { return generator.params[kId]; }

    static constexpr uint32_t kId = 9;
    FakeGenerator generator;
    SShared shared;
    std::unique_ptr<JuceTestSupport::XmlFragment> xml;
};

TEST_F(CircularButtonWidget, ReleaseStepsInOneEditEvenOutside)
{
    auto button = Make(R"(step="-1" monostable="0")", 4, 0.0f);
    EXPECT_FALSE(button->IsToggleMode());
    button->mouseDown(MouseAt(*button, {5, 5}));
    EXPECT_TRUE(button->GetToggleState());  // pressed look
    EXPECT_TRUE(Param().log.empty());
    // The release point lies outside the 30 x 20 bounds. Index 0 with step -1 wraps to 3, which is
    // written as 1.
    button->mouseUp(MouseAt(*button, {100, 100}));
    EXPECT_FALSE(button->GetToggleState());
    EXPECT_FLOAT_EQ(Param().value, 1.0f);
    EXPECT_EQ(Param().log, (std::vector<std::string>{"begin", "set " + std::to_string(1.0f), "end"}));
}

TEST_F(CircularButtonWidget, TriggerOnPressStepsOnce)
{
    auto button = Make(R"(step="2" wrap="0" istrigonmousedown="1")", 4, 1.0f / 3.0f);
    button->mouseDown(MouseAt(*button, {5, 5}));
    EXPECT_FLOAT_EQ(Param().value, 1.0f);
    button->mouseUp(MouseAt(*button, {5, 5}));
    // A second step from index 3 would stop at 3 and leave the value at 1, so the log is checked
    // too: one begin, one set, one end.
    EXPECT_EQ(Param().log.size(), 3u);
}

TEST_F(CircularButtonWidget, SingleValueAndTakenPresses)
{
    // With one value the only index is 0, so a click moves 0.7 to 0.
    auto single = Make("", 1, 0.7f);
    Click(*single);
    EXPECT_FLOAT_EQ(Param().value, 0.0f);

    auto button = Make("", 4, 0.0f);
    // The first button's click went to the same parameter, so its entries must go before the log
    // can show that the second button wrote nothing.
    Param().log.clear();
    Param().takesClicks = true;
    button->mouseDown(MouseAt(*button, {5, 5}));
    EXPECT_FALSE(button->GetToggleState());
    button->mouseUp(MouseAt(*button, {5, 5}));
    EXPECT_TRUE(Param().log.empty());
}

TEST_F(CircularButtonWidget, ContinuousParameterChangesNothing)
{
    auto button = Make("", 0, 0.4f);
    Click(*button);
    EXPECT_FLOAT_EQ(Param().value, 0.4f);
    EXPECT_TRUE(Param().log.empty());
}

// While the debug window inspects, Alt-click picks the button and steps nothing.
TEST_F(CircularButtonWidget, InspectionClickDoesNotStep)
{
    auto button = Make("", 4, 0.0f);
    button->SetDebugInspection(true);
    const auto alt = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    button->mouseDown(MouseAt(*button, {5, 5}, alt));
    button->mouseUp(MouseAt(*button, {5, 5}, alt));
    EXPECT_FLOAT_EQ(Param().value, 0.0f);
    EXPECT_TRUE(Param().log.empty());
    button->SetDebugInspection(false);
    // The same Alt-click steps once inspection is off, so the modifier alone doesn't block it.
    button->mouseDown(MouseAt(*button, {5, 5}, alt));
    button->mouseUp(MouseAt(*button, {5, 5}, alt));
    EXPECT_FLOAT_EQ(Param().value, 1.0f / 3.0f);
}

TEST_F(CircularButtonWidget, BadStepIsRefused)
{
    // One more than the largest int32_t, so it can't be held as a step.
    EXPECT_THROW(Make(R"(step="2147483648")", 4, 0.0f), std::exception);
    EXPECT_THROW(Make(R"(wrap="yes")", 4, 0.0f), std::exception);
}

}  // namespace
