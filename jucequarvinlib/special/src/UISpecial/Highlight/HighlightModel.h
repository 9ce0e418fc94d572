#pragma once
// What a highlight container shows, from the three shared tip switches and
// the region stored in its data parameter. No component: tested headless.

#include <cstdint>
#include <optional>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Special::HighlightModel
{

// Normalized low and high of the recommended range.
struct Region
{
    float low = -1.0f;
    float high = -1.0f;
    bool IsSet() const { return low != -1.0f || high != -1.0f; }
};

constexpr std::size_t kRegionBytes = 8;

// Two floats as stored; anything but 8 bytes, or a value that is not a
// number, reads as no region.
Region DecodeRegion(const std::vector<uint8_t>& bytes);
std::vector<uint8_t> EncodeRegion(Region region);

// The three switches, each on above 0.5 (hover counts when above 0 for the
// background and the reported state, as the containers read it).
struct Switches
{
    float on = 0.0f;
    float edit = 0.0f;
    float hover = 0.0f;
};

// The control and its label show the tip.
bool IsShown(const Switches& s, Region region, bool hoverOnly);
// The container reports a tip ("HasHighlight").
bool HasHighlight(const Switches& s, Region region);
// The container darkens its background while the tips button is hovered.
bool DarkensBackground(const Switches& s, Region region);
bool ShowsEditButton(const Switches& s, Region region, bool mouseInside);

}  // namespace Quarvin::JuceQuarvinLib::Special::HighlightModel
