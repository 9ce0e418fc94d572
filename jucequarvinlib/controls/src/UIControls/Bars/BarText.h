#pragma once
// The maths of the status bars: percentage texts and the painted span,
// without any component.

#include <cstdint>
#include <string>

namespace Quarvin::JuceQuarvinLib::BarText
{

// A progress value within [0, 1] is a fraction done; anything else
// (NaN included) means busy.
bool IsProgress(double value);

// prefix + the whole percentage ("Loading: 50%"); the prefix alone when busy.
std::string PercentText(double value, const std::string& prefix);

// The prefix of a percentage: the status text and ": " when concatenating.
std::string PercentPrefix(bool concatenate, const std::string& status);

struct SSpan
{
    float start = 0.0f;
    float end = 0.0f;
};

// The filled part of a horizontal bar of that width: 0 to value x width, or
// while busy a block of 0.4 x width sweeping left to right every 2 s of the
// clock (microseconds).
SSpan FilledSpan(double value, float width, int64_t clockMicros);

}  // namespace Quarvin::JuceQuarvinLib::BarText
