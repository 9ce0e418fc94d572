/*
 * Turns attribute text into a clamped 32-bit integer and builds the flag test on top of it, with 0
 * as fallback so that a missing attribute counts as unset.
 */
#include "UIActions/ActionAttributes.h"

#include "actions/ActionXml.h"

#include <algorithm>

namespace Quarvin::JuceQuarvinLib::Actions
{

int32_t LeadingIntAttribute(const xml_tools::Node* node, std::string_view name, const SShared& shared,
                            int32_t fallback)
{
    const auto text = WrapperLib::ActionXml::Text(node, name, shared);
    if (!text)
        return fallback;
    // Clamped while still 64 bits wide, so 3000000000 becomes 2147483647 instead of wrapping.
    return static_cast<int32_t>(
        std::clamp<long long>(WrapperLib::ActionXml::LeadingInteger(*text), INT32_MIN, INT32_MAX));
}

bool OneFlag(const xml_tools::Node* node, std::string_view name, const SShared& shared)
{
    return LeadingIntAttribute(node, name, shared, 0) == 1;
}

}  // namespace Quarvin::JuceQuarvinLib::Actions
