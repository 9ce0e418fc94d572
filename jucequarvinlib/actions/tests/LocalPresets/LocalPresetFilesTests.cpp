/*
 * Pins down the free functions that turn preset folders, names, numbers, bytes and sample paths
 * into the text a preset file holds, and back again. Three parameterized suites run tables of
 * cases for folder listing, name checks and sample paths. The plain tests below them cover number
 * and Base64 conversion, which must give the same text whatever the process locale is. Apart from
 * the listing cases, which write real files to a temporary folder, the checks are calls on values
 * alone.
 */
#include "UIActions/LocalPresets/LocalPresetFiles.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

using namespace Quarvin::JuceQuarvinLib::LocalPresets;

namespace
{

// files holds paths relative to a fresh folder, and expected holds the names without their
// extension. The order of expected matters, because the two vectors are compared element by
// element.
struct ListCase
{
    const char* name;
    std::vector<std::string> files;
    bool subfolders;
    bool defaultFirst;
    std::vector<std::string> expected;
};

class PresetListing : public ::testing::TestWithParam<ListCase>
{
};

TEST_P(PresetListing, SortsAndFiltersTheFolder)
{
    // A new folder for each case keeps one case's files out of the next listing.
    JuceTestSupport::TempFolder folder;
    for (const auto& file : GetParam().files)
        folder.Write(file, "<rootnode/>");
    EXPECT_EQ(ListPresets(folder.Path(), "env", GetParam().subfolders, GetParam().defaultFirst), GetParam().expected);
}

// Byte order puts upper case before lower case, so "A" (65) comes before "b" (98). With
// defaultFirst set, "Default" moves ahead of "A"; without it, it sorts between them. Files at the
// top level come before those in subfolders, which is why "z" precedes "Bass/y". Only one level is
// searched, so "Bass/Deep/w.env" is absent from the result.
INSTANTIATE_TEST_SUITE_P(
    LocalPresetFiles, PresetListing,
    ::testing::Values(
        ListCase{"ByteOrderWithDefaultFirst", {"b.env", "Default.env", "A.env"}, false, true, {"Default", "A", "b"}},
        ListCase{"UserListKeepsDefaultInPlace", {"b.env", "Default.env", "A.env"}, false, false, {"A", "Default", "b"}},
        ListCase{"ExtensionIsExactAndCaseSensitive", {"a.env", "b.ENV", "c.envx", "d.txt", "e"}, false, true, {"a"}},
        ListCase{"SubfoldersFollowSortedAmongThemselves",
                 {"Pads/x.env", "Bass/y.env", "z.env", "Bass/Deep/w.env"},
                 true,
                 true,
                 {"z", "Bass/y", "Pads/x"}},
        ListCase{"SubfoldersIgnoredWithoutTheOption", {"Pads/x.env", "z.env"}, false, true, {"z"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LocalPresetFiles, MissingFolderListsNothing)
{
    EXPECT_TRUE(ListPresets("/nonexistent/solvane/presets/", "env", true, true).empty());
}

struct NameCase
{
    const char* label;
    std::string name;
    bool valid;
};

class PresetNames : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(PresetNames, OnlyNamesThatStayInTheFolderAreAccepted)
{
    EXPECT_EQ(IsValidPresetName(GetParam().name), GetParam().valid) << GetParam().name;
}

// The last case passes an explicit length of 3, since building the string from the literal alone
// would stop at the NUL and test the valid name "a". A dot is refused at the start of a name but
// allowed inside it.
INSTANTIATE_TEST_SUITE_P(LocalPresetFiles, PresetNames,
                         ::testing::Values(NameCase{"Plain", "Bass 1", true}, NameCase{"InnerDot", "a.b", true},
                                           NameCase{"Empty", "", false}, NameCase{"Dot", ".", false},
                                           NameCase{"DotDot", "..", false}, NameCase{"Hidden", ".hidden", false},
                                           NameCase{"Slash", "../x", false}, NameCase{"Subfolder", "a/b", false},
                                           NameCase{"Backslash", "a\\b", false},
                                           NameCase{"Nul", std::string("a\0b", 3), false}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(LocalPresetFiles, FloatsAreWrittenAndReadWithoutTheLocale)
{
    // A decimal comma locale must not leak into the files.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // A copy is needed because the text setlocale returns may be overwritten by the next setlocale
    // call.
    const std::string saved = previous ? previous : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ(FormatFloat(0.25f), "0.250000");
    EXPECT_EQ(FormatFloat(-1.0f / 3.0f), "-0.333333");
    // NaN is written as zero, so the file holds a plain number that can be read back.
    EXPECT_EQ(FormatFloat(std::numeric_limits<float>::quiet_NaN()), "0.000000");
    EXPECT_FLOAT_EQ(ParseFloat("0.125000"), 0.125f);
    // Leading blanks are skipped and reading stops at the first character that doesn't fit:
    // "-2.5e1" is -25 and "xyz" is dropped.
    EXPECT_FLOAT_EQ(ParseFloat("  -2.5e1xyz"), -25.0f);
    EXPECT_FLOAT_EQ(ParseFloat("+0.5"), 0.5f);
    EXPECT_FLOAT_EQ(ParseFloat("abc"), 0.0f);
    EXPECT_FLOAT_EQ(ParseFloat("nan"), 0.0f);
    // A number too large for a float reads as 0, not as infinity.
    EXPECT_FLOAT_EQ(ParseFloat("1e999"), 0.0f);
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(LocalPresetFiles, IntegersReadLikeAtoi)
{
    EXPECT_EQ(ParseInteger(" 12abc"), 12);
    EXPECT_EQ(ParseInteger("-3"), -3);
    EXPECT_EQ(ParseInteger("x"), 0);
    // Overflow saturates at the largest 64-bit value, unlike the float case, where it gives 0.
    EXPECT_EQ(ParseInteger("99999999999999999999999"), std::numeric_limits<int64_t>::max());
}

TEST(LocalPresetFiles, Base64FollowsTheStandardAndKeepsWhatDecodesBeforeAFault)
{
    const std::vector<uint8_t> bytes = {'f', 'o', 'o', 'b', 'a'};
    EXPECT_EQ(EncodeBase64(bytes), "Zm9vYmE=");
    // The bits regroup into the values 63, 63, 56 and 0, which the standard alphabet writes as
    // "/", "/", "4" and "A". A URL-safe alphabet would fail here.
    EXPECT_EQ(EncodeBase64({0xFF, 0xFE, 0x00}), "//4A");
    bool ok = false;
    EXPECT_EQ(DecodeBase64("Zm9vYmE=", ok), bytes);
    EXPECT_TRUE(ok);
    // "Zm9v" is a complete group and gives "foo". The "!" spoils the second group, so nothing of
    // that group is kept.
    EXPECT_EQ(DecodeBase64("Zm9v!mE=", ok), (std::vector<uint8_t>{'f', 'o', 'o'}));
    EXPECT_FALSE(ok);
    // ok is still false from the call before, so the next check proves that decoding sets it on
    // success too.
    EXPECT_TRUE(DecodeBase64("", ok).empty());
    EXPECT_TRUE(ok);
}

struct SampleCase
{
    const char* label;
    std::string path;
    std::string stored;
    std::string readBack;
};

class SamplePaths : public ::testing::TestWithParam<SampleCase>
{
};

// The second call starts from the expected stored text, so a path outside the folder, stored as
// "", also has to read back as "".
TEST_P(SamplePaths, AreStoredBelowTheSamplesFolder)
{
    EXPECT_EQ(SamplePathToStored(GetParam().path, "/S/"), GetParam().stored);
    EXPECT_EQ(StoredToSamplePath(GetParam().stored, "/S/"), GetParam().readBack);
}

INSTANTIATE_TEST_SUITE_P(LocalPresetFiles, SamplePaths,
                         ::testing::Values(SampleCase{"Inside", "/S/kit/a.wav", "kit/a.wav", "/S/kit/a.wav"},
                                           SampleCase{"Outside", "/T/a.wav", "", ""},
                                           SampleCase{"Empty", "", "", ""}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(LocalPresetFiles, StoredSamplePathsTakeBackslashesAndAreCut)
{
    EXPECT_EQ(StoredToSamplePath("kit\\a.wav", "/S/"), "/S/kit/a.wav");
    // The limit applies to the joined path: the 3 characters of "/S/" plus 300 more are cut to
    // 256.
    EXPECT_EQ(StoredToSamplePath(std::string(300, 'x'), "/S/").size(), 256u);
    EXPECT_EQ(SamplePathToStored("/S/a.wav", ""), "");
}

}  // namespace
