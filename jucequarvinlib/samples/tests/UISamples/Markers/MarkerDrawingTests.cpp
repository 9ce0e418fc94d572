// The shapes the marker overlay fills, in order, for both drawing paths.
#include "UISamples/Markers/MarkerDrawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace Quarvin::JuceQuarvinLib::Samples;

// Used both as an unusable scale and as a playback position that cannot be drawn.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct SLineWidthCase
{
    float renderScale;
    float globalScale;
    float expected;
};

class MarkerLineWidthTable : public ::testing::TestWithParam<SLineWidthCase>
{
};

TEST_P(MarkerLineWidthTable, IsTheWiderOfOneDevicePixelAndTwiceTheGlobalScale)
{
    const auto c = GetParam();
    EXPECT_FLOAT_EQ(MarkerLineWidth(c.renderScale, c.globalScale), c.expected);
}

// The width is max(1 / renderScale, 2 x globalScale). Scales 2 and 1.5 give max(0.5, 3) = 3,
// scales 0.25 and 0.25 give max(4, 0.5) = 4, and scales 2 and 0.2 give max(0.5, 0.4) = 0.5.
INSTANTIATE_TEST_SUITE_P(Scales, MarkerLineWidthTable,
                         ::testing::Values(SLineWidthCase{1.0f, 1.0f, 2.0f}, SLineWidthCase{2.0f, 1.5f, 3.0f},
                                           // A small view on a coarse display: one device pixel wins.
                                           SLineWidthCase{0.25f, 0.25f, 4.0f}, SLineWidthCase{2.0f, 0.2f, 0.5f},
                                           // Unusable scales count as 1.
                                           SLineWidthCase{0.0f, kNaN, 2.0f},
                                           SLineWidthCase{std::numeric_limits<float>::infinity(), -1.0f, 2.0f}));

// The base scene for the tests below. With the whole sample across 200 px the markers fall on
// round pixels: start 50, end 150, loop start 80 and loop end 120.
SMarkerScene Scene()
{
    SMarkerScene scene;
    scene.view.drawingWidth = 200.0f;
    scene.view.height = 100.0f;
    scene.view.ratio = 0.2f;
    scene.width = 200.0f;
    scene.height = 100.0f;
    scene.lineWidth = 2.0f;
    scene.positions.at = {0.25f, 0.75f, 0.4f, 0.6f};
    scene.sampleColour = juce::Colour(0xFFFF0000u);
    scene.loopColour = juce::Colour(0xFF00FF00u);
    scene.loopActive = true;
    return scene;
}

void ExpectAt(juce::Point<float> p, float x, float y)
{
    EXPECT_NEAR(p.x, x, 1e-3f);
    EXPECT_NEAR(p.y, y, 1e-3f);
}

std::vector<SMarkerPrimitive> Draw(const SMarkerScene& scene)
{
    std::vector<SMarkerPrimitive> out;
    BuildMarkerDrawing(scene, out);
    return out;
}

TEST(MarkerDrawing, ShadesOutsideThenDrawsEachMarkerLineAndHandleInOrder)
{
    const auto out = Draw(Scene());
    // Two shades, then a line and a handle for each of the four markers: 2 + 4 x 2 = 10.
    ASSERT_EQ(out.size(), 10u);
    // Default shade: light grey at alpha 0x33.
    EXPECT_EQ(out[0].colour.getARGB(), 0x33D3D3D3u);
    ExpectAt(out[0].p[0], 0.0f, 0.0f);
    // Corners 0 and 2 of a four-cornered shape lie opposite each other, so these two give the
    // whole rectangle. The left shade ends at the start marker, 0.25 x 200 = 50.
    ExpectAt(out[0].p[2], 50.0f, 100.0f);
    ExpectAt(out[1].p[0], 150.0f, 0.0f);
    ExpectAt(out[1].p[2], 200.0f, 100.0f);
    const float xs[4] = {50.0f, 150.0f, 80.0f, 120.0f};
    for (std::size_t i = 0; i < 4; ++i)
    {
        // Lines sit at 2, 4, 6 and 8 with their handles right after them. The order is start, end,
        // loop start, loop end, so the first two pairs have the sample colour and the others the
        // loop colour.
        const SMarkerPrimitive& line = out[2 + 2 * i];
        const SMarkerPrimitive& handle = out[3 + 2 * i];
        ASSERT_EQ(line.corners, 4);
        ExpectAt(line.p[0], xs[i] - 1.0f, 0.0f);
        ExpectAt(line.p[2], xs[i] + 1.0f, 100.0f);
        ASSERT_EQ(handle.corners, 3);
        EXPECT_NEAR(handle.p[0].x, xs[i], 1e-3f) << i;
        EXPECT_EQ(handle.colour, line.colour) << i;
        EXPECT_EQ(line.colour.getARGB(), i < 2 ? 0xFFFF0000u : 0xFF00FF00u) << i;
    }
}

