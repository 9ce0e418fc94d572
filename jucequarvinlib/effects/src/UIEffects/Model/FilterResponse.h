#pragma once
// The filter screens' responses in dB: a comb (feed-forward or feedback) and
// a multimode filter of second-order sections, with its fourteen types.

#include <cstdint>
#include <string_view>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Effects::Filters
{

enum class Family : int32_t { LowPass = 0, HighPass = 1, BandPass = 2, Notch = 3 };

struct MultiModeState
{
    int32_t type = 1;  // eLP12
    int32_t family = 0;
    int32_t slope = 0;  // 0: 12, 1: 24, 2: 36 dB per octave
};

// The type's index by its "mode" name ("eLP6" ... "eNotch36"), or -1.
int32_t TypeFromName(std::string_view name);
// A Type parameter's index: the family and slope follow it.
void ApplyType(MultiModeState& state, int32_t type);

// Q of a resonance position p: 0.1 + 14.9 (e^(5p) - 1) / (e^5 - 1).
float QFromPosition(float p);

void CombResponse(float combHz, float gain, bool feedForward, const std::vector<float>& freqs,
                  std::vector<float>& out);
void MultiModeResponse(const MultiModeState& state, float cutoff, float q, const std::vector<float>& freqs,
                       std::vector<float>& out);

// The screen's columns: 2 per pixel, entry i = 20 x 1000^(i / N) Hz.
std::vector<float> SampleFrequencies(int units);

}  // namespace Quarvin::JuceQuarvinLib::Effects::Filters
