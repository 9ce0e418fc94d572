// The output's effects window through the bundle: dragging the EQ's bell
// handle up raises that band in the rendered audio, swapping two effects'
// slots (by host or on the board) changes the audio, the room pad's handle
// sets two parameters, the comb's screen moves its peaks, a filter type
// chosen changes the filter's curve and sound, and the stomps'
// cables say what feeds each stomp; with the board off, the comb and stomps
// windows say so.

#include "EditorFixture.h"
#include "EditorHost.h"
#include "HeadlessHost.h"
#include "X11Capture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <set>

namespace
{

using namespace Quarvin::Tools;

// The EFFECTS button in the parts section; its window (744 x 700) opens
// centred over the 760 x 792 editor, with the EQ's 528 x 200 view at
// (16, 48) in it.
const juce::Point<int> kEffectsButton{470 + 48, 202 + 12};
const juce::Point<int> kEqView{8 + 16, 46 + 48};
// The bell's handle at rest: 1 kHz on the 20 Hz .. 20 kHz axis of 528
// columns, 0 dB at half the height.
const juce::Point<int> kBellHandle{kEqView.x + int(527.0 * std::log10(50.0) / 3.0 + 0.5), kEqView.y + 100};

// The level of one frequency in the left channel (Goertzel), in dB.
double LevelDb(const juce::AudioBuffer<float>& audio, double hz, double rate)
{
    const double w = 2.0 * juce::MathConstants<double>::pi * hz / rate;
    const double c = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0;
    const float* x = audio.getReadPointer(0);
    const int from = audio.getNumSamples() / 4;
    for (int i = from; i < audio.getNumSamples(); ++i)
    {
        const double s = x[i] + c * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
    return 10.0 * std::log10(power + 1e-30);
}

// Plays silent blocks through the instance and runs the messages until the
// check holds, for at most 20 s; true when it held. The engine's curves and
// the paint that shows them come later on a loaded machine: a test that reads
// the screen waits for what it reads, not for a time.
template <typename Check>
bool RunUntil(juce::AudioPluginInstance& instance, Check check)
{
    const double deadline = juce::Time::getMillisecondCounterHiRes() + 20000.0;
    while (!check())
    {
        if (juce::Time::getMillisecondCounterHiRes() > deadline)
            return false;
        Render(instance, juce::MidiMessageSequence(), 0.05, 256);
        PumpMessages(60);
    }
    return true;
}

class EffectsWindow : public PluginEditorTest
{
protected:
    juce::AudioBuffer<float> Play()
    {
        juce::MidiMessageSequence note;
        // C4: its fourth harmonic (1046.5 Hz) sits in the bell, its fundamental below.
        note.addEvent(juce::MidiMessage::noteOn(1, 60, juce::uint8(100)), 0.0);
        note.addEvent(juce::MidiMessage::noteOff(1, 60), 0.9);
        return Render(*instance, note, 1.0, kHostBlock);
    }
    void Move(juce::Point<int> at)
    {
        ASSERT_TRUE(Xdotool({"mousemove", "--window", WindowIdText(), juce::String(at.x), juce::String(at.y)}));
        PumpMessages(60);
    }
};

TEST_F(EffectsWindow, DraggingTheBellHandleUpRaisesItsBand)
{
    const auto before = Play();
    const double fundamental = LevelDb(before, 261.63, kHostRate);
    const double harmonic = LevelDb(before, 1046.5, kHostRate);
    OpenWindow(600);
    ClickAt(kEffectsButton, 100, 500);
    Move(kBellHandle);
    ASSERT_TRUE(Xdotool({"mousedown", "1"}));
    PumpMessages(100);
    for (int step = 1; step <= 9; ++step)
        Move(kBellHandle - juce::Point<int>(0, step * 10));
    ASSERT_TRUE(Xdotool({"mouseup", "1"}));
    PumpMessages(300);
    // Ten pixels from the top of 200: +13.5 dB on the -15 .. 15 dB gain.
    EXPECT_NEAR(Param("EQ Bell 2 Gain").getValue(), 0.95f, 0.02f);
    const auto after = Play();
    const double raised = LevelDb(after, 1046.5, kHostRate) - harmonic;
    const double low = LevelDb(after, 261.63, kHostRate) - fundamental;
    EXPECT_GT(raised, 9.0) << "the 1 kHz band";
    EXPECT_GT(raised, low + 6.0) << "the fundamental rises much less";
}

// The 300 Hz bell's knob beside the EQ: a drag turns its gain, the same
// drag with Shift held, or with the right button, its Q, each leaving the
// other alone.
TEST_F(EffectsWindow, TheBellKnobTurnsItsGainAndWithShiftOrTheRightButtonItsQ)
{
    const juce::Point<int> knob{8 + 648 + 20, 46 + 168 + 20};
    auto& gain = Param("EQ Bell 1 Gain");
    auto& q = Param("EQ Bell 1 Q");
    const float gainBefore = gain.getValue();
    const float qBefore = q.getValue();
    OpenWindow(600);
    ClickAt(kEffectsButton, 100, 500);
    const auto drag = [&](const char* held, const char* button) {
        Move(knob);
        if (held)
        {
            ASSERT_TRUE(Xdotool({"keydown", held}));
        }
        ASSERT_TRUE(Xdotool({"mousedown", button}));
        PumpMessages(100);
        for (int step = 1; step <= 6; ++step)
            Move(knob - juce::Point<int>(0, step * 8));
        ASSERT_TRUE(Xdotool({"mouseup", button}));
        if (held)
        {
            ASSERT_TRUE(Xdotool({"keyup", held}));
        }
        PumpMessages(300);
    };
    drag(nullptr, "1");
    EXPECT_GT(gain.getValue(), gainBefore + 0.05f);
    EXPECT_EQ(q.getValue(), qBefore);
    const float gainAfter = gain.getValue();
    drag("shift", "1");
    EXPECT_GT(q.getValue(), qBefore + 0.05f);
    EXPECT_EQ(gain.getValue(), gainAfter);
    const float qAfter = q.getValue();
    drag(nullptr, "3");
    ASSERT_TRUE(Xdotool({"key", "Escape"}));  // a menu the release may open
    PumpMessages(300);
    EXPECT_GT(q.getValue(), qAfter + 0.05f) << "the right button turns the Q too";
    EXPECT_EQ(gain.getValue(), gainAfter);
}

// The EQ's curve and the filter's response show in the window: the editor's
// OpenGL pass draws them under its component layer, which leaves their
// areas transparent. With SOLVANE_E2E_SHOTS set, the window is written there.
TEST_F(EffectsWindow, TheEqAndFilterScreensShowTheirCurves)
{
    OpenWindow(600);
    ClickAt(kEffectsButton, 100, 500);
    PumpMessages(400);
    if (const char* folder = std::getenv("SOLVANE_E2E_SHOTS"))
    {
        juce::String error;
        WriteWindowScreenshot(window->GetWindowId(), juce::File(folder).getChildFile("effects.png"), error);
    }
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(CaptureX11Window(window->GetWindowId(), 0, 0, width, height, pixels));
    // Pixels near a colour inside an area of the window.
    const auto count = [&](juce::Rectangle<int> area, juce::Colour colour) {
        int found = 0;
        for (int y = area.getY(); y < area.getBottom() && y < height; ++y)
            for (int x = area.getX(); x < area.getRight() && x < width; ++x)
            {
                const juce::Colour c(pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]);
                found += std::abs(c.getRed() - colour.getRed()) < 24 &&
                         std::abs(c.getGreen() - colour.getGreen()) < 24 && std::abs(c.getBlue() - colour.getBlue()) < 24;
            }
        return found;
    };
    // The EQ's flat curve across its 528 columns, in "filter-color".
    EXPECT_GT(count({kEqView.x, kEqView.y, 528, 200}, juce::Colour(0xFF2E9BFFu)), 400);
    // The filter's response (256 x 132 at (472, 412) of the window) in its foreground colour.
    const juce::Point<int> filter{kEqView.x - 16 + 472, kEqView.y - 48 + 412};
    EXPECT_GT(count({filter.x, filter.y, 256, 132}, juce::Colour(0xFFE8A33Du)), 150);
}

TEST_F(EffectsWindow, SwappingTwoSlotsChangesTheAudio)
{
    // A narrow band pass and a hard drive: the drive's new harmonics pass only when it comes second.
    Param("FX Filter On").setValueNotifyingHost(1.0f);
    Param("FX Filter Type").setValueNotifyingHost(2.0f / 3.0f);
    Param("FX Filter Resonance").setValueNotifyingHost(1.0f);
    Param("Distortion On").setValueNotifyingHost(1.0f);
    Param("Distortion Drive").setValueNotifyingHost(1.0f);
    PumpMessages(200);
    const auto filterThenDrive = Play();
    // Slots 2 and 3 of the items None, EQ, Filter, Distortion, Reverb.
    Param("FX Slot 2").setValueNotifyingHost(0.75f);
    Param("FX Slot 3").setValueNotifyingHost(0.5f);
    PumpMessages(200);
    const auto driveThenFilter = Play();
    double difference = 0.0, energy = 0.0;
    for (int i = 0; i < filterThenDrive.getNumSamples(); ++i)
    {
        const double a = filterThenDrive.getSample(0, i), b = driveThenFilter.getSample(0, i);
        difference += (a - b) * (a - b);
        energy += a * a;
    }
    EXPECT_GT(energy, 0.0);
    EXPECT_GT(difference, 0.1 * energy);
}

// The room pad (112 x 112 at (348, 412) in the window): pressed left of its
// centre, clear of the filter's pin, then dragged far up and right.
TEST_F(EffectsWindow, DraggingTheRoomPadSetsSizeAndMix)
{
    const juce::Point<int> pad{8 + 348, 46 + 412};
    EXPECT_NEAR(Param("Reverb Size").getValue(), 0.5f, 1e-4f);
    EXPECT_NEAR(Param("Reverb Mix").getValue(), 0.3f, 1e-4f);
    OpenWindow(600);
    ClickAt(kEffectsButton, 100, 500);
    Move(pad + juce::Point<int>(30, 56));
    ASSERT_TRUE(Xdotool({"mousedown", "1"}));
    PumpMessages(100);
    for (int step = 1; step <= 8; ++step)
        Move(pad + juce::Point<int>(30 + step * 13, 56 - step * 10));
    Move(pad + juce::Point<int>(56 + 80, 56 - 80));
    ASSERT_TRUE(Xdotool({"mouseup", "1"}));
    PumpMessages(300);
    // Held on the inscribed circle, on its diagonal: 0.5 + 0.5 / sqrt(2) on both axes.
    EXPECT_NEAR(Param("Reverb Size").getValue(), 0.854f, 0.02f);
    EXPECT_NEAR(Param("Reverb Mix").getValue(), 0.854f, 0.02f);
}

// The patch cables' window (420 x 384), centred in the effects window, its
// cable manager under the 26-pixel title bar: the LFO's socket at (100, 38)
// and the cutoff's at (300, 38), both 20 x 20. Below it the gates: the LFO
// source at (16, 330), the drive's button at (250, 330) in the window.
const juce::Point<int> kPatchButton{8 + 648 + 40, 46 + 228 + 10};
const juce::Point<int> kPatchWindow{8 + (744 - 420) / 2, 46 + (700 - 384) / 2};
const juce::Point<int> kPatch{kPatchWindow.x, kPatchWindow.y + 26};
const juce::Point<int> kGateLfo{kPatchWindow.x + 16 + 35, kPatchWindow.y + 330 + 11};
const juce::Point<int> kGateDrive{kPatchWindow.x + 250 + 37, kPatchWindow.y + 330 + 11};
const juce::Point<int> kLfoSocket{kPatch.x + 110, kPatch.y + 48};
const juce::Point<int> kCutoffSocket{kPatch.x + 310, kPatch.y + 48};

// The spread between the loudest and the quietest 20 ms of the held note.
double LevelSwingDb(const juce::AudioBuffer<float>& audio, double rate)
{
    const int window = int(rate * 0.02);
    double lo = 1e30, hi = 0.0;
    const float* x = audio.getReadPointer(0);
    for (int at = int(rate * 0.2); at + window <= int(rate * 0.85); at += window)
    {
        double sum = 0.0;
        for (int i = at; i < at + window; ++i)
            sum += double(x[i]) * x[i];
        lo = std::min(lo, sum);
        hi = std::max(hi, sum);
    }
    return 10.0 * std::log10((hi + 1e-30) / (lo + 1e-30));
}

TEST_F(EffectsWindow, ACablePluggedFromTheLfoToTheCutoffModulatesIt)
{
    // A low pass at about 630 Hz over the note's harmonics, the LFO at 4 Hz sweeping it over the whole range.
    Param("FX Filter On").setValueNotifyingHost(1.0f);
    Param("FX Filter Cutoff").setValueNotifyingHost(0.5f);
    Param("FX LFO Rate").setValueNotifyingHost(float(std::log(40.0) / std::log(100.0)));
    Param("FX Mod Depth").setValueNotifyingHost(1.0f);
    PumpMessages(200);
    const double steady = LevelSwingDb(Play(), kHostRate);

    OpenWindow(600);
    ClickAt(kEffectsButton, 100, 500);
    ClickAt(kPatchButton, 100, 500);
    Move(kLfoSocket);
    ASSERT_TRUE(Xdotool({"mousedown", "1"}));
    PumpMessages(100);
    for (int step = 1; step <= 10; ++step)
        Move(kLfoSocket + (kCutoffSocket - kLfoSocket) * step / 10);
    ASSERT_TRUE(Xdotool({"mouseup", "1"}));
    RunUntil(*instance, [this] { return std::abs(Param("FX Cutoff Cable").getValue() - 0.5f) < 1e-4f; });
    EXPECT_NEAR(Param("FX Cutoff Cable").getValue(), 0.5f, 1e-4f) << "plugged into the LFO";
    EXPECT_FLOAT_EQ(Param("FX Drive Cable").getValue(), 0.0f);

    const double swept = LevelSwingDb(Play(), kHostRate);
    EXPECT_GT(swept, steady + 6.0) << "the cutoff sweeps: " << steady << " dB then " << swept << " dB";
}

// With the LFO picked, a click on DRIVE lets the LFO switch the drive (the
// drive's own switch stays on) and the held note's level swings with it.
TEST_F(EffectsWindow, PickingTheLfoAndClickingDriveGatesTheDrive)
{
    Param("Distortion On").setValueNotifyingHost(1.0f);
    Param("Distortion Drive").setValueNotifyingHost(1.0f);
    Param("FX LFO Rate").setValueNotifyingHost(float(std::log(40.0) / std::log(100.0)));
    PumpMessages(200);
    const double steady = LevelSwingDb(Play(), kHostRate);

    OpenWindow(600);
    ClickAt(kEffectsButton, 100, 500);
    ClickAt(kPatchButton, 100, 500);
    ClickAt(kGateLfo, 100, 300);
    ClickAt(kGateDrive, 100, 300);
    EXPECT_FLOAT_EQ(Param("Drive Gate LFO").getValue(), 1.0f);
    EXPECT_FLOAT_EQ(Param("Drive Gate Follower").getValue(), 0.0f);
    EXPECT_FLOAT_EQ(Param("Distortion On").getValue(), 1.0f) << "the click went to the gate";

    const double gated = LevelSwingDb(Play(), kHostRate);
    EXPECT_GT(gated, steady + 6.0) << "the drive comes and goes: " << steady << " dB then " << gated << " dB";

    // Without a modulator picked the gated button takes no clicks: the gate switches the drive.
    ClickAt(kGateLfo, 100, 300);
    ClickAt(kGateDrive, 100, 300);
    EXPECT_FLOAT_EQ(Param("Distortion On").getValue(), 1.0f);
    EXPECT_FLOAT_EQ(Param("Drive Gate LFO").getValue(), 1.0f);

    // Taken off the gate, the button switches the drive again.
    ClickAt(kGateLfo, 100, 300);
    ClickAt(kGateDrive, 100, 300);
    EXPECT_FLOAT_EQ(Param("Drive Gate LFO").getValue(), 0.0f);
    ClickAt(kGateLfo, 100, 300);
    // The engine reports the drive's own switch again.
    Render(*instance, juce::MidiMessageSequence(), 0.1, kHostBlock);
    PumpMessages(200);
    ClickAt(kGateDrive, 100, 300);
    EXPECT_FLOAT_EQ(Param("Distortion On").getValue(), 0.0f);
}

// A gated effect's button shows what the engine says of its gate: shut while
// the output is quiet (the follower's gate), open in the LFO's upper half,
// and its own face again once the gate is gone.
TEST_F(EffectsWindow, AGatedDrivesButtonShowsItsGateShutOrOpen)
{
    OpenWindow(600);
    ClickAt(kEffectsButton, 100, 500);
    ClickAt(kPatchButton, 100, 500);
    // The face's colour at the button's left end, clear of its label.
    const auto face = [&]() {
        PumpMessages(300);
        int width = 0, height = 0;
        std::vector<uint32_t> pixels;
        if (!CaptureX11Window(window->GetWindowId(), 0, 0, width, height, pixels))
            return juce::Colour();
        const juce::Point<int> at{kGateDrive.x - 37 + 6, kGateDrive.y};
        return juce::Colour(pixels[std::size_t(at.y) * std::size_t(width) + std::size_t(at.x)]);
    };
    const auto near = [](juce::Colour a, juce::Colour b) {
        return std::abs(a.getRed() - b.getRed()) < 12 && std::abs(a.getGreen() - b.getGreen()) < 12 &&
               std::abs(a.getBlue() - b.getBlue()) < 12;
    };
    // Its own face while enabled; a gated button is disabled, under a veil of half black.
    const juce::Colour own(0xFF32353Du), shut(0xFF0A0B0Du), open(0xFF251300u);
    EXPECT_TRUE(near(face(), own)) << face().toDisplayString(true);

    Param("Drive Gate Follower").setValueNotifyingHost(1.0f);
    Render(*instance, juce::MidiMessageSequence(), 0.2, kHostBlock);
    EXPECT_TRUE(near(face(), shut)) << "silence keeps the gate shut: " << face().toDisplayString(true);
    if (const char* folder = std::getenv("SOLVANE_E2E_SHOTS"))
    {
        juce::String error;
        WriteWindowScreenshot(window->GetWindowId(), juce::File(folder).getChildFile("effects_gates.png"), error);
    }

    // The LFO too, at its slowest (10 s): it opens in the first half of its cycle.
    Param("FX LFO Rate").setValueNotifyingHost(0.0f);
    Param("Drive Gate LFO").setValueNotifyingHost(1.0f);
    Render(*instance, juce::MidiMessageSequence(), 0.2, kHostBlock);
    EXPECT_TRUE(near(face(), open)) << "the LFO opens it: " << face().toDisplayString(true);

    Param("Drive Gate Follower").setValueNotifyingHost(0.0f);
    Param("Drive Gate LFO").setValueNotifyingHost(0.0f);
    Render(*instance, juce::MidiMessageSequence(), 0.1, kHostBlock);
    EXPECT_TRUE(near(face(), own)) << face().toDisplayString(true);
}

// A right click on a socket opens its menu; the keys choose in it.
TEST_F(EffectsWindow, TheCutoffSocketsMenuPlugsItIntoTheLfo)
{
    OpenWindow(600);
    ClickAt(kEffectsButton, 100, 500);
    ClickAt(kPatchButton, 100, 500);
    Move(kCutoffSocket);
    ASSERT_TRUE(Xdotool({"click", "3"}));
    PumpMessages(400);
    // The "Modulators" submenu, then its first entry, the LFO.
    for (const char* key : {"Down", "Right", "Return"})
    {
        ASSERT_TRUE(Xdotool({"key", key}));
        PumpMessages(200);
    }
    PumpMessages(300);
    EXPECT_NEAR(Param("FX Cutoff Cable").getValue(), 0.5f, 1e-4f);
}

// The tone EQ's window (540 x 400), centred in the effects window, its
// 508 x 208 screen at (16, 66): the middle bell's point at 2018 Hz (x = 350)
// and 0 dB (y = 104). Below it the bands' matrix at (96, 338): the tone
// EQ's row at y = 28 in it, 20 high, its cells 70 apart from x = 10.
const juce::Point<int> kToneButton{8 + 556 + 40, 46 + 228 + 10};
const juce::Point<int> kToneWindow{8 + (744 - 540) / 2, 46 + (700 - 400) / 2};
const juce::Point<int> kToneScreen{kToneWindow.x + 16, kToneWindow.y + 66};
const juce::Point<int> kToneMiddleBellCell{kToneWindow.x + 96 + 10 + 2 * 70, kToneWindow.y + 338 + 28 + 10};
const juce::Point<int> kToneBell{kToneScreen.x + 350, kToneScreen.y + 104};

TEST_F(EffectsWindow, DraggingTheToneBellUpRaisesItsBand)
{
    Param("Tone On").setValueNotifyingHost(1.0f);
    PumpMessages(200);
    const auto before = Play();
    OpenWindow(600);
    ClickAt(kEffectsButton, 100, 500);
    ClickAt(kToneButton, 100, 500);
    Move(kToneBell);
    ASSERT_TRUE(Xdotool({"mousedown", "1"}));
    PumpMessages(100);
    for (int step = 1; step <= 9; ++step)
        Move(kToneBell - juce::Point<int>(0, step * 10));
    ASSERT_TRUE(Xdotool({"mouseup", "1"}));
    PumpMessages(300);
    EXPECT_GT(Param("Tone Bell 2 Gain").getValue(), 0.85f);
    const auto after = Play();
    // C4's eighth harmonic (2093 Hz) sits in the bell, its fundamental far below.
    const double raised = LevelDb(after, 2093.0, kHostRate) - LevelDb(before, 2093.0, kHostRate);
    const double low = LevelDb(after, 261.63, kHostRate) - LevelDb(before, 261.63, kHostRate);
    EXPECT_GT(raised, 9.0) << "the 2 kHz band";
    EXPECT_GT(raised, low + 6.0) << "the fundamental rises much less";
}

// Clearing the middle bell's cell in the tone EQ's row takes that band out of the sound.
TEST_F(EffectsWindow, ClearingTheToneBellsCellTakesItsBandOut)
{
    Param("Tone On").setValueNotifyingHost(1.0f);
    Param("Tone Bell 2 Gain").setValueNotifyingHost(1.0f);
    PumpMessages(200);
    const double boosted = LevelDb(Play(), 2093.0, kHostRate);
    OpenWindow(600);
    ClickAt(kEffectsButton, 100, 500);
    ClickAt(kToneButton, 100, 500);
    ClickAt(kToneMiddleBellCell, 100, 300);
    EXPECT_NEAR(Param("Tone Bands").getValue(), 27.0f / 31.0f, 1e-4f) << "bit 2 cleared";
    EXPECT_NEAR(Param("EQ Bands").getValue(), 1.0f, 1e-4f);
    const double rested = LevelDb(Play(), 2093.0, kHostRate);
    EXPECT_LT(rested, boosted - 9.0) << "the 2 kHz band no longer lifted";
}

// Choosing the second stomp's box in the first stomp swaps the two, and the
// order is heard.
TEST_F(EffectsWindow, ChoosingTheOtherStompsBoxSwapsTheTwo)
{
    OpenWindow(600);
    Param("Stomp 1").setValueNotifyingHost(0.5f);
    PumpMessages(200);
    Param("Stomp 2").setValueNotifyingHost(1.0f);
    PumpMessages(200);
    ASSERT_FLOAT_EQ(Param("Stomp 1").getValue(), 0.5f) << "crush, then wobble";
    const auto crushFirst = Play();
    Param("Stomp 1").setValueNotifyingHost(1.0f);
    PumpMessages(300);
    EXPECT_FLOAT_EQ(Param("Stomp 2").getValue(), 0.5f) << "the crusher moved to the second stomp";
    const auto wobbleFirst = Play();
    // Crushed last, the output keeps the crusher's few levels; wobbled last, it has many.
    const auto levels = [](const juce::AudioBuffer<float>& audio) {
        std::set<float> seen(audio.getReadPointer(0), audio.getReadPointer(0) + audio.getNumSamples());
        return seen.size();
    };
    EXPECT_LT(levels(wobbleFirst), 40u);
    EXPECT_GT(levels(crushFirst), 400u);
}

// The comb's window (420 x 318), centred in the effects window, its 388 x 150
// screen at (16, 66); the COMB button at (560, 368) in the effects window.
const juce::Point<int> kCombButton{8 + 560 + 40, 46 + 368 + 10};
const juce::Point<int> kCombWindow{8 + (744 - 420) / 2, 46 + (700 - 318) / 2};
const juce::Point<int> kCombScreen{kCombWindow.x + 16 + 100, kCombWindow.y + 66 + 75};

// The comb's level in dB at f, fed back with gain g at frequency F.
double CombDb(double f, double F, double g)
{
    return -10.0 * std::log10(1.0 + g * g - 2.0 * g * std::cos(2.0 * juce::MathConstants<double>::pi * f / F));
}

// Dragging the comb's screen to the right raises its frequency from 200 Hz to
// about 523 Hz: C4's second harmonic moves onto a peak and its fundamental
// into a trough, by as much as the screen draws.
TEST_F(EffectsWindow, DraggingTheCombScreenAcrossMovesItsPeaks)
{
    Param("Comb On").setValueNotifyingHost(1.0f);
    Param("Comb Mix").setValueNotifyingHost(1.0f);
    Param("Comb Feedback").setValueNotifyingHost(0.7f);
    PumpMessages(200);
    const float before = Param("Comb Frequency").getValue();
    ASSERT_NEAR(before, 0.5f, 1e-4f);
    const auto heardBefore = Play();
    OpenWindow(600);
    ClickAt(kEffectsButton, 100, 500);
    ClickAt(kCombButton, 100, 500);
    Move(kCombScreen);
    ASSERT_TRUE(Xdotool({"mousedown", "1"}));
    PumpMessages(100);
    // 16 pixels lock the drag across, then 750 pixels make the whole range: 157 pixels are 0.209.
    Move(kCombScreen + juce::Point<int>(16, 0));
    for (int step = 1; step <= 10; ++step)
        Move(kCombScreen + juce::Point<int>(16 + step * 157 / 10, 0));
    ASSERT_TRUE(Xdotool({"mouseup", "1"}));
    PumpMessages(300);
    const float after = Param("Comb Frequency").getValue();
    EXPECT_NEAR(after, 0.709f, 0.02f);
    EXPECT_NEAR(Param("Comb Feedback").getValue(), 0.7f, 1e-4f) << "an across drag leaves the feedback";

    const auto heardAfter = Play();
    const double g = 0.99 * 0.7;
    const auto hz = [](float normalized) { return 20.0 * std::pow(100.0, double(normalized)); };
    // The second harmonic against the fundamental, before and after: the limiter's gain cancels out.
    const double predicted = (CombDb(523.25, hz(after), g) - CombDb(261.63, hz(after), g)) -
                             (CombDb(523.25, hz(before), g) - CombDb(261.63, hz(before), g));
    const double measured = (LevelDb(heardAfter, 523.25, kHostRate) - LevelDb(heardAfter, 261.63, kHostRate)) -
                            (LevelDb(heardBefore, 523.25, kHostRate) - LevelDb(heardBefore, 261.63, kHostRate));
    EXPECT_GT(predicted, 10.0);
    EXPECT_NEAR(measured, predicted, 3.0);
}

// The stomps' window (420 x 356), centred in the effects window, its cable
// manager at (0, 222): the EFFECTS socket at (100, 74), STOMP 2 IN at (300, 10),
// both 20 x 20. The STOMPS button at (648, 368) in the effects window.
const juce::Point<int> kStompsButton{8 + 648 + 40, 46 + 368 + 10};
const juce::Point<int> kStompPatch{8 + (744 - 420) / 2, 46 + (700 - 356) / 2 + 222};
const juce::Point<int> kEffectsSocket{kStompPatch.x + 110, kStompPatch.y + 84};
const juce::Point<int> kStompTwoIn{kStompPatch.x + 310, kStompPatch.y + 20};

std::size_t DistinctLevels(const juce::AudioBuffer<float>& audio)
{
    const std::set<float> seen(audio.getReadPointer(0), audio.getReadPointer(0) + audio.getNumSamples());
    return seen.size();
}

// A cable dragged from EFFECTS onto STOMP 2 IN feeds the second stomp from
// the effects: the two run side by side, so the crusher in the first no
// longer crushes the whole output.
TEST_F(EffectsWindow, ACableFromTheEffectsIntoTheSecondStompRunsTheTwoSideBySide)
{
    Param("Stomp 1").setValueNotifyingHost(0.5f);
    PumpMessages(200);
    ASSERT_NEAR(Param("Stomp 1 Input").getValue(), 0.5f, 1e-4f) << "fed by the effects";
    ASSERT_NEAR(Param("Stomp 2 Input").getValue(), 1.0f, 1e-4f) << "fed by stomp 1";
    EXPECT_LT(DistinctLevels(Play()), 40u) << "crushed last";

    OpenWindow(600);
    ClickAt(kEffectsButton, 100, 500);
    ClickAt(kStompsButton, 100, 500);
    Move(kEffectsSocket);
    ASSERT_TRUE(Xdotool({"mousedown", "1"}));
    PumpMessages(100);
    for (int step = 1; step <= 10; ++step)
        Move(kEffectsSocket + (kStompTwoIn - kEffectsSocket) * step / 10);
    ASSERT_TRUE(Xdotool({"mouseup", "1"}));
    PumpMessages(300);
    EXPECT_NEAR(Param("Stomp 2 Input").getValue(), 0.5f, 1e-4f) << "plugged into the effects";
    EXPECT_NEAR(Param("Stomp 1 Input").getValue(), 0.5f, 1e-4f);
    // Half the output is the tone as the effects leave it.
    EXPECT_GT(DistinctLevels(Play()), 400u);
}

// While a cable is in hand the stacking sockets that can take it show a red
// (input) ring: pulling stomp 2's cable off its input frees that input, which
// rings until the cable is dropped back on it.
TEST_F(EffectsWindow, ACableInHandRingsTheStompInputThatCanTakeIt)
{
    OpenWindow(600);
    ClickAt(kEffectsButton, 100, 500);
    ClickAt(kStompsButton, 100, 500);
    // On the ring's right edge: two thirds of the socket's half width from its centre.
    const juce::Point<int> ring = kStompTwoIn + juce::Point<int>(6, 0);
    const auto redness = [this, ring] {
        juce::Colour colour;
        EXPECT_TRUE(ReadWindowPixel(window->GetWindowId(), ring.x, ring.y, colour));
        return int(colour.getRed()) - int(colour.getGreen());
    };
    EXPECT_LT(redness(), 40) << "no ring at rest";
    Move(kStompTwoIn);
    ASSERT_TRUE(Xdotool({"mousedown", "1"}));
    PumpMessages(100);
    for (int step = 1; step <= 6; ++step)
        Move(kStompTwoIn + juce::Point<int>(10 * step, 8 * step));
    PumpMessages(200);
    EXPECT_NEAR(Param("Stomp 2 Input").getValue(), 0.0f, 1e-4f) << "pulled out";
    EXPECT_GT(redness(), 80) << "the freed input rings";
    for (int step = 5; step >= 0; --step)
        Move(kStompTwoIn + juce::Point<int>(10 * step, 8 * step));
    ASSERT_TRUE(Xdotool({"mouseup", "1"}));
    PumpMessages(300);
    EXPECT_NEAR(Param("Stomp 2 Input").getValue(), 1.0f, 1e-4f) << "back into stomp 1's output";
    EXPECT_LT(redness(), 40) << "no ring once dropped";
}

// The pedal board's slot 2 at (270, 60) and slot 3 at (400, 60) in the board,
// 110 x 50; the board at (16, 574) in the effects window.
const juce::Point<int> kBoardSlotTwo{8 + 16 + 270 + 55, 46 + 574 + 60 + 25};
const juce::Point<int> kBoardSlotThree{8 + 16 + 400 + 55, 46 + 574 + 60 + 25};

// Clicking the board's second pedal and choosing the drive empties the third
// slot that held it; choosing the filter there completes the swap, which is heard.
TEST_F(EffectsWindow, ChoosingEffectsOnTheBoardsPedalsSwapsTwoSlots)
{
    // A narrow band pass and a hard drive: the drive's new harmonics pass only when it comes second.
    Param("FX Filter On").setValueNotifyingHost(1.0f);
    Param("FX Filter Type").setValueNotifyingHost(2.0f / 3.0f);
    Param("FX Filter Resonance").setValueNotifyingHost(1.0f);
    Param("Distortion On").setValueNotifyingHost(1.0f);
    Param("Distortion Drive").setValueNotifyingHost(1.0f);
    PumpMessages(200);
    const auto filterThenDrive = Play();
    OpenWindow(600);
    ClickAt(kEffectsButton, 100, 500);
    // The items: empty, EQ, filter, drive, reverb; the keys start above the first.
    const auto choose = [this](juce::Point<int> pedal, int item) {
        ClickAt(pedal, 100, 400);
        for (int i = 0; i <= item; ++i)
        {
            ASSERT_TRUE(Xdotool({"key", "Down"}));
            PumpMessages(80);
        }
        ASSERT_TRUE(Xdotool({"key", "Return"}));
        PumpMessages(300);
    };
    choose(kBoardSlotTwo, 3);
    EXPECT_NEAR(Param("FX Slot 2").getValue(), 0.75f, 1e-4f) << "the drive";
    EXPECT_NEAR(Param("FX Slot 3").getValue(), 0.0f, 1e-4f) << "emptied";
    choose(kBoardSlotThree, 2);
    EXPECT_NEAR(Param("FX Slot 3").getValue(), 0.5f, 1e-4f) << "the filter";
    EXPECT_NEAR(Param("FX Slot 2").getValue(), 0.75f, 1e-4f);
    const auto driveThenFilter = Play();
    double difference = 0.0, energy = 0.0;
    for (int i = 0; i < filterThenDrive.getNumSamples(); ++i)
    {
        const double a = filterThenDrive.getSample(0, i), b = driveThenFilter.getSample(0, i);
        difference += (a - b) * (a - b);
        energy += a * a;
    }
    EXPECT_GT(energy, 0.0);
    EXPECT_GT(difference, 0.1 * energy);
}

// The filter's type selector at (16, 314) in the effects window, 110 x 20;
// the filter's screen at (472, 412), 256 x 132, from -60 dB at its foot to
// +30 dB at its top.
const juce::Point<int> kFilterTypeBox{8 + 16 + 55, 46 + 314 + 10};
const juce::Rectangle<int> kFilterScreen{8 + 472, 46 + 412, 256, 132};

// Choosing "HP 24" brings the family and slope along, bends the screen's curve
// down below the cutoff (2 kHz) and takes the note's fundamental away.
TEST_F(EffectsWindow, ChoosingAFilterTypeChangesTheCurveAndTheSound)
{
    Param("FX Filter On").setValueNotifyingHost(1.0f);
    PumpMessages(200);
    const auto lowPass = Play();
    OpenWindow(600);
    ClickAt(kEffectsButton, 100, 500);
    // Amber of the curve and its fill in the screen's columns below 100 Hz.
    const auto lowColumnsLit = [this] {
        const juce::File shot = juce::File::getSpecialLocation(juce::File::tempDirectory)
                                    .getChildFile("solvane-filter-type-" + juce::String(::getpid()) + ".png");
        juce::String error;
        EXPECT_TRUE(WriteWindowScreenshot(window->GetWindowId(), shot, error)) << error;
        const juce::Image image = juce::ImageFileFormat::loadFrom(shot);
        shot.deleteFile();
        const int columns = int(256.0 * std::log10(100.0 / 20.0) / 3.0);
        int count = 0;
        for (int y = kFilterScreen.getY() + 4; y < kFilterScreen.getBottom() - 4; ++y)
            for (int x = kFilterScreen.getX() + 2; x < kFilterScreen.getX() + columns; ++x)
            {
                const juce::Colour c = image.getPixelAt(x, y);
                count += c.getRed() > 60 && c.getRed() > c.getBlue() + 30 && c.getGreen() > c.getBlue() + 15;
            }
        return count;
    };
    const int before = lowColumnsLit();
    // The items from "LP 6"; the keys start above the first.
    ClickAt(kFilterTypeBox, 100, 400);
    for (int i = 0; i <= 6; ++i)
    {
        ASSERT_TRUE(Xdotool({"key", "Down"}));
        PumpMessages(80);
    }
    ASSERT_TRUE(Xdotool({"key", "Return"}));
    PumpMessages(400);
    EXPECT_NEAR(Param("FX Filter Mode").getValue(), 6.0f / 13.0f, 1e-4f) << "HP 24";
    EXPECT_NEAR(Param("FX Filter Type").getValue(), 1.0f / 3.0f, 1e-4f) << "the family follows: high pass";
    EXPECT_NEAR(Param("FX Filter Slope").getValue(), 0.5f, 1e-4f) << "the slope follows: 24 dB";
    const int after = lowColumnsLit();
    EXPECT_GT(before, 200) << "the low pass fills its low columns";
    EXPECT_LT(after, before / 4) << "the high pass leaves them dark";
    const auto highPass = Play();
    EXPECT_LT(LevelDb(highPass, 261.63, kHostRate), LevelDb(lowPass, 261.63, kHostRate) - 30.0)
        << "the fundamental, three octaves under the cutoff";
}

// The comb and the stomps run on the board: with it off, each window says so
// in amber in a strip of its own (the comb's under its screen, between the
// axis labels; the stomps' between their wires), empty while the board is on.
struct BoardNote
{
    const char* name;
    juce::Point<int> button;
    juce::Rectangle<int> strip;  // in the editor window
};

class BoardOffNote : public EffectsWindow, public testing::WithParamInterface<BoardNote>
{
protected:
    int AmberPixels(juce::Rectangle<int> strip)
    {
        const juce::File shot = juce::File::getSpecialLocation(juce::File::tempDirectory)
                                    .getChildFile("solvane-board-note-" + juce::String(::getpid()) + ".png");
        juce::String error;
        EXPECT_TRUE(WriteWindowScreenshot(window->GetWindowId(), shot, error)) << error;
        const juce::Image image = juce::ImageFileFormat::loadFrom(shot);
        shot.deleteFile();
        int count = 0;
        for (int y = strip.getY(); y < strip.getBottom(); ++y)
            for (int x = strip.getX(); x < strip.getRight(); ++x)
            {
                const juce::Colour c = image.getPixelAt(x, y);
                count += c.getRed() > 150 && c.getRed() - c.getBlue() > 80 && c.getGreen() > c.getBlue() + 30;
            }
        return count;
    }
};

TEST_P(BoardOffNote, TheWindowSaysTheBoardIsOffWhileItIs)
{
    Param("FX Board On").setValueNotifyingHost(0.0f);
    PumpMessages(200);
    OpenWindow(600);
    ClickAt(kEffectsButton, 100, 500);
    ClickAt(GetParam().button, 100, 500);
    EXPECT_GT(AmberPixels(GetParam().strip), 40) << "the note shows";
    Param("FX Board On").setValueNotifyingHost(1.0f);
    PumpMessages(300);
    EXPECT_EQ(AmberPixels(GetParam().strip), 0) << "and goes with the board back on";
}

INSTANTIATE_TEST_SUITE_P(
    Windows, BoardOffNote,
    testing::Values(BoardNote{"Comb", kCombButton, {kCombWindow.x + 100, kCombWindow.y + 218, 220, 14}},
                    BoardNote{"Stomps", kStompsButton,
                              {8 + (744 - 420) / 2 + 120, 46 + (700 - 356) / 2 + 200, 180, 14}}),
    [](const auto& info) { return std::string(info.param.name); });

// The part's voice spread window (712 x 300, the voice groups under the
// sliders), centred on the part page (760 x 340 at (0, 368) in the editor),
// its panel at (16, 36): the first voice's slider at (320, 0), 70 x 100. The
// SPREAD button under the filter's knobs at (440, 138).
const juce::Point<int> kSpreadButton{440 + 32, 368 + 138 + 9};
const juce::Point<int> kFirstVoiceSlider{(760 - 712) / 2 + 16 + 320 + 35, 368 + (340 - 300) / 2 + 36 + 50};

class VoiceSpread : public EffectsWindow
{
};

// Dragging the first voice's slider up half its way detunes the first note
// half a semitone: C4 leaves 261.6 Hz for 269.3 Hz.
TEST_F(VoiceSpread, DraggingTheFirstVoicesSliderUpDetunesItsNote)
{
    // Part 1 alone: part 2 would play the note undetuned. A silent first
    // block starts the engines; one note only, as a second would find the
    // first still releasing in slot 0.
    Param("Part 2 Volume").setValueNotifyingHost(0.0f);
    PumpMessages(200);
    Render(*instance, juce::MidiMessageSequence(), 0.1, kHostBlock);
    OpenWindow(600);
    ClickAt(kSpreadButton, 100, 500);
    Move(kFirstVoiceSlider);
    ASSERT_TRUE(Xdotool({"mousedown", "1"}));
    PumpMessages(100);
    for (int step = 1; step <= 10; ++step)
        Move(kFirstVoiceSlider - juce::Point<int>(0, step * 5));
    ASSERT_TRUE(Xdotool({"mouseup", "1"}));
    PumpMessages(300);
    const auto after = Play();
    const double detuned = 261.63 * std::exp2(0.5 / 12.0);
    EXPECT_GT(LevelDb(after, detuned, kHostRate), LevelDb(after, 261.63, kHostRate) + 10.0);
}

}  // namespace

