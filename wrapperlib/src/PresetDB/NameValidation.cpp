/*
 * Checks a name against a fixed order of rules and turns the resulting code into a sentence for
 * the user. The first broken rule decides, so " a." is reported for its space and not for its dot.
 */
#include "PresetDB/NameValidation.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace Quarvin::JuceQuarvinLib
{

NameCheck ValidateName(const std::string& name)
{
    if (name.empty())
        return kNameEmpty;
    static const char* const kReserved[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4",
                                            "COM5", "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3",
                                            "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};
    // The reserved list is in capitals, so a capitalised copy is compared and "aux" is refused
    // like "AUX"; the name itself stays as typed.
    std::string upper = name;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (std::find(std::begin(kReserved), std::end(kReserved), upper) != std::end(kReserved))
        return kNameReserved;
    // Reading the first and last character needs a name that is not empty, which the first check
    // ensures.
    if (name.front() == ' ' || name.back() == ' ')
        return kNameBlankAtEnd;
    if (name.front() == '.' || name.back() == '.')
        return kNameDotAtEnd;
    return kNameValid;
}

std::string GetNameErrorMessage(const std::string& kind, unsigned code)
{
    switch (code)
    {
    case kNameValid: return {};
    case kNameEmpty: return "This " + kind + " name cannot be empty.";
    case kNameBlankAtEnd: return "This " + kind + " name cannot start or end with a space.";
    case kNameDotAtEnd: return "This " + kind + " name cannot start or end with a dot.";
    case kNameReserved: return "This " + kind + " name cannot be used because it's reserved by the system.";
    // ValidateName does not give this code; it is for callers that find the name taken.
    case kNameExists: return "This " + kind + " already exists.";
    default: return "This " + kind + " name is not allowed.";
    }
}

} // namespace Quarvin::JuceQuarvinLib
