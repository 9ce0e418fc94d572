/*
 * Maps positions through a table of evenly spaced points with linear interpolation, and searches
 * the same table for the way back. The constructor establishes what both directions rely on: a
 * non-empty, strictly increasing list followed by one duplicate of its last value. That is why
 * both methods take the point count as the size minus one.
 */
#include "math/mapping/TablePotardMapping.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace Quarvin::MappingTools {

TablePotardMapping::TablePotardMapping(std::vector<float>&& values)
    : mTable(std::move(values))
{
    values.clear();
    if (mTable.empty())
        throw std::invalid_argument("TablePotardMapping: empty table.");
    // The negated comparison also rejects NaN, which would break the binary search in Unmap.
    for (size_t i = 1; i < mTable.size(); ++i)
        if (!(mTable[i] > mTable[i - 1]))
            throw std::invalid_argument("TablePotardMapping: table is not striclty increasing.");
    // Lets Map read mTable[i + 1] at the last point, where the difference is then 0.
    mTable.push_back(mTable.back());
}

float TablePotardMapping::Map(float x) const
{
    const size_t n = mTable.size() - 1;
    // Outside [0, 1] the position would index past the table: clamp it.
    if (!(x > 0.0f))
        x = 0.0f;
    else if (x > 1.0f)
        x = 1.0f;
    // With points 0, 10, 30 and x = 0.75, t is 1.5 and i is 1, giving 10 + 20 * 0.5 = 20.
    const float t = x * static_cast<float>(n - 1);
    const size_t i = std::min(static_cast<size_t>(t), n - 1);
    return mTable[i] + (mTable[i + 1] - mTable[i]) * (t - static_cast<float>(i));
}

float TablePotardMapping::Unmap(float y) const
{
    const size_t n = mTable.size() - 1;
    const auto first = mTable.begin();
    const size_t j = static_cast<size_t>(std::lower_bound(first, first + static_cast<long>(n), y) - first);
    if (j == 0)
        return 0.0f;
    const size_t k = j - 1;
    const float c = mTable[k];
    const float d = mTable[j];
    // Equal neighbours occur just at the duplicated end, so a y above the last point gives
    // infinity.
    if (d == c)
        return std::numeric_limits<float>::infinity();
    // Adds the fraction within the segment to k over a common denominator. For y = 20 in 0, 10,
    // 30: (10 + 1 * 20) / (20 * 2) = 0.75.
    return (y - c + static_cast<float>(k) * (d - c)) / ((d - c) * static_cast<float>(n - 1));
}

void TablePotardMapping::MapBuffer(float* values, unsigned count) const
{
    // Interpolation needs a gather per lane; the scalar loop is as fast here.
    for (unsigned i = 0; i < count; ++i)
        values[i] = Map(values[i]);
}

PotardMappingVariant TablePotardMapping::MakeVariant()
{
    PotardMappingVariant variant;
    variant.SetCustom(this);
    variant.mMin = GetMinValue();
    variant.mMax = GetMaxValue();
    variant.mPrecision = -1;
    variant.mPrecisionFinetune = -1;
    variant.mFlipped = false;
    return variant;
}

} // namespace Quarvin::MappingTools
