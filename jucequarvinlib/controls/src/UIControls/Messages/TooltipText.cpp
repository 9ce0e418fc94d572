/*
 * Builds the strings for the message area and parameter tooltips and sizes the popup, as plain
 * functions that share no state. ParameterLine combines the two join helpers according to the
 * display mode, and the engine functions split a raw answer and fill in its open ending.
 */
#include "UIControls/Messages/TooltipText.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Quarvin::JuceQuarvinLib::TooltipText
{

EShowDescription ShowDescriptionFromInt(int value)
{
    switch (value)
    {
        case 1:
            return EShowDescription::kDescriptions;
        case 2:
            return EShowDescription::kWithDescriptions;
        default:
            return EShowDescription::kNamesWithValues;
    }
}

// An entry without a value text adds no colon: Cutoff with 440 Hz and Gain with nothing give
// "Cutoff: 440 Hz, Gain".
std::string JoinEntries(const std::vector<DeclarativeUI::STooltipEntry>& entries, bool namesOnly)
{
    std::string line;
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        const auto& entry = entries[i];
        if (i > 0)
            line += ", ";
        line += entry.name;
        if (!namesOnly && !entry.valueText.empty())
            line += ": " + entry.valueText;
    }
    return line;
}

std::string JoinValueTexts(const std::vector<DeclarativeUI::STooltipEntry>& entries)
{
    std::string joined;
    for (std::size_t i = 0; i < entries.size(); ++i)
        joined += (i > 0 ? ", " : "") + entries[i].valueText;
    return joined;
}

std::string ParameterLine(const std::vector<DeclarativeUI::STooltipEntry>& entries,
                          const std::vector<DeclarativeUI::STooltipEntry>& descriptions, EShowDescription mode,
                          bool popupActive, bool controlledTarget)
{
    // The popup shows the values, so the line keeps to the names.
    std::string line = JoinEntries(entries, mode == EShowDescription::kNamesWithValues && popupActive);
    if (mode != EShowDescription::kWithDescriptions)
        return line;
    const std::string joined = JoinValueTexts(descriptions);
    if (joined.empty())
        return line;
    // A controlled target gets the descriptions alone; any other gets them after the line, as in
    // "Cutoff: 440 Hz [Filter pitch]".
    return controlledTarget ? joined : line + " [" + joined + "]";
}

bool EndsWithAt(const std::string& text)
{
    return !text.empty() && text.back() == '@';
}

SEngineAnswer ReadEngineAnswer(const std::vector<uint8_t>& bytes)
{
    SEngineAnswer answer;
    const auto nul = std::find(bytes.begin(), bytes.end(), uint8_t{0});
    // Without a NUL, nul equals the end and the whole buffer becomes the text.
    answer.text.assign(bytes.begin(), nul);
    // Anything else after the text (a value padded to its parameter's size)
    // names no request.
    float request = 0.0f;
    // The distance counts the NUL itself, so it must be exactly 1 + 4 = 5.
    if (nul != bytes.end() && bytes.end() - nul == static_cast<std::ptrdiff_t>(1 + sizeof(request)))
    {
        // Copied bytewise, since the position may not be aligned for a float.
        std::memcpy(&request, &*(nul + 1), sizeof(request));
        if (std::isfinite(request))
            answer.request = request;
    }
    return answer;
}

bool CompleteDescription(std::string& description, const std::string& message)
{
    if (!EndsWithAt(description))
        return false;
    // "Cutoff@" with "440 Hz" becomes "Cutoff, 440 Hz".
    description.back() = message.empty() ? ' ' : ',';
    description += " " + message;
    return true;
}

int PopupWidth(float height, float textWidth)
{
    if (!std::isfinite(height) || !std::isfinite(textWidth))
        return 0;
    const float arrow = height * 0.33333334f;
    // Height 30 and text width 50 give max(60, 21 + 50) = 71, plus the arrow's 10, so 81. The
    // clamp below keeps the cast to int in range.
    const float body = std::max(2.0f * height, 0.7f * height + std::ceil(textWidth));
    const float width = std::clamp(body + arrow, 0.0f, 1.0e6f);
    return static_cast<int>(width);
}

}  // namespace Quarvin::JuceQuarvinLib::TooltipText
