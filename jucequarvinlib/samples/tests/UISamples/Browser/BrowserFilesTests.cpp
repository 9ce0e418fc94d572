// The sample browser's file rules without a window: scans, names, free
// names for imports and where a stored path lies among the banks.
#include "UISamples/Browser/BrowserFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{
namespace fs = std::filesystem;
namespace BF = Quarvin::JuceQuarvinLib::Samples::BrowserFiles;

// Gives each test its own folder under the temporary directory, named after the test. A
// parameterised test has a slash in its name, so its root is nested and needs create_directories
// rather than create_directory.
class TempTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() /
               ("browserfiles-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Leftovers of a run that ended before TearDown would otherwise show up in the scans.
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }
    void Touch(const fs::path& relative)
    {
        // A stream creates no folders, so the parent has to exist first. The temporary stream
        // closes at the end of its statement, which puts the file on disk before the scan.
        fs::create_directories((root / relative).parent_path());
        std::ofstream(root / relative) << "x";
    }
    fs::path root;
};

TEST(BrowserWildcard, PatternsBecomeLowerCaseExtensions)
{
    EXPECT_EQ(BF::ParseWildcard("*.wav"), (std::vector<std::string>{".wav"}));
    EXPECT_EQ(BF::ParseWildcard("*.WAV;*.Aif"), (std::vector<std::string>{".wav", ".aif"}));
    // An empty part accepts files without an extension.
    EXPECT_EQ(BF::ParseWildcard("*.wav;"), (std::vector<std::string>{".wav", ""}));
    EXPECT_EQ(BF::ParseWildcard("*.wav;;*.flac"), (std::vector<std::string>{".wav", "", ".flac"}));
    // Bytes outside ASCII have to pass through untouched, whatever the locale.
    EXPECT_EQ(BF::ToLowerCopy("AbZ-\xC3\x89"), "abz-\xC3\x89") << "only A to Z change";
    EXPECT_TRUE(BF::IsAccepted("/x/kick.WAV", {".wav"}));
    // Only the last extension counts, so a .wav in the middle of the name is not enough.
    EXPECT_FALSE(BF::IsAccepted("/x/kick.wav.txt", {".wav"}));
    EXPECT_TRUE(BF::IsAccepted("/x/README", {".wav", ""}));
}

struct DisplayCase
{
    const char* name;
    bool showExtension;
    const char* shown;
};

class BrowserDisplayName : public ::testing::TestWithParam<DisplayCase>
{
};

TEST_P(BrowserDisplayName, LastComponentWithOrWithoutItsExtension)
{
    EXPECT_EQ(BF::DisplayName(GetParam().name, GetParam().showExtension), GetParam().shown);
}

// The cut is at the last dot, even a leading one, so ".hidden" becomes empty where
// std::filesystem's stem would keep it. The name ".." is kept whole.
INSTANTIATE_TEST_SUITE_P(Names, BrowserDisplayName,
                         ::testing::Values(DisplayCase{"/samples/Kick 01.wav", true, "Kick 01.wav"},
                                           DisplayCase{"/samples/Kick 01.wav", false, "Kick 01"},
                                           DisplayCase{"/a/archive.tar.gz", false, "archive.tar"},
                                           DisplayCase{"/a/.hidden", false, ""},
                                           DisplayCase{"/a/..", false, ".."},
                                           DisplayCase{"Drums", true, "Drums"}));

// Ignored names match exactly: "Keep" is dropped while " Keep" and "keep" stay. Byte order puts
// the space first and capitals before small letters. The test needs a file system that tells
// "Beta" from "beta".
TEST_F(TempTree, BankScanListsFoldersByteWiseWithoutIgnoredOnes)
{
    for (const char* bank : {"alpha", "Beta", "beta", "Keep", " Keep", "skip me", "keep"})
        fs::create_directories(root / bank);
    Touch("file.wav");
    std::error_code error;
    EXPECT_EQ(BF::ListBankFolders(root, {"Keep", "skip me"}, error),
              (std::vector<std::string>{" Keep", "Beta", "alpha", "beta", "keep"}));
    EXPECT_FALSE(error);
    // A folder that cannot be read is reported through the error code, not by an exception.
    BF::ListBankFolders(root / "missing", {}, error);
    EXPECT_TRUE(error);
}

TEST_F(TempTree, SampleScanKeepsAcceptedRegularFilesInByteOrder)
{
    for (const char* file : {"b.wav", "A.wav", "a.wav", "kick.WAV", "notes.txt", "noext"})
        Touch(file);
    // A folder with an accepted extension is still not a sample.
    fs::create_directories(root / "folder.wav");
    const std::string r = root.string() + "/";
    EXPECT_EQ(BF::ListSampleFiles(root, {".wav"}),
              (std::vector<std::string>{r + "A.wav", r + "a.wav", r + "b.wav", r + "kick.WAV"}));
    // The trailing semicolon adds the empty extension, which is what lets "noext" in.
    EXPECT_EQ(BF::ListSampleFiles(root, BF::ParseWildcard("*.txt;")),
              (std::vector<std::string>{r + "noext", r + "notes.txt"}));
}

TEST_F(TempTree, ImportsTakeTheFirstFreeNumberedName)
{
    EXPECT_EQ(BF::FreeFolder(root / "Drums"), root / "Drums");
    fs::create_directories(root / "Drums");
    fs::create_directories(root / "Drums(1)");
    EXPECT_EQ(BF::FreeFolder(root / "Drums"), root / "Drums(2)");
    EXPECT_EQ(BF::FreeFile(root, "Kick", ".wav"), root / "Kick.wav");
    Touch("Kick.wav");
    EXPECT_EQ(BF::FreeFile(root, "Kick", ".wav"), root / "Kick(1).wav");
    // A dangling link takes its name too: nothing is written through it.
    fs::create_symlink(root / "nowhere", root / "Kick(1).wav");
    // An existence check that follows links would call the dangling one free, so the link itself
    // has to count as taken.
    EXPECT_EQ(BF::FreeFile(root, "Kick", ".wav"), root / "Kick(2).wav");
}

