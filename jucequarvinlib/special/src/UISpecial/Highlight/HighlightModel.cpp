/*
 * Turns the stored bytes into a region and combines it with the three switches to answer what a
 * container shows. The functions keep no state, and each visibility answer is worked out from its
 * arguments alone.
 */
#include "UISpecial/Highlight/HighlightModel.h"

#include <cmath>
#include <cstring>

namespace Quarvin::JuceQuarvinLib::Special::HighlightModel
{

Region DecodeRegion(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() != kRegionBytes)
        return {};
    Region region;
    std::memcpy(&region.low, bytes.data(), sizeof(float));
    std::memcpy(&region.high, bytes.data() + sizeof(float), sizeof(float));
    // NaN or infinity in either bound drops both, giving the default -1/-1 pair that IsSet() reads
    // as unset.
    if (!std::isfinite(region.low) || !std::isfinite(region.high))
        return {};
    return region;
}

std::vector<uint8_t> EncodeRegion(Region region)
{
    std::vector<uint8_t> bytes(kRegionBytes);
    std::memcpy(bytes.data(), &region.low, sizeof(float));
    std::memcpy(bytes.data() + sizeof(float), &region.high, sizeof(float));
    return bytes;
}

bool IsShown(const Switches& s, Region region, bool hoverOnly)
{
    if (!region.IsSet())
        return false;
    // With on = 1, edit = 0 and hover = 0, a hover-only container stays hidden; edit = 1 shows it.
    return s.hover > 0.5f || (s.on > 0.5f && (!hoverOnly || s.edit > 0.5f));
}

bool HasHighlight(const Switches& s, Region region)
{
    return region.IsSet() && (s.hover != 0.0f || (s.edit > 0.5f && s.on > 0.5f));
}

bool DarkensBackground(const Switches& s, Region region)
{
    return s.hover > 0.0f && region.IsSet();
}

bool ShowsEditButton(const Switches& s, Region region, bool mouseInside)
{
    return s.edit > 0.5f && (s.hover > 0.5f || s.on > 0.5f) && (region.IsSet() || mouseInside);
}

}  // namespace Quarvin::JuceQuarvinLib::Special::HighlightModel
