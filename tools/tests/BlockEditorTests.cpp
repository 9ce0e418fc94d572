// Whole-block edits and the A/B comparison through the bundle: a click on the
// oscillator panel's copy button or on the voice panel's A/B switch writes
// several parameters, and the host sees each click as one gesture over all
// of them (one undo step), as the instrument's own history does.

#include "EditorFixture.h"
#include "EditorHost.h"
#include "HeadlessHost.h"
#include "X11Capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace
{

using namespace Quarvin::Tools;

constexpr double kRate = 44100.0;
constexpr int kBlock = 256;
// Part 1's page starts 368 pixels down. The oscillator panel's "1 -> 2"
// button, the voice panel's A/B switch, and the header's undo button.
const juce::Point<int> kOscCopy1To2{16 + 44 + 19, 368 + 12 + 128 + 2 + 8};
const juce::Point<int> kAbSwitch{200 + 368 + 21, 368 + 176 + 2 + 8};
const juce::Point<int> kAbDuplicate{200 + 368 + 62, 368 + 176 + 2 + 8};
const juce::Point<int> kUndo{336 + 14, 17 + 11}, kRedo{336 + 32 + 14, 17 + 11};
// The oscillator panel's tabs and its level knob.
const juce::Point<int> kOscTab1{16 + 48 + 17, 368 + 12 + 10}, kOscTab2{16 + 84 + 17, 368 + 12 + 10};
const juce::Rectangle<int> kOscLevelKnob{16 + 250, 368 + 12 + 20 + 44, 44, 44};

// The envelope window: its editor's AMP tab, the release point's height
// in the editor, and the copy icons of the filter and amp envelopes.
const juce::Point<int> kEnvEditTab{124 + 34, 368 + 161 + 7};
const juce::Point<int> kEnvAmpTab{8 + 16 + 104 + 20, 368 + 4 + 36 + 4 + 9};
const juce::Rectangle<int> kEnvEditor{8 + 16 + 8 + 36, 368 + 4 + 36 + 26 + 12, 200, 176};
const juce::Point<int> kEnvCopyIcon1{8 + 284 + 62 + 28, 368 + 4 + 36 + 96 + 28};
const juce::Point<int> kEnvCopyIcon2{8 + 284 + 142 + 28, 368 + 4 + 36 + 96 + 28};
// A point of the first icon's disc above its text, and a spot of the card
// away from both icons for the pointer to rest on.
const juce::Point<int> kEnvCopyDisc1 = kEnvCopyIcon1 + juce::Point<int>(0, -15);
const juce::Point<int> kEnvCopyCardRest{8 + 284 + 130, 368 + 4 + 36 + 200};
// The disc colours of an idle icon and of the chosen one (part 1's accent,
// pressed), and how long a blink lasts: three fades of 26 ticks of 20 ms.
const juce::Colour kEnvCopyIdleDisc{0xFF3A3D46};
const juce::Colour kEnvCopyChosenDisc = juce::Colour(0xFFE8A33D).darker(0.3f);
constexpr int kEnvCopyBlinkMs = 3 * 26 * 20 + 300;
// The editor spaces its three times by knob position, after a sustain line
// of 0.6 of a segment: 200 * 0.6 / 3 = 40 pixels, (200 - 40) / 3 a segment.
constexpr float kEnvSustain = 40.0f;
constexpr float kEnvSegment = (200.0f - kEnvSustain) / 3.0f;

// The order of gesture starts ('b') and ends ('e') over several parameters.
struct SequenceRecorder : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged(int, float) override {}
    void parameterGestureChanged(int, bool starting) override { gestures += starting ? 'b' : 'e'; }
    std::string gestures;
};

