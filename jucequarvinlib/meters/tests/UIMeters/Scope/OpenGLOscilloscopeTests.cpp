// The glowing scope: its outlines, and under a real context (Mesa under
// Xvfb) the trace read back from the frame buffer.
#include "UIMeters/RegisterUIMeters.h"
#include "UIMeters/Scope/OpenGLOscilloscope.h"

#include "DeclarativeUI/OpenGLScreens.h"
#include "Interfaces/SpinLockedFloatBuffer.h"
#include "MetersTestSupport.h"
#include "OpenGL/GLTestHost.h"
#include "OpenGL/RootViewReadBack.h"

#include <gtest/gtest.h>
#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <thread>

// The file's own names: its unity batch holds other test files.
namespace OpenGLOscilloscopeTestsLocal
{


namespace
{
using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;
using namespace Quarvin::JuceQuarvinLib::Meters;
using namespace juce::gl;
using Outlines = OpenGLOscilloscope::Outlines;

TEST(GlowOutlines, FlatTraceKeepsEveryOutlineAroundTheMiddle)
{
    const Outlines o = OpenGLOscilloscope::BuildOutlines(std::vector<float>(30, 0.f), 30, 20, 1.f, 2.f);
    for (const auto* list : {&o.coreUpper, &o.coreLower, &o.glowUpper, &o.glowLower, &o.centre})
        ASSERT_EQ(list->size(), 30u);
    EXPECT_EQ(o.envelopeUpper.size(), o.envelopeCentre.size());
    EXPECT_EQ(o.envelopeLower.size(), o.envelopeCentre.size());
    // Every second column closes a group of width / 15 = 2, plus both ends.
    EXPECT_EQ(o.envelopeCentre.size(), 2u + 14u);
    for (std::size_t i = 0; i < 30; ++i)
    {
        EXPECT_FLOAT_EQ(o.coreUpper[i].y, 12.f) << i;
        EXPECT_FLOAT_EQ(o.coreLower[i].y, 8.f) << i;
        EXPECT_FLOAT_EQ(o.centre[i].y, 10.f) << i;
    }
    EXPECT_FLOAT_EQ(o.glowUpper[5].y, 11.f);
    EXPECT_FLOAT_EQ(o.envelopeUpper[3].y, 13.f);
    EXPECT_TRUE(OpenGLOscilloscope::BuildOutlines({}, 1, 20, 1.f, 2.f).centre.empty());
}

TEST(GlowOutlines, CoreEdgesSitAcrossTheSlope)
{
    // Rising one pixel per column: the core is offset along (-1, 1)/sqrt 2.
    std::vector<float> ramp(20);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = float(i) / 10.f;
    const Outlines o = OpenGLOscilloscope::BuildOutlines(ramp, 20, 20, 1.f, 2.f);
    const float s = 2.f / std::sqrt(2.f);
    EXPECT_NEAR(o.coreUpper[5].x, 5.f - s, 1e-4f);
    EXPECT_NEAR(o.coreUpper[5].y, 15.f + s, 1e-4f);
    EXPECT_NEAR(o.coreLower[5].x, 5.f + s, 1e-4f);
    EXPECT_NEAR(o.coreLower[5].y, 15.f - s, 1e-4f);
    // The envelope follows the swing of each group.
    EXPECT_GT(o.envelopeUpper.back().y, o.envelopeUpper[1].y);
}

constexpr int kWidth = 200;
constexpr int kHeight = 100;


juce::Colour ReadPixel(int x, int y)
{
    GLubyte rgba[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return juce::Colour(rgba[0], rgba[1], rgba[2], rgba[3]);
}

// A 441 Hz sine is exactly 100 samples long at 44.1 kHz: one period across.
TEST(GlowScope, SineCrossesTheMiddleAtTheLeftEdge)
{
    JuceTestSupport::UseRepoResources();
    RegisterUIMeters();
    Quarvin::WrapperLib::SpinLockedFloatBuffer stream;
    stream.SetLength(44100.f);
    SmartComponent root{"View Component"};
    MetersTests::FakeBuilder builder{&root};
    auto& param = builder.generator.params[10];
    param.isData = true;
    const uint64_t address = reinterpret_cast<uintptr_t>(&stream);
    param.data.resize(sizeof(address));
    std::memcpy(param.data.data(), &address, sizeof(address));
    builder.SetFloats(11, {441.f, 0.f});
    ASSERT_TRUE(builder.BuildUI(MetersTests::kData + "scope_gui.xml", "", false)) << builder.GetLastError();
    auto* scope = dynamic_cast<OpenGLOscilloscope*>(builder.FindWidget("Glow Scope"));
    ASSERT_NE(scope, nullptr);
    EXPECT_TRUE(scope->IsOpenGLRendered());
    builder.generator.Change(10, 0.f);
    builder.generator.Change(11, 0.f);
    ASSERT_TRUE(scope->HasStream());
    int64_t now = Oscilloscope::NowNs();
    uint64_t index = 0;
    for (int tick = 0; tick < 8; ++tick)
    {
        std::vector<float> block(882);
        for (auto& v : block)
            v = float(0.5 * std::sin(6.283185307179586 * 441.0 * double(index++) / 44100.0));
        stream.TryAppend(block.data(), uint32_t(block.size()));
        now += 20'000'000;
        scope->Refresh(now, true);
    }
    ASSERT_EQ(scope->GetModel().Window(), 100);

    JuceTestSupport::GLTestHost host(kWidth, kHeight, true);
    juce::Colour atStart, crest, trough, away;
    ASSERT_TRUE(host.Run([&] {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        scope->RenderOpenGLWithinParentContext();
        atStart = ReadPixel(2, 50);
        crest = ReadPixel(50, 75);
        trough = ReadPixel(150, 25);
        away = ReadPixel(50, 20);
    }));
    // The core is drawn in the glow colour at full strength along the trace.
    for (const juce::Colour c : {atStart, crest, trough})
    {
        EXPECT_GT(c.getGreen(), 200) << c.toString();
        EXPECT_GT(c.getBlue(), 150) << c.toString();
    }
    EXPECT_LT(away.getGreen(), 40) << away.toString();
}

// The scope in an editor's root view, over the page's plain background:
// with the OpenGL pass the pass draws the trace (in component pixels), and
// without it the component paints the same glow.
class GlowScopeInRootView : public ::testing::TestWithParam<bool>
{
protected:
    void Build()
    {
        JuceTestSupport::UseRepoResources();
        RegisterUIMeters();
        stream.SetLength(44100.f);
        root.mBackgroundColour = juce::Colour(0xFF101418u);
        auto& param = builder.generator.params[10];
        param.isData = true;
        const uint64_t address = reinterpret_cast<uintptr_t>(&stream);
        param.data.resize(sizeof(address));
        std::memcpy(param.data.data(), &address, sizeof(address));
        builder.SetFloats(11, {441.f, 0.f});
        ASSERT_TRUE(builder.BuildUI(MetersTests::kData + "scope_gui.xml", "", false)) << builder.GetLastError();
        scope = dynamic_cast<OpenGLOscilloscope*>(builder.FindWidget("Glow Scope"));
        ASSERT_NE(scope, nullptr);
        builder.generator.Change(10, 0.f);
        builder.generator.Change(11, 0.f);
        int64_t now = Oscilloscope::NowNs();
        uint64_t index = 0;
        for (int tick = 0; tick < 8; ++tick)
        {
            std::vector<float> block(882);
            for (auto& v : block)
                v = float(0.5 * std::sin(6.283185307179586 * 441.0 * double(index++) / 44100.0));
            stream.TryAppend(block.data(), uint32_t(block.size()));
            now += 20'000'000;
            scope->Refresh(now, true);
        }
        ASSERT_EQ(scope->GetModel().Window(), 100);
    }

    Quarvin::WrapperLib::SpinLockedFloatBuffer stream;
    ViewComp root{"View Component"};
    MetersTests::FakeBuilder builder{&root};
    OpenGLOscilloscope* scope = nullptr;
};

TEST_P(GlowScopeInRootView, TheTraceShowsWithOrWithoutThePass)
{
    Build();
    if (HasFatalFailure())
        return;
    JuceTestSupport::RootViewWindow window(root, 400, 300);
    ASSERT_TRUE(window.ShowFreshFrame());
    const bool pass = GetParam();
    const auto drawnByPass = window.ReadBack();
    if (!pass)
    {
        root.SetOpenGLRendering(false);
        scope->repaint();
        // Until the pass has let go of the scope and the paint shows the crest.
        EXPECT_TRUE(JuceTestSupport::PumpMessagesUntil([&] {
            const auto now = window.ReadBack();
            return OpenGLScreens::TransparentArea(root.GetRenderContext()).isEmpty() && !now.empty() &&
                   window.At(now, 50, 175).getGreen() > 200;
        }, 5000));
    }
    const auto shown = window.ReadBack();
    ASSERT_FALSE(shown.empty());
    if (pass)
        EXPECT_FALSE(OpenGLScreens::TransparentArea(root.GetRenderContext()).isEmpty()) << "the pass drew the scope";
    // The scope's top left is (0, 150); rows from the top. Crest and trough
    // of the sine, and a point away from the trace.
    const juce::Colour crest = window.At(shown, 50, 175), trough = window.At(shown, 150, 225);
    const juce::Colour away = window.At(shown, 50, 230);
    for (const juce::Colour c : {crest, trough})
    {
        EXPECT_GT(c.getGreen(), 200) << c.toString();
        EXPECT_GT(c.getBlue(), 150) << c.toString();
    }
    EXPECT_LT(away.getGreen(), 60) << away.toString();
    // Painted, the trace keeps the pass's look across its width: a bright
    // core fading out within a few pixels.
    if (!pass && !drawnByPass.empty())
        for (int dy = -6; dy <= 6; ++dy)
            EXPECT_NEAR(window.At(shown, 50, 175 + dy).getGreen(), window.At(drawnByPass, 50, 175 + dy).getGreen(), 48)
                << "row " << 175 + dy;
    root.SetOpenGLRendering(true);
}

INSTANTIATE_TEST_SUITE_P(Passes, GlowScopeInRootView, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "ThePass" : "Painted"); });

}  // namespace

} // namespace OpenGLOscilloscopeTestsLocal
