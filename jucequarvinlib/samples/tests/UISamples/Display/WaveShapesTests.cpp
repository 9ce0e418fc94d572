// The waveform display's shapes as tables, then the widget built from a gui
// file: which shape its parameters choose and where the curve is drawn.
#include "UISamples/Display/WaveShapes.h"
#include "UISamples/Display/WaveformDisplay.h"

#include "../SamplesTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace SampleViewsTests;
namespace WS = Samples::WaveShapes;
using Samples::WaveformDisplay;

TEST(WaveShapeValue, QuartersChooseTheFiveShapes)
{
    // Each quarter opens a band that runs up to the next one: 0.74 is 2.96 quarters and still
    // gives the rising saw, so the value is cut down, not rounded to the nearest shape.
    EXPECT_EQ(WS::ShapeOfValue(0.0f), WS::kSine);
    EXPECT_EQ(WS::ShapeOfValue(0.25f), WS::kTriangle);
    EXPECT_EQ(WS::ShapeOfValue(0.5f), WS::kRisingSaw);
    EXPECT_EQ(WS::ShapeOfValue(0.74f), WS::kRisingSaw);
    EXPECT_EQ(WS::ShapeOfValue(0.75f), WS::kFallingSaw);
    EXPECT_EQ(WS::ShapeOfValue(1.0f), WS::kSquare);
    // NaN, infinity and 1e30 have no int equivalent, and converting them directly is undefined in
    // C++, so ShapeOfValue has to settle them before any cast. 1.25 is the first full quarter past
    // the square.
    for (float outside : {1.25f, 7.0f, -0.3f, std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity(), 1.0e30f})
        EXPECT_FALSE(WS::IsDrawable(WS::ShapeOfValue(outside))) << outside;
}

struct ShapeCase
{
    const char* name;
    int shape;
    float phase;
    // For the sine and the triangle, clearing this flips the sign of all four expected samples.
    bool centered;
    // Samples at columns 0, W/4, W/2 and 3W/4 of an 8-column display.
    float at[4];
};

class WaveShapeSamples : public ::testing::TestWithParam<ShapeCase>
{
};

