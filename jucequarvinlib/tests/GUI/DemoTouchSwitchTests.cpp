// The TOUCH window's roll rate knob and sequencer rate fader, each with a
// switch past its top, built from the demo's files over the product's
// controller: the roll or the sequencer switched on by another control (the
// piano roll's ON, HOLD, the PERFORM window's ON, the host) leaves the rate
// where it was; the control's own push past its top still switches on, and
// lets go when another control switches off.

#include "DemoEditorSupport.h"

#include "../Widgets/WidgetTestSupport.h"

#include "UISliders/ISlider.h"
#include "Widgets/Button.h"

#include "public.sdk/source/common/memorystream.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace DemoTouchSwitchTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
namespace J = Quarvin::JuceQuarvinLib;
using J::DeclarativeUI::SmartComponent;

namespace
{

// A drag of the pointer from where it went down, as the window reports a moved press.
juce::MouseEvent TouchSwitchDrag(juce::Component& target, juce::Point<float> down, juce::Point<float> to)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(source, to, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &target,
                            &target, now, down, now, 1, true);
}

// A rate control with a switch past its top, and the shared switch it drives.
struct TouchSwitchCase
{
    const char* name;
    const char* control;  // the TOUCH window's rate control
    const char* rate;
    const char* shared;   // the switch other controls write
    const char* own;      // the control's own switch
    float steps;          // the rate's steps a second
};

const TouchSwitchCase kRoll{"Roll", "Touch Roll Rate", "roll_rate", "roll_on", "Touch Roll Switch", 12.0f};
const TouchSwitchCase kSeq{"Seq", "Touch Seq Rate", "seq_rate", "seq_on", "Touch Seq Switch", 5.0f};

// Pixels of the lit switch's blue in a control's picture: a switch drawn on
// shows its own picture rather than nothing.
int TouchSwitchBluePixels(juce::Component& control)
{
    const juce::Image image = control.createComponentSnapshot(control.getLocalBounds(), true, 1.0f);
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const juce::Colour c = image.getPixelAt(x, y);
            count += c.getBlue() > 160 && c.getBlue() > c.getRed() + 100 && c.getAlpha() > 200 ? 1 : 0;
        }
    return count;
}

// Both rates run from 1 to 32 steps a second.
float RateNormalised(float steps)
{
    return (steps - 1.0f) / 31.0f;
}

} // namespace

