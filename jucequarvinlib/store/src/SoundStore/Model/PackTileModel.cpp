/*
 * Works out what a store tile shows from a pack record and a few flags given by the caller.
 * Prices, icon, action button and download button are decided separately, and the only thing read
 * outside the arguments is the disk, to see which icon file exists.
 */
#include "SoundStore/Model/PackTileModel.h"

#include "Store/SoundStoreController.h"

#include <filesystem>

namespace Quarvin::JuceQuarvinLib::SoundStore
{

namespace
{
bool Exists(const std::string& path)
{
    // With an error code the check does not throw: a path that can't be examined counts as absent
    // and the caller falls back.
    std::error_code error;
    return !path.empty() && std::filesystem::exists(path, error);
}
} // namespace

std::string PackCountText(int32_t presetCount)
{
    return std::to_string(presetCount) + " presets";
}

PackPrices MakePackPrices(const SoundStorePackInfo& pack, bool installed, bool hasStrikeLine)
{
    PackPrices prices;
    // Installed is tested before free, so an installed pack shows no price at all, not even
    // "Free".
    if (installed)
        return prices;
    if (pack.is_free)
    {
        prices.mPrice2 = "Free";
        return prices;
    }
    std::string now;
    if (pack.is_currently_free)
        now = "Free";
    else if (pack.price == pack.base_price)
    {
        prices.mPrice2 = pack.price;
        return prices;
    }
    else
        now = pack.price;
    // With price "5" and base price "10", a tile with the line gets "5" first and "10" struck; one
    // without it gets "5" alone.
    if (hasStrikeLine)
    {
        prices.mPrice1 = now;
        prices.mPrice2 = pack.base_price;
        prices.mStruck = true;
    }
    else
        prices.mPrice1 = now;
    return prices;
}

int StruckPricePadding(int oldPriceWidth, int spaceWidth)
{
    // A width of 0 would never advance the loop below.
    if (spaceWidth <= 0)
        return 0;
    int blanks = 0;
    // For an old price 30 wide and spaces 4 wide the limit is 38: covered runs 0, 4 up to 36,
    // which gives 10 blanks, 40 wide.
    for (int covered = 0; covered <= oldPriceWidth + 2 * spaceWidth; covered += spaceWidth)
        ++blanks;
    return blanks;
}

std::string PackIconPath(const SoundStorePackInfo& pack)
{
    if (!pack.offer_label.empty() && Exists(pack.offer_label))
        return pack.offer_label;
    // Joined as the instrument icons are: the folder, then "/".
    const std::string folder = pack.icons_folder.empty() ? std::string() : pack.icons_folder + "/";
    const std::string icon = folder + std::to_string(pack.product_id) + ".png";
    return Exists(icon) ? icon : folder + "default.png";
}

bool IsPackOwned(const SoundStorePackInfo& pack)
{
    return pack.is_free || pack.is_currently_free;
}

PackActionLook MakePackActionLook(int32_t tileState, bool owned)
{
    switch (tileState)
    {
    case kTileAvailable:
    case kTileDownloading:
        // A priced pack not bought has its price on the tile and no mark.
        if (!owned)
            return {"", false, false};
        return {"Owned", false, true};
    case kTileInstalled:
        return {"Installed", false, true};
    default:
        // No state recorded yet: the button waits hidden.
        return {"", false, false};
    }
}

PackDownloadLook MakePackDownloadLook(bool hasStore, bool downloading, bool installed)
{
    if (!hasStore)
        return PackDownloadLook::kHidden;
    // Tested before installed, so a running download shows as one even for a pack already
    // installed.
    if (downloading)
        return PackDownloadLook::kDownloading;
    return installed ? PackDownloadLook::kInstalled : PackDownloadLook::kAvailable;
}

} // namespace Quarvin::JuceQuarvinLib::SoundStore
