// The LED and the parameter text over fake parameters.
#include "UIControls/Indicators/Led.h"
#include "UIControls/Indicators/ParamTextDisplay.h"

#include "ControlsTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using namespace Quarvin::JuceQuarvinLib;
using JuceTestSupport::Pixel;

// One row of the table: the parameter value fed to the LED and the alpha, 0 to 255, expected for
// its inner disc.
struct AlphaCase
{
    const char* name;
    float value;
    int alpha;
};

class LedAlpha : public ::testing::TestWithParam<AlphaCase>
{
};

TEST_P(LedAlpha, InnerDiscFollowsTheValue)
{
    // InnerAlpha is called as a plain static function, so this check needs neither a component nor
    // a generator.
    EXPECT_EQ(Led::InnerAlpha(GetParam().value), GetParam().alpha);
}

// Half pins the rounding: 0.5 * 255 is 127.5 and must give 128, so truncation would fail.
// Out-of-range values clamp to 0 or 255, infinity included, while NaN counts as off.
INSTANTIATE_TEST_SUITE_P(Values, LedAlpha,
                         ::testing::Values(AlphaCase{"Off", 0.0f, 0}, AlphaCase{"Below", -0.5f, 0},
                                           AlphaCase{"Half", 0.5f, 128}, AlphaCase{"On", 1.0f, 255},
                                           AlphaCase{"Above", 7.0f, 255},
                                           AlphaCase{"NaN", std::numeric_limits<float>::quiet_NaN(), 0},
                                           AlphaCase{"Infinite", std::numeric_limits<float>::infinity(), 255}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LedPaint, DarkUntilTheFirstUpdateThenALamp)
{
    WidgetTests::FakeGenerator generator;
    // Written straight into the fake, without a notification, so the LED is not told about it.
    generator.params[1].value = 1.0f;
    Led led("Led", &generator, 1);
    led.setSize(20, 20);
    led.mBackgroundColour = juce::Colour(0xFF000000u);
    led.SetForegroundColour(juce::Colour(0xFFFF0000u));
    auto image = led.createComponentSnapshot(led.getLocalBounds(), true, 1.0f);
    // The alpha byte of the centre is 0: nothing is painted yet, although the parameter already
    // holds 1.
    EXPECT_EQ(Pixel(image, 10, 10) >> 24, 0u);
    generator.Change(1, 1.0f);
    EXPECT_TRUE(led.IsValueKnown());
    image = led.createComponentSnapshot(led.getLocalBounds(), true, 1.0f);
    EXPECT_EQ(Pixel(image, 10, 10), 0xFFFF0000u);
    // The rim of the outer disc keeps the background.
    EXPECT_EQ(Pixel(image, 10, 1), 0xFF000000u);
    // Off after a first update is not the same as unpainted: the inner disc becomes transparent
    // and the opaque background shows in the centre.
    generator.Change(1, 0.0f);
    image = led.createComponentSnapshot(led.getLocalBounds(), true, 1.0f);
    EXPECT_EQ(Pixel(image, 10, 10), 0xFF000000u);
}

TEST(ParamText, ShowsValueTextAndFollowsChanges)
{
    WidgetTests::FakeGenerator generator;
    generator.params[2].value = 0.5f;
    ParamTextDisplay text("Text", &generator, 2);
    // The direct write above notified nobody, so the text is pulled once by hand; later changes
    // arrive through Change.
    text.UpdateViewFromModel(2);
    EXPECT_EQ(text.GetText(), "0.500000");
    generator.Change(2, 0.25f);
    EXPECT_EQ(text.GetText(), "0.250000");
}

TEST(ParamText, DataTextEndsAtItsFirstNul)
{
    WidgetTests::FakeGenerator generator;
    auto& param = generator.params[7];
    param.isData = true;
    // The explicit length 8 keeps the NUL and the four letters behind it. Without it the string
    // would end at "Saw" and the test would prove nothing.
    const std::string bytes("Saw\0junk", 8);
    param.data.assign(bytes.begin(), bytes.end());
    ParamTextDisplay text("Text", &generator, 7);
    text.UpdateViewFromModel(7);
    EXPECT_EQ(text.GetText(), "Saw");
    param.data.clear();
    // The float passed here does not reach the text, because a data parameter is shown from its
    // bytes, which are now empty.
    generator.Change(7, 0.0f);
    EXPECT_EQ(text.GetText(), "");
}

}  // namespace
