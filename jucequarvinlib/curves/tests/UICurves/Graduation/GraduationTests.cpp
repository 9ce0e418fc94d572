// The graduation scale: tick placement as a table over mappings, styles and
// distances; the factory's refusals.
#include "UICurves/Graduation/GraduationComponent.h"

#include "CurvesTestSupport.h"

#include "math/mapping/PotardMappingUtils.h"

#include <gtest/gtest.h>

namespace
{
using namespace Quarvin::JuceQuarvinLib;
using Quarvin::MappingTools::PotardMappingVariant;
using Ticks = std::vector<std::pair<float, float>>;  // pixel, value

// One row of the placement table. The scale is 100 pixels long with the padding taken off both
// ends; ticks holds the expected pixel and value pairs in the order Compute returns them, from min
// to max.
struct ScaleCase
{
    const char* name;
    float min;
    float max;
    float step;
    int style;
    int minDistance;
    float padding;
    Ticks ticks;
};

class Scale : public ::testing::TestWithParam<ScaleCase>
{
};

TEST_P(Scale, PlacesEndsAndWholeStepsApartByTheMinimumDistance)
{
    const auto& c = GetParam();
    // min may lie above max: the "decreasing" row maps 10 down to -10 and still steps by a
    // positive 5.
    const PotardMappingVariant mapping = Quarvin::MappingTools::ParseMappingTag("linear", -1, c.min, c.max);
    GraduationComponent::Settings settings;
    settings.step = c.step;
    settings.style = c.style;
    settings.minDistance = c.minDistance;
    // Compute gets the length between the paddings and the offset of its first pixel. With a
    // padding of 10 that is 80 pixels from 10 on, so 0.5 lands on 10 + 40 = 50.
    const auto ticks = GraduationComponent::Compute(mapping, settings, 100.0f - 2.0f * c.padding, c.padding);
    // The loop indexes the expected ticks with the index of the computed ones, so a different
    // count has to stop the test here.
    ASSERT_EQ(ticks.size(), c.ticks.size());
    for (std::size_t i = 0; i < ticks.size(); ++i)
    {
        // Steps such as 0.1f and 0.3f have no exact binary form, so pixels and values are compared
        // with a small tolerance.
        EXPECT_NEAR(ticks[i].mPixel, c.ticks[i].first, 1e-3f) << i;
        EXPECT_NEAR(ticks[i].mValue, c.ticks[i].second, 1e-5f) << i;
    }
}

// Styles 0 and 3 put the minimum at the bottom, pixel 100, and styles 1 and 2 put it at the low
// pixel. In "offset_range" the value 1 is (1 + 1) / 4 = half of the way from -1 to 3, hence pixel
// 50. The row names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, Scale,
    ::testing::Values(
        // 0.1, 0.3, ... lie 10 pixels from the kept tick before them.
        ScaleCase{"defaults", 0, 1, 0.1f, 0, 15, 0,
                  {{100, 0}, {80, 0.2f}, {60, 0.4f}, {40, 0.6f}, {20, 0.8f}, {0, 1}}},
        ScaleCase{"top_to_bottom", 0, 1, 0.25f, 1, 15, 0, {{0, 0}, {25, 0.25f}, {50, 0.5f}, {75, 0.75f}, {100, 1}}},
        ScaleCase{"padded", 0, 1, 0.5f, 2, 15, 10, {{10, 0}, {50, 0.5f}, {90, 1}}},
        // 0.3 does not divide 1: the inner 0.9 sits 10 pixels from the end and goes.
        ScaleCase{"uneven_step", 0, 1, 0.3f, 1, 15, 0, {{0, 0}, {30, 0.3f}, {60, 0.6f}, {100, 1}}},
        ScaleCase{"decreasing", 10, -10, 5, 1, 15, 0, {{0, 10}, {25, 5}, {50, 0}, {75, -5}, {100, -10}}},
        ScaleCase{"offset_range", -1, 3, 1, 3, 15, 0, {{100, -1}, {75, 0}, {50, 1}, {25, 2}, {0, 3}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain TEST that takes nothing from the class Scale; the table's tests are registered under
// "Cases/Scale", so the two suites stay apart.
TEST(Scale, TinyStepDoesNotHang)
{
    GraduationComponent::Settings settings;
    // Over 0..1 this step asks for ten million ticks, and a minimum distance of 0 gives no reason
    // to drop those that crowd together.
    settings.step = 1e-7f;
    settings.minDistance = 0;
    const auto ticks =
        GraduationComponent::Compute(Quarvin::MappingTools::ParseMappingTag("linear", -1, 0, 1), settings, 100, 0);
    // The list has to stay bounded however small the step is, and still finish on the exact
    // maximum.
    EXPECT_LE(ticks.size(), 10002u);
    EXPECT_EQ(ticks.back().mValue, 1.0f);
}

// attributes is pasted as it stands into an otherwise plain graduation element; message is a part
// of the error text the builder must report.
struct BrokenCase
{
    const char* name;
    const char* attributes;
    const char* message;
};

class BrokenGraduation : public ::testing::TestWithParam<BrokenCase>
{
};

TEST_P(BrokenGraduation, IsRefusedWithItsMessage)
{
    const auto& c = GetParam();
    JuceTestSupport::TempFolder folder;
    const std::string file = folder.Path() + "gui.xml";
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // builder reads a complete file.
    std::ofstream(file) << "<rootnode><components x=\"0\" y=\"0\" w=\"100\" h=\"100\"><graduation title=\"G\" w=\"20\" "
                           "h=\"100\" "
                        << c.attributes << "/></components></rootnode>";
    CurvesTests::BuiltInterface ui;
    EXPECT_FALSE(ui.builder.BuildUI(file, "", false));
    // Only a part of the message is searched for, so text around it may change; a failure prints
    // the whole error.
    EXPECT_NE(ui.builder.GetLastError().find(c.message), std::string::npos) << ui.builder.GetLastError();
}

INSTANTIATE_TEST_SUITE_P(
    Attributes, BrokenGraduation,
    ::testing::Values(BrokenCase{"param_and_range", "param=\"3\" mapping-min=\"2\"", ": can't define mapping-type"},
                      BrokenCase{"unknown_style", "style=\"sideways\"", "unknown style 'sideways'"},
                      BrokenCase{"zero_step", "graduation-step=\"0\"", "graduation-step must be above 0"}),
    [](const auto& info) { return std::string(info.param.name); });

// The file's height of 100 is the reference. Doubling it doubles the padding and the tick length
// along with the distances between ticks.
TEST(Graduation, ResizingScalesFromTheReferenceSize)
{
    JuceTestSupport::TempFolder folder;
    const std::string file = folder.Path() + "gui.xml";
    std::ofstream(file) << "<rootnode><components x=\"0\" y=\"0\" w=\"100\" h=\"300\"><graduation title=\"G\" x=\"0\" y=\"0\" w=\"30\" "
                           "h=\"100\" padding=\"5\" mapping-min=\"0\" mapping-max=\"10\" graduation-step=\"5\" "
                           "text-color=\"FFFFFFFF\" text-justify=\"l\"/></components></rootnode>";
    CurvesTests::BuiltInterface ui;
    ASSERT_TRUE(ui.builder.BuildUI(file, "", false)) << ui.builder.GetLastError();
    auto* scale = ui.Find<GraduationComponent>("G");
    ASSERT_NE(scale, nullptr);
    // The minimum sits at the bottom, one padding above the edge: 100 - 5 = 95.
    EXPECT_EQ(scale->GetGraduations().front().mPixel, 95.0f);
    scale->setSize(30, 200);
    const auto& ticks = scale->GetGraduations();
    ASSERT_EQ(ticks.size(), 3u);
    // At height 200 the padding is 10, which leaves 180 pixels: 0 lies at 200 - 10 = 190, 5 at 190
    // - 90 = 100 and 10 at 190 - 180 = 10.
    EXPECT_EQ(ticks[0].mPixel, 190.0f);  // padding doubled too
    EXPECT_EQ(ticks[1].mPixel, 100.0f);
    EXPECT_EQ(ticks[2].mPixel, 10.0f);
    // At a scale of 1 the pixels of the image are those of the component, so row 100 is the row of
    // the middle tick.
    const juce::Image image = scale->createComponentSnapshot(scale->getLocalBounds(), false, 1.0f);
    // Left-justified: the tick runs from the left edge, 8 * 2 pixels long.
    EXPECT_EQ(image.getPixelAt(15, 100).getARGB(), 0xFFFFFFFFu);
    // Column 15 is the last one of a 16 pixel tick; column 29, the right edge of the scale, must
    // be free of it.
    EXPECT_NE(image.getPixelAt(29, 100).getARGB(), 0xFFFFFFFFu);
}

// Without padding the labels of both ends sit on the scale's edges: they
// are moved inside, whole, and keep as much ink as a label of the middle.
TEST(Graduation, TheLabelsAtTheEndsStayWhole)
{
    JuceTestSupport::TempFolder folder;
    const std::string file = folder.Path() + "gui.xml";
    // Without padding the three ticks fall on pixels 120, 60 and 0 of a height of 120, so a label
    // centred on either end would lose half its height.
    std::ofstream(file) << "<rootnode><components x=\"0\" y=\"0\" w=\"100\" h=\"300\"><graduation title=\"G\" x=\"0\" y=\"0\" w=\"40\" "
                           "h=\"120\" mapping-min=\"0\" mapping-max=\"8\" graduation-step=\"4\" fontsize=\"12\" "
                           "text-color=\"FFFFFFFF\" text-justify=\"l\" graduation-line-width=\"2\"/></components></rootnode>";
    CurvesTests::BuiltInterface ui;
    ASSERT_TRUE(ui.builder.BuildUI(file, "", false)) << ui.builder.GetLastError();
    auto* scale = ui.Find<GraduationComponent>("G");
    ASSERT_NE(scale, nullptr);
    const juce::Image image = scale->createComponentSnapshot(scale->getLocalBounds(), false, 1.0f);
    // Ink of the labels (right of the ticks) in a band of rows.
    const auto ink = [&](int from, int to) {
        int count = 0;
        // The band is cut to the rows the image has.
        for (int y = std::max(0, from); y < std::min(image.getHeight(), to); ++y)
            for (int x = 6; x < image.getWidth(); ++x)
                count += image.getPixelAt(x, y).getBrightness() > 0.4f ? 1 : 0;
        return count;
    };
    // "8" at the top, "4" in the middle, "0" at the bottom: the two ends
    // hold about as much ink as a whole label.
    const int middle = ink(50, 70);
    // With no ink here the limits below would be 0 and would compare the ends with nothing.
    ASSERT_GT(middle, 0);
    // Two thirds leaves room for digits of different shapes: with 60 pixels in the middle, an end
    // needs more than 40.
    EXPECT_GT(ink(0, 20), middle * 2 / 3) << "the top label was cut";
    EXPECT_GT(ink(100, 120), middle * 2 / 3) << "the bottom label was cut";
}

// "draw-text" is a whole number read as atoi reads it, without its overflow:
// a number past the int range still turns the text on.
TEST(Graduation, AHugeDrawTextNumberStillDrawsTheText)
{
    // Each call builds a new interface from its own file, so the pictures differ only through
    // draw-text. The image shares ownership of its pixels and outlives the interface it was taken
    // from.
    const auto snapshot = [](const std::string& drawText) {
        JuceTestSupport::TempFolder folder;
        const std::string file = folder.Path() + "gui.xml";
        std::ofstream(file) << "<rootnode><components x=\"0\" y=\"0\" w=\"100\" h=\"300\"><graduation title=\"G\" "
                               "x=\"0\" y=\"0\" w=\"60\" h=\"100\" padding=\"5\" mapping-min=\"0\" "
                               "mapping-max=\"10\" graduation-step=\"5\" text-color=\"FFFFFFFF\" draw-text=\""
                            << drawText << "\"/></components></rootnode>";
        CurvesTests::BuiltInterface ui;
        // EXPECT rather than ASSERT: a fatal assertion returns without a value, which a lambda
        // that returns an image can't do.
        EXPECT_TRUE(ui.builder.BuildUI(file, "", false)) << ui.builder.GetLastError();
        auto* scale = ui.Find<GraduationComponent>("G");
        return scale == nullptr ? juce::Image()
                                : scale->createComponentSnapshot(scale->getLocalBounds(), false, 1.0f);
    };
    const auto same = [](const juce::Image& a, const juce::Image& b) {
        // An invalid image equals nothing, not even another invalid one, so two failed builds
        // can't pass as the same picture.
        if (!a.isValid() || !b.isValid() || a.getBounds() != b.getBounds())
            return false;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                    return false;
        return true;
    };
    const juce::Image on = snapshot("1");
    // This has to hold for the next check to mean anything: if the text changed no pixel, all the
    // pictures would be equal.
    EXPECT_FALSE(same(on, snapshot("0"))) << "the text shows";
    // Twenty digits, beyond the 64-bit range as well as the int range.
    EXPECT_TRUE(same(on, snapshot("99999999999999999999")));
}

}  // namespace
