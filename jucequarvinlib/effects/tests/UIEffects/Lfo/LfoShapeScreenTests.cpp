// The LFO shape screen built from gui files over fake parameters: its
// refused elements, the roles, the dot and the drag.
#include "UIEffects/Lfo/LfoShapeScreen.h"
#include "UIEffects/RegisterUIEffects.h"

#include "EffectsGLSupport.h"
#include "EffectsTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>

namespace
{
using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;
using Quarvin::JuceQuarvinLib::Effects::LfoShapeScreen;
using WidgetTests::MouseAt;

// These ids repeat the param numbers that Params() writes into the gui file and index the fake
// generator's params, so a change here has to be made in that string as well.
constexpr uint32_t kShape = 1, kShapeEdit = 2, kPhaseFeedback = 3, kValueFeedback = 4;

// Gives a test its own root, fake builder and gui files. A test writes a value into
// builder.generator.params, calls UpdateViewFromModel with that id by hand, and then reads the
// result back from the screen.
class LfoScreen : public ::testing::Test
{
public:
    void SetUp() override
    {
        JuceTestSupport::UseRepoResources();
        Effects::RegisterUIEffects();
    }
    void TearDown() override
    {
        for (const std::string& path : files)
            std::remove(path.c_str());
    }
    // Writes a gui file with one lfoscreen, lets the builder load it and looks the widget up by
    // its title. A refused file yields nullptr, with the reason left in builder.GetLastError(), so
    // callers check the pointer before they use the screen.
    LfoShapeScreen* Build(const std::string& attributes, const std::string& params)
    {
        // The process id keeps test processes running side by side apart, and the count of files
        // so far does the same for several builds in one test: the third path ends in -2_gui.xml.
        const std::string path = ::testing::TempDir() + "/lfoscreen-" + std::to_string(::getpid()) + "-" +
                                 std::to_string(files.size()) + "_gui.xml";
        // Recorded before the build, so that TearDown removes the file of a refused screen too.
        files.push_back(path);
        // The stream is a temporary that ends with this statement, which flushes and closes the
        // file before BuildUI reads it.
        std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rootnode><components x=\"0\" y=\"0\" "
                               "w=\"400\" h=\"200\"><lfoscreen title=\"Lfo\" x=\"0\" y=\"0\" w=\"200\" h=\"100\" "
                            << attributes << ">" << params << "</lfoscreen></components></rootnode>\n";
        builder.BuildUI(path, "", false);
        auto* screen = dynamic_cast<LfoShapeScreen*>(builder.FindWidget("Lfo"));
        if (screen)
        {
            // Pixel numbers in the tests rest on this size: a phase of 0.25 lands at x = 0.25 *
            // 200 = 50.
            screen->setSize(200, 100);
            screen->UpdateLayout();
            screen->UpdateAfterChildrenLoading();
        }
        return screen;
    }
    static std::string Params()
    {
        return "<multiple_params param=\"1\" title=\"Shape\"/><multiple_params param=\"2\" title=\"ShapeEdit\"/>"
               "<multiple_params param=\"3\" title=\"PhaseFeedback\"/><multiple_params param=\"4\" "
               "title=\"ValueFeedback\"/>";
    }

