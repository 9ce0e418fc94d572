// The classic slider: its value rules as tables, its gestures on a fake
// parameter, and what it paints.
#include "Widgets/DoubleSlider.h"
#include "Widgets/Slider.h"

#include "Images/QuarvinImageManager.h"
#include "FakeBuilder.h"
#include "WidgetTestSupport.h"

#include "../TestSupport.h"
#include "../../../wrapperlib/tests/Support/ErrorLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace Quarvin::JuceQuarvinLib;
using namespace WidgetTests;

namespace
{

// One strip of "count" frames and the frame expected for a position. Frames are numbered from 1,
// so 1 is the lowest result and "count" the highest.
struct FrameCase
{
    int count;
    float position;
    int frame;
};

class SliderFrame : public ::testing::TestWithParam<FrameCase>
{
};

TEST_P(SliderFrame, PositionPicksFrame)
{
    const auto& c = GetParam();
    EXPECT_EQ(Slider::FrameForPosition(c.count, c.position), c.frame);
}

// Positions outside 0..1 land on the first or the last frame: -3 gives 1 and 7 gives 64. NaN and a
// strip of zero or one frame give frame 1, so a bad value still leads to a frame number that can
// be asked for.
INSTANTIATE_TEST_SUITE_P(Strips, SliderFrame,
                         ::testing::Values(FrameCase{64, 0.0f, 1}, FrameCase{64, 1.0f, 64}, FrameCase{64, 0.5f, 33},
                                           FrameCase{64, -3.0f, 1}, FrameCase{64, 7.0f, 64},
                                           FrameCase{64, std::nanf(""), 1}, FrameCase{0, 0.7f, 1},
                                           FrameCase{1, 0.7f, 1}));

// A parameter value and the position it is shown at. "steps" is the number of values the travel is
// divided into, and -1 leaves it continuous.
struct PositionCase
{
    float value;
    int steps;
    bool reverse;
    float position;
};

class SliderPosition : public ::testing::TestWithParam<PositionCase>
{
};

TEST_P(SliderPosition, QuantizedAndReversed)
{
    const auto& c = GetParam();
    EXPECT_FLOAT_EQ(Slider::PositionOf(c.value, c.steps, c.reverse), c.position);
}

// Five values leave four intervals: 0.3 * 4 = 1.2 goes to index 1, which is 0.25, and reversed it
// is 1 - 0.25 = 0.75. A single value has no interval to divide by, so 0.9 becomes 0.
INSTANTIATE_TEST_SUITE_P(Values, SliderPosition,
                         ::testing::Values(PositionCase{0.3f, -1, false, 0.3f}, PositionCase{0.3f, -1, true, 0.7f},
                                           // 5 values: 0.3 is index 1 of 0..4.
                                           PositionCase{0.3f, 5, false, 0.25f}, PositionCase{1.0f, 5, false, 1.0f},
                                           PositionCase{0.3f, 5, true, 0.75f}, PositionCase{0.9f, 1, false, 0.0f}));

// "target" is the value the drag asks for. "moved" tells whether the drag was taken up; when it is
// false the small move is still being collected.
struct DragCase
{
    float start;
    float delta;
    int steps;
    bool circular;
    float target;
    bool moved;
};

class SliderDrag : public ::testing::TestWithParam<DragCase>
{
};

TEST_P(SliderDrag, Target)
{
    const auto& c = GetParam();
    // Starts as false, so a true result must have been written by DragTarget. The rows that expect
    // false pass through the same variable.
    bool moved = false;
    EXPECT_NEAR(Slider::DragTarget(c.start, c.delta, c.steps, c.circular, moved), c.target, 1e-6f);
    EXPECT_EQ(moved, c.moved);
}

// A circular drag wraps round the ends: 0.9 + 0.3 = 1.2 becomes 0.2, and 0.1 - 0.3 = -0.2 becomes
// 0.8. With five steps 0.5 + 0.2 = 0.7 snaps to 0.75. The last row reports a move although the
// value stays at 0, so "moved" speaks of the size of the drag and not of a changed value.
INSTANTIATE_TEST_SUITE_P(Drags, SliderDrag,
                         ::testing::Values(DragCase{0.5f, 0.1f, -1, false, 0.6f, true},
                                           DragCase{0.9f, 0.3f, -1, false, 1.2f, true},  // clamped by the caller
                                           DragCase{0.9f, 0.3f, -1, true, 0.2f, true},
                                           DragCase{0.1f, -0.3f, -1, true, 0.8f, true},
                                           // Small moves below a tenth accumulate with discretization steps.
                                           DragCase{0.5f, 0.05f, 5, false, 0.5f, false},
                                           DragCase{0.5f, 0.2f, 5, false, 0.75f, true},
                                           DragCase{0.0f, -0.2f, 5, false, 0.0f, true}));

// One wheel event. A "steps" of 0 means a continuous value, and "fine" stands for the fine key
// being held.
struct WheelCase
{
    const char* name;
    float position;
    float deltaY;
    bool reversed;
    bool fine;
    int steps;
    float target;
};

class SliderWheel : public ::testing::TestWithParam<WheelCase>
{
};

TEST_P(SliderWheel, Target)
{
    const auto& c = GetParam();
    EXPECT_NEAR(Slider::WheelTarget(c.position, c.deltaY, c.reversed, c.fine, c.steps), c.target, 1e-6f);
}

// On a continuous value a tenth of the wheel delta is added: 0.5 + 0.2 / 10 = 0.52, or a hundredth
// with the fine key, 0.502. A reversed wheel flips the sign, the result is held within 0..1, and a
// NaN delta leaves the position as it was. With steps only the direction counts, so even a delta
// of 0.01 goes on from 0.25 to 0.5.
INSTANTIATE_TEST_SUITE_P(Notches, SliderWheel,
                         ::testing::Values(WheelCase{"Up", 0.5f, 0.2f, false, false, 0, 0.52f},
                                           WheelCase{"Down", 0.5f, -0.2f, false, false, 0, 0.48f},
                                           WheelCase{"ReversedWheel", 0.5f, 0.2f, true, false, 0, 0.48f},
                                           WheelCase{"Fine", 0.5f, 0.2f, false, true, 0, 0.502f},
                                           WheelCase{"ClampedAtTheTop", 0.99f, 0.2f, false, false, 0, 1.0f},
                                           WheelCase{"Still", 0.5f, 0.0f, false, false, 0, 0.5f},
                                           WheelCase{"NotANumber", 0.5f, std::nanf(""), false, false, 0, 0.5f},
                                           // 5 values: one value per notch, whatever the fine key.
                                           WheelCase{"NextValue", 0.25f, 0.01f, false, true, 5, 0.5f},
                                           WheelCase{"LastValueStays", 1.0f, 0.2f, false, false, 5, 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SliderAttributes, StyleAndImageCount)
{
    bool known = true;
    EXPECT_EQ(Slider::ParseStyle("kHorizontalFaderAndBar", known), Slider::kHorizontalFaderAndBar);
    EXPECT_TRUE(known);
    // The name "kRotaryKnob" leaves "known" false although the rotary knob is the style returned.
    // A caller has to look at the flag, not at the style, to learn whether the name was
    // recognised.
    EXPECT_EQ(Slider::ParseStyle("kRotaryKnob", known), Slider::kRotaryKnob);
    EXPECT_FALSE(known);
    // The count is the number between the last underscore and the extension of the file name.
    // Digits in a folder name do not count, and neither does a number followed by other
    // characters; both give -1.
    EXPECT_EQ(Slider::ImageCountFromName("knobs/dial_64.png"), 64);
    EXPECT_EQ(Slider::ImageCountFromName("knobs_64/dial.png"), -1);
    EXPECT_EQ(Slider::ImageCountFromName("dial_64x.png"), -1);
    EXPECT_EQ(Slider::ImageCountFromName("dial.png"), -1);
}

TEST(SliderAttributes, KnobWithoutFrameCountIsRefused)
{
    JuceTestSupport::XmlFragment xml(R"(<knob title="k" image="images/knob.png"/>)");
    SShared shared;
    // Neither an "image-nb" attribute nor the name "knob.png" tells how many frames the strip has,
    // and a knob cannot pick a frame without that number.
    EXPECT_THROW(Slider::GetSliderAttribute(xml.Root(), shared), std::exception);
    JuceTestSupport::XmlFragment fader(R"(<fader title="f" image="images/knob.png" style="kVerticalFader" inner-width="1.5"/>)");
    const SSliderAttribute record = Slider::GetSliderAttribute(fader.Root(), shared);
    // A fader moves its picture instead of stepping through frames, so the same image without a
    // count is accepted and the count stays 0.
    EXPECT_EQ(record.imageCount, 0);
    EXPECT_EQ(record.style, Slider::kVerticalFader);
}

// Attributes read as integers: NaN or values beyond int were cast unchecked.
struct IntegerAttributeCase
{
    const char* name;
    const char* attribute;
    const char* value;
};

class SliderIntegerAttributes : public ::testing::TestWithParam<IntegerAttributeCase>
{
};

TEST_P(SliderIntegerAttributes, RefuseNanAndOutOfRange)
{
    // The rest of the element is a valid fader, so the attribute under test is the only reason for
    // a refusal.
    const std::string text = std::string(R"(<fader title="f" style="kVerticalFader" )") + GetParam().attribute + "=\"" +
                             GetParam().value + "\"/>";
    JuceTestSupport::XmlFragment xml(text.c_str());
    SShared shared;
    try
    {
        Slider::GetSliderAttribute(xml.Root(), shared);
        ADD_FAILURE() << "accepted " << text;
    }
    catch (const std::exception& e)
    {
        // The message has to name the attribute, so that the author of the XML can find it.
        EXPECT_NE(std::string(e.what()).find(GetParam().attribute), std::string::npos) << e.what();
    }
}

// "0/0" gives a NaN and "1/0" an infinity, neither of which has an integer value. 99999999999 and
// 4000000000 are finite but lie above the largest 32-bit int, 2147483647. Converting such a float
// to int is undefined behaviour in C++, so the check has to come before the cast.
INSTANTIATE_TEST_SUITE_P(
    Values, SliderIntegerAttributes,
    ::testing::Values(IntegerAttributeCase{"ShiftNan", "shift-px", "0/0"},
                      IntegerAttributeCase{"ShiftHuge", "shift-px", "99999999999"},
                      IntegerAttributeCase{"PrecisionNan", "mapping-precision", "0/0"},
                      IntegerAttributeCase{"PrecisionHuge", "mapping-precision", "4000000000"},
                      IntegerAttributeCase{"FinePrecisionInfinite", "mapping-precision-finetune", "1/0"},
                      IntegerAttributeCase{"CroppingMinNan", "cropping-min", "0/0"},
                      IntegerAttributeCase{"CroppingMaxHuge", "cropping-max", "-99999999999"}),
    [](const auto& info) { return std::string(info.param.name); });

// A slider on a fake parameter, with the pointer left alone.
class SliderGesture : public ::testing::Test
{
protected:
    // Prepares parameter kId first and then builds a slider of 40 by 200 on it. A second call in
    // the same test reuses the same parameter and overwrites its value, so two sliders made this
    // way share it.
    std::unique_ptr<Slider> Make(int style, float value, int32_t discrete = 0, int resetMs = -1)
    {
        generator.params[kId].value = value;
        // The value that double-clicks, the menu's reset and the glide after a release lead to. It
        // differs from the start values used in the tests, so a reset shows.
        generator.params[kId].defaultValue = 0.25f;
        generator.params[kId].discreteCount = discrete;
        SSliderAttribute record;
        record.style = style;
        // An unbounded drag puts the pointer somewhere else when it ends; with it off the tests do
        // not move the real pointer.
        record.unboundedDrag = false;
        record.automaticResetMs = resetMs;
        // The slider works on the fixture's generator through a pointer. The generator is a member
        // and the slider a local of the test, so the slider goes first.
        auto slider = std::make_unique<Slider>("s", record, &generator, kId);
        slider->setBounds(0, 0, 40, 200);
        slider->UpdateAfterChildrenLoading();
        return slider;
    }
    FakeParam& Param() { return generator.params[kId]; }

    static constexpr uint32_t kId = 7;
    FakeGenerator generator;
};

TEST_F(SliderGesture, DragIsOneEditGesture)
{
    auto slider = Make(Slider::kRotaryKnob, 0.5f);
    slider->mouseDown(MouseAt(*slider, {20, 100}));
    slider->mouseDrag(MouseAt(*slider, {20, 75}));  // 25 pixels up of 250
    slider->mouseUp(MouseAt(*slider, {20, 75}));
    // One "begin", one "set" for the single drag event and one "end". The host sees the whole drag
    // as one edit, since the press opens it and the release closes it.
    ASSERT_EQ(Param().log.size(), 3u);
    EXPECT_EQ(Param().log.front(), "begin");
    EXPECT_EQ(Param().log.back(), "end");
    // 25 of 250 pixels are a tenth of the range, so 0.5 goes to 0.6.
    EXPECT_NEAR(Param().value, 0.6f, 1e-5f);
    EXPECT_FALSE(slider->IsEditOpen());
}

TEST_F(SliderGesture, CtrlDragIsFine)
{
    auto slider = Make(Slider::kRotaryKnob, 0.5f);
    const auto ctrl = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    slider->mouseDown(MouseAt(*slider, {20, 100}, ctrl));
    // Ctrl is part of each event, as it would be when the key is held throughout the gesture.
    slider->mouseDrag(MouseAt(*slider, {20, 60}, ctrl));
    EXPECT_TRUE(slider->IsFineMode());
    // The fine rate needs 4000 pixels for the whole range instead of 250, so 40 pixels move the
    // value by 0.01 to 0.51. At the coarse rate the same drag would add 0.16.
    EXPECT_NEAR(Param().value, 0.5f + 40.0f / 4000.0f, 1e-5f);
    slider->mouseUp(MouseAt(*slider, {20, 60}, ctrl));
}

TEST_F(SliderGesture, FaderJumpsOnlyOutsideItsCursor)
{
    auto slider = Make(Slider::kVerticalFader, 0.5f);
    slider->mouseDown(MouseAt(*slider, {20, 20}));  // no cursor size: no jump
    slider->mouseUp(MouseAt(*slider, {20, 20}));
    EXPECT_FLOAT_EQ(Param().value, 0.5f);

    // Make() leaves faderCursorSize unset, so a second slider on the same parameter is built by
    // hand to give it one.
    SSliderAttribute record;
    record.style = Slider::kVerticalFader;
    record.faderCursorSize = 20;
    record.unboundedDrag = false;
    Slider withCursor("c", record, &generator, kId);
    withCursor.setBounds(0, 0, 40, 200);
    withCursor.UpdateAfterChildrenLoading();
    // At 0.5 a cursor of 20 has its top at 90 on the 180 pixels of travel and covers 90 to 110. A
    // press at 105 takes hold of it, and the value must not jump to the pressed height.
    withCursor.mouseDown(MouseAt(withCursor, {20, 105}));  // on the cursor
    withCursor.mouseUp(MouseAt(withCursor, {20, 105}));
    EXPECT_FLOAT_EQ(Param().value, 0.5f);
    withCursor.mouseDown(MouseAt(withCursor, {20, 40}));
    withCursor.mouseUp(MouseAt(withCursor, {20, 40}));
    // A press outside the cursor sets the value from the full height: 1 - 40 / 200 = 0.8. The
    // cursor's size does not enter this calculation.
    EXPECT_FLOAT_EQ(Param().value, 0.8f);
}

TEST_F(SliderGesture, TwoDiscretizationStepsToggleOnClick)
{
    auto slider = Make(Slider::kRotaryKnob, 0.0f);
    // Set directly on the finished slider. With two values a click without a drag has one sensible
    // meaning, the other value, so it toggles between 0 and 1.
    slider->mDiscretizationSteps = 2;
    slider->mouseDown(MouseAt(*slider, {20, 100}));
    slider->mouseUp(MouseAt(*slider, {20, 100}));
    EXPECT_FLOAT_EQ(Param().value, 1.0f);
    slider->mouseDown(MouseAt(*slider, {20, 100}));
    slider->mouseUp(MouseAt(*slider, {20, 100}));
    EXPECT_FLOAT_EQ(Param().value, 0.0f);
}

TEST_F(SliderGesture, DoubleClickResetsAndDiscreteValuesSnap)
{
    auto slider = Make(Slider::kRotaryKnob, 0.9f);
    // Only the double-click handler is called here; the tests with the complete click sequence
    // come further down.
    slider->mouseDoubleClick(MouseAt(*slider, {20, 100}));
    EXPECT_FLOAT_EQ(Param().value, 0.25f);

    // Resets the shared parameter to 0 and makes it discrete with five values. The first slider
    // stays alive on the same parameter.
    auto discrete = Make(Slider::kRotaryKnob, 0.0f, 5);
    // 0.3 * 4 = 1.2 goes to index 1 of 0..4, so 0.25 is written. The text shows that index, "1",
    // because no offset is set.
    discrete->SetValueFromGui(0.3f);
    EXPECT_FLOAT_EQ(Param().value, 0.25f);
    EXPECT_EQ(discrete->GetValueText(-1), "1");
}

TEST_F(SliderGesture, WheelNotchIsOneEditFineWithShift)
{
    auto slider = Make(Slider::kRotaryKnob, 0.5f);
    // JUCE's field order: horizontal delta, vertical delta, reversed, smooth, inertial. Only the
    // vertical delta is set.
    juce::MouseWheelDetails wheel{0.0f, 0.2f, false, false, false};
    slider->mouseWheelMove(MouseAt(*slider, {20, 100}, juce::ModifierKeys()), wheel);
    EXPECT_NEAR(Param().value, 0.52f, 1e-5f);
    slider->mouseWheelMove(MouseAt(*slider, {20, 100}, juce::ModifierKeys(juce::ModifierKeys::shiftModifier)), wheel);
    EXPECT_NEAR(Param().value, 0.522f, 1e-5f);
    // Each notch opens and closes its own edit, since a wheel has no release that could end a
    // longer one. Shift makes the second notch ten times smaller: 0.002 instead of 0.02.
    const std::vector<std::string> expected{"begin", "set 0.520000", "end", "begin", "set 0.522000", "end"};
    EXPECT_EQ(Param().log, expected);
}

// A fader without a strip cannot be tested against its image: every point of
// it is a hit; a knob keeps testing its image.
TEST_F(SliderGesture, FaderWithoutStripSwitchesTheAlphaHitTestOff)
{
    auto fader = Make(Slider::kVerticalFader, 0.5f);
    EXPECT_TRUE(fader->IsAlphaIgnoredInHitTest());
    EXPECT_TRUE(fader->hitTest(1, 1));
    // This knob has no image either and still does not switch the test off, so the style decides
    // and not just the lack of a picture.
    auto knob = Make(Slider::kRotaryKnob, 0.5f);
    EXPECT_FALSE(knob->IsAlphaIgnoredInHitTest());
}

// JUCE's whole sequence on a parameter that may not be reset: no write, no gesture.
TEST_F(SliderGesture, DoubleClickLeavesANonResettableParameter)
{
    auto slider = Make(Slider::kRotaryKnob, 0.9f);
    Param().resetable = false;
    // Ctrl is tried as well because a Ctrl press takes another way through the slider than a plain
    // one, and neither may end in a reset.
    for (const auto mods : {juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier),
                            juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier)})
    {
        for (int click = 1; click <= 2; ++click)
        {
            slider->mouseDown(MouseAt(*slider, {20, 100}, mods, click));
            slider->mouseUp(MouseAt(*slider, {20, 100}, mods, click));
        }
        // Drops what the two clicks may have logged, so the check below sees the double-click
        // alone.
        Param().log.clear();
        slider->mouseDoubleClick(MouseAt(*slider, {20, 100}, mods, 2));
        // googletest evaluates the streamed text only when the check fails, and the log is then
        // not empty, so front() is valid.
        EXPECT_TRUE(Param().log.empty()) << Param().log.front();
        EXPECT_FLOAT_EQ(Param().value, 0.9f);
    }
}

TEST_F(SliderGesture, DoubleClickResetIsInsideItsGesture)
{
    auto slider = Make(Slider::kRotaryKnob, 0.9f);
    // JUCE's order: both clicks, then the double-click.
    for (int click = 1; click <= 2; ++click)
    {
        slider->mouseDown(MouseAt(*slider, {20, 100}, juce::ModifierKeys::leftButtonModifier, click));
        slider->mouseUp(MouseAt(*slider, {20, 100}, juce::ModifierKeys::leftButtonModifier, click));
    }
    // The two clicks may leave entries of their own. Clearing them here makes the comparison cover
    // exactly the reset.
    Param().log.clear();
    slider->mouseDoubleClick(MouseAt(*slider, {20, 100}, juce::ModifierKeys::leftButtonModifier, 2));
    const std::vector<std::string> expected{"begin", "set 0.250000", "end"};
    // The reset value is written between "begin" and "end", so a host recording automation gets it
    // as a complete edit, and no edit stays open afterwards.
    EXPECT_EQ(Param().log, expected);
    EXPECT_FALSE(slider->IsEditOpen());
}

TEST_F(SliderGesture, RightClickSendsNoGestureAndRightDragIsOne)
{
    auto slider = Make(Slider::kRotaryKnob, 0.5f);
    const auto right = juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier);
    slider->mouseDown(MouseAt(*slider, {20, 100}, right));
    slider->mouseUp(MouseAt(*slider, {20, 100}, right));
    // A right press opens no edit by itself, since it may only be asking for the menu. The edit
    // begins with the first drag movement.
    EXPECT_TRUE(Param().log.empty()) << Param().log.front();
    slider->mouseDown(MouseAt(*slider, {20, 100}, right));
    slider->mouseDrag(MouseAt(*slider, {20, 75}, right));
    slider->mouseUp(MouseAt(*slider, {20, 75}, right));
    // Fatal, because front() and back() below need entries in the log.
    ASSERT_GE(Param().log.size(), 3u);
    EXPECT_EQ(Param().log.front(), "begin");
    EXPECT_EQ(Param().log.back(), "end");
    // Closes menus that the right clicks may have opened, so none is left active for the next
    // test.
    juce::PopupMenu::dismissAllActiveMenus();
}