namespace
{

// The part's LFO shape window: the SHAPE tab on the LFO plate; the window at
// (170, 0) on the part page (at (0, 368) in the editor), its wave strip at
// (16, 282) and the 380 x 42 wave screen at (4, 2) in the strip.
const juce::Point<int> kLfoShapeTab{632 + 22, 368 + 14 + 8};
const juce::Point<int> kWaveScreen{170 + 16 + 4 + 190, 368 + 282 + 2 + 21};

class LfoWaveStrip : public PluginEditorTest
{
};

TEST_F(LfoWaveStrip, DraggingUpStepsThePartsWave)
{
    EXPECT_FLOAT_EQ(Param("Part 1 LFO Wave").getValue(), 0.0f);
    OpenWindow(600);
    ClickAt(kLfoShapeTab, 100, 500);
    ASSERT_TRUE(Xdotool({"mousemove", "--window", WindowIdText(), juce::String(kWaveScreen.x),
                         juce::String(kWaveScreen.y)}));
    PumpMessages(100);
    ASSERT_TRUE(Xdotool({"mousedown", "1"}));
    PumpMessages(100);
    for (int step = 1; step <= 10; ++step)
    {
        ASSERT_TRUE(Xdotool({"mousemove", "--window", WindowIdText(), juce::String(kWaveScreen.x),
                             juce::String(kWaveScreen.y - step * 16)}));
        PumpMessages(40);
    }
    ASSERT_TRUE(Xdotool({"mouseup", "1"}));
    PumpMessages(300);
    // The endless drag counts the travel upwards: the wave leaves the sine.
    EXPECT_GT(Param("Part 1 LFO Wave").getValue(), 0.0f);
}

}  // namespace

