/*
 * Shared lookups for the actions, and the conversion between normalized values and list items.
 */
#include "actions/IActionHost.h"

#include "Params/ParameterDescriptors.h"

#include <cmath>
#include <stdexcept>

namespace Quarvin::WrapperLib
{

BaseParameter& IActionHost::GetParamOrThrow(uint32_t id)
{
    if (BaseParameter* parameter = GetParam(id))
        return *parameter;
    throw std::out_of_range("ParamInterface " + std::to_string(id) + " not found");
}

float IActionHost::GetFloatOr(uint32_t id, float fallback)
{
    BaseParameter* parameter = GetParam(id);
    return parameter ? parameter->GetValue().GetFloat() : fallback;
}

uint32_t ItemIndexOf(float value, uint32_t count)
{
    // Written as a negation so that NaN ends here as well as zero and negative values.
    if (count < 1 || !(value > 0.f))
        return 0;
    const double scaled = std::trunc(static_cast<double>(value) * count);
    // A value of 1.0 scales to count itself, and infinity beyond it; both become the last item.
    if (!(scaled < static_cast<double>(count)))
        return count - 1;
    return static_cast<uint32_t>(scaled);
}

float NormalizedOfItem(uint32_t index, uint32_t count)
{
    // Spreads the items from 0 to 1: item 2 of 5 gives 0.5, which ItemIndexOf turns back into 2.
    return count > 1 ? static_cast<float>(index) / static_cast<float>(count - 1) : 0.f;
}

bool IsFloatDescriptor(const ParamDescriptor& descriptor)
{
    return descriptor.mDefaultValue.IsFloat();
}

bool IsDiscreteDescriptor(const ParamDescriptor& descriptor)
{
    return descriptor.mIsList;
}

} // namespace Quarvin::WrapperLib