class BlockEditor : public PluginEditorTest
{
protected:
    // The history keeps nothing for a while after the sound is set up.
    void Open() { OpenWindow(3200); }
    void Click(juce::Point<int> at) { ClickAt(at, 100, 400); }
    juce::Colour PixelAt(juce::Point<int> at)
    {
        const auto pixels = Capture({at.x, at.y, 1, 1});
        return pixels.empty() ? juce::Colour() : juce::Colour(pixels.front());
    }
    // Clicks, moves the pointer off the icons and waits out the blink.
    void ClickIcon(juce::Point<int> at)
    {
        Click(at);
        ASSERT_TRUE(Xdotool({"mousemove", "--window", WindowIdText(), juce::String(kEnvCopyCardRest.x),
                             juce::String(kEnvCopyCardRest.y)}));
        PumpMessages(kEnvCopyBlinkMs);
    }
    std::vector<uint32_t> Capture(juce::Rectangle<int> area)
    {
        int width = area.getWidth(), height = area.getHeight();
        std::vector<uint32_t> pixels;
        EXPECT_TRUE(CaptureX11Window(window->GetWindowId(), area.getX(), area.getY(), width, height, pixels));
        return pixels;
    }
    // The editor's area once it differs from `before` and shows more than one
    // colour, or as it is after the wait: a busy machine paints late.
    std::vector<uint32_t> CaptureChanged(juce::Rectangle<int> area, const std::vector<uint32_t>& before,
                                         int waitMs = 4000)
    {
        auto pixels = Capture(area);
        const auto drawn = [&] {
            return pixels != before && std::adjacent_find(pixels.begin(), pixels.end(), std::not_equal_to<>()) !=
                                           pixels.end();
        };
        for (int waited = 0; waited < waitMs && !drawn(); waited += 100)
        {
            PumpMessages(100);
            pixels = Capture(area);
        }
        return pixels;
    }
    // Opens the envelope window and waits for its editor to draw.
    std::vector<uint32_t> ShowEnvelopes()
    {
        const auto before = Capture(kEnvEditor);
        Click(kEnvEditTab);
        auto pixels = CaptureChanged(kEnvEditor, before);
        EXPECT_NE(std::adjacent_find(pixels.begin(), pixels.end(), std::not_equal_to<>()), pixels.end())
            << "the envelope editor did not draw";
        return pixels;
    }
    // Where the editor draws the release point of the envelope it shows.
    juce::Point<int> ReleasePoint(const juce::String& envelope)
    {
        const auto length = [&](const char* stage) {
            return static_cast<int>(Param("Part 1 " + envelope + " " + stage).getValue() * kEnvSegment);
        };
        const int end = length("Attack") + length("Decay") +
                        static_cast<int>(Param("Part 1 " + envelope + " Release").getValue() * kEnvSegment + kEnvSustain);
        return kEnvEditor.getPosition() + juce::Point<int>(end, kEnvEditor.getHeight() - 6);
    }
    void Drag(juce::Point<int> from, int dx)
    {
        ASSERT_TRUE(Xdotool({"mousemove", "--window", WindowIdText(), juce::String(from.x), juce::String(from.y)}));
        PumpMessages(60);
        ASSERT_TRUE(Xdotool({"mousedown", "1"}));
        PumpMessages(100);
        for (int step = 1; step <= 6; ++step)
        {
            const auto at = from + juce::Point<int>(step * dx / 6, 0);
            ASSERT_TRUE(Xdotool({"mousemove", "--window", WindowIdText(), juce::String(at.x), juce::String(at.y)}));
            PumpMessages(60);
        }
        ASSERT_TRUE(Xdotool({"mouseup", "1"}));
        PumpMessages(300);
    }
};

const std::array<const char*, 4> kEnvStages{"Attack", "Decay", "Sustain", "Release"};

