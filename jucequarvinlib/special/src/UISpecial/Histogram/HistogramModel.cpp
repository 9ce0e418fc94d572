/*
 * Stateless arithmetic for a row of bars: a point is turned into a bar index and a 0..1 value,
 * whole rows are computed for lines, locks and spectra, and single values are rotated, shifted or
 * eased. The functions share no state and call none of each other, so they can be used in any
 * order. Sizes or counts that make no sense yield an empty or neutral result, not an exception.
 */
#include "UISpecial/Histogram/HistogramModel.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib::Special::HistogramModel
{

int BarAt(int x, int width, int bars)
{
    if (bars <= 0 || width <= 0)
        return 0;
    // The product is taken in 64 bits because bars times width can exceed an int. With 8 bars over
    // 100 pixels, x = 99 gives 792 / 100 = 7, while x = 100 gives 8, which the next line brings
    // back to the last bar.
    const long long bar = static_cast<long long>(bars) * std::clamp(x, 0, width) / width;
    return static_cast<int>(std::min<long long>(bar, bars - 1));
}

float ValueAt(int y, int height)
{
    if (height <= 0)
        return 0.0f;
    const float v = static_cast<float>(height - std::clamp(y, 0, height)) / static_cast<float>(height);
    return std::min(v, 1.0f);
}

std::vector<float> LineValues(float vlo, float vhi, int lo, int hi)
{
    if (hi < lo)
        return {};
    // A single bar takes the end value; the formula below would divide by zero.
    if (lo == hi)
        return {vhi};
    std::vector<float> values;
    // Both ends are included: 0 to 1 over bars 2 to 6 gives 0, 0.25, 0.5, 0.75, 1.
    for (int k = 0; k <= hi - lo; ++k)
        values.push_back(vlo + static_cast<float>(k) * (vhi - vlo) / static_cast<float>(hi - lo));
    return values;
}

std::vector<bool> LockedBars(int restriction, int bars)
{
    // A negative count must become 0 before the cast, or it would turn into a huge size.
    std::vector<bool> locked(static_cast<std::size_t>(std::max(bars, 0)), false);
    for (int i = 0; i < bars; ++i)
    {
        const long long h = static_cast<long long>(i) + 1;
        bool lock = false;
        switch (restriction)
        {
            case 1: lock = i % 2 == 1; break;
            case 2: lock = i % 2 == 0; break;
            // Clearing the lowest set bit leaves 0 just for powers of two: 8 & 7 = 0 stays open, 6
            // & 5 = 4 is locked.
            case 3: lock = (h & (h - 1)) != 0; break;
            // Bar number 12 stays open, as 12 / 3 = 4 is a power of two; 9 is locked, as 9 / 3 = 3
            // is not.
            case 4: lock = !(h % 3 == 0 && ((h / 3) & (h / 3 - 1)) == 0); break;
            default: break;
        }
        locked[static_cast<std::size_t>(i)] = lock;
    }
    return locked;
}

std::vector<float> SpectrumValues(Spectrum spectrum, int bars)
{
    std::vector<float> values(static_cast<std::size_t>(std::max(bars, 0)), 0.0f);
    for (int i = 0; i < bars; ++i)
    {
        const float h = static_cast<float>(i + 1);
        float v = 0.0f;
        switch (spectrum)
        {
            case Spectrum::kReset: break;
            case Spectrum::kSine: v = i == 0 ? 1.0f : 0.0f; break;
            case Spectrum::kSawtooth: v = 1.0f / h; break;
            case Spectrum::kTriangle: v = i % 2 == 0 ? 1.0f / (h * h) : 0.0f; break;
            case Spectrum::kSquare: v = i % 2 == 0 ? 1.0f / h : 0.0f; break;
            // Sets the third bar and every fourth one after it: 3, 7, 11.
            case Spectrum::kTrianglePhases: v = i % 4 == 2 ? 0.5f : 0.0f; break;
        }
        values[static_cast<std::size_t>(i)] = v;
    }
    return values;
}

float RotatedIndexValue(float x, int count)
{
    if (count <= 0 || !std::isfinite(x))
        return std::isfinite(x) ? x : 0.0f;
    if (count == 1)
        return 0.0f;
    // The clamp comes before the cast, as an out-of-range float has no defined int, and it maps x
    // = 1 to the last index. With 4 values, x = 0 has index 0, rotated to 2, and gives 2/3.
    const int f = static_cast<int>(std::clamp(std::trunc(static_cast<float>(count) * x), 0.0f,
                                              static_cast<float>(count - 1)));
    // The rotated index over the last index: never past 1.
    return std::clamp(static_cast<float>((f + count / 2) % count) / static_cast<float>(count - 1), 0.0f, 1.0f);
}

float ShownIndexValue(float v, int count)
{
    if (count <= 0 || !std::isfinite(v))
        return std::isfinite(v) ? v : 0.0f;
    if (count == 1)
        return 0.0f;
    // With 4 values, 2/3 scales to 2.67, index 2, which rotates on to 0.
    const int f = static_cast<int>(std::clamp(std::trunc(v * static_cast<float>(count)), 0.0f,
                                              static_cast<float>(count - 1)));
    return static_cast<float>((f + count / 2) % count) / static_cast<float>(count - 1);
}

float Shifted(float x, float shift, bool aboveZero)
{
    // A shift of 0.25 on 0.75 wraps to 0; the flag turns that into a full bar, so that it does not
    // vanish.
    const float r = std::fmod(shift + x, 1.0f);
    return r == 0.0f && aboveZero ? 1.0f : r;
}

float Ease(int step)
{
    // Two quartic halves meet at step 5, where both give 0.5; step 2 gives 8 x 0.0016 = 0.0128.
    const float t = static_cast<float>(step) * 0.1f;
    if (t < 0.5f)
        return 8.0f * t * t * t * t;
    const float u = t - 1.0f;
    return 1.0f - 8.0f * u * u * u * u;
}

}  // namespace Quarvin::JuceQuarvinLib::Special::HistogramModel
