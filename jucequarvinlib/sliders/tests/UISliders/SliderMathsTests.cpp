// The slider's rules as tables: parsers, sensitivity, rounding, wrap, the
// reset and hover steps, the bar geometry.
#include "UISliders/SliderMaths.h"
#include "UISliders/SoftBar.h"

#include "CException.h"
#include "math/mapping/PotardMappingUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

// The file's own names: its unity batch holds other test files.
namespace SliderMathsTestsLocal
{

namespace
{

using namespace Quarvin::JuceQuarvinLib::Sliders;
using Quarvin::CException;

// Runs the action and returns the text of the CException it throws, or "no error" when it returns
// normally. The text is cut at the last '(', so a bracket earlier in the message survives and the
// expected strings need not know where the throw happened. An exception of another type is not
// caught here and fails the test.
std::string Message(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const CException& error)
    {
        const std::string text = error.what();
        return text.substr(0, text.rfind('('));  // without the place that threw
    }
    return "no error";
}

// The parser compares case: "middle" is a name while "Middle" is refused. The second argument does
// not affect the result; it turns up as the prefix of the error, so each caller can be told apart.
TEST(SliderParsers, DragReleasePositionsAreExactNames)
{
    EXPECT_EQ(ParseDragReleasePos("click", "s"), DragReleasePos::kClick);
    EXPECT_EQ(ParseDragReleasePos("middle", "s"), DragReleasePos::kMiddle);
    EXPECT_EQ(ParseDragReleasePos("value", "s"), DragReleasePos::kValue);
    EXPECT_EQ(ParseDragReleasePos("clip-to-bounds", "s"), DragReleasePos::kClipToBounds);
    EXPECT_EQ(Message([] { ParseDragReleasePos("Middle", "softbar"); }),
              "softbar: unknown drag-release-pos : 'Middle'");
}

struct ModifierCase
{
    const char* name;
    const char* text;
    uint32_t flags;
};

class SliderModifiers : public ::testing::TestWithParam<ModifierCase>
{
};

TEST_P(SliderModifiers, ParsesToJuceFlags)
{
    EXPECT_EQ(ParseMouseModifiers(GetParam().text), GetParam().flags);
}

// The expected values are JUCE's modifier bits joined with or: ctrl 0x02 and left 0x10 give 0x12,
// right 0x20 and middle 0x40 give 0x60. The list is read from left to right and "any" drops what
// came before it, so shift is lost and alt, 0x04, stays.
INSTANTIATE_TEST_SUITE_P(Lists, SliderModifiers,
                         ::testing::Values(ModifierCase{"CtrlLeft", "ctrl+left", 0x12},
                                           ModifierCase{"AnyClearsBefore", "shift+any+alt", 0x04},
                                           ModifierCase{"CmdIsCommand", "cmd", 0x08},
                                           ModifierCase{"Buttons", "right+middle", 0x60}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SliderParsers, ColourSlotTextIsHexadecimalArgb)
{
    struct Case
    {
        const char* text;
        uint32_t colour;
    };
    // Reading skips leading blanks and an optional 0x, and stops at the first character that is
    // not a hex digit, so the "zz" is ignored. With nine digits the low 32 bits are kept:
    // 1ff00ff00 becomes ff00ff00. Text that does not start with a digit gives transparent white,
    // whereas a bare "0x" counts as the number 0.
    for (const Case c : {Case{"ff000000", 0xFF000000u}, Case{"0xff000000", 0xFF000000u},
                         Case{"  0xFF2E9BFF", 0xFF2E9BFFu}, Case{"80ffffffzz", 0x80FFFFFFu},
                         Case{"1ff00ff00", 0xFF00FF00u}, Case{"", 0x00FFFFFFu}, Case{"red", 0x00FFFFFFu},
                         Case{"0x", 0u}})
        EXPECT_EQ(ParseHexColour(c.text), c.colour) << c.text;
}

TEST(SliderParsers, UnknownModifierIsRefused)
{
    // The message quotes the one word that failed, not the whole list, and a valid word before it
    // does not save the call.
    EXPECT_EQ(Message([] { ParseMouseModifiers("ctrl+hyper"); }), "unknown mouse modifier 'hyper'");
}

// One row: the sensitivity a feature hands in, the state of the slider, and the resulting change
// of position per pixel.
struct SensitivityCase
{
    const char* name;
    float feature;
    SSensitivityInput input;
    float expected;
};

class SliderSensitivity : public ::testing::TestWithParam<SensitivityCase>
{
};

TEST_P(SliderSensitivity, PerPixel)
{
    EXPECT_FLOAT_EQ(DragSensitivity(GetParam().feature, GetParam().input), GetParam().expected);
}

// The common state is a slider of 200 by 100 pixels. The unequal sides matter, because they show
// which of the two a rule divides by.
SSensitivityInput Input(int32_t discrete = 0, bool fine = false)
{
    SSensitivityInput input;
    input.discreteCount = discrete;
    input.fineHeld = fine;
    input.width = 200;
    input.height = 100;
    return input;
}

// With the mouse followed horizontally, a drag over the full width must cover the full range: 1 /
// 200 = 0.005 per pixel.
SSensitivityInput FollowMouse()
{
    SSensitivityInput input = Input();
    input.followMouse = true;
    input.horizontal = true;
    return input;
}

// A feature value of 1000 leaves the choice to the built-in rules and passes on its sign, hence
// -0.004 for -1000. A usable value such as 0.01 is returned as it is, even with 40 discrete
// values. Holding fine divides the default by 16 (0.004 to 0.00025), but the five-value case by 4
// (0.005 to 0.00125).
INSTANTIATE_TEST_SUITE_P(
    Cases, SliderSensitivity,
    ::testing::Values(SensitivityCase{"Default", 1000.0f, Input(), 0.004f},
                      SensitivityCase{"Fine", 1000.0f, Input(0, true), 0.00025f},
                      SensitivityCase{"FiveValues", 1000.0f, Input(5), 0.005f},
                      SensitivityCase{"FortyValues", 1000.0f, Input(40), (1.0f / 15.0f) / 39.0f},
                      SensitivityCase{"FineFiveValues", 1000.0f, Input(5, true), 0.00125f},
                      SensitivityCase{"FollowMouse", 1000.0f, FollowMouse(), 0.005f},
                      SensitivityCase{"Reversed", -1000.0f, Input(), -0.004f},
                      SensitivityCase{"FeatureDecides", 0.01f, Input(40), 0.01f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SliderRounding, WritesRoundToTheDisplayPrecision)
{
    // A linear range from 0 to 1 with one decimal. The fine precision is set separately below, so
    // that coarse and fine writes round differently: 0.3333 becomes 0.3 or 0.333.
    auto mapping = Quarvin::MappingTools::ParseMappingTag("linear", 1, 0.0f, 1.0f);
    mapping.mPrecisionFinetune = 3;
    EXPECT_NEAR(RoundedPosition(mapping, 0.3333f, false, 0.0f), 0.3f, 1e-6f);
    EXPECT_NEAR(RoundedPosition(mapping, 0.3333f, true, 0.0f), 0.333f, 1e-6f);
    // The fine digits kept from the press ride along with the coarse step.
    EXPECT_NEAR(RoundedPosition(mapping, 0.5f, false, 0.012f), 0.512f, 1e-6f);
    // The remainder is the fine rounding minus the coarse one and can be negative: 0.4567 gives
    // 0.457 - 0.5 = -0.043. Added to the coarse 0.5 it brings back 0.457.
    EXPECT_NEAR(FineTuneRemainder(mapping, 0.4567f), 0.457f - 0.5f, 1e-6f);
}

TEST(SliderRounding, EveryWriteStaysInRange)
{
    // A default-constructed mapping is tried beside the one with a decimal, so the limits must
    // hold on both paths.
    Quarvin::MappingTools::PotardMappingVariant unrounded;
    auto rounded = Quarvin::MappingTools::ParseMappingTag("linear", 1, 0.0f, 1.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const float value : {1.7f, -0.3f, nan, std::numeric_limits<float>::infinity()})
    {
        for (const auto* mapping : {&unrounded, &rounded})
        {
            const float position = RoundedPosition(*mapping, value, false, 0.0f);
            // Comparisons with NaN are false, so these two checks also fail if NaN gets through.
            EXPECT_GE(position, 0.0f) << value;
            EXPECT_LE(position, 1.0f) << value;
        }
    }
    // A range without width gives 0, not NaN.
    auto flat = Quarvin::MappingTools::ParseMappingTag("linear", 1, 5.0f, 5.0f);
    // Turning 5 back into a position in a range from 5 to 5 would divide 0 by 0, so the width has
    // to be tested first.
    EXPECT_EQ(RoundedPosition(flat, 0.5f, false, 0.0f), 0.0f);
}

TEST(SliderWrap, WrapsOrClamps)
{
    EXPECT_FLOAT_EQ(WrapOrClamp(1.25f, true), 0.25f);
    EXPECT_FLOAT_EQ(WrapOrClamp(-0.25f, true), 0.75f);
    // In float, 1 - 1e-9 rounds to exactly 1, which is outside a wrapped range. The expected
    // result is therefore 0, the same point on the circle.
    EXPECT_FLOAT_EQ(WrapOrClamp(-1e-9f, true), 0.0f);
    EXPECT_FLOAT_EQ(WrapOrClamp(1.25f, false), 1.0f);
    EXPECT_FLOAT_EQ(WrapOrClamp(std::numeric_limits<float>::quiet_NaN(), true), 0.0f);
    // Converting NaN or 1e30 straight to an integer is undefined in C++, so the limits must be
    // applied before the cast. Position 1 with four values gives the last index, 3, not 4.
    EXPECT_EQ(DiscreteIndex(std::numeric_limits<float>::quiet_NaN(), 4), 0);
    EXPECT_EQ(DiscreteIndex(1.0f, 4), 3);
    EXPECT_EQ(DiscreteIndex(1e30f, 4), 3);
}

TEST(SliderReset, HundredMillisecondsIsTenStepsEndingOnTheDefault)
{
    const int32_t duration = 100;
    int32_t steps = ResetStepCount(duration);
    ASSERT_EQ(steps, 10);
    std::vector<int32_t> delays;
    float value = 1.0f;
    // Plays the animation as a timer would: take the value for the current step, stop at step 1,
    // otherwise note the delay and count down. Steps 10 to 2 each leave a delay, hence nine of
    // them. The assertion on the step count above keeps this loop finite.
    while (true)
    {
        value = ResetStepValue(0.2f, 1.0f, steps, duration);
        if (steps < 2)
            break;
        delays.push_back(ResetNextDelay(duration, steps));
        --steps;
    }
    EXPECT_FLOAT_EQ(value, 0.2f);
    ASSERT_EQ(delays.size(), 9u);
    EXPECT_EQ(delays[0], 1);  // 100 - 10 x 10 is raised to JUCE's 1 ms
    EXPECT_EQ(delays[1], 10);
    // At step n the value is the default plus (n - 1) / count of the distance. Step 10 of 10 is
    // 0.2 + 0.9 x 0.8 = 0.92, so the first step already moves, and step 1 is exactly the default.
    EXPECT_FLOAT_EQ(ResetStepValue(0.2f, 1.0f, 10, duration), 0.2f + 0.9f * 0.8f);
    // Five milliseconds: one step straight to the default.
    EXPECT_EQ(ResetStepCount(5), 1);
    EXPECT_FLOAT_EQ(ResetStepValue(0.2f, 1.0f, 1, 5), 0.2f);
    // A negative duration gives no steps at all.
    EXPECT_EQ(ResetStepCount(-1), 0);
}

TEST(SliderHover, FadeTakesSevenTicksAndStaysInRange)
{
    float amount = 0.0f;
    bool finished = false;
    int ticks = 0;
    // The limit of 20 ends the loop should the fade never report that it finished.
    while (!finished && ticks < 20)
    {
        amount = HoverStep(amount, true, finished);
        ++ticks;
    }
    EXPECT_EQ(ticks, 7);
    EXPECT_FLOAT_EQ(amount, 1.0f);
    // Reversed half-way: back down from what was reached, never below 0.
    amount = HoverStep(HoverStep(0.0f, true, finished), false, finished);
    // One step up and one step down cancel out. The outer call writes the flag last, and landing
    // on 0 does not count as finished yet; the next step, which has nowhere left to go, reports
    // it.
    EXPECT_FLOAT_EQ(amount, 0.0f);
    EXPECT_FALSE(finished);
    EXPECT_FLOAT_EQ(HoverStep(amount, false, finished), 0.0f);
    EXPECT_TRUE(finished);
}

TEST(SliderScale, UnknownReferenceHeightIsScaleOne)
{
    // A reference height of zero or below cannot be divided by, so the scale falls back to 1.
    // Otherwise it is the plain ratio, 80 / 40 = 2.
    EXPECT_FLOAT_EQ(LengthScale(80, 0), 1.0f);
    EXPECT_FLOAT_EQ(LengthScale(80, -3), 1.0f);
    EXPECT_FLOAT_EQ(LengthScale(80, 40), 2.0f);
}

struct InnerCase
{
    const char* name;
    float stored;
    float length;
    float fraction;
};

class BarInnerSize : public ::testing::TestWithParam<InnerCase>
{
};

TEST_P(BarInnerSize, BecomesAFraction)
{
    EXPECT_FLOAT_EQ(InnerFraction(GetParam().stored, GetParam().length), GetParam().fraction);
}

// The sign and size of the stored number select its meaning. Negative is a margin in pixels, (100
// - 4) / 100 = 0.96; above 1 it is pixels, 80 / 100; 0.5 is already a fraction and passes through.
// A length of 0 gives the whole bar instead of a division by zero.
INSTANTIATE_TEST_SUITE_P(Cases, BarInnerSize,
                         ::testing::Values(InnerCase{"Margin", -4.0f, 100.0f, 0.96f},
                                           InnerCase{"Pixels", 80.0f, 100.0f, 0.8f},
                                           InnerCase{"Fraction", 0.5f, 100.0f, 0.5f},
                                           InnerCase{"FeatureBar", 4.0f, 200.0f, 0.02f},
                                           InnerCase{"NoWidthYet", 80.0f, 0.0f, 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BarLayout, FeatureBarSitsBesideTheMainBar)
{
    SBarGeometry geometry;
    geometry.horizontal = true;
    // The fraction is applied to the 20 px height here: 0.02 x 20 = 0.4 px. The bar sits at the
    // far edge, 20 - 0.4 = 19.6, and the main bar gets the rest.
    geometry.featureBarThickness = 0.02f;  // 4 px of a 200 px width
    auto layout = ComputeBarLayout(geometry, 200.0f, 20.0f);
    EXPECT_FLOAT_EQ(layout.featureBar.getHeight(), 0.4f);
    EXPECT_FLOAT_EQ(layout.featureBar.getY(), 19.6f);
    EXPECT_FLOAT_EQ(layout.mainBar.getHeight(), 19.6f);
    geometry.featureBarThickness = 0.2f;
    // Placed first, the feature bar takes y from 0 to 4 (0.2 x 20) and pushes the main bar down to
    // 4.
    geometry.featureBarFirst = true;
    layout = ComputeBarLayout(geometry, 200.0f, 20.0f);
    EXPECT_FLOAT_EQ(layout.featureBar.getHeight(), 4.0f);
    EXPECT_FLOAT_EQ(layout.featureBar.getY(), 0.0f);
    EXPECT_FLOAT_EQ(layout.mainBar.getY(), 4.0f);
}

TEST(BarLayout, BipolarSpanStartsAtTheMiddle)
{
    const juce::Rectangle<float> bar(0.0f, 0.0f, 200.0f, 20.0f);
    // At 0.5 a bipolar bar has nothing to fill. At 0.25 it fills from the value to the middle, 50
    // to 100 of 200 px, so the span keeps a positive width below the middle as well.
    EXPECT_TRUE(BarValueSpan(bar, true, true, 200.0f, 20.0f, 0.5f).isEmpty());
    const auto quarter = BarValueSpan(bar, true, true, 200.0f, 20.0f, 0.25f);
    EXPECT_FLOAT_EQ(quarter.getX(), 50.0f);
    EXPECT_FLOAT_EQ(quarter.getRight(), 100.0f);
    // Without the bipolar flag a vertical bar fills from the bottom. JUCE's y grows downwards, so
    // 0.3 of 100 px is 30 px high and starts at y = 70.
    const auto vertical = BarValueSpan(juce::Rectangle<float>(0.0f, 0.0f, 20.0f, 100.0f), false, false, 20.0f,
                                       100.0f, 0.3f);
    EXPECT_FLOAT_EQ(vertical.getY(), 70.0f);
    EXPECT_FLOAT_EQ(vertical.getHeight(), 30.0f);
}

}  // namespace

} // namespace SliderMathsTestsLocal