TEST_F(SliderGesture, ContextMenuOffersWhatTheParameterAllows)
{
    auto slider = Make(Slider::kRotaryKnob, 0.5f);
    // The parameter can be reset and edited but is not assignable to MIDI, which leaves two
    // entries.
    const juce::PopupMenu menu = slider->CreateContextMenu();
    std::vector<std::string> items;
    // The iterator reads the menu it was given, so the menu is kept in a named variable for as
    // long as the loop runs.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        items.push_back(it.getItem().text.toStdString());
    const std::vector<std::string> expected{"Reset to Default", "Type a Value..."};
    EXPECT_EQ(items, expected);
    slider->RunContextMenuItem(Slider::kMenuReset);
    EXPECT_FLOAT_EQ(Param().value, 0.25f);
    const std::vector<std::string> log{"begin", "set 0.250000", "end"};
    // Resetting from the menu is one complete edit, the same as a double-click reset.
    EXPECT_EQ(Param().log, log);
    // A knob types its value in a strip across its middle.
    slider->RunContextMenuItem(Slider::kMenuTypeValue);
    juce::TextEditor* editor = slider->GetTextEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    // The strip is as wide as the knob and 20 high, centred in the height of 200: (200 - 20) / 2 =
    // 90.
    EXPECT_EQ(editor->getBounds(), juce::Rectangle<int>(0, 90, 40, 20));
    // No mapping is set, so the typed number is the position itself.
    editor->setText("0.5");
    slider->textEditorReturnKeyPressed(*editor);
    EXPECT_FLOAT_EQ(Param().value, 0.5f);

    Param().midiAssignable = true;
    // The menu is built anew from the parameter's current state, so the changed flag shows up
    // without touching the slider.
    const juce::PopupMenu learnable = slider->CreateContextMenu();
    juce::PopupMenu::MenuItemIterator first(learnable);
    ASSERT_TRUE(first.next());
    EXPECT_EQ(first.getItem().text, "MIDI Learn");
}

