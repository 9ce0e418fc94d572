/*
 * Computes where the grid lines and labels of a spectrum display go, without drawing them.
 * SpectrumGrid::Build places frequency lines in pixel columns, using FastLog2 for the log axis and
 * FrequencyLabel for the major lines. SpectrumDbRange works apart from it: Displayed settles the
 * range and LineValues lists the dB values inside it.
 */
#include "UIMeters/Spectrum/SpectrumGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quarvin::JuceQuarvinLib::Meters
{

namespace
{
// Enough for any audible range; keeps a wild range from looping long.
constexpr std::size_t kMaxLines = 4096;
}  // namespace

std::string SpectrumGrid::FrequencyLabel(float hz)
{
    const long value = std::lround(hz);
    if (value < 1000)
        return std::to_string(value) + "Hz";
    // Build labels only 100 Hz and whole thousands, so the division loses nothing. Rounding comes
    // first: 999.6 becomes 1kHz.
    return std::to_string(value / 1000) + "kHz";
}

float FastLog2(float value)
{
    if (!(value > 0.0f) || !std::isfinite(value))
        return std::log2(value);
    int exponent = 0;
    // frexp gives [0.5, 1): doubled, the mantissa lies in [1, 2).
    const float mantissa = 2.0f * std::frexp(value, &exponent);
    const float m = mantissa - 1.0f;
    // A power of two has m = 0 and comes out exact: 8 gives 3. The coefficients add up to 1, so
    // the curve joins up from one octave to the next.
    return static_cast<float>(exponent - 1) + m * (1.442695f + m * (-0.6067376f + m * 0.16404256f));
}

SpectrumGrid SpectrumGrid::Build(bool logAxis, float fmin, float fmax, std::size_t columns)
{
    SpectrumGrid grid;
    if (columns < 2 || !std::isfinite(fmin) || !std::isfinite(fmax) || !(fmin > 0.0f) || !(fmax > fmin))
        return grid;
    const float m = static_cast<float>(columns);
    if (logAxis)
    {
        const float span = FastLog2(fmax / fmin);
        // Puts fmin at 0 and fmax at about the last column, m - 1.
        const auto position = [&](float f) { return (m - 1.0f) * (FastLog2(f) - FastLog2(fmin)) / span; };
        // 10, 20 .. 90, 200 .. 900, 2000 ..: the decades themselves are major lines.
        float step = 10.0f;
        float decade = 100.0f;
        float v = 10.0f * std::ceil(fmin / 10.0f + 0.000001f);
        while (decade < v)
        {
            step *= 10.0f;
            decade *= 10.0f;
        }
        while (v <= fmax && grid.minor.size() < kMaxLines)
        {
            // Minor lines skip the decade: after 90 comes 100, which turns into 200 with a step of
            // 100. That jump can pass fmax, hence the second check.
            if (v >= decade)
            {
                v = 2.0f * decade;
                step *= 10.0f;
                decade *= 10.0f;
                if (v > fmax)
                    break;
            }
            const int digit = static_cast<int>(std::floor(v / step + 0.0001f));
            // The 8 and 9 lines stand just left of a decade, where its label needs room.
            grid.minor.push_back({position(v), digit == 8 || digit == 9 ? 1 : 0});
            v += step;
        }
        for (float f : {100.0f, 1000.0f, 10000.0f})
            if (f >= fmin && f <= fmax)
                grid.major.push_back({position(f), FrequencyLabel(f)});
    }
    else
    {
        const auto position = [&](float f) { return (f - fmin) * m / (fmax - fmin); };
        for (float v = 1000.0f; v <= fmax && grid.minor.size() + grid.major.size() < kMaxLines; v += 1000.0f)
        {
            if (v < fmin)
                continue;
            // The tolerance absorbs float error when testing for multiples of 5000.
            if (std::fmod(v, 5000.0f) < 0.5f)
                grid.major.push_back({position(v), FrequencyLabel(v)});
            else
                grid.minor.push_back({position(v), 0});
        }
    }
    return grid;
}

SpectrumDbRange SpectrumDbRange::Displayed(float minDb, float maxDb)
{
    // These extremes are what a minimum and maximum search holds before it has seen a value.
    if (minDb == std::numeric_limits<float>::max() || maxDb == std::numeric_limits<float>::lowest() ||
        !std::isfinite(minDb) || !std::isfinite(maxDb))
        return {-180.0f, -220.0f};
    return {std::min(maxDb, 36.0f), std::max(minDb, -280.0f)};
}

std::vector<int> SpectrumDbRange::LineValues(int interval) const
{
    std::vector<int> values;
    if (interval < 1)
        return values;
    const int t = static_cast<int>(top);
    const int b = static_cast<int>(bottom);
    // For 30 down to -30 with interval 12: 24, 12, 0, -12, -24. A value equal to the bottom is
    // left out.
    for (long v = long(t) - long(t) % interval; v > b && values.size() < kMaxLines; v -= interval)
        values.push_back(static_cast<int>(v));
    return values;
}

}  // namespace Quarvin::JuceQuarvinLib::Meters
