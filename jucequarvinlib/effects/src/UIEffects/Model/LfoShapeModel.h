#pragma once
// The LFO shape screen's curve: six tabulated waveforms, a morph between two
// neighbours of a list, the symmetry warp, the phase shift, a one-pole
// smoothing, and the heights and fill the screen draws.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Effects::Lfo
{

enum class Waveform : int32_t { Sine = 0, Triangle, Square, SampleAndHold, Saw, Ramp };
inline constexpr int kWaveformCount = 6;

// The exact name ("Sine" ... "Ramp"), or -1.
int WaveformFromName(std::string_view name);

using Tables = std::array<std::vector<float>, kWaveformCount>;
Tables BuildTables(int points);

// The phase offset factor a that keeps a morph aligned.
float MorphOffset(Waveform current, Waveform next, float fraction);

struct ShapeInput
{
    float shapePosition = 0;  // Shape value x (list length - 1)
    float symmetry = 0.5f;
    float phase = 0;
    float smoothTime = 0;  // seconds-like value from the Smooth mapping; 0: none
};

struct ShapeResult
{
    std::vector<float> values;  // -1 .. 1 per column
    float sampleAndHoldWeight = 0;
};

// An empty list gives a flat curve.
ShapeResult ComputeShape(const Tables& tables, const std::vector<Waveform>& list, const ShapeInput& input);

// The drawing height of a value s (y up): (s / 2 + 1/2) amplitude + margin.
inline float ValueHeight(float s, float amplitude, float margin) { return (s * 0.5f + 0.5f) * amplitude + margin; }

}  // namespace Quarvin::JuceQuarvinLib::Effects::Lfo
