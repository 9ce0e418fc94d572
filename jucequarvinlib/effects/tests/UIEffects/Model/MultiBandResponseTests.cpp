/*
 * Checks the multi-band display: the frequency columns with their grid lines, the gain of one band
 * at a frequency, and the placing of points on screen. BuildColumns yields a frequency per column
 * and the column indices of the major and minor lines. Magnitudes are plain factors, not dB, so
 * the tests convert them before comparing.
 */
#include "UIEffects/Model/MultiBandResponse.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Quarvin::JuceQuarvinLib::Effects::MultiBand;

namespace
{
TEST(MultiBandGrid, MajorsAtOneHundredHertzOneKilohertzAndTenKilohertz)
{
    const Columns columns = BuildColumns(600);
    ASSERT_EQ(columns.frequencies.size(), 600u);
    EXPECT_FLOAT_EQ(columns.frequencies.front(), 10.0f);
    EXPECT_NEAR(columns.frequencies.back(), 30000.0f, 1.0f);
    ASSERT_EQ(columns.major.size(), 3u);
    const float decades[] = {100.0f, 1000.0f, 10000.0f};
    for (std::size_t i = 0; i < 3; ++i)
    {
        const std::size_t c = columns.major[i];
        // The first column that reaches the decade.
        EXPECT_GE(columns.frequencies[c], decades[i] * 0.999f);
        // Reading c - 1 needs a major line to the right of column 0, which holds because the axis
        // starts at 10 Hz.
        EXPECT_LT(columns.frequencies[c - 1], decades[i]);
    }
    // 20 .. 90 Hz, 100 .. 900 Hz, 1 .. 9 kHz, 10, 20 and (the last column) 30 kHz.
    EXPECT_EQ(columns.minor.size(), 8u + 9u + 9u + 3u);
    EXPECT_EQ(columns.minor.back(), 599u);
    for (std::size_t major : columns.major)
        EXPECT_NE(std::find(columns.minor.begin(), columns.minor.end(), major), columns.minor.end());
}

TEST(MultiBandGrid, OneColumnIsTenHertzAndNoneIsEmpty)
{
    // A single column has no span to divide by n - 1, so it simply gets the lowest frequency.
    const Columns one = BuildColumns(1);
    ASSERT_EQ(one.frequencies.size(), 1u);
    EXPECT_FLOAT_EQ(one.frequencies[0], 10.0f);
    EXPECT_TRUE(BuildColumns(0).frequencies.empty());
}

struct BandCase
{
    BandType type;
    float f;
    float gainDb;
    float expectDb;
};

class BandMagnitudeTable : public ::testing::TestWithParam<BandCase>
{
};

TEST_P(BandMagnitudeTable, ReachesItsGainWhereItShould)
{
    const BandCase& c = GetParam();
    const float m = BandMagnitude(c.type, c.f, 1000.0f, c.gainDb, 0.7f);
    EXPECT_NEAR(20.0f * std::log10(m), c.expectDb, 0.2f);
}

// Bands sit at 1000 Hz. A shelf has its full gain at its own end and 0 dB at the other; a peak has
// it only around its centre.
INSTANTIATE_TEST_SUITE_P(Bands, BandMagnitudeTable,
                         ::testing::Values(BandCase{BandType::Peak, 1000.0f, 9.0f, 9.0f},
                                           BandCase{BandType::Peak, 10.0f, 9.0f, 0.0f},
                                           BandCase{BandType::LowShelf, 10.0f, -6.0f, -6.0f},
                                           BandCase{BandType::LowShelf, 30000.0f, -6.0f, 0.0f},
                                           BandCase{BandType::HiShelf, 30000.0f, 6.0f, 6.0f},
                                           BandCase{BandType::HiShelf, 10.0f, 6.0f, 0.0f}));

TEST(MultiBandPlacement, AxisEndsAndUnclampedGains)
{
    // 101 rows have a true middle: 0 dB is row 50, +15 dB row 0 and -15 dB row 100.
    EXPECT_FLOAT_EQ(MagnitudeToY(1.0f, 101), 50.0f);
    EXPECT_NEAR(MagnitudeToY(std::pow(10.0f, 15.0f / 20.0f), 101), 0.0f, 1e-3f);
    EXPECT_NEAR(MagnitudeToY(std::pow(10.0f, -15.0f / 20.0f), 101), 100.0f, 1e-3f);
    EXPECT_EQ(PointX(10.0f, 300), 0);
    EXPECT_EQ(PointX(30000.0f, 300), 299);
    EXPECT_EQ(PointY(0.0f, 101), 50);
    // At 50 / 15 rows per dB, 20 dB lies about 67 rows above the middle, near row -17. The point
    // is not clamped.
    EXPECT_LT(PointY(20.0f, 101), 0);  // beyond +15 dB: above the screen
}
}  // namespace
