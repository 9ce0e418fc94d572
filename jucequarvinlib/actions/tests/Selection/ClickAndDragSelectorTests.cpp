/*
 * Sends hand-made mouse events to buttons, faders, knobs and view sliders, and checks how a
 * selector spreads one drag over the controls it passes. The fixture supplies a row, a parameter
 * generator that logs gestures, and helpers that add controls at fixed places. A test adds its
 * controls first, because the selector looks them up by name when it is created. It then sends
 * press, drags and release to the pressed control, as JUCE does for a real drag, and reads the
 * toggle states, parameter values and logs. The last suite checks which controls the selector
 * accepts.
 */
#include "UIActions/Selection/ClickAndDragSelector.h"

#include "ActionTestSupport.h"
#include "UISliders/ISlider.h"
#include "Widgets/Button.h"
#include "Widgets/Slider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace ClickAndDragSelectorTestsLocal
{

using namespace ActionTests;
using Quarvin::JuceQuarvinLib::Button;
using Quarvin::JuceQuarvinLib::ClickAndDragSelector;
using Quarvin::JuceQuarvinLib::Slider;

namespace
{

// A press, drag or release at a point of the parent, delivered to the pressed control.
juce::MouseEvent Mouse(juce::Component& pressed, juce::Component& parent, juce::Point<int> at, juce::Point<int> down,
                       juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    // JUCE gives a component its events in that component's own coordinates, even when the drag
    // has left it. Tests speak in the row's coordinates, so both points are converted: (40, 50) on
    // a fader placed at x 30 becomes (10, 50).
    const auto local = pressed.getLocalPoint(&parent, at).toFloat();
    const auto localDown = pressed.getLocalPoint(&parent, down).toFloat();
    return juce::MouseEvent(source, local, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &pressed, &pressed, now, localDown,
                            now, 1, false);
}

class SelectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Faders are as high as the row, 100 pixels, so height y on a fader stands for the value 1
        // - y / 100.
        row.setBounds(0, 0, 400, 100);
        row.setVisible(true);
        shared.namedComponents["Row"] = &row;
        shared.generator = &generator;
        // Lets a test name a child through a constant and still reach button B0.
        shared.stringConstants["FIRST"] = "B0";
    }

    Button* AddButton(int index, bool trigger = true)
    {
        auto* button = new Button("B" + std::to_string(index), true);
        Quarvin::JuceQuarvinLib::SToggleAttributes toggle;
        // The selector refuses a control without this option, so only the refusal tests pass
        // false.
        toggle.triggerOnMouseDown = trigger;
        button->SetToggleAttributes(toggle);
        // Buttons are 40 wide and start every 50 pixels, which leaves gaps of 10 that a drag must
        // cross.
        button->setBounds(index * 50, 0, 40, 40);
        row.addAndMakeVisible(button);
        row.AddRelativeChild(button);
        return button;
    }

    Slider* AddFader(int index, int style = Slider::kVerticalFader)
    {
        Quarvin::JuceQuarvinLib::SSliderAttribute attributes;
        attributes.style = style;
        auto* fader = new Slider("F" + std::to_string(index), attributes, &generator, static_cast<uint32_t>(index));
        // Faders are 20 wide and start every 30 pixels: F1 covers x 30 to 50, F2 60 to 80, F3 90
        // to 110 and F4 120 to 140. The index is also the parameter id.
        fader->setBounds(index * 30, 0, 20, 100);
        row.addAndMakeVisible(fader);
        row.AddRelativeChild(fader);
        return fader;
    }

    std::unique_ptr<ClickAndDragSelector> Build(const std::string& children)
    {
        JuceTestSupport::XmlFragment fragment("<click_and_drag_selector parent-name=\"Row\">" + children +
                                              "</click_and_drag_selector>");
        // Create returns a more general pointer, hence the cast. The XML fragment ends with this
        // function, so the selector has to take what it needs from it during Create. Held by the
        // test body, the selector is destroyed before the row it refers to.
        return std::unique_ptr<ClickAndDragSelector>(
            static_cast<ClickAndDragSelector*>(ClickAndDragSelector::Create(fragment.Root(), "Sel", shared)));
    }

    SmartComponent row{"Row"};
    IndexedGenerator generator;
    SShared shared;
};

