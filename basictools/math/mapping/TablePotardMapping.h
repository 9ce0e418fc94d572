#pragma once

#include "math/mapping/PotardMapping.h"

#include <vector>

namespace Quarvin::MappingTools {

// Interpolates in a strictly increasing list of plain values.
class TablePotardMapping final : public IPotardMappingCustom
{
public:
    // Takes the list over; throws std::invalid_argument when it is empty or
    // not strictly increasing.
    explicit TablePotardMapping(std::vector<float>&& values);

    float Map(float x) const override;
    float Unmap(float y) const override;
    void MapBuffer(float* values, unsigned count) const override;
    bool IsNonLinearScale() const override { return true; }
    float GetMinValue() const override { return mTable.front(); }
    float GetMaxValue() const override { return mTable.back(); }

    // A variant pointing at this table (not owning it), with the table's range.
    PotardMappingVariant MakeVariant();

    // The given values plus one copy of the last.
    std::vector<float> mTable;
};

} // namespace Quarvin::MappingTools
