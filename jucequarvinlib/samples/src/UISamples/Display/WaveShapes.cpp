/*
 * Computes a waveform as numbers, ready for drawing. A parameter value selects the shape, Samples
 * yields one value per pixel column, Peak finds the scale for them, and Row turns each value into
 * a vertical position using that peak.
 */
#include "UISamples/Display/WaveShapes.h"

#include <cmath>

namespace Quarvin::JuceQuarvinLib::Samples::WaveShapes
{

int ShapeOfValue(float value)
{
    const float scaled = value * 4.0f;
    // The range is checked before the cast, because converting an out-of-range float to int is
    // undefined. A value of 0.3 gives 1.2 and so the triangle, and 1.0 gives the square.
    if (!std::isfinite(scaled) || scaled <= -1.0f || scaled >= 5.0f)
        return -1;
    return int(scaled);
}

bool IsDrawable(int shape)
{
    return shape >= kSine && shape <= kSquare;
}

std::vector<float> Samples(int shape, float phase, bool centered, int width)
{
    std::vector<float> samples;
    if (width < 1 || !IsDrawable(shape))
        return samples;
    samples.resize(std::size_t(width));
    const float step = 1.0f / float(width);
    const float twoPi = 6.2831855f;
    for (int i = 0; i < width; ++i)
    {
        const float t = float(i) * step;
        float v = 0.0f;
        switch (shape)
        {
        case kSine:
        {
            const float a = twoPi * (t + phase);
            v = centered ? std::sin(a) : std::sin(-a);
            break;
        }
        case kTriangle:
        {
            // At phase 0 a centered triangle starts at -1 and peaks mid-width; otherwise the
            // half-period shift starts it at +1.
            const float x = std::fmod(t + phase + (centered ? 0.0f : 0.5f), 1.0f);
            v = x < 0.5f ? 4.0f * x - 1.0f : 3.0f - 4.0f * x;
            break;
        }
        case kRisingSaw:
            // Centered, the saw starts at 0 and jumps from +1 to -1 mid-width.
            v = 2.0f * std::fmod(t + phase + (centered ? 0.5f : 0.0f), 1.0f) - 1.0f;
            break;
        case kFallingSaw:
            v = 1.0f - 2.0f * std::fmod(t + phase + (centered ? 0.5f : 0.0f), 1.0f);
            break;
        default:
            v = std::fmod(t + phase + (centered ? 0.0f : 0.5f), 1.0f) < 0.5f ? 1.0f : -1.0f;
            break;
        }
        samples[std::size_t(i)] = v;
    }
    return samples;
}

// fmod keeps the sign of a negative phase, so a triangle at x = -0.75 yields -4. Dividing by the
// peak keeps such samples inside the display.
float Peak(const std::vector<float>& samples)
{
    float peak = 1.0f;
    for (float v : samples)
        if (std::abs(v) > peak)
            peak = std::abs(v);
    return peak;
}

float Row(float value, int height, float peak)
{
    const float half = float(height - 10) * 0.5f;
    // For height 110 and peak 1, half is 50, so +1 lands on row 105, 0 on 55 and -1 on 5.
    const float row = value * half / peak + half;
    // A phase from outside may be anything: rows stay within int's range.
    if (!std::isfinite(row))
        return half + 5.0f;
    return float(int(std::fmax(-1.0e6f, std::fmin(1.0e6f, row)))) + 5.0f;
}

}  // namespace Quarvin::JuceQuarvinLib::Samples::WaveShapes
