// The LFO shape window through the bundle: a shape drawn in its curve
// editor is what the LFO plays, and a knob beside the wave strip changes
// both the strip and the sound.

#include "EditorFixture.h"
#include "EditorHost.h"
#include "HeadlessHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

// The file's own names: its unity batch holds other test files.
namespace LfoShapeEditorTestsLocal
{

namespace
{

using namespace Quarvin::Tools;

constexpr int kBlock = 256;

double Energy(const juce::AudioBuffer<float>& audio)
{
    double energy = 0.0;
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
    {
        const float* samples = audio.getReadPointer(channel);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            energy += double(samples[i]) * samples[i];
    }
    return energy;
}

// The LFO shape window: the SHAPE tab on the LFO plate at (632, 14) of the
// page; the window (744 x 308) at (8, 32) below it, its cards under the 28
// pixel title bar: the 360 x 118 editor at (16 + 8 + 6, 30 + 28 + 6) inside,
// the 380 x 36 wave strip at (16 + 4, 262 + 2) and the settings card at (420, 30).
const juce::Point<int> kShapeTab{632 + 22, 368 + 14 + 8};
const juce::Point<int> kShapeEditor{8 + 30, 368 + 32 + 64};
const juce::Point<int> kWaveStrip{8 + 20, 368 + 32 + 264};
const juce::Point<int> kSmoothKnob{8 + 420 + 18 + 22, 368 + 32 + 30 + 98 + 22};

class LfoShapeWindow : public PluginEditorTest
{
protected:
    juce::AudioBuffer<float> Note()
    {
        juce::MidiMessageSequence note;
        note.addEvent(juce::MidiMessage::noteOn(1, 60, juce::uint8(100)), 0.0);
        note.addEvent(juce::MidiMessage::noteOff(1, 60), 0.4);
        return Render(*instance, note, 0.5, kBlock);
    }
};

TEST_F(LfoShapeWindow, ADrawnShapeDrivesTheLfo)
{
    Param("Part 2 Volume").setValueNotifyingHost(0.0f);
    Param("Part 1 LFO Drawn Shape").setValueNotifyingHost(1.0f);
    Param("Part 1 LFO To Amp").setValueNotifyingHost(1.0f);
    PumpMessages(200);
    Note();
    // The shape starts flat at 0: the LFO takes half the level away.
    const double flat = Energy(Note());
    ASSERT_GT(flat, 0.0);

    OpenWindow(600);
    ClickAt(kShapeTab, 100, 500);
    // Drawn along the top edge: the LFO stays at 1 and takes the whole level.
    const juce::String id = WindowIdText();
    ASSERT_TRUE(Xdotool({"mousemove", "--window", id, juce::String(kShapeEditor.x + 2), juce::String(kShapeEditor.y + 1)}));
    PumpMessages(100);
    ASSERT_TRUE(Xdotool({"mousedown", "1"}));
    PumpMessages(100);
    for (int step = 1; step <= 12; ++step)
    {
        ASSERT_TRUE(Xdotool({"mousemove", "--window", id, juce::String(kShapeEditor.x + 2 + step * 30),
                             juce::String(kShapeEditor.y + 1)}));
        PumpMessages(60);
    }
    ASSERT_TRUE(Xdotool({"mouseup", "1"}));
    PumpMessages(400);

    juce::Colour line;
    ASSERT_TRUE(ReadWindowPixel(window->GetWindowId(), kShapeEditor.x + 180, kShapeEditor.y + 1, line));
    EXPECT_GT(line.getRed(), 180) << line.toString();
    // The overview strip in the card's header follows: its line moves from the middle to the top.
    const juce::Point<int> overview{8 + 16 + 120 + 2, 368 + 32 + 30 + 4 + 2};
    juce::Colour top;
    juce::Colour middle;
    ASSERT_TRUE(ReadWindowPixel(window->GetWindowId(), overview.x + 70, overview.y, top));
    ASSERT_TRUE(ReadWindowPixel(window->GetWindowId(), overview.x + 70, overview.y + 7, middle));
    EXPECT_GT(top.getRed(), middle.getRed() + 60) << top.toString() << " " << middle.toString();
    const double drawn = Energy(Note());
    EXPECT_LT(drawn, flat * 0.2) << flat << " then " << drawn;
}

// The brightest of a few rows near the top of the wave strip's column x.
int TopBrightness(unsigned long window, int x)
{
    int brightest = 0;
    for (int row = 2; row <= 7; ++row)
    {
        juce::Colour colour;
        if (ReadWindowPixel(window, kWaveStrip.x + x, kWaveStrip.y + row, colour))
            brightest = std::max(brightest, colour.getRed() + colour.getGreen() + colour.getBlue());
    }
    return brightest;
}

TEST_F(LfoShapeWindow, TheSmoothKnobFlattensTheDrawnWaveAndTheLfo)
{
    Param("Part 2 Volume").setValueNotifyingHost(0.0f);
    Param("Part 1 LFO To Amp").setValueNotifyingHost(1.0f);
    PumpMessages(200);
    // Four periods of the 5 Hz sine: the LFO's level swing does not depend on where it starts.
    const auto play = [this] {
        juce::MidiMessageSequence note;
        note.addEvent(juce::MidiMessage::noteOn(1, 60, juce::uint8(100)), 0.0);
        note.addEvent(juce::MidiMessage::noteOff(1, 60), 0.8);
        Render(*instance, note, 0.9, kBlock);
        return Energy(Render(*instance, note, 0.8, kBlock));
    };
    const double sharp = play();
    ASSERT_GT(sharp, 0.0);

    OpenWindow(600);
    ClickAt(kShapeTab, 100, 500);
    // With SOLVANE_E2E_SHOTS set, the window as it opens.
    if (const char* folder = std::getenv("SOLVANE_E2E_SHOTS"))
    {
        juce::String error;
        WriteWindowScreenshot(window->GetWindowId(), juce::File(folder).getChildFile("lfo-shape.png"), error);
    }
    // The sine tops a quarter of the way along the strip, just below its upper edge.
    const int top = 380 / 4;
    EXPECT_GT(TopBrightness(window->GetWindowId(), top), 300);

    const juce::String id = WindowIdText();
    ASSERT_TRUE(Xdotool({"mousemove", "--window", id, juce::String(kSmoothKnob.x), juce::String(kSmoothKnob.y)}));
    PumpMessages(150);
    ASSERT_TRUE(Xdotool({"mousedown", "1"}));
    PumpMessages(150);
    for (int step = 1; step <= 20; ++step)
    {
        ASSERT_TRUE(Xdotool({"mousemove", "--window", id, juce::String(kSmoothKnob.x),
                             juce::String(kSmoothKnob.y - 10 * step)}));
        PumpMessages(60);
    }
    ASSERT_TRUE(Xdotool({"mouseup", "1"}));
    PumpMessages(400);
    ASSERT_GT(Param("Part 1 LFO Smooth").getValue(), 0.6f);

    // Smoothed, the wave is lower and later: nothing is drawn near the top there.
    EXPECT_LT(TopBrightness(window->GetWindowId(), top), 150);
    const double smooth = play();
    EXPECT_LT(smooth, sharp * 0.85) << sharp << " then " << smooth;
}

}  // namespace

} // namespace LfoShapeEditorTestsLocal
