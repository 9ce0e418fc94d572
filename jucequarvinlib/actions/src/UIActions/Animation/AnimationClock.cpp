/*
 * Supplies the default millisecond clock, whose starting point is arbitrary so that only
 * differences between readings mean anything, and brings parsed numbers into the range the callers
 * can store.
 */
#include "UIActions/Animation/AnimationClock.h"

#include "NumberText.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace Quarvin::JuceQuarvinLib
{

AnimationClock SteadyAnimationClock()
{
    return [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
}

int32_t LeadingInteger(std::string_view text)
{
    return static_cast<int32_t>(std::clamp<int64_t>(ReadLeadingInteger(text), std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

double LeadingNumber(std::string_view text)
{
    const double value = ReadDouble(text);
    // Infinity and NaN count as no number and give 0.
    return std::isfinite(value) ? value : 0.0;
}

}  // namespace Quarvin::JuceQuarvinLib
