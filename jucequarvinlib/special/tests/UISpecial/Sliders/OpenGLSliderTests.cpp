// The OpenGL knob: its bands headless (value arc, pointer, bipolar centre,
// learn tint), then a knob built from gui text drawn in an OpenGL context
// and read back.
#include "UISpecial/Sliders/OpenGLSlider.h"

#include "OpenGL/GLTestHost.h"
#include "SpecialTestSupport.h"

#include "DeclarativeUI/IParamTooltipRegistrar.h"
#include "DeclarativeXml/SShared.h"

#include <gtest/gtest.h>
#include <juce_opengl/juce_opengl.h>

#include <cmath>
#include <memory>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace OpenGLSliderTestsLocal
{

namespace
{
using namespace Quarvin::JuceQuarvinLib::Special;
namespace Model = OpenGLKnobModel;
constexpr float kPi = juce::MathConstants<float>::pi;
// The same colour is written as disc_color in the gui text of the drawing test, so both have to
// change together.
const juce::Colour kDisc(0xFF2E9BFFu);

// The value arc's outer band (disc colour from 41/128 to 47/128), if any.
const Model::SBand* OuterArc(const std::vector<Model::SBand>& bands)
{
    // Radii are fractions of 128, which a float holds exactly, so the equality is reliable. The
    // result points into the caller's vector and is stale once that vector is assigned again; the
    // tests therefore look the band up anew after each call.
    for (const auto& band : bands)
        if (band.segments == 40 && band.r1 == 41.0f / 128.0f)
            return &band;
    return nullptr;
}

TEST(OpenGLKnobBands, ValueArcAndPointerFollowTheValue)
{
    auto bands = Model::Bands(0.0f, false, kDisc, juce::Colour(0u));
    ASSERT_NE(OuterArc(bands), nullptr);
    // At 0 the arc is empty: it starts and ends at 120 degrees.
    EXPECT_FLOAT_EQ(OuterArc(bands)->a1 - OuterArc(bands)->a0, 0.0f);
    // The last band is the pointer. It is 2 pi / 50 wide, or 7.2 degrees, and at value 0 it begins
    // where the travel begins.
    EXPECT_FLOAT_EQ(bands.back().a0, 2.0f * kPi / 3.0f);
    EXPECT_NEAR(bands.back().a1, 2.0f * kPi / 3.0f + 2.0f * kPi / 50.0f, 1e-5f);

    bands = Model::Bands(1.0f, false, kDisc, juce::Colour(0u));
    EXPECT_NEAR(OuterArc(bands)->a1, 7.0f * kPi / 3.0f, 1e-5f);
    // At full value the pointer ends at 420 degrees, the end of the travel, rather than starting
    // there. Its width therefore never sticks out into the gap.
    EXPECT_NEAR(bands.back().a1, 7.0f * kPi / 3.0f, 1e-5f);
    // The travel covers 300 degrees from 120, so the middle is 120 + 0.5 * 300 = 270.
    EXPECT_FLOAT_EQ(Model::Angle(0.5f), 3.0f * kPi / 2.0f);
}

TEST(OpenGLKnobBands, BipolarArcsFromTheCentreAndATintHalvesTheColours)
{
    // At its centre a bipolar knob has no value arc band at all, unlike the plain knob at 0, which
    // keeps an empty one.
    auto bands = Model::Bands(0.5f, true, kDisc, juce::Colour(0u));
    EXPECT_EQ(OuterArc(bands), nullptr);
    // The centre dot at the top.
    EXPECT_TRUE(std::any_of(bands.begin(), bands.end(), [](const auto& b) { return b.centre.y == 5.0f / 128.0f; }));
    bands = Model::Bands(0.25f, true, kDisc, juce::Colour(0u));
    ASSERT_NE(OuterArc(bands), nullptr);
    // Below the centre the arc has to end at 270 degrees, the centre itself, instead of starting
    // from the beginning of the travel.
    EXPECT_NEAR(OuterArc(bands)->a1, 3.0f * kPi / 2.0f, 1e-5f);

    // The tint's alpha sets how much of it is mixed in: 0x80 is about one half, so each band
    // colour ends midway between its own and red. The calls above pass alpha 0, which means no
    // tint.
    bands = Model::Bands(0.3f, false, kDisc, juce::Colour(0x80FF0000u));
    EXPECT_EQ(bands.front().c1, juce::Colour(0xFF252525u).interpolatedWith(juce::Colours::red, 0.5f));
    EXPECT_EQ(OuterArc(bands)->c1, kDisc.interpolatedWith(juce::Colours::red, 0.5f));
}

// Reads from the current OpenGL context, so it may only be called inside the host's Run. OpenGL
// counts y from the bottom row.
juce::Colour ReadPixel(int x, int y)
{
    using namespace juce::gl;
    GLubyte rgba[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return juce::Colour(rgba[0], rgba[1], rgba[2], rgba[3]);
}

TEST(OpenGLKnobDrawing, FullValueLightsTheArcAndHalfLeavesItsEndDark)
{
    SpecialTests::BuiltInterface ui;
    ui.Param(1).value = 1.0f;
    ASSERT_TRUE(ui.Build("<opengl_knob title=\"Knob\" x=\"0\" y=\"0\" w=\"128\" h=\"128\" param=\"1\" "
                         "disc_color=\"FF2E9BFF\"/>"))
        << ui.builder.GetLastError();
    auto* knob = ui.Find<OpenGLSlider>("Knob");
    ASSERT_NE(knob, nullptr);
    EXPECT_TRUE(knob->IsOpenGLRendered());
    JuceTestSupport::GLTestHost host(128, 128, true);
    // On the outer arc (radius 44 of 128 around (64, 68.5)); y grows upwards,
    // the travel runs from 120 degrees down through 270 to 60, the gap on top.
    const auto onArc = [](float degrees) {
        // Radius 44 is the middle of the band from 41 to 47, which keeps the sample clear of its
        // edges.
        const float a = degrees * kPi / 180.0f;
        return juce::Point<int>(juce::roundToInt(64.0f + 44.0f * std::cos(a)), juce::roundToInt(68.5f + 44.0f * std::sin(a)));
    };
    juce::Colour top, right, bottom;
    // Rendering and reading happen in one callback because both need the context. The colours are
    // captured by reference and checked after it returns.
    ASSERT_TRUE(host.Run([&] {
        knob->RenderOpenGLWithinParentContext();
        top = ReadPixel(onArc(90.0f).x, onArc(90.0f).y);
        right = ReadPixel(onArc(10.0f).x, onArc(10.0f).y);
        bottom = ReadPixel(onArc(270.0f).x, onArc(270.0f).y);
    }));
    EXPECT_EQ(bottom, kDisc);
    EXPECT_EQ(right, kDisc);
    // At 90 degrees the sample falls into the gap between 60 and 120. Its grey differs from the
    // 0xFF252525 of the unlit travel, so the two can't be confused.
    EXPECT_EQ(top, juce::Colour(0xFF373737u)) << "the gap stays dark";

    ui.builder.generator.Change(1, 0.5f);
    ASSERT_TRUE(host.Run([&] {
        knob->RenderOpenGLWithinParentContext();
        // 10 degrees is 370 along the travel, so the arc reaches it from (370 - 120) / 300, about
        // 0.83. At 0.5 the arc ends at 270 and this point goes dark.
        right = ReadPixel(onArc(10.0f).x, onArc(10.0f).y);
    }));
    EXPECT_EQ(right, juce::Colour(0xFF252525u));
}

// Inside an editor the same picture is painted with the component, y down.
TEST(OpenGLKnobDrawing, SoftwarePaintingMatchesTheOpenGLPicture)
{
    const auto paint = [](float v) {
        juce::Image image(juce::Image::ARGB, 128, 128, true);
        juce::Graphics g(image);
        OpenGLKnobModel::PaintBands(g, OpenGLKnobModel::Bands(v, false, kDisc, juce::Colour()), 128.0f, 128.0f);
        return image;
    };
    const auto onArc = [](float degrees) {
        const float a = degrees * kPi / 180.0f;
        // The same point as in the OpenGL test with y mirrored: 128 - (68.5 + 44 * sin).
        return juce::Point<int>(juce::roundToInt(64.0f + 44.0f * std::cos(a)),
                                juce::roundToInt(128.0f - 68.5f - 44.0f * std::sin(a)));
    };
    const juce::Image full = paint(1.0f);
    EXPECT_EQ(full.getPixelAt(onArc(270.0f).x, onArc(270.0f).y), kDisc);
    EXPECT_EQ(full.getPixelAt(onArc(10.0f).x, onArc(10.0f).y), kDisc);
    EXPECT_EQ(full.getPixelAt(onArc(90.0f).x, onArc(90.0f).y), juce::Colour(0xFF373737u)) << "the gap stays dark";
    EXPECT_EQ(paint(0.5f).getPixelAt(onArc(10.0f).x, onArc(10.0f).y), juce::Colour(0xFF252525u));
    EXPECT_EQ(full.getPixelAt(2, 2).getAlpha(), 0) << "nothing outside the knob";
}

// Keeps the components registered for a parameter tooltip.
class RecordingRegistrar : public Quarvin::JuceQuarvinLib::DeclarativeUI::IParamTooltipRegistrar
{
public:
    // Notes the component and ignores the other arguments. The pointers are not owned and are only
    // compared.
    void RegisterParamTooltip(Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent* component,
                              Quarvin::JuceQuarvinLib::DeclarativeUI::IViewControlled*, xml_tools::Node*,
                              Quarvin::JuceQuarvinLib::SShared&) override
    {
        registered.push_back(component);
    }
    std::vector<Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent*> registered;
};

TEST(OpenGLKnobBuilt, RegistersForTheParameterTooltipUnlessTheNodeDeclines)
{
    JuceTestSupport::UseRepoResources();
    for (const bool asks : {true, false})
    {
        // Adds the current flag to a failure message, which tells the two passes apart.
        SCOPED_TRACE(asks);
        WidgetTests::FakeGenerator generator;
        // A new registrar for each pass, so the declining pass can't see the knob registered by
        // the first one.
        RecordingRegistrar registrar;
        Quarvin::JuceQuarvinLib::SShared shared;
        shared.generator = &generator;
        shared.paramTooltipRegistrar = &registrar;
        shared.paramIdLookup = [](const std::string&, const std::string&, bool&) { return 0xFFFFFFFFu; };
        JuceTestSupport::XmlFragment xml(std::string("<opengl_knob x='0' y='0' w='64' h='64' param='1' param-tooltip='") +
                                         (asks ? "1" : "0") + "'/>");
        // Create hands over a raw pointer that the test owns. Being declared last, the knob is
        // destroyed before the generator and the registrar it was given.
        std::unique_ptr<OpenGLSlider> knob(OpenGLSlider::Create(xml.Root(), "Knob", shared));
        ASSERT_NE(knob, nullptr);
        // Comparing whole vectors also catches a knob that registers twice.
        EXPECT_EQ(registrar.registered,
                  asks ? std::vector<Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent*>{knob.get()}
                       : std::vector<Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent*>{});
    }
}

}  // namespace

} // namespace OpenGLSliderTestsLocal
