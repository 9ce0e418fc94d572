// The piano roll, the key zone and the harmonics through the bundle: part
// 1's note grid plays nothing while it is empty, and a note clicked on it in
// the editor sounds without a key; a key zone narrowed on the keyboard below
// it silences the keys outside it; the harmonic bars set the levels.

#include "EditorFixture.h"
#include "EditorHost.h"
#include "HeadlessHost.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using namespace Quarvin::Tools;

// The part page sits at (0, 368), 760 x 340; the PERFORM window (712 x 300),
// the piano roll's window (748 x 300, the row velocity bars beside its grid)
// and the harmonics window (712 x 328) open centred on it. The PIANO ROLL
// button is in the sequencer card at (152, 32) of the PERFORM window, at
// (232, 6) in the card; the grid is at (72, 60) in its window, 12 rows of 14
// by 16 steps of 36; the key zone's keyboard (C2 to C7, 36 white keys of 16)
// at (72, 230), 52 high, the top fifth its fade strip.
constexpr int kPerformX = (760 - 712) / 2;
constexpr int kRollX = (760 - 748) / 2;
constexpr int kRollY = 368 + (340 - 300) / 2;
// The PERFORM window opens below its button.
constexpr int kPerformY = 368 + 32;
const juce::Point<int> kPerformButton{206 + 37, 368 + 14 + 8};
const juce::Point<int> kRollButton{kPerformX + 152 + 232 + 42, kPerformY + 32 + 6 + 9};
const juce::Point<int> kRollOrigin{kRollX + 72, kRollY + 60};
const juce::Point<int> kZoneOrigin{kRollX + 72, kRollY + 230};

// The HARMONICS button in the roll's card at (12, 32), at (520, 6); its
// window's card at (12, 32) in the taller window, the SAW button at (610, 112) in it and
// the 16 bars of 32 pixels at (10, 30), 190 high.
const juce::Point<int> kHarmonicsButton{kRollX + 12 + 520 + 42, kRollY + 32 + 6 + 9};
const juce::Point<int> kSawButton{24 + 12 + 610 + 34, 374 + 32 + 112 + 9};
const juce::Point<int> kBarsOrigin{24 + 12 + 10, 374 + 32 + 30};
// The solo row under the bars at (10, 226), items of 30 every 32 pixels; ALL
// at (610, 196), 68 x 18.
const juce::Point<int> kSoloOrigin{24 + 12 + 10, 374 + 32 + 226};
const juce::Point<int> kSoloAll{24 + 12 + 610 + 34, 374 + 32 + 196 + 9};

// The KEY RANGE button beside it at (428, 6); its window (712 x 300, centred
// on the page) has its range selector at (24, 70) in the card, 640 wide, over
// all 128 keys.
const juce::Point<int> kKeyRangeButton{kRollX + 12 + 428 + 42, kRollY + 32 + 6 + 9};
const juce::Point<int> kRangeOrigin{kPerformX + 12 + 24, kRollY + 32 + 70};

juce::Point<int> Cell(int row, int step)
{
    return kRollOrigin + juce::Point<int>(step * 36 + 18, row * 14 + 7);
}

// The lower half of a white key, by its order from C2.
juce::Point<int> WhiteKey(int ordinal)
{
    return kZoneOrigin + juce::Point<int>(ordinal * 16 + 8, 45);
}

double Rms(const juce::AudioBuffer<float>& audio)
{
    const float* samples = audio.getReadPointer(0);
    double sum = 0.0;
    for (int i = 0; i < audio.getNumSamples(); ++i)
        sum += double(samples[i]) * samples[i];
    return audio.getNumSamples() > 0 ? std::sqrt(sum / audio.getNumSamples()) : 0.0;
}

class PianoRollEditor : public PluginEditorTest
{
protected:
    void Set(const juce::String& name, float value) { Param(name).setValueNotifyingHost(value); }
    // A whole pass of the 16 steps at 8 steps per second, without a key.
    juce::AudioBuffer<float> PlayGrid() { return Render(*instance, juce::MidiMessageSequence(), 2.2, kHostBlock); }
    // A key after a second of silence, so that no earlier sound is left.
    juce::AudioBuffer<float> PlayKey(int key)
    {
        Render(*instance, juce::MidiMessageSequence(), 1.0, kHostBlock);
        juce::MidiMessageSequence note;
        note.addEvent(juce::MidiMessage::noteOn(1, key, juce::uint8(100)), 0.0);
        note.addEvent(juce::MidiMessage::noteOff(1, key), 0.3);
        return Render(*instance, note, 0.4, kHostBlock);
    }
    void OpenRoll()
    {
        OpenWindow(600);
        ClickAt(kPerformButton, 100, 400);
        ClickAt(kRollButton, 100, 400);
    }
    void DragOnScreen(juce::Point<int> from, juce::Point<int> to)
    {
        ASSERT_TRUE(Xdotool({"mousemove", "--window", WindowIdText(), juce::String(from.x), juce::String(from.y)}));
        PumpMessages(150);
        ASSERT_TRUE(Xdotool({"mousedown", "1"}));
        PumpMessages(150);
        ASSERT_TRUE(Xdotool({"mousemove", "--window", WindowIdText(), juce::String(to.x), juce::String(to.y)}));
        PumpMessages(150);
        ASSERT_TRUE(Xdotool({"mouseup", "1"}));
        PumpMessages(300);
    }
};