    // Declared before the builder, which takes its address, so the root is also destroyed after
    // it.
    SmartComponent root{"View Component"};
    EffectsTests::FakeBuilder builder{&root};
    std::vector<std::string> files;
};

TEST_F(LfoScreen, RefusesTooManyParametersAndUnknownOrNoWaveforms)
{
    std::string thirteen;
    for (int i = 0; i < 13; ++i)
        thirteen += "<multiple_params param=\"" + std::to_string(10 + i) + "\" title=\"Shape\"/>";
    EXPECT_EQ(Build("", thirteen), nullptr);
    EXPECT_NE(builder.GetLastError().find("[LfoShapeScreen] Too many parameters."), std::string::npos);
    EXPECT_EQ(Build("waveforms=\"Sine,Cosine\"", Params()), nullptr);
    EXPECT_NE(builder.GetLastError().find("Lfo: waveforms: 'Cosine' not found."), std::string::npos)
        << builder.GetLastError();
    EXPECT_EQ(Build("waveforms=\",\"", Params()), nullptr);
}

TEST_F(LfoScreen, ShapeMovesThroughTheListAndTheDotFollowsTheFeedback)
{
    LfoShapeScreen* screen = Build("", Params());
    ASSERT_NE(screen, nullptr) << builder.GetLastError();
    EXPECT_EQ(screen->Waveforms().size(), 4u);
    juce::Point<float> dot;
    EXPECT_FALSE(screen->DotPosition(dot)) << "phase feedback 0 hides the dot";
    // The value spreads over the steps between the four waveforms, so 1.0 reaches position 1.0 *
    // (4 - 1) = 3, the last one, where sample and hold has the full weight.
    builder.generator.params[kShape].value = 1.0f;
    screen->UpdateViewFromModel(kShape);
    EXPECT_FLOAT_EQ(screen->ShapePosition(), 3.0f);
    EXPECT_FLOAT_EQ(screen->Shape().sampleAndHoldWeight, 1.0f);
    builder.generator.params[kPhaseFeedback].value = 0.25f;
    builder.generator.params[kValueFeedback].value = 1.0f;
    screen->UpdateViewFromModel(kPhaseFeedback);
    screen->UpdateViewFromModel(kValueFeedback);
    // The y of the dot counts upwards: the expected 90 lies 40 pixels over the middle of the
    // screen at 50.
    ASSERT_TRUE(screen->DotPosition(dot));
    EXPECT_FLOAT_EQ(dot.x, 50.0f);
    // Sample and hold: the dot shows the value, at the top of the range.
    EXPECT_FLOAT_EQ(dot.y, (80.0f + 100.0f) * 0.5f);
}

TEST_F(LfoScreen, VerticalDragsEditTheShapeAndAnUnboundSymmetryIsLeftAlone)
{
    LfoShapeScreen* screen = Build("", Params());
    ASSERT_NE(screen, nullptr);
    // The pointer goes 90 pixels sideways at a constant y. ShapeEdit must stay 0, since a sideways
    // drag belongs to the symmetry, which Params() does not bind.
    screen->mouseDown(MouseAt(*screen, {100.0f, 50.0f}));
    screen->mouseDrag(MouseAt(*screen, {130.0f, 50.0f}));  // horizontal: no SymmetryEdit bound
    screen->mouseDrag(MouseAt(*screen, {190.0f, 50.0f}));
    EXPECT_FLOAT_EQ(builder.generator.params[kShapeEdit].value, 0.0f);
    screen->mouseUp(MouseAt(*screen, {190.0f, 50.0f}));
    screen->mouseDown(MouseAt(*screen, {100.0f, 50.0f}));
    screen->mouseDrag(MouseAt(*screen, {100.0f, 30.0f}));
    screen->mouseDrag(MouseAt(*screen, {100.0f, 0.0f}));
    // Only the way from y = 30 to y = 0 counts, 30 / 600 = 0.05. The first move of 20 pixels adds
    // nothing; measured from the press the result would be 50 / 600.
    EXPECT_NEAR(builder.generator.params[kShapeEdit].value, 30.0f / 600.0f, 1e-6f);
    screen->mouseUp(MouseAt(*screen, {100.0f, 0.0f}));
}

TEST_F(LfoScreen, AnIgnoredPressLeavesThePointerWhereItIs)
{
    LfoShapeScreen* screen = Build("", Params());
    ASSERT_NE(screen, nullptr);
    screen->setEnabled(false);
    const juce::Point<int> press = screen->localPointToGlobal(juce::Point<int>(100, 50));
    // The pointer is parked 60 pixels right of the press point and 20 below it. A release that put
    // it back at the press point would make the two positions equal and fail the check.
    juce::Desktop::setMousePosition(press + juce::Point<int>(60, 20));
    screen->mouseDown(MouseAt(*screen, {100.0f, 50.0f}));
    screen->mouseUp(MouseAt(*screen, {100.0f, 50.0f}));
    EXPECT_NE(juce::Desktop::getMousePosition(), press) << "no drag began, so none ends";
}

// Records what the screen asks to repaint instead of passing it on.
struct RepaintRecorder : juce::CachedComponentImage
{
    void paint(juce::Graphics&) override {}
    // JUCE calls this for a repaint of the whole component. Returning false ends the request here,
    // so it does not travel on to the parents.
    bool invalidateAll() override
    {
        ++whole;
        return false;
    }
    bool invalidate(const juce::Rectangle<int>& area) override
    {
        areas.add(area);
        return false;
    }
    void releaseResources() override {}
    void Clear()
    {
        whole = 0;
        areas.clear();
    }
    int whole = 0;
    // The list cuts overlaps out as areas are added, so the sizes of its rectangles can be summed
    // without counting a pixel twice.
    juce::RectangleList<int> areas;
};

// The phase feedback moves the dot many times a second, mostly by less than
// a pixel: only a move of a pixel or more repaints, and only the dot's old
// and new places, since the curve stays as it is.
TEST_F(LfoScreen, TheFeedbackRepaintsOnlyTheDotAndOnlyWhenItMovesAPixel)
{
    LfoShapeScreen* screen = Build("", Params());
    ASSERT_NE(screen, nullptr) << builder.GetLastError();
    // JUCE drops repaints of an invisible component before they reach the cached image, which
    // would leave the recorder empty.
    screen->setVisible(true);
    auto* recorder = new RepaintRecorder;
    // The component takes ownership of the recorder, so the raw pointer is valid only while the
    // screen holds it. Setting it also asks for a full repaint, which the first feed clears.
    screen->setCachedComponentImage(recorder);
    // Clearing first means that the recorder holds just the repaints of this one change when the
    // checks run.
    const auto feed = [&](uint32_t id, float value) {
        recorder->Clear();
        builder.generator.params[id].value = value;
        screen->UpdateViewFromModel(id);
    };
    feed(kPhaseFeedback, 0.25f);
    EXPECT_EQ(recorder->whole, 0);
    const juce::Rectangle<int> first = screen->DotArea();
    ASSERT_FALSE(first.isEmpty());
    EXPECT_TRUE(recorder->areas.containsRectangle(first)) << "the dot appears";

    feed(kPhaseFeedback, 0.251f);  // a fifth of a pixel
    EXPECT_EQ(recorder->whole, 0);
    EXPECT_TRUE(recorder->areas.isEmpty()) << recorder->areas.getBounds().toString();

    feed(kPhaseFeedback, 0.3f);  // ten pixels on
    EXPECT_EQ(recorder->whole, 0);
    const juce::Rectangle<int> second = screen->DotArea();
    EXPECT_TRUE(recorder->areas.containsRectangle(second));
    EXPECT_TRUE(recorder->areas.containsRectangle(first)) << "the old dot is wiped";
    EXPECT_LE(recorder->areas.getBounds().getHeight(), 100 / 2) << "a strip, not the screen";
    int repainted = 0;
    for (const auto& area : recorder->areas)
        repainted += area.getWidth() * area.getHeight();
    // The limit is two dot areas, the old and the new, each grown by a pixel on every side.
    EXPECT_LE(repainted, 2 * (first.getWidth() + 2) * (first.getHeight() + 2));

    // Phase 0 hides the dot, so its old place is wiped and there is no new one to draw.
    feed(kPhaseFeedback, 0.0f);
    EXPECT_EQ(recorder->whole, 0);
    EXPECT_TRUE(recorder->areas.containsRectangle(second)) << "the dot goes";
    EXPECT_TRUE(screen->DotArea().isEmpty());

    // Sample and hold: the value feedback moves the dot up and down.
    feed(kPhaseFeedback, 0.5f);
    feed(kShape, 1.0f);
    EXPECT_EQ(recorder->whole, 1) << "a new curve repaints the screen";
    const juce::Rectangle<int> held = screen->DotArea();
    // Even across a range 80 pixels high, 0.002 is just 0.16 of a pixel, too little for a repaint.
    feed(kValueFeedback, 0.002f);
    EXPECT_TRUE(recorder->areas.isEmpty());
    feed(kValueFeedback, 0.5f);
    EXPECT_EQ(recorder->whole, 0);
    EXPECT_TRUE(recorder->areas.containsRectangle(held));
    EXPECT_TRUE(recorder->areas.containsRectangle(screen->DotArea()));
    EXPECT_NE(held, screen->DotArea());
}

// The Setting selector picks which secondary value shows; the others show
// their defaults, and a change of one not selected is not shown.
TEST_F(LfoScreen, TheSettingPicksTheShownSmoothOrFade)
{
    constexpr uint32_t kSetting = 5, kSmooth = 6, kFade = 7;
    auto& setting = builder.generator.params[kSetting];
    setting.discreteCount = 3;
    // The two values and the two defaults all differ, so each check can tell which of them is
    // shown.
    builder.generator.params[kSmooth].value = 0.4f;
    builder.generator.params[kSmooth].defaultValue = 0.1f;
    builder.generator.params[kFade].value = 0.6f;
    builder.generator.params[kFade].defaultValue = 0.2f;
    LfoShapeScreen* screen =
        Build("", Params() + "<multiple_params param=\"5\" title=\"Setting\"/><multiple_params param=\"6\" "
                             "title=\"Smooth\"/><multiple_params param=\"7\" title=\"Fade\"/>");
    ASSERT_NE(screen, nullptr) << builder.GetLastError();
    setting.discreteIndex = 2;
    screen->UpdateViewFromModel(kSetting);
    EXPECT_FLOAT_EQ(screen->ShownFade(), 0.6f);
    EXPECT_FLOAT_EQ(screen->ShownSmooth(), 0.1f) << "not selected: its default";
    // Smooth changes while the fade is selected. The screen keeps showing 0.1, yet the new 0.9
    // must appear once index 0 selects the smooth.
    builder.generator.params[kSmooth].value = 0.9f;
    screen->UpdateViewFromModel(kSmooth);
    EXPECT_FLOAT_EQ(screen->ShownSmooth(), 0.1f);
    builder.generator.params[kFade].value = 0.3f;
    screen->UpdateViewFromModel(kFade);
    EXPECT_FLOAT_EQ(screen->ShownFade(), 0.3f);
    setting.discreteIndex = 0;
    screen->UpdateViewFromModel(kSetting);
    EXPECT_FLOAT_EQ(screen->ShownSmooth(), 0.9f);
    EXPECT_FLOAT_EQ(screen->ShownFade(), 0.2f);
}

// The zero line read back from the OpenGL pass: in the middle when bipolar,
// 3 pixels under the range when unipolar, in the border colour at 80 % of
// its alpha; the fill leaves the stencil clear.
struct ZeroLineCase
{
    const char* name;
    const char* attributes;
    // Rows count from the bottom of the screen, as OpenGL reads them.
    int lineRow;  // a row inside the 3-pixel line
    int offRow;
    int stencilRow;  // inside the fill's outline, where no gradient row reaches
};

// The fixture already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class LfoZeroLine : public LfoScreen, public ::testing::WithParamInterface<ZeroLineCase>
{
};

TEST_P(LfoZeroLine, LiesWhereThePolarityPutsIt)
{
    LfoShapeScreen* screen = Build(std::string("border-color=\"FF3A3D46\" fg-color=\"FF20C0FF\" line-thickness=\"3\" ") +
                                       GetParam().attributes,
                                   Params());
    ASSERT_NE(screen, nullptr) << builder.GetLastError();
    const auto& values = screen->Shape().values;
    // There is one value per pixel column, which lets the index found below serve as an x
    // coordinate.
    ASSERT_EQ(values.size(), 200u);
    // A column where the wave is far from its middle.
    const int x = int(std::max_element(values.begin(), values.end(),
                                       [](float a, float b) { return std::abs(a) < std::abs(b); }) -
                      values.begin());
    // The border colour at 80 % over black, channel by channel: 0x3A is 58, and 58 * 0.8 = 46.4
    // rounds to 46.
    const juce::Colour line(juce::uint8(std::lround(0x3A * 0.8)), juce::uint8(std::lround(0x3D * 0.8)),
                            juce::uint8(std::lround(0x46 * 0.8)));
    juce::Colour on, off;
    // Starts at a value no stencil holds, so a read that did not happen cannot pass for a clear
    // stencil.
    int stencil = -1;
    JuceTestSupport::GLTestHost host(200, 100, true);
    // Rendering and reading share one call, because the pixels can be read only while the OpenGL
    // context is current.
    ASSERT_TRUE(host.Run([&] {
        screen->RenderOpenGLWithinParentContext();
        on = EffectsTests::ReadPixel(x, GetParam().lineRow);
        off = EffectsTests::ReadPixel(x, GetParam().offRow);
        stencil = EffectsTests::ReadStencil(x, GetParam().stencilRow);
    }));
    const auto near = [&](juce::Colour c) {
        return std::abs(c.getRed() - line.getRed()) <= 2 && std::abs(c.getGreen() - line.getGreen()) <= 2 &&
               std::abs(c.getBlue() - line.getBlue()) <= 2;
    };
    EXPECT_TRUE(near(on)) << on.toString() << " at column " << x;
    EXPECT_FALSE(near(off)) << off.toString();
    EXPECT_EQ(stencil, 0);
}

// The first case passes no attribute for the polarity, so it also checks that bipolar is the
// default.
INSTANTIATE_TEST_SUITE_P(Polarity, LfoZeroLine,
                         ::testing::Values(ZeroLineCase{"BipolarInTheMiddle", "", 49, 44, 30},
                                           ZeroLineCase{"UnipolarUnderTheRange", "Unipolar=\"1\"", 6, 13, 3}),
                         [](const auto& info) { return std::string(info.param.name); });
// The fade ramp over the shape, drawn by the OpenGL pass and in software:
// nothing until it is asked for, then the colour fills the area right of the
// line from the bottom left corner to the top at the fade's share of the width.
struct FadeRampCase
{
    const char* name;
    bool pass;
};

class LfoFadeRamp : public LfoScreen, public ::testing::WithParamInterface<FadeRampCase>
{
protected:
    // The pixel at (x, y), y down from the top of the 200 x 100 screen.
    std::function<juce::Colour(int, int)> Draw(LfoShapeScreen& screen)
    {
        if (GetParam().pass)
        {
            // Shared, because the returned function can be copied and outlives both this call and
            // the OpenGL host.
            auto pixels = std::make_shared<std::vector<juce::Colour>>(200 * 100);
            JuceTestSupport::GLTestHost host(200, 100, true);
            // ASSERT_TRUE does not compile here: it returns without a value, and this method has
            // to return a function.
            EXPECT_TRUE(host.Run([&] {
                screen.RenderOpenGLWithinParentContext();
                // Rows are flipped while copying, since OpenGL counts them from the bottom: y = 10
                // from the top is row 89.
                for (int y = 0; y < 100; ++y)
                    for (int x = 0; x < 200; ++x)
                        (*pixels)[std::size_t(y * 200 + x)] = EffectsTests::ReadPixel(x, 99 - y);
            }));
            return [pixels](int x, int y) { return (*pixels)[std::size_t(y * 200 + x)]; };
        }
        const juce::Image image = screen.createComponentSnapshot(screen.getLocalBounds());
        return [image](int x, int y) { return image.getPixelAt(x, y); };
    }
};

TEST_P(LfoFadeRamp, FillsRightOfTheLineToTheFadesShare)
{
    constexpr uint32_t kSetting = 5, kFade = 7;
    // All values are set before the build, because no update is sent afterwards and the fade of
    // 0.5 must show at once.
    builder.generator.params[kSetting].discreteCount = 3;
    builder.generator.params[kSetting].discreteIndex = 2;
    builder.generator.params[kFade].value = 0.5f;
    LfoShapeScreen* screen =
        Build("fg-color=\"FF20C0FF\" fade-color=\"FFFF0000\"",
              Params() + "<multiple_params param=\"5\" title=\"Setting\"/><multiple_params param=\"7\" title=\"Fade\"/>");
    ASSERT_NE(screen, nullptr) << builder.GetLastError();
    ASSERT_FLOAT_EQ(screen->ShownFade(), 0.5f);
    const auto red = [](juce::Colour c) { return c.getRed() > 230 && c.getGreen() < 25 && c.getBlue() < 25; };
    // Inside the ramp (the line runs from (0, 100) to (100, 0)), then outside it.
    const juce::Point<int> inside[] = {{150, 10}, {30, 90}, {70, 50}, {190, 95}};
    const juce::Point<int> outside[] = {{30, 20}, {60, 10}, {10, 60}};

    // The fade is already selected at this point, so this also checks that selecting it does not
    // draw the ramp by itself.
    auto hidden = Draw(*screen);
    for (const auto& p : inside)
        EXPECT_FALSE(red(hidden(p.x, p.y))) << "not asked for yet, at " << p.toString();

    SSignalSlotEntry slot;
    ASSERT_TRUE(screen->GetSlot("DisplayFadeCurve", slot));
    // The slot carries its callback in a boost::any. The cast has to name the exact type and
    // throws on another one, which fails the test.
    boost::any_cast<std::function<void()>>(slot.value)();
    auto shown = Draw(*screen);
    for (const auto& p : inside)
        EXPECT_TRUE(red(shown(p.x, p.y))) << p.toString() << " " << shown(p.x, p.y).toDisplayString(true);
    for (const auto& p : outside)
        EXPECT_FALSE(red(shown(p.x, p.y))) << p.toString();
}

INSTANTIATE_TEST_SUITE_P(Drawing, LfoFadeRamp,
                         ::testing::Values(FadeRampCase{"Pass", true}, FadeRampCase{"Software", false}),
                         [](const auto& info) { return std::string(info.param.name); });
}  // namespace
