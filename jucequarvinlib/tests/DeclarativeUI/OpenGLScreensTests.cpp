// A screen drawn by the root view's OpenGL pass, read back from a real
// window: the component layer leaves its area transparent (what lies below
// it is left out, what lies above it is painted over the pass), the pass
// fills the area with the background it stands on, and without the pass the
// screen paints itself.
#include "DeclarativeUI/OpenGLScreens.h"
#include "DeclarativeUI/RendererChoice.h"
#include "DeclarativeUI/RootViews.h"
#include "OpenGL/RootViewReadBack.h"
#include "basictools/tests/ScopedEnv.h"

#include <juce_opengl/juce_opengl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;

constexpr int kW = 240, kH = 160;
const juce::Colour kPage(0xFFFF0000u), kFrame(0xFF101418u), kAbove(0xFFFFFFFFu);
const juce::Colour kDrawnByPass(0xFF00FF00u), kPainted(0xFF0000FFu);

// Green on its left half through the pass; blue on its right half when it
// paints itself.
class TestScreen : public SmartComponent
{
public:
    TestScreen() : SmartComponent("Screen") { SetOpenGLRendered(true); }
    void RenderOpenGLWithinParentContext() override
    {
        using namespace juce::gl;
        if (!OpenGLScreens::BeginDrawing(*this))
            return;
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0.0, double(getWidth()), 0.0, double(getHeight()), -1.0, 1.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glColor4f(0.0f, 1.0f, 0.0f, 1.0f);
        glRectf(0.0f, 0.0f, 0.5f * float(getWidth()), float(getHeight()));
    }
    void PaintSmartComponent(juce::Graphics& g) override
    {
        if (OpenGLScreens::DrawnByPass(*this))
            return;
        g.setColour(kPainted);
        g.fillRect(getLocalBounds().withTrimmedLeft(getWidth() / 2));
    }
};

// A plain component, as JUCE paints it: no smart painting to rely on.
struct Fill : juce::Component
{
    explicit Fill(juce::Colour colour) : colour(colour) {}
    void paint(juce::Graphics& g) override { g.fillAll(colour); }
    juce::Colour colour;
};

class ScreenInRootView : public ::testing::TestWithParam<float>
{
protected:
    ScreenInRootView()
    {
        root.setSize(kW, kH);
        root.addAndMakeVisible(page);
        page.setBounds(0, 0, kW, kH);
        root.addAndMakeVisible(frame);
        frame.setBounds(20, 20, 160, 100);
        frame.mBackgroundColour = kFrame;
        frame.addAndMakeVisible(screen);
        screen.setBounds(0, 0, 160, 100);
        root.addAndMakeVisible(above);
        above.setBounds(30, 70, 20, 20);
    }

    ViewComp root{"View Component"};
    Fill page{kPage};
    SmartComponent frame{"Frame"};
    TestScreen screen;
    Fill above{kAbove};
    JuceTestSupport::RootViewWindow window{root, kW, kH, Zoom()};

    // The zoom of the parameterised test, 100 % for the others.
    static float Zoom()
    {
        return ::testing::UnitTest::GetInstance()->current_test_info()->value_param() ? GetParam() : 1.0f;
    }
    // A point of the root view in the window.
    static int Z(int v) { return juce::roundToInt(float(v) * Zoom()); }
};

