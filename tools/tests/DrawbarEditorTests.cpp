// The drawbars through the bundle: sweeping the mouse over the drawer on
// part 1's page raises the harmonics of oscillator 1's sine, and the part
// then sounds brighter.

#include "EditorFixture.h"
#include "EditorHost.h"
#include "HeadlessHost.h"

#include <gtest/gtest.h>

// The file's own names: its unity batch holds other test files.
namespace DrawbarEditorTestsLocal
{

namespace
{

using namespace Quarvin::Tools;

constexpr double kRate = 44100.0;
constexpr int kBlock = 256;
// The part page (760 x 340) sits at (0, 368) in the editor; its drawbar
// button is on the oscillator plate. The window it opens (280 x 210) is
// centred on the page, the drawer at (30, 56) in it: the tops of its first
// and last bars.
const juce::Point<int> kDrawbarsButton{286 + 41, 368 + 14 + 8};
const juce::Point<int> kDrawerFirstBar{240 + 38, 433 + 56 + 6};
const juce::Point<int> kDrawerLastBar{240 + 230, 433 + 56 + 6};

// How much of the signal's energy lies in its sample-to-sample changes: a
// sine of middle C gives about 0.0014, each added harmonic h adds about
// h squared times that for its share.
double Brightness(const juce::AudioBuffer<float>& audio)
{
    const float* samples = audio.getReadPointer(0);
    double energy = 0.0, changes = 0.0;
    for (int i = 1; i < audio.getNumSamples(); ++i)
    {
        energy += double(samples[i]) * samples[i];
        const double step = double(samples[i]) - samples[i - 1];
        changes += step * step;
    }
    return energy > 0.0 ? changes / energy : 0.0;
}

class Drawbars : public PluginEditorTest
{
protected:
    void Set(const juce::String& name, float value)
    {
        const int index = FindParameter(*instance, name);
        ASSERT_GE(index, 0) << name;
        instance->getParameters()[index]->setValueNotifyingHost(value);
    }
    float Get(const juce::String& name)
    {
        const int index = FindParameter(*instance, name);
        return index >= 0 ? instance->getParameters()[index]->getValue() : -1.0f;
    }
    juce::AudioBuffer<float> PlayNote()
    {
        juce::MidiMessageSequence note;
        note.addEvent(juce::MidiMessage::noteOn(1, 60, juce::uint8(100)), 0.0);
        note.addEvent(juce::MidiMessage::noteOff(1, 60), 0.5);
        return Render(*instance, note, 0.5, kBlock);
    }
    void Move(juce::Point<int> at)
    {
        ASSERT_TRUE(Xdotool({"mousemove", "--window", id, juce::String(at.x), juce::String(at.y)}));
        PumpMessages(60);
    }

    juce::String id;
};

TEST_F(Drawbars, ASweepOverTheDrawerBrightensTheSound)
{
    // Oscillator 1 alone, on its sine.
    Set("Part 1 Osc 1 Wave", 0.0f);
    Set("Part 1 Osc 2 Level", 0.0f);
    Set("Part 2 Volume", 0.0f);
    PumpMessages(200);
    const double plain = Brightness(PlayNote());
    ASSERT_GT(plain, 0.0);

    juce::String error;
    window = OpenEditor(*instance, error);
    ASSERT_TRUE(window) << error;
    PumpMessages(600);
    id = juce::String(window->GetWindowId());
    Move(kDrawbarsButton);
    ASSERT_TRUE(Xdotool({"click", "1"}));
    PumpMessages(400);

    // Pressed on the first bar's top, swept to the last one's.
    Move(kDrawerFirstBar);
    ASSERT_TRUE(Xdotool({"mousedown", "1"}));
    PumpMessages(100);
    const int steps = 12;
    for (int step = 1; step <= steps; ++step)
        Move({kDrawerFirstBar.x + (kDrawerLastBar.x - kDrawerFirstBar.x) * step / steps, kDrawerFirstBar.y});
    ASSERT_TRUE(Xdotool({"mouseup", "1"}));
    PumpMessages(400);

    EXPECT_GT(Get("Part 1 Drawbar 8"), 0.5f) << "the sweep reached the last drawbar";
    EXPECT_GT(Get("Part 1 Drawbar 4"), 0.5f);
    const double drawn = Brightness(PlayNote());
    EXPECT_GT(drawn, plain * 8.0) << plain << " then " << drawn;
}

// A bar's knob is drawn where the pointer sets its value: pressed on the
// knob the bar stays, dragged down it goes down with the pointer.
TEST_F(Drawbars, ABarFollowsThePointerFromWhereItIsDrawn)
{
    Set("Part 1 Drawbar 8", 0.5f);
    juce::String error;
    window = OpenEditor(*instance, error);
    ASSERT_TRUE(window) << error;
    PumpMessages(600);
    id = juce::String(window->GetWindowId());
    Move(kDrawbarsButton);
    ASSERT_TRUE(Xdotool({"click", "1"}));
    // Bar 8's knob (18 x 14, white) at half travel, off its grip line.
    const juce::Point<int> knob{kDrawerLastBar.x - 1, 433 + 56 + 67};
    const auto knobAt = [this](juce::Point<int> at) {
        juce::Colour colour;
        return ReadWindowPixel(window->GetWindowId(), at.x, at.y, colour) && colour.getARGB() == 0xFFECECF0u;
    };
    bool shown = false;
    for (int i = 0; i < 40 && !(shown = knobAt(knob)); ++i)
        PumpMessages(50);
    ASSERT_TRUE(shown) << "bar 8's knob is drawn at its value";

    Move(knob);
    ASSERT_TRUE(Xdotool({"mousedown", "1"}));
    PumpMessages(100);
    EXPECT_NEAR(Get("Part 1 Drawbar 8"), 0.5f, 0.05f) << "pressed on its knob, the bar stays";
    for (int step = 1; step <= 8; ++step)
        Move({knob.x, knob.y + step * 5});
    const juce::Point<int> dragged{knob.x, knob.y + 40};
    EXPECT_LT(Get("Part 1 Drawbar 8"), 0.3f) << "dragged down, the bar goes down";
    shown = false;
    for (int i = 0; i < 40 && !(shown = knobAt(dragged)); ++i)
        PumpMessages(50);
    EXPECT_TRUE(shown) << "the knob is under the pointer";
    ASSERT_TRUE(Xdotool({"mouseup", "1"}));
    PumpMessages(100);
}

}  // namespace

} // namespace DrawbarEditorTestsLocal
