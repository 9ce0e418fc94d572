// The part's phrase envelope window through the bundle: the envelope editor
// draws the five points, and dragging the release point sideways changes
// the release time and with it the rendered tail.

#include "EditorFixture.h"
#include "EditorHost.h"
#include "HeadlessHost.h"

#include <gtest/gtest.h>

#include <cmath>

// The file's own names: its unity batch holds other test files.
namespace PhraseEditorTestsLocal
{

namespace
{

using namespace Quarvin::Tools;

// The part page sits at (0, 368) in the editor; its PHRASE tab at (420, 161)
// on the page. The window lies at (8, 4) on the page, its card at (16, 36),
// the screen at (8, 26) in the card and the 680 x 188 editor at (8, 6). The
// editor's view runs from -0.05 to 4.24 across and from 1.03 down to -0.03.
const juce::Point<int> kPhraseTab{420 + 34, 368 + 161 + 7};
const juce::Point<int> kEditor{8 + 16 + 8 + 8, 368 + 4 + 36 + 26 + 6};

// Energy of the part after its key went up.
double Tail(const juce::AudioBuffer<float>& audio, int from)
{
    double energy = 0.0;
    const float* samples = audio.getReadPointer(0);
    for (int i = from; i < audio.getNumSamples(); ++i)
        energy += double(samples[i]) * samples[i];
    return energy;
}

class PhraseWindow : public PluginEditorTest
{
protected:
    double PlayTail()
    {
        juce::MidiMessageSequence note;
        note.addEvent(juce::MidiMessage::noteOn(1, 60, juce::uint8(100)), 0.0);
        note.addEvent(juce::MidiMessage::noteOff(1, 60), 0.3);
        return Tail(Render(*instance, note, 1.2, 256), int(0.35 * instance->getSampleRate()));
    }
    // Where the editor draws the release point from the parameters.
    juce::Point<int> ReleasePoint()
    {
        float x = 0.2f;  // the sustain's fixed room
        for (const char* time : {"Time 1", "Time 2", "Time 3", "Release"})
            x += Param(juce::String("Part 1 Phrase ") + time).getValue();
        const float level = Param("Part 1 Phrase End").getValue();
        return kEditor + juce::Point<int>(int((x + 0.05f) * 679.0f / 4.29f + 0.5f),
                                          int((1.03f - level) * 187.0f / 1.06f + 0.5f));
    }
    void Move(juce::Point<int> at)
    {
        ASSERT_TRUE(Xdotool({"mousemove", "--window", WindowIdText(), juce::String(at.x), juce::String(at.y)}));
        PumpMessages(60);
    }
};

TEST_F(PhraseWindow, DraggingTheReleasePointChangesTheTail)
{
    Param("Part 2 Volume").setValueNotifyingHost(0.0f);
    Param("Part 1 Phrase Envelope").setValueNotifyingHost(1.0f);
    PumpMessages(200);
    const double before = PlayTail();
    const float release = Param("Part 1 Phrase Release").getValue();

    OpenWindow(600);
    ClickAt(kPhraseTab, 100, 500);
    const auto from = ReleasePoint();
    Move(from);
    ASSERT_TRUE(Xdotool({"mousedown", "1"}));
    PumpMessages(100);
    for (int step = 1; step <= 6; ++step)
        Move(from + juce::Point<int>(step * 12, 0));
    ASSERT_TRUE(Xdotool({"mouseup", "1"}));
    PumpMessages(300);

    const float moved = Param("Part 1 Phrase Release").getValue() - release;
    ASSERT_GT(std::abs(moved), 0.1f) << "the release point did not move";
    const double after = PlayTail();
    // A longer release keeps more of the note after its key went up, a shorter one less.
    if (moved > 0.0f)
        EXPECT_GT(after, before * 1.2) << before << " then " << after;
    else
        EXPECT_LT(after, before / 1.2) << before << " then " << after;
}

}  // namespace

} // namespace PhraseEditorTestsLocal
