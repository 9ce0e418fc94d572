/*
 * Turns a pack record and its state into the strings and the button state that the information
 * panel applies. The functions are independent of each other, keep nothing between calls and touch
 * no component. The panel passes on whether the price came out empty, and the count drops its
 * leading bullet then.
 */
#include "SoundStore/Model/PackInfoModel.h"

#include "Store/SoundStoreController.h"

namespace Quarvin::JuceQuarvinLib::SoundStore
{

std::string PackInfoPriceText(const SoundStorePackInfo& pack, int32_t packState)
{
    if (packState == kPackInstalled)
        return {};
    if (pack.is_free || pack.is_currently_free)
        return "Free";
    return pack.price;
}

std::string PackInfoCountText(int32_t presetCount, bool afterPrice)
{
    // The escapes are the bullet's UTF-8 bytes, so whoever draws the text must read it as UTF-8.
    std::string text = afterPrice ? "\xe2\x80\xa2 " : "";
    text += std::to_string(presetCount) + " Sound";
    if (presetCount > 1)
        text += 's';
    return text;
}

std::string PackInfoInstrumentsText(const std::vector<PackParent>& parents)
{
    std::string text;
    for (size_t i = 0; i < parents.size(); ++i)
        text += (i == 0 ? "" : ", ") + parents[i].name;
    return text;
}

std::vector<std::string> PackInfoInstrumentIcons(const std::string& iconsFolder,
                                                 const std::vector<PackParent>& parents,
                                                 const std::function<bool(int32_t)>& isOwnInstrument)
{
    std::vector<std::string> icons;
    // An empty std::function throws when called, so it is tested first; without a test every
    // parent gets its icon.
    for (const PackParent& parent : parents)
        if (!isOwnInstrument || !isOwnInstrument(parent.id))
            icons.push_back(iconsFolder + "/" + std::to_string(parent.id) + ".png");
    return icons;
}

PackInfoAction MakePackInfoAction(int32_t tileState)
{
    switch (tileState)
    {
    case kTileAvailable:
        return {"Install", true, true};
    case kTileInstalled:
        return {"Installed", false, true};
    default:
        // The false mTextChanged tells the caller to ignore the empty text here and keep its own.
        return {"", true, false};
    }
}

} // namespace Quarvin::JuceQuarvinLib::SoundStore