namespace
{

// Pixels near a colour (within 40 on every channel) in an area of the window.
int CountNear(EditorWindow& window, juce::Rectangle<int> area, juce::Colour colour)
{
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    if (!CaptureX11Window(window.GetWindowId(), 0, 0, width, height, pixels))
        return -1;
    int found = 0;
    for (int y = area.getY(); y < area.getBottom() && y < height; ++y)
        for (int x = area.getX(); x < area.getRight() && x < width; ++x)
        {
            const juce::Colour c(pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]);
            found += std::abs(c.getRed() - colour.getRed()) < 40 && std::abs(c.getGreen() - colour.getGreen()) < 40 &&
                     std::abs(c.getBlue() - colour.getBlue()) < 40;
        }
    return found;
}

// The count of pixels near a colour once it passes the check (else the last count).
template <typename Check>
int CountNearOnce(juce::AudioPluginInstance& instance, EditorWindow& window, juce::Rectangle<int> area,
                  juce::Colour colour, Check check)
{
    int found = -1;
    RunUntil(instance, [&] { return check(found = CountNear(window, area, colour)); });
    return found;
}

// The five-band screen's points dim while the board is off (the effects are left out).
TEST_F(EffectsWindow, TheFiveBandPointsDimWhileTheBoardIsOff)
{
    const juce::Rectangle<int> bands{8 + 16, 46 + 412, 320, 132};
    const juce::Colour lit(0xFFE8ECF4u), dim(0xFF6B7280u);
    OpenWindow(600);
    ClickAt(kEffectsButton, 100, 500);
    const int litOn = CountNearOnce(*instance, *window, bands, lit, [](int n) { return n > 100; });
    const int dimOn = CountNear(*window, bands, dim);
    Param("FX Board On").setValueNotifyingHost(0.0f);
    PumpMessages(400);
    const int litOff = CountNearOnce(*instance, *window, bands, lit, [&](int n) { return n < litOn / 5; });
    const int dimOff = CountNearOnce(*instance, *window, bands, dim, [&](int n) { return n > dimOn + 100; });
    EXPECT_GT(litOn, 100) << "five light points";
    EXPECT_LT(litOff, litOn / 5) << litOn << " light pixels then " << litOff;
    EXPECT_GT(dimOff, dimOn + 100) << dimOn << " grey pixels then " << dimOff;
}

