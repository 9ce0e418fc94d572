#pragma once
// Where a filter view puts its items: a grid of fixed columns with optional
// paging, or rows that flow like words. Pure arithmetic, so the numbers are
// tested without a window.

#include <cstddef>
#include <optional>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Browser
{

struct ItemBounds
{
    int mX = 0;
    int mY = 0;
    int mWidth = 0;
    int mHeight = 0;
    bool operator==(const ItemBounds& other) const
    {
        return mX == other.mX && mY == other.mY && mWidth == other.mWidth && mHeight == other.mHeight;
    }
};

struct GridSettings
{
    int mElemByRow = 1;
    float mPadding = 0.f;
    float mItemHeight = 20.f;
    float mScale = 1.f;
    // 0: no limit. With a first index the grid shows one page of rows.
    int mMaxRows = 0;
    // -1: no paging.
    int mFirstIndex = -1;
    bool mShowAll = false;
};

struct GridResult
{
    // One entry per item below the shown count; empty when not placed.
    std::vector<std::optional<ItemBounds>> mBounds;
    // Under paging: whether each item lies in the page.
    std::vector<bool> mInWindow;
    int mRowCount = 0;
    float mGap = 0.f;
    int mColumnWidth = 0;
};

// hidden[i]: the item is hidden (skipped unless paging); widths[i], when
// given, is the width the item's name needs (dynamic width).
GridResult PlaceGrid(const GridSettings& settings, int viewWidth, int shownCount, const std::vector<bool>& hidden,
                     const std::vector<int>& neededWidths = {});

struct FlowSettings
{
    float mPadding = 0.f;
    float mItemHeight = 20.f;
    float mScale = 1.f;
    bool mAdaptToChildrenWidth = false;
};

struct FlowResult
{
    std::vector<std::optional<ItemBounds>> mBounds;
    // Rows, or with adapt-to-children-width the total width; 0 when nothing
    // was placed.
    int mResult = 0;
};

// neededWidths[i] < 0: an item without text, not placed.
FlowResult PlaceFlow(const FlowSettings& settings, int viewWidth, const std::vector<int>& neededWidths);

// The view's height for that many rows.
int GridViewHeight(int rowCount, float itemHeight, float padding, bool bottomPadding, float scale);

// Pages of a paged grid: the first index of the page holding `index`.
int PageStart(int index, int elemByRow, int maxRows);

} // namespace Quarvin::JuceQuarvinLib::Browser
