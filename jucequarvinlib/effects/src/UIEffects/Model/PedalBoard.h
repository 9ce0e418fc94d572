#pragma once
// The pedal board's rules: an effect sits in at most one slot, the chain is
// the pedal (when on) and the occupied slots, and the cables shown join the
// chain's positions from the board's input to its output.

#include <cstdint>
#include <utility>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Effects::Pedals
{

// Slots (other than changed) holding the same effect index as changed: they
// become empty.
std::vector<std::size_t> SlotsToClear(const std::vector<int32_t>& slots, std::size_t changed);
// Position 0 when the pedal index is not 0, then slot j + 1 for each slot j
// that is not empty.
std::vector<int32_t> Chain(int32_t pedal, const std::vector<int32_t>& slots);

struct Cables
{
    int32_t in = -1;  // position whose in cable shows
    std::vector<std::pair<int32_t, int32_t>> links;  // (from position, index in its link list)
    int32_t out = -1;
    int32_t directOut = -1;
    bool noStomp = false;
    bool noStompDirect = false;
};
// routing: the routing parameter's index (not 0: through the out cables).
Cables CablesFor(const std::vector<int32_t>& chain, int32_t routing);

// Where slot i's effect sits: trunc((i + 1) x fraction x width) + 10.
int32_t EffectX(std::size_t slot, float fraction, int32_t width);

}  // namespace Quarvin::JuceQuarvinLib::Effects::Pedals