class DemoTouchSwitch : public DemoMainEditorFixture
{
protected:
    void SetUp() override
    {
        MakeDemoController();
        if (c->GetSlot(1).mInstrumentName.empty())
            GTEST_SKIP() << "the demo engine is not built: no parts";
    }
    void OpenPartPage()
    {
        ASSERT_NO_FATAL_FAILURE(BuildMainEditor());
        ASSERT_TRUE(editor->BuildSlotGui(1, c->GetSlot(1).mInstrumentName, false))
            << (editor->GetSlotBuilder(1) ? editor->GetSlotBuilder(1)->GetLastError() : std::string());
        ASSERT_NO_FATAL_FAILURE(ShowMainEditor());
        Click(Widget("Part 1 Tab"));
        JuceTestSupport::PumpMessagesUntil([&] { return PartWidget("Touch Button").isShowing(); }, 2000);
        ASSERT_TRUE(PartWidget("Touch Button").isShowing());
    }
    uint32_t PartParam(const char* name)
    {
        uint32_t id = kInvalidParamId;
        EXPECT_TRUE(c->GetParamDescProxy().FindParamId(1, name, id)) << name;
        return id;
    }
    float Value(const char* name) { return c->GetParamValue(PartParam(name)); }
    SmartComponent& PartWidget(const std::string& name)
    {
        SmartComponent* widget = editor->GetSlotBuilder(1)->FindWidget(name);
        if (widget == nullptr)
            throw std::runtime_error("no widget " + name);
        return *widget;
    }
    // A window opened by a click on its button, and closed by its close button's slot.
    void Open(const char* button, const char* window)
    {
        if (!PartWidget(window).isShowing())
            Click(PartWidget(button));
        JuceTestSupport::PumpMessagesUntil([&] { return PartWidget(window).isShowing(); }, 2000);
        ASSERT_TRUE(PartWidget(window).isShowing()) << window;
    }
    void Close(const char* window)
    {
        if (PartWidget(window).isShowing())
            PartWidget(window).CloseComponent({});
        JuceTestSupport::PumpMessagesUntil([&] { return !PartWidget(window).isShowing(); }, 2000);
        ASSERT_FALSE(PartWidget(window).isShowing()) << window;
    }
    void OpenTouch() { ASSERT_NO_FATAL_FAILURE(Open("Touch Button", "Touch Window")); }
    // The TOUCH window away, the piano roll opened from PERFORM and its ON clicked.
    void ClickRollOn()
    {
        ASSERT_NO_FATAL_FAILURE(Close("Touch Window"));
        ASSERT_NO_FATAL_FAILURE(Open("Perform Button", "Perform Window"));
        ASSERT_NO_FATAL_FAILURE(Open("Perform Roll Button", "Roll Window"));
        Click(PartWidget("Roll On"));
    }
    void ClickPerformSeqOn()
    {
        ASSERT_NO_FATAL_FAILURE(Close("Touch Window"));
        ASSERT_NO_FATAL_FAILURE(Open("Perform Button", "Perform Window"));
        Click(PartWidget("Perform Seq On"));
    }
    // A press held on a control, then let go.
    void Hold(SmartComponent& widget, const std::function<void()>& whileHeld)
    {
        ASSERT_TRUE(widget.isShowing()) << widget.getName();
        const auto at = widget.getLocalBounds().getCentre().toFloat();
        widget.mouseDown(WidgetTests::MouseAt(widget, at));
        whileHeld();
        widget.mouseUp(WidgetTests::MouseAt(widget, at));
    }
    // The control pushed up to its top and on past it.
    void PushPastTop(SmartComponent& control)
    {
        const juce::Point<float> down = control.getLocalBounds().getCentre().toFloat();
        control.mouseDown(WidgetTests::MouseAt(control, down));
        for (float up = 100.0f; up <= 1600.0f; up += 100.0f)
            control.mouseDrag(TouchSwitchDrag(control, down, down - juce::Point<float>(0.0f, up)));
        control.mouseUp(TouchSwitchDrag(control, down, down - juce::Point<float>(0.0f, 1600.0f)));
    }
    void SetRate(const TouchSwitchCase& rate)
    {
        ASSERT_TRUE(c->PerformEdit(kOriginExternal, PartParam(rate.rate), ParamValue(RateNormalised(rate.steps))));
    }
    void ExpectRateKept(const TouchSwitchCase& rate, const char* how)
    {
        EXPECT_FLOAT_EQ(Value(rate.shared), 1.0f) << how << " switches on";
        EXPECT_NEAR(Value(rate.rate), RateNormalised(rate.steps), 1e-6f) << how << " leaves the rate";
        EXPECT_FLOAT_EQ(Value(rate.own), 0.0f) << how << " leaves the control's own switch";
    }
    // The control's own push switches on at the top; another control turning
    // the switch off lets the control's switch go.
    void ExpectOwnSwitch(const TouchSwitchCase& rate, const std::function<void()>& switchOffElsewhere)
    {
        ASSERT_TRUE(c->PerformEdit(kOriginExternal, PartParam(rate.shared), ParamValue(0.0f)));
        for (const char* window : {"Roll Window", "Perform Window"})
            ASSERT_NO_FATAL_FAILURE(Close(window));
        ASSERT_NO_FATAL_FAILURE(OpenTouch());
        SmartComponent& control = PartWidget(rate.control);
        ASSERT_TRUE(control.isShowing());
        PushPastTop(control);
        EXPECT_FLOAT_EQ(Value(rate.rate), 1.0f) << "pushed to the top";
        EXPECT_FLOAT_EQ(Value(rate.shared), 1.0f) << "its push switches on";
        EXPECT_FLOAT_EQ(Value(rate.own), 1.0f);
        EXPECT_GT(TouchSwitchBluePixels(control), control.getWidth() * control.getHeight() / 5) << "shown on";
        switchOffElsewhere();
        EXPECT_FLOAT_EQ(Value(rate.shared), 0.0f) << "switched off elsewhere";
        EXPECT_FLOAT_EQ(Value(rate.own), 0.0f) << "the control lets its switch go";
        EXPECT_EQ(dynamic_cast<J::Sliders::ISlider&>(control).GetValueDisplayState(), 0) << "shown off";
        EXPECT_EQ(TouchSwitchBluePixels(control), 0) << "its switch's picture gone";
    }
};