TEST(BrowserTexts, QuotedPathsAndRemovalQuestions)
{
    // Inner quotes and ampersands each get an ampersand in front, while the outer pair of quotes
    // is added plain.
    EXPECT_EQ(BF::Quoted("/a \"b\" & c"), "\"/a &\"b&\" && c\"");
    // The second argument is the noun for the content, made plural by adding an s.
    EXPECT_EQ(BF::BankRemovalQuestion("Drums", "loop"),
              "Are you sure you want to delete bank Drums ? All presets using loops coming from this bank will be "
              "affected.\nIf any loops of this bank were used in the current preset, they will be removed from "
              "their slots.");
    // The whole path goes in, but the question shows only the file name without its extension.
    EXPECT_EQ(BF::SampleRemovalQuestion("/u/Drums/Kick.wav", "sample"),
              "Are you sure you want to delete sample Kick ? This will affect all presets using this sample.\nIf "
              "this sample was used in the current preset, it will be removed as well.");
}

struct ParseCase
{
    const char* name;
    const char* value;  // "R" and "U" stand for the sample root and the user root
    const char* suffix;
    const char* bankRoot;
    const char* bankName;
    const char* sampleName;
};

class BrowserSamplePath : public TempTree, public ::testing::WithParamInterface<ParseCase>
{
};

TEST_P(BrowserSamplePath, LoadedBankAndSample)
{
    const auto& c = GetParam();
    fs::create_directories(root / "R");
    fs::create_directories(root / "U");
    BF::BankRoots roots{(root / "R").string(), (root / "U").string(), c.suffix, "Basic", "Init"};
    std::string value = c.value;
    // Only a leading letter is replaced: "R/Factory/Bass/Sub.wav" becomes the temporary root's R
    // folder plus "/Factory/Bass/Sub.wav". A value starting with a slash is passed on as it is.
    if (!value.empty() && (value[0] == 'R' || value[0] == 'U'))
        value = (root / value.substr(0, 1)).string() + value.substr(1);
    const BF::LoadedSample loaded = BF::ParseSamplePath(value, roots);
    EXPECT_EQ(loaded.bankRoot, c.bankRoot);
    EXPECT_EQ(loaded.bankName, c.bankName);
    EXPECT_EQ(loaded.sampleName, c.sampleName);
}

// A path that matches no bank root falls back to the factory root and the default bank, yet the
// sample name still comes from the file. A suffix such as "/V2" becomes part of the reported bank
// root.
INSTANTIATE_TEST_SUITE_P(
    Paths, BrowserSamplePath,
    ::testing::Values(ParseCase{"FactoryBank", "R/Factory/Bass/Sub.wav", "", "Factory", "Bass", "Sub"},
                      ParseCase{"Subfolder", "R/Factory/V2/Bass/Sub.wav", "/V2", "Factory/V2", "Bass", "Sub"},
                      ParseCase{"UserBank", "U/User/Mine/Take 2.wav", "", "User", "Mine", "Take 2"},
                      ParseCase{"NotABankRoot", "R/Other/Bass/Sub.wav", "", "Factory", "Basic", "Sub"},
                      ParseCase{"OutsideRoots", "/elsewhere/Loop.aif", "", "Factory", "Basic", "Loop"},
                      ParseCase{"Empty", "", "", "Factory", "Basic", "Init"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BrowserSamplePathDefaults, EmptyValueWithoutDefaultSampleNamesNoBank)
{
    const BF::LoadedSample loaded = BF::ParseSamplePath("", {"/r", "/r", "", "Basic", ""});
    EXPECT_EQ(loaded.bankRoot, "");
    EXPECT_EQ(loaded.sampleName, "");
}

TEST(BrowserRows, HeightsAndStepping)
{
    // Three rows and one spare at a pitch of 40 make 160, so an empty list still takes 40.
    const BF::RowLayout banks = BF::BankRows(200, 3);
    EXPECT_EQ(banks.height, 34);
    EXPECT_EQ(banks.pitch, 40);
    EXPECT_EQ(banks.width, 183);
    EXPECT_EQ(banks.total, 160) << "one pitch more than the rows";
    EXPECT_EQ(BF::BankRows(200, 0).total, 40);
    // The row height is scaled, 30 times 1.5 is 45, and two rows plus the spare make 135.
    const BF::RowLayout samples = BF::SampleRows(300, 30.0f, 1.5f, 2);
    EXPECT_EQ(samples.height, 45);
    EXPECT_EQ(samples.width, 290);
    EXPECT_EQ(samples.total, 135);
    // An infinite height has to be caught before the conversion to int, which would be undefined.
    EXPECT_EQ(BF::SampleRows(300, std::numeric_limits<float>::infinity(), 1.0f, 2).height, 0);
    // From none to the first; wrapping both ways; a single bank stays.
    EXPECT_EQ(BF::StepBank(-1, 3, -1), 0);
    EXPECT_EQ(BF::StepBank(-1, 3, 1), 0);
    EXPECT_EQ(BF::StepBank(0, 3, -1), 2);
    EXPECT_EQ(BF::StepBank(2, 3, 1), 0);
    EXPECT_EQ(BF::StepBank(1, 3, 1), 2);
    EXPECT_EQ(BF::StepBank(0, 1, 1), 0);
    // Without banks there is nothing to step to, and -1 stands for none.
    EXPECT_EQ(BF::StepBank(0, 0, 1), -1);
}

}  // namespace
