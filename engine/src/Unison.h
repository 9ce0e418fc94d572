#pragma once
// Unison: one note sounds on several voices, detuned symmetrically around the
// note and each quieter so that the sum keeps its level.

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Solvane::Engine
{

// Voices per note of each "unison_voices" item.
inline constexpr int kUnisonCounts[] = {1, 2, 4, 8};
inline constexpr float kUnisonSpreadSemitones = 0.24f;

// Voices a note takes: 1 when unison is off; the item is clamped to the list.
inline int UnisonCount(bool on, float item)
{
    if (!on || !(item >= 0.f))
        return 1;
    const int index = std::clamp(int(item), 0, int(std::size(kUnisonCounts)) - 1);
    return kUnisonCounts[index];
}

// Detune in semitones of voice i of count, from -spread/2 to +spread/2.
inline float UnisonDetune(int i, int count)
{
    if (count <= 1)
        return 0.f;
    return kUnisonSpreadSemitones * (float(i) / float(count - 1) - 0.5f);
}

inline float UnisonGain(int count)
{
    return 1.f / std::sqrt(float(std::max(count, 1)));
}

} // namespace Solvane::Engine