TEST_P(WaveShapeSamples, QuarterPeriodValues)
{
    const auto& c = GetParam();
    const std::vector<float> v = WS::Samples(c.shape, c.phase, c.centered, 8);
    // Has to be an ASSERT: the loop reads up to index 6, which would run past the end of a shorter
    // vector.
    ASSERT_EQ(v.size(), 8u);
    for (int q = 0; q < 4; ++q)
        EXPECT_NEAR(v[std::size_t(q * 2)], c.at[q], 1e-5f) << "quarter " << q;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, WaveShapeSamples,
    ::testing::Values(ShapeCase{"SineCentered", WS::kSine, 0.0f, true, {0, 1, 0, -1}},
                      ShapeCase{"SineUncentered", WS::kSine, 0.0f, false, {0, -1, 0, 1}},
                      ShapeCase{"SineHalfPhase", WS::kSine, 0.5f, true, {0, -1, 0, 1}},
                      ShapeCase{"SineFullPhase", WS::kSine, 1.0f, true, {0, 1, 0, -1}},
                      ShapeCase{"Triangle", WS::kTriangle, 0.0f, true, {-1, 0, 1, 0}},
                      ShapeCase{"TriangleUncentered", WS::kTriangle, 0.0f, false, {1, 0, -1, 0}},
                      ShapeCase{"RisingSaw", WS::kRisingSaw, 0.0f, true, {0, 0.5f, -1, -0.5f}},
                      ShapeCase{"FallingSaw", WS::kFallingSaw, 0.0f, false, {1, 0.5f, 0, -0.5f}},
                      ShapeCase{"Square", WS::kSquare, 0.0f, true, {1, 1, -1, -1}},
                      ShapeCase{"SquareHalfPhase", WS::kSquare, 0.5f, true, {-1, -1, 1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WaveShapeRows, PeaksSitFivePixelsInsideAndOddWidths)
{
    // The middle of 110 rows is 55 and the margin is 5, leaving a reach of 50: 55 + 50 = 105 for
    // +1 and 55 - 50 = 5 for -1.
    EXPECT_EQ(WS::Row(1.0f, 110, 1.0f), 105.0f) << "positive values are drawn downwards";
    EXPECT_EQ(WS::Row(-1.0f, 110, 1.0f), 5.0f);
    EXPECT_EQ(WS::Row(0.0f, 110, 1.0f), 55.0f);
    // Arithmetic with NaN yields NaN even for a zero value, so Row must catch a NaN scale to
    // return the middle row.
    EXPECT_EQ(WS::Row(0.0f, 110, std::numeric_limits<float>::quiet_NaN()), 55.0f);
    // The peak is the largest magnitude, so -2 counts as 2, and it does not drop below 1 when the
    // samples are smaller, as with 0.5.
    EXPECT_EQ(WS::Peak({0.5f, -2.0f, 1.5f}), 2.0f);
    EXPECT_EQ(WS::Peak({0.5f}), 1.0f);
    EXPECT_EQ(WS::Samples(WS::kSine, 0.0f, true, 1).size(), 1u);
    EXPECT_TRUE(WS::Samples(WS::kSine, 0.0f, true, 0).empty());
    EXPECT_TRUE(WS::Samples(5, 0.0f, true, 10).empty());
}

class BuiltDisplay : public ::testing::Test
{
protected:
    // Wraps one element in a minimal 400 by 300 interface and returns the builder's verdict, so a
    // test can also expect a load to fail. A second call in the same test overwrites the file.
    bool Build(const std::string& element)
    {
        return ui.builder.BuildUI(folder.Write("display_gui.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                                  "<rootnode><components x=\"0\" y=\"0\" w=\"400\" "
                                                                  "h=\"300\">" +
                                                                      element + "</components></rootnode>"),
                                  "", false);
    }
    // Paints straight into an image of the component's current size, with no window needed. The
    // image starts out transparent, and each call returns a fresh one, so a test must paint again
    // after changing a parameter.
    juce::Image Paint(WaveformDisplay& display)
    {
        juce::Image image(juce::Image::ARGB, display.getWidth(), display.getHeight(), true);
        juce::Graphics g(image);
        display.PaintSmartComponent(g);
        return image;
    }
    JuceTestSupport::TempFolder folder;
    BuiltInterface ui;
};

// Curve and axes use pure red and pure green, so one colour channel tells which of them drew a
// pixel. The param numbers 1 and 2 are the ones the tests pass to Change.
const char* const kDisplay = R"(<waveformdisplay title="Shape" x="0" y="0" w="200" h="110" centered="{C}"
    wave-color="FFFF0000" axis-color="FF00FF00">
  <params>
    <multiple_params param="1" title="WaveForm"/>
    <multiple_params param="2" title="Phase"/>
  </params>
</waveformdisplay>)";

std::string WithCentered(const char* value)
{
    std::string text = kDisplay;
    // The 3 is the length of the {C} marker. If the marker were gone from the template, find would
    // return npos and replace would throw.
    return text.replace(text.find("{C}"), 3, value);
}

TEST_F(BuiltDisplay, ParametersChooseTheShapeAndTheCurveFollowsIt)
{
    ASSERT_TRUE(Build(WithCentered("1"))) << ui.builder.GetLastError();
    auto* display = ui.Find<WaveformDisplay>("Shape");
    ASSERT_NE(display, nullptr);
    ui.builder.generator.Change(1, 1.0f);
    EXPECT_EQ(display->GetShape(), WS::kSquare);
    ui.builder.generator.Change(2, 0.5f);
    EXPECT_EQ(display->GetPhase(), 0.5f);
    ui.builder.generator.Change(2, 0.0f);
    // The square centred at phase 0: +1 (5 px above the bottom) on the left half.
    juce::Image image = Paint(*display);
    EXPECT_EQ(image.getPixelAt(50, 105).getRed(), 255);
    EXPECT_EQ(image.getPixelAt(150, 5).getRed(), 255);
    // A negative value lies outside the five shapes, so the red seen at this same pixel a moment
    // ago must vanish.
    ui.builder.generator.Change(1, -0.5f);
    image = Paint(*display);
    EXPECT_LT(image.getPixelAt(50, 105).getRed(), 40) << "a shape outside the five draws only the axes";
    // Column 50 keeps clear of the vertical axis at 100, and row 20 below keeps clear of the
    // horizontal one at 55, so each check sees a single axis.
    EXPECT_EQ(image.getPixelAt(50, 55).getGreen(), 255);
    EXPECT_EQ(image.getPixelAt(100, 20).getGreen(), 255) << "the vertical axis of a centred display";
    // Twice the loaded height: twice the stroke.
    display->setSize(200, 220);
    EXPECT_EQ(display->StrokeScale(), 2.0f);
}

TEST_F(BuiltDisplay, UncenteredDrawsNoVerticalAxisAndMismatchedBindingsFail)
{
    ASSERT_TRUE(Build(WithCentered("0"))) << ui.builder.GetLastError();
    auto* display = ui.Find<WaveformDisplay>("Shape");
    ASSERT_NE(display, nullptr);
    ui.builder.generator.Change(1, 0.0f);
    const juce::Image image = Paint(*display);
    EXPECT_NE(image.getPixelAt(100, 20).getGreen(), 255);
    // The sine not centred rises from the middle: positive values are drawn downwards, so it goes up first.
    EXPECT_LT(WS::Row(WS::Samples(WS::kSine, 0.0f, false, 200)[50], 110, 1.0f), 55.0f);
    // The second binding carries no title, and the build must report failure. It comes last
    // because it reuses the builder that made the display above.
    EXPECT_FALSE(Build(R"(<waveformdisplay title="Bad" x="0" y="0" w="10" h="10"><params>
        <multiple_params param="1" title="WaveForm"/><multiple_params param="2"/></params></waveformdisplay>)"));
}

}  // namespace