TEST_F(SliderGesture, MeterTakesNoEdit)
{
    auto meter = Make(Slider::kVerticalBar, 0.3f);
    // The parameter turns read-only after the slider was built, so the handlers have to look at
    // the parameter when the event arrives.
    Param().readOnly = true;
    meter->mouseDown(MouseAt(*meter, {20, 100}));
    meter->mouseDrag(MouseAt(*meter, {20, 20}));
    meter->mouseUp(MouseAt(*meter, {20, 20}));
    meter->mouseDoubleClick(MouseAt(*meter, {20, 20}, juce::ModifierKeys::leftButtonModifier, 2));
    meter->mouseWheelMove(MouseAt(*meter, {20, 20}, juce::ModifierKeys()), {0.0f, 0.2f, false, false, false});
    // Not even an empty begin and end pair may reach the host for a read-only parameter.
    EXPECT_TRUE(Param().log.empty());
    EXPECT_FLOAT_EQ(Param().value, 0.3f);
}

TEST_F(SliderGesture, ReleaseGlidesToTheResetValue)
{
    // Starts at 1.0 with a reset time of 100 ms, so each of the ten steps goes down by 0.075 on
    // the way to the default of 0.25.
    auto slider = Make(Slider::kRotaryKnob, 1.0f, 0, 100);
    slider->mouseDown(MouseAt(*slider, {20, 100}));
    slider->mouseUp(MouseAt(*slider, {20, 100}));
    std::vector<float> values;
    // The steps run on a timer, which fires only while messages are pumped. The end is compared
    // with ==, so the last step has to write the reset value exactly.
    ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil([&] {
        if (values.empty() || values.back() != Param().value)
            values.push_back(Param().value);
        return Param().value == 0.25f;
    }, 3000));
    // Ten steps from the released value down to the reset value.
    EXPECT_GE(values.size(), 3u);
    // Sorted when read from the back means the value did not rise on its way. Three samples are
    // enough for the check above because the polling can miss steps in between.
    EXPECT_TRUE(std::is_sorted(values.rbegin(), values.rend()));
}

TEST_F(SliderGesture, ShiftDragMovesTheSecondParameter)
{
    generator.params[1].value = 0.5f;
    generator.params[2].value = 0.5f;
    SSliderAttribute record;
    record.unboundedDrag = false;
    // One slider on two parameters: the first is edited by a plain drag, the second while Shift is
    // held.
    DoubleSlider slider("d", record, &generator, std::vector<uint32_t>{1, 2});
    slider.setBounds(0, 0, 40, 200);
    slider.SelectParameter(0);
    const auto shift = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    slider.mouseDown(MouseAt(slider, {20, 100}, shift));
    slider.mouseDrag(MouseAt(slider, {20, 75}, shift));
    slider.mouseUp(MouseAt(slider, {20, 75}, shift));
    EXPECT_FLOAT_EQ(generator.params[1].value, 0.5f);
    EXPECT_NEAR(generator.params[2].value, 0.6f, 1e-5f);
    // The second parameter is selected for the duration of the gesture only; the release goes back
    // to the first.
    EXPECT_EQ(slider.GetSelectedIndex(), 0);
    slider.mouseDoubleClick(MouseAt(slider, {20, 75}));
    // A double-click resets both parameters, not just the selected one. Their defaults are left at
    // the fake's own value, which is 0.
    EXPECT_FLOAT_EQ(generator.params[1].value, 0.0f);
    EXPECT_FLOAT_EQ(generator.params[2].value, 0.0f);
}

// A Ctrl press reaches the first parameter (its MIDI learn, its menu) before
// the gesture moves to the second; the release is the second's.
TEST_F(SliderGesture, CtrlPressIsHeardByTheFirstParameter)
{
    generator.params[1].value = 0.5f;
    generator.params[2].value = 0.5f;
    SSliderAttribute record;
    record.unboundedDrag = false;
    DoubleSlider slider("d", record, &generator, std::vector<uint32_t>{1, 2});
    slider.setBounds(0, 0, 40, 200);
    slider.SelectParameter(0);
    // Taken as a base, so calls made while the slider was set up do not count in the check further
    // down.
    const int secondBefore = generator.params[2].pressesSeen;
    const auto ctrl = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    slider.mouseDown(MouseAt(slider, {20, 100}, ctrl));
    EXPECT_EQ(generator.params[1].pressesSeen, 1);
    // The selection has moved on to the second parameter by the time the press returns, so the
    // drag that follows belongs to it.
    EXPECT_EQ(slider.GetSelectedIndex(), 1);
    slider.mouseDrag(MouseAt(slider, {20, 60}, ctrl));
    slider.mouseUp(MouseAt(slider, {20, 60}, ctrl));
    EXPECT_EQ(generator.params[1].pressesSeen, 1);
    // More than one further call must reach the second parameter during the gesture, while the
    // first stays at the single one from the press.
    EXPECT_GT(generator.params[2].pressesSeen, secondBefore + 1);
    EXPECT_FLOAT_EQ(generator.params[1].value, 0.5f);
    EXPECT_GT(generator.params[2].value, 0.5f);
    EXPECT_EQ(slider.GetSelectedIndex(), 0);
}

