#pragma once
// Colour texts that slots receive: hexadecimal ARGB read the way the C
// library reads an unsigned number in base 16 (leading blanks, an optional
// "0x", digits up to the first other character). Text that does not begin
// with a number, or a number past 64 bits, gives transparent white.

#include <cstdint>
#include <string>

namespace Quarvin::JuceQuarvinLib
{

constexpr uint32_t kUnreadableColourText = 0x00FFFFFFu;

uint32_t ParseHexColourText(const std::string& text);

}  // namespace Quarvin::JuceQuarvinLib