// The envelope window has one editor for both envelopes: its tabs re-target
// the curve, its points and its values to the amp envelope and back.
TEST_F(BlockEditor, EnvelopeTabsRetargetTheEnvelopeEditor)
{
    Param("Part 1 Filter Release").setValueNotifyingHost(0.1f);
    Param("Part 1 Amp Release").setValueNotifyingHost(0.3f);
    Open();
    const auto filter = ShowEnvelopes();
    Click(kEnvAmpTab);
    const auto amp = CaptureChanged(kEnvEditor, filter);
    EXPECT_NE(filter, amp) << "the editor shows the amp envelope";
    Param("Part 1 Amp Sustain").setValueNotifyingHost(0.9f);
    EXPECT_NE(CaptureChanged(kEnvEditor, amp), amp) << "and follows it";

    // A drag of the release point now edits the amp envelope alone.
    const float filterRelease = Param("Part 1 Filter Release").getValue();
    Drag(ReleasePoint("Amp"), 36);
    EXPECT_NEAR(Param("Part 1 Amp Release").getValue(), 0.3f + 36.0f / kEnvSegment, 0.05f);
    EXPECT_NEAR(Param("Part 1 Filter Release").getValue(), filterRelease, 1e-4f);

    // Opened again, the editor still edits the envelope its tab shows.
    window.reset();
    PumpMessages(300);
    Open();
    ShowEnvelopes();
    const float ampRelease = Param("Part 1 Amp Release").getValue();
    Drag(ReleasePoint("Amp"), -30);
    EXPECT_LT(Param("Part 1 Amp Release").getValue(), ampRelease - 0.1f);
    EXPECT_NEAR(Param("Part 1 Filter Release").getValue(), filterRelease, 1e-4f);
}

// Two clicks on the copy icons copy the filter envelope onto the amp
// envelope: one host gesture over the four values, one undo step.
TEST_F(BlockEditor, CopyIconsCopyOneEnvelopeOntoTheOtherInOneUndoStep)
{
    const std::array<float, 4> filter{0.2f, 0.35f, 0.6f, 0.45f};
    std::array<float, 4> amp{};
    for (std::size_t i = 0; i < 4; ++i)
    {
        Param(juce::String("Part 1 Filter ") + kEnvStages[i]).setValueNotifyingHost(filter[i]);
        amp[i] = Param(juce::String("Part 1 Amp ") + kEnvStages[i]).getValue();
    }
    Open();
    ShowEnvelopes();
    SequenceRecorder ampGestures, filterGestures;
    for (const char* stage : kEnvStages)
    {
        Param(juce::String("Part 1 Amp ") + stage).addListener(&ampGestures);
        Param(juce::String("Part 1 Filter ") + stage).addListener(&filterGestures);
    }
    const auto near = [](juce::Colour a, juce::Colour b) {
        return std::max({std::abs(a.getRed() - b.getRed()), std::abs(a.getGreen() - b.getGreen()),
                         std::abs(a.getBlue() - b.getBlue())}) <= 12;
    };
    EXPECT_PRED2(near, PixelAt(kEnvCopyDisc1), kEnvCopyIdleDisc) << "no icon is chosen yet";
    ClickIcon(kEnvCopyIcon1);
    EXPECT_TRUE(ampGestures.gestures.empty()) << "the first click only copies";
    EXPECT_PRED2(near, PixelAt(kEnvCopyDisc1), kEnvCopyChosenDisc) << "the source icon stays lit after its blink";
    ClickIcon(kEnvCopyIcon2);
    EXPECT_PRED2(near, PixelAt(kEnvCopyDisc1), kEnvCopyIdleDisc) << "the paste puts the source back to idle";
    for (const char* stage : kEnvStages)
    {
        Param(juce::String("Part 1 Amp ") + stage).removeListener(&ampGestures);
        Param(juce::String("Part 1 Filter ") + stage).removeListener(&filterGestures);
    }
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(Param(juce::String("Part 1 Amp ") + kEnvStages[i]).getValue(), filter[i], 1e-4f) << kEnvStages[i];
    EXPECT_EQ(ampGestures.gestures, "bbbbeeee");
    EXPECT_TRUE(filterGestures.gestures.empty()) << filterGestures.gestures;

    Click(kUndo);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(Param(juce::String("Part 1 Amp ") + kEnvStages[i]).getValue(), amp[i], 1e-4f)
            << "one undo takes the whole paste back: " << kEnvStages[i];
}

