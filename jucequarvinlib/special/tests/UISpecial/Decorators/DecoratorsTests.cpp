// Shadower and glower: the shadow's look and visibility rules headless, then
// both containers built around a child and painted.
#include "UISpecial/Decorators/Decorators.h"

#include "Widgets/Button.h"

#include "SpecialTestSupport.h"

#include <gtest/gtest.h>

// The file's own names: its unity batch holds other test files.
namespace DecoratorsTestsLocal
{

namespace
{
using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::Special;
namespace Model = Quarvin::JuceQuarvinLib::Special::DecoratorModel;
using JuceTestSupport::Pixel;
using SpecialTests::BuiltInterface;

// Radius and offsets are kept as fractions of the height at load and multiplied by the height at
// drawing: 4 / 100 * 150 gives a radius of 6, and 2 / 100 * 150 an offset of 3. Alpha does not
// depend on the height: 0.4 * 255 is 102.
TEST(ShadowLook, ScalesWithTheHeight)
{
    // Loaded at height 100 (radius 4, offsets 2), drawn at 150.
    const auto look = Model::ShadowAt(Model::Relative(4.0f, 100), Model::Relative(2.0f, 100),
                                      Model::Relative(2.0f, 100), 0.4f, 150);
    EXPECT_EQ(look.radius, 6);
    EXPECT_EQ(look.offset, juce::Point<int>(3, 3));
    EXPECT_EQ(look.alpha, 102);
    // A radius of 0.001 * 100 would round to 0 and is raised to 1, the smallest one used.
    EXPECT_EQ(Model::ShadowAt(0.001f, 0.0f, 0.0f, 1.5f, 100).radius, 1);
    // Alpha is limited to the range 0 to 255: an opacity of 1.5 ends at 255, and -1 at 0.
    EXPECT_EQ(Model::ShadowAt(0.1f, 0.0f, 0.0f, 1.5f, 100).alpha, 255);
    EXPECT_EQ(Model::ShadowAt(0.1f, 0.0f, 0.0f, -1.0f, 100).alpha, 0);
    // A component loaded without a height keeps nothing to scale.
    EXPECT_EQ(Model::Relative(4.0f, 0), 0.0f);
}

// The arguments of the visibility rule with the expected answer. The on state and the mode matter
// only when button is set.
struct ShownCase
{
    const char* name;
    bool visible;
    bool button;
    bool on;
    int mode;
    bool shown;
};

class ShadowShown : public ::testing::TestWithParam<ShownCase>
{
};

TEST_P(ShadowShown, FollowsTheChild)
{
    const auto& c = GetParam();
    EXPECT_EQ(Model::ShadowShown(c.visible, c.button, c.on, c.mode), c.shown);
}

// A hidden child has no shadow, whatever its other values. A visible child that is no button has
// one even with on set. For a visible button, mode 1 shows the shadow while it is off and mode 2
// while it is on; mode 0 shows it for a button that is on. The names become test names, so they
// must stay unique.
INSTANTIATE_TEST_SUITE_P(
    States, ShadowShown,
    ::testing::Values(ShownCase{"Hidden", false, false, false, 1, false}, ShownCase{"Plain", true, false, true, 1, true},
                      ShownCase{"ButtonOffMode1", true, true, false, 1, true},
                      ShownCase{"ButtonOnMode1", true, true, true, 1, false},
                      ShownCase{"ButtonOnMode2", true, true, true, 2, true},
                      ShownCase{"ButtonOffMode2", true, true, false, 2, false},
                      ShownCase{"ButtonOnMode0", true, true, true, 0, true},
                      ShownCase{"HiddenButtonMode2", false, true, true, 2, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The child is transparent, so a shadow painted beneath it would show through; clip-shadow has to
// cut that part out.
TEST(ShadowerBuilt, ShadowsOutsideATransparentChildOnly)
{
    BuiltInterface ui;
    ASSERT_TRUE(ui.Build("<shadower title=\"Shade\" x=\"0\" y=\"0\" w=\"100\" h=\"100\" radius=\"6\" off-x=\"4\" "
                         "off-y=\"4\" alpha=\"1\" clip-shadow=\"1\">"
                         "<smartcomponent title=\"Pane\" x=\"20\" y=\"20\" w=\"40\" h=\"40\"/></shadower>"))
        << ui.builder.GetLastError();
    auto* shade = ui.Find<Shadower>("Shade");
    ASSERT_NE(shade, nullptr);
    ASSERT_TRUE(shade->IsShadowShown());
    const auto image = shade->createComponentSnapshot(shade->getLocalBounds(), true, 1.0f);
    // The child ends at x = 60 and the offset of 4 carries the shadow's body on to 64, so 62 is
    // outside the child but well within the shadow. With a radius of 6 the blur does not get as
    // far as x = 90.
    EXPECT_GT(juce::Colour(Pixel(image, 62, 40)).getAlpha(), 100) << "the shadow right of the child";
    EXPECT_EQ(juce::Colour(Pixel(image, 40, 40)).getAlpha(), 0) << "clipped inside the child";
    EXPECT_EQ(juce::Colour(Pixel(image, 90, 5)).getAlpha(), 0) << "far from the child";
}

// No mode is given, and the default acts like mode 1: shadow while off, none while on.
TEST(ShadowerBuilt, AButtonCastsItsShadowWhileOff)
{
    BuiltInterface ui;
    ASSERT_TRUE(ui.Build("<shadower title=\"Shade\" x=\"0\" y=\"0\" w=\"100\" h=\"100\">"
                         "<button title=\"Key\" x=\"20\" y=\"20\" w=\"40\" h=\"40\" text=\"\"/></shadower>"))
        << ui.builder.GetLastError();
    auto* shade = ui.Find<Shadower>("Shade");
    auto* key = ui.Find<Button>("Key");
    ASSERT_NE(shade, nullptr);
    ASSERT_NE(key, nullptr);
    key->setVisible(true);
    // The test calls the listener functions itself, with the child already in its new state,
    // because the shadower reads that state when it is notified. Reversing the two steps would
    // leave it with the old answer.
    shade->onSmartComponentShowingChanged(key, true);
    EXPECT_TRUE(shade->IsShadowShown());
    key->SetToggleState(true);
    shade->onSmartComponentChanged(key);
    EXPECT_FALSE(shade->IsShadowShown());
    key->SetToggleState(false);
    shade->onSmartComponentChanged(key);
    EXPECT_TRUE(shade->IsShadowShown());
}

// The glow follows an outline taken from the child's own corner settings, so a plate rounded only
// at the top must not glow as a full rectangle or as one rounded all round.
TEST(GlowerBuilt, OutlineKeepsTheChildsCornersAndGlows)
{
    BuiltInterface ui;
    ASSERT_TRUE(ui.Build("<glower title=\"Glow\" x=\"0\" y=\"0\" w=\"100\" h=\"100\" glow-thickness=\"10\" "
                         "glow-color=\"FF00FF00\"><smartcomponent title=\"Plate\" x=\"20\" y=\"20\" w=\"60\" h=\"60\" "
                         "rounded-corners=\"t\" rounded-corners-size=\"10\"/></glower>"))
        << ui.builder.GetLastError();
    auto* glow = ui.Find<Glower>("Glow");
    ASSERT_NE(glow, nullptr);
    const juce::Path outline = glow->ChildOutline();
    // Top corners rounded, bottom ones square.
    EXPECT_FALSE(outline.contains(20.5f, 20.5f));
    // The plate covers 20 to 80 both ways. This point is half a pixel inside the bottom left
    // corner, where any rounding would cut it off, just as it does for the matching point at the
    // top.
    EXPECT_TRUE(outline.contains(20.5f, 79.5f));
    const auto image = glow->createComponentSnapshot(glow->getLocalBounds(), false, 1.0f);
    // The point at x = 17 is 3 pixels left of the plate, within the glow thickness of 10. The one
    // at x = 2 is 18 pixels away and must stay clear.
    EXPECT_GT(juce::Colour(Pixel(image, 17, 50)).getGreen(), 0) << "the glow just outside the child";
    EXPECT_EQ(juce::Colour(Pixel(image, 2, 50)).getAlpha(), 0) << "nothing far outside";

    BuiltInterface missing;
    // The glow colour has no default: leaving it out fails the build, with an error that names the
    // attribute.
    EXPECT_FALSE(missing.Build("<glower title=\"Glow\" x=\"0\" y=\"0\" w=\"100\" h=\"100\" glow-thickness=\"10\">"
                               "<smartcomponent title=\"Plate\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/></glower>"));
    EXPECT_NE(missing.builder.GetLastError().find("glow-color"), std::string::npos) << missing.builder.GetLastError();
    BuiltInterface two;
    // A second child is refused when the interface is built, since the shadow is worked out from a
    // single one. The error gives the container's title, so the faulty element can be found in a
    // larger interface.
    EXPECT_FALSE(two.Build("<shadower title=\"Shade\" x=\"0\" y=\"0\" w=\"100\" h=\"100\">"
                           "<smartcomponent title=\"A\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/>"
                           "<smartcomponent title=\"B\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/></shadower>"));
    EXPECT_NE(two.builder.GetLastError().find("Shadower component Shade must have only one child."), std::string::npos)
        << two.builder.GetLastError();
}

}  // namespace

} // namespace DecoratorsTestsLocal
