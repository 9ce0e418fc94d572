// The highlight overlay: darkens its area but the showing containers with a
// region and the leds, forgets containers that go first, and refuses a wrong
// name or a missing led.
#include "UISpecial/Highlight/HighlightOverlay.h"

#include "SpecialTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

// The file's own names: its unity batch holds other test files.
namespace HighlightOverlayTestsLocal
{

namespace
{
using namespace Quarvin::JuceQuarvinLib::Special;
using JuceTestSupport::Pixel;
using SpecialTests::BuiltInterface;

// The background is opaque black, so the overlay's alpha is 255 where it darkens and 0 in a hole,
// with nothing in between to interpret. The pixel positions used in the tests are taken from these
// rectangles.
const char* const kOverlay =
    "<smartcomponent title=\"Cutoff bg\" x=\"10\" y=\"10\" w=\"50\" h=\"50\"/>"
    "<smartcomponent title=\"Reso bg\" x=\"100\" y=\"10\" w=\"50\" h=\"50\"/>"
    "<smartcomponent title=\"Led\" x=\"200\" y=\"10\" w=\"20\" h=\"20\"/>"
    "<highlight_overlay title=\"Highlight Overlay\" x=\"0\" y=\"0\" w=\"400\" h=\"300\" bg-color=\"FF000000\" "
    "leds=\"Led\" text=\"NO TIPS IN THIS SOUND\" text-color=\"FFFFFFFF\" fontsize=\"20\"/>";

class Overlay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ui.Build(kOverlay)) << ui.builder.GetLastError();
        overlay = ui.Find<HighlightOverlay>("Highlight Overlay");
        ASSERT_NE(overlay, nullptr);
        // JUCE counts a component as showing only if it and its parents are visible and the
        // topmost one is on the desktop. The root therefore gets a real window, as the containers
        // must be showing to be left undarkened.
        ui.root.setBounds(0, 0, 400, 300);
        ui.root.addToDesktop(0);
        ui.root.setVisible(true);
    }
    // Takes the window down while the root still exists. Googletest calls this even if SetUp
    // failed before the root was put on the desktop.
    void TearDown() override { ui.root.removeFromDesktop(); }
    // Alpha of the overlay's own painting there.
    int AlphaAt(int x, int y)
    {
        // The snapshot paints the overlay and not its siblings, so a hole stays transparent. At
        // scale 1 and with the overlay at 0,0, image pixels have the same coordinates as the page.
        const juce::Image image = overlay->createComponentSnapshot(overlay->getLocalBounds(), false, 1.0f);
        return juce::Colour(Pixel(image, x, y)).getAlpha();
    }

    BuiltInterface ui;
    HighlightOverlay* overlay = nullptr;
};

TEST_F(Overlay, LeavesOnlyShowingRegionsAndLedsUndarkened)
{
    // The callback captures this by reference, so changing it later alters the answer without
    // registering the container again. The overlay has to ask anew when it paints.
    bool cutoffRegion = true;
    overlay->AddContainer(*ui.builder.FindWidget("Cutoff bg"), [&cutoffRegion] { return cutoffRegion; });
    overlay->AddContainer(*ui.builder.FindWidget("Reso bg"), [] { return false; });
    // The points lie well inside their rectangles: 30,30 in the one from 10 to 60, 120,30 in the
    // one from 100 to 150, and 210,20 at the centre of the led. Edges are left out of the check.
    EXPECT_EQ(AlphaAt(30, 30), 0) << "a container with a region";
    EXPECT_EQ(AlphaAt(120, 30), 255) << "a container without one";
    EXPECT_EQ(AlphaAt(210, 20), 0) << "a led";
    EXPECT_EQ(AlphaAt(300, 200), 255);
    ui.builder.FindWidget("Cutoff bg")->setVisible(false);
    EXPECT_EQ(AlphaAt(30, 30), 255) << "hidden, it is darkened again";
    ui.builder.FindWidget("Cutoff bg")->setVisible(true);
    cutoffRegion = false;
    EXPECT_EQ(AlphaAt(30, 30), 255) << "its region removed";
}

