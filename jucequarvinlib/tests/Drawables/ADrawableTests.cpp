/*
 * Checks how a drawable gets its state: from the parsers that turn side and justification texts
 * into flags, from its own setters, and from attributes read from XML. The fixture's Read sizes a
 * new drawable and hands it to GetDrawableAttribute with a style context, which a test may fill
 * beforehand with constants, styles or a skin. Corner size, border thickness and text offset are
 * held as fractions of the owner's width, so the expected values are quotients such as 10 / 200.
 * Refused attributes arrive as CException, and its message is mostly compared by its beginning.
 */
#include "Drawables/ADrawable.h"

#include "CException.h"
#include "Drawables/DrawableXml.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/AFont.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Quarvin;
using namespace Quarvin::JuceQuarvinLib;
using JuceTestSupport::Pixel;
using JuceTestSupport::XmlFragment;

namespace
{

// ---- side and justification texts

struct FlagCase
{
    const char* name;
    std::string text;
    int flags;
};

class SidesText : public ::testing::TestWithParam<FlagCase>
{
};

TEST_P(SidesText, GivesTheSides)
{
    EXPECT_EQ(GetSidesFromAttribute(GetParam().text, "elem"), GetParam().flags);
}

// Letters add their flags in either case: t 1 plus l 4 is 5. A text that starts with a digit is
// read as a number instead, decimal or hexadecimal, where 1 means all four sides and the other
// numbers tried here give none. That is why "0ab" gives 0 although three letters are refused as
// too long.
INSTANTIATE_TEST_SUITE_P(Texts, SidesText,
                         ::testing::Values(FlagCase{"Top", "t", 1}, FlagCase{"TopLeft", "tl", 5},
                                           FlagCase{"UpperCase", "RB", 10}, FlagCase{"All", "a", 15},
                                           FlagCase{"One", "1", 15}, FlagCase{"Two", "2", 0}, FlagCase{"Zero", "0", 0},
                                           FlagCase{"HexOne", "0x1", 15}, FlagCase{"DigitsThenText", "0ab", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

class JustificationText : public ::testing::TestWithParam<FlagCase>
{
};

TEST_P(JustificationText, GivesTheFlags)
{
    EXPECT_EQ(GetJustificationFromAttribute(GetParam().text, "d"), GetParam().flags);
}

// The values are JUCE's justification flags. An axis that the text does not name is centred: "t"
// is top 8 plus horizontally centred 4, and "J" is justified 64 plus vertically centred 32. "lb"
// names both axes, so it is 1 + 16 with no centring. A leading digit makes the text a number, used
// as the flags directly.
INSTANTIATE_TEST_SUITE_P(Texts, JustificationText,
                         ::testing::Values(FlagCase{"Centre", "c", 36}, FlagCase{"CentreTwice", "cc", 36},
                                           FlagCase{"Top", "t", 12}, FlagCase{"LeftBottom", "lb", 17},
                                           FlagCase{"Justified", "J", 96}, FlagCase{"Number", "17", 17},
                                           FlagCase{"Zero", "0", 0}, FlagCase{"ZeroThenText", "0l", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct DrawableErrorCase
{
    const char* name;
    std::string text;
    std::string message;
};

class FlagTextErrors : public ::testing::TestWithParam<DrawableErrorCase>
{
};

TEST_P(FlagTextErrors, AreRefusedWithTheirText)
{
    // The case name picks the parser: a name starting with "Sides" goes to the side parser, any
    // other to the justification parser. A new case must follow this naming.
    const bool sides = std::string(GetParam().name).rfind("Sides", 0) == 0;
    try
    {
        sides ? GetSidesFromAttribute(GetParam().text, "knob") : GetJustificationFromAttribute(GetParam().text, "knob");
        FAIL() << "no exception";
    }
    catch (const CException& error)
    {
        // rfind with position 0 can match just at the start, so this tests for a prefix and lets
        // the message go on after it.
        EXPECT_EQ(std::string(error.what()).rfind(GetParam().message, 0), 0u) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FlagTextErrors,
    ::testing::Values(DrawableErrorCase{"SidesTooLong", "abc", "Bad corner flag for drawable knob: \"abc\"."},
                      DrawableErrorCase{"SidesUnknownLetter", "tx", "Unknown Corner flag 'x' for drawable knob: \"tx\"."},
                      DrawableErrorCase{"JustifyTwoHorizontal", "lr", "2 horizontal flags in justification type for drawable knob: \"lr\"."},
                      DrawableErrorCase{"JustifyTwoVertical", "tb", "2 vertical flags in justification type for drawable knob: \"tb\"."},
                      DrawableErrorCase{"JustifyUnknown", "x", "Unknown justification flag 'x' for drawable knob: \"x\"."},
                      DrawableErrorCase{"JustifyWord", "left", "Bad justification type for drawable knob: \"left\"."}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- model

class Drawable : public ::testing::Test
{
protected:
    void SetUp() override { JuceTestSupport::UseRepoResources(); }

    // A drawable of an owner w x h read from the element.
    std::unique_ptr<ADrawable> Read(const std::string& xml, int w = 100, int h = 50, bool skipGeometry = false)
    {
        auto drawable = std::make_unique<ADrawable>("d");
        // The size comes before the reading, because GetDrawableAttribute refuses an owner whose
        // width is 0 and needs the width to turn pixels into fractions.
        drawable->SetSize(w, h);
        XmlFragment fragment(xml);
        GetDrawableAttribute(fragment.Root(), *drawable, mContext, skipGeometry);
        return drawable;
    }
    // Gives the message as a value, so a test can compare it in one expression. Without an
    // exception the fixed text is returned, which matches none of the expected messages and shows
    // up in the failure output.
    std::string ReadError(const std::string& xml)
    {
        try
        {
            Read(xml);
        }
        catch (const CException& error)
        {
            return error.what();
        }
        return "no exception";
    }
    static juce::Image Paint(ADrawable& drawable, int w, int h)
    {
        juce::Image image(juce::Image::ARGB, w, h, true);
        juce::Graphics g(image);
        drawable.Draw(g);
        return image;
    }

    // Shared by the Read calls of one test. GoogleTest builds a new fixture for each test, so
    // constants, styles and the skin set here do not reach the next one.
    SStyleContext mContext;
};

// 10 pixels of a 200 wide owner are stored as 0.05. Doubling the width leaves the fraction alone
// and gives a 20 pixel corner. Giving a corner size without naming corners rounds all of them.
TEST_F(Drawable, CornerSizeFollowsTheOwnerWidth)
{
    auto drawable = Read(R"(<d rounded-corners-size="10"/>)", 200, 100);
    EXPECT_FLOAT_EQ(drawable->mCornerSize, 0.05f);
    drawable->SetSize(400, 200);
    EXPECT_FLOAT_EQ(drawable->mCornerSize, 0.05f) << "never divided twice";
    EXPECT_FLOAT_EQ(drawable->GetRoundedCornersSize(), 20.0f);
    EXPECT_EQ(drawable->mRoundedCorners, ADrawable::kAllSides);
}

// Fields written before the first SetSize hold pixels, and that call divides them by the width: 10
// / 200 is 0.05 and 4 / 200 is 0.02. The text offset loses its decimals first, so 20.9 becomes 20
// / 200 = 0.1. Later sizes must not divide again, or the lengths would shrink at each resize.
TEST_F(Drawable, LengthsStoredInPixelsBecomeRelativeAtFirstSize)
{
    ADrawable drawable("d");
    drawable.mCornerSize = 10.0f;
    drawable.mBorderThickness = 4.0f;
    drawable.mTextX = 20.9f;
    drawable.SetSize(200, 100);
    EXPECT_FLOAT_EQ(drawable.mCornerSize, 0.05f);
    EXPECT_FLOAT_EQ(drawable.mBorderThickness, 0.02f);
    EXPECT_FLOAT_EQ(drawable.mTextX, 0.1f);
    drawable.SetSize(100, 100);
    EXPECT_FLOAT_EQ(drawable.mCornerSize, 0.05f);
}

// A negative length is stored as exactly -1 and read back as -1, not scaled by the width like a
// real dash length.
TEST_F(Drawable, NegativeDashIsSolid)
{
    ADrawable drawable("d");
    drawable.SetSize(100, 50);
    drawable.SetBorderDashLength(-5.0f);
    EXPECT_EQ(drawable.mDashLength, -1.0f);
    EXPECT_EQ(drawable.GetBorderDashLength(), -1.0f);
    drawable.SetBorderDashLength(20.0f);
    EXPECT_FLOAT_EQ(drawable.GetBorderDashLength(), 20.0f);
}

// While the font resizes, mFontSize is a fraction of the area's height and the result is in
// points: 0.5 of 40 is 20. With resizing off the fraction is not used and the stored font's height
// of 15 applies. Points and JUCE height are different units, hence the two getters.
TEST_F(Drawable, FontScalesWithTheAreaHeight)
{
    ADrawable drawable("d");
    drawable.SetSize(100, 40);
    drawable.mFontSize = 0.5f;
    EXPECT_NEAR(drawable.GetCurrentFont().getHeightInPoints(), 20.0f, 0.01f);
    drawable.mResizeFont = false;
    EXPECT_FLOAT_EQ(drawable.GetCurrentFont().getHeight(), 15.0f);
}

TEST_F(Drawable, RelativeBoundsKeepWholeWidthExact)
{
    ADrawable drawable("d");
    drawable.SetSize(300, 70);
    drawable.SetRelBounds(0, 0, 300, 70);
    // Compared exactly, not within a tolerance: a full-width area must give 1, without a rounding
    // error that could cost it its last pixel.
    EXPECT_EQ(drawable.GetRelBounds().getWidth(), 1.0f);
    drawable.SetRelBounds(30, 7, 150, 35);
    EXPECT_EQ(drawable.GetArea(), juce::Rectangle<int>(30, 7, 150, 35));
    ADrawable unsized("u");
    // There is no owner size to divide by, so the call throws.
    EXPECT_THROW(unsized.SetRelBounds(0, 0, 1, 1), CException);
}

TEST_F(Drawable, UnsizedOwnerIsRefused)
{
    ADrawable drawable("knob");
    // The height is valid here, so it is the zero width alone that gets the drawable refused.
    drawable.SetSize(0, 20);
    XmlFragment fragment("<d/>");
    try
    {
        GetDrawableAttribute(fragment.Root(), drawable, mContext, false);
        FAIL();
    }
    catch (const CException& error)
    {
        EXPECT_EQ(std::string(error.what()).rfind("Parent Component WIDTH of drawable knob is null", 0), 0u);
    }
}

TEST_F(Drawable, ReaderFontAttributes)
{
    auto bold = Read(R"(<d bold="1"/>)");
    EXPECT_TRUE(bold->GetStoredFont().isBold());
    EXPECT_FLOAT_EQ(bold->GetStoredFont().getHeight(), 14.0f);

    auto plain = Read(R"(<d resize-font="0"/>)");
    EXPECT_TRUE(plain->mResizeFont) << "resize-font alone is ignored";

    auto inter = Read(R"(<d font="Inter-Regular.otf" fontsize="12"/>)");
    EXPECT_EQ(inter->GetStoredFont().getTypefaceName(), "Inter");
    // fontsize is in points, so it is compared with getHeightInPoints; the 14 above is a JUCE
    // height.
    EXPECT_NEAR(inter->GetStoredFont().getHeightInPoints(), 12.0f, 0.01f);
    EXPECT_EQ(inter->GetFontName(), "Inter-Regular.otf");

    const std::string error = ReadError(R"(<d font="Quarvin.ttf" bold="1"/>)");
    EXPECT_EQ(error.rfind("Component: d, bold type not available for the following font : Quarvin<Regular> Available: [", 0),
              0u)
        << error;
}

TEST_F(Drawable, ReaderLayoutAndBorderAttributes)
{
    EXPECT_EQ(Read(R"(<d uppercase="0"/>)")->mUppercase, 1);
    // An explicit text-multiline="0" beside text-fitted="1" leaves both off, while both at 1 are
    // refused.
    auto neither = Read(R"(<d text-multiline="0" text-fitted="1"/>)");
    EXPECT_FALSE(neither->mMultiline);
    EXPECT_FALSE(neither->mFitted);
    EXPECT_EQ(ReadError(R"(<d text-multiline="1" text-fitted="1"/>)")
                  .rfind("Component: d, text-multiline and text-fitted are exclusive.(GetDrawableAttribute:", 0),
              0u);
    // A negative maximum is replaced by 1000 lines, in effect no limit.
    auto fitted = Read(R"(<d text-fitted="1" fitted-max-lines="-1"/>)");
    EXPECT_TRUE(fitted->mFitted);
    EXPECT_EQ(fitted->mFittedMaxLines, 1000);

    // Giving a thickness is enough to show the border. A border switched on without a thickness is
    // 1 pixel thick.
    auto thick = Read(R"(<d border-thickness="2"/>)");
    EXPECT_TRUE(thick->mBorder);
    EXPECT_FLOAT_EQ(thick->GetEffectiveBorderThickness(), 2.0f);
    auto thin = Read(R"(<d border="1"/>)");
    EXPECT_FLOAT_EQ(thin->GetEffectiveBorderThickness(), 1.0f);
    EXPECT_EQ(Read(R"(<d border-dash-length="-5"/>)")->mDashLength, -1.0f);
    // The name "glow" is not refused; it gives kDownPos.
    EXPECT_EQ(Read(R"(<d inner-shadow="glow"/>)")->mInnerShadowType, ADrawable::kDownPos);
    EXPECT_EQ(Read(R"(<d inner-shadow="linear-backlight"/>)")->mInnerShadowType, ADrawable::kLinearBacklight);
}

TEST_F(Drawable, ReaderTextAttributes)
{
    // Degrees are stored as radians, 90 becoming half of pi. The text turns about its centre
    // unless the style is "left", the one value the style attribute accepts.
    auto rotated = Read(R"(<d text-rotate="90"/>)");
    EXPECT_FLOAT_EQ(rotated->mTextRotation, 1.5707965f);
    EXPECT_EQ(rotated->mRotationStyle, ADrawable::kRotateAboutCentre);
    EXPECT_EQ(Read(R"(<d text-rotate="90" text-rotate-style="left"/>)")->mRotationStyle, ADrawable::kRotateAboutTopLeft);
    EXPECT_NE(ReadError(R"(<d text-rotate="90" text-rotate-style="right"/>)").find("expected string value left."),
              std::string::npos);
    // The decimals go before the division: 10.9 becomes 10, and 10 / 100 is 0.1.
    EXPECT_FLOAT_EQ(Read(R"(<d text-x="10.9"/>)")->mTextX, 0.1f);

    // A text that equals the name of a constant is replaced by the constant's value, so the
    // constant must be in the context before the read.
    mContext.mTextConstants["NAME"] = "Cutoff";
    auto text = Read(R"(<d text="NAME" text-justify="lb"/>)");
    EXPECT_EQ(text->GetText(), "Cutoff");
    EXPECT_EQ(text->mJustification, 17);
}

TEST_F(Drawable, ReaderStylesAndGeometry)
{
    XmlFragment style(R"(<style bg-color="FF0000" border-color="00FF00"/>)");
    mContext.mPredefinedStyles["red"] = style.Root();
    // The style's attributes are applied beneath the element's own: the background comes from the
    // style, while the border colour, given in both, comes from the element.
    auto styled = Read(R"(<d predefined-style="red" border-color="0000FF"/>)");
    EXPECT_EQ(styled->mBackgroundColour.getARGB(), 0xFFFF0000u) << "from the style";
    EXPECT_EQ(styled->mBorderColour.getARGB(), 0xFF0000FFu) << "the element wins";
    EXPECT_EQ(ReadError(R"(<d predefined-style="none"/>)").rfind("Style none not existing", 0), 0u);

    mContext.mNumericConstants["M"] = 5;
    // Geometry attributes are expressions over the numeric constants: with M at 5, M*2 gives x 10.
    // With skipGeometry set they are not applied, and the area stays the whole 100 x 50 owner.
    EXPECT_EQ(Read(R"(<d x="M*2" y="M" w="40" h="20"/>)")->GetArea(), juce::Rectangle<int>(10, 5, 40, 20));
    EXPECT_EQ(Read(R"(<d x="10" y="5" w="40" h="20"/>)", 100, 50, true)->GetArea(), juce::Rectangle<int>(0, 0, 100, 50));
}

TEST_F(Drawable, ReaderGradients)
{
    // A direction is either a word or four coordinates in the order x0, y0, x1, y1. "right" sets
    // x1 to 1 and y1 to 0. Each coordinate may be an expression, so 0.5*2 gives x1 = 1; three
    // coordinates are refused.
    auto drawable = Read(R"(<d gradient-direction="right" gradient-color="FF0000" gradient-size="0.5"
                            border-gradient-direction="1, 0, 0.5*2, 1" mirror-gradient="1"/>)");
    EXPECT_EQ(drawable->mBackgroundGradient.x1, 1.0f);
    EXPECT_EQ(drawable->mBackgroundGradient.y1, 0.0f);
    EXPECT_EQ(drawable->mBackgroundGradient.colour.getARGB(), 0xFFFF0000u);
    EXPECT_TRUE(drawable->mBackgroundGradient.mirror);
    EXPECT_EQ(drawable->mBorderGradient.x0, 1.0f);
    EXPECT_EQ(drawable->mBorderGradient.x1, 1.0f);
    EXPECT_EQ(drawable->mBorderGradient.y1, 1.0f);

    auto reset = Read("<d/>");
    EXPECT_EQ(reset->mBackgroundGradient.y1, 1.0f) << "absent attributes give the defaults";
    EXPECT_EQ(ReadError(R"(<d gradient-direction="0,0,1"/>)")
                  .rfind("[ADrawable] GradientDirection must explicit x0, y0, x1 & y1 coordinates for component d", 0),
              0u);
}

}  // namespace

namespace
{

TEST_F(Drawable, FontStyleAccessors)
{
    ADrawable drawable("knob");
    drawable.SetSize(100, 40);
    drawable.SetFontFace(FontNames::kGlyphFont);
    EXPECT_NO_THROW(drawable.SetBold(false)) << "no bold style, but none asked";
    try
    {
        drawable.SetBold(true);
        FAIL();
    }
    catch (const CException& error)
    {
        EXPECT_EQ(std::string(error.what()).rfind("Component: knob, bold type not available for the following font : "
                                                  "Quarvin<Regular> Available: [",
                                                  0),
                  0u)
            << error.what();
    }
    drawable.SetFontFace(FontNames::kTextFont);
    // 12 points set on one face must survive the change to another, although faces differ in how
    // height relates to points.
    drawable.SetFontSize(12.0f);
    drawable.SetFontFace(FontNames::kTextSemiBoldFont);
    EXPECT_NEAR(drawable.GetFontSize(), 12.0f, 0.01f) << "a new face keeps the points";
    drawable.SetUnderline(true);
    EXPECT_TRUE(drawable.IsUnderlined());
}

// SetMultiline(true) turns fitted off but keeps its maximum of 3 lines.
TEST_F(Drawable, LayoutFlagsExcludeEachOther)
{
    ADrawable drawable("d");
    drawable.SetFitted(true, 3);
    drawable.SetMultiline(true);
    EXPECT_FALSE(drawable.mFitted);
    EXPECT_EQ(drawable.mFittedMaxLines, 3);
    drawable.SetMultiline(false);
    EXPECT_FALSE(drawable.mFitted) << "clearing multiline leaves fitted as it was";
}

TEST_F(Drawable, InnerShadowDepthNeedsTheBorder)
{
    ADrawable drawable("d");
    drawable.SetSize(100, 40);
    // With mBorderResize off the thickness is taken in pixels, not as a fraction of the width. The
    // depth is thickness times ratio, 3 * 2 = 6, and 0 while the border is hidden, whatever the
    // ratio.
    drawable.mBorderResize = false;
    drawable.mBorderThickness = 3.0f;
    drawable.mInnerShadowRatio = 2.0f;
    EXPECT_EQ(drawable.GetInnerShadowDepth(), 0.0f);
    drawable.mBorder = true;
    EXPECT_EQ(drawable.GetInnerShadowDepth(), 6.0f);
}

TEST_F(Drawable, SkinRecoloursTheText)
{
    // AColour is one shared instance, so it is destroyed before the test to start without skins
    // and again at the end to leave none for later tests.
    AColour::DestroyInstance();
    XmlFragment skin(R"(<skin name="dark"><style name="label" color="FF00FF00"/></skin>)");
    AColour::GetInstance()->ReadSkin(skin.Root(), mContext);
    // The skin must be read into AColour and named in the context before Read, which looks up the
    // "label" style in it. A skin name that was not read makes ApplySkin throw std::out_of_range.
    mContext.mSkin = "dark";
    auto drawable = Read(R"(<d text-color-style="label"/>)");
    EXPECT_EQ(drawable->mTextColour.getARGB(), 0xFF00FF00u);
    EXPECT_THROW(drawable->ApplySkin("light"), std::out_of_range);
    AColour::DestroyInstance();
}

}  // namespace
