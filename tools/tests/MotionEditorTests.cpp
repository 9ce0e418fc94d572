// The motion window through the bundle: its switch opens it, folding a card
// glides the others into its place, its drift moves by itself, a drag across
// its macro knobs paints them with one value; initialising the sound flashes
// the header rule white.

#include "EditorFixture.h"
#include "EditorHost.h"
#include "HeadlessHost.h"

#include <gtest/gtest.h>

// The file's own names: its unity batch holds other test files.
namespace MotionEditorTestsLocal
{

namespace
{

using namespace Quarvin::Tools;

constexpr double kRate = 44100.0;
constexpr int kBlock = 256;
const juce::Point<int> kMotionButton{158, 95};
// The on/off switch beside the button (24 x 14 at 190, 88): its knob sits
// left while the window is closed, right while it is open.
const juce::Point<int> kMotionSwitch{196, 95};
const juce::Point<int> kSwitchKnobOff{197, 95};
const juce::Point<int> kSwitchKnobOn{207, 95};
// The window (392 x 292) opens in the middle of the page; its cards row
// starts 16, 70 inside it.
const juce::Point<int> kCards{(760 - 392) / 2 + 16, (792 - 292) / 2 + 70};
const juce::Point<int> kDriftTab{(760 - 392) / 2 + 53, (792 - 292) / 2 + 45};
const juce::uint32 kPanel = 0xFF1B1D22;

class Motion : public PluginEditorTest
{
protected:
    void SetUp() override
    {
        PluginEditorTest::SetUp();
        OpenWindow(600);
    }
    void MoveTo(juce::Point<int> at)
    {
        ASSERT_TRUE(Xdotool({"mousemove", "--window", juce::String(window->GetWindowId()), juce::String(at.x),
                             juce::String(at.y)}));
        PumpMessages(60);
    }
    void Click(juce::Point<int> at)
    {
        MoveTo(at);
        ASSERT_TRUE(Xdotool({"click", "1"}));
    }
    juce::uint32 Pixel(juce::Point<int> at)
    {
        juce::Colour colour;
        EXPECT_TRUE(ReadWindowPixel(window->GetWindowId(), at.x, at.y, colour));
        return colour.getARGB();
    }
    void OpenMotion()
    {
        Click(kMotionButton);
        PumpMessages(800);
    }
};

TEST_F(Motion, TheSwitchOpensAndClosesTheWindowAndSlides)
{
    const juce::Point<int> paintPanel = kCards + juce::Point<int>(300, 190);
    const auto isKnob = [](juce::uint32 pixel) { return juce::Colour(pixel).getBlue() > 200; };
    ASSERT_NE(Pixel(paintPanel), kPanel);
    EXPECT_TRUE(isKnob(Pixel(kSwitchKnobOff)));
    Click(kMotionSwitch);
    PumpMessages(800);
    EXPECT_EQ(Pixel(paintPanel), kPanel) << "a click on the switch did not open the window";
    // The page is darkened under the window: the knob is the bluer of the two places.
    EXPECT_GT(juce::Colour(Pixel(kSwitchKnobOn)).getBlue(), juce::Colour(Pixel(kSwitchKnobOff)).getBlue() + 40)
        << "the switch's knob did not slide over";
    // The darkened page takes the second click: the window closes and the knob slides back.
    Click(kMotionSwitch);
    PumpMessages(800);
    EXPECT_NE(Pixel(paintPanel), kPanel) << "the second click did not close the window";
    EXPECT_TRUE(isKnob(Pixel(kSwitchKnobOff))) << "the switch's knob did not slide back";
    // Then the switch opens it again.
    Click(kMotionSwitch);
    PumpMessages(800);
    EXPECT_EQ(Pixel(paintPanel), kPanel);
}

TEST_F(Motion, FoldingACardGlidesTheOthersIntoItsPlace)
{
    OpenMotion();
    // Near the right end of the cards: the paint card's panel, then (drift
    // folded) past the end of the row, then the panel again.
    const juce::Point<int> rightEnd = kCards + juce::Point<int>(300, 190);
    EXPECT_EQ(Pixel(rightEnd), kPanel) << "the window did not open with its three cards";
    Click(kDriftTab);
    PumpMessages(800);
    EXPECT_NE(Pixel(rightEnd), kPanel) << "the cards did not close up";
    EXPECT_EQ(Pixel(kCards + juce::Point<int>(160, 190)), kPanel) << "the paint card did not glide left";
    Click(kDriftTab);
    PumpMessages(800);
    EXPECT_EQ(Pixel(rightEnd), kPanel);
}

TEST_F(Motion, DriftMovesByItself)
{
    OpenMotion();
    // The middle of the drift bar: lit while the drift is above its middle.
    const juce::Point<int> barMiddle = kCards + juce::Point<int>(21, 32 + 75);
    bool lit = false, dark = false;
    for (int i = 0; i < 30 && !(lit && dark); ++i)
    {
        const juce::Colour colour(Pixel(barMiddle));
        (colour.getBlue() > 200 && colour.getRed() < 100 ? lit : dark) = true;
        PumpMessages(100);
    }
    EXPECT_TRUE(lit && dark);
}

TEST_F(Motion, DragAcrossThePaintBarsDrawsThemAtOneLevel)
{
    std::vector<juce::AudioProcessorParameter*> macros;
    for (int i = 5; i <= 8; ++i)
    {
        const int index = FindParameter(*instance, "Macro " + juce::String(i));
        ASSERT_GE(index, 0) << i;
        macros.push_back(instance->getParameters()[index]);
    }
    OpenMotion();
    // The bars are 100 pixels high on a 32 pixel pitch, their centres 13
    // pixels in: 10 pixels below their top is 0.9.
    const juce::Point<int> row = kCards + juce::Point<int>(220 + 8, 30);
    MoveTo(row + juce::Point<int>(13, 10));
    ASSERT_TRUE(Xdotool({"mousedown", "1"}));
    PumpMessages(60);
    for (int x = 13; x <= 96 + 13; x += 8)
        MoveTo(row + juce::Point<int>(x, 10));
    ASSERT_TRUE(Xdotool({"mouseup", "1"}));
    PumpMessages(200);
    // The press sets the pressed bar at the pointer too.
    for (std::size_t i = 0; i < macros.size(); ++i)
        EXPECT_NEAR(macros[i]->getValue(), 0.9f, 0.02f) << "macro " << i + 5;
    // And each bar shows its level: lit at its middle.
    const auto lit = [&](int bar) {
        const juce::Colour colour(Pixel(row + juce::Point<int>(13 + 32 * bar, 50)));
        return colour.getBlue() > 200 && colour.getRed() < 100;
    };
    for (int bar = 0; bar < 4; ++bar)
    {
        for (int wait = 0; wait < 40 && !lit(bar); ++wait)
            PumpMessages(100);
        EXPECT_TRUE(lit(bar)) << "bar " << bar + 1 << " is not drawn at its level";
    }
}

TEST_F(Motion, InitFlashesTheHeaderRuleWhite)
{
    const juce::Point<int> rule{100, 48};
    // The first frame may come late on a loaded machine: unpainted reads black.
    for (int wait = 0; wait < 25 && (Pixel(rule) & 0x00FFFFFFu) == 0; ++wait)
        PumpMessages(200);
    const juce::uint32 before = Pixel(rule);
    Click({702, 235});
    PumpMessages(400);
    const auto dialog = WindowOnScreen("Init Sound");
    ASSERT_FALSE(dialog.isEmpty());
    ASSERT_TRUE(Xdotool({"mousemove", juce::String(dialog.getRight() - 61), juce::String(dialog.getBottom() - 17)}));
    PumpMessages(60);
    ASSERT_TRUE(Xdotool({"click", "1"}));
    // Polled rather than read once at a fixed time: on a loaded machine one pump can outlast the flash's peak.
    bool flashed = false;
    for (int step = 0; step < 30 && !flashed; ++step)
    {
        PumpMessages(10);
        flashed = juce::Colour(Pixel(rule)).getRed() > 200;
    }
    EXPECT_TRUE(flashed) << "the rule is not flashed";
    PumpMessages(1500);
    EXPECT_EQ(Pixel(rule), before) << "the rule did not fade back";
}

}  // namespace

} // namespace MotionEditorTestsLocal
