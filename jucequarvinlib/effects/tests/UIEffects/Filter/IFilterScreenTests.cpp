// What the filter screen base draws through OpenGL, read back from a test
// window: the fill's fade, the stencil left clear, the blurred glow through
// the render context's programs, and the dark edges.
#include "UIEffects/Filter/MultiModeBiquadScreen.h"
#include "UIEffects/RegisterUIEffects.h"

#include "EffectsGLSupport.h"
#include "EffectsTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>

namespace
{
using namespace Quarvin::JuceQuarvinLib;
using Quarvin::JuceQuarvinLib::Effects::IFilterScreen;
using EffectsTests::ReadPixel;

constexpr int kW = 200, kH = 100;

class FilterScreenDrawn : public ::testing::Test
{
public:
    void SetUp() override
    {
        JuceTestSupport::UseRepoResources();
        Effects::RegisterUIEffects();
        // A 12 dB low pass near 630 Hz: flat at 0 dB (57 % up) on the left.
        for (uint32_t id : {1u, 2u})
        {
            builder.Exponential(id, 6.907755f, 20.0f, 20000.0f);
            builder.generator.params[id].value = 0.5f;
        }
        builder.generator.params[3].value = 0.0f;
    }
    void TearDown() override
    {
        if (screen)
            host.Run([&] {
                screen->OpenGLContextClosing();
                root.context.DeleteShaderPrograms();
            });
        for (const std::string& path : files)
            std::remove(path.c_str());
    }
    IFilterScreen* Build(const std::string& attributes)
    {
        const std::string path = ::testing::TempDir() + "/filterdrawn-" + std::to_string(::getpid()) + "-" +
                                 std::to_string(files.size()) + "_gui.xml";
        files.push_back(path);
        std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rootnode><components x=\"0\" y=\"0\" "
                               "w=\"600\" h=\"300\"><multimode-filter-screen title=\"Filter\" x=\"0\" y=\"0\" w=\"200\" "
                               "h=\"100\" mode=\"eLP12\" fg-color=\"FFFFFFFF\" bg-color=\"FF000000\" "
                            << attributes
                            << "><multiple_params param=\"1\" title=\"Cutoff\"/><multiple_params param=\"2\" "
                               "title=\"Cutoff_Cont\"/><multiple_params param=\"3\" title=\"Resonance\"/>"
                               "</multimode-filter-screen></components></rootnode>\n";
        builder.BuildUI(path, "", false);
        screen = dynamic_cast<IFilterScreen*>(builder.FindWidget("Filter"));
        if (screen)
        {
            screen->setSize(kW, kH);
            screen->UpdateAfterChildrenLoading();
            screen->UpdateLayout();
            root.context.SetContext(&host.mContext);
        }
        return screen;
    }
    // One frame of the screen, then probe reads it back.
    void Draw(const std::function<void()>& probe)
    {
        ASSERT_TRUE(host.Run([&] {
            screen->RenderOpenGLWithinParentContext();
            probe();
        }));
    }
    // The curve's row on the flat left side (near 0 dB, 57 % up).
    int CurveRow()
    {
        const float y = screen->Curve()[80].y;
        EXPECT_NEAR(y, kH * 80.0f / 140.0f, 5.0f);
        return int(std::lround(y));
    }
    // Fill alpha 0.4 at the top falling to 0 at 15 % of the height, white over black.
    static float FillRed(int y) { return 255.0f * 0.4f * ((float(y) + 0.5f) / kH - 0.15f) / 0.85f; }

    EffectsTests::RenderContextRoot root;
    EffectsTests::FakeBuilder builder{&root};
    JuceTestSupport::GLTestHost host{kW, kH, true};
    IFilterScreen* screen = nullptr;
    std::vector<std::string> files;
};

TEST_F(FilterScreenDrawn, TheFillFadesFromFortyPercentAtTheTopAndLeavesTheStencilClear)
{
    ASSERT_NE(Build("draw-glow=\"0\" draw-shadows=\"0\""), nullptr);
    const int curve = CurveRow();
    juce::Colour inside, low, above;
    int stencil = -1;
    Draw([&] {
        inside = ReadPixel(40, curve - 10);
        low = ReadPixel(40, 8);
        above = ReadPixel(40, curve + 20);
        // Inside the outline but under the fill's quad: only the clear resets it.
        stencil = EffectsTests::ReadStencil(40, 8);
    });
    EXPECT_NEAR(inside.getRed(), FillRed(curve - 10), 3.0f) << inside.toString();
    EXPECT_EQ(low.getRed(), 0) << "nothing is filled below 15 % of the height";
    EXPECT_EQ(above.getRed(), 0) << "nor above the curve";
    EXPECT_EQ(stencil, 0) << "the fill clears the stencil behind it";
    EXPECT_FALSE(screen->HasGlowFrameBuffers());
}

TEST_F(FilterScreenDrawn, TheGlowIsTheCurveBlurredThroughTheRenderContextsPrograms)
{
    ASSERT_NE(Build("draw-shadows=\"0\""), nullptr);
    const int curve = CurveRow();
    juce::Colour nearCurve, far;
    bool buffers = false;
    Draw([&] {
        nearCurve = ReadPixel(40, curve + 8);
        far = ReadPixel(40, curve + 30);
        buffers = screen->HasGlowFrameBuffers();
    });
    EXPECT_TRUE(buffers);
    // Above the stroke, outside the fill: a Gaussian of sigma 8 reaches 8
    // pixels out (about 12 % of the stroke's light), not 30.
    EXPECT_GT(nearCurve.getRed(), 15) << nearCurve.toString();
    EXPECT_LT(nearCurve.getRed(), 80) << nearCurve.toString();
    EXPECT_LE(far.getRed(), 2) << far.toString();
    EXPECT_EQ(root.context.GetCurrentProgram(), DeclarativeUI::RenderContext::kNoProgram)
        << "the programs are switched off after the glow";
    // A new size drops the buffers at the next frame and makes them again.
    screen->setSize(kW - 10, kH);
    screen->UpdateLayout();
    Draw([&] { buffers = screen->HasGlowFrameBuffers(); });
    EXPECT_TRUE(buffers);
}

TEST_F(FilterScreenDrawn, TheEdgesDarkenTowardsTheBorder)
{
    ASSERT_NE(Build("draw-glow=\"0\""), nullptr);
    const int row = CurveRow() - 10;
    juce::Colour edge, clear;
    Draw([&] {
        edge = ReadPixel(1, row);
        clear = ReadPixel(40, row);
    });
    EXPECT_NEAR(clear.getRed(), FillRed(row), 3.0f) << "30 pixels in, the shadow has faded";
    EXPECT_LT(edge.getRed(), 0.5f * clear.getRed()) << edge.toString();
}

}  // namespace
