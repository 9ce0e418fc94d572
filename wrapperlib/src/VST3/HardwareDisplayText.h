#pragma once
// Texts for the 16-character, two-line display of a hardware controller.

#include "Preset/IPresetBrowser.h"

#include <cstddef>
#include <string>

namespace Quarvin::WrapperLib
{

inline constexpr std::size_t kDisplayLineWidth = 16;

// Upper line (between "<" and ">" with brackets), a line end, then the lower
// line, "*" before it when the preset is modified. Each line 16 wide and
// centred; a UTF-8 sequence is never cut.
std::string FormatTwoLineDisplayText(const JuceQuarvinLib::TwoLineDisplay& lines, bool brackets);

}  // namespace Quarvin::WrapperLib
