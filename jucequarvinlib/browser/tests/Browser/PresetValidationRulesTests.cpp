// The preset checks' text and header rules: tables of comments, names, pack
// names and header lines with the codes each gives, in the order they run,
// and whole files (unreadable, old header, newer data, left-out instrument).

#include "Browser/PresetValidationRules.h"

#include "Browser/BrowserStrings.h"
#include "PresetDbFixture.h"

#include <gtest/gtest.h>

#include <fstream>

// The file's own names: its unity batch holds other test files.
namespace PresetValidationRulesTestsLocal
{

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::Browser;
using namespace Quarvin::JuceQuarvinLib::TestSupport;

namespace
{

// Keeps the codes in finding order, so comparing the result with an expected vector fails on a
// missing, extra or reordered code, not just on a wrong one.
std::vector<int> Codes(const std::vector<PresetFinding>& findings)
{
    std::vector<int> codes;
    for (const PresetFinding& finding : findings)
        codes.push_back(finding.mCode);
    return codes;
}

// One row of the comment table. Rows are brace-initialized by position, so a reordered or inserted
// field changes what each row means.
struct CommentCase
{
    const char* mComment;
    // Matters to the ".IN" rows: the same text passes for instrument 26 and gives 0 for instrument
    // 6.
    int mInstrument;
    std::vector<int> mCodes;
};

class CommentRules : public ::testing::TestWithParam<CommentCase>
{
};

// The name and pack passed here break no rule, so mMain must stay empty and every code in the row
// comes from the comment alone.
TEST_P(CommentRules, GiveTheirCodesInOrder)
{
    const CommentCase& c = GetParam();
    const PresetFindings findings = CheckPresetTexts({"Warm Pad", "Bank", c.mComment, c.mInstrument, "/p/Warm Pad"});
    EXPECT_EQ(Codes(findings.mComments), c.mCodes) << '"' << c.mComment << '"';
    EXPECT_TRUE(findings.mMain.empty()) << "comment rules report into their own list";
    for (const PresetFinding& finding : findings.mComments)
        EXPECT_EQ(finding.mDetail, "/p/Warm Pad");
}

// The last three rows fix the length limit: 19 characters give 12, 20 give nothing. An empty,
// blank or one-letter comment gives 13 alone, without 12, 1 or 0 piling on. "ok" shows the full
// order: too short (12), no closing punctuation (1), lowercase start (0). Spaces at either end
// don't count against the opening or closing character, and a leading quote or digit is accepted.
// The escaped bytes are a lowercase e-acute in UTF-8, so the capital rule has to look beyond
// ASCII.
INSTANTIATE_TEST_SUITE_P(
    Presets, CommentRules,
    ::testing::Values(CommentCase{"  Ok.", 6, {12}}, CommentCase{"A", 6, {13}}, CommentCase{"   ", 6, {13}},
                      CommentCase{"", 6, {13}}, CommentCase{"nice pad for ambient tracks, warm.", 6, {0}},
                      CommentCase{"Nice pad for ambient tracks, warm", 6, {1}},
                      CommentCase{"Nice pad for ambient tracks, warm?  ", 6, {}},
                      CommentCase{"ok", 6, {12, 1, 0}}, CommentCase{"'Quoted' pad for the night tracks!", 6, {}},
                      CommentCase{"808 kit made for the night tracks.", 6, {}},
                      CommentCase{".IN a pad made for the night tracks.", 26, {}},
                      CommentCase{".IN a pad made for the night tracks.", 6, {0}},
                      CommentCase{"\xc3\xa9t\xc3\xa9 pad made for the night.", 6, {0}},
                      CommentCase{"Nineteen characters", 6, {12, 1}},
                      CommentCase{"Twenty characters!!", 6, {12}}, CommentCase{"Twenty characters!!!", 6, {}}));

struct NameCase
{
    const char* mName;
    const char* mPack;
    std::vector<int> mCodes;
};

class NameRules : public ::testing::TestWithParam<NameCase>
{
};

// The reverse of the comment test: a comment that passes every rule keeps mComments empty, leaving
// only name and pack codes in mMain.
TEST_P(NameRules, GiveTheirCodesInOrder)
{
    const NameCase& c = GetParam();
    const PresetFindings findings =
        CheckPresetTexts({c.mName, c.mPack, "A comment long enough to pass.", 6, "/p/file"});
    EXPECT_EQ(Codes(findings.mMain), c.mCodes) << c.mName << " / " << c.mPack;
    EXPECT_TRUE(findings.mComments.empty());
}

// The pack limit sits between the two "Exactly" rows: 22 characters pass, 23 give 14. "Moogish
// Bass" and "Super MOOG" show that 23 matches inside a word and in either case. A mixed-case word
// such as "wDrive" is fine in a name, yet as the start of a pack name it gives 11. Small words
// such as "of", "the" and "into" may stay lowercase.
INSTANTIATE_TEST_SUITE_P(
    Presets, NameRules,
    ::testing::Values(
        NameCase{"Deep Bass of the Night", "Bank", {}}, NameCase{"Deep bass", "Bank", {5}},
        NameCase{"w/ Drive", "Bank", {5}}, NameCase{"wDrive", "Bank", {}}, NameCase{"'80s Lead", "Bank", {}},
        NameCase{"d'Amour Pad", "Bank", {}}, NameCase{"Pad (dark)", "Bank", {}}, NameCase{"Pad (Dark)", "Bank", {}},
        NameCase{"Pad ( Dark )", "Bank", {2, 3}}, NameCase{"Pad_Dark", "Bank", {4}},
        NameCase{"bad lower name", "Bank", {5}} /* once, however many words fail */,
        NameCase{"Lead  m7 into bpm", "Bank", {}}, NameCase{"Moogish Bass", "Bank", {23}},
        NameCase{"Super MOOG", "Bank", {23}}, NameCase{"Pad", "wDrive Sounds", {11}},
        NameCase{"Pad", "My_Bank", {6}}, NameCase{"Pad", "Exactly Twentytwo Char", {}},
        NameCase{"Pad", "Exactly Twentythree Chr", {14}},
        // Every pack and name rule at once, in the rules' order.
        NameCase{"moog_( x )", "low_bank with twentythree", {11, 6, 23, 14, 2, 3, 4, 5}}));

TEST(PresetValidationRules, DetailsNameTheOffendingValue)
{
    // The comment is empty, yet no comment code is expected: CheckNames looks only at the name and
    // pack.
    const auto findings = CheckNames({"Moog Pad", "low_pack name that is far too long", "", 6, "/p/Moog Pad"});
    // An assertion rather than an expectation, because the lines below index four findings and
    // must not run if there are fewer.
    ASSERT_EQ(Codes(findings), (std::vector<int>{11, 6, 23, 14}));
    EXPECT_EQ(findings[0].mDetail, "Pack low_pack name that is far too long for file /p/Moog Pad");
    EXPECT_EQ(findings[1].mDetail, "low_pack name that is far too long");
    EXPECT_EQ(findings[2].mDetail, "Moog Pad");
    EXPECT_EQ(findings[3].mDetail, "22characters max");
    for (const PresetFinding& finding : findings)
        EXPECT_NE(BrowserStrings::PresetValidationMessage(finding.mCode), "") << finding.mCode;
    // The second argument exempts a name from code 23, which "Moog Pad" gave above.
    EXPECT_TRUE(CheckNames({"Moog Pad", "Bank", "", 6, "/p"}, "Moog Pad").empty()) << "the exempt name";
}

TEST(PresetValidationRules, HeaderLines)
{
    EXPECT_TRUE(CheckHeaderLine("22 serialization::archive 10 0 7 0 0 5 Alpha", "/p").empty());
    // The number after "10 0" is the data version: 7 passes and 9 gives 27. The braces make a
    // vector holding the single value 27; parentheses would make 27 zeros.
    EXPECT_EQ(Codes(CheckHeaderLine("22 serialization::archive 10 0 9 0 0", "/p")), std::vector<int>{27});
    const auto old = CheckHeaderLine("22 serialization::archive 9 0 7 0 0", "/p");
    ASSERT_EQ(Codes(old), std::vector<int>{28});
    EXPECT_EQ(old[0].mDetail, "/p : 22 serialization::archive 9 0 7 0 0");
    // A line that isn't an archive header at all shares code 28 with an outdated one.
    EXPECT_EQ(Codes(CheckHeaderLine("garbage", "/p")), std::vector<int>{28});
}

class PresetFileRules : public ::testing::Test
{
protected:
    // Returns the path of the written preset. Pack and tags are fixed, so only the name, comment
    // and instrument decide which text rules fire.
    std::string Write(const std::string& name, const std::string& comment, int instrument = 6)
    {
        PresetDataId id = MakeId(name, "Bank", false, "Pad", "Wide", "Ada");
        id.mComment = comment;
        id.mInstrumentId = instrument;
        return WritePreset(mFolder.Path(), id);
    }
    // Changes the first match only. It returns void because ASSERT_NE needs that, and a failed
    // assertion leaves this helper but not the calling test.
    static void Replace(const std::string& path, const std::string& from, const std::string& to)
    {
        std::string bytes = FileBytes(path);
        const size_t at = bytes.find(from);
        ASSERT_NE(at, std::string::npos);
        bytes.replace(at, from.size(), to);
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // the caller checks the file. Binary mode keeps line endings untouched.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    ScopedFolder mFolder{"validation"};
};

TEST_F(PresetFileRules, AWellFormedPresetPassesAndItsRulesRunInOrder)
{
    EXPECT_TRUE(CheckPresetFile(Write("Warm Pad", "A warm pad for the night tracks."), {}).mMain.empty());
    // Breaks rules in both lists: the underscore gives 4 and the lowercase start 5, while "ok"
    // gives the same three codes as in the comment table.
    const std::string path = Write("warm_pad", "ok");
    const PresetFindings findings = CheckPresetFile(path, {});
    EXPECT_EQ(Codes(findings.mMain), (std::vector<int>{4, 5}));
    EXPECT_EQ(Codes(findings.mComments), (std::vector<int>{12, 1, 0}));
    EXPECT_EQ(findings.mMain[0].mDetail, path);
}

TEST_F(PresetFileRules, HeaderFaultsAndUnreadableFiles)
{
    const std::string newer = Write("Newer", "A warm pad for the night tracks.");
    // The search text runs through the trailing space, so it matches the whole number 7 and not
    // the start of a longer one. Name and comment are valid, which leaves the header code alone.
    Replace(newer, "serialization::archive 10 0 7 ", "serialization::archive 10 0 9 ");
    EXPECT_EQ(Codes(CheckPresetFile(newer, {}).mMain), std::vector<int>{27});

    const std::string older = Write("Older", "A warm pad for the night tracks.");
    Replace(older, "serialization::archive 10 ", "serialization::archive 9 ");
    EXPECT_EQ(Codes(CheckPresetFile(older, {}).mMain), std::vector<int>{28});

    // CheckHeaderLine answers 28 for garbage, but a file that can't be read as a preset stops at
    // 33. The missing file below ends the same way.
    const std::string broken = (mFolder.Path() / "broken.preset").string();
    std::ofstream(broken) << "not a preset";
    const PresetFindings unreadable = CheckPresetFile(broken, {});
    EXPECT_EQ(Codes(unreadable.mMain), std::vector<int>{33}) << "33 and nothing else";
    EXPECT_TRUE(unreadable.mComments.empty());
    EXPECT_EQ(Codes(CheckPresetFile((mFolder.Path() / "missing.preset").string(), {}).mMain), std::vector<int>{33});
}

TEST_F(PresetFileRules, PresetsOfALeftOutInstrumentSkipTheTextRules)
{
    // The name and the empty comment would both give codes, so their absence shows the text rules
    // were skipped for instrument 9. The header is raised to 8, one above the accepted 7, to give
    // 27.
    const std::string path = Write("bad_name", "", 9);
    Replace(path, "serialization::archive 10 0 7 ", "serialization::archive 10 0 8 ");
    const PresetFindings findings = CheckPresetFile(path, {9});
    EXPECT_EQ(Codes(findings.mMain), std::vector<int>{27}) << "the header is still checked";
    EXPECT_TRUE(findings.mComments.empty());
    // Same file, but the list now holds 5 instead of 9, so the text rules run and the empty
    // comment is reported.
    EXPECT_FALSE(CheckPresetFile(path, {5}).mComments.empty());
}

} // namespace

} // namespace PresetValidationRulesTestsLocal
