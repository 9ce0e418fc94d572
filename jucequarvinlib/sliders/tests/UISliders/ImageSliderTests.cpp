// The image views: frame choice, mapping tables and digit glyphs as tables,
// and what the views paint from the repository's 64-frame dial strip.
#include "UISliders/ImageSlider.h"
#include "UISliders/SliderFactory.h"

#include "TestSupport.h"
#include "Widgets/WidgetTestSupport.h"

#include "CException.h"
#include "DeclarativeXml/SShared.h"
#include "Images/QuarvinImageManager.h"
#include "math/mapping/TablePotardMapping.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

// The file's own names: its unity batch holds other test files.
namespace ImageSliderTestsLocal
{

namespace
{

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::Sliders;
using JuceTestSupport::XmlFragment;

// Must equal the param='7' that Build writes into the markup.
constexpr uint32_t kId = 7;
constexpr const char* kStrip = "images/synth/dial.png";
// 14 x 22 glyphs: digits 0-9, a dash, a blank.
constexpr const char* kDigits = "images/synth/digit.png";

// Runs the action and returns the text of its CException without the last bracketed part. Only the
// last "(" counts, so brackets within the message stay; a text with no bracket is returned whole.
// If nothing is thrown the result is "no error", which then shows up in the failed comparison.
// Exceptions of other types pass through.
std::string Message(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const Quarvin::CException& error)
    {
        const std::string text = error.what();
        return text.substr(0, text.rfind('('));
    }
    return "no error";
}

struct FrameCase
{
    const char* name;
    float value;
    // Frames count from 1, so a strip of 64 runs from 1 to 64.
    int32_t frame;
};

class StripFrame : public ::testing::TestWithParam<FrameCase>
{
};

TEST_P(StripFrame, OfSixtyFour)
{
    // No mapping table is given, so the value chooses the frame directly.
    EXPECT_EQ(FrameIndexOf(GetParam().value, 64, nullptr), GetParam().frame);
}

// The value 1 stays on the last frame and does not run past it. Values above the range stop there
// as well, and NaN, which no comparison would catch as too low or too high, gives the first frame.
INSTANTIATE_TEST_SUITE_P(Values, StripFrame,
                         ::testing::Values(FrameCase{"Zero", 0.0f, 1}, FrameCase{"Half", 0.5f, 33},
                                           FrameCase{"One", 1.0f, 64}, FrameCase{"Nan", NAN, 1},
                                           FrameCase{"Beyond", 7.0f, 64}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ImageMappingTable, BendsTheValueBeforeFrames)
{
    // The three entries are spread evenly over the input, at 0, 0.5 and 1, so an input of 0.5
    // gives the middle entry, 0.25.
    const auto table = MakeImageMappingTable({0.0f, 0.25f, 1.0f}, "s");
    // With the table the frame is chosen for 0.25 and not for 0.5, so the result is 3 of 11;
    // without it 0.5 would land on the middle frame, 6.
    EXPECT_EQ(FrameIndexOf(0.5f, 11, table.get()), 3);
    EXPECT_EQ(FrameIndexOf(1.0f, 11, table.get()), 11);
}

TEST(ImageMappingTable, RefusesWhatItCannotMap)
{
    // The entries do increase, so only the 1.2 above the upper bound can be the reason for the
    // refusal.
    EXPECT_EQ(Message([] { MakeImageMappingTable({0.0f, 1.2f}, "s"); }),
              "Can't read attribute image-mapping-table (must be bounded between 0 and 1) for slider s");
    // Both entries are in range but fall from 0.5 to 0.2. This refusal comes from the mapping
    // class itself, which is why the text does not name the slider.
    EXPECT_EQ(Message([] { MakeImageMappingTable({0.5f, 0.2f}, "s"); }),
              "TablePotardMapping: table is not striclty increasing.");
    EXPECT_EQ(Message([] { MakeImageMappingTable({0.5f}, "s"); }),
              "Can't read attribute image-mapping-table (needs at least 2 values) for slider s");
}

struct GlyphCase
{
    const char* name;
    const char* text;
    // In the order sign, middle, right. 0 to 9 are the digits, 10 the dash, 11 the blank, and -1
    // marks a place that gets no glyph.
    std::array<int32_t, 3> frames;
};

class DigitGlyph : public ::testing::TestWithParam<GlyphCase>
{
};

TEST_P(DigitGlyph, SignMiddleRight)
{
    EXPECT_EQ(DigitGlyphs(GetParam().text), GetParam().frames);
}

// A single digit gets a 0 in the middle place, so "7" looks like "07". Only two digits fit: "123"
// keeps the 1 and the 2 and loses the last one. An empty text fills no place at all, while a lone
// minus still gives the dash.
INSTANTIATE_TEST_SUITE_P(Texts, DigitGlyph,
                         ::testing::Values(GlyphCase{"Seven", "7", {11, 0, 7}}, GlyphCase{"FortyTwo", "42", {11, 4, 2}},
                                           GlyphCase{"MinusFive", "-5", {10, 0, 5}},
                                           GlyphCase{"MinusTwelve", "-12", {10, 1, 2}},
                                           GlyphCase{"Zero", "0", {11, 0, 0}},
                                           GlyphCase{"ZeroFirst", "07", {11, 0, 7}},
                                           GlyphCase{"Long", "123", {11, 1, 2}}, GlyphCase{"Empty", "", {-1, -1, -1}},
                                           GlyphCase{"LoneMinus", "-", {10, -1, -1}}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Views ----------------------------------------------------------------------------------------

class ImageView : public ::testing::Test
{
protected:
    ImageView()
    {
        JuceTestSupport::UseRepoResources();
        shared.generator = &generator;
        shared.paramIdLookup = [](const std::string&, const std::string&, bool&) { return 0xFFFFFFFFu; };
    }

    // Takes the size from the w and h written into the markup, and keeps the fragment in the
    // fixture until the next call replaces it.
    std::unique_ptr<ImageSlider> Build(const std::string& element, const std::string& attributes, int w, int h)
    {
        mXml = std::make_unique<XmlFragment>("<" + element + " x='0' y='0' w='" + std::to_string(w) + "' h='" +
                                             std::to_string(h) + "' param='7' " + attributes + "/>");
        std::unique_ptr<ISlider> slider(CreateSlider(mXml->Root(), "s", nullptr, shared));
        DeclarativeUI::SmartComponent::GetSmartComponentAttribute(mXml->Root(), slider.get(), shared);
        slider->UpdateAfterChildrenLoading();
        // Brings in the value that the parameter already has, so tests must set it before they
        // call Build; the frame is then ready without a further change.
        slider->UpdateViewFromModel(kId);
        // The cast needs an element that creates an image slider; for another kind the caller
        // would receive a null pointer.
        return std::unique_ptr<ImageSlider>(dynamic_cast<ImageSlider*>(slider.release()));
    }

    static juce::Image Paint(ISlider& slider)
    {
        juce::Image image(juce::Image::ARGB, slider.getWidth(), slider.getHeight(), true);
        juce::Graphics g(image);
        slider.PaintSmartComponent(g);
        return image;
    }

    // Whether the painted area at x equals the strip's frame drawn into a
    // width x height box (its own size when 0): the art may be drawn larger
    // than it shows.
    static bool ShowsFrame(const juce::Image& painted, int x, int frame, const char* strip, int width = 0,
                           int height = 0)
    {
        const juce::Image& source =
            QuarvinImageManager::GetInstance()->GetImageFromStrip(strip, static_cast<uint32_t>(frame));
        // An invalid image has no size, so without this check the loops below would compare
        // nothing and report a match.
        if (!source.isValid())
            return false;
        juce::Image expected(juce::Image::ARGB, width > 0 ? width : source.getWidth(),
                             height > 0 ? height : source.getHeight(), true);
        {
            // The inner block ends the Graphics object, and with it the drawing, before the pixels
            // are read.
            juce::Graphics g(expected);
            // Draws the whole frame into the whole box, so the art is scaled here as it is in the
            // view.
            g.drawImage(source, 0, 0, expected.getWidth(), expected.getHeight(), 0, 0, source.getWidth(),
                        source.getHeight());
        }
        // The colours must be equal to the last bit, so the expected picture has to be drawn at
        // the same size as the painted one.
        for (int y = 0; y < expected.getHeight(); ++y)
            for (int i = 0; i < expected.getWidth(); ++i)
                if (painted.getPixelAt(x + i, y).getARGB() != expected.getPixelAt(i, y).getARGB())
                    return false;
        return true;
    }

    WidgetTests::FakeGenerator generator;
    SShared shared;
    std::unique_ptr<XmlFragment> mXml;
};

struct PaintCase
{
    const char* name;
    const char* attributes;
    float value;
    int frame;
};

class ImageStripPaint : public ImageView, public ::testing::WithParamInterface<PaintCase>
{
};

TEST_P(ImageStripPaint, ShowsTheFrameOfTheValue)
{
    // Set before Build, which reads the value into the view.
    generator.params[kId].value = GetParam().value;
    auto slider = Build("imageslider", std::string("image='") + kStrip + "' image-nb='64' " + GetParam().attributes,
                        56, 56);
    EXPECT_EQ(slider->GetCurrentFrame(), GetParam().frame);
    // Checks the picture as well as the number: a view could report the right frame and still
    // paint another.
    EXPECT_TRUE(ShowsFrame(Paint(*slider), 0, GetParam().frame, kStrip, 56, 56));
}

// Reversing turns the value 0 into 1, hence frame 64. The fader case shows that the added feature
// leaves the choice of frame alone.
INSTANTIATE_TEST_SUITE_P(
    Frames, ImageStripPaint,
    ::testing::Values(PaintCase{"First", "", 0.0f, 1}, PaintCase{"Middle", "", 0.5f, 33},
                      PaintCase{"Last", "", 1.0f, 64}, PaintCase{"ReversedLast", "reverse='1'", 0.0f, 64},
                      PaintCase{"FaderMiddle", "type='fader' fader-size='4'", 0.5f, 33}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImageView, FrameCountFromTheNameOrAnError)
{
    // The markup has no image-nb and the file name gives no count either, so the image slider
    // refuses to guess one.
    EXPECT_EQ(Message([this] { Build("imageslider", std::string("image='") + kStrip + "'", 56, 56); }),
              "s: Attribute (image-nb) required not defined");
    // Here the count is given, so the missing picture is the only thing left to fail.
    EXPECT_EQ(Message([this] { Build("imageslider", "image='images/synth/none.png' image-nb='4'", 56, 56); }),
              "Can't find image strip images/synth/none.png for slider s");
    auto strip = Build("imageslider", std::string("image='") + kStrip + "' image-nb='64'", 56, 56);
    EXPECT_EQ(strip->GetAttributesMap().GetName(), "imageslider");
    auto digits = Build("imagetextslider", std::string("image='") + kStrip + "'", 200, 56);
    EXPECT_EQ(digits->GetAttributesMap().GetName(), "imagetextslider");
    // The markup did not contain image-nb, so the digit view must have added the entry itself.
    // That is why it builds without the attribute that the plain image slider insists on.
    EXPECT_TRUE(digits->GetAttributesMap().Contains("image-nb"));
}

TEST_F(ImageView, AlphaHitTestFollowsTheFrame)
{
    generator.params[kId].value = 0.5f;
    auto slider = Build("imageslider", std::string("image='") + kStrip + "' image-nb='64'", 56, 56);
    // The corner of the dial picture is transparent and its centre is not, so a press goes through
    // beside the round art although it is inside the bounds.
    EXPECT_FALSE(slider->hitTest(0, 0));
    EXPECT_TRUE(slider->hitTest(28, 28));
    auto open = Build("imageslider", std::string("image='") + kStrip + "' image-nb='64' alpha-hit-test='0'", 56, 56);
    // With the alpha test switched off the whole rectangle answers, even the transparent corner.
    EXPECT_TRUE(open->hitTest(0, 0));
}

struct DigitCase
{
    const char* name;
    const char* item;
    std::array<int, 3> frames;
};

class DigitPaint : public ImageView, public ::testing::WithParamInterface<DigitCase>
{
};

TEST_P(DigitPaint, GlyphsSitInTheirPlaces)
{
    auto& param = generator.params[kId];
    // With a single item the view shows this text whatever the value is, so the case alone decides
    // the glyphs.
    param.items = {GetParam().item};
    param.discreteCount = 1;
    auto slider = Build("imagetextslider", std::string("image='") + kDigits + "'", 200, 16);
    const juce::Image painted = Paint(*slider);
    // 10 x 16 glyphs on a 200 x 16 slider: margin 14, band 170.
    const std::array<int, 3> xs = {14, 94, 174};
    // The three places follow from the band: the left glyph starts at the margin, 14; the middle
    // one is centred at 14 + 170 / 2 - 5 = 94; the right one ends with the band at 14 + 170 - 10 =
    // 174.
    for (std::size_t i = 0; i < xs.size(); ++i)
        EXPECT_TRUE(ShowsFrame(painted, xs[i], GetParam().frames[i], kDigits)) << i;
}

// Repeats three texts of the glyph table above, this time through the painted view: with a dash,
// with a padded digit, and with zero.
INSTANTIATE_TEST_SUITE_P(Items, DigitPaint,
                         ::testing::Values(DigitCase{"MinusTwelve", "-12", {10, 1, 2}},
                                           DigitCase{"Seven", "7", {11, 0, 7}}, DigitCase{"Zero", "0", {11, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

} // namespace ImageSliderTestsLocal
