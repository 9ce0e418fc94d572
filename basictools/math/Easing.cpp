/*
 * Maps a progress value t to an eased one and converts curve types to and from their names. The
 * name table is indexed by the enum value, so both lookups depend on the two having the same
 * order. Ease picks a formula by type; the circular curves share a guarded square root, and the
 * bounce curves are built from one bounce function by mirroring and scaling. There is no shared
 * mutable state. t is meant to run from 0 to 1 and is not clamped.
 */
#include "math/Easing.h"

#include <array>
#include <cmath>

namespace Quarvin::Easing
{
namespace
{

// Entry i must name the type with value i. The spelling matters too, since names are compared
// exactly.
constexpr std::array<std::string_view, kEasingCount> kNames = {
    "Linear",         "InQuad",           "OutQuad",           "InOutQuad",         "InCubic",
    "OutCubic",       "InOutCubic",       "InQuart",           "OutQuart",          "InOutQuart",
    "InQuint",        "OutQuint",         "InOutQuint",        "SineEaseIn",        "SineEaseOut",
    "SineEaseInOut",  "CircularEaseIn",   "CircularEaseOut",   "CircularEaseInOut", "ExponentialEaseIn",
    "ExponentialEaseOut", "ExponentialEaseInOut", "ElasticEaseIn", "ElasticEaseOut", "ElasticEaseInOut",
    "BackEaseIn",     "BackEaseOut",      "BackEaseInOut",     "BounceEaseIn",      "BounceEaseOut",
    "BounceEaseInOut"};

constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;
constexpr float kThirteenHalfPi = 20.420353f;
constexpr float kThirteenPi = 40.840706f;

// A radicand below the smallest normal float counts as zero.
float Root(float x)
{
    // Rounding can leave a tiny negative radicand near the ends of a curve, and this turns it into
    // 0 instead of NaN. A clearly negative one, as from t = 1.1, still gives NaN.
    return std::fabs(x) < 1.17549435e-38f ? 0.0f : std::sqrt(x);
}

// Piecewise quadratic bounce; the comparisons in double, the arithmetic in float.
float Bounce(float x)
{
    // The pieces meet at height 1: at 4/11 the first gives 7.5625 * 16/121 = 1, and the second
    // starts from 1 and dips to 0.7 at 6/11.
    const double wide = x;
    if (wide < 4.0 / 11.0)
        return 7.5625f * x * x;
    if (wide < 8.0 / 11.0)
        return (9.075f * x - 9.9f) * x + 3.4f;
    if (wide < 0.9)
        return (12.066482f * x - 19.635458f) * x + 8.898061f;
    return (10.8f * x - 20.52f) * x + 10.72f;
}

float BackIn(float t)
{
    return t * t * t - t * std::sin(kPi * t) / 6.0f;
}

}  // namespace

std::string_view EasingName(EasingType type)
{
    // A value outside the table, negative ones included, gets the name "Linear".
    return type >= 0 && type < kEasingCount ? kNames[static_cast<std::size_t>(type)] : kNames[0];
}

EasingType EasingTypeFromString(std::string_view name)
{
    for (int32_t i = 0; i < kEasingCount; ++i)
        if (kNames[static_cast<std::size_t>(i)] == name)
            return static_cast<EasingType>(i);
    // An unknown name gives Linear as well, so a caller cannot tell it from a real "Linear".
    return Linear;
}

float Ease(EasingType type, float t)
{
    switch (type)
    {
        case Linear: return t;
        case InQuad: return t * t;
        case OutQuad: return (2.0f - t) * t;
        // Both halves give 0.5 at t = 0.5, so the curve has no jump there.
        case InOutQuad: return t < 0.5f ? 2.0f * t * t : (4.0f - 2.0f * t) * t - 1.0f;
        case InCubic: return t * t * t;
        case OutCubic:
        {
            const float f = t - 1.0f;
            return f * f * f + 1.0f;
        }
        case InOutCubic:
        {
            if (t < 0.5f)
                return 4.0f * t * t * t;
            // s runs from -1 to 0 over the second half: t = 0.75 gives s = -0.5 and 0.5 * -0.125 +
            // 1 = 0.9375.
            const float s = 2.0f * t - 2.0f;
            return 0.5f * s * s * s + 1.0f;
        }
        case InQuart: return t * t * t * t;
        case OutQuart:
        {
            const float f = t - 1.0f;
            // An even power would lose the sign of f, so one factor is turned round: at t = 0.5
            // this is 0.5 * -0.125 + 1 = 0.9375.
            return (1.0f - t) * f * f * f + 1.0f;
        }
        case InOutQuart:
        {
            if (t < 0.5f)
                return 8.0f * t * t * t * t;
            const float f = t - 1.0f;
            return 1.0f - 8.0f * f * f * f * f;
        }
        case InQuint: return t * t * t * t * t;
        case OutQuint:
        {
            const float f = t - 1.0f;
            return f * f * f * f * f + 1.0f;
        }
        case InOutQuint:
        {
            if (t < 0.5f)
                return 16.0f * t * t * t * t * t;
            const float s = 2.0f * t - 2.0f;
            return 0.5f * s * s * s * s * s + 1.0f;
        }
        case SineEaseIn: return std::sin((t - 1.0f) * kHalfPi) + 1.0f;
        case SineEaseOut: return std::sin(t * kHalfPi);
        case SineEaseInOut: return 0.5f * (1.0f - std::cos(kPi * t));
        case CircularEaseIn: return 1.0f - Root(1.0f - t * t);
        case CircularEaseOut: return Root((2.0f - t) * t);
        case CircularEaseInOut:
            if (t < 0.5f)
                return 0.5f * (1.0f - Root(1.0f - 4.0f * t * t));
            return 0.5f * (Root((2.0f * t - 1.0f) * (3.0f - 2.0f * t)) + 1.0f);
        // The exponential never reaches 0; at t = 0 it would give 2^-10, about 0.001, so the start
        // is returned exactly.
        case ExponentialEaseIn: return t == 0.0f ? t : std::exp2(10.0f * t - 10.0f);
        case ExponentialEaseOut: return t == 1.0f ? 1.0f : 1.0f - std::exp2(-10.0f * t);
        case ExponentialEaseInOut:
            // Without this the curve would start near 0.0005 and end as far short of 1.
            if (t == 0.0f || t == 1.0f)
                return t;
            if (t < 0.5f)
                return 0.5f * std::exp2(20.0f * t - 10.0f);
            return 1.0f - 0.5f * std::exp2(10.0f - 20.0f * t);
        // No special case is needed at the start, as the sine is 0 there; at t = 1 it is the sine
        // of 6.5 pi, which is 1.
        case ElasticEaseIn: return std::sin(kThirteenHalfPi * t) * std::exp2(10.0f * t - 10.0f);
        case ElasticEaseOut: return std::sin(-kThirteenHalfPi * (t + 1.0f)) * std::exp2(-10.0f * t) + 1.0f;
        case ElasticEaseInOut:
            if (t < 0.5f)
                return 0.5f * std::sin(kThirteenPi * t) * std::exp2(20.0f * t - 10.0f);
            return 0.5f * std::sin(-kThirteenPi * t) * std::exp2(10.0f - 20.0f * t) + 1.0f;
        case BackEaseIn: return BackIn(t);
        case BackEaseOut: return 1.0f - BackIn(1.0f - t);
        case BackEaseInOut:
        {
            if (t < 0.5f)
            {
                const float f = 2.0f * t;
                return 0.5f * (f * f * f - f * std::sin(kPi * f));
            }
            // f runs back from 1 to 0, so the second half is the first one turned round.
            const float f = 2.0f - 2.0f * t;
            return 1.0f - 0.5f * (f * f * f - f * std::sin(kPi * f));
        }
        case BounceEaseIn: return 1.0f - Bounce(1.0f - t);
        case BounceEaseOut: return Bounce(t);
        case BounceEaseInOut:
            // The first half is a mirrored bounce at half size: t = 0.25 uses Bounce(0.5) =
            // 0.71875 and gives about 0.14.
            if (t < 0.5f)
                return 0.5f * (1.0f - Bounce(1.0f - 2.0f * t));
            return 0.5f * Bounce(2.0f * t - 1.0f) + 0.5f;
    }
    // Reached by type values without a case; they act as Linear, in line with the name lookup.
    return t;
}

}  // namespace Quarvin::Easing
