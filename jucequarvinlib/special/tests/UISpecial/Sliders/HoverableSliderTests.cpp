// The hoverable knob: its two pictures, where each is drawn, the disc that
// takes the mouse and the attribute errors of its element.
#include "UISpecial/Sliders/HoverableSlider.h"

#include "SpecialTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::Special;
using SpecialTests::BuiltInterface;
using WidgetTests::MouseAt;

struct DestinationCase
{
    const char* name;
    bool hovered;
    int imageWidth, hoverWidth, width, height;
    juce::Rectangle<int> expected;
};

class HoverableDestination : public ::testing::TestWithParam<DestinationCase>
{
};

// The function works from plain sizes, so the placement can be checked without loading pictures. A
// hovered knob is expected to fill the widget whatever the picture widths are.
TEST_P(HoverableDestination, ScalesAndCentresTheNormalPicture)
{
    const auto& c = GetParam();
    EXPECT_EQ(HoverableSlider::Destination(c.hovered, c.imageWidth, c.hoverWidth, c.width, c.height), c.expected);
}

// The normal picture is scaled by imageWidth / hoverWidth and centred. For the wide widget that is
// 192 * 112 / 192 = 112 by 96 * 112 / 192 = 56, placed at (192 - 112) / 2 = 40 and (96 - 56) / 2 =
// 20. A hover width of 0 leaves no ratio to compute, so the picture takes the whole area.
INSTANTIATE_TEST_SUITE_P(
    Cases, HoverableDestination,
    ::testing::Values(DestinationCase{"Normal", false, 80, 100, 100, 100, {10, 10, 80, 80}},
                      DestinationCase{"Hovered", true, 80, 100, 100, 100, {0, 0, 100, 100}},
                      DestinationCase{"NormalOfAWideWidget", false, 112, 192, 192, 96, {40, 20, 112, 56}},
                      DestinationCase{"NoHoverPicture", false, 80, 0, 100, 100, {0, 0, 100, 100}}),
    [](const auto& info) { return std::string(info.param.name); });

struct DiscCase
{
    const char* name;
    int x, y;
    float radius;
    bool inside;
};

class HoverableDisc : public ::testing::TestWithParam<DiscCase>
{
};

TEST_P(HoverableDisc, OnlyTheDiscTakesTheMouse)
{
    const auto& c = GetParam();
    EXPECT_EQ(HoverableSlider::InDisc(c.x, c.y, 100, 100, c.radius), c.inside);
}

