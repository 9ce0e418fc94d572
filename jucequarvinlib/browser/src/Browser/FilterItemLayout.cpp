/*
 * Computes item rectangles for the filter views from plain numbers, without touching a component.
 * PlaceGrid fills fixed columns, optionally one page of rows; PlaceFlow puts items side by side
 * and wraps. Their results keep one entry per input index, with an empty entry for an item that
 * was not placed. GridViewHeight and PageStart supply the height and the page's first index that
 * go with a grid.
 */
#include "Browser/FilterItemLayout.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib::Browser
{

GridResult PlaceGrid(const GridSettings& settings, int viewWidth, int shownCount, const std::vector<bool>& hidden,
                     const std::vector<int>& neededWidths)
{
    GridResult result;
    const int columns = std::max(1, settings.mElemByRow);
    shownCount = std::max(0, shownCount);
    result.mBounds.resize(static_cast<size_t>(shownCount));
    result.mInWindow.assign(static_cast<size_t>(shownCount), false);
    float gap = std::max(1.f, settings.mPadding * settings.mScale);
    // The column width is cut to whole pixels and the gap then takes up the rest. Three columns in
    // 101 pixels with gap 2 are 32 wide, the gap grows to 2.5, and the last column runs from 69 to
    // 101.
    const int columnWidth = static_cast<int>((static_cast<float>(viewWidth) - gap * static_cast<float>(columns - 1)) /
                                             static_cast<float>(columns));
    if (columns != 1)
        gap = static_cast<float>(viewWidth - columns * columnWidth) / static_cast<float>(columns - 1);
    result.mGap = gap;
    result.mColumnWidth = columnWidth;

    const bool paging = settings.mFirstIndex != -1 && !settings.mShowAll;
    int begin = 0;
    int end = shownCount;
    if (paging && settings.mMaxRows >= 1)
    {
        // With first index 12, three columns and two rows, the page holds indexes 12 to 17.
        begin = std::clamp(settings.mFirstIndex, 0, shownCount);
        end = std::min(shownCount, begin + columns * settings.mMaxRows);
    }
    const float height = settings.mItemHeight * settings.mScale;
    int placed = 0;
    int rows = 0;
    for (int index = begin; index < end; ++index)
    {
        // Without paging a hidden item gives its cell to the next one; with a first index it keeps
        // its cell, so pages stay aligned.
        const bool isHidden = index < static_cast<int>(hidden.size()) && hidden[static_cast<size_t>(index)];
        if (isHidden && settings.mFirstIndex == -1)
            continue;
        const int column = placed % columns;
        const int row = placed / columns;
        if (column == 0)
        {
            if (paging && settings.mMaxRows >= 1 && rows == settings.mMaxRows)
                break;
            ++rows;
        }
        // A needed width can narrow an item but not push it past its column; 0 or a missing entry
        // means the full column.
        int width = columnWidth;
        if (index < static_cast<int>(neededWidths.size()) && neededWidths[static_cast<size_t>(index)] > 0)
            width = std::min(columnWidth, neededWidths[static_cast<size_t>(index)]);
        result.mBounds[static_cast<size_t>(index)] =
            ItemBounds{static_cast<int>(static_cast<float>(column) * (static_cast<float>(columnWidth) + gap)),
                       static_cast<int>(static_cast<float>(row) * height + static_cast<float>(row) * gap), width,
                       static_cast<int>(height)};
        ++placed;
    }
    if (settings.mFirstIndex != -1)
    {
        const int windowBegin = settings.mShowAll ? 0 : begin;
        for (int index = 0; index < shownCount; ++index)
            result.mInWindow[static_cast<size_t>(index)] = index >= windowBegin && index < end;
    }
    else
    {
        for (int index = 0; index < shownCount; ++index)
            result.mInWindow[static_cast<size_t>(index)] = result.mBounds[static_cast<size_t>(index)].has_value();
    }
    result.mRowCount = rows;
    return result;
}

// Items of 50, 40 and 30 in a 100 wide view, with height 20 and gap 4, land at x 0 and 54 in the
// first row and at x 0, y 24 in the second. The 30 is raised to 40, twice the height.
FlowResult PlaceFlow(const FlowSettings& settings, int viewWidth, const std::vector<int>& neededWidths)
{
    FlowResult result;
    result.mBounds.resize(neededWidths.size());
    const int height = static_cast<int>(settings.mItemHeight * settings.mScale);
    const float gap = std::max(1.f, settings.mPadding * settings.mScale);
    const float stride = settings.mItemHeight * settings.mScale + gap;
    int x = 0;
    int row = 1;
    bool anyPlaced = false;
    for (size_t i = 0; i < neededWidths.size(); ++i)
    {
        if (neededWidths[i] < 0)
            continue;
        const int width = std::max(neededWidths[i], 2 * height);
        // A too-wide item starts a new row even as the first of its row.
        if (static_cast<float>(x + width) + gap > static_cast<float>(viewWidth) && !settings.mAdaptToChildrenWidth)
        {
            ++row;
            x = 0;
        }
        result.mBounds[i] = ItemBounds{x, static_cast<int>(static_cast<float>(row - 1) * stride), width, height};
        x += width + static_cast<int>(gap);
        anyPlaced = true;
    }
    // The adapted width includes the gap after the last item.
    if (!anyPlaced && row == 1)
        result.mResult = 0;
    else
        result.mResult = settings.mAdaptToChildrenWidth ? x : row;
    return result;
}

int GridViewHeight(int rowCount, float itemHeight, float padding, bool bottomPadding, float scale)
{
    // An empty grid still gets the height of one unscaled pixel.
    if (rowCount <= 0)
        return static_cast<int>(scale);
    // Three rows of 20 with padding 4 at scale 1 are 76 high, or 102 with bottom padding: 60 + 32
    // + 10.
    const float extra = bottomPadding
                            ? static_cast<float>(rowCount + 1) * 2.f * padding +
                                  static_cast<float>(static_cast<int>(itemHeight) / 2)
                            : padding * static_cast<float>(rowCount + 1);
    return static_cast<int>((static_cast<float>(rowCount) * itemHeight + extra) * scale);
}

int PageStart(int index, int elemByRow, int maxRows)
{
    // Three columns by two rows make pages of 6, so index 17 gives 12.
    const int pageSize = std::max(1, elemByRow) * std::max(1, maxRows);
    if (index <= 0)
        return 0;
    return index / pageSize * pageSize;
}

} // namespace Quarvin::JuceQuarvinLib::Browser
