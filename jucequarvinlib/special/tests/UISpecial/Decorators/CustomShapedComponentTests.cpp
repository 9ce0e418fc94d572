// The custom-shaped component: its polygon scales with it, fills and clips
// when closed, only strokes when open.
#include "UISpecial/Decorators/CustomShapedComponent.h"

#include "SpecialTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace Quarvin::JuceQuarvinLib::Special;
using JuceTestSupport::Pixel;
using SpecialTests::BuiltInterface;

// Wraps the points in a 100 by 50 component, so the coordinates given in the tests are relative to
// that size.
std::string Shape(const std::string& attributes, const std::string& points)
{
    return "<custom-shaped-component title=\"Shape\" x=\"0\" y=\"0\" w=\"100\" h=\"50\" " + attributes + ">" + points +
           "</custom-shaped-component>";
}

// The base runs along the bottom edge and the tip touches the middle of the top edge, so the shape
// spans the whole component and leaves both upper corners empty.
const char* const kTriangle = "<point x=\"0\" y=\"50\"/><point x=\"50\" y=\"0\"/><point x=\"100\" y=\"50\"/>";

TEST(CustomShape, ClosedTriangleFillsInsideOnly)
{
    BuiltInterface ui;
    ASSERT_TRUE(ui.Build(Shape("bg-color=\"FFFF0000\"", kTriangle))) << ui.builder.GetLastError();
    auto* shape = ui.Find<CustomShapedComponent>("Shape");
    ASSERT_NE(shape, nullptr);
    auto image = shape->createComponentSnapshot(shape->getLocalBounds(), true, 1.0f);
    // At x = 50 the triangle covers the full height. At x = 5 it begins only at y = 45, so the
    // point 5, 5 is outside and must stay transparent.
    EXPECT_EQ(Pixel(image, 50, 40), 0xFFFF0000u);
    EXPECT_EQ(juce::Colour(Pixel(image, 5, 5)).getAlpha(), 0);
    // Laid out twice as large, the triangle keeps its relative place.
    shape->setSize(200, 100);
    // The scaled shape is read after this call, which brings it up to the new size. The point 100,
    // 90 then matches 50, 45 in the original layout.
    shape->UpdateLayout();
    EXPECT_TRUE(shape->GetScaledShape().contains(100.0f, 90.0f));
    EXPECT_FALSE(shape->GetScaledShape().contains(10.0f, 10.0f));
    EXPECT_EQ(shape->GetScaledShape().getBounds(), juce::Rectangle<float>(0.0f, 0.0f, 200.0f, 100.0f));
}

// The fill colour is given on purpose, to show that an open shape ignores it. The 4 pixel stroke
// is centred on y = 25, so it covers the first sample point and stays far from the one at y = 10.
TEST(CustomShape, OpenShapeOnlyStrokes)
{
    BuiltInterface ui;
    ASSERT_TRUE(ui.Build(Shape("closed-shape=\"0\" bg-color=\"FFFF0000\" border=\"1\" border-color=\"FF00FF00\" "
                               "border-thickness=\"4\" border-resize=\"0\"",
                               "<point x=\"0\" y=\"25\"/><point x=\"100\" y=\"25\"/>")))
        << ui.builder.GetLastError();
    auto* shape = ui.Find<CustomShapedComponent>("Shape");
    ASSERT_NE(shape, nullptr);
    const auto image = shape->createComponentSnapshot(shape->getLocalBounds(), true, 1.0f);
    EXPECT_EQ(Pixel(image, 50, 25), 0xFF00FF00u);
    EXPECT_EQ(juce::Colour(Pixel(image, 50, 10)).getAlpha(), 0) << "no fill when open";
}

TEST(CustomShape, RoundedCornersAndTooFewPoints)
{
    const auto sharp = CustomShapedComponent::NormalizedShape({{0, 0}, {100, 0}, {100, 50}, {0, 50}}, true, 100, 50);
    // Without rounding, even a point right beside the corner belongs to the shape. This is the
    // counterpart to the rounded shape below.
    EXPECT_TRUE(sharp.contains(0.001f, 0.001f));
    BuiltInterface ui;
    ASSERT_TRUE(ui.Build(Shape("bg-color=\"FFFF0000\" rounded-corners-size=\"10\"",
                               "<point x=\"0\" y=\"0\"/><point x=\"100\" y=\"0\"/><point x=\"100\" y=\"50\"/>"
                               "<point x=\"0\" y=\"50\"/>")))
        << ui.builder.GetLastError();
    auto* shape = ui.Find<CustomShapedComponent>("Shape");
    ASSERT_NE(shape, nullptr);
    // Rounding with size 10 cuts away the tip of the corner, where 1, 1 lies, and leaves the
    // middle untouched.
    EXPECT_FALSE(shape->GetScaledShape().contains(1.0f, 1.0f)) << "the corner is rounded off";
    EXPECT_TRUE(shape->GetScaledShape().contains(50.0f, 25.0f));

    BuiltInterface few;
    // No closed-shape attribute is given, so the shape counts as closed and two points are too
    // few. The same two points are accepted below once the shape is declared open.
    EXPECT_FALSE(few.Build(Shape("", "<point x=\"0\" y=\"0\"/><point x=\"10\" y=\"0\"/>")));
    EXPECT_NE(few.builder.GetLastError().find("needs at least 2 points to be drawn, 3 points if closed"),
              std::string::npos)
        << few.builder.GetLastError();
    BuiltInterface open;
    EXPECT_TRUE(open.Build(Shape("closed-shape=\"0\"", "<point x=\"0\" y=\"0\"/><point x=\"10\" y=\"0\"/>")))
        << open.builder.GetLastError();
}

}  // namespace
