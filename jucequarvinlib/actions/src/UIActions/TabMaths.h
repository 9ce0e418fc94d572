#pragma once
// The arithmetic of tab groups, apart from any component: tab index and
// parameter value conversions, slide direction and slide offsets.

#include <cstdint>

namespace Quarvin::JuceQuarvinLib::Tabs
{

// The tab a normalised value designates among count discrete values: the
// float product truncated, clamped to 0 .. count - 1 (0 without values).
int32_t IndexFromValue(float value, int32_t count);
// The normalised value of a tab index among count values (0 when count <= 1).
float ValueOfIndex(int32_t index, int32_t count);
// Whether a slide from current to target runs towards lower indices; in a
// ring the shorter way decides, ties going forward.
bool SlidesBackward(int32_t current, int32_t target, int32_t count, bool circular);
// Number of animation steps of a slide of timeMs at 50 ms per step; at
// least one, so that a short slide still ends.
int32_t SlideSteps(int32_t timeMs);

struct SlideOffset
{
    int32_t dx = 0;
    int32_t dy = 0;
};
// Offset of the leaving page at eased progress e for a page of w x h.
SlideOffset SlideOffsetAt(float eased, int32_t width, int32_t height, bool backward);

}  // namespace Quarvin::JuceQuarvinLib::Tabs
