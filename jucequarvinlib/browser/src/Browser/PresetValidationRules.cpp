/*
 * Checks a preset's name, pack name, comment and file header against a set of writing rules and
 * returns each breach as a code with a text such as the path. The full run reads the preset file
 * first, opens it again for its raw first line, then hands the texts to the comment and name
 * checks. Comment findings stay in a list of their own, while header and name findings share the
 * main one. The checks change nothing in the preset and keep no state between calls, so each can
 * also run alone.
 */
#include "Browser/PresetValidationRules.h"

#include "Preset/PresetData.h"
#include "Preset/PresetFiles.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

namespace Quarvin::JuceQuarvinLib::Browser
{

namespace
{

// The comments of one instrument may open with this mark instead of a capital.
constexpr int kMarkedCommentInstrument = 26;
constexpr const char* kCommentMark = ".IN";
// Must stay in small letters, because it is searched for in a lowercased copy of the name.
constexpr const char* kBrandWord = "moog";

bool IsSpace(char c)
{
    // A fixed ASCII set, so the result depends neither on the locale nor on the sign of char, as
    // std::isspace would.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string Trimmed(const std::string& text)
{
    // For a text of nothing but spaces, begin reaches end, the second loop never runs and the
    // result is empty.
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsSpace(text[begin]))
        ++begin;
    while (end > begin && IsSpace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// Characters, not bytes: a name in another script is not longer than it looks.
size_t Length(const std::string& text)
{
    // Counts every byte except UTF-8 continuation bytes (binary 10xxxxxx): "é" takes two bytes but
    // counts as one.
    return static_cast<size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

bool IsCapital(char c)
{
    return c >= 'A' && c <= 'Z';
}
bool IsSmall(char c)
{
    return c >= 'a' && c <= 'z';
}
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool IsQuote(char c)
{
    return c == '\'' || c == '"';
}

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// Expects a non-empty word, since it reads the first character; WordsStartRight skips the empty
// ones.
bool WordPasses(const std::string& word, bool presetName)
{
    const auto& small = SmallWords();
    // The whole word must match, case and punctuation included: "it)" passes only because it has
    // its own entry, while "and," is refused.
    if (std::find(small.begin(), small.end(), word) != small.end())
        return true;
    const char first = word[0];
    if (IsDigit(first) || IsQuote(first))
        return true;
    if (presetName && word.size() >= 2)
    {
        const char second = word[1];
        // Without this, "d'Amour" or "wPad" would fail below for the small first letter; in a pack
        // name they do fail.
        if ((first == 'w' && IsCapital(second)) || (first == 'd' && second == '\'') ||
            (first == '\'' && IsDigit(second)) || (first == '(' && (IsCapital(second) || IsDigit(second))))
            return true;
    }
    // Only an ASCII small letter fails, so words opening with a symbol or a non-ASCII letter pass.
    return !IsSmall(first);
}

} // namespace

const std::vector<std::string>& SmallWords()
{
    static const std::vector<std::string> words = {"and", "to",  "in", "of",  "is",  "as",  "at",   "a",
                                                   "an",  "it",  "or", "on",  "the", "&",   "n",    "for",
                                                   "into", "w",  "with", "m7", "m9", "bpm", "la",   "du",
                                                   "le",  "un",  "les", "des", "ne",  "de",  "it)"};
    return words;
}

bool WordsStartRight(const std::string& name, bool presetName)
{
    // Two spaces in a row give an empty piece, which is skipped; an empty name passes. "Sound of
    // rain" fails at "rain", while "of" is a listed small word.
    std::istringstream words(name);
    std::string word;
    // Split at spaces only: a tab stays inside its word.
    while (std::getline(words, word, ' '))
        if (!word.empty() && !WordPasses(word, presetName))
            return false;
    return true;
}

std::vector<PresetFinding> CheckComment(const PresetTexts& preset)
{
    using namespace ValidationCodes;
    const std::string comment = Trimmed(preset.mComment);
    const size_t length = Length(comment);
    // Returning here keeps back() and front() below off an empty string, and a missing comment
    // yields this one finding only.
    if (length < 2)
        return {{kNoComment, preset.mPath}};
    std::vector<PresetFinding> findings;
    // Measured after trimming: 19 characters are reported, 20 are not.
    if (length < 20)
        findings.push_back({kCommentShort, preset.mPath});
    const char last = comment.back();
    if (last != '.' && last != '?' && last != '!')
        findings.push_back({kCommentEnd, preset.mPath});
    const char first = comment.front();
    // The mark counts only at the very start and for that one instrument; any other comment
    // opening with a dot is reported below.
    const bool marked = preset.mInstrumentId == kMarkedCommentInstrument && comment.rfind(kCommentMark, 0) == 0;
    if (!marked && !IsCapital(first) && !IsDigit(first) && !IsQuote(first))
        findings.push_back({kCommentCapital, preset.mPath});
    return findings;
}

std::vector<PresetFinding> CheckNames(const PresetTexts& preset, const std::string& exemptName)
{
    using namespace ValidationCodes;
    std::vector<PresetFinding> findings;
    const std::string& name = preset.mName;
    const std::string& pack = preset.mPackName;
    if (!WordsStartRight(pack, false))
        findings.push_back({kPackWords, "Pack " + pack + " for file " + preset.mPath});
    if (Contains(pack, "_"))
        findings.push_back({kPackUnderscore, pack});
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return IsCapital(c) ? static_cast<char>(c - 'A' + 'a') : c; });
    // The word is found anywhere in the name, in any case. The exemption needs the exact name,
    // case included, and lifts this finding only.
    if (Contains(lower, kBrandWord) && (exemptName.empty() || name != exemptName))
        findings.push_back({kNameBrand, name});
    if (Length(pack) > kMaxPackNameLength)
        findings.push_back({kPackLength, std::to_string(kMaxPackNameLength) + "characters max"});
    const bool longEnough = Length(name) >= 2;
    if (longEnough && Contains(name, "( "))
        findings.push_back({kNameOpeningParenthesis, preset.mPath});
    if (longEnough && Contains(name, " )"))
        findings.push_back({kNameClosingParenthesis, preset.mPath});
    if (Contains(name, "_"))
        findings.push_back({kNameUnderscore, preset.mPath});
    if (!WordsStartRight(name, true))
        findings.push_back({kNameWords, preset.mPath});
    return findings;
}

std::vector<PresetFinding> CheckHeaderLine(const std::string& firstLine, const std::string& path)
{
    using namespace ValidationCodes;
    std::vector<PresetFinding> findings;
    // A wrong start doesn't end the check, so one line can yield both findings.
    if (firstLine.rfind(kPresetHeaderStart, 0) != 0)
        findings.push_back({kHeader, path + " : " + firstLine.substr(0, 64)});
    // The data version is the fifth token: size, signature, library version,
    // tracking, version.
    std::istringstream tokens(firstLine);
    std::string token;
    // The index is zero-based, so i == 4 is the fifth token. A line with fewer tokens ends the
    // loop without a version finding.
    for (int i = 0; i < 5 && tokens >> token; ++i)
        if (i == 4)
        {
            unsigned version = 0;
            const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), version);
            // The whole token must be a number: "12a" stops before its end, and "-3" or an
            // overflowing value sets an error, so none of them is compared.
            if (error == std::errc() && end == token.data() + token.size() && version > kHighestCheckedDataVersion)
                findings.push_back({kDataVersion, path});
        }
    return findings;
}

