// The part pages' voice lamp and load bar through the bundle: the engine's
// count of sounding voices reaches them while notes are held, and leaves
// them once the notes have died away.

#include "EditorFixture.h"
#include "EditorHost.h"
#include "HeadlessHost.h"

#include <gtest/gtest.h>

// The file's own names: its unity batch holds other test files.
namespace VoiceStatusEditorTestsLocal
{

namespace
{

using namespace Quarvin::Tools;

constexpr double kRate = 44100.0;
constexpr int kBlock = 256;
// Part 1's voice lamp (16 x 16) and the left end of its voice load bar, on
// its voice panel's plate.
const juce::Point<int> kPart1Lamp{200 + 452 + 8, 368 + 176 + 2 + 8};
const juce::Point<int> kPart1LoadStart{200 + 472 + 3, 368 + 176 + 3 + 7};

class VoiceStatus : public PluginEditorTest
{
protected:
    void SetUp() override
    {
        PluginEditorTest::SetUp();
        OpenWindow(600);
    }
    // Plays on, a host's blocks and its message loop taking turns.
    void Play(const juce::MidiMessageSequence& notes, int rounds)
    {
        for (int i = 0; i < rounds; ++i)
        {
            Render(*instance, i == 0 ? notes : juce::MidiMessageSequence{}, 0.05, kBlock);
            PumpMessages(40);
        }
    }
    // How far a pixel leans to one channel: the lamp lights green, the bar
    // fills blue, both are grey when dark.
    int Lean(juce::Point<int> at, int (*channel)(juce::Colour))
    {
        juce::Colour colour;
        if (!ReadWindowPixel(window->GetWindowId(), at.x, at.y, colour))
            return -1;
        return channel(colour) - int(colour.getRed());
    }
    int LampGreen() { return Lean(kPart1Lamp, [](juce::Colour c) { return int(c.getGreen()); }); }
    int LoadBlue() { return Lean(kPart1LoadStart, [](juce::Colour c) { return int(c.getBlue()); }); }
};

TEST_F(VoiceStatus, LampLightsWhileNotesAreHeldAndGoesDarkAfter)
{
    const int dark = LampGreen();
    ASSERT_GE(dark, 0) << "no X server";
    EXPECT_LT(dark, 5) << "lit before any note";
    EXPECT_LT(LoadBlue(), 40);

    juce::MidiMessageSequence chord;
    for (int note : {60, 64, 67})
        chord.addEvent(juce::MidiMessage::noteOn(1, note, uint8_t(100)), 0.0);
    Play(chord, 12);
    // The lamp glows with the share of voices in use: three of 32 is faint.
    EXPECT_GT(LampGreen(), dark + 6) << "the held chord does not light the lamp";
    EXPECT_GT(LoadBlue(), 80) << "three voices leave the load bar empty";

    juce::MidiMessageSequence release;
    for (int note : {60, 64, 67})
        release.addEvent(juce::MidiMessage::noteOff(1, note), 0.0);
    Play(release, 60);
    EXPECT_LE(LampGreen(), dark + 2) << "the lamp stays lit after the release";
    EXPECT_LT(LoadBlue(), 40) << "the load bar stays full after the release";
}

}  // namespace

} // namespace VoiceStatusEditorTestsLocal
