// The envelope window through the bundle: dragging the amp envelope's
// release point to the right lengthens the tail of a played note.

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
// page, and the amp editor (200 x 176) lies at (8 + 16 + 8 + 36, 36 + 26 + 12)
// inside it.
const juce::Point<int> kEditTab{124 + 34, 368 + 161 + 7};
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

}  // namespace
