/*
 * Models a parametric EQ: normalized band values become hertz, decibels and Q through fixed
 * tables, and the bands' filter sections become a curve in pixels. DesignSection makes the
 * coefficients, Magnitude multiplies the sections at one frequency, and SampleCurve runs both over
 * the pixel columns. A section carries the inverse of its band's gain, so a +6 dB peak has a
 * magnitude near 0.5 at its centre, and the minus sign in ResponseDb turns it back; the two must
 * change together. The axis's lowest frequency must be above 0, as it goes into logarithms.
 */
#include "UIEffects/Model/ParamEqModel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <charconv>

namespace Quarvin::JuceQuarvinLib::Effects::ParamEq
{
namespace
{
constexpr std::array<float, 11> kFrequencies{20.0f,     130.105f,   319.81f,    661.677f,   1204.197f, 2018.0f,
                                              3242.058f, 5129.896f, 8095.801f, 12761.026f, 20000.0f};
constexpr std::array<float, 19> kGains{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f,
                                       2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f};
constexpr std::array<float, 6> kQs{1.0f, 2.0f, 4.0f, 8.0f, 16.0f, 20.0f};
constexpr double kPi = 3.14159265358979323846;

template <std::size_t N>
float ReadTable(const std::array<float, N>& table, float position)
{
    // The position must not be negative, since it indexes the table directly; the last entry has
    // no right neighbour to blend with.
    const int k = static_cast<int>(position);
    if (k >= static_cast<int>(N) - 1)
        return table[N - 1];
    return table[k] + (table[k + 1] - table[k]) * (position - static_cast<float>(k));
}

float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
}  // namespace

int Axis::Ratio() const
{
    const int r = lowest > 0 ? highest / lowest : 0;
    return std::max(r, 2);
}

int FrequencyTableIndex(float f)
{
    // The limits suit whole numbers, as the axis ends are: 130 stays in slot 0 and 131 enters slot
    // 1, whose table entry is 130.105. The tests must run from the top down.
    if (f >= 20000.0f) return 10;
    if (f >= 12762.0f) return 9;
    if (f > 8095.0f) return 8;
    if (f > 5129.0f) return 7;
    if (f > 3242.0f) return 6;
    if (f > 2017.0f) return 5;
    if (f > 1204.0f) return 4;
    if (f > 661.0f) return 3;
    if (f > 319.0f) return 2;
    if (f > 130.0f) return 1;
    if (f < 20.0f) return -1;
    return 0;
}

float BandFrequency(const Band& band, const Axis& axis)
{
    const int a = FrequencyTableIndex(static_cast<float>(axis.lowest));
    const int b = FrequencyTableIndex(static_cast<float>(axis.highest));
    const float v = std::isfinite(band.freqValue) ? band.freqValue : 0.0f;
    float f = 0.0f;
    if (v >= 1.0f)
        f = static_cast<float>(axis.highest);
    else if (v < 0.0f || b - a - 1 <= 0)
        f = kFrequencies[static_cast<std::size_t>(std::clamp(a + 1, 0, 10))];
    else
    {
        // Values spread over table entries a + 1 to b. For an axis of 12 to 20000, a is -1 and b
        // is 10, so v 0.5 gives x 5 and the entry 2018 Hz.
        const float x = static_cast<float>(b - a - 1) * v;
        const int k = static_cast<int>(x);
        const int lo = std::clamp(a + 1 + k, 0, 10), hi = std::clamp(a + 2 + k, 0, 10);
        f = kFrequencies[lo] + (kFrequencies[hi] - kFrequencies[lo]) * (x - static_cast<float>(k));
    }
    if (band.HasCustomRange())
    {
        // Maps 20 to 20000 Hz linearly to 0 to 1, then on to the custom range: 2018 Hz gives t
        // 0.1, which is 200 Hz in a range of 100 to 1100.
        const float t = std::clamp(f * 5.005005e-5f - 0.001001001f, 0.0f, 1.0f);
        f = band.customLow + (band.customHigh - band.customLow) * t;
    }
    return f;
}

int FrequencyToX(double f, const Axis& axis)
{
    const double span = static_cast<double>(axis.width - axis.left - axis.right);
    const double x = axis.left + span * std::log(f / axis.lowest) / std::log(static_cast<double>(axis.Ratio()));
    // An f of 0 has no finite logarithm and lands on the left margin; the clamp keeps the
    // conversion to int defined.
    return std::isfinite(x) ? static_cast<int>(std::floor(std::clamp(x, -1.0e9, 1.0e9))) : axis.left;
}

float XToFreqValue(const Band& band, int x, const Axis& axis)
{
    const int span = axis.width - axis.left - axis.right;
    if (span <= 0)
        return 0.0f;
    double fx = axis.lowest * std::pow(static_cast<double>(axis.Ratio()), static_cast<double>(x - axis.left) / span);
    // Undoes BandFrequency's custom mapping first, so that the search below works in the table's
    // hertz. HasCustomRange ensures a divisor above 0.
    if (band.HasCustomRange())
        fx = 20.0 + 19980.0 * std::clamp((fx - band.customLow) / (band.customHigh - band.customLow), 0.0, 1.0);
    const int a = FrequencyTableIndex(static_cast<float>(axis.lowest));
    const int b = FrequencyTableIndex(static_cast<float>(axis.highest));
    if (b - a - 1 <= 0)
        return 0.0f;
    // Finds the highest table entry not above fx, then inverts the interpolation: on a 12 to 20000
    // axis, 2018 Hz stops at k 5 and gives (5 + 1 - 1) / 10, or 0.5. Below entry a + 1 the result
    // is 0.
    for (int k = b; k >= a + 1; --k)
    {
        if (k < 0 || k > 10 || kFrequencies[static_cast<std::size_t>(k)] > fx)
            continue;
        if (k == b || k == 10)
            return 1.0f;
        const double t0 = kFrequencies[static_cast<std::size_t>(k)];
        const double t1 = kFrequencies[static_cast<std::size_t>(k + 1)];
        const double value = (k - a - 1 + (fx - t0) / (t1 - t0)) / (b - a - 1);
        return Clamp01(static_cast<float>(value));
    }
    return 0.0f;
}

float GainDb(float value)
{
    // Amplitude is interpolated before the logarithm: 0.75 reads position 13.5, between 5 and 6,
    // and 5.5 is about 14.8 dB. A value of 0.5 hits the entry 1.0 exactly, which SampleCurve's
    // flat test relies on.
    float amplitude = 0.0f;
    if (value >= 1.0f)
        amplitude = 10.0f;
    else if (value < 0.0f || !std::isfinite(value))
        amplitude = 0.1f;
    else
        amplitude = ReadTable(kGains, 18.0f * value);
    return 20.0f * std::log10(amplitude);
}

float TableQ(float value)
{
    if (value >= 1.0f)
        return 20.0f;
    if (value < 0.0f || !std::isfinite(value))
        return 1.0f;
    return ReadTable(kQs, 5.0f * value);
}

float EffectiveQ(float tableQ, const Axis& axis)
{
    // The factor is 1 for an axis of three decades and falls as the axis widens; a ratio of 100
    // gives 2^(1/3), about 1.26.
    return tableQ * std::exp2(1.0f - std::log10(static_cast<float>(axis.Ratio())) / 3.0f);
}

Section DesignSection(const Band& band, const Axis& axis)
{
    const double f = BandFrequency(band, axis);
    const double g = GainDb(band.gainValue);
    // v is at least 1 for boosts and cuts alike. The sign of g decides whether it goes into the
    // numerator or the denominator, which makes a boost and an equal cut inverses of one another.
    const double v = std::pow(10.0, std::fabs(g) / 20.0);
    // The constant is pi / 44100, so k is the bilinear transform's prewarped frequency, at the
    // sample rate Magnitude also uses.
    const double k = std::tan(static_cast<float>(f) * 7.1237927e-5f);
    const double k2 = k * k;
    const double r2 = std::sqrt(2.0), r2v = std::sqrt(2.0 * v);
    Section s;
    switch (band.kind)
    {
    case BandKind::LowShelf:
        if (g > 0.0)
        {
            const double d = 1 + r2v * k + v * k2;
            s = {(1 + r2 * k + k2) / d, 2 * (k2 - 1) / d, (1 - r2 * k + k2) / d, 2 * (v * k2 - 1) / d,
                 (1 - r2v * k + v * k2) / d};
        }
        else
        {
            const double d = 1 + r2 * k + k2;
            s = {(1 + r2v * k + v * k2) / d, 2 * (v * k2 - 1) / d, (1 - r2v * k + v * k2) / d, 2 * (k2 - 1) / d,
                 (1 - r2 * k + k2) / d};
        }
        break;
    case BandKind::Peak:
    {
        const float q = TableQ(band.invertQ ? 1.0f - band.qValue : band.qValue);
        const double qe = EffectiveQ(q, axis);
        if (g > 0.0)
        {
            const double d = 1 + v * k / qe + k2;
            s = {(1 + k / qe + k2) / d, 2 * (k2 - 1) / d, (1 - k / qe + k2) / d, 2 * (k2 - 1) / d,
                 (1 - v * k / qe + k2) / d};
        }
        else
        {
            const double d = 1 + k / qe + k2;
            s = {(1 + v * k / qe + k2) / d, 2 * (k2 - 1) / d, (1 - v * k / qe + k2) / d, 2 * (k2 - 1) / d,
                 (1 - k / qe + k2) / d};
        }
        break;
    }
    case BandKind::HighShelf:
        if (g >= 0.0)
        {
            const double d1 = v + r2v * k + k2;
            const double r2iv = std::sqrt(2.0 / v);
            // d2 equals d1 / v: the denominator terms are divided by v as well, which leaves the
            // filter unchanged and its leading coefficient at 1.
            const double d2 = 1 + r2iv * k + k2 / v;
            s = {(1 + r2 * k + k2) / d1, 2 * (k2 - 1) / d1, (1 - r2 * k + k2) / d1, 2 * (k2 / v - 1) / d2,
                 (1 - r2iv * k + k2 / v) / d2};
        }
        else
        {
            const double d = 1 + r2 * k + k2;
            s = {(v + r2v * k + k2) / d, 2 * (k2 - v) / d, (v - r2v * k + k2) / d, 2 * (k2 - 1) / d,
                 (1 - r2 * k + k2) / d};
        }
        break;
    }
    return s;
}

double Magnitude(const std::vector<Band>& bands, const std::vector<Section>& sections, double f)
{
    const double w = 2.0 * kPi * f / 44100.0;
    const double c = std::cos(w), sn = std::sin(w);
    const double c2 = c * c - sn * sn;
    double m = 1.0;
    for (std::size_t i = 0; i < bands.size() && i < sections.size(); ++i)
    {
        if (!bands[i].on)
            continue;
        const Section& s = sections[i];
        // With c2 as cos 2w and 2 * sn * c as sin 2w, num and den are the lengths of b0 z^2 + b1 z
        // + b2 and z^2 + a1 z + a2 on the unit circle.
        const double num = std::hypot(s.b0 * c2 + s.b1 * c + s.b2, sn * (2 * s.b0 * c + s.b1));
        const double den = std::hypot(c2 + s.a1 * c + s.a2, sn * (2 * c + s.a1));
        m *= den > 0.0 ? num / den : 1.0;
    }
    return m;
}

float ResponseToY(float responseDb, const Axis& axis)
{
    const float plotH = static_cast<float>(axis.PlotHeight());
    const float range = static_cast<float>(axis.gainRange);
    if (range <= 0.0f)
        return static_cast<float>(axis.top) + plotH * 0.5f;
    // With height 220, top and bottom margins of 10 and a range of 20, 0 dB lands on 110 and +10
    // dB on 60.
    const float y = static_cast<float>(axis.height - axis.bottom) - (range + responseDb) * plotH / (2.0f * range);
    if (!std::isfinite(y))
        return static_cast<float>(axis.top) + plotH * 0.5f;
    return std::clamp(y, static_cast<float>(axis.top), static_cast<float>(axis.top) + std::max(plotH, 0.0f));
}

int CurveEndX(const Axis& axis)
{
    const double span = static_cast<double>(axis.width - axis.left - axis.right);
    const double x = axis.left + span * std::log(static_cast<double>(axis.highest) / axis.lowest) /
                                     std::log(static_cast<double>(axis.Ratio()));
    return static_cast<int>(std::floor(x));
}

Curve SampleCurve(const std::vector<Band>& bands, const Axis& axis)
{
    Curve curve;
    std::vector<Section> sections;
    sections.reserve(bands.size());
    // Bands that are off get a section too, because Magnitude pairs bands and sections by index.
    for (const Band& band : bands)
        sections.push_back(DesignSection(band, axis));
    const auto yAt = [&](double f) {
        return ResponseToY(static_cast<float>(ResponseDb(Magnitude(bands, sections, f))), axis);
    };
    curve.startY = yAt(axis.lowest);
    const int span = axis.width - axis.left - axis.right;
    if (span <= 0)
        return curve;
    const double xEnd = CurveEndX(axis);
    const double ratio = axis.Ratio();
    const auto freqAt = [&](int k) { return axis.lowest * std::pow(ratio, static_cast<double>(k) / span); };
    // The low shelf's neutral value always counts; the others only when on.
    bool flat = !bands.empty() && bands[0].gainValue == 0.5f;
    for (std::size_t i = 1; flat && i < bands.size(); ++i)
        flat = !bands[i].on || bands[i].gainValue == 0.5f;
    std::vector<float> raw;
    // At gain 0.5 a section's numerator and denominator are equal, so one evaluation serves the
    // whole curve.
    const float flatY = flat ? yAt(freqAt(1)) : 0.0f;
    // Starts one pixel right of the margin, whose height is startY, and stops short of CurveEndX.
    for (int k = 1; axis.left + k < xEnd - 0.5; ++k)
    {
        curve.xs.push_back(static_cast<float>(axis.left + k));
        raw.push_back(flat ? flatY : yAt(freqAt(k)));
    }
    if (flat)
    {
        curve.ys = raw;
        return curve;
    }
    const int n = static_cast<int>(raw.size());
    curve.ys.resize(raw.size());
    for (int u = 0; u < n; ++u)
    {
        // A five-point mean whose half-width shrinks near the ends: u 0 keeps its own value and u
        // 1 averages three. It reads raw, so smoothed values do not feed later ones.
        const int r = std::min({2, u, n - 1 - u});
        float sum = 0.0f;
        for (int j = u - r; j <= u + r; ++j)
            sum += raw[static_cast<std::size_t>(j)];
        curve.ys[static_cast<std::size_t>(u)] = sum / static_cast<float>(2 * r + 1);
    }
    return curve;
}

std::string FormatValue(double x)
{
    if (!std::isfinite(x))
        return "0";
    // From 1000 up the value is shown in thousands, and further decimals are cut, not rounded:
    // 12761 becomes 12.7K.
    const double y = x >= 1000.0 ? x * 0.001 : x;
    // Tenths counted whole, so 12 stays 12 rather than 12.000000000000002.
    const double r = std::floor(y * 10.0) / 10.0;
    char text[64];
    const bool whole = r == std::floor(r);
    const auto result = std::to_chars(text, text + sizeof text, r, std::chars_format::fixed, whole ? 0 : 1);
    std::string out(text, result.ptr);
    if (x >= 1000.0)
        out += "K";
    return out;
}

}  // namespace Quarvin::JuceQuarvinLib::Effects::ParamEq
