// The header's effect on the two sort keys of the result query.

#include "PresetDB/ResultSortRules.h"

#include <gtest/gtest.h>

using namespace Quarvin::JuceQuarvinLib;

namespace
{
// One row of the table: the request's two sort kinds before the call, the header action, and the
// two kinds expected after it.
struct SortCase
{
    const char* name;
    // Kinds go in as plain numbers. Column 0 gives kind 1 and column 1 gives kind 2, while column
    // 2 takes its kind from the content.
    int primary, secondary;
    // -1: a new second-column content; else the clicked column.
    int column;
    // An index, not a sort kind: content 1 on column 2 gives kind 5. Rows for columns 0 and 1 pass
    // 0, and their result is not kind 3, so the content has no say there.
    int content;
    int expectedPrimary, expectedSecondary;
};

class ResultSortRulesTests : public ::testing::TestWithParam<SortCase>
{
};
} // namespace

TEST_P(ResultSortRulesTests, TheSortKeysFollowTheHeader)
{
    const SortCase& c = GetParam();
    ResultRequest request;
    request.mSortKind = c.primary;
    // The two directions start out opposite, so a direction that travels with its key can be told
    // from one that stayed in its place.
    request.mDescending = true;
    request.mSecondSortKind = c.secondary;
    request.mSecondDescending = false;
    if (c.column < 0)
        ApplyColumn2Content(request, c.content);
    else
        ApplyColumnSort(request, c.column, c.content, false);
    EXPECT_EQ(request.mSortKind, c.expectedPrimary);
    EXPECT_EQ(request.mSecondSortKind, c.expectedSecondary);
    // The request began descending and the click passed false, so this shows the clicked direction
    // replacing the old one.
    if (c.column >= 0)
        EXPECT_FALSE(request.mDescending);
    // A key that moved to second place keeps its direction.
    if (c.column >= 0 && c.expectedSecondary == c.primary && c.secondary != c.primary)
        EXPECT_TRUE(request.mSecondDescending);
}

// Kinds 2 and 5 both come from a clicked column, and going from one to the other keeps the second
// key: 2, 1 becomes 5, 1. From kind 1 or 6 the old first key moves down instead and the old second
// is dropped: 6, 3 becomes 4, 6.
INSTANTIATE_TEST_SUITE_P(
    ResultSortRules, ResultSortRulesTests,
    ::testing::Values(
        // Content 0 designer (3), 1 bank (5), 2 instrument (4); others none.
        SortCase{"ContentFollowsThePrimaryColumn2Sort", 3, 1, -1, 1, 5, 1},
        SortCase{"ContentFollowsTheSecondaryWhileSortingByName", 1, 4, -1, 0, 1, 3},
        SortCase{"ContentLeavesOtherSortsAlone", 1, 2, -1, 2, 1, 2},
        SortCase{"AnUnknownContentSortsByNothing", 5, 1, -1, 7, 0, 1},
        SortCase{"NameKeepsTheOtherOrderSecond", 2, 1, 0, 0, 1, 2},
        SortCase{"NameOnNameKeepsTheSecond", 1, 3, 0, 0, 1, 3},
        SortCase{"TypeColumnMovesTheNameOrderSecond", 1, 3, 1, 0, 2, 1},
        SortCase{"FeaturedOrderMovesSecondToo", 6, 3, 2, 2, 4, 6},
        SortCase{"ColumnOverColumnKeepsTheSecond", 2, 1, 2, 1, 5, 1},
        SortCase{"ContentThreeOrMoreSortsByNothing", 1, 3, 2, 3, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ResultSortRules, FeaturedSortsByNameAndKeepsTheEarlierOrderSecond)
{
    ResultRequest request;
    request.mSortKind = 5;
    request.mDescending = true;
    ApplyFeaturedOrder(request);
    EXPECT_TRUE(request.mFeaturedFirst);
    EXPECT_EQ(request.mSortKind, 1);
    EXPECT_FALSE(request.mDescending);
    EXPECT_EQ(request.mSecondSortKind, 5);
    EXPECT_TRUE(request.mSecondDescending);
    // Already by name: nothing moves.
    ResultRequest byName;
    // Only the second key is set, so this part relies on a fresh request already sorting by name.
    // Moving that key down would turn the 2 into 1.
    byName.mSecondSortKind = 2;
    ApplyFeaturedOrder(byName);
    EXPECT_EQ(byName.mSecondSortKind, 2);
}