TEST_F(SelectorTest, DragPaintsThePressedButtonsState)
{
    std::vector<Button*> buttons;
    std::string children;
    for (int i = 0; i < 8; ++i)
    {
        buttons.push_back(AddButton(i));
        children += i == 0 ? "<children component=\"FIRST\"/>" : "<children component=\"B" + std::to_string(i) + "\"/>";
    }
    // Two buttons start on, so the first drag meets both states and has to set a state rather than
    // flip each button.
    buttons[2]->SetToggleState(true);
    buttons[5]->SetToggleState(true);
    auto selector = Build(children);
    ASSERT_EQ(selector->GetChildren().size(), 8u);

    for (bool paintOn : {true, false})
    {
        // The state after the press is what the drag paints. B0 is off and the press turns it on;
        // in the second round B2 is on, from the first, and the press turns it off.
        Button& pressed = paintOn ? *buttons[0] : *buttons[2];
        const juce::Point<int> start = pressed.getBounds().getCentre();
        pressed.mouseDown(Mouse(pressed, row, start, start));
        EXPECT_FLOAT_EQ(selector->GetDragValue(), paintOn ? 1.0f : 0.0f);
        // Steps of 25 are shorter than a button's 40 pixels, so no button is jumped over. From x
        // 20 or from x 120, the last step is 370, inside B7.
        for (int x = start.x; x <= 375; x += 25)
            pressed.mouseDrag(Mouse(pressed, row, {x, 20}, start));
        // A button ignores a release outside itself; the next press starts afresh.
        pressed.mouseUp(Mouse(pressed, row, {375, 20}, start));
        // Looks only at the buttons after the pressed one, which are those the drag went over.
        for (int i = paintOn ? 1 : 3; i < 8; ++i)
            EXPECT_EQ(buttons[static_cast<std::size_t>(i)]->GetToggleState(), paintOn) << "button " << i;
    }
}

// A control of another kind, with the option, takes part too: a drag from
// it paints no value, so the buttons passed over go off.
TEST_F(SelectorTest, ADragFromAnotherKindOfControlSwitchesTheButtonsOff)
{
    std::vector<Button*> buttons;
    for (int i = 0; i < 3; ++i)
    {
        buttons.push_back(AddButton(i));
        buttons.back()->SetToggleState(true);
    }
    auto* pad = new SmartComponent("Pad");
    // This option alone is enough for a plain component to be accepted by the selector.
    pad->SetClickOnMouseDown(true);
    pad->setBounds(300, 0, 40, 40);
    row.addAndMakeVisible(pad);
    row.AddRelativeChild(pad);
    auto selector = Build("<children component=\"B0\"/><children component=\"B1\"/><children component=\"B2\"/>"
                          "<children component=\"Pad\"/>");
    const juce::Point<int> start(320, 20);
    pad->mouseDown(Mouse(*pad, row, start, start));
    // -1 stands for no value to paint, as the pressed control has no toggle state to take it from.
    EXPECT_FLOAT_EQ(selector->GetDragValue(), -1.0f);
    // The steps run from 320 down to 20 and touch the buttons at x 120, 70 and 20.
    for (int x = 320; x >= 0; x -= 25)
        pad->mouseDrag(Mouse(*pad, row, {x, 20}, start));
    pad->mouseUp(Mouse(*pad, row, {0, 20}, start));
    for (auto* button : buttons)
        EXPECT_FALSE(button->GetToggleState()) << button->getName();
}

