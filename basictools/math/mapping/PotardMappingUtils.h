#pragma once

#include "math/mapping/PotardMapping.h"

#include <string>

namespace Quarvin::MappingTools {

// Builds a variant from a mapping tag "Type" or "Type(order[,center])".
// Throws CException for an unknown type word or malformed arguments.
PotardMappingVariant ParseMappingTag(const std::string& tag, int precision, float min, float max);

// Reads the order and centre of a tag (1 and 0.5 when absent); throws CException
// when they are not numbers.
void ParseMappingArguments(const std::string& tag, float& order, float& center);

} // namespace Quarvin::MappingTools
