/*
 * Turns a progress value into label text and a painted span; a busy value gets the bare prefix and
 * a moving block.
 */
#include "UIControls/Bars/BarText.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib::BarText
{

bool IsProgress(double value)
{
    return value >= 0.0 && value <= 1.0;
}

std::string PercentText(double value, const std::string& prefix)
{
    if (!IsProgress(value))
        return prefix;
    return prefix + std::to_string(static_cast<int>(std::lround(value * 100.0))) + "%";
}

std::string PercentPrefix(bool concatenate, const std::string& status)
{
    return concatenate ? status + ": " : std::string();
}

SSpan FilledSpan(double value, float width, int64_t clockMicros)
{
    if (IsProgress(value))
        return {0.0f, static_cast<float>(value) * width};
    // The double modulo keeps negative clocks within the period. At 1000000, t is 0.7 and the
    // block runs from 0.3 to 0.7 of the width.
    const int64_t withinPeriod = ((clockMicros % 2000000) + 2000000) % 2000000;
    const float t = static_cast<float>(withinPeriod / 1000) * 0.0007f;
    return {std::max(0.0f, (t - 0.4f) * width), std::min(t * width, width)};
}

}  // namespace Quarvin::JuceQuarvinLib::BarText
