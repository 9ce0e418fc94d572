/*
 * Turns UTF-8 text into the form the search compares. Valid text goes straight through FoldValid,
 * while malformed text is first repaired into a copy, because FoldValid decodes without checks.
 * ASCII bytes are handled one at a time; longer sequences are decoded, folded by range and encoded
 * again.
 */
#include "PresetDB/SearchFold.h"

#include <utf8.h>

#include <algorithm>
#include <iterator>

namespace Quarvin::JuceQuarvinLib
{
namespace
{
constexpr char32_t kSharpS = 0xDF;
constexpr char32_t kCapitalSharpS = 0x1E9E;

// Upper case letters whose lower case follows them (even or odd first).
constexpr bool PairedUpper(char32_t c, char32_t first, char32_t last)
{
    // With first at 0x139, 0x13B lies 2 further on and counts as upper case, while 0x13C lies 3
    // further on and does not.
    return c >= first && c <= last && (c - first) % 2 == 0;
}

// One code point's simple case fold; sharp s is handled by the caller.
char32_t FoldCodePoint(char32_t c)
{
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c + 32 : c;
    // 0xD7 is the multiplication sign amid the capitals; 0xC9 becomes 0xE9.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 32;
    if (c < 0x100)
        return c;
    if (c == 0x130)
        return 'i';
    if (c == 0x17F)
        return 's';
    if (c == 0x178)
        return 0xFF;
    if (PairedUpper(c, 0x100, 0x12E) || PairedUpper(c, 0x132, 0x136) || PairedUpper(c, 0x139, 0x147) ||
        PairedUpper(c, 0x14A, 0x176) || PairedUpper(c, 0x179, 0x17D))
        return c + 1;
    // Greek
    if (c == 0x386)
        return 0x3AC;
    if (c >= 0x388 && c <= 0x38A)
        return c + 37;
    if (c == 0x38C)
        return 0x3CC;
    if (c == 0x38E || c == 0x38F)
        return c + 63;
    // 0x3A2 is unassigned, hence the gap.
    if ((c >= 0x391 && c <= 0x3A1) || (c >= 0x3A3 && c <= 0x3AB))
        return c + 32;
    // Final sigma folds to the ordinary one, so its place in a word does not matter.
    if (c == 0x3C2)
        return 0x3C3;
    // Cyrillic
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    if (c >= 0x410 && c <= 0x42F)
        return c + 32;
    if (PairedUpper(c, 0x460, 0x480) || PairedUpper(c, 0x48A, 0x4BE) || PairedUpper(c, 0x4D0, 0x52E))
        return c + 1;
    // Latin Extended Additional
    if (PairedUpper(c, 0x1E00, 0x1E94) || PairedUpper(c, 0x1EA0, 0x1EFE))
        return c + 1;
    if (c == 0x212A) // Kelvin sign
        return 'k';
    if (c == 0x212B) // Angstrom sign
        return 0xE5;
    if (c >= 0xFF21 && c <= 0xFF3A)
        return c + 32;
    return c;
}

template <class Iterator>
void FoldValid(Iterator begin, Iterator end, std::string& out)
{
    auto sink = std::back_inserter(out);
    for (Iterator it = begin; it != end;)
    {
        // Unsigned, so that bytes from 0x80 up do not compare as negative.
        const auto byte = static_cast<unsigned char>(*it);
        if (byte < 0x80)
        {
            ++it;
            if (byte != ' ' && byte != 0)
                out += static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + 32 : byte);
            continue;
        }
        const auto c = static_cast<char32_t>(utf8::unchecked::next(it));
        if (c == kSharpS || c == kCapitalSharpS)
            out += "ss";
        else
            utf8::unchecked::append(FoldCodePoint(c), sink);
    }
}
} // namespace

void FoldForSearch(std::string_view text, std::string& out)
{
    // The text must not view out itself, which is emptied before the text is read. Folding valid
    // text never lengthens it, so one reservation is enough.
    out.clear();
    out.reserve(text.size());
    if (utf8::find_invalid(text.begin(), text.end()) == text.end())
    {
        FoldValid(text.begin(), text.end(), out);
        return;
    }
    std::string repaired;
    utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(repaired));
    FoldValid(repaired.cbegin(), repaired.cend(), out);
}

std::string FoldForSearch(std::string_view text)
{
    std::string out;
    FoldForSearch(text, out);
    return out;
}

} // namespace Quarvin::JuceQuarvinLib
