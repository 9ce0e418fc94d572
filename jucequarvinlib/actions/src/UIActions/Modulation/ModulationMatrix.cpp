/*
 * Converts source and destination pairs to parameter ids and back, and normalised values to
 * selections and back. The functions keep no state. CellParamId and CellOfParamId undo each other
 * only when given the same first id and dimensions.
 */
#include "UIActions/Modulation/ModulationMatrix.h"

#include "CLog.h"

#include <cmath>
#include <limits>

namespace Quarvin::JuceQuarvinLib::Modulation
{

int64_t CellParamId(int64_t firstId, uint64_t src, uint64_t dest, uint64_t nbSrcs, uint64_t nbDests)
{
    if (src >= nbSrcs)
    {
        CLog::Log("param", CLog::kError, "ModulationManager: out of range src index.");
        return -1;
    }
    if (dest >= nbDests)
    {
        CLog::Log("param", CLog::kError, "ModulationManager: out of range dest index.");
        return -1;
    }
    if (firstId < 0)
        return -1;
    return firstId + static_cast<int64_t>(nbSrcs * dest + src);
}

std::optional<Cell> CellOfParamId(int64_t paramId, int64_t firstId, uint64_t nbSrcs, uint64_t nbDests)
{
    if (firstId < 0 || nbSrcs == 0 || paramId < firstId)
        return std::nullopt;
    const auto offset = static_cast<uint64_t>(paramId - firstId);
    if (offset >= nbSrcs * nbDests)
        return std::nullopt;
    return Cell{offset % nbSrcs, offset / nbSrcs};
}

int64_t SelectionOf(float value, int32_t count)
{
    if (count < 1)
        return -1;
    const double product = static_cast<double>(value) * count;
    int64_t step = std::numeric_limits<int32_t>::min();
    // Casting NaN or an out-of-range double to an integer is undefined, so such values keep the
    // minimum step and end as -1.
    if (std::isfinite(product) && product >= std::numeric_limits<int32_t>::min() &&
        product <= std::numeric_limits<int32_t>::max())
        step = static_cast<int64_t>(product);
    // Value 1 with count 5 gives step 5, clamped to 4, hence entry 3.
    if (step > count - 1)
        step = count - 1;
    return step >= 1 ? step - 1 : -1;
}

float SelectionValue(uint64_t index, int32_t count)
{
    if (count <= 1)
        return 0.0f;
    // Index counts the none step: with count 5, index 1 gives 0.25, which SelectionOf reads as
    // entry 0.
    return static_cast<float>(static_cast<double>(index) / static_cast<double>(count - 1));
}

}  // namespace Quarvin::JuceQuarvinLib::Modulation
