#pragma once
// Time source of the timed actions: milliseconds of the steady clock, which
// tests replace so that an animation can be stepped without waiting.

#include <cstdint>
#include <functional>
#include <string_view>

namespace Quarvin::JuceQuarvinLib
{

using AnimationClock = std::function<int64_t()>;

AnimationClock SteadyAnimationClock();

// The integer that a text begins with (optional sign, then digits); 0 when it
// begins with anything else. Saturates instead of overflowing.
int32_t LeadingInteger(std::string_view text);
// The same for a decimal number ("0.5ms" gives 0.5); 0 without one.
double LeadingNumber(std::string_view text);

}  // namespace Quarvin::JuceQuarvinLib
