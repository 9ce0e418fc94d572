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

class PresetBundleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mRoot = fs::temp_directory_path() /
                ("solvane-bundle-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(mRoot);
        fs::create_directories(mRoot / "files");
    }
    void TearDown() override { fs::remove_all(mRoot); }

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
        Quarvin::ZipFile zip;
        for (auto [name, preset, files] : entries)
        {
            std::string data = WritePresetDataToString(preset);
            if (!files.empty())
                data += WriteFileListToString(files);
            std::istringstream in(data);
            zip.AddFile(name, in);
        }
        const std::string path = (mRoot / "hand.bundle").string();
        std::ofstream out(path, std::ios::binary);
        zip.Write(out);
        return path;
    }

    fs::path mRoot;
};

} // namespace

TEST_F(PresetBundleTest, ExportThenImportGivesThePresetsAndTheirFiles)
{
    const fs::path sample = mRoot / "source.wav";
    std::ofstream(sample, std::ios::binary) << "RIFFdata";
    std::vector<PresetData> presets = {Preset("Pads", "One", 0.1f), Preset("Pads", "Two", 0.2f)};
    presets[0].mId.mIsFactory = true;
    const std::string bundle = (mRoot / "out.bundle").string();
    ASSERT_TRUE(Export(bundle, presets, [&](PresetData& preset, std::vector<FileToExport>& files) {
        if (preset.mId.mName == "One")
            files.push_back({sample.string(), "Samples/One/source.wav", ""});
    }));
    EXPECT_FALSE(presets[0].mId.mIsFactory);
    EXPECT_EQ(presets[0].mId.mOriginalPackName, "Pads");

    std::vector<PresetData> imported;
    ASSERT_TRUE(Import(bundle, imported, nullptr, (mRoot / "files").string()));
    ASSERT_EQ(imported.size(), 2u);
    EXPECT_EQ(imported[0].mId.mName, "One");
    EXPECT_EQ(imported[1].mValues.at("cutoff"), 0.2f);
    std::ifstream written(mRoot / "files" / "Samples" / "One" / "source.wav", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "RIFFdata");
}

TEST_F(PresetBundleTest, ExportThatCannotWriteFailsAndKeepsTheOldBundle)
{
    std::vector<PresetData> presets = {Preset("Pads", "One", 0.1f)};
    EXPECT_FALSE(Export((mRoot / "missing" / "x.bundle").string(), presets, nullptr));
    const fs::path existing = mRoot / "keep.bundle";
    std::ofstream(existing) << "old";
    ASSERT_TRUE(Export(existing.string(), presets, nullptr));
    std::vector<PresetData> back;
    EXPECT_TRUE(Import(existing.string(), back, nullptr, (mRoot / "files").string()));
    EXPECT_EQ(back.size(), 1u);
    std::vector<PresetData> unsafe = {Preset("..", "One", 0.1f)};
    ASSERT_TRUE(Export(existing.string(), unsafe, nullptr));
    back.clear();
    EXPECT_TRUE(Import(existing.string(), back, nullptr, (mRoot / "files").string()));
    EXPECT_TRUE(back.empty()) << "a preset whose pack is not a plain name is left out";
}

struct EscapeCase
{
    const char* mName;
    const char* mPath;
};

class BundleFileEscapes : public PresetBundleTest, public ::testing::WithParamInterface<EscapeCase>
{
};

TEST_P(BundleFileEscapes, AreRefusedAndNothingIsWrittenOutside)
{
    const std::string bundle = WriteBundle(
        {{"Solvane/User/Pack/Evil", Preset("Pack", "Evil", 0.5f), {{GetParam().mPath, "payload"}}},
         {"Solvane/User/Pack/Fine", Preset("Pack", "Fine", 0.6f), {{"Samples/ok.wav", "ok"}}}});
    std::vector<PresetData> imported;
    EXPECT_FALSE(Import(bundle, imported, nullptr, (mRoot / "files").string()));
    ASSERT_EQ(imported.size(), 2u) << "the preset itself still imports";
    EXPECT_TRUE(fs::exists(mRoot / "files" / "Samples" / "ok.wav"));
    std::size_t outside = 0;
    for (const auto& entry : fs::recursive_directory_iterator(mRoot))
        if (entry.is_regular_file() && entry.path().filename() != "hand.bundle" &&
            entry.path().string().rfind((mRoot / "files").string(), 0) != 0)
            ++outside;
    EXPECT_EQ(outside, 0u);
    EXPECT_FALSE(fs::exists("/tmp/solvane-escape.txt"));
}

INSTANTIATE_TEST_SUITE_P(Paths, BundleFileEscapes,
                         ::testing::Values(EscapeCase{"DotDot", "../escape.txt"},
                                           EscapeCase{"DeepDotDot", "Samples/../../escape.txt"},
                                           EscapeCase{"Absolute", "/tmp/solvane-escape.txt"},
                                           EscapeCase{"BareName", "bare.txt"}),
                         [](const auto& info) { return std::string(info.param.mName); });

TEST_F(PresetBundleTest, EntriesAreTrimmedSkippedOrReportedOneByOne)
{
    PresetData blanks = Preset("Pack  ", "Name ", 0.1f);
    PresetData empty = Preset("", "", 0.2f);
    const std::string bundle = WriteBundle({{"a", blanks, {}}, {"b", empty, {}}});
    std::vector<PresetData> imported;
    EXPECT_TRUE(Import(bundle, imported, nullptr, (mRoot / "files").string()));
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
        std::ofstream out(path, std::ios::binary);
        zip.Write(out);
    }
    imported.clear();
    EXPECT_FALSE(Import(path, imported, nullptr, (mRoot / "files").string()));
    EXPECT_EQ(imported.size(), 1u) << "entries after a bad one still import";
    EXPECT_FALSE(Import((mRoot / "files").string(), imported, nullptr, mRoot.string())) << "a folder";
}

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
    std::mt19937 random(99);
    for (int round = 0; round < 1000; ++round)
    {
        std::string mutated = seed;
        for (int e = 0; e < 3; ++e)
        {
            const size_t at = random() % mutated.size();
            if (random() % 2)
                mutated[at] = static_cast<char>(random());
            else
                mutated.insert(at, "../");
        }
        std::ofstream(path, std::ios::binary) << mutated;
        std::vector<PresetData> presets;
        try
        {
            Import(path.string(), presets, nullptr, (mRoot / "files").string());
        }
        catch (const std::exception&)
        {
            // A damaged container is reported to the caller.
        }
    }
    for (const auto& entry : fs::recursive_directory_iterator(mRoot))
        if (entry.is_regular_file())
        {
            const std::string name = entry.path().string();
            EXPECT_TRUE(name.rfind((mRoot / "files").string(), 0) == 0 || entry.path().extension() == ".bundle")
                << name;
        }
}
