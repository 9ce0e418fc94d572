#pragma once
// Attribute reading of the dispatchers and copiers: leading decimal integers
// and "1" flags, as their elements define them.

#include "DeclarativeXml/SShared.h"
#include "xml_tools.h"

#include <cstdint>
#include <string_view>

namespace Quarvin::JuceQuarvinLib::Actions
{

// The attribute's text (constants replaced) read as a leading decimal
// integer, clamped to 32 bits; fallback when absent.
int32_t LeadingIntAttribute(const xml_tools::Node* node, std::string_view name, const SShared& shared,
                            int32_t fallback);
// Set only when the attribute reads as the integer 1.
bool OneFlag(const xml_tools::Node* node, std::string_view name, const SShared& shared);

}  // namespace Quarvin::JuceQuarvinLib::Actions