// One page edits both oscillators: its tabs re-target the page's widgets,
// and the knob then edits the other oscillator.
TEST_F(BlockEditor, OscTabsRetargetThePage)
{
    Param("Part 1 Osc 1 Level").setValueNotifyingHost(0.1f);
    Param("Part 1 Osc 2 Level").setValueNotifyingHost(0.9f);
    Open();
    const auto knob = [&] {
        int width = kOscLevelKnob.getWidth(), height = kOscLevelKnob.getHeight();
        std::vector<uint32_t> pixels;
        EXPECT_TRUE(CaptureX11Window(window->GetWindowId(), kOscLevelKnob.getX(), kOscLevelKnob.getY(), width, height,
                                     pixels));
        return pixels;
    };
    const auto osc1 = knob();
    Click(kOscTab2);
    const auto osc2 = knob();
    EXPECT_NE(osc1, osc2) << "the knob shows oscillator 2's level";
    // The host moves oscillator 2: the shown knob follows.
    Param("Part 1 Osc 2 Level").setValueNotifyingHost(0.1f);
    PumpMessages(300);
    EXPECT_NE(knob(), osc2) << "the knob follows the host";
    Click(kOscTab1);
    EXPECT_EQ(knob(), osc1);
    EXPECT_NEAR(Param("Part 1 Osc 1 Level").getValue(), 0.1f, 1e-4f);
}

const std::array<const char*, 4> kOscParams{"Wave", "Coarse", "Fine", "Level"};

TEST_F(BlockEditor, OscillatorCopyIsOneHostGestureAndOneUndoStep)
{
    const std::array<float, 4> osc1{0.75f, 0.625f, 0.3f, 0.45f};
    std::array<float, 4> before{};
    for (std::size_t i = 0; i < 4; ++i)
    {
        Param(juce::String("Part 1 Osc 1 ") + kOscParams[i]).setValueNotifyingHost(osc1[i]);
        before[i] = Param(juce::String("Part 1 Osc 2 ") + kOscParams[i]).getValue();
    }
    Open();
    SequenceRecorder osc2Gestures, osc1Gestures;
    for (const char* name : kOscParams)
    {
        Param(juce::String("Part 1 Osc 2 ") + name).addListener(&osc2Gestures);
        Param(juce::String("Part 1 Osc 1 ") + name).addListener(&osc1Gestures);
    }
    Click(kOscCopy1To2);
    for (const char* name : kOscParams)
    {
        Param(juce::String("Part 1 Osc 2 ") + name).removeListener(&osc2Gestures);
        Param(juce::String("Part 1 Osc 1 ") + name).removeListener(&osc1Gestures);
    }
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(Param(juce::String("Part 1 Osc 2 ") + kOscParams[i]).getValue(),
                    Param(juce::String("Part 1 Osc 1 ") + kOscParams[i]).getValue(), 1e-4f)
            << kOscParams[i];
    // Every write inside one gesture: all begun before any ends.
    EXPECT_EQ(osc2Gestures.gestures, "bbbbeeee");
    EXPECT_TRUE(osc1Gestures.gestures.empty()) << osc1Gestures.gestures;

    Click(kUndo);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(Param(juce::String("Part 1 Osc 2 ") + kOscParams[i]).getValue(), before[i], 1e-4f)
            << "one undo takes the whole copy back: " << kOscParams[i];
}