TEST(MarkerDrawing, ForegroundShadesAndZoomedOutMarkersLeaveNoInvertedShapes)
{
    auto scene = Scene();
    scene.foreground = juce::Colour(0x80FFFF00u);
    // Window 0.3..0.5: the start is left of it, the end right of it.
    scene.view.zoomStart = 0.3f;
    // The window now shows 0.2 of the sample in 200 px, which is 1000 px per unit: the start lands
    // at -50 and the end at 450. The left shade would run from 0 back to -50 and the right one
    // from 450 back to 200, so both have to be left out.
    scene.view.zoomWidth = 0.2f;
    scene.loopFillColour = juce::Colour(0x660000FFu);
    scene.bottomLine = true;
    const auto out = Draw(scene);
    for (const auto& shape : out)
        if (shape.corners == 4)
        {
            // Triangles are passed over because their corners have no such order.
            EXPECT_LT(shape.p[0].x, shape.p[2].x);
            EXPECT_LT(shape.p[0].y, shape.p[2].y);
        }
    // No outside shade is visible; the loop fill runs from the loop start on.
    ASSERT_GE(out.size(), 1u);
    EXPECT_EQ(out[0].colour.getARGB(), 0x660000FFu);
    // (0.4 - 0.3) / 0.2 x 200 = 100.
    EXPECT_NEAR(out[0].p[0].x, 100.0f, 1e-3f);
    // Bottom line across the window, lw high.
    ExpectAt(out.back().p[0], -50.0f, 98.0f);
    // The line runs from start to end without being cut to the window, and it comes last in the
    // list.
    ExpectAt(out.back().p[2], 450.0f, 100.0f);
}

struct SLoopCase
{
    const char* name;
    bool active;
    bool hideWhenOff;
    // 11 is two shades, the loop fill and eight marker shapes; hiding the loop removes the fill
    // and four shapes, which leaves 6.
    std::size_t shapes;  // with a loop fill colour set
    uint8_t loopAlpha;   // 0: loop markers absent
};

class MarkerLoopVisibility : public ::testing::TestWithParam<SLoopCase>
{
};

TEST_P(MarkerLoopVisibility, FollowsTheLoopSwitch)
{
    const auto c = GetParam();
    auto scene = Scene();
    scene.loopActive = c.active;
    scene.hideLoopWhenOff = c.hideWhenOff;
    scene.loopFillColour = juce::Colour(0x660000FFu);
    const auto out = Draw(scene);
    ASSERT_EQ(out.size(), c.shapes);
    if (c.loopAlpha != 0)
    {
        // The fill follows the two shades and keeps its own colour when the loop is off; the fade
        // applies to the markers.
        EXPECT_EQ(out[2].colour.getARGB(), 0x660000FFu);
        EXPECT_EQ(out.back().colour.getAlpha(), c.loopAlpha);
        EXPECT_EQ(out.back().colour.getGreen(), 0xFF);
    }
    else
        EXPECT_EQ(out.back().colour.getARGB(), 0xFFFF0000u);
}

// A faded loop marker has 0.4 of full alpha: 0.4 x 255 = 102 = 0x66.
INSTANTIATE_TEST_SUITE_P(Cases, MarkerLoopVisibility,
                         ::testing::Values(SLoopCase{"On", true, false, 11, 0xFF},
                                           SLoopCase{"OffShownFaded", false, false, 11, 0x66},
                                           SLoopCase{"OnWhileHidingWhenOff", true, true, 11, 0xFF},
                                           SLoopCase{"OffHidden", false, true, 6, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MarkerDrawing, HoverTuneAndPlaybackLines)
{
    auto scene = Scene();
    scene.fillOutside = false;
    scene.hover = EMarker::kEnd;
    scene.tuneShown = true;
    scene.tune = 0.5f;
    scene.feedback = 0.3f;
    auto out = Draw(scene);
    // Without shades the markers take places 0 to 7, so the end is at 2 and 3 and the loop end at
    // 6 and 7. The tune line follows at 8 and the playback line at 9.
    ASSERT_EQ(out.size(), 10u);
    // No hover colour: halfway to white.
    const juce::Colour lighter = juce::Colour(0xFFFF0000u).interpolatedWith(juce::Colours::white, 0.5f);
    // Checks the expected colour itself, so that the comparisons below are not made against an
    // unchanged red.
    EXPECT_NEAR(lighter.getGreen(), 128, 1);
    EXPECT_EQ(out[2].colour, lighter);
    EXPECT_EQ(out[3].colour, lighter);
    EXPECT_EQ(out[8].colour, juce::Colours::white.withAlpha(0.4f));
    EXPECT_NEAR(out[8].p[0].x, 99.0f, 1e-3f);
    EXPECT_EQ(out[9].colour, juce::Colour(0xFFFF0000u).withAlpha(0.8f));
    EXPECT_NEAR(out[9].p[0].x, 59.0f, 1e-3f);

    // A hover colour wins; a faded loop marker keeps the fade when hovered.
    scene.hoverColour = juce::Colour(0xFF0000FFu);
    scene.loopActive = false;
    scene.hover = EMarker::kLoopEnd;
    out = Draw(scene);
    EXPECT_EQ(out[6].colour.getARGB(), 0x660000FFu);
    // Playback at either end, or not a number, is not drawn.
    for (const float feedback : {0.0f, 1.0f, kNaN})
    {
        scene.feedback = feedback;
        // With the tune line off as well, a count of 8 means that just the marker shapes are left.
        scene.tuneShown = false;
        EXPECT_EQ(Draw(scene).size(), 8u) << feedback;
    }
}

}  // namespace
