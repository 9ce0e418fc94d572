/*
 * Checks that preset bundles survive a trip through Export and Import, and that a bundle with
 * anything unacceptable in it is refused as a whole. The fixture gives each test a temporary
 * folder, and all tests but the suffix one work on real files in it. A bundle comes either from
 * Export, which asks a callback for the files that go with a preset, or from WriteBundle, which
 * zips entries directly so that a test can also hold content Export leaves out. Import then gets
 * the bundle with rules that say where carried files may land. The checks look at the report, the
 * returned presets and the disk, because a refusal must leave the last two untouched.
 */
#include "Preset/PresetArchive.h"
#include "Preset/PresetBundle.h"

#include "ZipFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <tuple>
#include <fstream>
#include <random>
#include <sstream>
#include <unistd.h>

using namespace Quarvin::JuceQuarvinLib;
namespace fs = std::filesystem;

namespace
{

// The parameterised suites below derive from this class too, so they share its folder, its
// hand-made bundles and its import rules.
class PresetBundleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time apart. The name of a
        // parameterised test contains a slash, as in "AreRefusedAndNothingIsWritten/DotDot", so
        // the root can be two levels deep and has to be made with create_directories.
        mRoot = fs::temp_directory_path() /
                ("solvane-bundle-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed may have left a folder under the same process id and test name,
        // and its files would upset the checks for absent files.
        fs::remove_all(mRoot);
        fs::create_directories(mRoot / "files");
    }
    // Runs after a failed ASSERT as well, since that only leaves the test body.
    void TearDown() override { fs::remove_all(mRoot); }

    // Tests tell presets apart by name or by the single "cutoff" value, so each preset in a bundle
    // should differ in one of them.
    static PresetData Preset(const std::string& pack, const std::string& name, float value)
    {
        PresetData preset;
        preset.mId.mPackName = pack;
        preset.mId.mName = name;
        preset.mId.mInstrumentId = 6;
        preset.mValues["cutoff"] = value;
        return preset;
    }

    // A bundle written by hand: entry name -> (preset, additional files).
    std::string WriteBundle(const std::vector<std::tuple<std::string, PresetData, std::vector<FileToImport>>>& entries)
    {
        // Entry names and preset names are independent here, which lets a test see which of the
        // two a refusal message quotes.
        Quarvin::ZipFile zip;
        for (auto [name, preset, files] : entries)
        {
            std::string data = WritePresetDataToString(preset);
            // The file list follows the preset text directly within the same zip entry. An entry
            // without files ends after the preset.
            if (!files.empty())
                data += WriteFileListToString(files);
            std::istringstream in(data);
            zip.AddFile(name, in);
        }
        // The escape test leaves this file name out of its count of stray files, so the two must
        // change together.
        const std::string path = (mRoot / "hand.bundle").string();
        std::ofstream out(path, std::ios::binary);
        // The stream is flushed and closed when the function returns, so the caller can read the
        // path at once.
        zip.Write(out);
        return path;
    }

    // New .wav files below files/.
    ImportFileRules Rules() const { return {(mRoot / "files").string(), "", {".wav"}}; }

    // Bundles, source samples and imported files all lie below this folder, with the imported ones
    // under its "files" subfolder.
    fs::path mRoot;
};

} // namespace

TEST_F(PresetBundleTest, ExportThenImportGivesThePresetsAndTheirFiles)
{
    // Lies outside "files", so a copy found there later can only come from the import.
    const fs::path sample = mRoot / "source.wav";
    // The temporary stream closes at the end of the statement, which puts the bytes on disk before
    // Export reads them.
    std::ofstream(sample, std::ios::binary) << "RIFFdata";
    std::vector<PresetData> presets = {Preset("Pads", "One", 0.1f), Preset("Pads", "Two", 0.2f)};
    // Set so that the check after the export can see the flag being cleared.
    presets[0].mId.mIsFactory = true;
    const std::string bundle = (mRoot / "out.bundle").string();
    // The callback runs with the preset at hand and lists its files: first the path on disk, then
    // the path inside the bundle. Only "One" carries a file, so the bundle mixes both kinds of
    // entry.
    ASSERT_TRUE(Export(bundle, presets, [&](PresetData& preset, std::vector<FileToExport>& files) {
        if (preset.mId.mName == "One")
            files.push_back({sample.string(), "Samples/One/source.wav", ""});
    }));
    // Export changes the caller's presets in place: the factory mark goes and the pack name is
    // kept as the original one.
    EXPECT_FALSE(presets[0].mId.mIsFactory);
    EXPECT_EQ(presets[0].mId.mOriginalPackName, "Pads");

    std::vector<PresetData> imported;
    ASSERT_TRUE(Import(bundle, imported, nullptr, Rules()));
    ASSERT_EQ(imported.size(), 2u);
    EXPECT_EQ(imported[0].mId.mName, "One");
    // Compared exactly, because a float must come back from the text form without rounding.
    EXPECT_EQ(imported[1].mValues.at("cutoff"), 0.2f);
    std::ifstream written(mRoot / "files" / "Samples" / "One" / "source.wav", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "RIFFdata");
}

