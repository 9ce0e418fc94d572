#include "SoundStore/Model/StorePageLayout.h"

#include <algorithm>

namespace Quarvin::JuceQuarvinLib::SoundStore
{

Box StorePageLayout::Tile(int index) const
{
    const int tileWidth = (TilesWidth() - 2 * kMargin - kGap) / 2;
    const int column = index % 2;
    const int row = index / 2;
    return {kMargin + column * (tileWidth + kGap), kHeader + row * (kTileHeight + kGap), tileWidth, kTileHeight};
}

std::optional<int> StorePageLayout::TileAt(int x, int y, int count) const
{
    for (int i = 0; i < count; ++i)
    {
        const Box tile = Tile(i);
        if (tile.y >= mHeight)
            break;
        if (tile.Contains(x, y))
            return i;
    }
    return std::nullopt;
}

Box StorePageLayout::Info() const
{
    const int x = TilesWidth();
    return {x, kHeader, mWidth - x - kMargin, 96};
}

Box StorePageLayout::InstallButton() const
{
    const Box info = Info();
    return {info.x, info.y + info.h + 4, 110, 24};
}

Box StorePageLayout::ProgressBar() const
{
    const Box button = InstallButton();
    const Box info = Info();
    return {button.x + button.w + kGap, button.y + 9, std::max(0, info.w - button.w - kGap), 6};
}

Box StorePageLayout::PresetRow(int index) const
{
    const Box info = Info();
    const Box button = InstallButton();
    return {info.x, button.y + button.h + kGap + index * kRowHeight, info.w, kRowHeight};
}

std::optional<int> StorePageLayout::PresetRowAt(int x, int y, int count) const
{
    for (int i = 0; i < count; ++i)
    {
        const Box row = PresetRow(i);
        if (row.y + row.h > mHeight)
            break;
        if (row.Contains(x, y))
            return i;
    }
    return std::nullopt;
}

} // namespace Quarvin::JuceQuarvinLib::SoundStore
