#pragma once
// How a cable input's discrete parameter says where it is plugged, and the
// "_"-separated index lists of the connection menus.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Effects::Cables
{

// clamp(trunc(value x items), 0, items - 1) in single precision; 0 below one item.
int ValueIndex(float value, int items);
// The normalized value that writes index: index / (items - 1), 0 for one item.
float IndexToValue(int index, int items);
// Plugged into output valueIndex when above the none index.
inline bool IsPlugged(int valueIndex, int noneIndex) { return valueIndex > noneIndex; }
// An output position that has a socket table entry: refused outside it.
inline bool IsOutputPosition(int position, int outputs) { return position >= 0 && position < outputs; }

// "1__2" and "_1_2_" both list 1 and 2; a part that does not start with a
// digit (after an optional sign) gives nothing.
std::optional<std::vector<int>> ParseDisplayOrder(std::string_view text);

}  // namespace Quarvin::JuceQuarvinLib::Effects::Cables