TEST_F(PresetBundleTest, ExportThatCannotWriteFailsAndKeepsTheOldBundle)
{
    std::vector<PresetData> presets = {Preset("Pads", "One", 0.1f)};
    // The folder "missing" does not exist, so the bundle file cannot be created.
    EXPECT_FALSE(Export((mRoot / "missing" / "x.bundle").string(), presets, nullptr));
    const fs::path existing = mRoot / "keep.bundle";
    // This text is no bundle, so the import that succeeds below proves the export replaced it.
    std::ofstream(existing) << "old";
    ASSERT_TRUE(Export(existing.string(), presets, nullptr));
    std::vector<PresetData> back;
    EXPECT_TRUE(Import(existing.string(), back, nullptr, Rules()));
    EXPECT_EQ(back.size(), 1u);
    // With every preset left out (a pack that is no plain name, the unnamed
    // Init sound, no preset at all) the export fails and the old bundle stays.
    std::vector<PresetData> lists[] = {{Preset("..", "One", 0.1f)}, {Preset("", "", 0.1f)}, {}};
    for (std::vector<PresetData>& leftOut : lists)
    {
        // Reading the old file back after each failed export shows that it is still the bundle
        // with one preset. Clearing the vector first stops a preset from an earlier round from
        // satisfying the count.
        EXPECT_FALSE(Export(existing.string(), leftOut, nullptr));
        back.clear();
        EXPECT_TRUE(Import(existing.string(), back, nullptr, Rules()));
        EXPECT_EQ(back.size(), 1u) << "the old bundle is kept";
    }
    // The same failure without an old file must not leave an empty bundle behind.
    EXPECT_FALSE(Export((mRoot / "none.bundle").string(), lists[1], nullptr));
    EXPECT_FALSE(fs::exists(mRoot / "none.bundle")) << "nothing is written";
}

// A bundle the import would refuse is never written: the export fails.
TEST_F(PresetBundleTest, ExportOfMoreSamplesThanAnImportReadsFails)
{
    // 33 << 20 is 34603008 bytes, so the two files together bring 69206016 bytes of samples to one
    // preset.
    const std::string chunk(std::size_t(33) << 20, 'x');
    for (const char* name : {"a.wav", "b.wav"})
        std::ofstream(mRoot / name, std::ios::binary) << chunk;
    std::vector<PresetData> presets = {Preset("Pads", "Heavy", 0.1f)};
    const fs::path bundle = mRoot / "heavy.bundle";
    EXPECT_FALSE(Export(bundle.string(), presets, [&](PresetData&, std::vector<FileToExport>& files) {
        files.push_back({(mRoot / "a.wav").string(), "User/Pads/a.wav", ""});
        files.push_back({(mRoot / "b.wav").string(), "User/Pads/b.wav", ""});
    }));
    EXPECT_FALSE(fs::exists(bundle));
}

struct PresetBundleEscapeCase
{
    // Becomes the suffix of the test name, where GoogleTest takes only letters, digits and
    // underscores.
    const char* mName;
    const char* mPath;
};

// WithParamInterface adds just the parameter. TestWithParam would bring in a second Test base
// beside the one from the fixture.
class BundleFileEscapes : public PresetBundleTest, public ::testing::WithParamInterface<PresetBundleEscapeCase>
{
};

