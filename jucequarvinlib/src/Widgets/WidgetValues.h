#pragma once
// Value rules shared by the bound widgets.

#include <cmath>

namespace Quarvin::JuceQuarvinLib::Widgets
{

// A value limited to 0..1; not-a-number gives 0.
inline float Clamp01(float value)
{
    if (!(value > 0.0f))
        return 0.0f;
    return value < 1.0f ? value : 1.0f;
}

// The index of a normalized value among count values: trunc(value x count),
// limited to 0..count-1 (0 for no values and for not-a-number).
inline int IndexOf(float value, int count)
{
    if (count <= 0)
        return 0;
    const double scaled = std::trunc(static_cast<double>(value) * count);
    if (!(scaled > 0.0))
        return 0;
    return scaled >= count - 1 ? count - 1 : static_cast<int>(scaled);
}

}  // namespace Quarvin::JuceQuarvinLib::Widgets
