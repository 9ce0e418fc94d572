/*
 * Turns hexadecimal text into a 32-bit colour; a longer number keeps its low 32 bits, so
 * "1FF000000" gives 0xFF000000.
 */
#include "Drawables/HexColourText.h"

#include <cerrno>
#include <cstdlib>

namespace Quarvin::JuceQuarvinLib
{

uint32_t ParseHexColourText(const std::string& text)
{
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 16);
    if (end == text.c_str() || errno == ERANGE)
        return kUnreadableColourText;
    return static_cast<uint32_t>(value & 0xFFFFFFFFull);
}

}  // namespace Quarvin::JuceQuarvinLib
