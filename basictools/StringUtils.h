#pragma once

#include "CLog.h"

#include <array>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace stlutils
{

// Joins the strings of [first, last) with the separator between them.
// Throws std::invalid_argument when last lies before first.
template <typename Iterator>
std::string join(const std::string& separator, Iterator first, Iterator last)
{
    if (first == last)
        return {};
    using Category = typename std::iterator_traits<Iterator>::iterator_category;
    if constexpr (std::is_base_of_v<std::random_access_iterator_tag, Category>)
    {
        if (last < first)
            throw std::invalid_argument("stlutils::join : end must be reachable from begin");
    }
    const auto count = std::distance(first, last);
    std::size_t total = separator.size() * std::size_t(count - 1);
    for (Iterator it = first; it != last; ++it)
        total += it->size();
    std::string result;
    result.reserve(total);
    result += *first;
    for (Iterator it = std::next(first); it != last; ++it)
    {
        result += separator;
        result += *it;
    }
    return result;
}

template <typename Iterator>
std::string join(const char* separator, Iterator first, Iterator last)
{
    return join(std::string(separator ? separator : ""), first, last);
}

}  // namespace stlutils

namespace Quarvin
{

// "C-2" .. "G8", sharps only.
const std::array<std::string, 128>& MidiNoteNames();
inline const std::array<std::string, 128>& kMidiNoteNames = MidiNoteNames();

// What users may type into name fields; a few fields also take the extra set.
inline constexpr char kNameCharacters[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'";
inline constexpr char kExtraNameCharacters[] = ",;:!?=<>#/\\\"";

std::string GetMidiNoteName(unsigned int note);

float MidiToNormalized(int value);
uint8_t NormalizedToMidi7(float x);
uint16_t NormalizedToMidi14(float x);

// "%X": upper case, no prefix, negative values as 32-bit two's complement.
std::string ToHexString(int value);

void LogInfo(const char* category, const char* text);
void LogNotice(const char* category, const char* text);
void LogWarning(const char* category, const char* text);
void LogError(const char* category, const char* text);

}  // namespace Quarvin

namespace Quarvin
{

// Appends pieces of text to parts (never clears it), at most maxCount.
// Character-set mode (wholeSeparator false): every byte of separators splits;
// no empty pieces. Whole-separator mode: separators is one string; a leading
// occurrence is skipped, adjacent or trailing ones give empty pieces, and
// empty text gives one empty piece.
void SplitString(std::string_view text, std::vector<std::string>& parts, std::string_view separators,
                 bool wholeSeparator = false, std::size_t maxCount = std::size_t(-1));

// Exactly width bytes: truncated, or padded with blanks on both sides (the
// odd blank goes to the right).
std::string CenterText(std::string_view text, std::size_t width);

}  // namespace Quarvin
