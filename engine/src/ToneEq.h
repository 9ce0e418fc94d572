#pragma once
// The tone EQ of the effects chain: five bands (low shelf, three peaks, high
// shelf) read from normalised values through the same fixed tables as the
// parametric EQ screen, so the sound follows the curve it draws. The screen
// draws the inverse of its sections; the sound runs the inverse of them too,
// which is the drawn response.
// Audio thread: nothing here allocates, locks or throws.

#include <algorithm>
#include <cmath>

namespace Solvane::Engine::Tone
{

inline constexpr int kBands = 5;
inline constexpr float kFrequencies[11] = {20.f,      130.105f,  319.81f,   661.677f,   1204.197f, 2018.f,
                                           3242.058f, 5129.896f, 8095.801f, 12761.026f, 20000.f};
inline constexpr float kGains[19] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.f,
                                     2.f,  3.f,  4.f,  5.f,  6.f,  7.f,  8.f,  9.f,  10.f};
inline constexpr float kQs[6] = {1.f, 2.f, 4.f, 8.f, 16.f, 20.f};
// 2^(1 - log10(20000 / 12) / 3), the screen's axis from 12 Hz.
inline const float kQFactor = std::exp2(1.f - std::log10(1666.f) / 3.f);

template <int N>
float ReadTable(const float (&table)[N], float position) noexcept
{
    const int k = int(position);
    if (k >= N - 1) return table[N - 1];
    return table[k] + (table[k + 1] - table[k]) * (position - float(k));
}

// Hz of a frequency value on the screen's axis (12 Hz .. 20 kHz).
inline float Frequency(float v) noexcept
{
    if (!(v < 1.f)) return 20000.f;
    if (!(v >= 0.f)) return kFrequencies[0];
    const float x = 10.f * v;
    const int k = int(x);
    return kFrequencies[k] + (kFrequencies[std::min(k + 1, 10)] - kFrequencies[k]) * (x - float(k));
}
inline float GainDb(float v) noexcept
{
    if (!(v < 1.f)) return 20.f;
    if (!(v >= 0.f)) return -20.f;
    return 20.f * std::log10(ReadTable(kGains, 18.f * v));
}
inline float TableQ(float v) noexcept
{
    if (!(v < 1.f)) return 20.f;
    if (!(v >= 0.f)) return 1.f;
    return ReadTable(kQs, 5.f * v);
}

enum class Kind { LowShelf, Peak, HighShelf };

// b0 + b1 z^-1 + b2 z^-2 over 1 + a1 z^-1 + a2 z^-2, as the screen designs it.
struct Section
{
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
};

inline Section Design(Kind kind, float freq, float gain, float q, double sampleRate) noexcept
{
    const double f = std::min<double>(Frequency(freq), 0.45 * sampleRate);
    const double g = GainDb(gain);
    const double v = std::pow(10.0, std::fabs(g) / 20.0);
    const double k = std::tan(3.141592653589793 * f / sampleRate), k2 = k * k;
    const double r2 = std::sqrt(2.0), r2v = std::sqrt(2.0 * v);
    switch (kind)
    {
    case Kind::LowShelf:
        if (g > 0.0)
        {
            const double d = 1 + r2v * k + v * k2;
            return {(1 + r2 * k + k2) / d, 2 * (k2 - 1) / d, (1 - r2 * k + k2) / d, 2 * (v * k2 - 1) / d,
                    (1 - r2v * k + v * k2) / d};
        }
        else
        {
            const double d = 1 + r2 * k + k2;
            return {(1 + r2v * k + v * k2) / d, 2 * (v * k2 - 1) / d, (1 - r2v * k + v * k2) / d, 2 * (k2 - 1) / d,
                    (1 - r2 * k + k2) / d};
        }
    case Kind::Peak:
    {
        const double qe = double(TableQ(q)) * kQFactor;
        if (g > 0.0)
        {
            const double d = 1 + v * k / qe + k2;
            return {(1 + k / qe + k2) / d, 2 * (k2 - 1) / d, (1 - k / qe + k2) / d, 2 * (k2 - 1) / d,
                    (1 - v * k / qe + k2) / d};
        }
        const double d = 1 + k / qe + k2;
        return {(1 + v * k / qe + k2) / d, 2 * (k2 - 1) / d, (1 - v * k / qe + k2) / d, 2 * (k2 - 1) / d,
                (1 - k / qe + k2) / d};
    }
    case Kind::HighShelf:
        if (g >= 0.0)
        {
            const double d1 = v + r2v * k + k2, r2iv = std::sqrt(2.0 / v), d2 = 1 + r2iv * k + k2 / v;
            return {(1 + r2 * k + k2) / d1, 2 * (k2 - 1) / d1, (1 - r2 * k + k2) / d1, 2 * (k2 / v - 1) / d2,
                    (1 - r2iv * k + k2 / v) / d2};
        }
        else
        {
            const double d = 1 + r2 * k + k2;
            return {(v + r2v * k + k2) / d, 2 * (k2 - v) / d, (v - r2v * k + k2) / d, 2 * (k2 - 1) / d,
                    (1 - r2 * k + k2) / d};
        }
    }
    return {};
}

}  // namespace Solvane::Engine::Tone
