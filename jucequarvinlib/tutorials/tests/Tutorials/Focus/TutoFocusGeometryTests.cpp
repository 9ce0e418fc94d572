/*
 * Pins the integer arithmetic that turns zone rectangles into the bright zones, dark region and
 * outlines of the focus overlay. Inset, Rescale, Scaled and Bounded are checked alone, also at the
 * ends of the int range. Compute is then given an Input holding the overlay's size and what to
 * show, and its resulting shape is checked as a whole.
 */
#include "Tutorials/Focus/TutoFocusGeometry.h"

#include <gtest/gtest.h>

namespace
{
namespace Geo = Quarvin::JuceQuarvinLib::Tutorials::FocusGeometry;
using R = juce::Rectangle<int>;

TEST(FocusGeometry, ZonesStayFourPixelsInsideTheOverlay)
{
    // Edges are clamped to 4..796 and 4..596, the zone is not shifted: 0..100 becomes 4..100, so
    // the width drops to 96, and 790..800 becomes 790..796, width 6.
    const std::vector<std::pair<R, R>> cases = {
        {{0, 0, 100, 50}, {4, 4, 96, 46}},
        {{0, 0, 800, 600}, {4, 4, 792, 592}},
        {{100, 100, 50, 50}, {100, 100, 50, 50}},
        {{790, 590, 10, 10}, {790, 590, 6, 6}},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(Geo::Inset(in, 800, 600), out) << in.toString();
}

TEST(FocusGeometry, ScaleChangesHoldTheZoneAndStepsTruncate)
{
    // Here 21 * 1.5 = 31.5 comes out as 32, while Scaled cuts 12.5 down to 12 and 26.25 to 26.
    EXPECT_EQ(Geo::Rescale({10, 10, 21, 21}, 1.5), R(15, 15, 32, 32));
    EXPECT_EQ(Geo::Rescale({10, 10, 21, 21}, 1.0), R(10, 10, 21, 21));
    EXPECT_EQ(Geo::Scaled(10, 20, 30, 40, 1.5f), R(15, 30, 45, 60));
    EXPECT_EQ(Geo::Scaled(10, 10, 21, 21, 1.25f), R(12, 12, 26, 26));
    // Far-off coordinates saturate instead of wrapping.
    EXPECT_EQ(Geo::Rescale({2000000000, 0, 10, 10}, 4.0).getX(), std::numeric_limits<int>::max());
}

// Coordinates at the ends of the int range are summed wide and kept within
// 2^24 of the origin, where the overlay's own sums stay in range.
TEST(FocusGeometry, FarRectanglesAreBoundedBeforeAnySum)
{
    constexpr int max = std::numeric_limits<int>::max();
    constexpr int min = std::numeric_limits<int>::min();
    constexpr int far = 1 << 24;
    // Each edge is clamped, then the size is taken anew. In the last case the right edge is min +
    // max = -1 and the left one becomes -far, which leaves a width of far - 1.
    const std::vector<std::pair<R, R>> bounded = {
        {{10, 20, 30, 40}, {10, 20, 30, 40}},
        {{10, 10, max, max}, {10, 10, far - 10, far - 10}},
        {{max, max, max, max}, {far, far, 0, 0}},
        {{min, min, max, max}, {-far, -far, far - 1, far - 1}},
    };
    for (const auto& [in, out] : bounded)
        EXPECT_EQ(Geo::Bounded(in), out) << in.toString();
    EXPECT_EQ(Geo::Scaled(10, 10, max, max, 1.0f), R(10, 10, far - 10, far - 10));
    // The inset itself sums wide: what it cannot hold is left empty, not wrapped.
    EXPECT_EQ(Geo::Inset({max - 1, 0, max, 10}, 800, 600), R(max - 1, 4, max - 4, 6));
    // The right edge, min + 10, lies far left of the inset's 4, so no width remains.
    EXPECT_TRUE(Geo::Inset({min, 0, 10, 10}, 800, 600).isEmpty());
}

TEST(FocusGeometry, NothingToShowDarkensEverything)
{
    Geo::Input input;
    input.width = 800;
    input.height = 600;
    const auto shape = Geo::Compute(input);
    EXPECT_TRUE(shape.zones.isEmpty());
    EXPECT_EQ(shape.dark.getBounds(), R(0, 0, 800, 600));
    EXPECT_TRUE(shape.outline.empty());
}

TEST(FocusGeometry, IslandsGetOneOutlineEach)
{
    Geo::Input input;
    input.width = 800;
    input.height = 600;
    // These two share the edge x = 150 from y = 120 to 150 and so count as one island; the next
    // pair lies apart and gives two.
    input.zoneRects = {{100, 100, 50, 50}, {150, 120, 50, 50}};
    auto shape = Geo::Compute(input);
    EXPECT_EQ(shape.outline.size(), 1u);
    input.zoneRects = {{100, 100, 50, 50}, {300, 300, 50, 50}};
    shape = Geo::Compute(input);
    ASSERT_EQ(shape.outline.size(), 2u);
    for (const auto& r : shape.zones)
        EXPECT_FALSE(shape.dark.intersectsRectangle(r));
    // The outline runs along the zone: its points lie on the zone's border band.
    for (const auto& p : shape.outline[0])
        EXPECT_TRUE(R(99, 99, 52, 52).contains(p.toInt()) || R(299, 299, 52, 52).contains(p.toInt()))
            << p.toString();
}

TEST(FocusGeometry, ScrollingMovesFreeZonesButNotComponents)
{
    Geo::Input input;
    input.width = 800;
    input.height = 600;
    input.zoneRects = {{100, 300, 50, 50}};
    input.components = {{400, 300, 50, 50}};
    // Zone rectangles are in content coordinates, so 300 - 100 puts the zone at y = 200. Component
    // rectangles already say where the component shows and stay at 300.
    input.scroll = 100;
    input.sidePanel = R(700, 0, 100, 600);
    const auto shape = Geo::Compute(input);
    EXPECT_TRUE(shape.zones.containsRectangle(R(100, 200, 50, 50)));
    EXPECT_TRUE(shape.zones.containsRectangle(R(400, 300, 50, 50)));
    EXPECT_FALSE(shape.dark.intersectsRectangle(R(700, 0, 100, 600)));
    // The side panel is not outlined.
    EXPECT_EQ(shape.outline.size(), 2u);
}

}  // namespace
