#pragma once
// The LFO's built-in waves as the shape screen draws them: the screen's
// column at x shows the output at phase x, so the dot it puts at the
// reported phase and value sits on the curve.

#include <cmath>

namespace Solvane::Engine
{

enum class LfoWave : int { Sine = 0, Triangle, Square, SampleAndHold };

// The phase within the wave's tables once shifted by the offset and bent by
// the symmetry (the rising half takes `symmetry` of the period).
inline float LfoTablePhase(float phase, float offset, float symmetry) noexcept
{
    symmetry = std::isfinite(symmetry) ? (symmetry < 0.f ? 0.f : (symmetry > 1.f ? 1.f : symmetry)) : 0.5f;
    float p = phase + (std::isfinite(offset) ? offset : 0.f) + 0.5f * symmetry;
    p -= std::floor(p);
    if (!(p >= 0.f && p < 1.f)) p = 0.f;
    if (p < symmetry) return p * 0.5f / symmetry;
    return symmetry < 1.f ? 0.5f + (p - symmetry) * 0.5f / (1.f - symmetry) : 0.5f;
}

// -1..1; the sample-and-hold wave plays `held`.
inline float LfoWaveValue(LfoWave wave, float q, float held) noexcept
{
    constexpr float kTwoPi = 6.28318531f;
    switch (wave)
    {
    case LfoWave::Sine: return std::sin(kTwoPi * (q - 0.25f));
    case LfoWave::Triangle: return q <= 0.5f ? 4.f * q - 1.f : 3.f - 4.f * q;
    case LfoWave::Square: return q <= 0.5f ? 1.f : -1.f;
    case LfoWave::SampleAndHold: break;
    }
    return held;
}

} // namespace Solvane::Engine
