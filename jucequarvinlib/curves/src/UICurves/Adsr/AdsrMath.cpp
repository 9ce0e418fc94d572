/*
 * Turns parameter values into pixel lengths and exponential curves for drawing envelopes. A
 * position goes through DisplayValue, and in linear time TimeToPixels divides the result by
 * DisplayTop to size a segment, while FractionToNormalised runs the same scaling backwards.
 * CurvedRise supplies the heights AddCurvedSegment plots, and PhaseMarker applies the same
 * exponential so that a marker keeps to the drawn line. No state is kept between calls.
 */
#include "UICurves/Adsr/AdsrMath.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib::AdsrMath
{

float CurvedRise(float dy, float k, float j, float dx)
{
    // Zero curvature has to leave here, because exp(0) - 1 would turn the division below into 0 /
    // 0.
    if (k == 0.0f || !(dx > 0.0f))
        return dx > 0.0f ? dy * j / dx : dy;
    // With dy = 100, k = 2, j = 5 and dx = 10 this is 100 * 1.718 / 6.389, about 26.9, where a
    // straight line would be at 50.
    return dy * (std::exp(k * j / dx) - 1.0f) / (std::exp(k) - 1.0f);
}

void AddCurvedSegment(juce::Path& path, juce::Point<float> target, float k)
{
    if (k == 0.0f)
    {
        path.lineTo(target);
        return;
    }
    const auto p = path.getCurrentPosition();
    const float dx = target.x - p.x;
    const float dy = target.y - p.y;
    if (dx <= 0.0f)
    {
        path.lineTo(target);
        return;
    }
    // The fraction is dropped: dx = 10.6 gives ten lines, the last ending 10 pixels along.
    const int n = static_cast<int>(dx);
    for (int j = 1; j <= n; ++j)
        path.lineTo(p.x + static_cast<float>(j), p.y + CurvedRise(dy, k, static_cast<float>(j), dx));
}

float DisplayValue(const MappingTools::PotardMappingVariant& mapping, float x)
{
    const float y = mapping.mMappingPtr->Map(x);
    if (mapping.mMappingPtr->IsNonLinearScale())
        return y;
    return mapping.mMin + y * (mapping.mMax - mapping.mMin);
}

bool IsReversed(const MappingTools::PotardMappingVariant& mapping)
{
    return mapping.mType == MappingTools::PotardMappingVariant::kReverse;
}

float DisplayTop(const MappingTools::PotardMappingVariant& mapping)
{
    return DisplayValue(mapping, IsReversed(mapping) ? 0.0f : 1.0f);
}

float FractionToNormalised(const MappingTools::PotardMappingVariant& mapping, float fraction)
{
    const float target = DisplayTop(mapping) * fraction;
    float u = target;
    if (!mapping.mMappingPtr->IsNonLinearScale())
    {
        const float lo = std::min(mapping.mMin, mapping.mMax);
        const float hi = std::max(mapping.mMin, mapping.mMax);
        // Sorted bounds let the clamp accept a range whose mMin is above its mMax, and equal ends
        // give 0 instead of a division by zero.
        u = mapping.mMax == mapping.mMin ? 0.0f
                                         : (std::clamp(target, lo, hi) - mapping.mMin) / (mapping.mMax - mapping.mMin);
    }
    float v = mapping.mMappingPtr->Unmap(u);
    if (IsReversed(mapping))
        v = 1.0f - v;
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

float TimeToPixels(const MappingTools::PotardMappingVariant& mapping, float v, TimeSettings settings, float width,
                   int k)
{
    const float clamped = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
    const float vr = IsReversed(mapping) ? 1.0f - clamped : clamped;
    const float top = DisplayTop(mapping);
    float t;
    if (settings.usingRates && settings.linearTime)
        t = top - DisplayValue(mapping, vr);
    else if (settings.usingRates)
        t = 1.0f - clamped;
    else if (settings.linearTime)
        t = DisplayValue(mapping, vr);
    else
        t = clamped;
    const float m = settings.linearTime ? top : 1.0f;
    if (m == 0.0f || k <= 0)
        return 0.0f;
    // For top = 10, t = 5, width = 300 and k = 3 this gives 50 pixels. A full value gives 100, so
    // three full segments just fill the width.
    const float pixels = width * t / (m * static_cast<float>(k));
    return std::isfinite(pixels) ? pixels : 0.0f;
}

juce::Point<float> PhaseMarker(juce::Point<float> a, juce::Point<float> b, float u, float k, float l)
{
    const float x = a.x + l + (b.x - a.x - l) * u;
    const float y = k == 0.0f ? a.y + (b.y - a.y) * u
                              : a.y + (b.y - a.y) * (std::exp(k * u) - 1.0f) / (std::exp(k) - 1.0f);
    return {x, y};
}

}  // namespace Quarvin::JuceQuarvinLib::AdsrMath