TEST_F(PianoRollEditor, ANoteClickedOnTheGridPlaysWithoutAKey)
{
    Set("Part 2 Volume", 0.0f);
    Set("Part 1 Roll", 1.0f);
    PumpMessages(200);
    EXPECT_LT(Rms(PlayGrid()), 1e-4) << "an empty grid is silent";

    OpenRoll();
    ClickAt(Cell(11, 2), 150, 400);
    EXPECT_GT(Rms(PlayGrid()), 0.005) << "the note on C4 at step 3 plays";

    // The part's switch silences the grid again.
    Set("Part 1 Roll", 0.0f);
    PumpMessages(200);
    PlayGrid();
    EXPECT_LT(Rms(PlayGrid()), 1e-4);
}

TEST_F(PianoRollEditor, AKeyZoneNarrowedOnTheKeyboardSilencesTheKeysOutsideIt)
{
    Set("Part 2 Volume", 0.0f);
    PumpMessages(200);
    EXPECT_GT(Rms(PlayKey(48)), 0.005) << "C3 sounds in the whole zone";

    OpenRoll();
    // The zone's first-key handle, grabbed near the keyboard's left end
    // (D2), dragged to C4.
    DragOnScreen(WhiteKey(1), WhiteKey(14));
    EXPECT_NEAR(Param("Part 1 Key Zone First").getValue(), 60.0f / 127.0f, 1e-4f);
    EXPECT_LT(Rms(PlayKey(48)), 1e-4) << "C3 is below the zone";
    EXPECT_GT(Rms(PlayKey(64)), 0.005) << "E4 is in it";
}

TEST_F(PianoRollEditor, TheKeyRangesStartMarkerDraggedAlongTheKeysMovesTheZone)
{
    Set("Part 2 Volume", 0.0f);
    OpenRoll();
    ClickAt(kKeyRangeButton, 100, 400);
    // From value 0 at the left edge to 240 of 639 pixels along.
    DragOnScreen(kRangeOrigin + juce::Point<int>(0, 5), kRangeOrigin + juce::Point<int>(240, 5));
    EXPECT_NEAR(Param("Part 1 Key Zone First").getValue(), 240.0f / 639.0f, 0.01f);
    // The amber markers' grips stand at both ends of the zone, over the
    // black keys C#3 and F#9 (5 pixels a key).
    PumpMessages(200);
    const auto amber = [this](juce::Point<int> at) {
        juce::Colour colour;
        EXPECT_TRUE(ReadWindowPixel(window->GetWindowId(), at.x, at.y, colour));
        return colour.getRed() > 200 && colour.getGreen() > 130 && colour.getBlue() < 90;
    };
    if (const char* folder = std::getenv("SOLVANE_E2E_SHOTS"))
    {
        juce::String error;
        WriteWindowScreenshot(window->GetWindowId(), juce::File(folder).getChildFile("key-range.png"), error);
    }
    EXPECT_TRUE(amber(kRangeOrigin + juce::Point<int>(247, 3))) << "start marker";
    EXPECT_TRUE(amber(kRangeOrigin + juce::Point<int>(631, 3))) << "stop marker";
    EXPECT_FALSE(amber(kRangeOrigin + juce::Point<int>(287, 3)));
    EXPECT_LT(Rms(PlayKey(40)), 1e-4) << "E1 is below the zone";
    EXPECT_GT(Rms(PlayKey(64)), 0.005) << "E4 is in it";
}

TEST_F(PianoRollEditor, HarmonicBarsSetOscillatorTwosLevels)
{
    OpenRoll();
    ClickAt(kHarmonicsButton, 100, 400);
    ClickAt(kSawButton, 100, 400);
    EXPECT_NEAR(Param("Part 1 Harmonic 2").getValue(), 0.5f, 1e-4f);
    EXPECT_NEAR(Param("Part 1 Harmonic 4").getValue(), 0.25f, 1e-4f);
    // A bar drawn with the pencil: harmonic 6 at three quarters of the height.
    ClickAt(kBarsOrigin + juce::Point<int>(5 * 32 + 16, 190 / 4), 100, 400);
    EXPECT_NEAR(Param("Part 1 Harmonic 6").getValue(), 0.75f, 0.01f);
}

TEST_F(PianoRollEditor, TheSoloRowPlaysOneHarmonicAlone)
{
    OpenRoll();
    ClickAt(kHarmonicsButton, 100, 400);
    ClickAt(kSoloOrigin + juce::Point<int>(2 * 32 + 16, 10), 100, 400);
    EXPECT_NEAR(Param("Part 1 Harmonic Solo").getValue(), 3.0f / 16.0f, 1e-4f);
    if (const char* folder = std::getenv("SOLVANE_E2E_SHOTS"))
    {
        juce::String error;
        WriteWindowScreenshot(window->GetWindowId(), juce::File(folder).getChildFile("harmonic-solo.png"), error);
    }
    ClickAt(kSoloAll, 100, 400);
    EXPECT_EQ(Param("Part 1 Harmonic Solo").getValue(), 0.0f);
}

}  // namespace
