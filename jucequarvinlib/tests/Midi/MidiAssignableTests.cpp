// The MIDI-learn overlay: which colour each mode shows, the selection frame,
// the setters its capabilities refuse, and a bound button under MIDI learn.
#include "Midi/MidiAssignable.h"
#include "Midi/MidiConfigManager.h"
#include "Widgets/ButtonControlled.h"

#include "../Widgets/WidgetTestSupport.h"
#include "../TestSupport.h"

#include <gtest/gtest.h>

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;
using namespace WidgetTests;

namespace
{

// The assignment manager with nothing but its configurations.
class FakeAssignments : public IMidiAssignmentManager
{
public:
    // The answers are fixed: no controller number is special, learning is off and no parameter is
    // selected, with -1 standing for none. What the tests observe therefore comes from the
    // overlay's own setters.
    bool IsAftertouchController(int32_t) const override { return false; }
    bool IsPitchBendController(int32_t) const override { return false; }
    bool IsProgramChangeController(int32_t, int32_t) const override { return false; }
    bool IsMidiLearnActive() override { return false; }
    void SetMidiLearnActive(bool) override {}
    int32_t GetSelectedParamIdForMidiLearn() override { return -1; }
    void SelectParameterForMidiLearn(int32_t) override {}
    int32_t GetMidiAssignParamId() override { return -1; }
    int32_t GetMidiAssignmentChangedParamId() override { return -1; }
    std::string GetParamName(uint32_t) override { return {}; }
};

// One combination of modes and the colour expected for it. A controller of -1 means that nothing
// is assigned.
struct OverlayCase
{
    const char* label;
    bool assignable;
    bool learn;
    bool mapping;
    int32_t controller;
    bool enabled;
    uint32_t colour;
};

class OverlayColour : public ::testing::TestWithParam<OverlayCase>
{
};

// Sets the modes one after another on a single overlay, then checks both the colour and whether
// painting reports that it drew something.
TEST_P(OverlayColour, FollowsTheModes)
{
    const auto& c = GetParam();
    FakeAssignments manager;
    FakeGenerator generator;
    // Set before the controller is created, so that the overlay finds the capability in place when
    // Init is called.
    generator.params[1].midiAssignable = c.assignable;
    SmartComponent widget("w");
    std::unique_ptr<IParameterController> controller(generator.CreateParameterController(1, &widget, nullptr));
    // Declared after the widget and the controller, whose bare pointers it is given, so it is
    // destroyed before them.
    MidiAssignable overlay;
    overlay.Init(&manager, &widget, controller.get());
    overlay.SetMidiLearnActive(c.learn);
    overlay.SetMappingModeActive(c.mapping);
    // Without a controller there is no channel either, so both are -1; otherwise channel 0 is
    // used.
    overlay.SetAssignedController(c.controller, c.controller == -1 ? -1 : 0);
    widget.setEnabled(c.enabled);
    EXPECT_EQ(overlay.GetOverlayColour(), c.colour) << c.label;
    juce::Image image(juce::Image::ARGB, 4, 4, true);
    juce::Graphics g(image);
    // Painting needs an enabled widget, learn mode and an assignable parameter together. Mapping
    // mode is not part of the condition, which matches the "mapping only" row below.
    EXPECT_EQ(overlay.PaintOverlay(g), c.enabled && (c.learn && c.assignable)) << c.label;
}

// Each row after the first two removes one condition. "learn off" keeps controller 7 and
// "disabled" keeps learn mode on, yet both give no colour, so neither setting is enough alone.
INSTANTIATE_TEST_SUITE_P(
    Modes, OverlayColour,
    ::testing::Values(OverlayCase{"unassigned", true, true, false, -1, true, MidiAssignable::kUnassignedColour},
                      OverlayCase{"assigned", true, true, false, 7, true, MidiAssignable::kAssignedColour},
                      OverlayCase{"learn off", true, false, false, 7, true, MidiAssignable::kNoColour},
                      OverlayCase{"not assignable", false, true, false, -1, true, MidiAssignable::kNoColour},
                      OverlayCase{"disabled", true, true, false, -1, false, MidiAssignable::kNoColour},
                      // Not a mapping source or destination: the macro mode does not reach it.
                      OverlayCase{"mapping only", true, false, true, -1, true, MidiAssignable::kNoColour}));

// A missing widget is refused with an exception, but a missing manager or controller is allowed:
// the overlay then ignores learn mode, is not highlighted and paints nothing.
TEST(MidiAssignableInit, NeedsAWidgetAndStaysInertWithoutController)
{
    MidiAssignable overlay;
    EXPECT_THROW(overlay.Init(nullptr, nullptr, nullptr), std::exception);
    SmartComponent widget("w");
    overlay.Init(nullptr, &widget, nullptr);
    overlay.SetMidiLearnActive(true);
    EXPECT_FALSE(overlay.IsHighlighted());
    juce::Image image(juce::Image::ARGB, 4, 4, true);
    juce::Graphics g(image);
    EXPECT_FALSE(overlay.PaintOverlay(g));
}

// Under MIDI learn a bound button is tinted where its face is, framed when
// selected, and its press goes to the assignment instead of the value.
TEST(MidiAssignableWidget, BoundButtonUnderMidiLearn)
{
    FakeAssignments manager;
    FakeGenerator generator;
    generator.params[3].midiAssignable = true;
    JuceTestSupport::XmlFragment xml(R"(<buttoncontrolled title="b" param="Limiter"/>)");
    SShared shared;
    shared.generator = &generator;
    shared.midiAssignmentManager = &manager;
    // Whatever name is asked for, the answer is parameter 3, the one made assignable above.
    shared.paramIdLookup = [](const std::string&, const std::string&, bool&) { return 3u; };
    std::unique_ptr<SmartComponent> component(ButtonControlled::Create(xml.Root(), "b", shared));
    auto& button = dynamic_cast<ButtonControlled&>(*component);
    button.setBounds(0, 0, 40, 20);
    // Called by hand, since no loader runs here to finish the button after its creation.
    button.UpdateAfterChildrenLoading();
    MidiAssignable* overlay = button.GetMidiOverlay();
    ASSERT_NE(overlay, nullptr);
    overlay->SetMidiLearnActive(true);
    overlay->SetSelected(true);

    const juce::Image shown = button.createComponentSnapshot(button.getLocalBounds(), false, 1.0f);
    // The centre of the 40 by 20 button, well inside the frame.
    const juce::Colour middle = shown.getPixelAt(20, 10);
    // Blue violet over the face: more blue than green.
    EXPECT_GT(middle.getBlue(), middle.getGreen() + 40);
    // The black selection frame shows through the tint.
    EXPECT_LT(shown.getPixelAt(1, 10).getBrightness() + 0.05f, middle.getBrightness());

    generator.params[3].takesClicks = true;
    button.mouseDown(MouseAt(button, {5, 5}));
    button.mouseUp(MouseAt(button, {5, 5}));
    // The full press and release left the toggle off and the parameter's log empty, so the click
    // never reached the value.
    EXPECT_FALSE(button.GetToggleState());
    EXPECT_TRUE(generator.params[3].log.empty());
}

// One assignment and the label expected for it; an empty text means that no label is shown.
struct LabelCase
{
    const char* label;
    bool learn;
    int32_t controller;
    int32_t channel;
    bool enabled;
    const char* text;
};

class OverlayLabel : public ::testing::TestWithParam<LabelCase>
{
};

// Checks the text and then its painting, and at the end that the widget forgets an overlay that
// has been destroyed.
TEST_P(OverlayLabel, NamesTheControllerOnlyUnderLearn)
{
    const auto& c = GetParam();
    FakeAssignments manager;
    FakeGenerator generator;
    generator.params[1].midiAssignable = true;
    SmartComponent widget("w");
    widget.setBounds(0, 0, 56, 56);
    std::unique_ptr<IParameterController> controller(generator.CreateParameterController(1, &widget, nullptr));
    {
        // The inner scope ends the overlay before the widget, so the last check can see that the
        // widget's pointer was cleared instead of left dangling.
        MidiAssignable overlay;
        overlay.Init(&manager, &widget, controller.get());
        EXPECT_EQ(widget.GetLearnLabel(), &overlay) << "the first assignable binding labels the widget";
        overlay.SetMidiLearnActive(c.learn);
        overlay.SetAssignedController(c.controller, c.channel);
        widget.setEnabled(c.enabled);
        EXPECT_EQ(overlay.GetLabelText(), c.text) << c.label;

        juce::Image image(juce::Image::ARGB, 56, 56, true);
        juce::Graphics g(image);
        overlay.PaintLabel(g);
        int light = 0;
        // Looks for bright pixels in the lower middle of the 56 by 56 widget, rows 40 to 55 and
        // columns 10 to 45, where the label is drawn.
        for (int y = 40; y < 56; ++y)
            for (int x = 10; x < 46; ++x)
                light += image.getPixelAt(x, y).getBrightness() > 0.7f ? 1 : 0;
        // Bright pixels must be there exactly when a text is expected, so an empty label has to
        // leave the strip dark.
        EXPECT_EQ(light > 0, std::string(c.text).size() > 0) << c.label;
    }
    EXPECT_EQ(widget.GetLearnLabel(), nullptr) << "a binding that goes takes its label";
}

// Channels count from 0 inside and from 1 in the label, so channel 1 reads "ch2", while channel 0
// is not mentioned. 128 and 129 lie beyond the controller numbers 0 to 127 and read as aftertouch
// and pitch bend, even though the fake manager answers no to both questions.
INSTANTIATE_TEST_SUITE_P(
    Assignments, OverlayLabel,
    ::testing::Values(LabelCase{"controller", true, 74, 0, true, "CC 74"},
                      LabelCase{"other channel", true, 1, 1, true, "CC 1 ch2"},
                      LabelCase{"aftertouch", true, 128, 0, true, "AT"},
                      LabelCase{"pitch bend", true, 129, 0, true, "PB"},
                      LabelCase{"free", true, -1, -1, true, ""},
                      LabelCase{"learn off", false, 74, 0, true, ""},
                      LabelCase{"disabled", true, 74, 0, false, ""}));

}  // namespace