// The piano roll's ON, HOLD and the host each start the roll: the roll rate
// stays; the knob pushed past its top still starts the roll, and the piano
// roll's ON stops it and lets the knob go.
TEST_F(DemoTouchSwitch, TheRollSwitchedOnElsewhereKeepsItsRate)
{
    ASSERT_NO_FATAL_FAILURE(OpenPartPage());
    const uint32_t rollOn = PartParam("roll_on");
    const struct
    {
        const char* how;
        std::function<void()> switchOn;
    } ways[] = {
        {"the piano roll's ON", [&] { ClickRollOn(); }},
        {"HOLD", [&] {
             ASSERT_NO_FATAL_FAILURE(OpenTouch());
             Hold(PartWidget("Touch Roll Hold"), [&] { ExpectRateKept(kRoll, "HOLD, held,"); });
         }},
        {"the host, the TOUCH window shown", [&] {
             ASSERT_NO_FATAL_FAILURE(OpenTouch());
             ASSERT_TRUE(c->PerformEdit(kOriginExternal, rollOn, ParamValue(1.0f)));
             ExpectRateKept(kRoll, "the host");
         }},
    };
    for (const auto& way : ways)
    {
        SCOPED_TRACE(way.how);
        for (const char* window : {"Touch Window", "Roll Window", "Perform Window"})
            ASSERT_NO_FATAL_FAILURE(Close(window));
        ASSERT_TRUE(c->PerformEdit(kOriginExternal, rollOn, ParamValue(0.0f)));
        ASSERT_NO_FATAL_FAILURE(SetRate(kRoll));
        way.switchOn();
        if (way.how == ways[0].how)
            ExpectRateKept(kRoll, way.how);
    }

    ExpectOwnSwitch(kRoll, [&] { ClickRollOn(); });
    // Let go, the knob leaves a new rate alone when the roll starts again.
    ASSERT_NO_FATAL_FAILURE(SetRate(kRoll));
    Click(PartWidget("Roll On"));
    ExpectRateKept(kRoll, "the piano roll's ON again");
}

// The PERFORM window's ON and the host each start the sequencer: its rate
// stays; the SEQ fader pushed past its top still starts it, and PERFORM's ON
// stops it and lets the fader go.
TEST_F(DemoTouchSwitch, TheSequencerSwitchedOnElsewhereKeepsItsRate)
{
    ASSERT_NO_FATAL_FAILURE(OpenPartPage());
    const uint32_t seqOn = PartParam("seq_on");
    const struct
    {
        const char* how;
        std::function<void()> switchOn;
    } ways[] = {
        {"PERFORM's ON", [&] { ClickPerformSeqOn(); }},
        {"the host, the TOUCH window shown", [&] {
             ASSERT_NO_FATAL_FAILURE(OpenTouch());
             ASSERT_TRUE(c->PerformEdit(kOriginExternal, seqOn, ParamValue(1.0f)));
         }},
    };
    for (const auto& way : ways)
    {
        SCOPED_TRACE(way.how);
        for (const char* window : {"Touch Window", "Perform Window"})
            ASSERT_NO_FATAL_FAILURE(Close(window));
        ASSERT_TRUE(c->PerformEdit(kOriginExternal, seqOn, ParamValue(0.0f)));
        ASSERT_NO_FATAL_FAILURE(SetRate(kSeq));
        way.switchOn();
        ExpectRateKept(kSeq, way.how);
    }

    ExpectOwnSwitch(kSeq, [&] { ClickPerformSeqOn(); });
    ASSERT_NO_FATAL_FAILURE(SetRate(kSeq));
    Click(PartWidget("Perform Seq On"));
    ExpectRateKept(kSeq, "PERFORM's ON again");
}

// The editor opened on a part the host had muted, whose sequencer runs:
// building the page leaves both as they were, and no rate moves.
TEST_F(DemoTouchSwitch, OpeningTheEditorLeavesTheSwitchesTheHostSet)
{
    ASSERT_TRUE(c->PerformEdit(kOriginExternal, PartParam("part_mute"), ParamValue(1.0f)));
    ASSERT_TRUE(c->PerformEdit(kOriginExternal, PartParam("seq_on"), ParamValue(1.0f)));
    ASSERT_NO_FATAL_FAILURE(SetRate(kSeq));
    ASSERT_NO_FATAL_FAILURE(OpenPartPage());
    ASSERT_NO_FATAL_FAILURE(OpenTouch());
    EXPECT_FLOAT_EQ(Value("part_mute"), 1.0f);
    EXPECT_FLOAT_EQ(Value("seq_on"), 1.0f);
    EXPECT_NEAR(Value("seq_rate"), RateNormalised(kSeq.steps), 1e-6f);
}

} // namespace DemoTouchSwitchTestsLocal
