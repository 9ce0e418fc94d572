// The level meters' maths: scales, ticks, ballistics and the peak text.
#include "UIMeters/VuMeters/VuLevelModel.h"

#include "math/mapping/PotardMapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace Quarvin::JuceQuarvinLib::Meters;

// The name becomes the last part of the generated test's name, so it has to be unique in the list
// and hold only letters, digits or underscores.
struct PpmCase
{
    const char* name;
    float amplitude;
    float position;
};

class PpmScale : public ::testing::TestWithParam<PpmCase>
{
};

TEST_P(PpmScale, MapsDecibelsPiecewise)
{
    // The expected points give a slope for each stretch: from 0 to -20 dB 0.025 per dB, down to
    // -30 dB 0.02, down to -40 dB 0.015. Above full scale the first slope goes on without a limit:
    // amplitude 2 is 6.0206 dB, so 1 + 6.0206 x 0.025 = 1.150515.
    EXPECT_NEAR(MapPpm(GetParam().amplitude), GetParam().position, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Amplitudes, PpmScale,
    ::testing::Values(PpmCase{"FullScale", 1.0f, 1.0f}, PpmCase{"Minus20", 0.1f, 0.5f},
                      PpmCase{"Minus30", 0.031622775f, 0.3f}, PpmCase{"Minus40", 0.01f, 0.15f},
                      PpmCase{"Minus50", 0.0031622776f, 0.075f}, PpmCase{"Minus60", 0.001f, 0.05f},
                      PpmCase{"Minus80", 0.0001f, 0.0f}, PpmCase{"Zero", 0.0f, 0.0f},
                      PpmCase{"Negative", -0.5f, 0.0f}, PpmCase{"Plus6", 2.0f, 1.150515f},
                      PpmCase{"NaN", std::numeric_limits<float>::quiet_NaN(), 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PpmScale, InfinityStaysFinite)
{
    // Only finiteness is pinned here, not the position an infinite amplitude gets.
    EXPECT_TRUE(std::isfinite(MapPpm(std::numeric_limits<float>::infinity())));
}

TEST(ParamScale, RangeNotStartingAtZeroMapsThePlainValue)
{
    Quarvin::MappingTools::PotardMappingVariant mapping;
    mapping.mMin = -60.0f;
    mapping.mMax = 0.0f;
    EXPECT_NEAR(MapParamScale(0.5f, mapping), 0.5f, 1e-6f);
    EXPECT_NEAR(MapParamScale(1.0f, mapping), 1.0f, 1e-6f);
    // The flip mirrors the position, 1 - 0.25 = 0.75, and stays set for the checks that follow.
    mapping.mFlipped = true;
    EXPECT_NEAR(MapParamScale(0.25f, mapping), 0.75f, 1e-6f);
    // An empty range and odd positions give 0 instead of a division by zero.
    mapping.mMax = mapping.mMin;
    EXPECT_EQ(MapParamScale(0.5f, mapping), 0.0f);
    // The range is valid again, -60 to 1, so the 0 below comes from the NaN alone, and the flip
    // must not turn it into 1.
    mapping.mMax = 1.0f;
    EXPECT_EQ(MapParamScale(std::numeric_limits<float>::quiet_NaN(), mapping), 0.0f);
}

TEST(Ticks, MillisecondsTruncateToWholeTicks)
{
    // A tick is 40 ms: 430 / 40 = 10.75 gives 10, and 39 ms gives none.
    EXPECT_EQ(MsToTicks(400.0), 10);
    EXPECT_EQ(MsToTicks(430.0), 10);
    EXPECT_EQ(MsToTicks(39.0), 0);
    EXPECT_EQ(MsToTicks(-100.0), 0);
    EXPECT_EQ(MsToTicks(std::numeric_limits<double>::quiet_NaN()), 0);
    // Far beyond what an integer holds, where a plain conversion would be undefined; only the sign
    // of the result is pinned.
    EXPECT_GT(MsToTicks(1e300), 0);
}

// A bar and its peak cursor are drawn in whole pixels: a change inside
// one pixel repaints nothing.
TEST(BarPixels, OnlyAWholePixelMoves)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    // Both ends are cut to whole pixels before they are compared: 35 and 35.7 are both 35, while
    // 0.52 x 70 = 36.4 reaches 36.
    EXPECT_FALSE(MovesAPixel(0.50f, 0.51f, 70)) << "0.7 pixel";
    EXPECT_TRUE(MovesAPixel(0.50f, 0.52f, 70));
    EXPECT_TRUE(MovesAPixel(0.0f, 0.02f, 70)) << "the first pixel lights";
    EXPECT_FALSE(MovesAPixel(0.001f, 0.0f, 70)) << "below one pixel nothing showed";
    EXPECT_FALSE(MovesAPixel(1.0f, 1.5f, 70)) << "the bar ends at its length";
    EXPECT_TRUE(MovesAPixel(0.5f, 0.51f, 400)) << "a longer bar sees it";
    EXPECT_FALSE(MovesAPixel(nan, 0.0f, 70));
    EXPECT_FALSE(MovesAPixel(0.3f, 0.9f, 0)) << "no size yet";
}

TEST(Ballistics, LevelRisesAtOnceAndFallsLinearly)
{
    VuBallistics b;
    b.releaseTicks = 10;
    b.target = 1.0f;
    b.StepLevel();
    EXPECT_EQ(b.level, 1.0f);
    b.target = 0.0f;
    int ticks = 0;
    // The tick limit keeps a level that never reaches zero from hanging the test.
    while (b.level > 0.0f && ticks < 100)
    {
        b.StepLevel();
        ++ticks;
    }
    // Each tick takes 1/10 off; a rounding remainder above zero would cost an eleventh tick.
    EXPECT_EQ(ticks, 10);
    // Never below the target while falling.
    b.level = 0.5f;
    // A full step would give 0.4, so the target stops the fall at 0.45.
    b.target = 0.45f;
    b.StepLevel();
    EXPECT_EQ(b.level, 0.45f);
    // Above full scale: the first fall lands on 1.
    b.level = 1.4f;
    b.target = 0.0f;
    b.StepLevel();
    EXPECT_EQ(b.level, 1.0f);
    // Without a release the level follows at once.
    b.releaseTicks = 0;
    b.StepLevel();
    EXPECT_EQ(b.level, 0.0f);
}

TEST(Ballistics, PeakHoldsThenFallsButNotBelowTheTarget)
{
    VuBallistics b;
    b.peakEnabled = true;
    b.peakHoldTicks = 3;
    // Two ticks for the full scale make each step of the peak's fall 0.5.
    b.peakReleaseTicks = 2;
    b.target = 0.8f;
    // The peak is stepped without StepLevel, so it follows the target and not the level.
    b.StepPeak();
    EXPECT_EQ(b.peak, 0.8f);
    b.target = 0.5f;
    // These three steps use up the hold; the fall begins with the fourth.
    for (int i = 0; i < 3; ++i)
    {
        b.StepPeak();
        EXPECT_EQ(b.peak, 0.8f) << i;
    }
    b.StepPeak();
    EXPECT_NEAR(b.peak, 0.5f, 1e-6f);  // 0.8 - 0.5 limited to the target
    // Reaching the peak again restarts the hold.
    b.target = 0.9f;
    b.StepPeak();
    // The step that raises the peak does not count against the new hold.
    EXPECT_EQ(b.holdCounter, 3);
}

struct TextCase
{
    const char* name;
    float value;
    bool unit;
    const char* text;
};

class PeakTextCases : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(PeakTextCases, ShowsDecibels)
{
    // The comparison is exact: texts with a number end in a line break even without the unit,
    // while -inf and CLIP have none.
    EXPECT_EQ(PeakText(GetParam().value, GetParam().unit), GetParam().text);
}

// CLIP stands for exactly 1: 0.9995 rounds to -0.0 dB and 2 shows its 6.0 dB.
INSTANTIATE_TEST_SUITE_P(Values, PeakTextCases,
                         ::testing::Values(TextCase{"Silence", 0.0f, true, "-inf"},
                                           TextCase{"NaN", std::numeric_limits<float>::quiet_NaN(), true, "-inf"},
                                           TextCase{"Negative", -0.5f, true, "-inf"},
                                           TextCase{"FullScale", 1.0f, true, "CLIP"},
                                           TextCase{"Half", 0.5f, true, "-6.0 dB\n"},
                                           TextCase{"Double", 2.0f, true, "6.0 dB\n"},
                                           TextCase{"NearlyFull", 0.9995f, true, "-0.0 dB\n"},
                                           TextCase{"NoUnit", 0.5f, false, "-6.0\n"},
                                           // The meters' floor is -70 dB: nothing shows below it.
                                           TextCase{"AboveTheFloor", 0.00033f, true, "-69.6 dB\n"},
                                           TextCase{"BelowTheFloor", 2.3e-6f, true, "-inf"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
