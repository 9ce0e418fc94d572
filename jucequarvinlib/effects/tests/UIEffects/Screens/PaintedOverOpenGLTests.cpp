// The EQ spectrum, filter and LFO shape screens inside a root view, as an
// editor holds them, read back from its window: the root view's OpenGL pass
// draws each over its frame's colour while the component layer leaves the
// screen transparent (all but the frame's rounded corners), and with the
// pass off the screen paints the same curve itself.
#include "UIEffects/RegisterUIEffects.h"
#include "UIEffects/Spectrum/EQSpectrum.h"

#include "DeclarativeUI/OpenGLScreens.h"
#include "EffectsTestSupport.h"
#include "OpenGL/RootViewReadBack.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

// The file's own names: its unity batch holds other test files.
namespace PaintedOverOpenGLTestsLocal
{

namespace
{
using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;
using Quarvin::JuceQuarvinLib::Effects::EQSpectrum;

// The window's size, which must agree with the 320 x 200 components element that Build writes.
constexpr int kW = 320, kH = 200;
// The frame at (20, 20), 280 x 140, the screen filling it.
const juce::Rectangle<int> kScreen(20, 20, 280, 140);
// The same colour as the FFE8A33D in the screens' elements. CurvePixels looks for it, so the two
// have to change together.
constexpr uint32_t kCurveColour = 0xFFE8A33Du;
constexpr uint32_t kBand = 30;

struct ScreenCase
{
    // Becomes the test's name in gtest, so it must be unique and free of spaces.
    const char* name;
    std::string element;
};

// Runs while gtest generates the parameters, before any SetUp. It can therefore use nothing but
// constants and the static label list.
std::string EqElement()
{
    std::string text = "<eq_spectrum title=\"Screen\" x=\"0\" y=\"0\" w=\"280\" h=\"140\" nb-spectrum-streams=\"1\" "
                       "filter-curve-type=\"force-eq\" window-size-samples=\"4096\" min-frequency=\"20\" "
                       "max-frequency=\"20000\" filter-min-db=\"-30\" filter-max-db=\"20\" filter-color=\"FFE8A33D\" "
                       "filter-curve-thickness=\"3\">";
    // Label k is bound to parameter kBand + k, the numbering SetUp relies on when it gives the
    // bands their ranges and values.
    const auto& labels = EQSpectrum::ForceEqLabels();
    for (std::size_t k = 0; k < labels.size(); ++k)
        text += "<multiple_params param=\"" + std::to_string(kBand + k) + "\" title=\"" + labels[k] + "\"/>";
    return text + "<multiple_params param=\"10\" title=\"Spectrum Stream 1\"/></eq_spectrum>";
}

class ScreenInEditor : public ::testing::TestWithParam<ScreenCase>
{
public:
    void SetUp() override
    {
        JuceTestSupport::UseRepoResources();
        Effects::RegisterUIEffects();
        // Cutoffs for the filter screen.
        for (uint32_t id : {1u, 2u})
        {
            // 6.907755 is the natural logarithm of 20000 / 20 = 1000, the ratio of the two bounds.
            builder.Exponential(id, 6.907755f, 20.0f, 20000.0f);
            builder.generator.params[id].value = 0.5f;
        }
        // The EQ's bands, the bell raised.
        builder.generator.params[10].isData = true;
        // Eight zero bytes have the length of a 64-bit address and stand for a null one, so the
        // screen gets no spectrum stream and the curve is all there is to draw.
        builder.generator.params[10].data.assign(8, 0);
        // 0, 3 and 6 are the frequencies of the three bands, and the label after each is its gain.
        for (uint32_t k : {0u, 3u, 6u})
        {
            builder.Exponential(kBand + k, 6.907755f, 20.0f, 20000.0f);
            // Gives positions 0.25, 0.5 and 0.75, so the bands lie apart along the frequency axis.
            builder.generator.params[kBand + k].value = 0.25f + 0.25f * float(k) / 3.0f;
            builder.Linear(kBand + k + 1, -15.0f, 15.0f);
            // On a range of -15 to 15 dB, 0.9 raises the bell by 12 dB, and 0.5 leaves the shelves
            // at 0 dB.
            builder.generator.params[kBand + k + 1].value = k == 3 ? 0.9f : 0.5f;
        }
    }
    void TearDown() override
    {
        // The window was made over the root view, so it is closed while the root and the builder
        // still stand.
        window.reset();
        std::remove(path.c_str());
    }
    // Puts the screen inside a frame that sits exactly at kScreen, and gives null when no screen
    // was made. Each element must carry the title "Screen", by which it is found here.
    SmartComponent* Build(const std::string& element)
    {
        path = ::testing::TempDir() + "/screen-in-editor-" + std::to_string(::getpid()) + "_gui.xml";
        std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rootnode><components x=\"0\" y=\"0\" "
                               "w=\"320\" h=\"200\"><smartcomponent title=\"Frame\" x=\"20\" y=\"20\" w=\"280\" "
                               "h=\"140\" bg-color=\"FF0E0F12\" rounded-corners=\"a\" rounded-corners-size=\"4\">"
                            << element << "</smartcomponent></components></rootnode>\n";
        builder.BuildUI(path, "", false);
        auto* screen = dynamic_cast<SmartComponent*>(builder.FindWidget("Screen"));
        if (screen == nullptr)
            return nullptr;
        // The order counts: the screen gets its size first, then finishes its loading, and the
        // layout comes last and works from that size.
        screen->setBounds(0, 0, kScreen.getWidth(), kScreen.getHeight());
        screen->UpdateAfterChildrenLoading();
        screen->UpdateLayout();
        // The EQ leaves its forced curve to a later tick. It is worked out here so that the first
        // frame already has a curve to show.
        if (auto* eq = dynamic_cast<EQSpectrum*>(screen))
            eq->ComputeForcedCurve();
        return screen;
    }
    // Pixels of the curve's colour inside the screen.
    static int CurvePixels(const JuceTestSupport::RootViewWindow& shown, const std::vector<juce::Colour>& pixels)
    {
        // Counts pixels within 12 steps of the curve's colour in every channel, which forgives
        // small differences from blending and colour conversion. The dark frame colour is far
        // outside that reach.
        const juce::Colour curve(kCurveColour);
        int count = 0;
        for (int y = kScreen.getY(); y < kScreen.getBottom(); ++y)
            for (int x = kScreen.getX(); x < kScreen.getRight(); ++x)
            {
                const auto c = shown.At(pixels, x, y);
                if (std::abs(c.getRed() - curve.getRed()) < 12 && std::abs(c.getGreen() - curve.getGreen()) < 12 &&
                    std::abs(c.getBlue() - curve.getBlue()) < 12)
                    ++count;
            }
        return count;
    }

