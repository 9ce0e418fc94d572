/*
 * Checks the range of the inverse mapping and prepares the reciprocals of its limits for Map and
 * Unmap.
 */
#include "math/mapping/InversePotardMapping.h"

#include "CException.h"

namespace Quarvin::MappingTools {

namespace {
constexpr const char* kInverseMappingFile = "basictools/math/mapping/InversePotardMapping";
}

InversePotardMapping::InversePotardMapping(float minValue, float maxValue)
    : mMinValue(minValue), mInvMaxValue(0.0f), mMaxValue(maxValue), mInvMinValue(0.0f)
{
    // The reciprocal must stay finite over the whole range.
    const bool positive = minValue > 0.0f && maxValue > 0.0f;
    const bool negative = minValue < 0.0f && maxValue < 0.0f;
    // A NaN limit fails both sign tests, so it is refused here too.
    if (!positive && !negative)
        throw CException("Inverse Mapping range should not cross 0 value", kInverseMappingFile, __LINE__);
    // Equal limits are refused as well, because Map divides by their difference.
    if (!(maxValue > minValue))
        throw CException("Max value must be bigger than min value", kInverseMappingFile, __LINE__);
    mInvMaxValue = 1.0f / maxValue;
    mInvMinValue = 1.0f / minValue;
}

} // namespace Quarvin::MappingTools
