/*
 * Pure functions without state that turn parameter values into tab indices and back, and work out
 * the direction, length and offsets of a slide.
 */
#include "UIActions/TabMaths.h"

#include "math/SaturatingCast.h"

#include <algorithm>

namespace Quarvin::JuceQuarvinLib::Tabs
{

// With 4 values, 0.5 gives 2, while 1.0 gives 4 and is clamped to 3.
int32_t IndexFromValue(float value, int32_t count)
{
    if (count < 1)
        return 0;
    const float product = value * static_cast<float>(count);
    // A product no int32 holds (NaN included) counts as the lowest index.
    const bool fits = product >= -2147483648.0f && product < 2147483648.0f;
    const int32_t index = fits ? static_cast<int32_t>(product) : INT32_MIN;
    return std::clamp(index, 0, count - 1);
}

float ValueOfIndex(int32_t index, int32_t count)
{
    if (count <= 1)
        return 0.0f;
    return static_cast<float>(index) / static_cast<float>(count - 1);
}

bool SlidesBackward(int32_t current, int32_t target, int32_t count, bool circular)
{
    if (!circular || count <= 0)
        return current > target;
    // Adding count keeps the distance non-negative. From 3 to 0 in a ring of 4 it is 1 against 3
    // the other way, so the slide runs forward.
    const int32_t d = ((target - current) % count + count) % count;
    return d > count - d;
}

int32_t SlideSteps(int32_t timeMs)
{
    return std::max(1, static_cast<int32_t>(static_cast<float>(timeMs) / 50.0f));
}

SlideOffset SlideOffsetAt(float eased, int32_t width, int32_t height, bool backward)
{
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    // At 0.25 of a 200 wide page, backward gives 50 and forward 150.
    if (backward)
        return {SaturatingCast<int32_t>(eased * w), SaturatingCast<int32_t>(eased * h)};
    return {SaturatingCast<int32_t>(w - eased * w), SaturatingCast<int32_t>(h - eased * h)};
}

}  // namespace Quarvin::JuceQuarvinLib::Tabs