// In a 100 x 100 widget the full disc has radius 50 around (50, 50). The factor scales the area:
// 0.25 gives radius 25, so the point 40 away is out and the one 20 away is in. A distance of
// exactly 50 counts as outside.
INSTANTIATE_TEST_SUITE_P(Cases, HoverableDisc,
                         ::testing::Values(DiscCase{"Corner", 2, 2, 1.0f, false}, DiscCase{"TopMiddle", 50, 10, 1.0f, true},
                                           DiscCase{"QuarterHalvesTheRadius", 50, 10, 0.25f, false},
                                           DiscCase{"InsideTheHalfRadius", 50, 30, 0.25f, true},
                                           DiscCase{"OnTheEdgeIsOut", 50, 0, 1.0f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HoverableHitRadius, ParsesLikeAPlainDecimal)
{
    // Leading spaces and a plus sign are accepted and text after the number is ignored. Zero,
    // negative, NaN and unreadable input all give 1, the full disc, so a bad attribute can't leave
    // a knob that takes no mouse.
    const std::pair<const char*, float> cases[] = {{"0.25", 0.25f}, {"  +2.5", 2.5f}, {"1.5px", 1.5f},
                                                   {"0", 1.0f},     {"-3", 1.0f},     {"abc", 1.0f},
                                                   {"", 1.0f},      {"nan", 1.0f}};
    for (const auto& [text, expected] : cases)
        EXPECT_FLOAT_EQ(HoverableSlider::ParseHitRadius(text), expected) << '"' << text << '"';
}

// Left open without its closing slash, so that Build can append more attributes. No width or
// height is given: the size has to come from the pictures.
const std::string kKnob = "<hoverable_knob title=\"Cutoff\" x=\"0\" y=\"0\" param=\"3\" image=\"images/synth/dial.png\" "
                          "image-nb=\"64\" hover-image=\"images/special/joystick1.png\"";

class HoverableBuilt : public ::testing::Test
{
protected:
    // Returns null when the element is refused, so each test must check the pointer before using
    // it. The knob stays in ui, and the caller must not delete it.
    HoverableSlider* Build(const std::string& extra)
    {
        if (!ui.Build(kKnob + extra + "/>"))
            return nullptr;
        return ui.Find<HoverableSlider>("Cutoff");
    }
    juce::Image Render(HoverableSlider& knob)
    {
        // The image starts fully transparent, so a pixel with alpha 0 is one the knob did not
        // paint.
        juce::Image image(juce::Image::ARGB, knob.getWidth(), knob.getHeight(), true);
        juce::Graphics g(image);
        knob.paint(g);
        return image;
    }
    BuiltInterface ui;
};

TEST_F(HoverableBuilt, SizedToTheWiderPictureAndDrawsEachWhereItBelongs)
{
    HoverableSlider* knob = Build("");
    ASSERT_NE(knob, nullptr) << ui.builder.GetLastError();
    int hw = 0, hh = 0;
    knob->GetImageSize(HoverableSlider::kHoverImageKey, hw, hh);
    ASSERT_EQ(hw, 192);
    ASSERT_EQ(knob->getWidth(), 192);
    ASSERT_EQ(knob->getHeight(), 192);
    const juce::Image normal = knob->GetPicture(HoverableSlider::kImageKey);
    const juce::Image hover = knob->GetPicture(HoverableSlider::kHoverImageKey);
    // The offset of 40 used below depends on this width: (192 - 112) / 2 = 40. With another
    // picture the sample points would no longer fit.
    ASSERT_EQ(normal.getWidth(), 112);

    // At rest the 112-pixel picture sits centred at (40, 40).
    juce::Image shown = Render(*knob);
    // Each of these points lies outside the square from 40 to 151, in the border that only the
    // hover picture reaches.
    for (const auto& p : {juce::Point<int>(20, 96), juce::Point<int>(96, 20), juce::Point<int>(170, 170)})
        EXPECT_EQ(shown.getPixelAt(p.x, p.y).getAlpha(), 0) << p.toString();
    // Subtracting 40 turns a widget position into one in the picture. Only painted or not painted
    // is compared, not the colour.
    for (const auto& p : {juce::Point<int>(96, 96), juce::Point<int>(60, 96), juce::Point<int>(96, 140)})
        EXPECT_EQ(shown.getPixelAt(p.x, p.y).getAlpha() > 0, normal.getPixelAt(p.x - 40, p.y - 40).getAlpha() > 0)
            << p.toString();

    // Hovered, the hover picture fills the widget; leaving asks for a repaint too.
    knob->mouseEnter(MouseAt(*knob, {96.0f, 96.0f}));
    EXPECT_EQ(knob->GetCurrentImageName(), "hover-image");
    shown = Render(*knob);
    // The hover picture has the widget's size, so positions match without an offset. The point (4,
    // 4) may be transparent in both.
    for (const auto& p : {juce::Point<int>(20, 96), juce::Point<int>(96, 96), juce::Point<int>(4, 4)})
        EXPECT_EQ(shown.getPixelAt(p.x, p.y).getAlpha() > 0, hover.getPixelAt(p.x, p.y).getAlpha() > 0) << p.toString();
    knob->mouseExit(MouseAt(*knob, {0.0f, 0.0f}));
    EXPECT_EQ(knob->GetCurrentImageName(), "image");
}

TEST_F(HoverableBuilt, ForegroundColourTintsAndTransparentChangesNothing)
{
    HoverableSlider* knob = Build(" fg-color=\"FFFF0000\"");
    ASSERT_NE(knob, nullptr) << ui.builder.GetLastError();
    const juce::Image normal = knob->GetPicture(HoverableSlider::kImageKey);
    const juce::Image tinted = Render(*knob);
    juce::Point<int> opaque{-1, -1};
    // Looks for a fully opaque pixel, since a half transparent one would mix its colour with the
    // empty background. The inner break leaves just one row, so the outer condition has to stop
    // the search too.
    for (int y = 0; y < normal.getHeight() && opaque.x < 0; ++y)
        for (int x = 0; x < normal.getWidth(); ++x)
            if (normal.getPixelAt(x, y).getAlpha() == 255)
            {
                opaque = {x, y};
                break;
            }
    // Without a hit the point is still (-1, -1), and the offset would sample (39, 39), outside the
    // picture.
    ASSERT_GE(opaque.x, 0);
    const juce::Colour centre = tinted.getPixelAt(opaque.x + 40, opaque.y + 40);
    EXPECT_GT(centre.getRed(), 200);
    EXPECT_LT(centre.getGreen(), 40);

    // A tint with alpha 0 must leave the picture alone, not paint it black.
    knob->SetForegroundColour(juce::Colours::transparentBlack);
    const juce::Image plain = Render(*knob);
    juce::Image expected(juce::Image::ARGB, 192, 192, true);
    {
        // The inner scope destroys the Graphics object before the pixels of its image are read.
        juce::Graphics g(expected);
        g.drawImage(normal, 40, 40, 112, 112, 0, 0, normal.getWidth(), normal.getHeight());
    }
    // Every seventh pixel in both directions keeps the test quick while covering the border as
    // well as the picture. ASSERT stops at the first difference instead of reporting hundreds.
    for (int y = 0; y < 192; y += 7)
        for (int x = 0; x < 192; x += 7)
            ASSERT_EQ(plain.getPixelAt(x, y).getARGB(), expected.getPixelAt(x, y).getARGB()) << x << "," << y;
}

TEST_F(HoverableBuilt, HitRadiusShrinksTheMouseDisc)
{
    HoverableSlider* knob = Build(" hit-radius=\"0.25\"");
    ASSERT_NE(knob, nullptr) << ui.builder.GetLastError();
    EXPECT_FLOAT_EQ(knob->GetHitRadius(), 0.25f);
    // The widget is 192 wide, so a factor of 0.25 leaves radius 48 around (96, 96). The point (96,
    // 30) is 66 away: outside now, though the full radius of 96 would include it. The corner lies
    // outside either disc.
    EXPECT_FALSE(knob->hitTest(96, 30));
    EXPECT_FALSE(knob->hitTest(2, 2));
}

struct ErrorCase
{
    const char* name;
    std::string element;
    std::string message;
};

class HoverableErrors : public ::testing::TestWithParam<ErrorCase>
{
};

TEST_P(HoverableErrors, RefusesTheElement)
{
    BuiltInterface ui;
    EXPECT_FALSE(ui.Build(GetParam().element));
    EXPECT_NE(ui.builder.GetLastError().find(GetParam().message), std::string::npos) << ui.builder.GetLastError();
}

// The first element lacks only its hover picture. The second names one, so the missing strip is
// what gets reported, with its path and the slider's title in the message.
INSTANTIATE_TEST_SUITE_P(
    Cases, HoverableErrors,
    ::testing::Values(ErrorCase{"NoHoverImage",
                                "<hoverable_knob title=\"K\" param=\"3\" image=\"images/synth/dial.png\" image-nb=\"64\"/>",
                                "Attribute (hover-image) required not defined"},
                      ErrorCase{"NoStrip",
                                "<hoverable_knob title=\"K\" param=\"3\" image=\"images/none.png\" image-nb=\"4\" "
                                "hover-image=\"images/knob1.png\"/>",
                                "Can't find image strip images/none.png for slider K"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
