/*
 * Builds the constants that the header can only declare, because std::string and std::map need
 * code to run at start-up. The free-text set joins two character lists, and the three style maps
 * are filled from TutorialTextStyles by the helpers in the unnamed namespace. Those sources are
 * constexpr and therefore ready before any of this runs; within the file the definitions are
 * initialised from top to bottom.
 */
#include "Browser/BrowserStrings.h"

namespace Quarvin::JuceQuarvinLib::BrowserStrings
{

// The 74 name characters come first, then the 12 extra ones, 86 in all. One side must be a
// std::string, since two plain pointers cannot be joined with +.
const std::string FreeTextCharacters = std::string(AllowedTextCharacters) + ExtraFreeTextCharacters;

// The texts are the checks' own, spelling included: reports and logs that
// users compare against quote them as they stand.
const std::map<int, std::string> PresetValidationMessages = {
    {0, "Comment shoud start with a capital letter "},
    {1, "Comment shoud finish with '.'"},
    {2, "[Preset] invalid [( ] instead of [(]"},
    {3, "[Preset] invalid [ )] instead of [)]"},
    {4, "[Preset] name should not contain _"},
    {5, "[Preset] All word should start with a capital letter"},
    {6, "Pack name should not contain _"},
    {7, "Invalid Instrument Variation"},
    {8, "Invalid Factory for file"},
    {9, "Invalid Favorite for file"},
    {10, "Guideline"},
    {11, "All pack word should start with a capital letter"},
    {12, "Comment must have at least 20 characters"},
    {13, "No comments"},
    {14, "Pack name length should be"},
    {15, "Invalid Type"},
    {16, "Invalid Subtype"},
    {17, "Invalid Sound Designer"},
    {18, "Invalid Pack"},
    {19, "Invalid Styles"},
    {20, "Invalid PackName for file"},
    {21, "Invalid PresetName for file (does not match the filesystem)"},
    {22, "The sample used by the preset cannot be found on the filesystem"},
    {23, "The preset name shouldn't contain the word \"Moog\""},
    {24, "Invalid file"},
    {25, "Invalid Mode for Tonehall preset file"},
    {26, "Invalid PresetData Version for file"},
    {27, "Invalid PresetDataVersion for file"},
    {28, "Invalid Header Boost for file"},
    {29, "Invalid Metadata PlaylistPreset for file"},
    {30, "Invalid Instrument ID"},
    {32, "Error in algorithm"},
    {33, "Invalid Preset Data for file"},
    {34, "Preset's comment may contain spell errors"},
    {35, "Preset's name may contain spell errors"},
    {36, "Missing or Invalid instrument version"},
};

std::string PresetValidationMessage(int code)
{
    // A const map has no operator[], and find also covers codes without an entry: 31 gives an
    // empty string.
    const auto found = PresetValidationMessages.find(code);
    return found != PresetValidationMessages.end() ? found->second : std::string();
}

namespace
{
std::map<int, std::string> StyleNames()
{
    std::map<int, std::string> names;
    // The position becomes the key, 0 for "title" up to 9 for "maintitle", so moving an entry in
    // the array renumbers the styles.
    for (size_t i = 0; i < TutorialTextStyles.size(); ++i)
        names[static_cast<int>(i)] = TutorialTextStyles[i];
    return names;
}

std::map<std::string, int> StyleNumbers()
{
    std::map<std::string, int> numbers;
    // This is the reverse of StyleNames only while the texts differ; of two equal texts the later
    // position would win, as the assignment overwrites.
    for (size_t i = 0; i < TutorialTextStyles.size(); ++i)
        numbers[TutorialTextStyles[i]] = static_cast<int>(i);
    return numbers;
}

std::map<int, int> StyleIdentity()
{
    std::map<int, int> same;
    for (size_t i = 0; i < TutorialTextStyles.size(); ++i)
        same[static_cast<int>(i)] = static_cast<int>(i);
    return same;
}
} // namespace

// Static initialisers in other files must not read these maps, because the order of initialisation
// between files is not fixed.
const std::map<int, std::string> TutorialStyleNames = StyleNames();
const std::map<std::string, int> TutorialStyleNumbers = StyleNumbers();
const std::map<int, int> TutorialStyleIdentity = StyleIdentity();
const std::map<int, std::string> TutorialSwitchNames = {{TutorialSwitchOn, "SwitchOn"}, {TutorialSwitchOff, "SwitchOff"}};
const std::map<std::string, int> TutorialSwitchNumbers = {{"SwitchOn", TutorialSwitchOn}, {"SwitchOff", TutorialSwitchOff}};

} // namespace Quarvin::JuceQuarvinLib::BrowserStrings
