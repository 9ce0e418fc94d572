#pragma once
// Where the store's views put their parts: the tiles of a pack list and
// each tile's own controls, and the page's sections stacked one below the
// other. Pure geometry, so that hit tests run headless.

#include <optional>
#include <vector>

namespace Quarvin::JuceQuarvinLib::SoundStore
{

struct Box
{
    int x = 0, y = 0, w = 0, h = 0;
    bool Contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

// The tiles of one pack list in columns, inside the list's own bounds.
class PacksFilterLayout
{
public:
    static constexpr int kGap = 8;
    static constexpr int kButton = 22;

    PacksFilterLayout(int width, int columns, int tileHeight)
        : mWidth(width), mColumns(columns < 1 ? 1 : columns), mTileHeight(tileHeight < 1 ? 1 : tileHeight)
    {
    }

    Box Tile(int index) const;
    // The tile under the point; none between tiles or past count.
    std::optional<int> TileAt(int x, int y, int count) const;
    // The height count tiles take (0 for none).
    int HeightFor(int count) const;
    // A tile's download button (the progress ring takes its place) and its
    // action button.
    Box DownloadButton(int index) const;
    Box ActionButton(int index) const;

private:
    int mWidth;
    int mColumns;
    int mTileHeight;
};

// The page's header and its stacked sections.
struct StorePageLayout
{
    static constexpr int kHeader = 40;
    static constexpr int kSectionTitle = 18;
    static constexpr int kSectionGap = 8;
};

// Tops of sections stacked from top, each a title line then its body;
// a height below 0 is a hidden section (top -1), taking no room.
std::vector<int> StackSections(const std::vector<int>& heights, int top, int titleHeight, int gap);

} // namespace Quarvin::JuceQuarvinLib::SoundStore