// A value position and the rectangle its fader cursor is drawn in, on a fader of 40 by 200.
struct CursorCase
{
    float position;
    juce::Rectangle<int> bounds;
};

class SliderCursor : public ::testing::TestWithParam<CursorCase>
{
};

TEST_P(SliderCursor, KeepsTheImageAspectAtTheWidth)
{
    FakeGenerator generator;
    SSliderAttribute record;
    record.style = Slider::kVerticalFader;
    Slider slider("f", record, &generator, 1);
    slider.setBounds(0, 0, 40, 200);
    // The picture of 20 by 10 is stretched to the fader's width of 40 and so becomes 20 high. That
    // leaves 200 - 20 = 180 of travel, and the top is at (1 - position) * 180: 0 for 1, 90 for 0.5
    // and 180 for 0.
    EXPECT_EQ(slider.GetFaderCursorBounds(20, 10, GetParam().position), GetParam().bounds);
}

INSTANTIATE_TEST_SUITE_P(Faders, SliderCursor,
                         ::testing::Values(CursorCase{1.0f, {0, 0, 40, 20}}, CursorCase{0.0f, {0, 180, 40, 20}},
                                           CursorCase{0.5f, {0, 90, 40, 20}}));

// What the knob paints: at 0.5 the strip's middle frame.
TEST(SliderPainting, KnobShowsTheFrameOfItsValue)
{
    JuceTestSupport::UseRepoResources();
    FakeGenerator generator;
    generator.params[1].value = 0.5f;
    SSliderAttribute record;
    record.image = "images/synth/dial.png";
    record.imageCount = 64;
    Slider knob("k", record, &generator, 1);
    // The strip is drawn at twice its size on screen; an unsized knob takes the picture's.
    ASSERT_TRUE(knob.LoadImages());
    ASSERT_EQ(knob.getWidth(), 112);
    // Half the picture's width, so one pixel on screen stands for two in the frame.
    knob.setSize(56, 56);
    EXPECT_EQ(knob.GetCurrentFrame(), 33);
    const juce::Image shown = knob.createComponentSnapshot(knob.getLocalBounds(), false, 1.0f);
    const juce::Image& middle = QuarvinImageManager::GetInstance()->GetImageFromStrip("images/synth/dial.png", 33);
    const juce::Image& first = QuarvinImageManager::GetInstance()->GetImageFromStrip("images/synth/dial.png", 1);
    ASSERT_TRUE(middle.isValid());
    // The top of the arc is lit at 0.5 and dark at 0.
    const int x = 28, y = 5;
    // (28, 5) on the knob is (56, 10) in the frame. Comparing with frame 1 at the same place as
    // well shows that this pixel can tell the frames apart; otherwise the match would prove
    // nothing.
    EXPECT_EQ(shown.getPixelAt(x, y).getARGB(), middle.getPixelAt(2 * x, 2 * y).getARGB());
    EXPECT_NE(middle.getPixelAt(2 * x, 2 * y).getARGB(), first.getPixelAt(2 * x, 2 * y).getARGB());
    // Transparent corners take no clicks.
    EXPECT_FALSE(knob.hitTest(0, 0));
    EXPECT_TRUE(knob.hitTest(28, 28));

    // Change() passes through the generator so that the knob follows the new value: position 0 is
    // frame 1.
    generator.Change(1, 0.0f);
    EXPECT_EQ(knob.GetCurrentFrame(), 1);
}

// A knob reads the frames it shows when it shows them; frame 1 proves the
// strip, and a frame missing on disk draws the bar instead, takes clicks and is asked
// for again only after the frames reload.
TEST(SliderPainting, KnobReadsItsFramesWhenShownAndAsksForAMissingFrameOnceUntilReload)
{
    JuceTestSupport::UseRepoResources();
    auto* images = QuarvinImageManager::GetInstance();
    // The image manager is a singleton shared with the other tests, so both stores are emptied
    // before counting. Keeping the loaded images is what makes the number of frames read visible.
    images->ClearImages();
    images->ClearKeptImages();
    images->SetKeepLoadedImages(true);
    FakeGenerator generator;
    generator.params[1].value = 0.0f;
    SSliderAttribute record;
    record.image = "images/synth/dial.png";
    record.imageCount = 64;
    Slider knob("k", record, &generator, 1);
    ASSERT_TRUE(knob.LoadImages());
    EXPECT_EQ(images->GetKeptImageCount(), 1u) << "the first frame only, for the size";
    knob.setSize(56, 56);
    generator.Change(1, 1.0f);
    ASSERT_EQ(knob.GetCurrentFrame(), 64);
    const juce::Image shown = knob.createComponentSnapshot(knob.getLocalBounds(), false, 1.0f);
    // Frame 1 from loading and frame 64 from painting: the frames between them were not read on
    // the way from 0 to 1.
    EXPECT_EQ(images->GetKeptImageCount(), 2u);
    // Asked for only after the count was taken, since this call can load a frame itself.
    const juce::Image& last = images->GetImageFromStrip("images/synth/dial.png", 64);
    ASSERT_TRUE(last.isValid());
    EXPECT_EQ(shown.getPixelAt(28, 5).getARGB(), last.getPixelAt(56, 10).getARGB());
    // Puts the shared manager back to not keeping images before the second half, so later tests
    // are not affected either.
    images->SetKeepLoadedImages(false);
    images->ClearKeptImages();

    Quarvin::WrapperLib::Testing::ErrorLogCapture log({"gui"});
    // Counts how often the miss was logged. A strip named "dial.png" has its frames in numbered
    // files, so frame 65 is looked for as "dial65.png".
    const auto misses = [&log] {
        const std::string text = log.Text();
        const std::string miss = "[ GetImageFromStrip ] image was not found : images/synth/dial65.png";
        int count = 0;
        for (auto at = text.find(miss); at != std::string::npos; at = text.find(miss, at + 1))
            ++count;
        return count;
    };
    // One more than the strip has, so the position 1.0 asks for a frame that is not on disk.
    record.imageCount = 65;
    // A full bar from the top, in a colour no dial frame has.
    record.origin = 1.0f;
    Slider beyond("b", record, &generator, 1);
    ASSERT_TRUE(beyond.LoadImages()) << "frame 1 proves the strip";
    beyond.SetForegroundColour(juce::Colours::red);
    beyond.setSize(56, 56);
    generator.Change(1, 1.0f);
    ASSERT_EQ(beyond.GetCurrentFrame(), 65);
    const juce::Image bar = beyond.createComponentSnapshot(beyond.getLocalBounds(), false, 1.0f);
    EXPECT_EQ(bar.getPixelAt(28, 28), juce::Colours::red) << "no frame: the bar is drawn in its place";
    EXPECT_TRUE(beyond.hitTest(0, 0)) << "no frame: every point takes the click";
    beyond.createComponentSnapshot(beyond.getLocalBounds(), false, 1.0f);
    // Two paints and a hit test have passed, yet the miss is logged once: the knob remembers it
    // instead of searching the disk on each paint.
    EXPECT_EQ(misses(), 1) << log.Text();
    // A reload may bring new files, so the remembered miss has to be given up here. The paint and
    // the hit test that follow share a single new attempt.
    images->ReloadAll();
    beyond.createComponentSnapshot(beyond.getLocalBounds(), false, 1.0f);
    beyond.hitTest(0, 0);
    EXPECT_EQ(misses(), 2) << "asked again once after the reload";
}

// A knob already shown draws the new skin's frames after a skin change, the
// frames it showed before as well as the others.
TEST(SliderPainting, KnobShowsTheNewSkinsFramesAfterASkinChange)
{
    JuceTestSupport::TempFolder folder;
    // Writes one frame of a skin as a picture of 4 by 4 in a single colour. The folder's path
    // already ends with a separator, and the stream writes out its data when it is destroyed at
    // the end of the lambda.
    const auto write = [&folder](const std::string& skin, int frame, juce::Colour colour) {
        juce::Image image(juce::Image::ARGB, 4, 4, true);
        image.clear(image.getBounds(), colour);
        std::filesystem::create_directories(folder.Path() + skin);
        juce::FileOutputStream out(juce::File(folder.Path() + skin + "/s" + std::to_string(frame) + ".png"));
        juce::PNGImageFormat().writeImageToStream(image, out);
    };
    // Four different colours, so one pixel tells both the skin and the frame.
    write("a", 1, juce::Colours::red);
    write("a", 2, juce::Colours::yellow);
    write("b", 1, juce::Colours::blue);
    write("b", 2, juce::Colours::cyan);
    JuceTestSupport::UseRepoResources();
    Quarvin::Resources::GetInstance()->AddNewResourcesPath(folder.Path());
    Quarvin::Resources::GetInstance()->SetResourcesFolder(SOLVANE_RESOURCES_DIR);
    auto* images = QuarvinImageManager::GetInstance();
    images->ClearImages();
    images->SetSkin("a");
    FakeGenerator generator;
    generator.params[1].value = 0.0f;
    SSliderAttribute record;
    // "__SKIN__" is replaced by the current skin: under "a" the second frame comes from a/s2.png.
    record.image = folder.Path() + "__SKIN__/s.png";
    record.imageCount = 2;
    Slider knob("k", record, &generator, 1);
    ASSERT_TRUE(knob.LoadImages());
    knob.setSize(4, 4);
    const auto centre = [&knob] {
        return knob.createComponentSnapshot(knob.getLocalBounds(), false, 1.0f).getPixelAt(2, 2).getARGB();
    };
    EXPECT_EQ(centre(), 0xFFFF0000u);
    generator.Change(1, 1.0f);
    EXPECT_EQ(centre(), 0xFFFFFF00u);
    DeclarativeUI::SSignalSlotEntry setSkin;
    ASSERT_TRUE(knob.GetSlot("SetSkin", setSkin));
    // any_cast needs the exact type stored in the slot and throws for a different one, even for a
    // function with a compatible signature.
    boost::any_cast<std::function<void(const std::string&)>>(setSkin.value)("b");
    // The value is still 1.0, so frame 2 is shown, now cyan from skin "b". A yellow pixel would
    // mean that the knob kept its picture of the old skin.
    EXPECT_EQ(centre(), 0xFF00FFFFu) << "the frame shown under the old skin";
    generator.Change(1, 0.0f);
    EXPECT_EQ(centre(), 0xFF0000FFu);
    // The skin belongs to the shared image manager, so it is put back for the tests that follow.
    images->SetSkin("");
    images->ClearImages();
}