TEST_F(SelectorTest, FaderDragIsHandedOnAtThePressHeight)
{
    std::vector<Slider*> faders;
    for (int i = 1; i <= 4; ++i)
        faders.push_back(AddFader(i));
    auto selector = Build("<children component=\"F1\"/><children component=\"F2\"/><children component=\"F3\"/>"
                          "<children component=\"F4\"/>");
    // With unbounded mouse movement the pointer's position would no longer tell which fader it is
    // over.
    EXPECT_FALSE(faders[0]->mUnboundedMouse);
    Slider& pressed = *faders[0];
    const juce::Point<int> start(40, 50);
    pressed.mouseDown(Mouse(pressed, row, start, start));
    // Over fader 2 at height 20, then between faders 2 and 3 (the probe finds fader 3 at the press height).
    pressed.mouseDrag(Mouse(pressed, row, {70, 20}, start));
    // F2 is written from the pointer's height: 1 - 20 / 100 = 0.8.
    EXPECT_NEAR(generator.params[2].value, 0.8f, 1e-5f);
    EXPECT_TRUE(selector->IsHandedOver());
    EXPECT_TRUE(pressed.mDragDisabled) << "the pressed fader stops following the mouse";
    // Height 110 is below the row, so nothing lies under the pointer itself. At the press height
    // of 50, x 95 falls on F3, which takes the drag, and its value stops at 0 instead of going to
    // -0.1.
    pressed.mouseDrag(Mouse(pressed, row, {95, 110}, start));
    EXPECT_NEAR(generator.params[3].value, 0.0f, 1e-5f);
    // Shift keeps painting the last fader.
    pressed.mouseDrag(Mouse(pressed, row, {130, 30}, start,
                            juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier |
                                               juce::ModifierKeys::shiftModifier)));
    EXPECT_NEAR(generator.params[3].value, 0.7f, 1e-5f);
    EXPECT_FLOAT_EQ(generator.params[4].value, 0.0f);
    // F2 and F3 took the drag. The fader that was pressed is not counted.
    EXPECT_EQ(selector->GetHandedCount(), 2u);
    // The release arrives at the pressed fader only. From there the selector has to end the
    // gesture of every fader it handed the drag to, and let the pressed one follow the mouse
    // again.
    pressed.mouseUp(Mouse(pressed, row, {130, 30}, start));
    EXPECT_EQ(selector->GetHandedCount(), 0u);
    EXPECT_FALSE(selector->IsHandedOver());
    EXPECT_FALSE(pressed.mDragDisabled);
    EXPECT_EQ(generator.params[3].log.back(), "end") << "each fader that took the drag is released";
}

// A knob takes the drag only when the pointer is right over it; its press
// leaves its value alone, as a knob's press always does.
TEST_F(SelectorTest, AKnobPassedOverTakesThePressButKeepsItsValue)
{
    std::vector<Slider*> knobs;
    for (int i = 1; i <= 3; ++i)
        knobs.push_back(AddFader(i, Slider::kRotaryKnob));
    generator.params[2].value = 0.25f;
    auto selector = Build("<children component=\"F1\"/><children component=\"F2\"/><children component=\"F3\"/>");
    Slider& pressed = *knobs[0];
    const juce::Point<int> start(40, 50);
    pressed.mouseDown(Mouse(pressed, row, start, start));
    // Between the knobs: the probe is the row's corner, nothing is handed over.
    pressed.mouseDrag(Mouse(pressed, row, {55, 50}, start));
    EXPECT_FALSE(selector->IsHandedOver());
    // Over F2 at height 10, where a vertical fader would have been set to 0.9. The knob stays at
    // 0.25.
    pressed.mouseDrag(Mouse(pressed, row, {70, 10}, start));
    EXPECT_TRUE(selector->IsHandedOver());
    EXPECT_FLOAT_EQ(generator.params[2].value, 0.25f);
    // As "begin" is the last entry in the log, no write has followed the press.
    EXPECT_EQ(generator.params[2].log.back(), "begin") << "the knob's own press opened its gesture";
    pressed.mouseUp(Mouse(pressed, row, {70, 10}, start));
    EXPECT_EQ(generator.params[2].log.back(), "end");
}

// The "set" lines a parameter logged from that point on.
int WritesSince(const std::vector<std::string>& log, std::size_t from)
{
    // rfind with position 0 can match only at the start of the line, so this is a prefix test. The
    // caller passes the log's size from before a step, and entries older than that are not
    // counted.
    return static_cast<int>(
        std::count_if(log.begin() + static_cast<std::ptrdiff_t>(from), log.end(),
                      [](const std::string& line) { return line.rfind("set ", 0) == 0; }));
}

// Back over the pressed fader, the drag writes it once a step, at the pointer:
// the hand-over's press must not let the fader follow its own drag as well.
TEST_F(SelectorTest, ADragBackOverThePressedFaderWritesItOnceAStep)
{
    for (int i = 1; i <= 2; ++i)
        AddFader(i);
    auto selector = Build("<children component=\"F1\"/><children component=\"F2\"/>");
    Slider& pressed = *dynamic_cast<Slider*>(selector->GetChildren()[0]);
    const juce::Point<int> start(40, 50);
    pressed.mouseDown(Mouse(pressed, row, start, start));
    // Hands the drag to F2 first, so that the moves below are a return to F1 and not its ordinary
    // drag.
    pressed.mouseDrag(Mouse(pressed, row, {70, 20}, start));
    for (int y : {30, 60, 10})
    {
        const std::size_t before = generator.params[1].log.size();
        // x 40 is over F1 again. The heights 30, 60 and 10 must give 0.7, 0.4 and 0.9, each with
        // exactly one write.
        pressed.mouseDrag(Mouse(pressed, row, {40, y}, start));
        EXPECT_EQ(WritesSince(generator.params[1].log, before), 1) << "at " << y;
        EXPECT_NEAR(generator.params[1].value, 1.0f - static_cast<float>(y) / 100.0f, 1e-5f) << "at " << y;
        // The fader is written by the selector while its own following of the mouse stays off. If
        // both were active, a step would log two writes.
        EXPECT_TRUE(pressed.mDragDisabled);
    }
    pressed.mouseUp(Mouse(pressed, row, {40, 10}, start));
    EXPECT_FALSE(pressed.mDragDisabled);
}