// The RESPONSE window (540 x 460, centred in the effects window): the
// engine's EQ and filter curves in the upper view (508 x 150 at (16, 54)),
// the view's controls under it (y = 212, 20 high), the band limits with
// their handles in the lower view (at (16, 264)).
const juce::Point<int> kResponseButton{8 + 648 + 40, 46 + 551 + 10};
const juce::Point<int> kResponseWindow{8 + (744 - 540) / 2, 46 + (700 - 460) / 2};
const juce::Rectangle<int> kResponseView{kResponseWindow.x + 16, kResponseWindow.y + 54, 508, 150};
const juce::Rectangle<int> kLimitsView{kResponseWindow.x + 16, kResponseWindow.y + 264, 508, 150};
const juce::Point<int> kResponseEqShown{kResponseWindow.x + 16 + 22, kResponseWindow.y + 222};
const juce::Point<int> kResponseFilterShown{kResponseWindow.x + 64 + 30, kResponseWindow.y + 222};
const juce::Point<int> kResponseFill{kResponseWindow.x + 128 + 24, kResponseWindow.y + 222};
const juce::Point<int> kResponseRange{kResponseWindow.x + 238 + 55, kResponseWindow.y + 222};
const juce::Point<int> kResponseColours{kResponseWindow.x + 354 + 85, kResponseWindow.y + 222};