// Under the mouse a knob fills its frame's shape with "hover-color", from the
// mouse's own moves over its window.
TEST(SliderPainting, KnobUnderTheMouseTakesTheHoverColour)
{
    JuceTestSupport::UseRepoResources();
    FakeGenerator generator;
    generator.params[1].value = 0.5f;
    SSliderAttribute record;
    record.image = "images/synth/dial.png";
    record.imageCount = 64;
    Slider knob("k", record, &generator, 1);
    ASSERT_TRUE(knob.LoadImages());
    knob.setBounds(0, 0, 56, 56);
    knob.SetHoverColour(juce::Colour(0xFFFF0000));
    juce::Component window;
    // Twice as wide as the knob, so the pointer can leave the knob and still be over the window.
    window.setBounds(0, 0, 112, 56);
    window.addAndMakeVisible(knob);
    // Gives the window a peer. The events go in there, so JUCE itself works out when the pointer
    // enters and leaves the knob.
    window.addToDesktop(0);
    window.setVisible(true);
    juce::ComponentPeer* peer = window.getPeer();
    ASSERT_NE(peer, nullptr);
    const auto move = [peer](float x, float y) {
        // The empty modifiers mean that no button is down, which makes the event a plain move and
        // not a drag.
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, {x, y}, {},
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                               juce::Time::currentTimeMillis());
    };
    const auto centre = [&knob] { return knob.createComponentSnapshot(knob.getLocalBounds(), false, 1.0f).getPixelAt(28, 28); };
    const juce::Colour plain = centre();
    // The point must be nearly opaque in the frame, because the hover colour fills the frame's
    // shape and would not show in a transparent part.
    ASSERT_GT(plain.getAlpha(), 200);
    move(28.0f, 28.0f);
    EXPECT_EQ(centre().getARGB(), 0xFFFF0000u);
    // x = 90 lies in the window but beyond the knob's 56 pixels, so the knob is left and shows its
    // plain frame again.
    move(90.0f, 28.0f);
    EXPECT_EQ(centre().getARGB(), plain.getARGB());
    window.removeFromDesktop();
}

}  // namespace

namespace
{

// A fader's cursor sits at its value's height: the cap's colour there, the
// background elsewhere.
TEST(SliderPainting, FaderCursorAtTheValueHeight)
{
    JuceTestSupport::UseRepoResources();
    FakeGenerator generator;
    generator.params[1].value = 0.25f;
    SSliderAttribute record;
    record.style = Slider::kVerticalFader;
    record.image = "images/synth/fader_cap.png";
    Slider fader("f", record, &generator, 1);
    ASSERT_TRUE(fader.LoadImages());
    fader.setBounds(0, 0, 40, 120);
    fader.UpdateAfterChildrenLoading();
    // 16 pixels of cap over 104 pixels of travel: its top at 78 for 0.25.
    EXPECT_EQ(fader.GetFaderCursorBounds(40, 16, 0.25f), juce::Rectangle<int>(0, 78, 40, 16));
    const juce::Image shown = fader.createComponentSnapshot(fader.getLocalBounds(), false, 1.0f);
    // y = 80 is inside the cursor's 78 to 94. y = 40 is above it, where the fader paints nothing.
    EXPECT_GT(shown.getPixelAt(10, 80).getAlpha(), 200);
    EXPECT_LT(shown.getPixelAt(10, 40).getAlpha(), 10);
}

}  // namespace

namespace
{

// A discrete value offset needs both parameters discrete: refused when the
// slider is made, never from a mouse handler.
TEST(DoubleSliderAttributes, OffsetOnAContinuousSecondParameterIsRefusedAtCreation)
{
    struct Case
    {
        const char* name;
        int32_t firstCount;
        int32_t secondCount;
        bool refused;
    };
    JuceTestSupport::UseRepoResources();
    // A count of 0 is a continuous parameter, and either one being continuous is reason enough to
    // refuse. The last case also shows that the two counts may differ, 4 against 3.
    for (const Case& c : {Case{"continuous second", 4, 0, true}, Case{"continuous first", 0, 4, true},
                          Case{"both discrete", 4, 3, false}})
    {
        SCOPED_TRACE(c.name);
        FakeGenerator generator;
        generator.params[1].discreteCount = c.firstCount;
        generator.params[2].discreteCount = c.secondCount;
        JuceTestSupport::XmlFragment xml(
            R"(<double_knob title="d" image="images/synth/dial.png" image-nb="64" discrete-value-offset="1"><multiple_params param="A"/><multiple_params param="B"/></double_knob>)");
        SShared shared;
        shared.generator = &generator;
        // Stands in for the plug-in's table of names: "A" is parameter 1 and "B" parameter 2,
        // matching the counts set above.
        shared.paramIdLookup = [](const std::string&, const std::string& name, bool&) {
            return name == "A" ? 1u : 2u;
        };
        std::string error;
        std::unique_ptr<Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent> slider;
        try
        {
            // If Create throws, reset() is not reached and the pointer stays null, which the
            // refused cases check.
            slider.reset(DoubleSlider::Create(xml.Root(), "d", shared));
        }
        catch (const std::exception& e)
        {
            error = e.what();
        }
        if (c.refused)
        {
            EXPECT_EQ(slider, nullptr);
            EXPECT_NE(
                error.find("The slider attribute discrete-value-offset can be used only for discrete parameters."),
                std::string::npos)
                << error;
        }
        else
        {
            EXPECT_EQ(error, "");
            EXPECT_NE(slider, nullptr);
        }
    }
}

}  // namespace

namespace
{

// A typed text and the position it should lead to. "value" is compared only for accepted texts.
struct TypedCase
{
    const char* text;
    int32_t discrete;
    bool accepted;
    float value;
};

class SliderTypedValue : public ::testing::TestWithParam<TypedCase>
{
};

// Five values shown from 1, or a -60 .. 12 range.
TEST_P(SliderTypedValue, Position)
{
    const auto& c = GetParam();
    FakeGenerator generator;
    generator.params[1].discreteCount = c.discrete;
    SSliderAttribute record;
    record.style = Slider::kDraggableText;
    if (c.discrete > 0)
        record.discreteValueOffset = 1;
    else
    {
        record.mappingGiven = true;
        record.mappingMin = -60.0f;
        record.mappingMax = 12.0f;
    }
    Slider slider("t", record, &generator, 1);
    // Lies outside the range of positions, so a text that is accepted without the position being
    // written would show.
    float position = -1.0f;
    EXPECT_EQ(slider.PositionFromText(c.text, position), c.accepted) << c.text;
    if (c.accepted)
        EXPECT_FLOAT_EQ(position, c.value) << c.text;
}

// With five values shown as 1..5, "3" is index 2 and 2 / 4 = 0.5. On -60..12, "-24" is 36 / 72 =
// 0.5. Numbers beyond the range are held at its ends, as "9", "-3" and "100" show, while a number
// too large for its type is refused like a word.
INSTANTIATE_TEST_SUITE_P(Texts, SliderTypedValue,
                         ::testing::Values(TypedCase{"9", 5, true, 1.0f}, TypedCase{"-3", 5, true, 0.0f},
                                           TypedCase{"3", 5, true, 0.5f}, TypedCase{"two", 5, false, 0.0f},
                                           TypedCase{"99999999999999999999", 5, false, 0.0f},
                                           TypedCase{"-24", 0, true, 0.5f}, TypedCase{"100", 0, true, 1.0f},
                                           TypedCase{"1e999", 0, false, 0.0f}, TypedCase{"", 0, false, 0.0f}));

TEST(SliderTextEntry, MappedValueShowsItsUnitAndTypesBackWithIt)
{
    FakeGenerator generator;
    generator.params[1].value = 0.25f;
    SSliderAttribute record;
    record.style = Slider::kDraggableText;
    record.mappingGiven = true;
    record.mappingMin = -60.0f;
    record.mappingMax = 12.0f;
    Slider slider("t", record, &generator, 1);
    // Taken before a unit is set. The same value is then read again with the unit, so the
    // difference must be " dB" alone.
    const std::string bare = slider.GetValueText(-1);
    generator.params[1].unit = "dB";
    EXPECT_EQ(slider.GetValueText(-1), bare + " dB");
    float position = -1.0f;
    ASSERT_TRUE(slider.PositionFromText(slider.GetValueText(-1), position));
    // The position goes to text and back, -60 + 0.25 * 72 = -42, and the text has a limited number
    // of digits, hence the tolerance.
    EXPECT_NEAR(position, 0.25f, 0.01f);
}

// The draggable text opens its editor on double click; return writes the
// typed value in one edit, escape keeps the value.
TEST(SliderTextEntry, DoubleClickTypesAValue)
{
    FakeGenerator generator;
    generator.params[1].value = 0.25f;
    // On a parameter that cannot be reset the double-click is free to open the editor.
    generator.params[1].resetable = false;
    SSliderAttribute record;
    record.style = Slider::kDraggableText;
    record.mappingGiven = true;
    record.mappingMin = 0.0f;
    record.mappingMax = 100.0f;
    Slider slider("t", record, &generator, 1);
    slider.setBounds(0, 0, 80, 20);
    slider.UpdateAfterChildrenLoading();
    juce::TextEditor* editor = slider.GetTextEditor();
    ASSERT_NE(editor, nullptr);
    // The editor exists from the start and is only shown and hidden, so the same pointer stays
    // usable through the whole test.
    EXPECT_FALSE(editor->isVisible());

    slider.mouseDoubleClick(MouseAt(slider, {5, 5}, juce::ModifierKeys::leftButtonModifier, 2));
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->getBounds(), slider.getLocalBounds());
    EXPECT_FLOAT_EQ(generator.params[1].value, 0.25f);  // no reset on a non-resettable parameter
    // Typing takes a number only: letters are left out, six characters at most.
    editor->selectAll();
    // insertTextAtCaret goes through the editor's input filter as typing does, so "x", "%" and
    // "dB" are dropped and the digits and the point remain.
    editor->insertTextAtCaret("7x5.25%dB");
    EXPECT_EQ(editor->getText(), "75.25");
    editor->setText("75");
    slider.textEditorReturnKeyPressed(*editor);
    EXPECT_FALSE(editor->isVisible());
    // 75 on the range 0..100 is 0.75.
    EXPECT_FLOAT_EQ(generator.params[1].value, 0.75f);
    EXPECT_EQ(generator.params[1].log.front(), "begin");
    EXPECT_EQ(generator.params[1].log.back(), "end");