// A view slider passed over takes the press, which opens its gesture at its
// own value: the pointer sets nothing, and the pressed one, dragged back
// over, stays out of its own drag until the release.
TEST_F(SelectorTest, AViewSliderPassedOverKeepsItsValue)
{
    std::vector<Quarvin::JuceQuarvinLib::Sliders::ISlider*> sliders;
    Quarvin::JuceQuarvinLib::Sliders::ISliderAttribute attributes;
    // The sliders are dragged along x and stacked along y, so moving to another slider crosses the
    // direction that changes a value.
    attributes.mDragDirection = attributes.kHorizontal;
    std::string children;
    for (uint32_t i = 1; i <= 3; ++i)
    {
        auto* slider = new Quarvin::JuceQuarvinLib::Sliders::ISlider("S" + std::to_string(i), attributes, &generator,
                                                                     {i});
        // Each slider is 20 high and starts 30 below the one before: S1 covers y 0 to 20, S2 30 to
        // 50 and S3 60 to 80. A pointer at y 25 is over none of them.
        slider->setBounds(0, static_cast<int>(i - 1) * 30, 100, 20);
        row.addAndMakeVisible(slider);
        row.AddRelativeChild(slider);
        sliders.push_back(slider);
        children += "<children component=\"S" + std::to_string(i) + "\"/>";
        // All start at a quarter, away from both ends, so a write from the pointer would be
        // noticed.
        generator.params[i].value = 0.25f;
    }
    auto selector = Build(children);
    auto& pressed = *sliders[0];
    const juce::Point<int> start(50, 10);
    pressed.mouseDown(Mouse(pressed, row, start, start));
    pressed.mouseDrag(Mouse(pressed, row, {80, 40}, start));
    EXPECT_TRUE(selector->IsHandedOver());
    EXPECT_TRUE(pressed.IsHandedOverDrag());
    EXPECT_EQ(generator.params[2].log.back(), "begin") << "the slider's own press opened its gesture";
    // Between the second and the third: the probe at the press's x finds nothing, the last one keeps the drag.
    pressed.mouseDrag(Mouse(pressed, row, {30, 25}, start));
    pressed.mouseDrag(Mouse(pressed, row, {30, 70}, start));
    EXPECT_EQ(generator.params[3].log.back(), "begin");
    const std::size_t before = generator.params[1].log.size();
    // These positions are spread widely over S1, so it would log new values if it still followed
    // the mouse.
    for (int x : {90, 10, 60})
        pressed.mouseDrag(Mouse(pressed, row, {x, 10}, start));
    EXPECT_EQ(WritesSince(generator.params[1].log, before), 0) << "the pressed one does not follow its own drag";
    EXPECT_TRUE(pressed.IsHandedOverDrag());
    pressed.mouseUp(Mouse(pressed, row, {60, 10}, start));
    for (uint32_t i = 1; i <= 3; ++i)
    {
        // S1 received the original press, so its value is not checked. Only the sliders the drag
        // was handed to must still hold 0.25.
        if (i > 1)
            EXPECT_FLOAT_EQ(generator.params[i].value, 0.25f) << i;
        EXPECT_FALSE(sliders[i - 1]->IsHandedOverDrag()) << i;
    }
    EXPECT_EQ(generator.params[2].log.back(), "end");
    EXPECT_EQ(selector->GetHandedCount(), 0u);
}

TEST_F(SelectorTest, ReleaseWithoutDragResetsTheFields)
{
    AddButton(0);
    auto selector = Build("<children component=\"B0\"/>");
    // The release comes without any press before it. The selector must accept that and end in its
    // idle state, with no value to paint and nothing handed over.
    selector->onSmartComponentMouseUp(selector->GetChildren()[0], Mouse(row, row, {1, 1}, {1, 1}));
    EXPECT_FLOAT_EQ(selector->GetDragValue(), -1.0f);
    EXPECT_FALSE(selector->IsHandedOver());
}

