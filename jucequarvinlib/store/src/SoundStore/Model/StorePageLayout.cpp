/*
 * Computes tile, button and section positions from plain integers. Hit tests, list height and both
 * buttons build on the same column and row grid, so a change to the tile formula or the gap must
 * keep them in step.
 */
#include "SoundStore/Model/StorePageLayout.h"

#include <algorithm>

namespace Quarvin::JuceQuarvinLib::SoundStore
{

Box PacksFilterLayout::Tile(int index) const
{
    // A width of 300 in 3 columns gives (300 - 16) / 3 = 94; the 2 left over stay empty at the
    // right. The floor of 1 keeps tiles clickable in a list too narrow for its gaps.
    const int tileWidth = std::max(1, (mWidth - (mColumns - 1) * kGap) / mColumns);
    const int column = index % mColumns;
    const int row = index / mColumns;
    return {column * (tileWidth + kGap), row * (mTileHeight + kGap), tileWidth, mTileHeight};
}

std::optional<int> PacksFilterLayout::TileAt(int x, int y, int count) const
{
    for (int i = 0; i < count; ++i)
        if (Tile(i).Contains(x, y))
            return i;
    return std::nullopt;
}

int PacksFilterLayout::HeightFor(int count) const
{
    if (count <= 0)
        return 0;
    // Rounds up, so a part-filled row counts: 7 tiles in 3 columns take 3 rows.
    const int rows = (count + mColumns - 1) / mColumns;
    return rows * mTileHeight + (rows - 1) * kGap;
}

Box PacksFilterLayout::DownloadButton(int index) const
{
    const Box tile = Tile(index);
    return {tile.x + tile.w - kButton - 6, tile.y + 6, kButton, kButton};
}

Box PacksFilterLayout::ActionButton(int index) const
{
    const Box tile = Tile(index);
    return {tile.x + tile.w - 70, tile.y + tile.h - 22, 64, 16};
}

std::vector<int> StackSections(const std::vector<int>& heights, int top, int titleHeight, int gap)
{
    std::vector<int> tops;
    int y = top;
    for (const int height : heights)
    {
        if (height < 0)
        {
            // The placeholder keeps each top at the index of its section.
            tops.push_back(-1);
            continue;
        }
        tops.push_back(y + titleHeight);
        // From top 40 with title 18 and gap 8, heights 100, -1, 50 give tops 58, -1, 184.
        y += titleHeight + height + gap;
    }
    return tops;
}

} // namespace Quarvin::JuceQuarvinLib::SoundStore
