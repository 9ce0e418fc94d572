// The markers drawn through a real OpenGL context (Mesa under Xvfb) look like
// the software drawing: lines, handles, loop fill and shading.
#include "UISamples/SamplesTestSupport.h"

#include "OpenGL/GLTestHost.h"
#include "UISamples/Markers/SampleMarker.h"

#include <gtest/gtest.h>
#include <juce_opengl/juce_opengl.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using namespace SampleViewsTests;
using namespace juce::gl;
using Samples::EMarker;
using Samples::SampleMarker;

// The image, the OpenGL host and the pixel buffer share this size, so one pair of coordinates
// means the same pixel in both drawings.
constexpr int kWidth = 200;
constexpr int kHeight = 100;

struct SGLCase
{
    const char* name;
    float start, end, loopStart, loopEnd;
    bool loopOn;
    double zoomWidth, zoomStart;
    float hoverX, hoverY;  // a point to hover, or negative for none
};

class MarkerOpenGL : public ::testing::TestWithParam<SGLCase>
{
};

// Draws one marker state by both paths and compares the pictures pixel by pixel, then checks the
// width of the marker lines on its own.
TEST_P(MarkerOpenGL, MatchesTheSoftwareDrawing)
{
    const auto c = GetParam();
    BuiltInterface ui;
    ASSERT_TRUE(ui.Build("samplemarker_gl_gui.xml")) << ui.builder.GetLastError();
    auto* markers = ui.Find<SampleMarker>("Markers");
    ASSERT_NE(markers, nullptr);
    ASSERT_TRUE(markers->IsOpenGLRendered());
    auto& generator = ui.builder.generator;
    // Outer markers first so the inner ones are not held back.
    generator.Change(2, c.end);
    generator.Change(4, c.loopEnd);
    generator.Change(3, c.loopStart);
    generator.Change(1, c.start);
    generator.Change(5, c.loopOn ? 1.0f : 0.0f);
    generator.Change(6, 0.45f);
    generator.Change(7, 0.55f);
    markers->SetZoom(c.zoomWidth, c.zoomStart);
    if (c.hoverX >= 0.0f)
        markers->HoverAt(c.hoverX, c.hoverY);
    // Confirms that the order of the changes above worked and no marker was pushed away from the
    // position asked for.
    ASSERT_FLOAT_EQ(markers->GetPosition(EMarker::kLoopStart), c.loopStart);

    juce::Image software(juce::Image::ARGB, kWidth, kHeight, true);
    {
        juce::Graphics g(software);
        g.fillAll(juce::Colours::black);
        markers->PaintMarkers(g);
    }
    // Four bytes per pixel, 200 x 100 x 4 = 80000. glReadPixels does not check the size of the
    // buffer it fills.
    std::vector<GLubyte> pixels(std::size_t(kWidth * kHeight * 4));
    JuceTestSupport::GLTestHost host(kWidth, kHeight, false);
    // OpenGL calls need a current context, so drawing and reading back both happen inside Run.
    ASSERT_TRUE(host.Run([&] {
        markers->RenderOpenGLWithinParentContext();
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }));

    const auto glAt = [&](int x, int y, int channel) {
        // OpenGL delivers the bottom row first, so y = 0 at the top is row 99 of the buffer.
        return int(pixels[std::size_t(((kHeight - 1 - y) * kWidth + x) * 4 + channel)]);
    };
    const auto swAt = [&](int x, int y, int channel) {
        const juce::Colour c = software.getPixelAt(x, y);
        return int(channel == 0 ? c.getRed() : channel == 1 ? c.getGreen() : c.getBlue());
    };
    // A pixel agrees when it lies within the range of the other drawing's
    // 3 x 3 neighbourhood: exact inside shapes, and on anti-aliased edges
    // somewhere between the two sides.
    const auto within = [](const auto& value, const auto& other, int x, int y, int channel) {
        // Starts as an inverted range, so the first neighbour sets both ends.
        int low = 255, high = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
            {
                // At the border the neighbourhood repeats the edge pixels instead of reading
                // outside the picture.
                const int nx = std::clamp(x + dx, 0, kWidth - 1), ny = std::clamp(y + dy, 0, kHeight - 1);
                low = std::min(low, other(nx, ny, channel));
                high = std::max(high, other(nx, ny, channel));
            }
        const int v = value(x, y, channel);
        // Six levels of slack for rounding in blending.
        return v >= low - 6 && v <= high + 6;
    };
    int lit = 0, differing = 0;
    std::string firstDifference;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            bool same = true;
            // Both directions are needed. If OpenGL left out a thin line, its black pixels would
            // still fit the software range around them; the reverse check finds the line's pixels
            // outside the all-black range.
            for (int channel = 0; channel < 3; ++channel)
                same = same && within(glAt, swAt, x, y, channel) && within(swAt, glAt, x, y, channel);
            differing += same ? 0 : 1;
            lit += glAt(x, y, 0) + glAt(x, y, 1) + glAt(x, y, 2) > 40 ? 1 : 0;
            if (!same && firstDifference.empty())
                firstDifference = std::to_string(x) + "," + std::to_string(y);
        }
    // Two black pictures would agree perfectly, so at least a tenth of the 20000 pixels must be
    // lit.
    EXPECT_GT(lit, kWidth * kHeight / 10);
    EXPECT_LE(differing, 10) << "first at " << firstDifference;

    // Marker lines are lw = 2 pixels wide in both, centred on the marker.
    const auto column = [&](int x) {
        const GLubyte* gl = &pixels[std::size_t(((kHeight - 1 - kHeight / 2) * kWidth + x) * 4)];
        return juce::Colour(gl[0], gl[1], gl[2]);
    };
    // Pixel position of a marker in the zoomed window. In the second scene the end is at (0.7 -
    // 0.25) x 200 / 0.5 = 180, and the start at -60 is skipped below.
    const auto X = [&](float p) { return (double(p) - c.zoomStart) * kWidth / c.zoomWidth; };
    for (const float p : {c.start, c.end})
    {
        const double x = std::round(X(p));
        if (x < 2.0 || x > kWidth - 2.0)
            continue;
        // A line centred on x = 160 covers columns 159 and 160, and column 162 must be clear of
        // it.
        EXPECT_GT(column(int(std::floor(x))).getRed(), 200) << p;
        EXPECT_GT(column(int(std::floor(x)) - 1).getRed(), 200) << p;
        EXPECT_LT(column(int(std::floor(x)) + 2).getRed(), 200) << p;
        EXPECT_NEAR(software.getPixelAt(int(std::floor(x)), kHeight / 2).getRed(), column(int(std::floor(x))).getRed(),
                    6);
    }
}

// In the second scene the hover point 179, 5 lies one pixel from the end line at 180.
INSTANTIATE_TEST_SUITE_P(
    Scenes, MarkerOpenGL,
    ::testing::Values(SGLCase{"LoopOnWholeSample", 0.2f, 0.8f, 0.35f, 0.6f, true, 1.0, 0.0, -1.0f, -1.0f},
                      // Zoomed in past the start, the loop off (faded), the end hovered.
                      SGLCase{"ZoomedLoopOffHovered", 0.1f, 0.7f, 0.3f, 0.5f, false, 0.5, 0.25, 179.0f, 5.0f}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
