// The part's vector mix window through the bundle: the envelope mixer draws
// the path between the points in the part's colour and dragging a point
// moves it; lowering the shaper's end softens the part.

#include "EditorFixture.h"
#include "EditorHost.h"
#include "HeadlessHost.h"

#include <gtest/gtest.h>

#include <cmath>

// The file's own names: its unity batch holds other test files.
namespace VectorEditorTestsLocal
{

namespace
{

using namespace Quarvin::Tools;

// The part page sits at (0, 368) in the editor; its VECTOR tab at (346, 161)
// on the page. The window lies at (8, 4) on the page, its card at (16, 36),
// the screen at (8, 26) in the card and the 220 x 220 mixer at (40, 8).
const juce::Point<int> kVectorTab{346 + 34, 368 + 161 + 7};
const juce::Point<int> kMixer{8 + 16 + 8 + 40, 368 + 4 + 36 + 26 + 8};
constexpr int kSide = 220;
// The shaper's 204 x 124 curve at (500, 26) in the card; its view runs from
// -0.055 to 1.045 across and from 1.1 down to -0.1.
const juce::Point<int> kShaper{8 + 16 + 500, 368 + 4 + 36 + 26};
const juce::Point<int> kShaperEnd{kShaper.x + int(1.055f * 203.0f / 1.1f + 0.5f),
                                  kShaper.y + int(0.1f * 123.0f / 1.2f + 0.5f)};

double Energy(const juce::AudioBuffer<float>& audio)
{
    double energy = 0.0;
    const float* samples = audio.getReadPointer(0);
    for (int i = 0; i < audio.getNumSamples(); ++i)
        energy += double(samples[i]) * samples[i];
    return energy;
}

class VectorWindow : public PluginEditorTest
{
protected:
    // Where the mixer draws (x, y): the unit square turned into a diamond,
    // in a view from -0.08 to 1.08.
    static juce::Point<int> PixelOf(float x, float y)
    {
        const float c = std::cos(-0.785379f), s = std::sin(-0.785379f), k = 0.7071068f;
        const float dx = x - 0.5f, dy = y - 0.5f;
        const float mx = 0.5f + k * (c * dx - s * dy);
        const float my = 0.5f + k * (s * dx + c * dy);
        const auto pixel = [](float v) { return int((v + 0.08f) * float(kSide - 1) / 1.16f + 0.5f); };
        return kMixer + juce::Point<int>(pixel(mx), pixel(my));
    }
    juce::Point<int> Point(int i)
    {
        const juce::String n(i + 1);
        return PixelOf(Param("Part 1 Vector X" + n).getValue(), Param("Part 1 Vector Y" + n).getValue());
    }
    void Move(juce::Point<int> at)
    {
        ASSERT_TRUE(Xdotool({"mousemove", "--window", WindowIdText(), juce::String(at.x), juce::String(at.y)}));
        PumpMessages(60);
    }
    juce::Colour Pixel(juce::Point<int> at)
    {
        juce::Colour colour;
        EXPECT_TRUE(ReadWindowPixel(window->GetWindowId(), at.x, at.y, colour)) << at.toString();
        return colour;
    }
};

TEST_F(VectorWindow, DrawsThePathAndDragsAPoint)
{
    OpenWindow(600);
    ClickAt(kVectorTab, 100, 500);
    // A third of the way from point 2 to point 3: the line in the part's amber.
    const auto a = Point(1);
    const auto b = Point(2);
    const juce::Colour line = Pixel({(2 * a.x + b.x) / 3, (2 * a.y + b.y) / 3});
    EXPECT_GT(line.getRed(), 0xB0) << line.toString();
    EXPECT_LT(line.getBlue(), 0x80) << line.toString();

    const float x3 = Param("Part 1 Vector X3").getValue();
    const float y3 = Param("Part 1 Vector Y3").getValue();
    Move(b);
    ASSERT_TRUE(Xdotool({"mousedown", "1"}));
    PumpMessages(100);
    for (int step = 1; step <= 5; ++step)
        Move(b + juce::Point<int>(-step * 8, step * 4));
    ASSERT_TRUE(Xdotool({"mouseup", "1"}));
    PumpMessages(300);
    const float moved = std::abs(Param("Part 1 Vector X3").getValue() - x3) +
                        std::abs(Param("Part 1 Vector Y3").getValue() - y3);
    EXPECT_GT(moved, 0.05f);
}

TEST_F(VectorWindow, LoweringTheShapersEndSoftensThePart)
{
    Param("Part 2 Volume").setValueNotifyingHost(0.0f);
    PumpMessages(200);
    const auto play = [&] {
        juce::MidiMessageSequence note;
        note.addEvent(juce::MidiMessage::noteOn(1, 60, juce::uint8(100)), 0.0);
        note.addEvent(juce::MidiMessage::noteOff(1, 60), 0.4);
        return Energy(Render(*instance, note, 0.5, 256));
    };
    const double plain = play();
    OpenWindow(600);
    ClickAt(kVectorTab, 100, 500);
    Move(kShaperEnd);
    ASSERT_TRUE(Xdotool({"mousedown", "1"}));
    PumpMessages(100);
    for (int step = 1; step <= 10; ++step)
        Move(kShaperEnd + juce::Point<int>(0, step * 10));
    ASSERT_TRUE(Xdotool({"mouseup", "1"}));
    PumpMessages(300);
    // 100 of the 124 pixels down: the end falls by 100 x 1.2 / 123 to near 0.
    EXPECT_NEAR(Param("Part 1 Shaper End").getValue(), 1.0f - 100.0f * 1.2f / 123.0f, 0.06f);
    const double shaped = play();
    EXPECT_LT(shaped, plain * 0.85) << plain << " then " << shaped;
}

}  // namespace

} // namespace VectorEditorTestsLocal
