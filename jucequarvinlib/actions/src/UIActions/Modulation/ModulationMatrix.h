#pragma once
// The arithmetic of a modulation matrix kept in parameter blocks: S sources
// by D destinations, the S cells of destination 0 first. No GUI types.

#include <cstdint>
#include <optional>

namespace Quarvin::JuceQuarvinLib::Modulation
{

struct Cell
{
    uint64_t src = 0;
    uint64_t dest = 0;
};

// The id of cell (src, dest) of a block starting at firstId; -1 for an
// absent block (firstId -1) or an index out of range (logged).
int64_t CellParamId(int64_t firstId, uint64_t src, uint64_t dest, uint64_t nbSrcs, uint64_t nbDests);

// The cell an id of the block stands for; nothing when outside it. Wide
// arithmetic so that ids with the top bit set do not wrap.
std::optional<Cell> CellOfParamId(int64_t paramId, int64_t firstId, uint64_t nbSrcs, uint64_t nbDests);

// The selection a discrete parameter designates: value 0 is none (-1),
// step k is entry k - 1; the step is clamped to count - 1.
int64_t SelectionOf(float value, int32_t count);

// The normalised value that selects entry index of a parameter with count
// discrete values (0 when count is 1 or less).
float SelectionValue(uint64_t index, int32_t count);

}  // namespace Quarvin::JuceQuarvinLib::Modulation
