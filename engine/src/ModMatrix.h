#pragma once
// What the modulation matrix adds to a voice at control rate: the LFO
// (-1..1) and the note's velocity (0..1) scaled by the six amounts (-1..1).

#include "EngineParameters.h"

#include <algorithm>

namespace Solvane::Engine
{

struct ModMatrixOffsets
{
    float semitones = 0.f;
    float octaves = 0.f;
    float gain = 1.f;
};

// Full amounts reach an octave of pitch, three octaves of cutoff and a
// gain from silence to double.
inline ModMatrixOffsets ModMatrix(const float* plain, float lfo, float velocity) noexcept
{
    ModMatrixOffsets out;
    out.semitones = 12.f * (plain[kModPitchLfo] * lfo + plain[kModPitchVel] * velocity);
    out.octaves = 3.f * (plain[kModCutoffLfo] * lfo + plain[kModCutoffVel] * velocity);
    out.gain = std::clamp((1.f + plain[kModAmpLfo] * lfo) * (1.f + plain[kModAmpVel] * (velocity - 1.f)), 0.f, 2.f);
    return out;
}

} // namespace Solvane::Engine
