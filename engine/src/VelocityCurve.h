#pragma once
// The part's velocity curve: a polyline of 2 to 8 points (x the key's
// velocity, y the velocity played, both 0..1) that the interface's curve
// editor writes as parameters.

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace Solvane::Engine
{

inline constexpr int kVelocityCurveMaxPoints = 8;

// count: the plain point count; xs, ys: the points' plain values in order.
// A count below 2 (or NaN) plays the key's velocity unchanged; values out of
// 0..1 are clamped, and an x below its predecessor counts as equal to it.
inline float ApplyVelocityCurve(float count, const float* xs, const float* ys, float velocity) noexcept
{
    if (!(velocity > 0.f)) return 0.f;
    velocity = std::min(velocity, 1.f);
    if (!(count >= 2.f)) return velocity;
    const int n = std::min(int(count), kVelocityCurveMaxPoints);
    const auto unit = [](float v) { return std::isnan(v) ? 0.f : std::clamp(v, 0.f, 1.f); };
    float ax = unit(xs[0]);
    float ay = unit(ys[0]);
    if (velocity <= ax) return ay;
    for (int i = 1; i < n; ++i)
    {
        const float bx = std::max(ax, unit(xs[i]));
        const float by = unit(ys[i]);
        if (velocity <= bx)
            return bx > ax ? ay + (by - ay) * (velocity - ax) / (bx - ax) : by;
        ax = bx;
        ay = by;
    }
    return ay;
}

} // namespace Solvane::Engine
