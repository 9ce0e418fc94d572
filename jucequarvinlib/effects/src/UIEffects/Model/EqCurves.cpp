/*
 * Computes the decibel curves of the EQ and filter displays and the mapping of values to screen
 * positions. The response functions turn band settings into constants once, then evaluate squared
 * magnitudes at each frequency, so 10 log10 gives dB and sections in series simply add. The axis
 * helpers share the fast logarithm, which trades accuracy for speed.
 */
#include "UIEffects/Model/EqCurves.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib::Effects
{
namespace
{
// The single-precision number just below 2: 1/Q² of the compensation peaks.
constexpr float kCompensationK = 1.9999999f;

float Sq(float v) { return v * v; }
}  // namespace

float FixedExponential(float n, float order, float lo, float hi)
{
    n = std::clamp(std::isfinite(n) ? n : 0.0f, 0.0f, 1.0f);
    // The order must not be 0, which would divide 0 by 0. A positive order spends most of the
    // travel on low values, a negative one on high values.
    const float m = (std::exp(order * n) - 1.0f) / (std::exp(order) - 1.0f);
    return lo + (hi - lo) * m;
}

// The middle position gives a Q of about 1.0, not 6.
float BellQFromNormalized(float n) { return FixedExponential(n, 5.0f, 0.1f, 12.0f); }
float ResonanceFromNormalized(float n) { return FixedExponential(n, -2.26f, 0.0f, 1.0f); }

void ComputeEqResponse(const EqBands& b, const std::vector<float>& freqs, std::vector<float>& out)
{
    out.resize(freqs.size());
    if (freqs.empty())
        return;
    // This is 10^(gain / 40), since 0.0830482 is log2(10) / 40. The formulas below reach its
    // fourth power, which is the full gain in dB.
    const float aL = std::exp2(0.0830482f * b.lowGain);
    const float aB = std::exp2(0.0830482f * b.bellGain);
    const float aH = std::exp2(0.0830482f * b.highGain);
    const float kL = 1.0f / Sq(0.307f * b.lowCurve + 0.4f);
    const float kH = 1.0f / Sq(0.307f * b.highCurve + 0.4f);
    const float kB = 1.0f / Sq(b.bellQ);
    // Sets a peak or dip at the shelf frequency of -0.9 * gain * curve dB: gain 10 with curve 1
    // gives -9 dB, and curve 0 gives none.
    const float bL2 = Sq(std::exp2(-0.07474338f * b.lowGain * b.lowCurve));
    const float bH2 = Sq(std::exp2(-0.07474338f * b.highGain * b.highCurve));
    const float aB2 = aB * aB;
    const float invL = 1.0f / b.lowFreq, invB = 1.0f / b.bellFreq, invH = 1.0f / b.highFreq;
    for (std::size_t i = 0; i < freqs.size(); ++i)
    {
        const float f = freqs[i];
        const float xL = Sq(f * invL), xB = Sq(f * invB), xH = Sq(f * invH);
        // Low shelf: far below lowFreq this tends to the full gain, at lowFreq it is half of it,
        // and far above it tends to 0 dB. t4 mirrors it for the high shelf.
        const float t1 = std::log10(aL * aL * (Sq(aL - xL) + kL * aL * xL) / (Sq(1.0f - aL * xL) + kL * aL * xL));
        const float t2 = std::log10((bL2 * kCompensationK * xL + Sq(1.0f - xL)) /
                                    (kCompensationK * xL / bL2 + Sq(1.0f - xL)));
        const float t3 = std::log10((aB2 * kB * xB + Sq(1.0f - xB)) / (kB * xB / aB2 + Sq(1.0f - xB)));
        const float t4 = std::log10(aH * aH * (Sq(1.0f - aH * xH) + kH * aH * xH) / (Sq(aH - xH) + kH * aH * xH));
        const float t5 = std::log10((bH2 * kCompensationK * xH + Sq(1.0f - xH)) /
                                    (kCompensationK * xH / bH2 + Sq(1.0f - xH)));
        out[i] = 10.0f * (t3 + t2 + t5 + t1 + t4);
    }
}

void ComputeFilterResponse(const FilterBands& b, const std::vector<float>& freqs, std::vector<float>& out)
{
    out.resize(freqs.size());
    // The squared damping term: at the cutoff the filter gives 1 / k, so resonance 0 (k = 4) is
    // about -6 dB and resonance 1 about +28.8 dB.
    const float kLP = Sq(2.0f - 1.9636412f * b.lowPassRes);
    const float kHP = Sq(2.0f - 1.9636412f * b.highPassRes);
    const float invLP = 1.0f / b.lowPassFreq, invHP = 1.0f / b.highPassFreq;
    for (std::size_t i = 0; i < freqs.size(); ++i)
    {
        const float f = freqs[i];
        float sum = 0.0f;
        if (b.lowPassOn)
        {
            const float x = Sq(f * invLP);
            sum += std::log10(1.0f / (Sq(1.0f - x) + kLP * x));
        }
        if (b.highPassOn)
        {
            const float y = Sq(f * invHP);
            sum += std::log10(y * y / (Sq(1.0f - y) + kHP * y));
        }
        out[i] = 10.0f * sum;
    }
}

float FastLog2(float v)
{
    if (!(v > 0.0f) || !std::isfinite(v))
        return v == 0.0f ? -128.0f : 0.0f;
    int e = 0;
    const float frac = std::frexp(v, &e);  // v = frac * 2^e, frac in [0.5, 1)
    const float m = frac * 2.0f - 1.0f;
    // The cubic gives 0 at m = 0 and almost exactly 1 at m = 1, so the pieces join at powers of
    // two. For v = 8, e is 4 and m is 0, giving 3.
    return static_cast<float>(e - 1) + m * (1.442695f + m * (-0.6067376f + 0.16404256f * m));
}

float FrequencyToColumn(float f, float fmin, float fmax, int columns, bool logarithmic)
{
    const float span = static_cast<float>(columns - 1);
    if (logarithmic)
    {
        const float den = FastLog10(fmax / fmin);
        return den != 0.0f ? span * FastLog10(f / fmin) / den : 0.0f;
    }
    return fmax != fmin ? span * (f - fmin) / (fmax - fmin) : 0.0f;
}

std::vector<int> DbLabelValues(float maxDb, float minDb, int interval)
{
    std::vector<int> values;
    if (interval <= 0 || !std::isfinite(maxDb) || !std::isfinite(minDb))
        return values;
    // The clamp keeps the casts to int within range. From 12 down to -30 in tens, the labels are
    // 10, 0, -10 and -20.
    const int top = static_cast<int>(std::clamp(maxDb, -1.0e6f, 1.0e6f));
    const int bottom = static_cast<int>(std::clamp(minDb, -1.0e6f, 1.0e6f));
    for (int v = top - top % interval; v > bottom; v -= interval)
        if (v != top)
            values.push_back(v);
    return values;
}

bool HandleHit(float hx, float hy, float height, float mx, float my, float scale)
{
    const float dx = mx - hx;
    // Flips the handle's height into mouse coordinates: hy 50 in a height of 200 becomes 150.
    const float dy = my - std::fabs(hy - height);
    const float r = 20.0f * scale;
    return dx * dx + dy * dy < r * r;
}

}  // namespace Quarvin::JuceQuarvinLib::Effects