TEST_F(EffectsWindow, TheResponseShowsTheEnginesCurvesAndItsHighCutDullsTheSound)
{
    const juce::Colour eq(0xFF2E9BFFu), filter(0xFFE8A33Du);
    Param("FX Filter On").setValueNotifyingHost(1.0f);
    PumpMessages(200);
    OpenWindow(600);
    ClickAt(kEffectsButton, 100, 500);
    ClickAt(kResponseButton, 100, 500);
    const auto settle = [&] {
        for (int i = 0; i < 6; ++i)
        {
            Render(*instance, juce::MidiMessageSequence(), 0.05, kHostBlock);
            PumpMessages(60);
        }
    };
    settle();
    if (const char* folder = std::getenv("SOLVANE_E2E_SHOTS"))
    {
        juce::String error;
        WriteWindowScreenshot(window->GetWindowId(), juce::File(folder).getChildFile("effects_response.png"), error);
    }
    const auto shown = [&](juce::Colour colour) {
        return CountNearOnce(*instance, *window, kResponseView, colour, [](int n) { return n > 300; });
    };
    EXPECT_GT(shown(eq), 300) << "the EQ's flat line";
    EXPECT_GT(shown(filter), 300) << "the filter's low pass";
    Param("FX Filter On").setValueNotifyingHost(0.0f);
    settle();
    EXPECT_LT(CountNearOnce(*instance, *window, kResponseView, filter, [](int n) { return n < 30; }), 30)
        << "the filter is off: no curve";

    // The high cut's handle rests at the right edge, halfway down; dragged to the middle it cuts at about 600 Hz.
    const auto before = Play();
    const juce::Point<int> handle{kLimitsView.getRight() - 2, kLimitsView.getY() + 75};
    Move(handle);
    ASSERT_TRUE(Xdotool({"mousedown", "1"}));
    PumpMessages(100);
    for (int step = 1; step <= 10; ++step)
        Move(handle - juce::Point<int>(step * 25, 0));
    ASSERT_TRUE(Xdotool({"mouseup", "1"}));
    PumpMessages(300);
    EXPECT_LT(Param("FX High Cut").getValue(), 0.6f);
    const auto after = Play();
    // C4's eighth harmonic, well above the cut.
    EXPECT_LT(LevelDb(after, 2093.0, kHostRate), LevelDb(before, 2093.0, kHostRate) - 10.0);
    EXPECT_NEAR(LevelDb(after, 261.63, kHostRate), LevelDb(before, 261.63, kHostRate), 3.0) << "the fundamental stays";
}

