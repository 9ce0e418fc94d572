#pragma once
// Where the store page puts its parts: pack tiles in two columns on the
// left, the current pack's information, install button and preset rows on
// the right. Pure geometry, so that hit tests run headless.

#include <optional>

namespace Quarvin::JuceQuarvinLib::SoundStore
{

struct Box
{
    int x = 0, y = 0, w = 0, h = 0;
    bool Contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

class StorePageLayout
{
public:
    static constexpr int kHeader = 40;
    static constexpr int kMargin = 12;
    static constexpr int kTileHeight = 72;
    static constexpr int kGap = 8;
    static constexpr int kRowHeight = 20;

    StorePageLayout(int width, int height) : mWidth(width), mHeight(height) {}

    Box Tile(int index) const;
    // The tile under the point; none outside the tiles or past count.
    std::optional<int> TileAt(int x, int y, int count) const;
    Box Close() const { return {mWidth - 34, 8, 24, 24}; }
    Box Info() const;
    Box InstallButton() const;
    Box ProgressBar() const;
    Box PresetRow(int index) const;
    std::optional<int> PresetRowAt(int x, int y, int count) const;

private:
    int TilesWidth() const { return (mWidth * 3) / 5; }
    int mWidth;
    int mHeight;
};

} // namespace Quarvin::JuceQuarvinLib::SoundStore
