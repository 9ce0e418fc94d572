// Through the bundle: the PLAY button widens the editor to show the PLAY
// panel beside the page and folds it away again; an editor opened with it on
// opens wide with the page in place. The panel's "?" note blurs the
// controls behind it while it is open.

#include "EditorFixture.h"
#include "EditorHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

// The file's own names: its unity batch holds other test files.
namespace PlayPanelEditorTestsLocal
{

namespace
{

using namespace Quarvin::Tools;

// The PLAY button after the PERFORMANCE title; the panel's blue edge at the page's
// right edge (760) once shown; a point on the part page's amber plate.
const juce::Point<int> kPlayButton{720, 75};
const juce::Point<int> kPanelEdge{760, 400};
const juce::Point<int> kPartPlate{400, 390};
// The panel's "?" (760 + 132, 17) and, above the note it opens, the
// arpeggio's two menus on the page behind (760 + 16, 56 + 34), 168 x 22.
const juce::Point<int> kHelpButton{760 + 144, 28};
const juce::Rectangle<int> kArpMenus{760 + 16, 56 + 34, 168, 22};
constexpr int kFolded = 760;
constexpr int kWide = 960;

class PlayPanel : public PluginEditorTest
{
protected:
    juce::Colour Pixel(juce::Point<int> at)
    {
        juce::Colour colour;
        EXPECT_TRUE(ReadWindowPixel(window->GetWindowId(), at.x, at.y, colour));
        return colour;
    }
    // Polls the host's messages until the editor has that width, then
    // gives the host's window the editor's size, as a host does.
    bool WaitForWidth(int width)
    {
        for (int i = 0; i < 60 && window->GetEditor().getWidth() != width; ++i)
            PumpMessages(50);
        if (window->GetEditor().getWidth() != width)
            return false;
        window->setSize(width, window->GetEditor().getHeight());
        PumpMessages(200);
        return window->GetEditor().getWidth() == width;
    }
    bool EdgeIsBlue() { return Pixel(kPanelEdge).getBlue() > 200 && Pixel(kPanelEdge).getRed() < 80; }
    bool PlateIsAmber()
    {
        const juce::Colour colour = Pixel(kPartPlate);
        return colour.getRed() > 180 && colour.getBlue() < 120;
    }
    // The menus' pixels, one row through their middle.
    std::vector<juce::Colour> MenuRow()
    {
        std::vector<juce::Colour> row;
        for (int x = kArpMenus.getX() - 4; x < kArpMenus.getRight() + 4; x += 2)
            row.push_back(Pixel({x, kArpMenus.getCentreY()}));
        return row;
    }
    static int Difference(const std::vector<juce::Colour>& a, const std::vector<juce::Colour>& b)
    {
        int sum = 0;
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
            sum += std::abs(a[i].getRed() - b[i].getRed()) + std::abs(a[i].getGreen() - b[i].getGreen()) +
                   std::abs(a[i].getBlue() - b[i].getBlue());
        return sum;
    }
    void Shot(const char* name)
    {
        if (const char* folder = std::getenv("SOLVANE_E2E_SHOTS"))
        {
            juce::String error;
            WriteWindowScreenshot(window->GetWindowId(), juce::File(folder).getChildFile(name), error);
        }
    }
};

TEST_F(PlayPanel, ThePlayButtonWidensTheEditorAndItOpensAsLeft)
{
    OpenWindow(600);
    ASSERT_EQ(window->GetEditor().getWidth(), kFolded);
    ClickAt(kPlayButton, 150, 300);
    ASSERT_TRUE(WaitForWidth(kWide));
    EXPECT_EQ(window->GetEditor().getHeight(), 792);
    EXPECT_TRUE(EdgeIsBlue());
    EXPECT_TRUE(PlateIsAmber()) << "the page was stretched";
    Shot("play-panel.png");

    // Opened again with the panel on, the editor opens wide, the page in place.
    window.reset();
    OpenWindow(600);
    ASSERT_TRUE(WaitForWidth(kWide));
    EXPECT_TRUE(EdgeIsBlue());
    EXPECT_TRUE(PlateIsAmber()) << "the page was squashed";

    ClickAt(kPlayButton, 150, 300);
    ASSERT_TRUE(WaitForWidth(kFolded));
    EXPECT_TRUE(PlateIsAmber());
}

TEST_F(PlayPanel, TheNoteOverThePanelBlursThePageBehindIt)
{
    OpenWindow(600);
    ClickAt(kPlayButton, 150, 300);
    ASSERT_TRUE(WaitForWidth(kWide));
    PumpMessages(300);
    const auto sharp = MenuRow();
    ClickAt(kHelpButton, 150, 600);
    Shot("play-panel-note.png");
    const auto blurred = MenuRow();
    EXPECT_GT(Difference(sharp, blurred), 100) << "the page behind the note did not change";
    // Blurred, not blank: the menus still show through.
    int brightest = 0, darkest = 255;
    for (const auto& colour : blurred)
    {
        brightest = std::max(brightest, static_cast<int>(colour.getGreen()));
        darkest = std::min(darkest, static_cast<int>(colour.getGreen()));
    }
    EXPECT_GT(brightest - darkest, 20);
    // Clicked, the note closes and the page is sharp again.
    ClickAt({760 + 100, 180}, 100, 600);
    EXPECT_LT(Difference(sharp, MenuRow()), 40);
}

} // namespace

} // namespace PlayPanelEditorTestsLocal
