/*
 * Computes the gain of an EQ band at a frequency and maps frequencies and gains to pixels. PointX
 * and PointY use the same axis limits as BuildColumns and MagnitudeToY, so a band's point lines up
 * with the curve.
 */
#include "UIEffects/Model/MultiBandResponse.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib::Effects::MultiBand
{

float BandMagnitude(BandType type, float f, float bandFreq, float gainDb, float q)
{
    if (!(bandFreq > 0.0f) || !(q > 0.0f))
        return 1.0f;
    // The factor is ln(10) / 40, so a is the square root of the linear gain: +6 dB gives about
    // 1.41, and a peak at its own frequency returns a * a, about 2.
    const float a = std::exp(gainDb * 0.0575646274f);
    const float w = f / bandFreq;
    const float w2 = w * w;
    switch (type)
    {
    case BandType::LowShelf:
    {
        const float s = a * w2 / (q * q);
        return a * std::sqrt(((a - w2) * (a - w2) + s) / ((1.0f - a * w2) * (1.0f - a * w2) + s));
    }
    case BandType::HiShelf:
    {
        const float s = a * w2 / (q * q);
        return a * std::sqrt(((1.0f - a * w2) * (1.0f - a * w2) + s) / ((a - w2) * (a - w2) + s));
    }
    case BandType::Peak:
    {
        const float r = w2 / (q * q);
        const float d = (1.0f - w2) * (1.0f - w2);
        return std::sqrt((d + a * a * r) / (d + r / (a * a)));
    }
    }
    return 1.0f;
}

Columns BuildColumns(int columns)
{
    Columns out;
    if (columns <= 0)
        return out;
    out.frequencies.resize(static_cast<std::size_t>(columns));
    float previous = 10.0f;
    float decade = 10.0f;
    int exponent = 1;
    for (int i = 0; i < columns; ++i)
    {
        const float t = columns > 1 ? std::clamp(static_cast<float>(i) / static_cast<float>(columns - 1), 0.0f, 1.0f)
                                    : 0.0f;
        // 3.321928 is log2(10), so this is a power of ten; the clamp below keeps rounding from
        // leaving the axis.
        float f = std::exp2((t * kLogSpan + kLogLowest) * 3.321928f);
        f = std::clamp(f, kLowest, kHighest);
        out.frequencies[static_cast<std::size_t>(i)] = f;
        // A line falls on the first column past a new multiple of the decade. A step from 98 to
        // 102 Hz passes 100, so that column enters both lists and the decade becomes 100.
        if (std::floor(f / decade) != std::floor(previous / decade))
        {
            out.minor.push_back(static_cast<std::size_t>(i));
            if (f / decade >= 10.0f)
            {
                out.major.push_back(static_cast<std::size_t>(i));
                ++exponent;
                decade = std::exp2(static_cast<float>(exponent) * 3.321928f);
            }
        }
        previous = f;
    }
    return out;
}

float MagnitudeToY(float magnitude, int height)
{
    // The floor keeps the logarithm finite: a magnitude of 0 counts as -120 dB.
    const float m = std::max(std::isfinite(magnitude) ? magnitude : 1.0f, 0.000001f);
    return ((-20.0f * std::log10(m) + kMinGain) / (kMaxGain - kMinGain) + 1.0f) * static_cast<float>(height - 1);
}

int PointX(float bandFreq, int width)
{
    const float f = std::clamp(std::isfinite(bandFreq) ? bandFreq : kLowest, kLowest, kHighest);
    const float t = std::clamp((std::log10(f) - kLogLowest) / kLogSpan, 0.0f, 1.0f);
    return static_cast<int>(static_cast<float>(width - 1) * t);
}

int PointY(float gainDb, int height)
{
    // The wide clamp keeps the conversion to int in range while still letting points lie off the
    // screen.
    const float g = std::isfinite(gainDb) ? std::clamp(gainDb, -1.0e4f, 1.0e4f) : 0.0f;
    return static_cast<int>(static_cast<float>(height - 1) * ((kMinGain - g) / (kMaxGain - kMinGain) + 1.0f));
}

}  // namespace Quarvin::JuceQuarvinLib::Effects::MultiBand
