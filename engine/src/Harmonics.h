#pragma once
// Oscillator 2's sine wave as an additive tone: sixteen levels weigh the
// first sixteen harmonics. With only the first level up (the default) the
// sine is unchanged. Levels arrive normalized (0..1) as their own
// parameters, listed after the key zone's.
// Audio thread: no allocation.

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Solvane::Engine
{

inline constexpr uint32_t kHarmonicCount = 16;

struct HarmonicParamRange
{
    const char* mName;
};

inline constexpr HarmonicParamRange kHarmonicParamRanges[kHarmonicCount] = {
    {"harm_1"},  {"harm_2"},  {"harm_3"},  {"harm_4"},  {"harm_5"},  {"harm_6"},  {"harm_7"},  {"harm_8"},
    {"harm_9"},  {"harm_10"}, {"harm_11"}, {"harm_12"}, {"harm_13"}, {"harm_14"}, {"harm_15"}, {"harm_16"},
};

// The solo harmonic as a normalized list value of kHarmonicCount + 1 items
// (0: none); anything that is not a number is none.
inline uint32_t HarmonicSoloFrom(float normalized) noexcept
{
    if (!std::isfinite(normalized)) return 0;
    const float clamped = std::clamp(normalized, 0.f, 1.f);
    return uint32_t(std::lround(clamped * float(kHarmonicCount)));
}

struct HarmonicMix
{
    float mLevels[kHarmonicCount];
    // Keeps the sum of the levels within full scale.
    float mScale = 1.f;

    // With a solo harmonic (1..16) only that one sounds, at full level.
    static HarmonicMix From(const float* levels, uint32_t solo = 0) noexcept
    {
        HarmonicMix mix;
        float sum = 0.f;
        for (uint32_t h = 0; h < kHarmonicCount; ++h)
        {
            if (solo >= 1 && solo <= kHarmonicCount)
                mix.mLevels[h] = h + 1 == solo ? 1.f : 0.f;
            else
                mix.mLevels[h] = std::isfinite(levels[h]) ? std::clamp(levels[h], 0.f, 1.f) : 0.f;
            sum += mix.mLevels[h];
        }
        mix.mScale = 1.f / std::max(1.f, sum);
        return mix;
    }

    // One sample at phase (0..1) for a phase step dt; harmonics at or above
    // half the sample rate are left out.
    float Sample(double phase, double dt) const noexcept
    {
        constexpr double kTwoPi = 6.283185307179586;
        float s = 0.f;
        for (uint32_t h = 0; h < kHarmonicCount; ++h)
        {
            const double harmonic = double(h + 1);
            if (mLevels[h] <= 0.f || harmonic * dt >= 0.5) continue;
            s += mLevels[h] * float(std::sin(kTwoPi * harmonic * phase));
        }
        return s * mScale;
    }
};

} // namespace Solvane::Engine