TEST_F(BlockEditor, AbSwitchPlaysTheOtherVersionInOneGestureAndUndoesInOneStep)
{
    auto& cutoff = Param("Part 1 Filter Cutoff");
    auto& level = Param("Part 1 Osc 1 Level");
    Open();
    // The version to compare with: A=B keeps it as the other version.
    cutoff.setValueNotifyingHost(0.3f);
    level.setValueNotifyingHost(0.2f);
    PumpMessages(200);
    Click(kAbDuplicate);
    cutoff.setValueNotifyingHost(0.9f);
    level.setValueNotifyingHost(0.6f);
    PumpMessages(200);

    SequenceRecorder gestures;
    cutoff.addListener(&gestures);
    level.addListener(&gestures);
    Click(kAbSwitch);
    // A loaded machine may take longer than the click's own pause.
    WaitUntil([&] { return std::abs(cutoff.getValue() - 0.3f) < 1e-4f && gestures.gestures.size() >= 4; });
    cutoff.removeListener(&gestures);
    level.removeListener(&gestures);
    EXPECT_NEAR(cutoff.getValue(), 0.3f, 1e-4f) << "the other version plays";
    EXPECT_NEAR(level.getValue(), 0.2f, 1e-4f);
    EXPECT_EQ(gestures.gestures, "bbee");

    Click(kAbSwitch);
    WaitUntil([&] { return std::abs(cutoff.getValue() - 0.9f) < 1e-4f; });
    EXPECT_NEAR(cutoff.getValue(), 0.9f, 1e-4f) << "and back";
    Click(kUndo);
    EXPECT_NEAR(cutoff.getValue(), 0.3f, 1e-4f) << "undoing the second switch switches back";
    EXPECT_NEAR(level.getValue(), 0.2f, 1e-4f);
}

// Unison takes several voices a note: the part's polyphony shrinks to what
// the 32 voices allow, and comes back when unison goes off.
TEST_F(BlockEditor, UnisonKeepsThePolyphonyWithinTheVoices)
{
    auto& voices = Param("Part 1 Voices");
    voices.setValueNotifyingHost(15.0f / 31.0f);  // 16 voices
    Open();
    Param("Part 1 Unison Voices").setValueNotifyingHost(1.0f);  // 8 a note
    Param("Part 1 Unison").setValueNotifyingHost(1.0f);
    PumpMessages(300);
    EXPECT_NEAR(voices.getValue(), 3.0f / 31.0f, 1e-4f) << "32 / 8: four notes";
    Param("Part 1 Unison").setValueNotifyingHost(0.0f);
    PumpMessages(300);
    EXPECT_NEAR(voices.getValue(), 15.0f / 31.0f, 1e-4f) << "the 16 voices are back";
}

// The main page's macro link groups: in edit mode a click puts a macro into
// the chosen group, its frame takes the group's colour, and the macros of a
// group then move together.
TEST_F(BlockEditor, MacroLinkGroupsColourTheFramesAndMoveTogether)
{
    const juce::Point<int> edit{572 + 19, 226 + 9}, group2{492 + 11, 226 + 9};
    const juce::Point<int> frame5{396 + 32, 246 + 32}, frame6{486 + 32, 246 + 32};
    Open();
    Click(edit);
    Click(group2);
    Click(frame5);
    Click(frame6);
    Click(edit);
    // The frame's left edge in group 2's colour (0xFFEC9CF9), not the idle grey.
    bool pink = false;
    for (int x = 396; x <= 398 && !pink; ++x)
    {
        juce::Colour colour;
        ASSERT_TRUE(ReadWindowPixel(window->GetWindowId(), x, frame5.y, colour));
        pink = colour.getRed() > 160 && colour.getBlue() > 160 && colour.getGreen() < colour.getRed() - 30;
    }
    EXPECT_TRUE(pink) << "macro 5's frame shows group 2";

    auto& macro5 = Param("Macro 5");
    auto& macro6 = Param("Macro 6");
    const float start5 = macro5.getValue(), start6 = macro6.getValue();
    macro5.setValueNotifyingHost(std::min(start5 + 0.2f, 1.0f));
    PumpMessages(300);
    EXPECT_NEAR(macro6.getValue() - start6, macro5.getValue() - start5, 1e-3f) << "macro 6 keeps its distance";
}

}  // namespace
