#pragma once
// What a store pack tile shows for a pack record: its count line, its
// prices (the old one struck out while on offer), its icon, its action
// button and its download button. No components: the tile applies these.

#include "Store/StoreTables.h"

#include <cstdint>
#include <string>

namespace Quarvin::JuceQuarvinLib::SoundStore
{

// "12 presets".
std::string PackCountText(int32_t presetCount);

struct PackPrices
{
    // First and second price drawables; with mStruck the second is the old
    // price drawn struck through and the first is pushed right past it.
    std::string mPrice1;
    std::string mPrice2;
    bool mStruck = false;
};

// hasStrikeLine: the tile has the line that strikes the old price through.
PackPrices MakePackPrices(const SoundStorePackInfo& pack, bool installed, bool hasStrikeLine);

// Blanks put in front of the new price: one per space width until their
// width passes the old price's width and two spaces more.
int StruckPricePadding(int oldPriceWidth, int spaceWidth);

// The offer label when a file of that path exists, else
// "<icons folder>/<product id>.png" when it exists, else the folder's
// "default.png".
std::string PackIconPath(const SoundStorePackInfo& pack);

struct PackActionLook
{
    std::string mText;
    bool mEnabled = false;
    bool mShown = false;
};

// A pack is the user's when it costs nothing now; the store keeps no
// purchases, so a priced pack is never shown as owned.
bool IsPackOwned(const SoundStorePackInfo& pack);
PackActionLook MakePackActionLook(int32_t tileState, bool owned);

enum class PackDownloadLook
{
    kHidden,       // no store: neither button nor mark
    kDownloading,  // button on and disabled
    kInstalled,    // the "downloaded" mark instead of the button
    kAvailable,    // button off and enabled
};

PackDownloadLook MakePackDownloadLook(bool hasStore, bool downloading, bool installed);

} // namespace Quarvin::JuceQuarvinLib::SoundStore
