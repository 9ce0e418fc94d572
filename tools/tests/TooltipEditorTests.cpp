// Tooltips through the bundle: the pointer resting on a knob puts the knob's
// name and value on the page's message line, and the line follows the value.

#include "EditorFixture.h"
#include "EditorHost.h"
#include "HeadlessHost.h"
#include "MessageLineMask.h"
#include "X11Capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// The file's own names: its unity batch holds other test files.
namespace TooltipEditorTestsLocal
{

namespace
{

using namespace Quarvin::Tools;
using namespace Quarvin::Tools::MessageLineMask;

constexpr double kRate = 44100.0;
constexpr int kBlock = 256;
// Part 1's filter cutoff knob (44 x 44) and the part page's message line at
// the foot of the voice panel.
const juce::Point<int> kCutoffKnob{384 + 10 + 22, 368 + 12 + 62 + 22};
const juce::Rectangle<int> kPartLine{200 + 340, 368 + 176 + 104, 196, 32};
// The master volume knob.
const juce::Point<int> kMasterKnob{68, 128};

class Tooltips : public PluginEditorTest
{
protected:
    void SetUp() override
    {
        PluginEditorTest::SetUp();
        OpenWindow(600);
        id = WindowIdText();
    }
    // Rests the pointer on a point, nudging it as a hand does, while the
    // host keeps processing.
    void Hover(juce::Point<int> at, int rounds)
    {
        for (int i = 0; i < rounds; ++i)
        {
            ASSERT_TRUE(Xdotool({"mousemove", "--window", id, juce::String(at.x + i % 2), juce::String(at.y)}));
            Render(*instance, {}, 0.02, kBlock);
            PumpMessages(60);
        }
    }

    juce::String id;
};

TEST_F(Tooltips, PartKnobShowsItsValueOnTheMessageLine)
{
    const int cutoff = FindParameter(*instance, "Part 1 Filter Cutoff");
    ASSERT_GE(cutoff, 0);
    auto& parameter = *instance->getParameters()[cutoff];
    parameter.setValueNotifyingHost(0.2f);
    PumpMessages(200);
    const juce::String empty = TextMask(*window, kPartLine);
    ASSERT_FALSE(empty.isEmpty());
    EXPECT_EQ(LitPixels(empty), 0);

    Hover(kCutoffKnob, 4);
    const juce::String low = TextMask(*window, kPartLine);
    EXPECT_GT(LitPixels(low), 20) << "no text on the message line";

    // The line follows the value while the pointer rests.
    parameter.setValueNotifyingHost(0.9f);
    Hover(kCutoffKnob, 3);
    const juce::String high = TextMask(*window, kPartLine);
    EXPECT_GT(LitPixels(high), 20);
    EXPECT_NE(low, high);

    Hover(kNowhere, 2);
    EXPECT_EQ(LitPixels(TextMask(*window, kPartLine)), 0);
}

// The main page's line also asks the engine for a description while the
// pointer rests; the knob's own text shows from the first moment.
TEST_F(Tooltips, MasterKnobShowsOnTheMainMessageLine)
{
    EXPECT_EQ(LitPixels(TextMask(*window, kMainLine)), 0);
    Hover(kMasterKnob, 4);
    EXPECT_GT(LitPixels(TextMask(*window, kMainLine)), 20) << "no text on the message line";
    Hover(kNowhere, 2);
    EXPECT_EQ(LitPixels(TextMask(*window, kMainLine)), 0);
}

// The rightmost column of a mask with a lit pixel, -1 for none.
int RightmostLit(const juce::String& mask, int width)
{
    int right = -1;
    for (int i = 0; i < mask.length(); ++i)
        if (mask[i] == '1')
            right = std::max(right, i % width);
    return right;
}

// The engine describes the hovered master knob as "Output level@": the
// main line shows that text completed by the knob's own name and value, so
// it reaches far beyond where the knob's own text ends.
TEST_F(Tooltips, EngineDescriptionCompletesTheMainLine)
{
    // "Master Volume: 0.00 dB" alone ends near column 150 of the 220.
    constexpr int kOwnTextEnd = 150;
    Hover(kMasterKnob, 6);
    const juce::String completed = TextMask(*window, kMainLine);
    ASSERT_FALSE(completed.isEmpty());
    EXPECT_GT(RightmostLit(completed, kMainLine.getWidth()), kOwnTextEnd + 40) << "no engine description";

    // The next answers complete the line with the new value.
    const int volume = FindParameter(*instance, "Master Volume");
    ASSERT_GE(volume, 0);
    instance->getParameters()[volume]->setValueNotifyingHost(0.2f);
    Hover(kMasterKnob, 4);
    const juce::String changed = TextMask(*window, kMainLine);
    EXPECT_NE(changed, completed);
    EXPECT_GT(RightmostLit(changed, kMainLine.getWidth()), kOwnTextEnd + 40);
}

// TRANSP + (a shell parameter of the main page, which the engine describes
// too) clicked twice under a resting pointer: the line shows the value the
// clicks set, the same text a fresh hover shows.
TEST_F(Tooltips, TheMainLineShowsTheValueAClickSet)
{
    const juce::Point<int> kTransposeUp{736, 205};
    Hover(kTransposeUp, 4);
    const juce::String before = TextMask(*window, kMainLine);
    ASSERT_GT(LitPixels(before), 20) << "no text on the message line";
    for (int click = 0; click < 2; ++click)
    {
        ASSERT_TRUE(Xdotool({"click", "1"}));
        for (int i = 0; i < 4; ++i)
        {
            Render(*instance, {}, 0.02, kBlock);
            PumpMessages(60);
        }
    }
    const juce::String clicked = TextMask(*window, kMainLine);
    EXPECT_NE(clicked, before) << "the line kept the value from before the clicks";

    Hover(kNowhere, 2);
    Hover(kTransposeUp, 4);
    EXPECT_EQ(TextMask(*window, kMainLine), clicked) << "the line showed another value than a fresh hover";
}

}  // namespace

} // namespace TooltipEditorTestsLocal
