// The waveform drawn through a real OpenGL context (Mesa under Xvfb) lands
// where the software drawing puts it.
#include "UISamples/Waveform/SampleWaveformViewer.h"
#include "OpenGL/GLTestHost.h"

#include "Widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>
#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

// The file's own names: its unity batch holds other test files.
namespace WaveformOpenGLTestsLocal
{

namespace
{
using namespace juce::gl;
using Quarvin::JuceQuarvinLib::Samples::SampleWaveformViewer;

constexpr int kWidth = 200;
constexpr int kHeight = 100;


// The first and last row (from the top) of a column where the curve shows.
std::pair<int, int> Extent(const std::function<int(int, int)>& red, int x)
{
    int first = -1, last = -1;
    for (int y = 0; y < kHeight; ++y)
        if (red(x, y) > 100)
        {
            if (first < 0)
                first = y;
            last = y;
        }
    return {first, last};
}

class NoParameters : public Quarvin::JuceQuarvinLib::DeclarativeUI::IParameterControllerGenerator
{
public:
    Quarvin::JuceQuarvinLib::DeclarativeUI::IParameterController* CreateParameterController(
        uint32_t, Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent*,
        Quarvin::JuceQuarvinLib::DeclarativeUI::IViewControlled*) override
    {
        return nullptr;
    }
    void SetParameterControllerId(Quarvin::JuceQuarvinLib::DeclarativeUI::IParameterController*, uint32_t) override {}
};

TEST(WaveformOpenGL, MatchesTheSoftwareDrawing)
{
    NoParameters generator;
    SampleWaveformViewer viewer("Wave", &generator, 0);
    viewer.setBounds(0, 0, kWidth, kHeight);
    // Red curve, black glow: only the curve shows on black.
    viewer.SetColours(juce::Colour(0xFFFF0000u), juce::Colour(0xFF000000u));
    std::vector<float> sine(4000);
    for (std::size_t i = 0; i < sine.size(); ++i)
        sine[i] = float(std::sin(2.0 * M_PI * 3.0 * double(i) / double(sine.size())));
    viewer.SetSamples(std::move(sine), 44100.0);

    juce::Image software(juce::Image::ARGB, kWidth, kHeight, true);
    {
        juce::Graphics g(software);
        g.fillAll(juce::Colours::black);
        viewer.PaintWaveform(g);
    }
    std::vector<GLubyte> pixels(std::size_t(kWidth * kHeight * 4));
    JuceTestSupport::GLTestHost host(kWidth, kHeight, false);
    ASSERT_TRUE(host.Run([&] {
        viewer.RenderOpenGLWithinParentContext();
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }));
    const auto glRed = [&](int x, int y) { return int(pixels[std::size_t(((kHeight - 1 - y) * kWidth + x) * 4)]); };
    const auto swRed = [&](int x, int y) { return int(software.getPixelAt(x, y).getRed()); };
    int compared = 0;
    for (int x = 4; x < kWidth - 4; x += 7)
    {
        const auto gl = Extent(glRed, x);
        const auto sw = Extent(swRed, x);
        ASSERT_GE(sw.first, 0) << x;
        ASSERT_GE(gl.first, 0) << x;
        // The OpenGL strip joins neighbouring columns with slanted segments
        // where the software drawing has bars: a few pixels on steep slopes.
        EXPECT_NEAR(gl.first, sw.first, 5) << x;
        EXPECT_NEAR(gl.second, sw.second, 5) << x;
        ++compared;
    }
    EXPECT_GT(compared, 20);
}

}  // namespace

} // namespace WaveformOpenGLTestsLocal
