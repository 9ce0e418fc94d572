// The step gate through the bundle: part 1's sequencer gates its sound step
// by step, and a step raised with the mouse in the PERFORM window opens the
// gate on that step.

#include "EditorFixture.h"
#include "EditorHost.h"
#include "HeadlessHost.h"

#include <gtest/gtest.h>

#include <cmath>

// The file's own names: its unity batch holds other test files.
namespace StepGateEditorTestsLocal
{

namespace
{

using namespace Quarvin::Tools;

// At the default 8 steps per second a step lasts 5512.5 samples at 44.1 kHz.
constexpr int kStepSamples = 5512;
// The part page sits at (0, 368); the PERFORM window (712 x 300) opens
// at (24, 32) on it, below its button, its sequencer card at (152, 32), the
// steps at (16, 58) in the card, 26 pixels apart and 120 high.
const juce::Point<int> kPerformButton{206 + 37, 368 + 14 + 8};
const juce::Point<int> kSecondStepTop{24 + 152 + 16 + 26 + 12, 400 + 32 + 58 + 3};

double Rms(const juce::AudioBuffer<float>& audio, int from, int to)
{
    const float* samples = audio.getReadPointer(0);
    double sum = 0.0;
    to = std::min(to, audio.getNumSamples());
    for (int i = from; i < to; ++i)
        sum += double(samples[i]) * samples[i];
    return to > from ? std::sqrt(sum / (to - from)) : 0.0;
}

class StepGate : public PluginEditorTest
{
protected:
    void Set(const juce::String& name, float value) { Param(name).setValueNotifyingHost(value); }
    juce::AudioBuffer<float> PlayNote()
    {
        juce::MidiMessageSequence note;
        note.addEvent(juce::MidiMessage::noteOn(1, 60, juce::uint8(100)), 0.0);
        note.addEvent(juce::MidiMessage::noteOff(1, 60), 0.6);
        return Render(*instance, note, 0.6, kHostBlock);
    }
    // The first step's level against the second's, away from their edges.
    double SecondToFirst()
    {
        const auto audio = PlayNote();
        const double first = Rms(audio, 1000, kStepSamples - 500);
        const double second = Rms(audio, kStepSamples + 1000, 2 * kStepSamples - 500);
        EXPECT_GT(first, 0.01);
        return first > 0.0 ? second / first : 0.0;
    }
};

TEST_F(StepGate, PlaysItsPatternAndAStepDrawnInTheEditorOpensIt)
{
    Set("Part 2 Volume", 0.0f);
    Set("Part 1 Sequencer", 1.0f);
    Set("Part 1 Step 2", 0.0f);
    PumpMessages(200);
    EXPECT_LT(SecondToFirst(), 0.05) << "step 2 at 0 silences its step";

    OpenWindow(600);
    ClickAt(kPerformButton, 100, 400);
    ClickAt(kSecondStepTop, 100, 400);
    EXPECT_GT(Param("Part 1 Step 2").getValue(), 0.9f);
    EXPECT_GT(SecondToFirst(), 0.7) << "the drawn step sounds";
}

}  // namespace

} // namespace StepGateEditorTestsLocal
