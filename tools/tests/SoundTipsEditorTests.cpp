// The sound design tips of the PERFORM window through the bundle: resting on
// TIPS darkens the window but the controls left lit (the clock, the tipped
// controls), leaving it lifts the shade, Escape lifts it before closing the
// window, and with editing switched on in the tips menu a card's pencil gives
// its control a tip.

#include "EditorFixture.h"
#include "EditorHost.h"
#include "HeadlessHost.h"

#include <gtest/gtest.h>

// The file's own names: its unity batch holds other test files.
namespace SoundTipsEditorTestsLocal
{

namespace
{

using namespace Quarvin::Tools;

// The part page sits at (0, 368); the PERFORM window (712 x 300) opens
// below its button at (24, 400). TIPS is at (560, 5) in the window, 44 x 18;
// the stick card at (12, 32), the clock card at (608, 32) with the clock at
// (14, 40) in it, 64 x 64.
const juce::Point<int> kPerformButton{206 + 37, 368 + 14 + 8};
const juce::Point<int> kWindow{24, 400};
const juce::Point<int> kTips = kWindow + juce::Point<int>{560 + 22, 5 + 9};
const juce::Point<int> kStickCard = kWindow + juce::Point<int>{12 + 6, 32 + 200};
const juce::Point<int> kClock = kWindow + juce::Point<int>{608 + 14 + 32, 32 + 40 + 4};
const juce::Point<int> kAway = kWindow + juce::Point<int>{300, 14};

class SoundTips : public PluginEditorTest
{
protected:
    void Snapshot(const char* name)
    {
        if (const char* folder = std::getenv("SOLVANE_E2E_SHOTS"))
        {
            juce::String error;
            WriteWindowScreenshot(window->GetWindowId(), juce::File(folder).getChildFile(name), error);
        }
    }
    juce::Colour Pixel(juce::Point<int> at)
    {
        juce::Colour colour;
        EXPECT_TRUE(ReadWindowPixel(window->GetWindowId(), at.x, at.y, colour));
        return colour;
    }
    void MoveTo(juce::Point<int> at, int afterMs)
    {
        ASSERT_TRUE(Xdotool({"mousemove", "--window", WindowIdText(), juce::String(at.x), juce::String(at.y)}));
        PumpMessages(afterMs);
    }
};

// Nothing plays: the playing tag, the one thing the shade leaves lit, is
// hidden, and the clock is shaded with the rest.
TEST_F(SoundTips, RestingOnTipsShadesTheCardsAndTheStoppedClock)
{
    OpenWindow(600);
    ClickAt(kPerformButton, 100, 400);
    MoveTo(kAway, 200);
    Snapshot("tips-perform.png");
    const juce::Colour card = Pixel(kStickCard);
    const juce::Colour clock = Pixel(kClock);

    MoveTo(kTips, 400);
    Snapshot("tips-hover.png");
    EXPECT_LT(Pixel(kStickCard).getBrightness(), card.getBrightness() * 0.6f) << "the card is shaded";
    EXPECT_LT(Pixel(kClock).getBrightness(), clock.getBrightness() * 0.6f) << "the clock is shaded";

    MoveTo(kAway, 400);
    EXPECT_EQ(Pixel(kStickCard), card) << "the shade lifts";
    EXPECT_EQ(Pixel(kClock), clock);
}

// The shade is the topmost thing over the window: Escape lifts it alone and
// the window stays, a second Escape closes the window. The PERFORM button's
// face is lit while its window is open.
TEST_F(SoundTips, EscapeLiftsTheShadeBeforeClosingTheWindow)
{
    const juce::Point<int> performFace = kPerformButton + juce::Point<int>{-33, 0};
    OpenWindow(600);
    ClickAt(kPerformButton, 100, 400);
    MoveTo(kAway, 200);
    const juce::Colour card = Pixel(kStickCard);
    ClickAt(kTips, 400, 400);
    Snapshot("tips-clicked.png");
    ASSERT_LT(Pixel(kStickCard).getBrightness(), card.getBrightness() * 0.6f) << "the shade is over the window";

    ASSERT_TRUE(Xdotool({"key", "Escape"}));
    PumpMessages(400);
    Snapshot("tips-escape-once.png");
    EXPECT_EQ(Pixel(kStickCard), card) << "the shade is lifted";
    EXPECT_GT(Pixel(performFace).getBrightness(), 0.8f) << "the window stays open";

    ASSERT_TRUE(Xdotool({"key", "Escape"}));
    PumpMessages(400);
    EXPECT_LT(Pixel(performFace).getBrightness(), 0.3f) << "the second Escape closes the window";
}

// Near-white pixels where the shade's own text lies, in the middle of the
// window's body (over the step gate).
int ShadeTextPixels(unsigned long window)
{
    int count = 0;
    for (int y = kWindow.y + 152; y < kWindow.y + 178; y += 2)
        for (int x = kWindow.x + 230; x < kWindow.x + 480; x += 2)
        {
            juce::Colour colour;
            if (ReadWindowPixel(window, x, y, colour) && colour.getRed() > 200 && colour.getGreen() > 200 &&
                colour.getBlue() > 200)
                ++count;
        }
    return count;
}

// The sound at the start has no tips: the shade says so rather than darken
// over nothing; a factory sound that has some shows them lit, the stick in
// its tip's border, and no such text.
TEST_F(SoundTips, TheShadeShowsTheSoundsTipsOrSaysItHasNone)
{
    const juce::Point<int> stick = kWindow + juce::Point<int>{12 + 12, 32 + 34};
    const juce::Point<int> stickEdge = stick + juce::Point<int>{1, 54};
    OpenWindow(600);
    ClickAt(kPerformButton, 100, 400);
    MoveTo(kAway, 200);
    EXPECT_EQ(ShadeTextPixels(window->GetWindowId()), 0);
    MoveTo(kTips, 400);
    Snapshot("tips-none.png");
    EXPECT_GT(ShadeTextPixels(window->GetWindowId()), 20) << "no word that the sound has no tips";
    MoveTo(kAway, 200);
    ASSERT_TRUE(Xdotool({"key", "Escape"}));
    PumpMessages(300);

    // The arrow steps through the list from the loaded sound; the first
    // sound on the way whose tips take in the stick (Acid Line, Rubber Bass
    // or Neon Lead) shows its border, bounded by the factory list's length.
    juce::Colour edge;
    for (int step = 0; step < 20; ++step)
    {
        ClickAt({549, 28}, 100, 1500);
        ClickAt(kPerformButton, 100, 400);
        MoveTo(kTips, 400);
        edge = Pixel(stickEdge);
        if (edge.getRed() > 200 && edge.getBlue() < 120)
            break;
        MoveTo(kAway, 200);
        ASSERT_TRUE(Xdotool({"key", "Escape"}));
        PumpMessages(300);
    }
    Snapshot("tips-stick.png");
    EXPECT_GT(edge.getRed(), 200) << "the stick's tip border";
    EXPECT_LT(edge.getBlue(), 120) << "the stick's tip border";
    EXPECT_GT(Pixel(stick + juce::Point<int>{54, 30}).getBrightness(), 0.15f) << "the tipped stick is left lit";
    EXPECT_EQ(ShadeTextPixels(window->GetWindowId()), 0) << "the no-tips text over tips";
}

// The tips menu opens under its arrow; "(Advanced) Edit Tips" is its second
// item. The stick's tip container is at (12, 34) in its card, 108 x 108,
// its border the tip's, and the pencil at (86, 0), 20 x 22.
TEST_F(SoundTips, APencilGivesTheStickATipThatStaysLitUnderTheShade)
{
    const juce::Point<int> menu = kWindow + juce::Point<int>{606, 5};
    const juce::Point<int> stick = kWindow + juce::Point<int>{12 + 12, 32 + 34};
    const juce::Point<int> pencil = stick + juce::Point<int>{86 + 10, 11};
    const juce::Point<int> stickEdge = stick + juce::Point<int>{1, 54};
    OpenWindow(600);
    ClickAt(kPerformButton, 100, 400);
    ClickAt(menu + juce::Point<int>{9, 9}, 100, 600);
    ClickAt(menu + juce::Point<int>{70, 74}, 100, 600);
    MoveTo(stick + juce::Point<int>{40, 40}, 300);
    ClickAt(pencil, 300, 400);
    MoveTo(stick + juce::Point<int>{40, 90}, 300);
    Snapshot("tips-edited.png");
    const juce::Colour edge = Pixel(stickEdge);
    EXPECT_GT(edge.getRed(), 200) << "the tip's border";
    EXPECT_LT(edge.getBlue(), 120) << "the tip's border";
    const juce::Colour lit = Pixel(stick + juce::Point<int>{54, 30});

    MoveTo(kTips, 400);
    Snapshot("tips-hover-edited.png");
    // Its own background darkens a little behind it, but the shade leaves it out.
    EXPECT_GT(Pixel(stick + juce::Point<int>{54, 30}).getBrightness(), lit.getBrightness() * 0.6f)
        << "the tipped stick is left lit";
    EXPECT_LT(Pixel(kStickCard).getBrightness(), 0.1f) << "around it, the card is shaded";

    // "Remove All" asks in the part page's message popup, centred on the part
    // page and fitted to the question: its Ok at (260, 562), 100 x 20.
    MoveTo(kAway, 300);
    ClickAt(menu + juce::Point<int>{9, 9}, 100, 600);
    ClickAt(menu + juce::Point<int>{70, 102}, 100, 600);
    Snapshot("tips-remove.png");
    ClickAt({310, 572}, 100, 600);
    MoveTo(stick + juce::Point<int>{40, 90}, 300);
    EXPECT_LT(Pixel(stickEdge).getRed(), 120) << "the tip is gone";
}

}  // namespace

} // namespace SoundTipsEditorTestsLocal