    slider.mouseDoubleClick(MouseAt(slider, {5, 5}, juce::ModifierKeys::leftButtonModifier, 2));
    editor->setText("10");
    slider.textEditorEscapeKeyPressed(*editor);
    EXPECT_FALSE(editor->isVisible());
    // Escape closes the editor and drops the "10": the value is still the one written before.
    EXPECT_FLOAT_EQ(generator.params[1].value, 0.75f);

    // A resettable parameter resets instead, unless the slider types values.
    generator.params[1].resetable = true;
    slider.mouseDoubleClick(MouseAt(slider, {5, 5}, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_FALSE(editor->isVisible());
    // The reset writes the parameter's default, which this test leaves at the fake's own 0.
    EXPECT_FLOAT_EQ(generator.params[1].value, 0.0f);
    SSliderEditorAttribute typing;
    typing.typeValue = true;
    slider.SetEditorAttributes(typing);
    slider.mouseDoubleClick(MouseAt(slider, {5, 5}, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_TRUE(editor->isVisible());
    // Losing the focus closes the editor as well, so it cannot stay open over the slider once the
    // user has gone elsewhere.
    slider.textEditorFocusLost(*editor);
    EXPECT_FALSE(editor->isVisible());
}

// Under MIDI learn a press selects the parameter and a drag moves nothing.
TEST(SliderMidiLearn, GuardKeepsTheValue)
{
    FakeGenerator generator;
    generator.params[1].value = 0.5f;
    generator.params[1].midiAssignable = true;
    SSliderAttribute record;
    record.unboundedDrag = false;
    Slider knob("k", record, &generator, 1);
    knob.setBounds(0, 0, 40, 40);
    knob.UpdateAfterChildrenLoading();
    knob.GetMidiOverlay()->SetMidiLearnActive(true);  // inert: no manager yet
    knob.mouseDown(MouseAt(knob, {20, 20}));
    // MIDI learn has not taken hold yet, so the press is passed on as an ordinary one and counted
    // once.
    EXPECT_EQ(generator.params[1].pressesSeen, 1);
    knob.mouseUp(MouseAt(knob, {20, 20}));

    knob.InitMidiAssignables(nullptr, &knob);
    knob.GetMidiOverlay()->SetMidiLearnActive(true);
    knob.mouseDown(MouseAt(knob, {20, 20}));
    // These 20 pixels would raise the value by 20 / 250 = 0.08 if the drag were let through.
    knob.mouseDrag(MouseAt(knob, {20, 0}));
    knob.mouseUp(MouseAt(knob, {20, 0}));
    EXPECT_FLOAT_EQ(generator.params[1].value, 0.5f);
}

}  // namespace

namespace
{

// Knobs built from XML on parameter 7, dragged with the mouse: a drag lands
// on the values the display shows.
class SliderPrecision : public ::testing::Test
{
protected:
    // Writes the attributes into a small XML file and loads it, so parsing and mapping are tested
    // together with the drag. The value is set before the slider exists. The result is null if no
    // slider was built, which each test checks first.
    Slider* Build(const std::string& attributes, float value)
    {
        builder.generator.params[kId].value = value;
        const std::string file = folder.Write(
            "knob_gui.xml", R"(<rootnode><components x="0" y="0" w="100" h="200"><knob title="Knob" param="7" )" +
                                attributes + R"( x="0" y="0" w="40" h="200" unbounded-drag="0"/></components></rootnode>)");
        EXPECT_TRUE(builder.BuildUI(file, "", false)) << builder.GetLastError();
        return dynamic_cast<Slider*>(builder.FindWidget("Knob"));
    }
    // Pixels up at the coarse rate of 250 for the whole range (Ctrl: 4000).
    void Drag(Slider& knob, int pixels, bool fine = false)
    {
        const auto mods = fine ? juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier)
                               : juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
        // Starts at the height of 100 and goes up by the given pixels. The modifiers are the same
        // for the three events, so a fine drag is fine from the press on.
        knob.mouseDown(MouseAt(knob, {20, 100}, mods));
        knob.mouseDrag(MouseAt(knob, {20, 100.0f - static_cast<float>(pixels)}, mods));
        knob.mouseUp(MouseAt(knob, {20, 100.0f - static_cast<float>(pixels)}, mods));
    }
    float Value() { return builder.generator.params[kId].value; }

    static constexpr uint32_t kId = 7;
    JuceTestSupport::TempFolder folder;
    Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent root{"View Component"};
    FakeBuilder builder{&root};
};

TEST_F(SliderPrecision, XmlCurveAndDigitsRoundTheDrag)
{
    Slider* knobWidget = Build(R"(mapping="linear" mapping-min="0" mapping-max="100" mapping-precision="0")", 0.5f);
    ASSERT_NE(knobWidget, nullptr);
    Slider& knob = *knobWidget;
    Drag(knob, 13);  // 52.0 .. 55.2 shown as 55
    // The parameter itself has to hold the rounded 0.55 and not 0.552. Otherwise the display and
    // the host would disagree.
    EXPECT_NEAR(Value(), 0.55f, 1e-6f);
    EXPECT_EQ(knob.GetValueText(-1), "55");
}

// A curve of the XML: the square puts the middle of the travel at a quarter
// of the range, and a typed value goes back through it.
TEST_F(SliderPrecision, XmlCurveShapesTheShownAndTypedValue)
{
    Slider* squareWidget = Build(R"x(mapping="X(2)" mapping-min="0" mapping-max="100" mapping-precision="1")x", 0.5f);
    ASSERT_NE(squareWidget, nullptr);
    Slider& square = *squareWidget;
    // 0.5 squared is 0.25, so the middle shows 25.0 with one digit.
    EXPECT_EQ(square.GetValueText(-1), "25.0");
    float position = -1.0f;
    // The way back is the root: 81 of 100 is 0.81, which is reached at the position 0.9.
    ASSERT_TRUE(square.PositionFromText("81", position));
    EXPECT_NEAR(position, 0.9f, 1e-5f);
}

// Without XML mapping the parameter's own curve and digits count.
TEST_F(SliderPrecision, ParameterDigitsRoundTheDrag)
{
    // Set on the parameter before the slider is built; the XML then gives no mapping of its own
    // that would come first.
    auto& mapping = builder.generator.params[kId].mapping;
    mapping.mMin = -60.0f;
    mapping.mMax = 12.0f;
    mapping.mPrecision = 1;
    Slider* knobWidget = Build("", 0.5f);
    ASSERT_NE(knobWidget, nullptr);
    Slider& knob = *knobWidget;
    Drag(knob, 7);  // -24.0 dB and 7/250 of 72 dB: -21.984 shown as -22.0
    // The stored position is 38 / 72 = 0.5278 instead of the dragged 0.528, so it maps back to
    // exactly -22.0.
    EXPECT_NEAR(-60.0f + 72.0f * Value(), -22.0f, 1e-4f);
}

// Fine digits: a Ctrl drag moves by them, a coarse drag keeps them.
TEST_F(SliderPrecision, FineDigitsSurviveACoarseDrag)
{
    Slider* knobWidget = Build(R"(mapping-min="0" mapping-max="100" mapping-precision="0" mapping-precision-finetune="2")",
                         0.5537f);
    ASSERT_NE(knobWidget, nullptr);
    Slider& knob = *knobWidget;
    // The value already has fine digits, so two of them are shown although the normal precision is
    // 0.
    EXPECT_EQ(knob.GetValueText(-1), "55.37");
    // 25 / 250 of the range adds 10 to 55.37. Rounding to the coarse precision would give 65 and
    // lose the .37.
    Drag(knob, 25);
    EXPECT_NEAR(100.0f * Value(), 65.37f, 1e-3f);
    EXPECT_EQ(knob.GetValueText(-1), "65.37");
    Drag(knob, 3, true);  // 3/4000 of the range: 65.445 shown at two digits
    const float shown = 100.0f * Value();
    // A hundred times the shown value must be nearly whole, which means it lies on the grid of two
    // digits. 65.445 is halfway between two grid values, so the next check lets it be 65.44 or
    // 65.45.
    EXPECT_NEAR(shown * 100.0f, std::round(shown * 100.0f), 1e-2f) << shown;
    EXPECT_NEAR(shown, 65.44f, 0.011f);
}

}  // namespace

namespace
{

// Sliders built from XML on parameter 7 and painted.
class SliderLook : public ::testing::Test
{
protected:
    Slider* Build(const std::string& element, float value)
    {
        // Has to come before the XML is loaded, because the elements name pictures from the
        // repository's resources.
        JuceTestSupport::UseRepoResources();
        builder.generator.params[kId].value = value;
        const std::string file = folder.Write(
            "look_gui.xml", R"(<rootnode><components x="0" y="0" w="200" h="200">)" + element + "</components></rootnode>");
        EXPECT_TRUE(builder.BuildUI(file, "", false)) << builder.GetLastError();
        return dynamic_cast<Slider*>(builder.FindWidget("Look"));
    }
    static juce::Image Shown(Slider& slider)
    {
        return slider.createComponentSnapshot(slider.getLocalBounds(), false, 1.0f);
    }
    // Whether a pixel of the rectangle is brighter than half.
    static bool Lit(const juce::Image& image, juce::Rectangle<int> area)
    {
        // The elements tested with this draw white on black, so a bright pixel is part of the
        // glyph. Half the brightness leaves out the faint edge pixels of smoothed text.
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt(x, y).getBrightness() > 0.5f)
                    return true;
        return false;
    }

    static constexpr uint32_t kId = 7;
    JuceTestSupport::TempFolder folder;
    Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent root{"View Component"};
    FakeBuilder builder{&root};
};

TEST_F(SliderLook, DraggableTextTakesTheDrawablesJustification)
{
    Slider* text = Build(R"(<knob title="Look" param="7" style="kDraggableText" mapping-min="0" mapping-max="100"
        mapping-precision="0" text-justify="l" x="0" y="0" w="120" h="20" text-color="FFFFFFFF" bg-color="FF000000"/>)",
                         0.5f);
    ASSERT_NE(text, nullptr);
    const juce::Image shown = Shown(*text);
    EXPECT_TRUE(Lit(shown, {0, 0, 30, 20})) << "50 at the left edge";
    // Centred text would stand around x = 60, so an unlit area from 50 on shows that the
    // justification is applied.
    EXPECT_FALSE(Lit(shown, {50, 0, 70, 20}));
}

TEST_F(SliderLook, IconRidesOnTheValueLine)
{
    Slider* icon = Build(R"(<knob title="Look" param="7" style="kDraggableIcon" text="W" text-justify="l"
        x="0" y="0" w="40" h="200" text-color="FFFFFFFF" bg-color="FF000000"/>)",
                         0.25f);
    ASSERT_NE(icon, nullptr);
    const juce::Image shown = Shown(*icon);
    // The value line at 150: the glyph there, from the left edge.
    EXPECT_TRUE(Lit(shown, {0, 140, 10, 20}));
    // Nothing is lit well above the line, so the icon follows the value and is not repeated or
    // stretched over the height.
    EXPECT_FALSE(Lit(shown, {0, 0, 40, 120}));
}

