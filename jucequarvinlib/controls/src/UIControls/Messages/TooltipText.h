#pragma once
// The texts of the message area and the parameter tooltips, without any
// component: joining tooltip entries, the engine's description answers and
// the popup bubble's width.

#include "DeclarativeUI/IViewControlled.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::TooltipText
{

// What a parameter tooltip puts on the notification line.
enum class EShowDescription : int
{
    kNamesWithValues = 0,
    kDescriptions = 1,
    kWithDescriptions = 2,
};

// "show-description" or the "ShowDescription" slot: values out of range are
// taken as the default mode.
EShowDescription ShowDescriptionFromInt(int value);

// The engine's placeholder while an answer is awaited; never shown.
inline constexpr const char* kWaitingForEngine = "waitingforengine";

// "name: value, name, ..." ; with names only, the value texts are left out.
std::string JoinEntries(const std::vector<DeclarativeUI::STooltipEntry>& entries, bool namesOnly);

// The value texts joined with ", ".
std::string JoinValueTexts(const std::vector<DeclarativeUI::STooltipEntry>& entries);

// The line of a parameter tooltip in the mode: entries are the widget's
// description list in kDescriptions, its value list otherwise; descriptions
// its description list (read in kWithDescriptions only).
std::string ParameterLine(const std::vector<DeclarativeUI::STooltipEntry>& entries,
                          const std::vector<DeclarativeUI::STooltipEntry>& descriptions, EShowDescription mode,
                          bool popupActive, bool controlledTarget);

bool EndsWithAt(const std::string& text);

// An engine's description answer: its text (the bytes up to the first NUL)
// and, when the engine names it, the request it answers: the float the
// request carried, in the four bytes right after that NUL, the last ones.
struct SEngineAnswer
{
    std::string text;
    std::optional<float> request;
};
SEngineAnswer ReadEngineAnswer(const std::vector<uint8_t>& bytes);

// An answer ending in "@" wants the message after it: the "@" becomes ","
// (a blank for no message), then a blank and the message. False when the
// description does not end in "@".
bool CompleteDescription(std::string& description, const std::string& message);

// Width of the popup bubble of that height for a text of that width: the
// body is at least twice the height, the arrow a third of the height.
int PopupWidth(float height, float textWidth);

}  // namespace Quarvin::JuceQuarvinLib::TooltipText