// Darkening with nothing to see would look like a tip that failed to show:
// the overlay says the sound has none.
TEST_F(Overlay, SaysSoWhenNoTipIsShown)
{
    // Counts bright pixels in a 280 by 40 box centred on the overlay's middle, 200,150. The white
    // text stands out there from the black background, and the exact glyph shapes do not matter.
    const auto lightPixels = [this] {
        const juce::Image image = overlay->createComponentSnapshot(overlay->getLocalBounds(), false, 1.0f);
        int count = 0;
        for (int y = 130; y < 170; ++y)
            for (int x = 60; x < 340; ++x)
                count += juce::Colour(Pixel(image, x, y)).getBrightness() > 0.5f ? 1 : 0;
        return count;
    };
    bool region = false;
    overlay->AddContainer(*ui.builder.FindWidget("Cutoff bg"), [&region] { return region; });
    EXPECT_FALSE(overlay->ShowsATip());
    EXPECT_GT(lightPixels(), 50) << "the text is not drawn";
    // The same container now reports a region, so ShowsATip turns true and the text must vanish
    // completely, which is why the count is compared with 0.
    region = true;
    EXPECT_TRUE(overlay->ShowsATip());
    EXPECT_EQ(lightPixels(), 0) << "the text is drawn over tips";
}

TEST_F(Overlay, ContainersThatGoFirstAreForgotten)
{
    // Held by a unique_ptr so that the test can destroy it before the overlay, the reverse of what
    // happens to widgets of the page.
    auto container = std::make_unique<juce::Component>();
    ui.root.addAndMakeVisible(*container);
    container->setBounds(300, 100, 40, 40);
    overlay->AddContainer(*container, [] { return true; });
    overlay->AddContainer(*container, [] { return true; });
    EXPECT_EQ(overlay->GetContainerCount(), 1u) << "registered once";
    EXPECT_EQ(AlphaAt(320, 120), 0);
    // Nobody calls RemoveContainer first. The next paint must not touch the destroyed component,
    // and its area is darkened like the rest.
    container.reset();
    EXPECT_EQ(AlphaAt(320, 120), 255) << "painting skips a container that is gone";
    // The led was never registered through AddContainer, so removing it must be accepted without
    // effect.
    overlay->RemoveContainer(*ui.builder.FindWidget("Led"));
    EXPECT_EQ(overlay->GetContainerCount(), 0u);
}

TEST_F(Overlay, StaysOnTopWhileOpen)
{
    // The flag must go with closing, or the closed overlay would keep its place above its
    // siblings.
    overlay->OpenComponent({});
    EXPECT_TRUE(overlay->isAlwaysOnTop());
    EXPECT_TRUE(overlay->isVisible());
    overlay->CloseComponent({});
    EXPECT_FALSE(overlay->isAlwaysOnTop());
}

struct RefusedCase
{
    const char* name;
    const char* gui;
    const char* message;
};

class RefusedOverlay : public ::testing::TestWithParam<RefusedCase>
{
};

TEST_P(RefusedOverlay, NamesWhatIsWrong)
{
    BuiltInterface ui;
    EXPECT_FALSE(ui.Build(GetParam().gui));
    EXPECT_NE(ui.builder.GetLastError().find(GetParam().message), std::string::npos) << ui.builder.GetLastError();
    // A refused overlay must not be left in the interface half built.
    EXPECT_EQ(ui.Find<HighlightOverlay>("Highlight Overlay"), nullptr);
}

// In the second case A exists and B does not. The error names B, so the comma-separated leds are
// looked up one by one.
INSTANTIATE_TEST_SUITE_P(
    HighlightOverlay, RefusedOverlay,
    ::testing::Values(RefusedCase{"OtherName", "<highlight_overlay title=\"Tips\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/>",
                                  "highlight_overlay: must be named Highlight Overlay"},
                      RefusedCase{"MissingLed",
                                  "<smartcomponent title=\"A\" x=\"0\" y=\"0\" w=\"5\" h=\"5\"/>"
                                  "<highlight_overlay title=\"Highlight Overlay\" x=\"0\" y=\"0\" w=\"10\" h=\"10\" "
                                  "leds=\"A,B\"/>",
                                  "highlight_overlay: component B not found."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HighlightOverlayArea, HolesAreCutFromAPositiveAreaOnly)
{
    // Cutting the left 50 columns from an area 100 wide leaves x from 50 to 100. An area without
    // width, or one wholly covered by a hole, leaves nothing to paint.
    const auto left = HighlightOverlay::DarkenedArea({0, 0, 100, 50}, {{0, 0, 50, 50}});
    EXPECT_EQ(left.getBounds(), juce::Rectangle<int>(50, 0, 50, 50));
    EXPECT_TRUE(HighlightOverlay::DarkenedArea({0, 0, 0, 50}, {}).isEmpty());
    EXPECT_TRUE(HighlightOverlay::DarkenedArea({0, 0, 100, 50}, {{-10, -10, 200, 200}}).isEmpty());
}

}  // namespace

} // namespace HighlightOverlayTestsLocal
