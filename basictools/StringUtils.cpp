/*
 * Turns MIDI values into text and back-end integers, forwards log lines to CLog, and splits or
 * pads text. The note table is built once and then shared by reference, and note name lookups go
 * through it. Both float conversions share one rounding helper and then keep just the low bits of
 * its result. The splitter and the padding helper keep no state between calls.
 */
#include "StringUtils.h"

#include <cstdio>

namespace Quarvin
{

const std::array<std::string, 128>& MidiNoteNames()
{
    // Built on the first call, which lets the reference in the header be initialised from here
    // before this unit's own globals exist.
    static const std::array<std::string, 128> names = [] {
        static constexpr const char* kPitchClasses[] = {"C", "C#", "D", "D#", "E", "F",
                                                        "F#", "G", "G#", "A", "A#", "B"};
        std::array<std::string, 128> result;
        // Note 60 gives "C" and 60 / 12 - 2 = 3, so "C3"; note 127 gives "G8".
        for (int n = 0; n < 128; ++n)
            result[std::size_t(n)] = std::string(kPitchClasses[n % 12]) + std::to_string(n / 12 - 2);
        return result;
    }();
    return names;
}

std::string GetMidiNoteName(unsigned int note)
{
    return note < 128 ? MidiNoteNames()[note] : std::string();
}

float MidiToNormalized(int value)
{
    return float(value) * (1.0f / 127.0f);
}

namespace StringUtilsDetail
{
// Half away from zero, keeping the low bits of the result. Products beyond
// the int64 range (garbage input) are clamped rather than overflowing.
int64_t RoundHalfAway(float product)
{
    const float rounded = product >= 0.0f ? product + 0.5f : product - 0.5f;
    // NaN fails both comparisons and so also yields 0. The bounds lie just inside the int64 range,
    // which keeps the cast below defined.
    if (!(rounded > -9.2e18f && rounded < 9.2e18f))
        return 0;
    return int64_t(rounded);
}
}  // namespace StringUtilsDetail

uint8_t NormalizedToMidi7(float x)
{
    // There is no clamp: 0.5 gives 63.5 and rounds to 64, while -1.0 gives -127, whose low byte is
    // 129.
    return uint8_t(StringUtilsDetail::RoundHalfAway(x * 127.0f) & 0xFF);
}

uint16_t NormalizedToMidi14(float x)
{
    return uint16_t(StringUtilsDetail::RoundHalfAway(x * 16383.0f) & 0xFFFF);
}

std::string ToHexString(int value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%X", static_cast<unsigned int>(value));
    return buffer;
}

void LogInfo(const char* category, const char* text)
{
    CLog::Log(category ? category : "", CLog::kInfo, text ? text : "");
}

void LogNotice(const char* category, const char* text)
{
    CLog::Log(category ? category : "", CLog::kNotice, text ? text : "");
}

void LogWarning(const char* category, const char* text)
{
    CLog::Log(category ? category : "", CLog::kWarning, text ? text : "");
}

void LogError(const char* category, const char* text)
{
    CLog::Log(category ? category : "", CLog::kError, text ? text : "");
}

}  // namespace Quarvin

namespace Quarvin
{

void SplitString(std::string_view text, std::vector<std::string>& parts, std::string_view separators,
                 bool wholeSeparator, std::size_t maxCount)
{
    std::size_t added = 0;
    if (maxCount == 0)
        return;

    if (!wholeSeparator)
    {
        std::size_t pos = 0;
        while (pos < text.size() && added < maxCount)
        {
            // The previous piece ended on a separator, so this skips the whole run: "a,,b" gives
            // "a" and "b".
            pos = separators.empty() ? pos : text.find_first_not_of(separators, pos);
            if (pos == std::string_view::npos)
                break;
            std::size_t end = separators.empty() ? text.size() : text.find_first_of(separators, pos);
            if (end == std::string_view::npos)
                end = text.size();
            parts.emplace_back(text.substr(pos, end - pos));
            ++added;
            pos = end;
        }
        return;
    }

    // An empty separator never splits.
    if (separators.empty())
    {
        parts.emplace_back(text);
        return;
    }
    // With "," as separator, ",a,,b" starts at 1 and gives "a", "" and "b".
    std::size_t pos = text.substr(0, separators.size()) == separators ? separators.size() : 0;
    // When maxCount is reached the rest of the text is dropped, not joined to the last piece.
    while (added < maxCount)
    {
        const std::size_t found = text.find(separators, pos);
        if (found == std::string_view::npos)
        {
            parts.emplace_back(text.substr(pos));
            return;
        }
        parts.emplace_back(text.substr(pos, found - pos));
        ++added;
        pos = found + separators.size();
    }
}

std::string CenterText(std::string_view text, std::size_t width)
{
    if (text.size() >= width)
        return std::string(text.substr(0, width));
    const std::size_t missing = width - text.size();
    // Four characters in a width of 7 leave 3 blanks: 1 on the left, 2 on the right.
    std::string result(missing / 2, ' ');
    result += text;
    result.append(missing - missing / 2, ' ');
    return result;
}

}  // namespace Quarvin
