#pragma once
// A parameter's value as its own display writes it (the message line and the
// edit history), apart from the host's text.

#include "math/mapping/PotardMapping.h"

#include <string>

namespace Quarvin::WrapperLib
{

// The text of a value under a time unit ("s-ms", "ms-s", with "prec-P-Q"),
// or nothing when the unit is not one of them.
bool FormatTimeUnit(const std::string& unit, const std::string& valueText, std::string& out);

// A normalized value in its mapping's units and precision, followed by the
// unit (a time unit reads in s or ms).
std::string MappedValueText(const MappingTools::PotardMappingVariant& mapping, const std::string& unit,
                            float normalized);

}  // namespace Quarvin::WrapperLib