TEST_P(BundleFileEscapes, AreRefusedAndNothingIsWritten)
{
    // The acceptable entry comes first, so an import that wrote files while still reading would
    // leave ok.wav behind before it reached the bad one.
    const std::string bundle = WriteBundle(
        {{"Solvane/User/Pack/Fine", Preset("Pack", "Fine", 0.6f), {{"Samples/ok.wav", "ok"}}},
         {"Solvane/User/Pack/Evil", Preset("Pack", "Evil", 0.5f), {{GetParam().mPath, "payload"}}}});
    std::vector<PresetData> imported;
    const ImportReport report = Import(bundle, imported, nullptr, Rules());
    EXPECT_FALSE(report);
    ASSERT_EQ(report.mRefused.size(), 1u);
    // rfind with start position 0 can match only at the beginning, so this is a prefix test. The
    // reason after the entry name is free to change.
    EXPECT_EQ(report.mRefused[0].rfind("Solvane/User/Pack/Evil: ", 0), 0u) << report.mRefused[0];
    EXPECT_TRUE(imported.empty()) << "all or nothing";
    EXPECT_FALSE(fs::exists(mRoot / "files" / "Samples" / "ok.wav")) << "all or nothing";
    // Counts files beside "files". Both "../escape.txt" and "Samples/../../escape.txt" would
    // resolve to escape.txt directly below mRoot and be counted here.
    std::size_t outside = 0;
    for (const auto& entry : fs::recursive_directory_iterator(mRoot))
        if (entry.is_regular_file() && entry.path().filename() != "hand.bundle" &&
            entry.path().string().rfind((mRoot / "files").string(), 0) != 0)
            ++outside;
    EXPECT_EQ(outside, 0u);
    // An absolute path leads out of mRoot, where the walk above does not look.
    EXPECT_FALSE(fs::exists("/tmp/solvane-escape.txt"));
}

INSTANTIATE_TEST_SUITE_P(Paths, BundleFileEscapes,
                         ::testing::Values(PresetBundleEscapeCase{"DotDot", "../escape.txt"},
                                           PresetBundleEscapeCase{"DeepDotDot", "Samples/../../escape.txt"},
                                           PresetBundleEscapeCase{"Absolute", "/tmp/solvane-escape.txt"},
                                           PresetBundleEscapeCase{"BareName", "bare.txt"},
                                           PresetBundleEscapeCase{"DotDotSample", "../escape.wav"},
                                           PresetBundleEscapeCase{"AbsoluteSample", "/tmp/solvane-escape.wav"},
                                           PresetBundleEscapeCase{"BareSample", "bare.wav"}),
                         [](const auto& info) { return std::string(info.param.mName); });

TEST_F(PresetBundleTest, EntriesAreTrimmedSkippedOrReportedOneByOne)
{
    PresetData blanks = Preset("Pack  ", "Name ", 0.1f);
    PresetData empty = Preset("", "", 0.2f);
    const std::string bundle = WriteBundle({{"a", blanks, {}}, {"b", empty, {}}});
    std::vector<PresetData> imported;
    // An unnamed preset is passed over without failing the import, unlike the damaged entry
    // further down.
    EXPECT_TRUE(Import(bundle, imported, nullptr, Rules()));
    ASSERT_EQ(imported.size(), 1u);
    EXPECT_EQ(imported[0].mId.mName, "Name");
    EXPECT_EQ(imported[0].mId.mPackName, "Pack");

    Quarvin::ZipFile zip;
    std::istringstream junk("not an archive");
    zip.AddFile("junk", junk);
    std::istringstream good(WritePresetDataToString(blanks));
    zip.AddFile("good", good);
    const std::string path = (mRoot / "mixed.bundle").string();
    {
        // The block around the stream closes it, so the zip is complete on disk before Import
        // opens it.
        std::ofstream out(path, std::ios::binary);
        zip.Write(out);
    }
    // Emptied so that the next check speaks of the second import alone.
    imported.clear();
    EXPECT_FALSE(Import(path, imported, nullptr, Rules()));
    EXPECT_TRUE(imported.empty()) << "one bad entry stops the whole bundle";
    EXPECT_FALSE(Import((mRoot / "files").string(), imported, nullptr, Rules())) << "a folder";
}

// A carried file, the file already at its place, and the rules: refused
// files stop the import and leave the disk as it was.
namespace
{
struct CarriedFileCase
{
    const char* mLabel;
    const char* mPath;
    const char* mExisting;  // nullptr: no file there
    const char* mOwnedFolder;
    // Tells whether the import as a whole succeeds, not just this one file.
    bool mTaken;
};

class BundleCarriedFiles : public PresetBundleTest, public ::testing::WithParamInterface<CarriedFileCase>
{
};
} // namespace

