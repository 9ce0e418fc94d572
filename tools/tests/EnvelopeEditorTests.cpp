// The envelope window through the bundle: what it draws, and dragging the
// amp envelope's release point to the right lengthens a note's tail.

#include "EditorFixture.h"
#include "EditorHost.h"
#include "HeadlessHost.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using namespace Quarvin::Tools;

constexpr int kBlock = 256;
// The part page sits at (0, 368) in the editor. Its "EDIT ENV" tab is at
// (124, 161) on the page; the envelope window (744 x 332) is centred on the
// page, and its editor (200 x 176) lies at (8 + 16 + 8 + 36, 36 + 26 + 12)
// inside it, showing the amp envelope after a click on its AMP tab.
const juce::Point<int> kEditTab{124 + 34, 368 + 161 + 7};
const juce::Point<int> kAmpTab{8 + 16 + 104 + 20, 368 + 4 + 36 + 4 + 9};
const juce::Point<int> kAmpEditor{8 + 16 + 8 + 36, 368 + 4 + 36 + 26 + 12};
constexpr int kEditorWidth = 200;
constexpr int kEditorHeight = 176;
// Sustain line 0.6 of a segment: 200 * 0.6 / 3; three segments share the rest.
constexpr float kSustainLength = 40.0f;
constexpr float kSegment = (kEditorWidth - kSustainLength) / 3.0f;

// Energy of the part after the key was let go.
double TailEnergy(const juce::AudioBuffer<float>& audio, int from)
{
    double energy = 0.0;
    const float* samples = audio.getReadPointer(0);
    for (int i = from; i < audio.getNumSamples(); ++i)
        energy += double(samples[i]) * samples[i];
    return energy;
}

class EnvelopeWindow : public PluginEditorTest
{
protected:
    juce::AudioBuffer<float> PlayNote()
    {
        juce::MidiMessageSequence note;
        note.addEvent(juce::MidiMessage::noteOn(1, 60, juce::uint8(100)), 0.0);
        note.addEvent(juce::MidiMessage::noteOff(1, 60), 0.3);
        return Render(*instance, note, 1.2, kBlock);
    }
    void Move(juce::Point<int> at)
    {
        ASSERT_TRUE(Xdotool({"mousemove", "--window", WindowIdText(), juce::String(at.x), juce::String(at.y)}));
        PumpMessages(60);
    }
    // Where the editor draws the release point, from the times as the
    // editor spaces them (by knob position).
    juce::Point<int> ReleasePoint()
    {
        const auto length = [this](const char* name) {
            return static_cast<int>(Param(name).getValue() * kSegment);
        };
        const int attackEnd = length("Part 1 Amp Attack");
        const int decayEnd = attackEnd + length("Part 1 Amp Decay");
        const int releaseEnd =
            decayEnd + static_cast<int>(Param("Part 1 Amp Release").getValue() * kSegment + kSustainLength);
        return kAmpEditor + juce::Point<int>(releaseEnd, kEditorHeight - 6);
    }
};

TEST_F(EnvelopeWindow, DraggingTheReleasePointLengthensTheTail)
{
    Param("Part 2 Volume").setValueNotifyingHost(0.0f);
    Param("Part 1 Amp Release").setValueNotifyingHost(0.2f);
    PumpMessages(200);
    const int released = static_cast<int>(0.4 * instance->getSampleRate());
    const double shortTail = TailEnergy(PlayNote(), released);

    OpenWindow(600);
    ClickAt(kEditTab, 100, 400);
    ClickAt(kAmpTab, 100, 400);
    const juce::Point<int> from = ReleasePoint();
    Move(from);
    ASSERT_TRUE(Xdotool({"mousedown", "1"}));
    PumpMessages(100);
    for (int step = 1; step <= 6; ++step)
        Move(from + juce::Point<int>(step * 6, 0));
    ASSERT_TRUE(Xdotool({"mouseup", "1"}));
    PumpMessages(300);

    // 36 pixels of a 53-pixel segment on top of 0.2.
    EXPECT_NEAR(Param("Part 1 Amp Release").getValue(), 0.2f + 36.0f / kSegment, 0.05f);
    const double longTail = TailEnergy(PlayNote(), released);
    EXPECT_GT(longTail, shortTail * 4.0) << shortTail << " then " << longTail;
}

TEST_F(EnvelopeWindow, DrawsTheCurveWithGlowAndFillTheScalesAndTheRulers)
{
    Param("Part 1 Amp Attack").setValueNotifyingHost(0.3f);
    Param("Part 1 Amp Decay").setValueNotifyingHost(0.3f);
    Param("Part 1 Amp Sustain").setValueNotifyingHost(0.5f);
    OpenWindow(600);
    ClickAt(kEditTab, 100, 500);
    ClickAt(kAmpTab, 100, 500);
    const auto pixel = [this](juce::Point<int> at) {
        juce::Colour colour;
        EXPECT_TRUE(ReadWindowPixel(window->GetWindowId(), at.x, at.y, colour)) << at.toString();
        return colour;
    };
    const juce::Colour screen(0xFF15161Au);
    // The sustain line runs from the decay's end for 40 pixels at half of
    // (176 - 64 / 2) above the bottom; its end lies beyond the sustain
    // point's shadow.
    const int decayEnd = static_cast<int>(0.3f * kSegment) * 2;
    const int sustainY = kEditorHeight - 72;
    const auto onLine = kAmpEditor + juce::Point<int>(decayEnd + 36, sustainY);
    const juce::Colour line = pixel(onLine);
    EXPECT_GT(line.getRed(), 200) << line.toString();
    EXPECT_GT(line.getRed(), line.getBlue() + 100) << line.toString();
    const juce::Colour glow = pixel(onLine - juce::Point<int>(0, 6));
    EXPECT_GT(glow.getRed(), screen.getRed() + 20) << glow.toString();
    const juce::Colour fill = pixel(onLine + juce::Point<int>(0, 20));
    EXPECT_GT(fill.getRed(), screen.getRed() + 8) << fill.toString();
    EXPECT_LT(fill.getRed(), line.getRed()) << fill.toString();
    const juce::Colour clear = pixel(kAmpEditor + juce::Point<int>(kEditorWidth - 10, 10));
    EXPECT_LE(std::abs(clear.getRed() - screen.getRed()), 3) << clear.toString();

    // The level scale's tick of 0.5, 72 pixels down its 144.
    const juce::Colour tick = pixel({8 + 16 + 8 + 4 + 1, 372 + 36 + 26 + 44 + 72});
    EXPECT_GT(tick.getRed(), 0x70) << tick.toString();

    // Bar 2 of the 4-bar ruler (160 wide) draws its grid line below the strip.
    const juce::Point<int> bars{8 + 552 + 8, 372 + 36 + 112};
    const juce::Colour grid = pixel(bars + juce::Point<int>(40, 60));
    EXPECT_GT(grid.getRed(), grid.getBlue() + 40) << grid.toString();
    const juce::Colour between = pixel(bars + juce::Point<int>(50, 60));
    EXPECT_LE(std::abs(between.getRed() - screen.getRed()), 3) << between.toString();
}

}  // namespace