PresetFindings CheckPresetTexts(const PresetTexts& preset, const std::string& exemptName)
{
    PresetFindings findings;
    findings.mComments = CheckComment(preset);
    findings.mMain = CheckNames(preset, exemptName);
    return findings;
}

PresetFindings CheckPresetFile(const std::string& path, const std::set<int>& excludedInstruments,
                               const std::string& exemptName)
{
    using namespace ValidationCodes;
    PresetFindings findings;
    PresetData data;
    // Nothing else is checked after a failed read, as the later steps rely on the data filled
    // here.
    if (!ReadPresetFile(path, data, 0))
    {
        findings.mMain.push_back({kUnreadable, path});
        return findings;
    }
    std::ifstream in(path, std::ios::binary);
    std::string firstLine;
    if (!in.is_open())
        findings.mMain.push_back({kFileNotOpened, path});
    else
    {
        // An empty file leaves the line empty, and the header check then judges that empty line.
        std::getline(in, firstLine);
        for (PresetFinding& finding : CheckHeaderLine(firstLine, path))
            findings.mMain.push_back(std::move(finding));
    }
    // Excluded instruments skip only the text rules; header findings gathered so far are still
    // returned.
    if (excludedInstruments.count(data.mId.mInstrumentId) != 0)
        return findings;
    const PresetFindings texts =
        CheckPresetTexts({data.mId.mName, data.mId.mPackName, data.mId.mComment, data.mId.mInstrumentId, path},
                         exemptName);
    findings.mComments = texts.mComments;
    findings.mMain.insert(findings.mMain.end(), texts.mMain.begin(), texts.mMain.end());
    return findings;
}

} // namespace Quarvin::JuceQuarvinLib::Browser