TEST_P(BundleCarriedFiles, AreNewSampleFilesInTheOwnedFolderOnly)
{
    const CarriedFileCase& c = GetParam();
    const fs::path target = mRoot / "files" / c.mPath;
    if (c.mExisting != nullptr)
    {
        fs::create_directories(target.parent_path());
        std::ofstream(target, std::ios::binary) << c.mExisting;
    }
    // new.wav is acceptable in every case and listed first. It must appear exactly when the whole
    // import succeeds, which shows that no file is written ahead of a refusal.
    const std::string bundle = WriteBundle({{"Solvane/User/Pack/One", Preset("Pack", "One", 0.5f),
                                             {{"User/Pack/new.wav", "new"}, {c.mPath, "carried"}}}});
    ImportFileRules rules = Rules();
    rules.mOwnedFolder = c.mOwnedFolder;
    std::vector<PresetData> imported;
    const ImportReport report = Import(bundle, imported, nullptr, rules);
    EXPECT_EQ(static_cast<bool>(report), c.mTaken) << (report.mRefused.empty() ? "" : report.mRefused[0]);
    EXPECT_EQ(imported.size(), c.mTaken ? 1u : 0u);
    EXPECT_EQ(fs::exists(mRoot / "files" / "User" / "Pack" / "new.wav"), c.mTaken);
    std::ifstream in(target, std::ios::binary);
    const std::string content(std::istreambuf_iterator<char>(in), {});
    // A file already there keeps its content in either outcome. A missing file cannot be opened
    // and reads as an empty string, which is what a refused new file should give.
    EXPECT_EQ(content, c.mExisting != nullptr ? std::string(c.mExisting) : std::string(c.mTaken ? "carried" : ""));
}

// An existing file passes only when its bytes equal the carried ones: c.wav holds "carried"
// already, while d.wav holds "mine" and stops the import.
INSTANTIATE_TEST_SUITE_P(
    Files, BundleCarriedFiles,
    ::testing::Values(CarriedFileCase{"NewSample", "User/Pack/a.wav", nullptr, "User", true},
                      CarriedFileCase{"UpperCaseExtension", "User/Pack/b.WAV", nullptr, "User", true},
                      CarriedFileCase{"SameFileAlreadyThere", "User/Pack/c.wav", "carried", "User", true},
                      CarriedFileCase{"OtherFileAlreadyThere", "User/Pack/d.wav", "mine", "User", false},
                      CarriedFileCase{"TheDatabase", "User/db.db3", "tables", "User", false},
                      CarriedFileCase{"APresetFile", "User/Pack/Preset", nullptr, "User", false},
                      CarriedFileCase{"AFactorySample", "Factory/Pack/e.wav", "factory", "User", false},
                      CarriedFileCase{"ANewFileBesideTheOwnedFolder", "Factory/Pack/f.wav", nullptr, "User", false}),
    [](const auto& info) { return std::string(info.param.mLabel); });

TEST_F(PresetBundleTest, WithoutAFolderForThemCarriedFilesAreRefused)
{
    const std::string bundle = WriteBundle({{"a", Preset("Pack", "One", 0.5f), {{"User/a.wav", "data"}}}});
    std::vector<PresetData> imported;
    // The preset itself is fine and the file is a .wav, so the default rules alone cause the
    // refusal.
    EXPECT_FALSE(Import(bundle, imported, nullptr, ImportFileRules()));
    EXPECT_TRUE(imported.empty());
}

// Presets whose names cannot become files the browser lists are refused,
// and with them the whole bundle.
namespace
{
struct PresetBundleNameCase
{
    const char* mLabel;
    // Owns its text, because one case builds its name at run time and a plain pointer would
    // dangle.
    std::string mPack;
    std::string mName;
    int32_t mPlaylist;
};

class BundlePresetNames : public PresetBundleTest, public ::testing::WithParamInterface<PresetBundleNameCase>
{
};
} // namespace

