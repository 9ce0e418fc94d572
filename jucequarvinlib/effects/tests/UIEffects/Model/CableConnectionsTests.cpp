/*
 * Tables and round trips pin down how a parameter value becomes an item index and back, which
 * indexes count as plugged or as output positions, and how a display order text becomes a list of
 * numbers. The functions are called directly, with no widget or parameter behind them.
 */
#include "UIEffects/Model/CableConnections.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Quarvin::JuceQuarvinLib::Effects::Cables;

namespace
{
struct IndexCase
{
    float value;
    int items;
    int index;
};

class ValueIndexTable : public ::testing::TestWithParam<IndexCase>
{
};

TEST_P(ValueIndexTable, TruncatesAndClamps)
{
    EXPECT_EQ(ValueIndex(GetParam().value, GetParam().items), GetParam().index);
}

// 0.99 of 4 items is 3.96 and truncates to 3, while 1.0 would give 4 and is clamped to 3. NaN and
// a count of 0 items both give 0.
INSTANTIATE_TEST_SUITE_P(Values, ValueIndexTable,
                         ::testing::Values(IndexCase{0.0f, 4, 0}, IndexCase{1.0f / 3.0f, 4, 1},
                                           IndexCase{1.0f, 4, 3}, IndexCase{0.99f, 4, 3},
                                           IndexCase{-0.5f, 4, 0}, IndexCase{7.0f, 4, 3},
                                           IndexCase{NAN, 4, 0}, IndexCase{INFINITY, 4, 3},
                                           IndexCase{0.5f, 0, 0}));

TEST(CableConnections, WrittenValuesReadBackAsTheirIndex)
{
    for (int items : {2, 3, 8})
        for (int i = 0; i < items; ++i)
            EXPECT_EQ(ValueIndex(IndexToValue(i, items), items), i) << items << " " << i;
    // A single item leaves no steps to divide by, so 0 is expected even for index 5.
    EXPECT_EQ(IndexToValue(5, 1), 0.0f);
    EXPECT_TRUE(IsPlugged(0, -1));
    EXPECT_FALSE(IsPlugged(0, 0));
    EXPECT_FALSE(IsOutputPosition(4, 4));
    EXPECT_FALSE(IsOutputPosition(-1, 4));
}

struct OrderCase
{
    const char* text;
    // nullopt means that the text is refused, which differs from an empty list.
    std::optional<std::vector<int>> entries;
};

class DisplayOrder : public ::testing::TestWithParam<OrderCase>
{
};

TEST_P(DisplayOrder, Parses) { EXPECT_EQ(ParseDisplayOrder(GetParam().text), GetParam().entries) << GetParam().text; }

// Empty pieces between underscores are skipped and 4x reads as 4, but a piece without a number at
// its start refuses the whole text.
INSTANTIATE_TEST_SUITE_P(Texts, DisplayOrder,
                         ::testing::Values(OrderCase{"1__2", std::vector<int>{1, 2}},
                                           OrderCase{"_1_2_", std::vector<int>{1, 2}},
                                           OrderCase{"", std::vector<int>{}},
                                           OrderCase{"3_0_12", std::vector<int>{3, 0, 12}},
                                           OrderCase{"4x_5", std::vector<int>{4, 5}},
                                           OrderCase{"-1", std::vector<int>{-1}},
                                           OrderCase{"a_1", std::nullopt}));
}  // namespace
