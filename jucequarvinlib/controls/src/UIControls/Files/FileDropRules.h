#pragma once
// What a file drop target accepts, apart from the component: the settings
// read from XML, the wildcard translation and the checks of dragged paths.

#include <juce_graphics/juce_graphics.h>

#include <regex>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

struct FileDropTargetAttributes
{
    bool acceptFiles = true;
    bool acceptFolders = false;
    bool acceptMultiple = false;
    // The drag colour replaces the background instead of the foreground.
    bool useBackgroundColour = false;
    std::regex pattern;
    bool hasPattern = false;
    juce::Colour dragColour{0u};
    std::string dragText;

    // Throws CException for an invalid expression, with the library's text.
    void SetPattern(const std::string& expression);
};

namespace FileDropRules
{
// "*" -> ".*", "?" -> ".", ";" -> "|", other regex characters escaped.
std::string WildcardToRegex(const std::string& wildcard);
// Kinds, count and pattern of the dragged paths (symbolic links followed).
bool AcceptsPaths(const FileDropTargetAttributes& rules, const std::vector<std::string>& paths);
}  // namespace FileDropRules

}  // namespace Quarvin::JuceQuarvinLib
