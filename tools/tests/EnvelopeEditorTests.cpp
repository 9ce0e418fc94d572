// The envelope window through the bundle: what it draws, dragging the amp
// envelope's release point to the right lengthens a note's tail, and the
// strip above the curve zooms it: a double click fits the envelope, and a
// point held past the edge scrolls the curve on.

#include "EditorFixture.h"
#include "EditorHost.h"
#include "HeadlessHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace
{

using namespace Quarvin::Tools;

constexpr int kBlock = 256;
// The part page sits at (0, 368) in the editor. Its "EDIT ENV" tab is at
// (124, 161) on the page; the envelope window (744 x 332) is centred on the
// page, and its editor (200 x 166) lies at (8 + 16 + 8 + 36, 36 + 26 + 22)
// inside it, showing the amp envelope after a click on its AMP tab; its
// zoom strip (200 x 14) lies 18 pixels above it.
const juce::Point<int> kEditTab{124 + 34, 368 + 161 + 7};
const juce::Point<int> kAmpTab{8 + 16 + 104 + 20, 368 + 4 + 36 + 4 + 9};
const juce::Point<int> kFilterTab{8 + 16 + 52 + 24, 368 + 4 + 36 + 4 + 9};
// The copy menu's button (76 x 18) at (176, 4) in the editor card.
const juce::Point<int> kCopyMenu{8 + 16 + 176 + 38, 368 + 4 + 36 + 4 + 9};
const juce::Point<int> kAmpEditor{8 + 16 + 8 + 36, 368 + 4 + 36 + 26 + 22};
const juce::Point<int> kZoomStrip{kAmpEditor.x + 100, kAmpEditor.y - 18 + 7};
constexpr int kEditorWidth = 200;
constexpr int kEditorHeight = 166;
// The points are 64 pixels wide; their hover circle keeps 22 pixels inside
// each edge, which no point's centre passes.
constexpr int kHalfPoint = 32;
constexpr int kInset = 22;
// Sustain line 0.6 of a segment: 200 * 0.6 / 3; three segments share the
// rest of the width inside the insets.
constexpr float kSustainLength = 40.0f;
constexpr float kSegment = (kEditorWidth - kSustainLength - 2 * kInset) / 3.0f;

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
    // With SOLVANE_E2E_SHOTS set, the window as the test left it.
    void Snapshot(const char* name)
    {
        if (const char* folder = std::getenv("SOLVANE_E2E_SHOTS"))
        {
            juce::String error;
            WriteWindowScreenshot(window->GetWindowId(), juce::File(folder).getChildFile(name), error);
        }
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
        return kAmpEditor + juce::Point<int>(kInset + releaseEnd, kEditorHeight - kInset);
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
    for (int step = 1; step <= 4; ++step)
        Move(from + juce::Point<int>(step * 6, 0));
    ASSERT_TRUE(Xdotool({"mouseup", "1"}));
    PumpMessages(300);

    // 24 pixels of a segment on top of 0.2.
    EXPECT_NEAR(Param("Part 1 Amp Release").getValue(), 0.2f + 24.0f / kSegment, 0.05f);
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
    // The sustain line runs from the decay's end for 40 pixels half way
    // between the level insets; its end lies beyond the sustain point's shadow.
    const int decayEnd = kInset + static_cast<int>(0.3f * kSegment) * 2;
    const int sustainY = kEditorHeight - (kInset + (kEditorHeight - 2 * kInset) / 2);
    const auto onLine = kAmpEditor + juce::Point<int>(decayEnd + 36, sustainY);
    WaitUntil([&] { return pixel(onLine).getRed() > 200; });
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

    // The level scale's tick of 0.5, 61 pixels down its 122 (beside the
    // levels between the editor's insets), at the scale's right edge.
    const juce::Colour tick = pixel({8 + 16 + 8 + 2 + 28 + 1, 372 + 36 + 26 + 44 + 61});
    EXPECT_GT(tick.getRed(), 0x70) << tick.toString();

    // Bar 2 of the 4-bar ruler (160 wide) draws its grid line below the strip.
    const juce::Point<int> bars{8 + 552 + 8, 372 + 36 + 112};
    const juce::Colour grid = pixel(bars + juce::Point<int>(40, 60));
    EXPECT_GT(grid.getRed(), grid.getBlue() + 40) << grid.toString();
    const juce::Colour between = pixel(bars + juce::Point<int>(50, 60));
    EXPECT_LE(std::abs(between.getRed() - screen.getRed()), 3) << between.toString();
}

TEST_F(EnvelopeWindow, TheStripFitsTheEnvelopeAndAPointDraggedPastTheEdgeScrollsIntoView)
{
    for (const char* name : {"Part 1 Amp Attack", "Part 1 Amp Decay", "Part 1 Amp Release"})
        Param(name).setValueNotifyingHost(0.1f);
    Param("Part 1 Amp Sustain").setValueNotifyingHost(0.5f);
    PumpMessages(200);
    OpenWindow(600);
    ClickAt(kEditTab, 100, 400);
    ClickAt(kAmpTab, 100, 400);
    // Unzoomed the release point ends at its centre + 32 of 200 pixels, its
    // centre short of the middle: nothing lies where the fitted envelope puts it.
    const juce::Point<int> unzoomed = ReleasePoint();
    ASSERT_LT(unzoomed.x - kAmpEditor.x, 80);
    const auto drag = [this](juce::Point<int> from, juce::Point<int> to, int holdMs) {
        Move(from);
        ASSERT_TRUE(Xdotool({"mousedown", "1"}));
        PumpMessages(100);
        Move(to);
        PumpMessages(holdMs);
        ASSERT_TRUE(Xdotool({"mouseup", "1"}));
        PumpMessages(200);
    };

    Move(kZoomStrip);
    ASSERT_TRUE(Xdotool({"click", "--repeat", "2", "--delay", "80", "1"}));
    PumpMessages(300);
    // Fitted: the zoom makes the point's right edge (its size does not
    // zoom) and 5 % more fill the 200 pixels; the time line between the
    // insets stretches by it.
    const float end = static_cast<float>(unzoomed.x - kAmpEditor.x);
    const float zoom = kEditorWidth / ((end + kHalfPoint) * 1.05f);
    const float stretched = kInset + (end - kInset) * (kEditorWidth * zoom - 2 * kInset) / (kEditorWidth - 2 * kInset);
    const juce::Point<int> fitted{kAmpEditor.x + static_cast<int>(stretched), unzoomed.y};
    drag(fitted, fitted - juce::Point<int>(12, 0), 0);
    EXPECT_LT(Param("Part 1 Amp Release").getValue(), 0.1f) << "the point is not where the fitted envelope puts it";

    // Dragged 30 pixels past the right edge: the release reaches its longest,
    // beyond the shown part, and the curve scrolls until the point is in view,
    // its margin inside the edge.
    drag(fitted - juce::Point<int>(12, 0), {kAmpEditor.x + kEditorWidth + 30, unzoomed.y}, 500);
    EXPECT_EQ(Param("Part 1 Amp Release").getValue(), 1.0f);
    const juce::Point<int> inView{kAmpEditor.x + kEditorWidth - kHalfPoint, unzoomed.y};
    drag(inView, inView - juce::Point<int>(20, 0), 0);
    EXPECT_LT(Param("Part 1 Amp Release").getValue(), 1.0f) << "the point was not scrolled into view";
    Snapshot("envelope-window-zoomed.png");
}

TEST_F(EnvelopeWindow, TheCopyMenuWritesTheShownEnvelopeIntoTheOther)
{
    const char* stages[] = {"Attack", "Decay", "Sustain", "Release"};
    const float filter[] = {0.7f, 0.6f, 0.2f, 0.5f};
    for (int k = 0; k < 4; ++k)
        Param(juce::String("Part 1 Filter ") + stages[k]).setValueNotifyingHost(filter[k]);
    PumpMessages(200);
    OpenWindow(600);
    ClickAt(kEditTab, 100, 400);
    ClickAt(kFilterTab, 100, 400);
    ClickAt(kCopyMenu, 100, 600);
    // The menu lists the other envelope only: "Copy to Envelope 2".
    ASSERT_TRUE(Xdotool({"key", "Down"}));
    PumpMessages(200);
    ASSERT_TRUE(Xdotool({"key", "Return"}));
    PumpMessages(400);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(Param(juce::String("Part 1 Amp ") + stages[k]).getValue(), filter[k], 1e-4f) << stages[k];
}

}  // namespace
