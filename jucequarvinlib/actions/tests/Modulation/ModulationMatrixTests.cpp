/*
 * Checks the arithmetic that links a source and destination pair to a parameter id, and a
 * selector's 0 to 1 value to an index. Each mapping is tested in both directions, with inputs
 * outside the range expected to give -1 or an empty result.
 */
#include "UIActions/Modulation/ModulationMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Quarvin::JuceQuarvinLib::Modulation;

namespace
{

TEST(ModulationMatrix, CellIdsAreDestinationMajorAndOutOfRangeIsAbsent)
{
    // 3 sources x 4 destinations from id 100.
    EXPECT_EQ(CellParamId(100, 0, 0, 3, 4), 100);
    // The id is first + destination * sources + source, so the last cell is 100 + 3 * 3 + 2 = 111.
    EXPECT_EQ(CellParamId(100, 2, 0, 3, 4), 102);
    EXPECT_EQ(CellParamId(100, 0, 1, 3, 4), 103);
    EXPECT_EQ(CellParamId(100, 2, 3, 3, 4), 111);
    EXPECT_EQ(CellParamId(100, 3, 0, 3, 4), -1);
    EXPECT_EQ(CellParamId(100, 0, 4, 3, 4), -1);
    EXPECT_EQ(CellParamId(-1, 1, 1, 3, 4), -1);
}

TEST(ModulationMatrix, IdsMapBackToTheirCellOnlyInsideTheBlock)
{
    // 107 is 7 past the first id: 7 / 3 gives destination 2 and the remainder gives source 1.
    const auto cell = CellOfParamId(107, 100, 3, 4);
    ASSERT_TRUE(cell.has_value());
    EXPECT_EQ(cell->src, 1u);
    EXPECT_EQ(cell->dest, 2u);
    EXPECT_FALSE(CellOfParamId(112, 100, 3, 4).has_value());  // first + S x D
    EXPECT_FALSE(CellOfParamId(99, 100, 3, 4).has_value());
    EXPECT_FALSE(CellOfParamId(5, -1, 3, 4).has_value());
    // An id with bit 31 set, as a slot's int receives it, must not wrap into the block.
    EXPECT_FALSE(CellOfParamId(static_cast<int32_t>(0x80000065u), 100, 3, 4).has_value());
    // The offset here is 0x65, or 101, well past the 12 cells. The next id has offset 1 and is
    // inside.
    EXPECT_FALSE(CellOfParamId(0x80000065LL, 0x80000000LL, 3, 4).has_value());
    EXPECT_TRUE(CellOfParamId(0x80000001LL, 0x80000000LL, 3, 4).has_value());
}

struct SelectionCase
{
    float value;
    int32_t count;
    int64_t selection;
};

class Selections : public ::testing::TestWithParam<SelectionCase>
{
};

TEST_P(Selections, FollowTheDiscreteStep)
{
    EXPECT_EQ(SelectionOf(GetParam().value, GetParam().count), GetParam().selection)
        << GetParam().value << " of " << GetParam().count;
}

// Step 0 means no selection, so results are the step minus one. A value of 5 is held to the last
// step, while NaN, 1e20 and a count of 0 select nothing.
INSTANTIATE_TEST_SUITE_P(ModulationMatrix, Selections,
                         ::testing::Values(SelectionCase{0.0f, 4, -1}, SelectionCase{1.0f / 3.0f, 4, 0},
                                           SelectionCase{2.0f / 3.0f, 4, 1}, SelectionCase{1.0f, 4, 2},
                                           SelectionCase{5.0f, 4, 2}, SelectionCase{-1.0f, 4, -1},
                                           SelectionCase{std::numeric_limits<float>::quiet_NaN(), 4, -1},
                                           SelectionCase{1e20f, 4, -1}, SelectionCase{0.5f, 0, -1}));

TEST(ModulationMatrix, SelectionValuesRoundTrip)
{
    // Starts at 1 because step 0 is "none".
    for (int32_t count : {2, 4, 9})
        for (uint64_t k = 1; k < static_cast<uint64_t>(count); ++k)
            EXPECT_EQ(SelectionOf(SelectionValue(k, count), count), static_cast<int64_t>(k) - 1) << k << "/" << count;
    // A single value leaves no interval to divide by, so the result is 0.
    EXPECT_EQ(SelectionValue(1, 1), 0.0f);
}

}  // namespace