// At the editor's zooms too: the pass draws at the size the layer is painted.
TEST_P(ScreenInRootView, ThePassShowsThroughTheComponentLayer)
{
    ASSERT_TRUE(window.ShowFreshFrame());
    const auto shown = window.ReadBack();
    ASSERT_FALSE(shown.empty());
    // The screen's left half from the pass, its right half the frame's colour
    // from the pass: the screen painted nothing and the page below it is left out.
    EXPECT_EQ(window.At(shown, Z(60), Z(40)), kDrawnByPass) << window.At(shown, Z(60), Z(40)).toString();
    EXPECT_EQ(window.At(shown, Z(150), Z(40)), kFrame) << window.At(shown, Z(150), Z(40)).toString();
    // Above the screen a later sibling is painted over the pass.
    EXPECT_EQ(window.At(shown, Z(40), Z(80)), kAbove) << window.At(shown, Z(40), Z(80)).toString();
    // Outside the screen the layer is painted as usual.
    EXPECT_EQ(window.At(shown, Z(200), Z(140)), kPage) << window.At(shown, Z(200), Z(140)).toString();
    EXPECT_FALSE(OpenGLScreens::TransparentArea(root.GetRenderContext()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Zooms, ScreenInRootView, ::testing::Values(1.0f, 1.5f, 0.75f),
                         [](const ::testing::TestParamInfo<float>& info) {
                             return "Percent" + std::to_string(juce::roundToInt(info.param * 100.0f));
                         });

// A second screen over the first: what lies above the first is painted over
// it, but not over the second screen's area.
TEST_F(ScreenInRootView, AScreenOverAnotherStaysTransparentToo)
{
    SmartComponent frame2{"Frame 2"};
    TestScreen screen2;
    root.addAndMakeVisible(frame2);
    frame2.setBounds(120, 60, 100, 80);
    frame2.mBackgroundColour = kFrame;
    frame2.addAndMakeVisible(screen2);
    screen2.setBounds(0, 0, 100, 80);
    ASSERT_TRUE(window.ShowFreshFrame());
    const auto shown = window.ReadBack();
    ASSERT_FALSE(shown.empty());
    // Inside both screens, on the second one's left half.
    EXPECT_EQ(window.At(shown, 140, 100), kDrawnByPass) << window.At(shown, 140, 100).toString();
    // The first's right half, outside the second.
    EXPECT_EQ(window.At(shown, 150, 40), kFrame) << window.At(shown, 150, 40).toString();
    root.removeChildComponent(&frame2);
}

TEST_F(ScreenInRootView, WithoutThePassTheScreenPaintsItself)
{
    ASSERT_TRUE(window.ShowFreshFrame());
    root.SetOpenGLRendering(false);
    // Frames still compose the component layer, without the pass.
    JuceTestSupport::PumpMessagesUntil([] { return false; }, 300);
    const auto shown = window.ReadBack();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(window.At(shown, 150, 40), kPainted) << window.At(shown, 150, 40).toString();
    EXPECT_EQ(window.At(shown, 60, 40), kFrame) << "the frame's own background, painted";
    EXPECT_EQ(window.At(shown, 40, 80), kAbove);
    root.SetOpenGLRendering(true);
}

// A screen with no plain opaque background under it cannot stand in for
// what lies below: it paints itself over the painted layer.
TEST_F(ScreenInRootView, WithoutAPlainBackgroundUnderItTheScreenPaintsItself)
{
    frame.mBackgroundColour = kFrame.withAlpha(0.5f);
    frame.repaint();
    ASSERT_TRUE(window.ShowFreshFrame());
    const auto shown = window.ReadBack();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(window.At(shown, 150, 40), kPainted) << window.At(shown, 150, 40).toString();
    EXPECT_TRUE(OpenGLScreens::TransparentArea(root.GetRenderContext()).isEmpty());
}

// On a software rasterizer the root view removes its context, so that the
// window paints in software and only what changed; the variable keeps it.
TEST_F(ScreenInRootView, OnASoftwareRasterizerTheScreenPaintsItselfUnlessOpenGLIsForced)
{
    // The fixture's context has judged its driver (the variable is read then).
    ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil(
        [] { return LastRendererVerdict() != RendererVerdict::Unknown; }, 10000));
    if (LastRendererVerdict() != RendererVerdict::SoftwareRasterizer)
        GTEST_SKIP() << "the display's OpenGL is not a software rasterizer";
    {
        ScopedEnv forced("SOLVANE_FORCE_OPENGL", nullptr);
        root.UpdateRootViewFromParent();
        ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return root.GetOpenGLContext() == nullptr; }, 10000));
        JuceTestSupport::PumpMessagesUntil([] { return false; }, 300);
        EXPECT_FALSE(root.HasDrawnFrame());
        EXPECT_FALSE(OpenGLScreens::DrawnByPass(screen));
        const auto shown = window.ReadBack();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(window.At(shown, 150, 40), kPainted) << window.At(shown, 150, 40).toString();
        EXPECT_EQ(window.At(shown, 60, 40), kFrame) << "the frame's own background, painted";
        EXPECT_EQ(window.At(shown, 5, 5), kPage);
        EXPECT_EQ(window.At(shown, 40, 80), kAbove);
    }
    ScopedEnv forced("SOLVANE_FORCE_OPENGL", "1");
    root.UpdateRootViewFromParent();
    ASSERT_NE(root.GetOpenGLContext(), nullptr);
    ASSERT_TRUE(window.ShowFreshFrame());
    const auto shown = window.ReadBack();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(window.At(shown, 60, 40), kDrawnByPass) << window.At(shown, 60, 40).toString();
}

}  // namespace
