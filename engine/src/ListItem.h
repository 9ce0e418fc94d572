#pragma once
// The item of a list setting (items >= 1) its normalized value stands for:
// the nearest step, 0 for a value that is not a number.

#include <algorithm>
#include <cmath>

namespace Solvane::Engine
{

inline int ListItem(float normalized, int items) noexcept
{
    const int last = std::max(items, 1) - 1;
    if (!(normalized > 0.f)) return 0;
    if (normalized >= 1.f) return last;
    return std::clamp(int(std::lround(normalized * float(last))), 0, last);
}

} // namespace Solvane::Engine
