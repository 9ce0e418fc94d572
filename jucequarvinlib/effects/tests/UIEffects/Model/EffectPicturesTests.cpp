/*
 * Checks the numbers behind three effect pictures: the drive amount for a control value, the rows
 * of the drive curve, and the room box for a size. Each is a plain function call without shared
 * state, tested at its ends and with input outside its range.
 */
#include "UIEffects/Model/EffectPictures.h"

#include <gtest/gtest.h>

#include <limits>

#include <cmath>

using namespace Quarvin::JuceQuarvinLib::Effects::Pictures;

namespace
{
struct DriveCase
{
    float value, drive;
};

class DriveTable : public ::testing::TestWithParam<DriveCase>
{
};

TEST_P(DriveTable, Interpolates) { EXPECT_NEAR(Drive(GetParam().value), GetParam().drive, 1e-5f); }

// Values beyond the ends are held there: 7.0 gives the same 6.0 as 1.0, and -0.1 the same 1.0 as
// 0.
INSTANTIATE_TEST_SUITE_P(Values, DriveTable,
                         ::testing::Values(DriveCase{0.55f, 2.8f}, DriveCase{1.0f, 6.0f}, DriveCase{7.0f, 6.0f},
                                           DriveCase{-0.1f, 1.0f}, DriveCase{0.0f, 1.0f}, DriveCase{0.95f, 5.725f}));

TEST(DriveCurve, RunsFromLowerLeftToUpperRight)
{
    const auto ys = DriveCurveY(6.0f, 100, 60, 3.0f);
    ASSERT_EQ(ys.size(), 100u);
    EXPECT_GT(ys.front(), ys.back());  // rows grow downwards: the start lies lower
    // 28.5 is (60 - 3) / 2, and tanh(6) is almost 1, so the first row is about 2 x 28.5 + 3 = 60.
    EXPECT_NEAR(ys.front(), (std::tanh(6.0f) + 1.0f) * 28.5f + 3.0f, 1e-4f);
    EXPECT_EQ(DriveCurveY(2.0f, 1, 60, 3.0f).size(), 1u);
    EXPECT_TRUE(DriveCurveY(2.0f, 0, 60, 3.0f).empty());
}

TEST(RoomBox, SizeSetsTheBoxFromNothingToTheWholeComponent)
{
    const Box none = RoomBox(-1.0f, 200, 100);
    EXPECT_EQ(none.bw, 0);
    EXPECT_EQ(none.x0, 100);
    EXPECT_EQ(none.y0, 50);
    const Box full = RoomBox(1.0f, 200, 100);
    EXPECT_EQ(full.bw, 200);
    EXPECT_EQ(full.dx, 20);
    EXPECT_EQ(full.dy, 10);
    EXPECT_EQ(full.x0, 0);
    // Cut to whole pixels: 20 + 0.1 x 180 gives 38.
    EXPECT_EQ(full.x1, int(20.0f + (1.0f - 0.9f) * 180.0f));
    EXPECT_EQ(full.w1, int(0.9f * 180.0f));
}

TEST(RoomBox, SizesFarOutsideTheRangeStayInsideTheComponent)
{
    // NaN fails every ordered comparison, so it needs its own case beside the huge sizes.
    for (const float size : {1e9f, -1e9f, 3.4e38f, std::numeric_limits<float>::quiet_NaN()})
    {
        const Box b = RoomBox(size, 200, 100);
        EXPECT_TRUE(b.bw >= 0 && b.bw <= 200 && b.bh >= 0 && b.bh <= 100) << size;
        EXPECT_TRUE(b.x0 >= 0 && b.x0 + b.bw <= 200) << size;
    }
}
}  // namespace
