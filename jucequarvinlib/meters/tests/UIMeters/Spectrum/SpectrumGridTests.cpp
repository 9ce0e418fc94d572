// The spectrum's frequency grid and dB lines, without a component.
#include "UIMeters/Spectrum/SpectrumGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using Quarvin::JuceQuarvinLib::Meters::FastLog2;
using Quarvin::JuceQuarvinLib::Meters::SpectrumDbRange;
using Quarvin::JuceQuarvinLib::Meters::SpectrumGrid;

// Checks the numbers behind the spectrum's background as plain values. SpectrumGrid::Build turns a
// frequency range and a column count into major and minor lines, on a logarithmic axis when its
// first argument is true and on a linear one when it is false. Logarithmic positions rest on
// FastLog2, so its accuracy is pinned in a test of its own. The dB half runs a table of ranges
// through SpectrumDbRange::Displayed and asks each result for its line values.
TEST(SpectrumGridLog, DecadesAreMajorAndEightyNinetyAreShortened)
{
    // 44.1 kHz with a 16384 window: the top is 22047 Hz.
    const std::size_t columns = 1000;
    const SpectrumGrid grid = SpectrumGrid::Build(true, 1.0f, 22047.0f, columns);
    ASSERT_EQ(grid.major.size(), 3u);
    EXPECT_EQ(grid.major[0].label, "100Hz");
    EXPECT_EQ(grid.major[1].label, "1kHz");
    EXPECT_EQ(grid.major[2].label, "10kHz");
    // Positions come from the fast logarithm: within a pixel of the exact one.
    const float span = FastLog2(22047.0f);
    // The lower end is 1 Hz, whose logarithm is 0, so a line sits at (columns - 1) x log(f) /
    // log(top). For 1 kHz that is about 999 x 9.966 / 14.428 = 690.
    EXPECT_NEAR(grid.major[1].x, 999.0f * FastLog2(1000.0f) / span, 1e-2f);
    EXPECT_NEAR(grid.major[1].x, 999.0f * std::log2(1000.0f) / std::log2(22047.0f), 1.0f);
    // 10 .. 90, 200 .. 900, 2000 .. 9000 and 20000: the decades are not repeated.
    ASSERT_EQ(grid.minor.size(), 9u + 8u + 8u + 1u);
    int shortened = 0;
    for (std::size_t k = 0; k < grid.minor.size(); ++k)
    {
        // The flag is added as a number, so the sum counts the lines whose label is shortened.
        shortened += grid.minor[k].shorten;
        if (k > 0)
            EXPECT_GT(grid.minor[k].x, grid.minor[k - 1].x) << k;
        EXPECT_LE(grid.minor[k].x, 999.0f) << k;
    }
    EXPECT_EQ(shortened, 6) << "80, 90, 800, 900, 8000, 9000";
    // Index 7 is 80 Hz because the list starts at 10 Hz and rises in tens.
    EXPECT_NEAR(grid.minor[7].x, 999.0f * FastLog2(80.0f) / span, 1e-2f);
    EXPECT_EQ(grid.minor[7].shorten, 1);
}

TEST(SpectrumGridLog, FastLogarithmIsExactAtPowersOfTwoAndCloseBetween)
{
    // At a power of two the mantissa is exactly 1, so the polynomial's variable is 0 and the
    // exponent alone gives the result.
    for (const float v : {0.25f, 1.0f, 2.0f, 1024.0f, 65536.0f})
        EXPECT_FLOAT_EQ(FastLog2(v), std::log2(v)) << v;
    for (const float v : {1.5f, 3.0f, 20.0f, 1000.0f, 22047.0f, 0.3f})
        EXPECT_NEAR(FastLog2(v), std::log2(v), 0.006f) << v;
    // 1.5: 0.5 x (1.442695 + 0.5 x (-0.6067376 + 0.5 x 0.16404256)).
    EXPECT_NEAR(FastLog2(1.5f), 0.5901684f, 1e-6f);
}

TEST(SpectrumGridLin, EveryFifthKilohertzIsMajor)
{
    const SpectrumGrid grid = SpectrumGrid::Build(false, 0.0f + 1.0f, 22001.0f, 220);
    ASSERT_EQ(grid.major.size(), 4u);
    EXPECT_EQ(grid.major[0].label, "5kHz");
    EXPECT_EQ(grid.major[3].label, "20kHz");
    // On the linear axis 22000 Hz spread over 220 columns gives 100 Hz a column, so 10 kHz lands
    // at 99.99. The scale here uses the full column count, not one less as on the logarithmic
    // axis.
    EXPECT_NEAR(grid.major[1].x, (10000.0f - 1.0f) * 220.0f / 22000.0f, 1e-3f);
    EXPECT_EQ(grid.minor.size(), 22u - 4u);
}

TEST(SpectrumGrid, DegenerateRangesGiveNoLines)
{
    // A range of no width, a single column and an infinite upper end, in that order.
    for (const auto& grid : {SpectrumGrid::Build(true, 1000.0f, 1000.0f, 100), SpectrumGrid::Build(true, 1.0f, 2e4f, 1),
                             SpectrumGrid::Build(false, 1.0f, std::numeric_limits<float>::infinity(), 100)})
    {
        EXPECT_TRUE(grid.minor.empty());
        EXPECT_TRUE(grid.major.empty());
    }
}

struct DbCase
{
    float minDb, maxDb;
    int interval;
    float top, bottom;
    std::vector<int> lines;
};

class SpectrumDbLines : public ::testing::TestWithParam<DbCase>
{
};

TEST_P(SpectrumDbLines, StepDownFromTheTopsMultiple)
{
    const DbCase& c = GetParam();
    const SpectrumDbRange range = SpectrumDbRange::Displayed(c.minDb, c.maxDb);
    EXPECT_FLOAT_EQ(range.top, c.top);
    EXPECT_FLOAT_EQ(range.bottom, c.bottom);
    EXPECT_EQ(range.LineValues(c.interval), c.lines);
}

// A minimum at the largest float with a maximum at the lowest one stands for an empty range: the
// first level compared with them replaces both.
constexpr float kMax = std::numeric_limits<float>::max();
constexpr float kLow = std::numeric_limits<float>::lowest();

// A line on the bottom edge is left out: -180 to -220 in steps of 20 gives -180 and -200, not
// -220. An interval of 0 gives no lines.
INSTANTIATE_TEST_SUITE_P(
    Ranges, SpectrumDbLines,
    ::testing::Values(DbCase{-100.0f, 0.0f, 12, 0.0f, -100.0f, {0, -12, -24, -36, -48, -60, -72, -84, -96}},
                      // An empty automatic range.
                      DbCase{kMax, kLow, 20, -180.0f, -220.0f, {-180, -200}},
                      // Clamped to 36 .. -280 dB.
                      DbCase{-1000.0f, 100.0f, 100, 36.0f, -280.0f, {0, -100, -200}},
                      // A top between multiples starts at the multiple below.
                      DbCase{-30.0f, -5.5f, 10, -5.5f, -30.0f, {0, -10, -20}},
                      DbCase{-30.0f, 0.0f, 0, 0.0f, -30.0f, {}}));

}  // namespace