// One attempt to create a selector. An empty error means that it must succeed; otherwise the text
// must appear somewhere in the message.
struct RefusalCase
{
    const char* name;
    const char* xml;
    const char* error;
};

class SelectorRefusals : public SelectorTest, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(SelectorRefusals, RefusedAtCreate)
{
    // The same set of controls is built for every case: B0 lacks the option, and B1 has it and
    // holds a further button, Deep.
    AddButton(0, false);
    SmartComponent* holder = AddButton(1);
    auto* grandchild = new Button("Deep", true);
    Quarvin::JuceQuarvinLib::SToggleAttributes toggle;
    toggle.triggerOnMouseDown = true;
    grandchild->SetToggleAttributes(toggle);
    // Deep is a child of B1 and not of the row, so it shows that a child may sit deeper than
    // directly under the parent.
    holder->AddRelativeChild(grandchild);
    for (bool option : {true, false})
    {
        auto* pad = new SmartComponent(option ? "Pad" : "Panel");
        pad->SetClickOnMouseDown(option);
        row.addAndMakeVisible(pad);
        row.AddRelativeChild(pad);
    }
    // F3 is accepted as it comes, so a slider has the option on from the start, and F4 needs it
    // switched off to be refused.
    AddFader(3);
    AddFader(4)->SetClickOnMouseDown(false);
    const auto& c = GetParam();
    const std::string error = ThrownText([&] {
        JuceTestSupport::XmlFragment fragment(c.xml);
        // Deletes the selector in the cases that are accepted. When Create throws, the delete is
        // never reached and ThrownText returns the message.
        delete ClickAndDragSelector::Create(fragment.Root(), "Sel", shared);
    });
    if (*c.error)
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    else
        EXPECT_EQ(error, "");
}

// The accepted cases name a nested button, a plain component and a slider, so what counts is the
// option and not the kind of control. ParentMissing lists no children, so the parent's name is the
// only thing that can fail. The last case leaves out the attribute and only asks that the error
// mention it.
INSTANTIATE_TEST_SUITE_P(
    Cases, SelectorRefusals,
    ::testing::Values(
        RefusalCase{"GrandchildAccepted",
                    "<click_and_drag_selector parent-name=\"Row\"><children component=\"Deep\"/>"
                    "</click_and_drag_selector>",
                    ""},
        RefusalCase{"AnyControlWithTheOptionAccepted",
                    "<click_and_drag_selector parent-name=\"Row\"><children component=\"Pad\"/>"
                    "</click_and_drag_selector>",
                    ""},
        RefusalCase{"ControlWithoutTheOption",
                    "<click_and_drag_selector parent-name=\"Row\"><children component=\"Panel\"/>"
                    "</click_and_drag_selector>",
                    "Button Panel should be trigonmousedown to be used on ClickAndDragSelector"},
        RefusalCase{"SliderAccepted",
                    "<click_and_drag_selector parent-name=\"Row\"><children component=\"F3\"/>"
                    "</click_and_drag_selector>",
                    ""},
        RefusalCase{"SliderWithoutTheOption",
                    "<click_and_drag_selector parent-name=\"Row\"><children component=\"F4\"/>"
                    "</click_and_drag_selector>",
                    "Button F4 should be trigonmousedown to be used on ClickAndDragSelector"},
        RefusalCase{"ButtonWithoutTrigger",
                    "<click_and_drag_selector parent-name=\"Row\"><children component=\"B0\"/>"
                    "</click_and_drag_selector>",
                    "Button B0 should be trigonmousedown to be used on ClickAndDragSelector"},
        RefusalCase{"ChildMissing",
                    "<click_and_drag_selector parent-name=\"Row\"><children component=\"Nope\"/>"
                    "</click_and_drag_selector>",
                    "Child component Nope not found for ClickAndDragSelector Sel"},
        RefusalCase{"ParentMissing", "<click_and_drag_selector parent-name=\"Gone\"/>",
                    "Parentcomponent Gone not found for ClickAndDragSelector Sel"},
        RefusalCase{"ComponentAttributeMissing",
                    "<click_and_drag_selector parent-name=\"Row\"><children/></click_and_drag_selector>",
                    "component"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

} // namespace ClickAndDragSelectorTestsLocal
