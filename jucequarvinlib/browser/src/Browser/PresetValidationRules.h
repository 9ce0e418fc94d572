#pragma once
// The text and header rules of the preset checks: each reported problem is a
// code of BrowserStrings::PresetValidationMessages with a detail text. The
// comment rules report into a list of their own, the other rules into the
// main list, each list in the order the rules run.

#include <set>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Browser
{

struct PresetFinding
{
    int mCode = 0;
    std::string mDetail;

    bool operator==(const PresetFinding& other) const { return mCode == other.mCode && mDetail == other.mDetail; }
};

struct PresetFindings
{
    std::vector<PresetFinding> mMain;
    std::vector<PresetFinding> mComments;
};

// What the text rules look at in one preset.
struct PresetTexts
{
    std::string mName;
    std::string mPackName;
    std::string mComment;
    int mInstrumentId = 0;
    std::string mPath;
};

namespace ValidationCodes
{
inline constexpr int kCommentCapital = 0;
inline constexpr int kCommentEnd = 1;
inline constexpr int kNameOpeningParenthesis = 2;
inline constexpr int kNameClosingParenthesis = 3;
inline constexpr int kNameUnderscore = 4;
inline constexpr int kNameWords = 5;
inline constexpr int kPackUnderscore = 6;
inline constexpr int kPackWords = 11;
inline constexpr int kCommentShort = 12;
inline constexpr int kNoComment = 13;
inline constexpr int kPackLength = 14;
inline constexpr int kNameBrand = 23;
inline constexpr int kFileNotOpened = 24;
inline constexpr int kDataVersion = 27;
inline constexpr int kHeader = 28;
inline constexpr int kUnreadable = 33;
} // namespace ValidationCodes

// Longest pack name the rules accept.
inline constexpr size_t kMaxPackNameLength = 22;
// The highest preset data version a header may carry.
inline constexpr unsigned kHighestCheckedDataVersion = 7;
// The start of every preset file's first line.
inline constexpr const char* kPresetHeaderStart = "22 serialization::archive 10 0 ";

// The words the capital-letter rule skips.
const std::vector<std::string>& SmallWords();

// The capital-letter rule over the words of a name; presetName adds the
// exceptions for preset names (not applied to pack names).
bool WordsStartRight(const std::string& name, bool presetName);

// Comment rules: 13, or else 12, 1 and 0, on the trimmed comment.
std::vector<PresetFinding> CheckComment(const PresetTexts& preset);
// Pack and name rules in their order: 11, 6, 23, 14, 2, 3, 4, 5.
// exemptName: the one preset name rule 23 lets pass (none when empty).
std::vector<PresetFinding> CheckNames(const PresetTexts& preset, const std::string& exemptName = {});
// Header rules over the file's first line: 28, then 27.
std::vector<PresetFinding> CheckHeaderLine(const std::string& firstLine, const std::string& path);

// The rules for one preset's texts: comment rules, then the names'.
PresetFindings CheckPresetTexts(const PresetTexts& preset, const std::string& exemptName = {});

// One preset file: an unreadable preset gives 33 and nothing else; then the
// header (24, 28, 27) and, unless its instrument is one the browser leaves
// out, the text rules.
PresetFindings CheckPresetFile(const std::string& path, const std::set<int>& excludedInstruments,
                               const std::string& exemptName = {});

} // namespace Quarvin::JuceQuarvinLib::Browser
