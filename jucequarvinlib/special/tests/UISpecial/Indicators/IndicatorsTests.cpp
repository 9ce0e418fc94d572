// The parameter label's text and the spinner's turn.
#include "UISpecial/Indicators/ParamLabel.h"
#include "UISpecial/Indicators/Spinner.h"

#include "SpecialTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// The file's own names: its unity batch holds other test files.
namespace IndicatorsTestsLocal
{

namespace
{
using namespace Quarvin::JuceQuarvinLib::Special;
using SpecialTests::BuiltInterface;

// value is the normalised parameter value, which min and max map to the number shown. max may be
// below min.
struct LabelCase
{
    const char* name;
    float value;
    int min;
    int max;
    const char* unit;
    const char* text;
};

class ParamLabelText : public ::testing::TestWithParam<LabelCase>
{
};

TEST_P(ParamLabelText, TruncatedNumberSpaceUnit)
{
    const auto& c = GetParam();
    EXPECT_EQ(ParamLabel::TextFor(c.value, c.min, c.max, c.unit), c.text);
}

// The number is min + value * (max - min) with its fraction cut off: 10 down to 0 at 0.25 is 7.5,
// shown as 7. The space stays even without a unit, and NaN shows the min bound. In the widest
// cases the end is 2147483520, the largest float below 2^31, as the int maximum itself would round
// up to 2^31 and no longer fit an int.
INSTANTIATE_TEST_SUITE_P(
    Values, ParamLabelText,
    ::testing::Values(LabelCase{"Percent", 0.5f, 0, 100, "%", "50 %"}, LabelCase{"NoUnit", 0.25f, -12, 12, "", "-6 "},
                      LabelCase{"TowardsZero", 0.99f, 0, 10, "", "9 "},
                      LabelCase{"NegativeTowardsZero", 0.2f, -10, 0, "", "-8 "},
                      LabelCase{"Downwards", 0.25f, 10, 0, "", "7 "},
                      LabelCase{"NaN", std::numeric_limits<float>::quiet_NaN(), 3, 9, "x", "3 x"},
                      // Bounds whose span overflows an int.
                      LabelCase{"WidestMiddle", 0.5f, std::numeric_limits<int>::min(),
                                std::numeric_limits<int>::max(), "", "0 "},
                      LabelCase{"WidestTop", 1.0f, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                                "", "2147483520 "},
                      LabelCase{"WidestReversedTop", 1.0f, std::numeric_limits<int>::max(),
                                std::numeric_limits<int>::min(), "", "-2147483520 "},
                      LabelCase{"WidestReversedBottom", 0.0f, std::numeric_limits<int>::max(),
                                std::numeric_limits<int>::min(), "", "2147483520 "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParamLabelBuilt, FollowsItsParameterAndNeedsItsBounds)
{
    BuiltInterface ui;
    // Set before the build, so the first text already has to come from the parameter: 1 + 0.5 * 32
    // = 17.
    ui.Param(3).value = 0.5f;
    ASSERT_TRUE(ui.Build("<param-label title=\"Rate\" x=\"0\" y=\"0\" w=\"60\" h=\"20\" param=\"3\" min-val=\"1\" "
                         "max-val=\"33\" unit=\"st/s\"/>"))
        << ui.builder.GetLastError();
    auto* label = ui.Find<ParamLabel>("Rate");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetText(), "17 st/s");
    // Moves the parameter from outside, as the generator would. The label must follow without
    // being asked, down to its lower bound of 1.
    ui.builder.generator.Change(3, 0.0f);
    EXPECT_EQ(label->GetText(), "1 st/s");
    // Read-only.
    EXPECT_TRUE(ui.Param(3).log.empty());

    // A separate interface, so that the error belongs to this build, where max-val is left out on
    // purpose.
    BuiltInterface missing;
    EXPECT_FALSE(missing.Build("<param-label title=\"Rate\" x=\"0\" y=\"0\" w=\"60\" h=\"20\" param=\"3\" "
                               "min-val=\"1\"/>"));
    EXPECT_NE(missing.builder.GetLastError().find("Attribute (max-val) required not defined"), std::string::npos)
        << missing.builder.GetLastError();
}

TEST(SpinnerTurn, OneTurnPerPeriod)
{
    Spinner spinner("Spin", 1.0f);
    // A period of 1 gives a step of 0.02 turns, so 50 ticks make a full turn and the 25 below make
    // half of one, which is pi.
    EXPECT_NEAR(spinner.GetAngleStep(), 2.0f * juce::MathConstants<float>::pi * 0.02f, 1e-6f);
    for (int i = 0; i < 25; ++i)
        spinner.Tick();
    EXPECT_NEAR(spinner.GetAngle(), juce::MathConstants<float>::pi, 1e-4f);
    for (int i = 0; i < 25; ++i)
        spinner.Tick();
    // A full turn wraps back to about 0.
    EXPECT_LT(std::min(spinner.GetAngle(), 2.0f * juce::MathConstants<float>::pi - spinner.GetAngle()), 1e-4f);
    // Zero would make the step infinite. NaN is tried as well because a comparison such as period
    // <= 0 is false for it and would let it through.
    EXPECT_THROW(Spinner("Bad", 0.0f), Quarvin::CException);
    EXPECT_THROW(Spinner("Bad", std::numeric_limits<float>::quiet_NaN()), Quarvin::CException);
}

TEST(SpinnerTurn, RunsOnlyWhileSpinningAndVisible)
{
    Spinner spinner("Spin", 0.5f);
    // Switched off before it is shown, so that visibility alone is seen not to start it.
    spinner.SetSpinning(false);
    spinner.setVisible(true);
    EXPECT_FALSE(spinner.IsTurning());
    spinner.SetSpinning(true);
    EXPECT_TRUE(spinner.IsTurning());
    // One tick moves the angle away from 0. Without it, keeping the angle while hidden could not
    // be told from resetting it.
    spinner.Tick();
    const float angle = spinner.GetAngle();
    // Hiding keeps the angle; showing resumes from it.
    spinner.setVisible(false);
    EXPECT_FALSE(spinner.IsTurning());
    spinner.setVisible(true);
    EXPECT_TRUE(spinner.IsTurning());
    EXPECT_EQ(spinner.GetAngle(), angle);
    // Stopping through the slot stands the text upright.
    spinner.SetSpinning(false);
    // Unlike hiding, stopping resets the angle, so a spinner that is stopped and started again
    // begins from upright.
    EXPECT_FALSE(spinner.IsTurning());
    EXPECT_EQ(spinner.GetAngle(), 0.0f);
}

// Leaving the period out is an error and not a default, even for a spinner that starts out
// stopped.
TEST(SpinnerBuilt, NeedsAPeriod)
{
    BuiltInterface ui;
    EXPECT_FALSE(ui.Build("<spinner title=\"Spin\" x=\"0\" y=\"0\" w=\"20\" h=\"20\" spinning=\"0\"/>"));
    EXPECT_NE(ui.builder.GetLastError().find("Attribute (period) required not defined"), std::string::npos)
        << ui.builder.GetLastError();
    BuiltInterface good;
    // The attribute is an expression: 2 * 0.25 is 0.5, which gives twice the step of a period of
    // 1, or 0.04 turns a tick. The step is known although spinning="0" keeps the spinner still.
    ASSERT_TRUE(good.Build("<spinner title=\"Spin\" x=\"0\" y=\"0\" w=\"20\" h=\"20\" period=\"2 * 0.25\" "
                           "spinning=\"0\"/>"))
        << good.builder.GetLastError();
    auto* spinner = good.Find<Spinner>("Spin");
    ASSERT_NE(spinner, nullptr);
    EXPECT_FALSE(spinner->IsSpinning());
    EXPECT_NEAR(spinner->GetAngleStep(), 2.0f * juce::MathConstants<float>::pi * 0.04f, 1e-6f);
}

}  // namespace

} // namespace IndicatorsTestsLocal
