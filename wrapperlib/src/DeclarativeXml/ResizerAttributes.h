#pragma once
// What a window resizer button changes the root view's size by: its
// "width-resize" and "height-resize" attributes (unscaled pixels; the
// element's own, else its predefined style's; expressions and constants
// allowed; 0 when absent).

#include "DeclarativeXml/SShared.h"
#include "xml_tools.h"

#include <cstdint>
#include <utility>

namespace Quarvin::JuceQuarvinLib
{

struct ResizerAttributes
{
    int32_t mWidthChange = 0;
    int32_t mHeightChange = 0;

    // Width first. Throws CException for a text that does not evaluate or a
    // value outside 32 bits.
    static std::pair<int32_t, int32_t> ReadAttributes(const xml_tools::Node* node, const SShared& shared);
};

} // namespace Quarvin::JuceQuarvinLib