TEST_P(BundlePresetNames, AreRefusedWithTheWholeBundle)
{
    const PresetBundleNameCase& c = GetParam();
    PresetData bad = Preset(c.mPack, c.mName, 0.5f);
    bad.mId.mPlaylistPreset = c.mPlaylist;
    // The valid preset comes first and must still be missing from the result.
    const std::string bundle = WriteBundle({{"good", Preset("Pack", "Good", 0.5f), {}}, {"bad", bad, {}}});
    std::vector<PresetData> imported;
    const ImportReport report = Import(bundle, imported, nullptr, Rules());
    EXPECT_FALSE(report);
    EXPECT_TRUE(imported.empty());
    EXPECT_TRUE(report.mImported.empty());
    ASSERT_EQ(report.mRefused.size(), 1u);
    EXPECT_EQ(report.mRefused[0].rfind("bad: ", 0), 0u) << report.mRefused[0];
}

// The 256 characters are one more than the 255 that common file systems allow in a name.
INSTANTIATE_TEST_SUITE_P(Names, BundlePresetNames,
                         ::testing::Values(PresetBundleNameCase{"Separator", "Pack", "a/b", 0},
                                           PresetBundleNameCase{"DotDotPack", "..", "Name", 0},
                                           PresetBundleNameCase{"LongerThanAFileName", "Pack", std::string(256, 'n'), 0},
                                           PresetBundleNameCase{"Hidden", "Pack", ".hidden", 0},
                                           PresetBundleNameCase{"HiddenPack", ".pack", "Name", 0},
                                           PresetBundleNameCase{"PlaylistPreset", "Pack", "Name", 1}),
                         [](const auto& info) { return std::string(info.param.mLabel); });

// Only the last underscore group goes, and only if digits follow the underscore: "Strings_2_1"
// becomes "Strings_2", and "Bass_12a" loses its trailing letter too. "2024" has no underscore, and
// 99999999999 is beyond 32 bits, so both stay whole.
TEST(PresetBundle, NumericSuffixes)
{
    for (const auto& [text, expected] : std::vector<std::pair<std::string, std::string>>{
             {"Bass_12", "Bass"}, {"Bass_12a", "Bass"}, {"Bass_x", "Bass_x"}, {"2024", "2024"},
             {"Strings_2_1", "Strings_2"}, {"Big_99999999999", "Big_99999999999"}})
        EXPECT_EQ(StripNumericSuffix(text), expected) << text;
}

// Seeded mutations of a bundle: import never crashes nor writes outside its root.
TEST_F(PresetBundleTest, MutatedBundlesAreSafe)
{
    const std::string seedPath = WriteBundle(
        {{"Solvane/User/Pack/One", Preset("Pack", "One", 0.5f), {{"Samples/a.wav", "data"}}},
         {"Solvane/User/Pack/Two", Preset("Pack", "Two", 0.6f), {}}});
    std::ifstream in(seedPath, std::ios::binary);
    const std::string seed(std::istreambuf_iterator<char>(in), {});
    const fs::path path = mRoot / "mutated.bundle";
    // The fixed seed yields the same mutations on each run, so a failure can be repeated.
    std::mt19937 random(99);
    for (int round = 0; round < 1000; ++round)
    {
        std::string mutated = seed;
        for (int e = 0; e < 3; ++e)
        {
            // Edits overwrite or insert but never remove, so the size cannot fall to zero and the
            // modulo is defined.
            const size_t at = random() % mutated.size();
            // Overwriting keeps the length, while inserting three characters shifts everything
            // behind them, so offsets stored in the zip stop matching. The inserted text can also
            // turn a path into one that climbs.
            if (random() % 2)
                mutated[at] = static_cast<char>(random());
            else
                mutated.insert(at, "../");
        }
        std::ofstream(path, std::ios::binary) << mutated;
        std::vector<PresetData> presets;
        try
        {
            // The result is ignored because a mutation may leave the bundle valid. What counts is
            // that the call comes back and where files end up.
            Import(path.string(), presets, nullptr, Rules());
        }
        catch (const std::exception&)
        {
            // A damaged container is reported to the caller.
        }
    }
    // One walk after the last round is enough, since files from all rounds pile up in the same
    // folder.
    for (const auto& entry : fs::recursive_directory_iterator(mRoot))
        if (entry.is_regular_file())
        {
            const std::string name = entry.path().string();
            EXPECT_TRUE(name.rfind((mRoot / "files").string(), 0) == 0 || entry.path().extension() == ".bundle")
                << name;
        }
}
