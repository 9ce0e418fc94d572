#pragma once

#include <cmath>
#include <limits>
#include <type_traits>

namespace Quarvin
{

// Float to integer, truncating toward zero like static_cast, but defined for
// every input: values beyond the integer's range clamp to it, NaN gives
// ifNan. Use it wherever the value comes from outside (host, files, state).
template <typename Int>
Int SaturatingCast(double value, Int ifNan = Int(0))
{
    static_assert(std::is_integral_v<Int>);
    if (std::isnan(value))
        return ifNan;
    // The upper limit may round up to max + 1 in double, hence >=.
    constexpr double low = static_cast<double>(std::numeric_limits<Int>::min());
    constexpr double high = static_cast<double>(std::numeric_limits<Int>::max());
    if (value <= low)
        return std::numeric_limits<Int>::min();
    if (value >= high)
        return std::numeric_limits<Int>::max();
    return static_cast<Int>(value);
}

} // namespace Quarvin
