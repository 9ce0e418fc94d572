#pragma once
// Oscillator 1's sine wave as an organ: eight drawbars weigh the first
// eight harmonics. With only the first drawbar out the sine is unchanged.
// Audio thread: no allocation.

#include <algorithm>
#include <cmath>

namespace Solvane::Engine
{

inline constexpr int kDrawbarCount = 8;

struct DrawbarMix
{
    float mWeights[kDrawbarCount];
    // Keeps the sum of the drawbars within full scale.
    float mScale = 1.f;

    static DrawbarMix From(const float* plain) noexcept
    {
        DrawbarMix mix;
        float sum = 0.f;
        for (int h = 0; h < kDrawbarCount; ++h)
        {
            mix.mWeights[h] = std::clamp(plain[h], 0.f, 1.f);
            sum += mix.mWeights[h];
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
        for (int h = 0; h < kDrawbarCount; ++h)
        {
            const double harmonic = double(h + 1);
            if (mWeights[h] <= 0.f || harmonic * dt >= 0.5) continue;
            s += mWeights[h] * float(std::sin(kTwoPi * harmonic * phase));
        }
        return s * mScale;
    }
};

} // namespace Solvane::Engine
