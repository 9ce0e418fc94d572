// The falling meter: each rise restarts a fall to zero, the peak holds and
// sinks, and without a picture a plain bar shows with its edge.
#include "UIMeters/RegisterUIMeters.h"
#include "UIMeters/VuMeters/FallingVuMeter.h"

#include "MetersTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;
using namespace Quarvin::JuceQuarvinLib::Meters;
using JuceTestSupport::Pixel;

constexpr uint32_t kLevel = 1;

class Falling : public ::testing::Test
{
protected:
    void SetUp() override
    {
        JuceTestSupport::UseRepoResources();
        RegisterUIMeters();
        ASSERT_TRUE(builder.BuildUI(MetersTests::kData + "falling_meters_gui.xml", "", false))
            << builder.GetLastError();
    }
    FallingVuMeter* Find(const char* name)
    {
        auto* meter = dynamic_cast<FallingVuMeter*>(builder.FindWidget(name));
        EXPECT_NE(meter, nullptr) << name;
        return meter;
    }
    // The parameter changes without telling the widget; the ticks read it.
    void Hold(float value) { builder.generator.params[kLevel].value = value; }

    SmartComponent root{"View Component"};
    MetersTests::FakeBuilder builder{&root};
};

TEST(FallTicks, AtLeastOneTick)
{
    EXPECT_EQ(FallingVuMeter::FallTicks(400), 10);
    EXPECT_EQ(FallingVuMeter::FallTicks(430), 10);
    EXPECT_EQ(FallingVuMeter::FallTicks(10), 1);
    EXPECT_EQ(FallingVuMeter::FallTicks(-50), 1);
    EXPECT_EQ(FallingVuMeter::FallTicks(std::numeric_limits<double>::quiet_NaN()), 1);
}

TEST_F(Falling, EachRiseRestartsAFallToZero)
{
    auto* meter = Find("Bar");
    ASSERT_NE(meter, nullptr);
    EXPECT_TRUE(meter->isTimerRunning());
    Hold(1.0f);
    meter->UpdateLevel();
    EXPECT_NEAR(meter->GetLevel(), 0.9f, 1e-6f);
    meter->UpdateLevel();  // still 1: every call finds it above the level
    EXPECT_NEAR(meter->GetLevel(), 0.9f, 1e-6f);
    Hold(0.0f);
    int ticks = 0;
    while (meter->GetLevel() > 0.0f && ticks < 50)
    {
        meter->UpdateLevel();
        ++ticks;
    }
    EXPECT_GE(ticks, 9);
    EXPECT_LE(ticks, 10);
    // A new rise starts again from its own height.
    Hold(0.1f);  // ppm 0.5
    meter->UpdateLevel();
    EXPECT_NEAR(meter->GetLevel(), 0.45f, 1e-6f);
}

TEST_F(Falling, FallShorterThanATickStillShowsTheRise)
{
    auto* meter = Find("Quick");
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(meter->GetSettings().zeroTicks, 1);
    Hold(1.0f);
    meter->UpdateLevel();
    EXPECT_EQ(meter->GetLevel(), 1.0f);
    Hold(0.0f);
    meter->UpdateLevel();
    EXPECT_EQ(meter->GetLevel(), 0.0f);
}

TEST_F(Falling, WithoutFallTheLevelFollowsAtOnce)
{
    auto* meter = Find("Follower");
    ASSERT_NE(meter, nullptr);
    EXPECT_FALSE(meter->isTimerRunning());
    builder.generator.Change(kLevel, 0.1f);
    EXPECT_NEAR(meter->GetLevel(), 0.5f, 1e-6f);
}

TEST_F(Falling, PeakHoldsThenSinksToTheLevel)
{
    auto* meter = Find("Peaky");
    ASSERT_NE(meter, nullptr);
    Hold(1.0f);
    builder.generator.Change(kLevel, 1.0f);
    const float top = meter->GetPeak();
    EXPECT_GT(top, 0.0f);
    EXPECT_GE(meter->GetPeakFrame(), 0);
    builder.generator.Change(kLevel, 0.0f);
    // The level eases down; the peak stays above it and then sinks with it.
    EXPECT_LT(meter->GetLevel(), top);
    EXPECT_GT(meter->GetPeak(), meter->GetLevel());
    int ticks = 0;
    while (meter->GetPeak() > 0.01f && ticks < 100)
    {
        EXPECT_GE(meter->GetPeak(), meter->GetLevel() - 1e-6f) << ticks;
        meter->UpdateLevel();
        ++ticks;
    }
    // Hold and sink take about time-show-peak plus time-to-zero.
    EXPECT_LT(ticks, 40);
}

TEST_F(Falling, PlainBarWithItsEdgeWithoutAPicture)
{
    auto* meter = Find("Bar");
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(meter->GetEdgePixels(), 2);
    Hold(0.1f);  // ppm 0.5, shown as 0.45 after the first step of its fall
    meter->UpdateLevel();
    const juce::Image image = meter->createComponentSnapshot(meter->getLocalBounds(), true, 1.0f);
    EXPECT_EQ(Pixel(image, 5, 90), 0xFF00FF00u);
    EXPECT_EQ(Pixel(image, 5, 56), 0xFFFF0000u);  // the edge at the bar's top
    EXPECT_EQ(juce::Colour(Pixel(image, 5, 40)).getAlpha(), 0);
}

TEST(FallingBuild, TruthValuesAreStrict)
{
    JuceTestSupport::UseRepoResources();
    RegisterUIMeters();
    SmartComponent root{"View Component"};
    MetersTests::FakeBuilder builder{&root};
    EXPECT_FALSE(builder.BuildUI(MetersTests::kData + "bad_falling_meter_gui.xml", "", false));
}

}  // namespace
