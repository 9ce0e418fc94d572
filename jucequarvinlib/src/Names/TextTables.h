#pragma once
// Fixed texts and lookup tables shared by the widget library: the character
// sets of text fields, the flex layout's keywords, the
// tutorial element kinds and the preset validation messages.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace Quarvin::JuceQuarvinLib
{

// What a name field (preset, author, pack, playlist, project) accepts.
inline constexpr const char* ValidNameCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'";
// Appended to the name characters for free text (comments, types).
inline constexpr const char* ExtraTextCharacters = ",;:!?=<>#/\\\"";

// Keyword to number, exact match; absent keywords are the reader's to report.
using KeywordTable = std::map<std::string, int32_t, std::less<>>;

namespace FlexKeywords
{
const KeywordTable& MainAxisAlignment();
const KeywordTable& CrossAxisAlignment();
const KeywordTable& ItemAlignment();
const KeywordTable& Wrapping();
}  // namespace FlexKeywords

// Kinds of the elements of a tutorial text, 0 to 9.
namespace TutorialTables
{
const std::map<int32_t, std::string>& KindToName();
const KeywordTable& NameToKind();
const std::map<int32_t, int32_t>& KindToKind();
const std::array<const char*, 10>& Names();
const std::map<int32_t, std::string>& SwitchKindToName();
const KeywordTable& SwitchNameToKind();
}  // namespace TutorialTables

// Error code to message of the preset validation; code 31 has no text.
const std::map<int32_t, std::string>& ValidationErrorTexts();

}  // namespace Quarvin::JuceQuarvinLib
