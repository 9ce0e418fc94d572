// The help window through the bundle: the header's help button opens the
// instrument's help page, a local file, in the embedded web view.

#include "EditorHost.h"
#include "HeadlessHost.h"

#include <gtest/gtest.h>

// The file's own names: its unity batch holds other test files.
namespace HelpEditorTestsLocal
{

namespace
{

using namespace Quarvin::Tools;

constexpr double kRate = 44100.0;
constexpr int kBlock = 256;
const juce::Point<int> kHelpButton{620, 28};
// Under the page once it shows: the envelope panel's plate, orange without
// the page, the page's background (1B1D22) with it.
const juce::Point<int> kUnderThePage{200, 560};
const juce::Colour kPageBackground{0xFF1B1D22u};
// The page's heading, light text on that background.
const juce::Rectangle<int> kHeading{180, 245, 110, 25};

TEST(HelpWindow, TheHelpButtonShowsTheLocalHelpPage)
{
    if (!SOLVANE_WEB_BROWSER)
        GTEST_SKIP() << "built without the web view";
    juce::String error;
    auto instance = CreateInstance(juce::File(SOLVANE_TEST_BUNDLE), "Solvane X3", kRate, kBlock, error);
    ASSERT_TRUE(instance) << error;
    auto window = OpenEditor(*instance, error);
    ASSERT_TRUE(window) << error;
    PumpMessages(600);
    const auto pixel = [&](juce::Point<int> at) {
        juce::Colour colour;
        EXPECT_TRUE(ReadWindowPixel(window->GetWindowId(), at.x, at.y, colour));
        return colour;
    };
    EXPECT_NE(pixel(kUnderThePage), kPageBackground);

    const juce::String id(window->GetWindowId());
    ASSERT_TRUE(Xdotool({"mousemove", "--window", id, juce::String(kHelpButton.x), juce::String(kHelpButton.y)}));
    PumpMessages(100);
    ASSERT_TRUE(Xdotool({"click", "1"}));
    // WebKit starts its processes and loads the page.
    bool shown = false;
    for (int i = 0; i < 100 && !shown; ++i)
    {
        PumpMessages(100);
        shown = pixel(kUnderThePage) == kPageBackground;
    }
    EXPECT_TRUE(shown) << "the page never covered the window";
    int light = 0;
    for (int y = kHeading.getY(); y < kHeading.getBottom(); ++y)
        for (int x = kHeading.getX(); x < kHeading.getRight(); ++x)
            light += pixel({x, y}).getBrightness() > 0.7f ? 1 : 0;
    EXPECT_GT(light, 60) << "no heading on the page";

    window.reset();
    instance->releaseResources();
}

}  // namespace

} // namespace HelpEditorTestsLocal
