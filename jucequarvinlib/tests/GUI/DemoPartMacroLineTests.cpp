// A knob of the part's MACROS window turned: the page's line names what the
// knob turns, as the label under it does, with the macro's own value text;
// not the macro's parameter name.

#include "DemoEditorSupport.h"

#include "../Widgets/WidgetTestSupport.h"

#include "DeclarativeUI/IViewControlled.h"
#include "UIControls/Messages/MessageManager.h"

#include <gtest/gtest.h>

#include <string>

// The file's own names: its unity batch holds other test files.
namespace DemoPartMacroLineTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
namespace J = Quarvin::JuceQuarvinLib;
using J::DeclarativeUI::SmartComponent;

// Drives the part page's macro knobs with synthetic mouse events and compares the message line
// with the text each turn should give. The fixture has no SetUp of its own, so the test builds the
// editor itself before PartWidget can find anything.
class DemoPartMacroLine : public DemoMainEditorFixture
{
protected:
    SmartComponent& PartWidget(const std::string& name)
    {
        SmartComponent* widget = editor->GetSlotBuilder(1)->FindWidget(name);
        // Throwing lets the helper return a reference and be called inside the polling lambdas,
        // where a fatal gtest assertion could not return a value.
        if (widget == nullptr)
            throw std::runtime_error("no widget " + name);
        return *widget;
    }
    // A press on the knob's centre dragged up, as the window reports it.
    static void Turn(SmartComponent& knob, float pixels)
    {
        const juce::Point<float> down = knob.getLocalBounds().getCentre().toFloat();
        // Screen y grows downwards, so subtracting moves up: from a centre of (20, 20), 30 pixels
        // lead to (20, -10), which may lie outside the knob.
        const auto to = down - juce::Point<float>(0.0f, pixels);
        const auto now = juce::Time::getCurrentTime();
        // The event carries the press position and the dragged flag, so the knob can measure the
        // distance from where the press began. The release reuses it and adds no movement.
        const juce::MouseEvent drag(juce::Desktop::getInstance().getMainMouseSource(), to,
                                    juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &knob,
                                    &knob, now, down, now, 1, true);
        knob.mouseEnter(WidgetTests::MouseAt(knob, down));
        knob.mouseDown(WidgetTests::MouseAt(knob, down));
        knob.mouseDrag(drag);
        knob.mouseUp(drag);
    }
};

TEST_F(DemoPartMacroLine, TheLineNamesWhatTheKnobTurns)
{
    MakeDemoController();
    if (c->GetSlot(1).mInstrumentName.empty())
        GTEST_SKIP() << "the demo engine is not built: no parts";
    // Order matters: the part page goes into the main editor, and isShowing() below needs every
    // parent visible in a window on the desktop.
    ASSERT_NO_FATAL_FAILURE(BuildMainEditor());
    ASSERT_NO_FATAL_FAILURE(BuildPartPage(c->GetSlot(1).mInstrumentName));
    ASSERT_NO_FATAL_FAILURE(ShowMainEditor());
    Click(Widget("Part 1 Tab"));
    ASSERT_TRUE(
        JuceTestSupport::PumpMessagesUntil([&] { return PartWidget("Part Macros Button").isShowing(); }, 2000));
    Click(PartWidget("Part Macros Button"));
    ASSERT_TRUE(
        JuceTestSupport::PumpMessagesUntil([&] { return PartWidget("Part Macros Window").isShowing(); }, 2000));
    auto* area = dynamic_cast<J::MessageManager*>(&PartWidget("Part Message Line"));
    ASSERT_NE(area, nullptr);

    // The name is what the line must show and the label what stands under the knob; they differ in
    // more than case, as with "Resonance" and "RESO".
    const struct
    {
        int macro;
        const char* name;
        const char* label;
    } knobs[] = {{1, "Cutoff", "CUTOFF"},        {2, "Resonance", "RESO"}, {3, "Env Amount", "ENV AMT"},
                 {4, "Attack", "ATTACK"},        {5, "Release", "RELEASE"}, {6, "LFO Depth", "LFO DEPTH"},
                 {7, "Vibrato", "VIBRATO"},      {8, "Detune", "DETUNE"}};
    for (const auto& each : knobs)
    {
        const std::string title = "Part Macro " + std::to_string(each.macro);
        SCOPED_TRACE(title);
        EXPECT_EQ(PartWidget(title + " Label").GetText(), each.label);
        SmartComponent& knob = PartWidget(title);
        ASSERT_TRUE(knob.isShowing());
        Turn(knob, 30.0f);
        auto* bound = dynamic_cast<J::DeclarativeUI::IViewControlled*>(&knob);
        ASSERT_NE(bound, nullptr);
        // Read after the turn, so the expected text holds the value the knob ended on, not the one
        // it started from.
        const std::string value = bound->GetParamValueText(bound->GetParameterController(J::DeclarativeUI::IViewControlled::kNoParam)->GetParamId());
        // An empty value would reduce the expected line to "Cutoff: " and prove nothing about the
        // value text.
        ASSERT_FALSE(value.empty());
        // The line may change only once queued messages run, so it is polled for up to a second.
        EXPECT_TRUE(JuceTestSupport::PumpMessagesUntil(
            [&] { return area->GetNotificationLine().GetText() == std::string(each.name) + ": " + value; }, 1000))
            << "the line: \"" << area->GetNotificationLine().GetText() << "\"";
        // Balances the mouseEnter in Turn once the line has been checked, so the next knob starts
        // with this one no longer hovered.
        knob.mouseExit(WidgetTests::MouseAt(knob, {0.0f, 0.0f}));
    }
}

} // namespace DemoPartMacroLineTestsLocal
