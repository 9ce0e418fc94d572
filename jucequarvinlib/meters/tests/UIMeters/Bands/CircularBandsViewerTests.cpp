// The circular bands viewer: band angles, radii and the glow strength as
// pure maths, the band count read from the interface file, a curve rebuilt
// only after a change, and the glow and outline read back from OpenGL.
#include "UIMeters/Bands/CircularBandsViewer.h"
#include "UIMeters/RegisterUIMeters.h"

#include "MetersTestSupport.h"
#include "OpenGL/GLTestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace
{
using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::Meters;
using DeclarativeUI::SmartComponent;
using Geometry = CircularBandsGeometry;

TEST(CircularBandsGeometry, BandMiddlesSitHalfABandFromStraightDown)
{
    // Four bands are 90 degrees wide, so their middles lie at 45, 135, 225 and 315 degrees.
    const auto angles = Geometry::BandAngles(4);
    ASSERT_EQ(angles.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(angles[i] * 180.0f / juce::MathConstants<float>::pi, 45.0f + 90.0f * float(i), 1e-4f);
    // Band 0 of four at 45 degrees: down and to the right (y grows upwards).
    const auto segments = Geometry::Segments(angles, {1.0f, 1.0f, 1.0f, 1.0f}, 200.0f, 100.0f);
    EXPECT_GT(segments[0].start.x, 100.0f);
    EXPECT_LT(segments[0].start.y, 50.0f);
}

struct LevelCase
{
    // Given to all six bands alike, so the expected curve has the same radius at each band.
    float value;
    float radiusShare;  // of min(w, h)
    float level;
    float eased;
    int rimAlpha;
    // Both alphas grow with the eased value: 0.9921875 * 204 is about 202.4 and gives 202 at the
    // rim, while full strength gives 204 there and 26 in the centre.
    int centreAlpha;
};

class CircularBandsLevels : public ::testing::TestWithParam<LevelCase>
{
};

TEST_P(CircularBandsLevels, RadiusAndGlowFollowTheValues)
{
    const LevelCase c = GetParam();
    const std::vector<float> values(6, c.value);
    // The area is deliberately not square: the centre is (150, 100), and the radius has to follow
    // the shorter side, 200.
    const auto segments = Geometry::Segments(Geometry::BandAngles(6), values, 300.0f, 200.0f);
    ASSERT_EQ(segments.size(), 6u);
    for (const auto& s : segments)
    {
        EXPECT_NEAR(s.start.getDistanceFrom({150.0f, 100.0f}), c.radiusShare * 200.0f, 1e-3f);
        // The curve must be closed without gaps: each segment ends exactly where the next begins,
        // and the last returns to the first. Looping by reference is what makes the address
        // comparison valid.
        EXPECT_EQ(s.end, (&s == &segments.back() ? segments.front() : *(&s + 1)).start);
    }
    EXPECT_NEAR(Geometry::Level(values), c.level, 1e-6f);
    EXPECT_NEAR(Geometry::Eased(Geometry::Level(values)), c.eased, 1e-6f);
    EXPECT_EQ(Geometry::RimColour(0xFF20C0FFu, c.eased).getAlpha(), c.rimAlpha);
    EXPECT_EQ(Geometry::CentreColour(0xFF20C0FFu, c.eased).getAlpha(), c.centreAlpha);
}

// The radius shares lie on a straight line from 0.035 to 0.46, so 0.5 gives 0.035 + 0.425 * 0.5 =
// 0.2475.
INSTANTIATE_TEST_SUITE_P(Values, CircularBandsLevels,
                         ::testing::Values(LevelCase{0.0f, 0.035f, 0.0f, 0.0f, 0, 0},
                                           LevelCase{1.0f, 0.46f, 1.0f, 1.0f, 204, 26},
                                           LevelCase{0.5f, 0.2475f, 0.875f, 0.9921875f, 202, 25},
                                           // Out of range values are clamped.
                                           LevelCase{7.0f, 0.46f, 1.0f, 1.0f, 204, 26}));

struct CountCase
{
    // Kept as text because it goes into the interface file as written, fractions and signs
    // included.
    const char* count;
    std::size_t bands;  // 0: refused
};

class CircularBandsCount : public ::testing::TestWithParam<CountCase>
{
};

TEST_P(CircularBandsCount, AtLeastFourBandsTruncated)
{
    // Resources and widget types are set up before the build, which has to know the
    // circular-bands-view element.
    JuceTestSupport::UseRepoResources();
    RegisterUIMeters();
    // The process id keeps test processes running side by side from overwriting each other's file.
    const auto file = std::filesystem::temp_directory_path() / ("bands_count_" + std::to_string(::getpid()) + ".xml");
    std::ofstream(file) << "<rootnode><components x=\"0\" y=\"0\" w=\"200\" h=\"200\">"
                        << "<circular-bands-view title=\"Count\" x=\"0\" y=\"0\" w=\"100\" h=\"100\" nb-bands=\""
                        << GetParam().count << "\"><multiple_params param=\"20\"/></circular-bands-view></components></rootnode>";
    SmartComponent root{"View Component"};
    MetersTests::FakeBuilder builder{&root};
    const bool built = builder.BuildUI(file.string(), "", false);
    // Removed before the first check, so a failing assertion leaves no file behind.
    std::filesystem::remove(file);
    auto* viewer = dynamic_cast<CircularBandsViewer*>(builder.FindWidget("Count"));
    if (GetParam().bands == 0)
    {
        // A refusal may show as a failed build or as a missing widget; either passes, but the
        // error must name the widget's title.
        EXPECT_FALSE(built && viewer);
        EXPECT_NE(builder.GetLastError().find("Count: You must have at least 4 bands"), std::string::npos)
            << builder.GetLastError();
        return;
    }
    ASSERT_NE(viewer, nullptr) << builder.GetLastError();
    EXPECT_EQ(viewer->GetBandCount(), GetParam().bands);
    // The file names no colour, so this is the default, opaque red.
    EXPECT_EQ(viewer->GetCurveColour(), 0xFFFF0000u);
}

// 6.9 is cut to 6 rather than rounded to 7, and 3 and -2 fall below the minimum of four.
INSTANTIATE_TEST_SUITE_P(Counts, CircularBandsCount,
                         ::testing::Values(CountCase{"3", 0}, CountCase{"4", 4}, CountCase{"6.9", 6},
                                           CountCase{"-2", 0}));

juce::Colour ReadPixel(int x, int y)
{
    // OpenGL counts y from the bottom, and the read needs the context to be current, so this is
    // called from within the host's Run.
    GLubyte rgba[4] = {};
    juce::gl::glReadPixels(x, y, 1, 1, juce::gl::GL_RGBA, juce::gl::GL_UNSIGNED_BYTE, rgba);
    return juce::Colour(rgba[0], rgba[1], rgba[2], rgba[3]);
}

TEST(CircularBandsViewerGL, FullBandsGlowBrightestAtTheRimInsideAnOpaqueOutline)
{
    JuceTestSupport::UseRepoResources();
    RegisterUIMeters();
    SmartComponent root{"View Component"};
    MetersTests::FakeBuilder builder{&root};
    // Set before the build, so the four bands start at full value.
    for (uint32_t id = 20; id < 24; ++id)
        builder.generator.params[id].value = 1.0f;
    ASSERT_TRUE(builder.BuildUI(MetersTests::kData + "bands_gui.xml", "", false)) << builder.GetLastError();
    auto* viewer = dynamic_cast<CircularBandsViewer*>(builder.FindWidget("Bands"));
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->IsOpenGLRendered());
    EXPECT_EQ(viewer->GetCurveColour(), 0xFF20C0FFu);
    // A new viewer starts out dirty; the curve is made on the first RebuildIfDirty.
    EXPECT_TRUE(viewer->IsDirty());
    viewer->RebuildIfDirty();
    const auto strip = viewer->GetCurveStrip();
    EXPECT_FLOAT_EQ(viewer->GetLevel(), 1.0f);
    // Nothing changed: the strip is kept; a value change marks it again.
    viewer->RebuildIfDirty();
    EXPECT_EQ(viewer->GetCurveStrip(), strip);
    builder.generator.Change(21, 0.5f);
    EXPECT_TRUE(viewer->IsDirty());
    // Back to full value, because the pixel positions below rely on all four bands having the same
    // radius.
    builder.generator.Change(21, 1.0f);

    // Radius 0.46 x 200 = 92 around (100, 100); the glow reaches 100 px.
    JuceTestSupport::GLTestHost host(200, 200, true);
    juce::Colour centre, inside, outline, outside;
    // Pixels are read while the context is active and checked after Run has returned.
    ASSERT_TRUE(host.Run([&] {
        using namespace juce::gl;
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        // The viewer draws with partial alpha, so the expected colours hold only with blending on
        // over the opaque black just cleared.
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        viewer->RenderOpenGLWithinParentContext();
        centre = ReadPixel(100, 100);
        // 85 pixels from the centre lies inside the outline, which is expected at 92.
        inside = ReadPixel(100, 100 - 85);
        outline = ReadPixel(100, 100 - 92);
        outside = ReadPixel(3, 3);
    }));
    // Over black: the blue channel is 255 x alpha.
    EXPECT_NEAR(centre.getBlue(), 26, 3) << centre.toString();
    // The alpha rises evenly from 26 in the centre to 204 at 100 pixels, so 85 pixels out it is 26
    // + 151 = 177.
    EXPECT_NEAR(inside.getBlue(), 26 + (204 - 26) * 85 / 100, 8) << inside.toString();
    EXPECT_GT(outline.getBlue(), 240) << outline.toString();
    // Pixel (3, 3) is about 137 pixels from the centre, beyond the glow's reach of 100.
    EXPECT_EQ(outside.getBlue(), 0) << outside.toString();
}

}  // namespace
