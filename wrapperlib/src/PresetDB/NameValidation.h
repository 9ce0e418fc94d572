#pragma once
// Checks of names the user gives presets, banks, playlists and projects,
// which become file and folder names, and the messages for a refusal.

#include <string>

namespace Quarvin::JuceQuarvinLib
{

enum NameCheck : unsigned
{
    kNameValid = 0,
    kNameEmpty = 1,
    kNameBlankAtEnd = 2,
    kNameDotAtEnd = 3,
    kNameReserved = 4,
    // Found by the callers.
    kNameExists = 5,
    kNameNotAllowed = 6,
};

NameCheck ValidateName(const std::string& name);

// kind: the word for what is named ("preset", "bank", "playlist").
std::string GetNameErrorMessage(const std::string& kind, unsigned code);

} // namespace Quarvin::JuceQuarvinLib