// The view's own controls: each curve hidden and shown again, the area
// between them filled or not, the dB range moving the EQ's flat line, and
// the colour pair recolouring both curves.
TEST_F(EffectsWindow, TheResponsesControlsHideFillRescaleAndRecolourItsCurves)
{
    const juce::Colour eq(0xFF2E9BFFu), filter(0xFFE8A33Du), teal(0xFF2EC4B6u), rose(0xFFF0708Au);
    Param("FX Filter On").setValueNotifyingHost(1.0f);
    PumpMessages(200);
    OpenWindow(600);
    ClickAt(kEffectsButton, 100, 500);
    ClickAt(kResponseButton, 100, 500);
    const auto settle = [&] {
        for (int i = 0; i < 6; ++i)
        {
            Render(*instance, juce::MidiMessageSequence(), 0.05, kHostBlock);
            PumpMessages(60);
        }
    };
    // The items of a box; the keys start above the first.
    const auto choose = [&](juce::Point<int> box, int item) {
        ClickAt(box, 100, 400);
        for (int i = 0; i <= item; ++i)
        {
            ASSERT_TRUE(Xdotool({"key", "Down"}));
            PumpMessages(80);
        }
        ASSERT_TRUE(Xdotool({"key", "Return"}));
        PumpMessages(300);
        settle();
    };
    // The view's pixels: how many are bluish (the fill over the dark face, or
    // the EQ's line), and the mean row of those near a colour.
    const auto capture = [&](int& width) {
        int height = 0;
        std::vector<uint32_t> pixels;
        EXPECT_TRUE(CaptureX11Window(window->GetWindowId(), 0, 0, width, height, pixels));
        return pixels;
    };
    const auto bluish = [&] {
        int width = 0, found = 0;
        const auto pixels = capture(width);
        for (int y = kResponseView.getY(); y < kResponseView.getBottom(); ++y)
            for (int x = kResponseView.getX(); x < kResponseView.getRight(); ++x)
            {
                const uint32_t p = pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
                const int r = int((p >> 16) & 0xFFu), g = int((p >> 8) & 0xFFu), b = int(p & 0xFFu);
                found += b > r + 30 && b > g + 10;
            }
        return found;
    };
    const auto meanRow = [&](juce::Colour colour) {
        int width = 0;
        double sum = 0.0, count = 0.0;
        const auto pixels = capture(width);
        for (int y = kResponseView.getY(); y < kResponseView.getBottom(); ++y)
            for (int x = kResponseView.getX(); x < kResponseView.getRight(); ++x)
            {
                const juce::Colour c(pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]);
                if (std::abs(c.getRed() - colour.getRed()) < 30 && std::abs(c.getGreen() - colour.getGreen()) < 30 &&
                    std::abs(c.getBlue() - colour.getBlue()) < 30)
                {
                    sum += y - kResponseView.getY();
                    count += 1.0;
                }
            }
        return count > 0.0 ? sum / count : -1.0;
    };
    // Each reading waits until it shows what it checks.
    const auto shown = [&](juce::Colour colour) {
        return CountNearOnce(*instance, *window, kResponseView, colour, [](int n) { return n > 300; });
    };
    const auto hidden = [&](juce::Colour colour) {
        return CountNearOnce(*instance, *window, kResponseView, colour, [](int n) { return n < 30; });
    };
    const auto bluishOnce = [&](auto check) {
        int found = -1;
        RunUntil(*instance, [&] { return check(found = bluish()); });
        return found;
    };
    const auto meanRowNear = [&](juce::Colour colour, double row) {
        double mean = -1.0;
        RunUntil(*instance, [&] { return std::abs((mean = meanRow(colour)) - row) < 6.0; });
        return mean;
    };
    settle();
    if (const char* folder = std::getenv("SOLVANE_E2E_SHOTS"))
    {
        juce::String error;
        WriteWindowScreenshot(window->GetWindowId(), juce::File(folder).getChildFile("effects_response_controls.png"),
                              error);
    }
    ASSERT_GT(shown(eq), 300);
    ASSERT_GT(shown(filter), 300);

    ClickAt(kResponseEqShown, 100, 300);
    settle();
    EXPECT_LT(hidden(eq), 30) << "the EQ's curve hidden";
    EXPECT_GT(shown(filter), 300) << "the filter's stays";
    ClickAt(kResponseEqShown, 100, 300);
    settle();
    EXPECT_GT(shown(eq), 300) << "the EQ's curve back";
    ClickAt(kResponseFilterShown, 100, 300);
    settle();
    EXPECT_LT(hidden(filter), 30) << "the filter's curve hidden";
    ClickAt(kResponseFilterShown, 100, 300);
    settle();
    EXPECT_GT(shown(filter), 300) << "the filter's curve back";

    // Above the cutoff (2 kHz) the low pass falls away from the EQ's flat line: the fill lies between.
    const int filled = bluish();
    ClickAt(kResponseFill, 100, 300);
    settle();
    const int unfilled = bluishOnce([&](int n) { return n + 1000 < filled; });
    EXPECT_GT(filled, unfilled + 1000) << filled << " bluish pixels filled, " << unfilled << " not";
    ClickAt(kResponseFill, 100, 300);
    settle();
    EXPECT_GT(bluishOnce([&](int n) { return n > unfilled + 1000; }), unfilled + 1000) << "filled again";

    // 0 dB sits a third down at -36 .. +18 dB, halfway at -12 .. +12 dB.
    EXPECT_NEAR(meanRowNear(eq, 150.0 / 3.0), 150.0 / 3.0, 6.0);
    choose(kResponseRange, 2);
    EXPECT_NEAR(meanRowNear(eq, 150.0 / 2.0), 150.0 / 2.0, 6.0);

    choose(kResponseColours, 1);
    EXPECT_LT(hidden(eq), 30) << "no blue line left";
    EXPECT_LT(hidden(filter), 30) << "no amber line left";
    EXPECT_GT(shown(teal), 300) << "the EQ in teal";
    EXPECT_GT(shown(rose), 300) << "the filter in rose";
}

}  // namespace
