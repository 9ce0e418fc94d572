// Level meters and clip indicators built from a gui file over fake
// parameters: ballistics on the timer's ticks, bar pixels, clip latching.
#include "UIMeters/RegisterUIMeters.h"
#include "UIMeters/VuMeters/ClipIndicators.h"
#include "UIMeters/VuMeters/SoftVuMeter.h"

#include "MetersTestSupport.h"

#include "CException.h"

#include <gtest/gtest.h>

// The file's own names: its unity batch holds other test files.
namespace VuMetersTestsLocal
{

namespace
{
using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;
using namespace Quarvin::JuceQuarvinLib::Meters;
using JuceTestSupport::Pixel;

// These ids serve both as keys into the fake generator's params and as the first argument of
// Change.
constexpr uint32_t kLevel = 1;
constexpr uint32_t kScaled = 2;
constexpr uint32_t kResetMode = 3;
constexpr uint32_t kOther = 4;

class Meters : public ::testing::Test
{
protected:
    // The reset mode gets its four discrete values before the build, so that its normalised value
    // splits into thirds: 0, 1/3 and 2/3 stand for the indexes 0, 1 and 2.
    void SetUp() override
    {
        JuceTestSupport::UseRepoResources();
        RegisterUIMeters();
        builder.SetFloats(5, std::vector<float>(8, 0.0f));
        builder.generator.params[kResetMode].discreteCount = 4;
        ASSERT_TRUE(builder.BuildUI(MetersTests::kData + "meters_gui.xml", "", false)) << builder.GetLastError();
    }
    // Reports a missing or mistyped widget but still returns null, because gtest's ASSERT macros
    // only work in functions returning void. Callers must therefore assert the pointer before
    // using it.
    template <class T>
    T* Find(const char* name)
    {
        auto* widget = dynamic_cast<T*>(builder.FindWidget(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    juce::Image Snapshot(juce::Component& c) { return c.createComponentSnapshot(c.getLocalBounds(), true, 1.0f); }

    // The root is declared before the builder that holds its address, so it is constructed first
    // and destroyed last.
    SmartComponent root{"View Component"};
    MetersTests::FakeBuilder builder{&root};
};

// An amplitude of 0.1 is 20 * log10(0.1) = -20 dB, which this scale puts at 0.5. The colour
// changes between rows 51 and 48, so the bar fills from the bottom. With no timer running, the
// level is readable straight after the change.
TEST_F(Meters, MinusTwentyDecibelsFillsHalfTheBar)
{
    auto* meter = Find<SoftVuMeter>("Plain");
    ASSERT_NE(meter, nullptr);
    EXPECT_FALSE(meter->isTimerRunning());
    builder.generator.Change(kLevel, 0.1f);
    EXPECT_NEAR(meter->GetLevel(), 0.5f, 1e-5f);
    const juce::Image image = Snapshot(*meter);
    EXPECT_EQ(Pixel(image, 5, 98), 0xFF00FF00u);
    EXPECT_EQ(Pixel(image, 5, 51), 0xFF00FF00u);
    EXPECT_EQ(Pixel(image, 5, 48), 0xFF000000u);
    EXPECT_EQ(Pixel(image, 5, 2), 0xFF000000u);
}

TEST_F(Meters, ThresholdsColourTheSegmentsAndAClipColoursTheWholeBar)
{
    auto* meter = Find<SoftVuMeter>("Steps");
    ASSERT_NE(meter, nullptr);
    ASSERT_EQ(meter->GetColourSteps().size(), 2u);
    // -12 dB and -3 dB on the ppm scale.
    EXPECT_NEAR(meter->GetColourSteps()[0].threshold, 0.7f, 1e-4f);
    // The points tested here and in the -20 dB test fit 1 + dB / 40: -12 gives 0.7, -3 gives 0.925
    // and -20 gives 0.5.
    EXPECT_NEAR(meter->GetColourSteps()[1].threshold, 0.925f, 1e-4f);
    builder.generator.Change(kLevel, 0.9f);  // about -0.9 dB: three segments
    meter->UpdateLevel();
    juce::Image image = Snapshot(*meter);
    // By that line -0.9 dB is about 0.977, so the rows from the bottom up pass 0.7 into yellow and
    // 0.925 into orange, and the topmost row stays empty.
    EXPECT_EQ(Pixel(image, 5, 95), 0xFF00FF00u);
    EXPECT_EQ(Pixel(image, 5, 25), 0xFFFFFF00u);
    EXPECT_EQ(Pixel(image, 5, 4), 0xFFFF8000u);
    EXPECT_EQ(Pixel(image, 5, 0), 0xFF000000u);
    // The clip colour follows the peak.
    builder.generator.Change(kLevel, 1.0f);
    meter->UpdateLevel();
    image = Snapshot(*meter);
    EXPECT_EQ(Pixel(image, 5, 95), 0xFFFF0000u);
    EXPECT_EQ(Pixel(image, 5, 25), 0xFFFF0000u);
}

TEST_F(Meters, GlowNarrowsTheBarAndBacklightBrightensItsMiddle)
{
    auto* meter = Find<SoftVuMeter>("Wide");
    ASSERT_NE(meter, nullptr);
    EXPECT_FALSE(meter->IsVertical());
    builder.generator.Change(kLevel, 1.0f);
    const juce::Image image = Snapshot(*meter);
    // The bar is the middle half of the height; its middle row is halfway to
    // white (0x8F9FBF) under the glow's 20 % of the segment colour.
    const juce::Colour middle(Pixel(image, 50, 4));
    // Red should come to 143 * 0.8 + 32 * 0.2 = 120.8 and blue to 191 * 0.8 + 128 * 0.2 = 178.4;
    // the tolerance of 3 absorbs rounding in the blending.
    EXPECT_NEAR(middle.getRed(), 0x8F * 0.8 + 0x20 * 0.2, 3);
    EXPECT_NEAR(middle.getBlue(), 0xBF * 0.8 + 0x80 * 0.2, 3);
    // Full brightening goes halfway to white and drops the fraction: (0x20 + 0xFF) / 2 = 143.5
    // becomes 0x8F. Alpha stays opaque.
    EXPECT_EQ(SoftVuMeter::Brighten(0xFF204080u, 1.0f), 0xFF8F9FBFu);
    // The glow beside the bar is faint and fades out at the edge.
    EXPECT_LT(juce::Colour(Pixel(image, 50, 0)).getAlpha(), 20);
}

// The test calls UpdateLevel itself instead of waiting for the timer, so each call is exactly one
// tick and the result doesn't depend on real time.
TEST_F(Meters, BallisticsStepOnTicksAndTheMarkerShowsThePeak)
{
    auto* meter = Find<SoftVuMeter>("Ballistic");
    ASSERT_NE(meter, nullptr);
    EXPECT_TRUE(meter->isTimerRunning());
    EXPECT_TRUE(meter->IsPeakEnabled());
    EXPECT_NEAR(meter->GetPeakCursorFraction(), 0.04f, 1e-6f);
    builder.generator.Change(kLevel, 1.0f);
    EXPECT_EQ(meter->GetLevel(), 0.0f);  // shown at the next tick
    meter->UpdateLevel();
    EXPECT_EQ(meter->GetLevel(), 1.0f);
    builder.generator.Change(kLevel, 0.0f);
    // The rise took a single tick, but the fall is gradual: five ticks bring 1.0 down to 0.5, an
    // average of 0.1 a tick.
    for (int i = 0; i < 5; ++i)
        meter->UpdateLevel();
    EXPECT_NEAR(meter->GetLevel(), 0.5f, 1e-5f);
    EXPECT_EQ(meter->GetPeak(), 1.0f);  // still held
    const juce::Image image = Snapshot(*meter);
    EXPECT_EQ(Pixel(image, 5, 1), 0xFF00FF00u);   // the marker at the top
    EXPECT_EQ(Pixel(image, 5, 10), 0xFF000000u);  // the empty track below it
    EXPECT_EQ(Pixel(image, 5, 80), 0xFF00FF00u);
}

// The last two arguments are the old and the new level. A step from 0.501 to 0.5015 stays within
// one pixel, while 0.5 to 0.52 crosses some. A fall from 0.003 to 0 is under a pixel but must
// still clear the remainder. Levels of 1.5 and 1.2 both end at the full bar.
TEST_F(Meters, RepaintsOnlyWhenTheBarEndMovesAPixelOrFallsToZero)
{
    auto* meter = Find<SoftVuMeter>("Plain");
    ASSERT_NE(meter, nullptr);
    EXPECT_FALSE(meter->NeedsRepaint(false, 0.501f, 0.5015f));
    EXPECT_TRUE(meter->NeedsRepaint(false, 0.5f, 0.52f));
    EXPECT_TRUE(meter->NeedsRepaint(false, 0.003f, 0.0f));
    EXPECT_FALSE(meter->NeedsRepaint(false, 1.5f, 1.2f));
}

TEST_F(Meters, ParamScaleUsesTheParametersRange)
{
    auto* meter = Find<SoftVuMeter>("Scaled");
    ASSERT_NE(meter, nullptr);
    builder.generator.Change(kScaled, 0.25f);
    EXPECT_NEAR(meter->GetLevel(), 0.25f, 1e-6f);
}

// Stays outside the fixture, whose SetUp requires a build that succeeds.
TEST(MeterBuild, UnknownMappingIsRefused)
{
    JuceTestSupport::UseRepoResources();
    RegisterUIMeters();
    SmartComponent root{"View Component"};
    MetersTests::FakeBuilder builder{&root};
    EXPECT_FALSE(builder.BuildUI(MetersTests::kData + "bad_meter_gui.xml", "", false));
    EXPECT_NE(builder.GetLastError().find("is not a valid vu-meter mapping."), std::string::npos)
        << builder.GetLastError();
}

TEST_F(Meters, ClipLightLatchesAndResetsByItsMode)
{
    auto* light = Find<VuMeterClip>("Clip");
    ASSERT_NE(light, nullptr);
    // The mode is both stored and announced, so the widget sees the same index whichever of the
    // two it reads.
    builder.generator.params[kResetMode].value = 0.0f;
    builder.generator.Change(kResetMode, 0.0f);  // index 0: 200 ms
    EXPECT_TRUE(light->IsAutoReset());
    EXPECT_EQ(light->GetResetTime(), 200);
    // A value just under full scale already counts as a clip.
    builder.generator.Change(kLevel, 0.999f);
    EXPECT_TRUE(light->IsClipped());
    EXPECT_TRUE(light->GetToggleState());
    // The reset delay doesn't run while the signal is still clipping; it starts with the first
    // lower level, and a new clip cancels it.
    EXPECT_FALSE(light->isTimerRunning());
    builder.generator.Change(kLevel, 0.5f);
    EXPECT_TRUE(light->isTimerRunning());
    builder.generator.Change(kLevel, 1.0f);  // a new clip before the reset
    EXPECT_FALSE(light->isTimerRunning());
    builder.generator.Change(kLevel, 0.5f);
    // Called directly in place of waiting 200 ms for the message loop.
    light->timerCallback();
    EXPECT_FALSE(light->IsClipped());
    EXPECT_FALSE(light->GetToggleState());
    // The lit face is drawn.
    builder.generator.Change(kLevel, 1.0f);
    EXPECT_EQ(juce::Colour(Pixel(Snapshot(*light), 5, 5)).getRed(), 0xFF);
}

TEST_F(Meters, ClipLightWithoutAutoResetWaitsForAClick)
{
    auto* light = Find<VuMeterClip>("Clip");
    ASSERT_NE(light, nullptr);
    // One third of the way through four values is index 1, the mode without auto reset: the light
    // stays latched after the level drops and no timer starts.
    builder.generator.params[kResetMode].value = 1.0f / 3.0f;
    builder.generator.Change(kResetMode, 1.0f / 3.0f);
    ASSERT_EQ(builder.generator.params[kResetMode].value, 1.0f / 3.0f);
    EXPECT_FALSE(light->IsAutoReset());
    builder.generator.Change(kLevel, 1.0f);
    builder.generator.Change(kLevel, 0.0f);
    EXPECT_FALSE(light->isTimerRunning());
    EXPECT_TRUE(light->IsClipped());
    light->mouseDown(WidgetTests::MouseAt(*light, {5.0f, 5.0f}));
    EXPECT_FALSE(light->IsClipped());
}

// Index 1 and indexes outside 0 to 3 alike give no auto reset, so an unexpected mode leaves the
// light latched until a click.
TEST(ClipLightRule, ModesTable)
{
    EXPECT_EQ(ClipLightResetRule(0).resetTimeMs, 200);
    EXPECT_FALSE(ClipLightResetRule(1).autoReset);
    EXPECT_EQ(ClipLightResetRule(2).resetTimeMs, 1500);
    EXPECT_EQ(ClipLightResetRule(3).resetTimeMs, 3000);
    EXPECT_FALSE(ClipLightResetRule(7).autoReset);
    EXPECT_FALSE(ClipLightResetRule(-1).autoReset);
}

TEST_F(Meters, PeakTextRefreshesAtClipsTimersAndDoubleClicks)
{
    auto* text = Find<VuMeterPeakDisplay>("PeakText");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText(), "-inf");
    builder.generator.params[kResetMode].value = 2.0f / 3.0f;
    builder.generator.Change(kResetMode, 2.0f / 3.0f);  // index 2: 1500 ms
    EXPECT_TRUE(text->IsAutoReset());
    builder.generator.Change(kLevel, 1.0f);
    EXPECT_EQ(text->GetText(), "CLIP");
    // The text shows the louder of two parameters. This one is written without a Change, so it is
    // only seen when the text next refreshes: 0.5 against 0.25 then gives -6.0 dB. Once it is back
    // at 0, the double click shows the remaining 0.25 as -12.0 dB.
    builder.generator.params[kOther].value = 0.5f;
    builder.generator.Change(kLevel, 0.25f);
    EXPECT_EQ(text->GetText(), "CLIP");  // not before the delay
    EXPECT_TRUE(text->isTimerRunning());
    text->timerCallback();
    EXPECT_EQ(text->GetText(), "-6.0 dB\n");
    builder.generator.params[kOther].value = 0.0f;
    text->mouseDoubleClick(WidgetTests::MouseAt(*text, {5.0f, 5.0f}, {}, 2));
    EXPECT_EQ(text->GetText(), "-12.0 dB\n");
}

// The text rises with the peak at once and holds it for the reset time:
// no seconds of "-inf" while the meter is up.
TEST_F(Meters, PeakTextShowsAHigherPeakAtOnceAndHoldsIt)
{
    auto* text = Find<VuMeterPeakDisplay>("PeakText");
    ASSERT_NE(text, nullptr);
    builder.generator.params[kResetMode].value = 2.0f / 3.0f;
    builder.generator.Change(kResetMode, 2.0f / 3.0f);  // index 2: 1500 ms
    builder.generator.params[kOther].value = 0.0f;
    // The second parameter is at 0, so the text follows this one alone: 0.25 is -12.0 dB, 0.5 is
    // -6.0 dB and 0.1 is -20.0 dB.
    builder.generator.Change(kLevel, 0.25f);
    EXPECT_EQ(text->GetText(), "-12.0 dB\n");
    builder.generator.Change(kLevel, 0.5f);
    EXPECT_EQ(text->GetText(), "-6.0 dB\n");
    builder.generator.Change(kLevel, 0.1f);
    EXPECT_EQ(text->GetText(), "-6.0 dB\n") << "held";
    EXPECT_TRUE(text->isTimerRunning());
    text->timerCallback();
    EXPECT_EQ(text->GetText(), "-20.0 dB\n") << "after the hold, the level now";
}

TEST_F(Meters, PeakTextWithoutResetModeRefreshesOnlyAtClips)
{
    auto* text = Find<VuMeterPeakDisplay>("PeakNoReset");
    ASSERT_NE(text, nullptr);
    // 0.9995 is about -0.004 dB, which rounds to "-0.0" and counts as a clip. The later drop to
    // 0.1 starts no timer, so nothing replaces the text.
    builder.generator.Change(kLevel, 0.9995f);
    EXPECT_EQ(text->GetText(), "-0.0\n");
    builder.generator.Change(kLevel, 0.1f);
    EXPECT_FALSE(text->isTimerRunning());
    EXPECT_EQ(text->GetText(), "-0.0\n");
}

}  // namespace

} // namespace VuMetersTestsLocal