TEST_F(SliderLook, BarWithoutImageFadesTowardsItsOriginWithBgGradient)
{
    Slider* bar = Build(R"(<knob title="Look" param="7" x="0" y="0" w="40" h="200" fg-color="FFFF0000"
        bg-color="00000000" bg-gradient="1"/>)",
                        0.5f);
    ASSERT_NE(bar, nullptr);
    const juce::Image shown = Shown(*bar);
    // Origin 0 is the top edge; the value line is at 100.
    EXPECT_GT(shown.getPixelAt(20, 97).getAlpha(), 200);
    EXPECT_LT(shown.getPixelAt(20, 3).getAlpha(), 40);
}

// A disabled knob greys its own shape: its transparent corners stay clear.
TEST_F(SliderLook, DisabledKnobGreysItsShapeOnly)
{
    Slider* knob = Build(R"(<knob title="Look" param="7" image="images/synth/dial.png" image-nb="64" x="0" y="0"
        w="56" h="56" disable-color="FF808080"/>)",
                         0.5f);
    ASSERT_NE(knob, nullptr);
    const juce::Image enabled = Shown(*knob);
    // The slider is not rebuilt. Disabling it must be enough to change what the next snapshot
    // shows.
    knob->setEnabled(false);
    const juce::Image disabled = Shown(*knob);
    EXPECT_EQ(disabled.getPixelAt(0, 0).getAlpha(), 0);
    EXPECT_GT(enabled.getPixelAt(28, 5).getAlpha(), 0);
    // The lit arc takes the colour of "disable-color", whose parts are 0x80. The corner's alpha of
    // 0 shows that the colour is not laid over the full rectangle.
    EXPECT_EQ(disabled.getPixelAt(28, 5).getRed(), 0x80);
    EXPECT_EQ(disabled.getPixelAt(28, 5).getBlue(), 0x80);
}

}  // namespace

