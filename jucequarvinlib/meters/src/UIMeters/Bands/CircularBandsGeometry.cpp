/*
 * Turns band values into a smooth closed curve and into the strength of its glow. BandAngles fixes
 * the directions once for a band count, and Segments joins them with the current values into
 * cubics. Level condenses the same values into one brightness, which Eased reshapes before
 * RimColour and CentreColour turn it into alpha. Nothing is kept between calls.
 */
#include "UIMeters/Bands/CircularBandsGeometry.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib::Meters
{

namespace
{
constexpr double kPi = 3.14159265358979323846;

// The finite test comes first because clamp would let NaN through. Infinity becomes 0 too, not 1.
float Clamped(float value) { return std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f; }
}  // namespace

std::vector<float> CircularBandsGeometry::BandAngles(std::size_t bands)
{
    std::vector<float> angles(bands);
    // The half step puts each angle mid-band: four bands give 45, 135, 225 and 315 degrees. Zero
    // bands skip the loop and its division.
    for (std::size_t i = 0; i < bands; ++i)
        angles[i] = static_cast<float>(2.0 * kPi * double(i) / double(bands) + kPi / double(bands));
    return angles;
}

std::vector<SCubicSegment> CircularBandsGeometry::Segments(const std::vector<float>& angles,
                                                           const std::vector<float>& values, float width,
                                                           float height)
{
    const std::size_t n = angles.size();
    std::vector<SCubicSegment> segments;
    if (n == 0)
        return segments;
    const float r = std::min(width, height);
    const juce::Point<float> centre(width / 2.0f, height / 2.0f);
    // The handle factor that makes a cubic follow an arc of 2 pi / n.
    const float k = static_cast<float>(4.0 / 3.0 * std::tan(kPi / (2.0 * double(n))));
    struct Knot
    {
        juce::Point<float> point, out, in;
    };
    std::vector<Knot> knots(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        // Bands beyond the end of values count as 0.
        const float v = i < values.size() ? Clamped(values[i]) : 0.0f;
        // On a 100 by 100 area the radius runs from 3.5 to 46, so silent bands keep a small ring
        // and full ones stay off the edge.
        const float radius = (0.425f * v + 0.035f) * r;
        const float handle = k * radius;
        const float a = angles[i];
        const auto along = [](float angle) { return juce::Point<float>(std::sin(angle), -std::cos(angle)); };
        knots[i].point = centre + along(a) * radius;
        // Both handles are at right angles to the spoke, so neighbouring segments meet without a
        // corner. For four bands k is about 0.552.
        knots[i].out = knots[i].point + along(a + static_cast<float>(kPi / 2.0)) * handle;
        knots[i].in = knots[i].point + along(a - static_cast<float>(kPi / 2.0)) * handle;
    }
    segments.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        const Knot& from = knots[i];
        // The modulo leads the last segment back to the first knot, closing the curve.
        const Knot& to = knots[(i + 1) % n];
        segments.push_back({from.point, from.out, to.in, to.point});
    }
    return segments;
}

float CircularBandsGeometry::Level(const std::vector<float>& values)
{
    if (values.empty())
        return 0.0f;
    double sum = 0.0;
    for (const float v : values)
        sum += Clamped(v);
    const double mean = sum / double(values.size());
    // Quiet signals are lifted: a mean of 0.5 gives 0.875.
    return static_cast<float>((mean - 1.0) * (mean - 1.0) * (mean - 1.0) + 1.0);
}

float CircularBandsGeometry::Eased(float level)
{
    if (level >= 0.5f)
    {
        // Both branches give 0.5 at level 0.5, so the easing has no jump.
        const float t = 2.0f * level - 2.0f;
        return t * t * t / 2.0f + 1.0f;
    }
    return 4.0f * level * level * level;
}

juce::uint8 CircularBandsGeometry::AlphaByte(float alpha)
{
    // Written as a negation so that NaN also ends up as 0.
    if (!(alpha > 0.0f))
        return 0;
    if (alpha >= 1.0f)
        return 255;
    return static_cast<juce::uint8>(std::nearbyint(alpha * 255.0f));
}

juce::Colour CircularBandsGeometry::RimColour(uint32_t colour, float eased)
{
    return juce::Colour(colour).withAlpha(AlphaByte(0.8f * eased));
}

juce::Colour CircularBandsGeometry::CentreColour(uint32_t colour, float eased)
{
    return juce::Colour(colour).withAlpha(AlphaByte(0.1f * eased));
}

}  // namespace Quarvin::JuceQuarvinLib::Meters