    // Members are destroyed in reverse order, so the window goes before the builder, and the
    // builder before the root it points to.
    ViewComp root{"View Component"};
    EffectsTests::FakeBuilder builder{&root};
    std::unique_ptr<JuceTestSupport::RootViewWindow> window;
    std::string path;
};

TEST_P(ScreenInEditor, ThePassDrawsItAndWithoutThePassItPaintsItself)
{
    SmartComponent* screen = Build(GetParam().element);
    ASSERT_NE(screen, nullptr) << builder.GetLastError();
    window = std::make_unique<JuceTestSupport::RootViewWindow>(root, kW, kH);
    // A frame has to be shown before the window is read back; otherwise the pixels might predate
    // the drawing.
    ASSERT_TRUE(window->ShowFreshFrame());
    const auto drawn = window->ReadBack();
    ASSERT_EQ(drawn.size(), std::size_t(kW * kH));
    // Drawn by the pass: the layer is transparent over the screen but for
    // the frame's corners, which stay painted.
    const auto transparent = OpenGLScreens::TransparentArea(root.GetRenderContext());
    // The frame's corners have a radius of 4. Taking 4 off every side leaves a rectangle of 272 x
    // 132 at (24, 24) that no corner reaches.
    EXPECT_TRUE(transparent.containsRectangle(kScreen.reduced(4))) << transparent.getBounds().toString();
    // The point (20, 20) is the very tip of the rounded corner, which the component layer still
    // paints.
    EXPECT_FALSE(transparent.containsPoint(kScreen.getPosition()));
    // The screen is 280 columns wide, so a curve running across it has pixels to spare over 40
    // even where its edges are blended.
    EXPECT_GT(CurvePixels(*window, drawn), 40) << "the curve shows through the component layer";

    root.SetOpenGLRendering(false);
    // The condition does not come true, so this is a plain wait of 300 ms. Messages keep running
    // meanwhile, which lets the view switch over and repaint.
    JuceTestSupport::PumpMessagesUntil([] { return false; }, 300);
    const auto painted = window->ReadBack();
    ASSERT_EQ(painted.size(), std::size_t(kW * kH));
    EXPECT_GT(CurvePixels(*window, painted), 40) << "painted without the pass";
    root.SetOpenGLRendering(true);
}

// The three elements differ in kind but share the title that Build looks up, the size of the frame
// and the curve's colour, so one test body serves them all.
INSTANTIATE_TEST_SUITE_P(
    Screens, ScreenInEditor,
    ::testing::Values(
        ScreenCase{"Filter",
                   "<multimode-filter-screen title=\"Screen\" x=\"0\" y=\"0\" w=\"280\" h=\"140\" mode=\"eLP12\" "
                   "fg-color=\"FFE8A33D\" draw-glow=\"0\" draw-shadows=\"0\"><multiple_params param=\"1\" "
                   "title=\"Cutoff\"/><multiple_params param=\"2\" title=\"Cutoff_Cont\"/><multiple_params "
                   "param=\"3\" title=\"Resonance\"/></multimode-filter-screen>"},
        ScreenCase{"Lfo",
                   "<lfoscreen title=\"Screen\" x=\"0\" y=\"0\" w=\"280\" h=\"140\" fg-color=\"FFE8A33D\" "
                   "waveforms=\"Sine\" line-thickness=\"2\"><multiple_params param=\"41\" title=\"Shape\"/>"
                   "<multiple_params param=\"42\" title=\"ShapeEdit\"/><multiple_params param=\"43\" "
                   "title=\"PhaseFeedback\"/><multiple_params param=\"44\" title=\"ValueFeedback\"/></lfoscreen>"},
        ScreenCase{"Eq", EqElement()}),
    [](const ::testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });

}  // namespace

} // namespace PaintedOverOpenGLTestsLocal
