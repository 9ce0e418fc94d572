// Grid and flow placement of filter items, and the height the view takes.

#include "Browser/FilterItemLayout.h"

#include <gtest/gtest.h>

#include <algorithm>

// The file's own names: its unity batch holds other test files.
namespace FilterItemLayoutTestsLocal
{

using namespace Quarvin::JuceQuarvinLib::Browser;

TEST(FilterItemLayoutTests, GridSpreadsTheRoundingRemainderOverTheGaps)
{
    GridSettings settings;
    settings.mElemByRow = 3;
    settings.mPadding = 10.f;
    const GridResult grid = PlaceGrid(settings, 300, 3, {});
    EXPECT_EQ(grid.mColumnWidth, 93);
    EXPECT_FLOAT_EQ(grid.mGap, 10.5f);
    ASSERT_TRUE(grid.mBounds[0] && grid.mBounds[1] && grid.mBounds[2]);
    EXPECT_EQ(grid.mBounds[0]->mX, 0);
    EXPECT_EQ(grid.mBounds[1]->mX, 103);
    EXPECT_EQ(grid.mBounds[2]->mX, 207);
    EXPECT_EQ(grid.mRowCount, 1);
}

TEST(FilterItemLayoutTests, HiddenItemsLeaveNoHoleWithoutPaging)
{
    GridSettings settings;
    settings.mElemByRow = 2;
    settings.mItemHeight = 20.f;
    // The flags mark hidden items, one for each of the four. The hidden item gets no bounds and
    // takes no cell: item 2 lands in the second column and item 3 opens the next row at 22, the
    // height of 20 plus a gap of 2.
    const GridResult grid = PlaceGrid(settings, 100, 4, {false, true, false, false});
    EXPECT_FALSE(grid.mBounds[1]);
    EXPECT_EQ(grid.mBounds[2]->mX, grid.mBounds[0]->mX + grid.mColumnWidth + static_cast<int>(grid.mGap));
    EXPECT_EQ(grid.mBounds[3]->mY, 22) << "the third placed item opens the second row";
    EXPECT_EQ(grid.mRowCount, 2);
}

// The window holds four columns times one row, counted from the first index: 0 to 3, then 3 to 6.
// Placement restarts with the window, so item 3 sits at x 0 on the second page.
TEST(FilterItemLayoutTests, APageShowsMaxRowsOfItemsFromTheFirstIndex)
{
    GridSettings settings;
    settings.mElemByRow = 4;
    settings.mMaxRows = 1;
    settings.mFirstIndex = 0;
    const GridResult first = PlaceGrid(settings, 400, 10, {});
    EXPECT_EQ(std::count(first.mInWindow.begin(), first.mInWindow.end(), true), 4);
    EXPECT_TRUE(first.mInWindow[3]);
    EXPECT_FALSE(first.mInWindow[4]);

    settings.mFirstIndex = 3;
    const GridResult next = PlaceGrid(settings, 400, 10, {});
    EXPECT_FALSE(next.mInWindow[2]);
    EXPECT_TRUE(next.mInWindow[3]) << "a step keeps the last item of the page as the first of the next";
    ASSERT_TRUE(next.mBounds[3]);
    EXPECT_EQ(next.mBounds[3]->mX, 0);

    // The first index is still 3 and the row limit still 1; showing everything overrides both. Ten
    // items in rows of four make three rows.
    settings.mShowAll = true;
    const GridResult all = PlaceGrid(settings, 400, 10, {});
    EXPECT_EQ(std::count(all.mInWindow.begin(), all.mInWindow.end(), true), 10);
    EXPECT_EQ(all.mRowCount, 3);
}

TEST(FilterItemLayoutTests, DynamicWidthNeverExceedsTheColumn)
{
    GridSettings settings;
    settings.mElemByRow = 2;
    // The last argument gives the wanted width of each item. 40 fits its column and is kept, 500
    // is cut to the column width.
    const GridResult grid = PlaceGrid(settings, 201, 2, {}, {40, 500});
    EXPECT_EQ(grid.mBounds[0]->mWidth, 40);
    EXPECT_EQ(grid.mBounds[1]->mWidth, grid.mColumnWidth);
}

// Rows of 20 with a padding of 10 around and between them: two rows give 2 * 20 + 3 * 10 = 70. The
// scale multiplies the sum, so one row at 1.5 is 40 * 1.5 = 60. Without rows the height is 1 times
// the scale, never 0, and bottom padding adds nothing.
struct HeightCase
{
    int rows;
    bool bottomPadding;
    float scale;
    int height;
};

class GridViewHeightTests : public ::testing::TestWithParam<HeightCase>
{
};

TEST_P(GridViewHeightTests, HeightOfRowsItemsAndPadding)
{
    const HeightCase& c = GetParam();
    EXPECT_EQ(GridViewHeight(c.rows, 20.f, 10.f, c.bottomPadding, c.scale), c.height);
}

INSTANTIATE_TEST_SUITE_P(Rows, GridViewHeightTests,
                         ::testing::Values(HeightCase{2, false, 1.f, 70}, HeightCase{2, true, 1.f, 110},
                                           HeightCase{0, false, 1.f, 1}, HeightCase{0, true, 2.f, 2},
                                           HeightCase{1, false, 1.5f, 60}));

TEST(FilterItemLayoutTests, FlowStartsANewRowForAnItemWiderThanTheView)
{
    FlowSettings settings;
    settings.mPadding = 4.f;
    // The wrap happens even before the first item, so the empty row counts in the result: rows at
    // 0, 24 and 48 make 3.
    const FlowResult flow = PlaceFlow(settings, 100, {300, 50});
    ASSERT_TRUE(flow.mBounds[0] && flow.mBounds[1]);
    EXPECT_EQ(flow.mBounds[0]->mY, 24) << "the first row stays empty";
    EXPECT_EQ(flow.mBounds[1]->mY, 48);
    EXPECT_EQ(flow.mResult, 3);
}

TEST(FilterItemLayoutTests, FlowSkipsItemsWithoutTextAndKeepsAMinimumWidth)
{
    FlowSettings settings;
    settings.mPadding = 2.f;
    // A width of -1 stands for an item without text. It takes neither width nor gap, so the third
    // item starts at 40 + 2 = 42.
    const FlowResult flow = PlaceFlow(settings, 200, {10, -1, 60});
    EXPECT_EQ(flow.mBounds[0]->mWidth, 40) << "at least twice the height";
    EXPECT_FALSE(flow.mBounds[1]);
    EXPECT_EQ(flow.mBounds[2]->mX, 42);
    EXPECT_EQ(flow.mResult, 1);

    // In this mode the result is a width, not a row count, and the view's width of 10 forces no
    // wrap: 40 + 2 + 60 + 2 = 104.
    settings.mAdaptToChildrenWidth = true;
    EXPECT_EQ(PlaceFlow(settings, 10, {10, -1, 60}).mResult, 104) << "total width with its trailing gap";
    EXPECT_EQ(PlaceFlow(settings, 10, {}).mResult, 0);
}

// Four times two makes pages of 8 items, so index 7 still belongs to the page at 0 and 8 starts
// the next. A negative index is taken as the first page.
TEST(FilterItemLayoutTests, PageStartRoundsDownToWholePages)
{
    EXPECT_EQ(PageStart(0, 4, 2), 0);
    EXPECT_EQ(PageStart(7, 4, 2), 0);
    EXPECT_EQ(PageStart(8, 4, 2), 8);
    EXPECT_EQ(PageStart(-3, 4, 2), 0);
}

} // namespace FilterItemLayoutTestsLocal
