/*
 * Stores recent angles and shifts the older ones back a turn when a new one is smaller.
 */
#include "UISpecial/Clock/ClockHistory.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib::Special
{

void ClockHistory::Push(float value)
{
    const float angle = std::isfinite(value) ? value * kTurn : 0.0f;
    mAngles.push_front(angle);
    if (mAngles.size() > kMaxAngles)
        mAngles.pop_back();
    // Values 0.9 then 0.1 give 5.65 and 0.63; the older becomes -0.63, so the trail spans a fifth
    // of a turn.
    if (mAngles.size() >= 2 && angle < mAngles[1])
        for (std::size_t i = 1; i < mAngles.size(); ++i)
            mAngles[i] -= kTurn;
}

int ClockHistory::TrailAlpha(int alpha, int i, int n)
{
    if (n <= 0)
        return 0;
    const double scaled = std::nearbyint(static_cast<double>(alpha) * i / n);
    return std::clamp(static_cast<int>(scaled), 0, 255);
}

}  // namespace Quarvin::JuceQuarvinLib::Special