namespace
{

struct OwnChildrenCase
{
    const char* name;
    const char* element;
};

class SliderOwnChildren : public SliderLook, public ::testing::WithParamInterface<OwnChildrenCase>
{
};

// A slider reads its child elements itself: a component written inside one
// is not built.
TEST_P(SliderOwnChildren, AreNotBuiltAsComponents)
{
    Slider* slider = Build(GetParam().element, 0.5f);
    ASSERT_NE(slider, nullptr) << builder.GetLastError();
    // The label named "Inside" is valid XML with bounds of its own, so it would be found here if
    // the builder went down into the slider's element.
    EXPECT_EQ(builder.FindWidget("Inside"), nullptr);
    EXPECT_EQ(slider->getNumChildComponents(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Elements, SliderOwnChildren,
    ::testing::Values(
        OwnChildrenCase{"Knob", R"(<knob title="Look" param="7" x="0" y="0" w="40" h="40"><label title="Inside" x="0" y="0" w="5" h="5"/></knob>)"},
        OwnChildrenCase{"Fader", R"(<fader title="Look" param="7" style="kVerticalBar" x="0" y="0" w="20" h="80"><label title="Inside" x="0" y="0" w="5" h="5"/></fader>)"},
        OwnChildrenCase{"DoubleKnob", R"(<double_knob title="Look" x="0" y="0" w="40" h="40"><multiple_params param="7"/><multiple_params param="8"/><label title="Inside" x="0" y="0" w="5" h="5"/></double_knob>)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace
{

// One style with the pixel where the ghost is looked for, and whether it should be drawn at all.
struct GhostCase
{
    const char* name;
    const char* element;
    juce::Point<int> ghostPixel;  // lit only by a ghost at 0.75 while the value is 0.25
    bool shown;
};

class SliderGhost : public SliderLook, public ::testing::WithParamInterface<GhostCase>
{
};

// The MIDI controller's place (the ghost) on faders and bars: half strength,
// gone again at -1, not drawn where the value already is, and only with
// "show-ghost".
TEST_P(SliderGhost, ShowsTheControllersPlace)
{
    const GhostCase& c = GetParam();
    Slider* slider = Build(c.element, 0.25f);
    ASSERT_NE(slider, nullptr) << builder.GetLastError();
    // Takes a new snapshot on each call, so it sees the effect of the SetGhostValue just before
    // it.
    const auto at = [&] { return Shown(*slider).getPixelAt(c.ghostPixel.x, c.ghostPixel.y); };
    const juce::Colour before = at();
    slider->SetGhostValue(kId, 0.75f);
    // Only a change of the pixel is asked for, not a colour, so one check serves the cursor and
    // the bars. Without "show-ghost" the pixel must stay the same.
    EXPECT_EQ(at() != before, c.shown);
    slider->SetGhostValue(kId, 0.25f);
    EXPECT_EQ(at(), before) << "a ghost at the value";
    slider->SetGhostValue(kId, 0.75f);
    slider->SetGhostValue(kId, -1.0f);
    EXPECT_EQ(at(), before) << "a ghost removed";
}

// On a length of 200 the vertical places of 0.25 and 0.75 are 150 and 50, and the horizontal ones
// 50 and 150. The bars' pixels, y = 60 and x = 120, lie between the two, and the fader's pixel is
// at the ghost cursor.
INSTANTIATE_TEST_SUITE_P(
    Styles, SliderGhost,
    ::testing::Values(
        GhostCase{"FaderCursor", R"(<fader title="Look" param="7" style="kVerticalFader" image="images/synth/fader_cap.png"
            fader-cursor-size="14" show-ghost="1" alpha-hit-test="0" x="0" y="0" w="24" h="200"/>)",
                  {12, 51}, true},
        GhostCase{"VerticalBar", R"(<fader title="Look" param="7" style="kVerticalBar" show-ghost="1" alpha-hit-test="0"
            fg-color="FFFF0000" bg-color="FF000000" x="0" y="0" w="20" h="200"/>)",
                  {10, 60}, true},
        GhostCase{"HorizontalBar", R"(<fader title="Look" param="7" style="kHorizontalBar" show-ghost="1"
            alpha-hit-test="0" fg-color="FFFF0000" bg-color="FF000000" x="0" y="0" w="200" h="20"/>)",
                  {120, 10}, true},
        GhostCase{"WithoutShowGhost", R"(<fader title="Look" param="7" style="kVerticalBar" alpha-hit-test="0"
            fg-color="FFFF0000" bg-color="FF000000" x="0" y="0" w="20" h="200"/>)",
                  {10, 60}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A horizontal bar with a picture stretches it from the left edge to the value.
TEST_F(SliderLook, HorizontalBarStretchesItsPictureToTheValue)
{
    Slider* bar = Build(R"(<fader title="Look" param="7" style="kHorizontalBar" image="images/synth/fader_cap.png"
        alpha-hit-test="0" bg-color="FF000000" fg-color="FFFF0000" x="0" y="0" w="200" h="32"/>)",
                        0.5f);
    ASSERT_NE(bar, nullptr) << builder.GetLastError();
    const juce::Image shown = Shown(*bar);
    const juce::Image picture = QuarvinImageManager::GetInstance()->LoadImageFromFile("images/synth/fader_cap.png");
    ASSERT_TRUE(picture.isValid());
    // The middle of the picture lands in the middle of the bar's filled half.
    const juce::Colour middle = picture.getPixelAt(40, 16);
    ASSERT_GT(middle.getAlpha(), 200);
    // At 0.5 the filled part is 100 pixels wide, so its middle is at 50. Stretching blends
    // neighbouring pixels, which is why the colours are compared with a tolerance.
    const juce::Colour drawn = shown.getPixelAt(50, 16);
    EXPECT_NEAR(drawn.getRed(), middle.getRed(), 24);
    EXPECT_NEAR(drawn.getGreen(), middle.getGreen(), 24);
    // Beyond the value line at 100 only the black background is left: the picture ends at the
    // value and is not cut out of a full-width one.
    EXPECT_EQ(shown.getPixelAt(150, 16), juce::Colour(0xFF000000u)) << "past the value";
}

// The typed value's editor is red until the XML gives focused colours; a
// value text shows no popup beside itself, a knob does.
TEST_F(SliderLook, DraggableTextTypesInRedAndOnlyOtherStylesPopUp)
{
    const std::string file = folder.Write("editor_gui.xml", R"(<rootnode><components x="0" y="0" w="200" h="200">
  <knob title="Plain" param="7" style="kDraggableText" x="0" y="0" w="80" h="20" text-color="FFFFFFFF"/>
  <knob title="Focused" param="7" style="kDraggableText" x="0" y="30" w="80" h="20" text-color="FFFFFFFF"
        focused-bg-color="FF202020" focused-border-color="FF00FF00"/>
  <knob title="Knob" param="7" x="0" y="60" w="40" h="40"/>
</components></rootnode>)");
    JuceTestSupport::UseRepoResources();
    ASSERT_TRUE(builder.BuildUI(file, "", false)) << builder.GetLastError();
    const auto editorOf = [&](const char* name) -> juce::TextEditor* {
        auto* slider = dynamic_cast<Slider*>(builder.FindWidget(name));
        if (slider == nullptr)
            return nullptr;
        // The editor is a direct child of the slider. If there is no slider or no editor the
        // result is null, which the caller checks before use.
        for (auto* child : slider->getChildren())
            if (auto* editor = dynamic_cast<juce::TextEditor*>(child))
                return editor;
        return nullptr;
    };
    juce::TextEditor* plain = editorOf("Plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->findColour(juce::TextEditor::textColourId), juce::Colour(0xFFFF0000u));
    EXPECT_EQ(plain->findColour(juce::TextEditor::highlightColourId), juce::Colour(0x66FF9900u));
    juce::TextEditor* focused = editorOf("Focused");
    ASSERT_NE(focused, nullptr);
    // With focused colours given, the editor keeps the white of "text-color" instead of turning
    // red.
    EXPECT_EQ(focused->findColour(juce::TextEditor::textColourId), juce::Colour(0xFFFFFFFFu));
    EXPECT_FALSE(dynamic_cast<Slider*>(builder.FindWidget("Plain"))->GetTooltipPopup());
    EXPECT_TRUE(dynamic_cast<Slider*>(builder.FindWidget("Knob"))->GetTooltipPopup());
}

// A listener that does nothing. The builder only needs some listener to be set for the interface
// to count as being under the debug window.
class NoListener : public Quarvin::JuceQuarvinLib::DeclarativeUI::ISmartComponentListener
{
public:
    void onSmartComponentClicked(Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override
    {
    }
};

// Under the debug window a Shift-drag moves the slider, not its value; each
// drag step leaves a notice for the interface's event log.
TEST_F(SliderLook, ShiftDragUnderTheDebugWindowKeepsTheValue)
{
    Slider* knob = Build(R"(<knob title="Look" param="7" unbounded-drag="0" x="0" y="0" w="40" h="200"/>)", 0.5f);
    ASSERT_NE(knob, nullptr);
    const juce::ModifierKeys shift(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    const auto drag = [&] {
        knob->mouseDown(MouseAt(*knob, {20, 100}, shift));
        knob->mouseDrag(MouseAt(*knob, {20, 75}, shift));
        knob->mouseUp(MouseAt(*knob, {20, 75}, shift));
    };
    NoListener inspector;
    // The builder receives a plain pointer to a local, so it is set back to null before the test
    // goes on and the local ends.
    builder.SetDebugListener(&inspector);
    drag();
    EXPECT_FLOAT_EQ(builder.generator.params[kId].value, 0.5f);
    builder.SetDebugListener(nullptr);

    // Starts after the first drag, so the notices found below come from the drag that changes the
    // value.
    Quarvin::WrapperLib::Testing::ErrorLogCapture log({"gui_event"}, "notice");
    drag();
    EXPECT_GT(builder.generator.params[kId].value, 0.5f);
    // The notice tells where the step went: a tenth of the height up from the middle.
    EXPECT_TRUE(log.Logged("Slider::MouseDrag mGuiOldValueNormalized=0.6 - mParamFloatValue=0.6")) << log.Text();
    EXPECT_TRUE(log.Logged("[LOG] ## sensitivity = 250")) << log.Text();
    // The logged numbers belong together: an offset of 25 pixels over a sensitivity of 250 is 0.1,
    // which takes 0.5 to the logged 0.6.
    EXPECT_TRUE(log.Logged("[LOG] ## mouseDiff = 0.1")) << log.Text();
    EXPECT_TRUE(log.Logged("[LOG] ## offset = 25")) << log.Text();
}

// One style with the points of a short drag and the place, relative to the slider, where the
// pointer has to end up.
struct RestoreCase
{
    const char* name;
    const char* element;
    juce::Point<float> press;
    juce::Point<float> release;  // 10 pixels along the slider: the value goes from 0.21 to 0.25
    juce::Point<int> pointer;    // where the pointer is put back
};

class SliderCursorRestore : public SliderLook, public ::testing::WithParamInterface<RestoreCase>
{
};

// After an unbounded drag the pointer comes back on the value: the knob's
// centre, the fader cursor's centre, or the value's place along a bar.
TEST_P(SliderCursorRestore, PutsThePointerOnTheValue)
{
    // The elements do not set "unbounded-drag", unlike those of the other drag tests, so the
    // pointer is put back after the release.
    Slider* slider = Build(GetParam().element, 0.21f);
    ASSERT_NE(slider, nullptr) << builder.GetLastError();
    slider->mouseDown(MouseAt(*slider, GetParam().press));
    slider->mouseDrag(MouseAt(*slider, GetParam().release));
    slider->mouseUp(MouseAt(*slider, GetParam().release));
    // 10 pixels at 250 for the range add 0.04 to 0.21. The pointer's place is worked out from this
    // new value, so it is checked first.
    EXPECT_NEAR(builder.generator.params[kId].value, 0.25f, 1e-4f);
    // The desktop reports the pointer in screen coordinates, while the table holds places relative
    // to the slider.
    const juce::Point<int> expected = slider->localPointToGlobal(GetParam().pointer);
    EXPECT_EQ(juce::Desktop::getMousePosition(), expected);
}

// A cursor of 40 without a picture has 160 of travel: its top is at 0.75 * 160 = 120 and its
// centre at 140. On the bars the pointer lands 5 pixels past the value's line on the side of the
// higher values: 150 - 5 = 145 and 50 + 5 = 55.
INSTANTIATE_TEST_SUITE_P(
    Styles, SliderCursorRestore,
    ::testing::Values(
        RestoreCase{"Knob", R"(<knob title="Look" param="7" x="10" y="0" w="40" h="40"/>)", {20, 30}, {20, 20}, {20, 20}},
        RestoreCase{"FaderCursor", R"(<fader title="Look" param="7" style="kVerticalFader" alpha-hit-test="0"
            image="images/synth/fader_cap.png" fader-cursor-size="14" x="10" y="0" w="24" h="200"/>)",
                    {12, 160}, {12, 150}, {12, 147}},
        RestoreCase{"FaderWithoutPicture", R"(<fader title="Look" param="7" style="kVerticalFader" alpha-hit-test="0"
            fader-cursor-size="40" x="10" y="0" w="24" h="200"/>)",
                    {12, 160}, {12, 150}, {12, 140}},
        RestoreCase{"VerticalBar", R"(<fader title="Look" param="7" style="kVerticalBar" alpha-hit-test="0" x="10" y="0"
            w="20" h="200"/>)",
                    {10, 160}, {10, 150}, {10, 145}},
        RestoreCase{"HorizontalBar", R"(<fader title="Look" param="7" style="kHorizontalBar" alpha-hit-test="0" x="0"
            y="10" w="200" h="20"/>)",
                    {40, 10}, {50, 10}, {55, 10}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
