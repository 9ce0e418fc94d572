/*
 * Checks how presets are turned into paths, written, read back and refused, using real files below
 * a temporary folder. Most tests build a preset, store it through WritePresetFile or as raw bytes,
 * and then compare both the parsed result and the bytes left on disk. That second comparison
 * matters because a read with the file system check may itself rewrite a file. Failures are
 * provoked through a hook that runs between writing the temporary file and renaming it, through
 * damaged input, and through a linked folder. Random input comes from fixed seeds, so each run
 * sees the same bytes.
 */
#include "Preset/PresetArchive.h"
#include "Preset/PresetFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <iterator>
#include <fstream>
#include <random>
#include <unistd.h>

using namespace Quarvin::JuceQuarvinLib;
namespace fs = std::filesystem;

namespace
{

// Gives an empty string when the file cannot be opened, so a missing file and an empty one look
// the same to the caller.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Creates the folders on the way and replaces the old content. The file is closed on return, so it
// can be read at once.
void WriteAll(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

class PresetFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The test name separates tests within one process. For a parameterised test it contains a
        // slash, as in "AreRefusedAndLeaveTheOutputAlone/Empty", so the root may be nested and
        // needs create_directories.
        mRoot = fs::temp_directory_path() /
                ("solvane-presetfiles-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(mRoot);
        fs::create_directories(mRoot);
    }
    void TearDown() override
    {
        // The hook is not part of the fixture and would outlast it, so a test that sets one must
        // not pass it on to the next.
        Testing::SetBeforeCommitHook(nullptr);
        fs::remove_all(mRoot);
    }

    static PresetData Sample(const std::string& pack, const std::string& name)
    {
        PresetData preset;
        preset.mId.mPackName = pack;
        preset.mId.mName = name;
        preset.mId.mInstrumentId = 6;
        preset.mId.mInstrumentVersion = "1.1.0";
        preset.mValues = {{"cutoff", 0.25f}, {"resonance", 0.75f}};
        // The length is given because the data has a zero byte in the middle; without it the
        // string would end after the first byte.
        preset.mStringValues = {{"Arp Pattern", std::string("\x01\x00\x02", 3)}};
        return preset;
    }

    fs::path mRoot;
};

} // namespace

TEST_F(PresetFilesTest, WriteReadsBackAndReadGivesTheSamePreset)
{
    PresetData preset = Sample("Pads", "Warm");
    // A value that is not a number must not survive the round trip; it reads back as 0.
    preset.mValues["broken"] = std::nanf("");
    // Tags come back sorted, without duplicates and split at '|': b, a, b, x|y becomes a, b, x, y.
    // The check after writing has to accept that difference.
    preset.mId.mTags = {"b", "a", "b", "x|y"};
    const std::string path = GetPresetFilePath(mRoot.string(), preset.mId);
    EXPECT_EQ(fs::path(path), mRoot / "User" / "Pads" / "Warm");
    ASSERT_TRUE(WritePresetFile(path, preset)) << "unsorted, duplicate and '|' tags still verify";

    PresetData read;
    ASSERT_TRUE(ReadPresetFile(path, read, kReadCheckFileSystem | kReadConvert));
    EXPECT_EQ(read.mValues.at("cutoff"), 0.25f);
    EXPECT_EQ(read.mValues.at("broken"), 0.f);
    EXPECT_EQ(read.mStringValues, preset.mStringValues);
    EXPECT_EQ(read.mId.mTags, (std::vector<std::string>{"a", "b", "x", "y"}));
    for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
        EXPECT_EQ(entry.path().filename(), "Warm") << "no temporary file left";
}

TEST_F(PresetFilesTest, FailureBeforeTheRenameKeepsThePreviousFile)
{
    PresetData first = Sample("Pads", "Keep");
    const std::string path = GetPresetFilePath(mRoot.string(), first.mId);
    ASSERT_TRUE(WritePresetFile(path, first));
    const std::string before = ReadAll(path);

    PresetData second = Sample("Pads", "Keep");
    second.mValues["cutoff"] = 0.9f;
    // The hook gets the path of the temporary file. Cutting that file in half makes the check
    // before the rename fail, so the write reports false and the old preset stays in place.
    Testing::SetBeforeCommitHook([](const std::string& temp) {
        // Another writer damages the new file before it is checked.
        std::string bytes = ReadAll(temp);
        bytes.resize(bytes.size() / 2);
        WriteAll(temp, bytes);
    });
    EXPECT_FALSE(WritePresetFile(path, second));
    EXPECT_EQ(ReadAll(path), before);

    // An exception at this point must end as a plain false, not reach the caller.
    Testing::SetBeforeCommitHook([](const std::string&) { throw std::runtime_error("disk gone"); });
    EXPECT_FALSE(WritePresetFile(path, second));
    EXPECT_EQ(ReadAll(path), before);
    // One file after both failures means that neither the damaged temporary file nor the one
    // abandoned by the exception was left behind.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
        ++files;
    EXPECT_EQ(files, 1u);
}

// The pair holds the bank name first and the preset name second.
class UnsafeNames : public PresetFilesTest, public ::testing::WithParamInterface<std::pair<const char*, const char*>>
{
};

TEST_P(UnsafeNames, NeverBecomeAPath)
{
    PresetDataId id;
    id.mPackName = GetParam().first;
    id.mName = GetParam().second;
    EXPECT_EQ(GetPresetFilePath(mRoot.string(), id), "");
}

// Either part can spoil the path: separators, "." and "..", a leading dot, or an empty bank. The
// answer is an empty string, not a cleaned-up name.
INSTANTIATE_TEST_SUITE_P(Names, UnsafeNames,
                         ::testing::Values(std::make_pair("..", "A"), std::make_pair("Pack", "../../etc"),
                                           std::make_pair("Pack", "a/b"), std::make_pair("", "A"),
                                           std::make_pair("Pack", "."), std::make_pair("Pack", ".."),
                                           std::make_pair("Pack", ".hidden"), std::make_pair(".pack", "A")));

// A name as long as a file name may be: the temporary file beside it must
// fit too.
TEST_F(PresetFilesTest, NamesUpToTheFileNameLimitAreSaved)
{
    // 255 bytes is the usual limit for one file name, so at that length a temporary name made by
    // adding a suffix to the full name could not be created.
    for (const size_t length : {size_t(200), size_t(244), size_t(255)})
    {
        PresetData preset = Sample("Long", std::string(length, 'n'));
        const std::string path = GetPresetFilePath(mRoot.string(), preset.mId);
        ASSERT_FALSE(path.empty());
        EXPECT_TRUE(WritePresetFile(path, preset)) << length;
        EXPECT_TRUE(fs::is_regular_file(path)) << length;
    }
}

TEST_F(PresetFilesTest, NamesOnDiskWinOverTheNamesInside)
{
    PresetData preset = Sample("Inside", "Stored");
    // Folder and file are named differently from the "Inside" and "Stored" in the content, so the
    // test shows which side wins.
    const fs::path path = mRoot / "User" / "Folder" / "File";
    WriteAll(path, WritePresetDataToString(preset));
    PresetData read;
    ASSERT_TRUE(ReadPresetFile(path.string(), read, kReadCheckFileSystem));
    EXPECT_EQ(read.mId.mName, "File");
    EXPECT_EQ(read.mId.mPackName, "Folder");
    PresetData again;
    // Parsing the bytes directly bypasses the correction that ReadPresetFile takes from the path,
    // so the new name can only come from the file on disk.
    ReadPresetDataFromString(ReadAll(path), again);
    EXPECT_EQ(again.mId.mName, "File") << "the file was repaired";
}

TEST_F(PresetFilesTest, FavouritesOfFactoryPresetsLiveInSideFiles)
{
    PresetData preset = Sample("Bank", "Fav");
    preset.mId.mIsFactory = true;
    preset.mId.mIsFavorite = true;
    // The side file mirrors this path below "FactoryEdit", from the instrument folder down, with
    // ".info" added.
    const fs::path path = mRoot / "Solvane X3" / "Factory" / "Bank" / "Fav";
    WriteAll(path, WritePresetDataToString(preset));
    PresetDataId id;
    ASSERT_TRUE(ReadPresetId(path.string(), id, 0));
    EXPECT_TRUE(id.mIsFavorite) << "no side file: the stored flag";
    // The preset was stored as a favourite. Reading false afterwards shows that the side file
    // overrides the stored flag.
    id.mIsFavorite = false;
    ASSERT_TRUE(WriteFactoryModifiedInfo(path.string(), id));
    EXPECT_TRUE(fs::exists(mRoot / "FactoryEdit" / "Solvane X3" / "Factory" / "Bank" / "Fav.info"));
    ASSERT_TRUE(ReadPresetId(path.string(), id, 0));
    EXPECT_FALSE(id.mIsFavorite);
}

// mMake turns the bytes of a valid preset into a bad file. The test calls it twice, once to write
// and once to compare, so it must give the same bytes for the same input.
struct BadFileCase
{
    const char* mName;
    std::function<std::string(const std::string& valid)> mMake;
};

class BadPresetFiles : public PresetFilesTest, public ::testing::WithParamInterface<BadFileCase>
{
};

TEST_P(BadPresetFiles, AreRefusedAndLeaveTheOutputAlone)
{
    PresetData valid = Sample("Bad", "Input");
    const fs::path path = mRoot / "User" / "Bad" / "Input";
    WriteAll(path, GetParam().mMake(WritePresetDataToString(valid)));
    PresetData out;
    // The marker entry shows whether a failed read cleared or partly filled the caller's preset.
    out.mValues["untouched"] = 1.f;
    EXPECT_FALSE(ReadPresetFile(path.string(), out, kReadCheckFileSystem | kReadConvert));
    EXPECT_EQ(out.mValues, (std::map<std::string, float>{{"untouched", 1.f}}));
    EXPECT_EQ(ReadAll(path), GetParam().mMake(WritePresetDataToString(valid))) << "a refused file is not rewritten";
    PresetDataId id;
    EXPECT_FALSE(ReadPresetId(path.string(), id, kReadCheckFileSystem));
}

// Each case starts from a valid file. "Oversized" appends kMaxArchiveSize spaces, so the total
// passes the limit although the start is intact.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadPresetFiles,
    ::testing::Values(
        BadFileCase{"Empty", [](const std::string&) { return std::string(); }},
        BadFileCase{"Truncated", [](const std::string& v) { return v.substr(0, v.size() / 2); }},
        BadFileCase{"Random",
                    [](const std::string& v) {
                        // The generator is created anew with a fixed seed in each call, so both
                        // calls produce the same bytes.
                        std::mt19937 random(7);
                        std::string bytes(v.size(), '\0');
                        for (char& c : bytes)
                            c = static_cast<char>(random());
                        return bytes;
                    }},
        BadFileCase{"Oversized", [](const std::string& v) { return v + std::string(kMaxArchiveSize, ' '); }},
        BadFileCase{"NewerVersion",
                    [](const std::string& v) {
                        std::string bytes = v;
                        // The replacement has the same length, so nothing but the version digits
                        // changes. If the text were not found, replace would throw and the test
                        // would fail rather than pass on an unchanged file.
                        bytes.replace(bytes.find("archive 10"), 10, "archive 99");
                        return bytes;
                    }}),
    [](const auto& info) { return std::string(info.param.mName); });

TEST_F(PresetFilesTest, MissingFileIsAFailure)
{
    PresetData out;
    EXPECT_FALSE(ReadPresetFile((mRoot / "none").string(), out, 0));
}

TEST(PresetFilePaths, QuotedPathsEscapeQuotesAndAmpersands)
{
    // '&' is the escape character: a quote becomes &" and an ampersand is doubled, then the whole
    // is put in quotes.
    EXPECT_EQ(QuotePath("a\"b&c"), "\"a&\"b&&c\"");
    EXPECT_EQ(GetFactoryModifiedInfoPath("/p/Inst/Factory/Pack/Name"), "/p/FactoryEdit/Inst/Factory/Pack/Name.info");
}

// Seeded mutations of a valid preset file: the reader never crashes and
// answers the same for the same bytes.
TEST_F(PresetFilesTest, MutatedPresetFilesAreSafe)
{
    // Children, tags, a slot key and a string value are filled in so that the edits have several
    // kinds of content to hit.
    PresetData seedPreset = Sample("Fuzz", "Seed");
    seedPreset.mId.mInstrumentId = 60;
    seedPreset.mId.mTags = {"a", "b"};
    seedPreset.mChildren.resize(2);
    seedPreset.mChildren[1].mInstrumentId = 25;
    seedPreset.mValues["_Slot2_Algorithm"] = 0.5f;
    seedPreset.mStringValues["__Mapped__1"] = "abcd";
    const std::string seed = WritePresetDataToString(seedPreset);
    const fs::path path = mRoot / "User" / "Fuzz" / "Seed";
    std::mt19937 random(2024);
    for (int round = 0; round < 1500; ++round)
    {
        std::string mutated = seed;
        const int edits = 1 + static_cast<int>(random() % 4);
        // Erasing or cutting can empty the text. The loop then stops, since the modulo by its size
        // would divide by zero.
        for (int e = 0; e < edits && !mutated.empty(); ++e)
        {
            const size_t at = random() % mutated.size();
            switch (random() % 4)
            {
                case 0: mutated[at] = static_cast<char>(random()); break;
                // The position lies inside the text, and erase clips a count that runs past the
                // end.
                case 1: mutated.erase(at, 1 + random() % 8); break;
                case 2: mutated.insert(at, std::to_string(random())); break;
                default: mutated.resize(at); break;
            }
        }
        WriteAll(path, mutated);
        PresetData out;
        // The two compared reads leave out kReadCheckFileSystem, because that check may rewrite
        // the file to correct its names. The id read that does use it comes last, and the next
        // round writes the file afresh.
        const bool first = ReadPresetFile(path.string(), out, kReadConvert);
        PresetData again;
        EXPECT_EQ(ReadPresetFile(path.string(), again, kReadConvert), first);
        PresetDataId id;
        ReadPresetId(path.string(), id, kReadCheckFileSystem | kReadConvert);
    }
}

// A bank folder that is a link out of the presets folder: saves and name
// corrections never write through it.
TEST_F(PresetFilesTest, LinkedBankFoldersLeadingOutAreNotWrittenThrough)
{
    // The link's target lies beside the presets folder, not below it, while the link itself looks
    // like an ordinary bank under "User".
    const fs::path outside = mRoot / "outside";
    fs::create_directories(outside);
    fs::create_directories(mRoot / "presets" / "User");
    fs::create_directory_symlink(outside, mRoot / "presets" / "User" / "Escape");
    PresetDataId id;
    id.mPackName = "Escape";
    id.mName = "A";
    EXPECT_EQ(GetPresetFilePath((mRoot / "presets").string(), id), "");
    // The same call with an ordinary bank gives a path, so the refusal above is due to the link
    // and not to the root folder.
    id.mPackName = "Plain";
    EXPECT_EQ(GetPresetFilePath((mRoot / "presets").string(), id), (mRoot / "presets" / "User" / "Plain" / "A").string());

    PresetData inside = Sample("Inside", "Stored");
    const std::string stored = WritePresetDataToString(inside);
    WriteAll(outside / "File", stored);
    PresetData read;
    // The stored names differ from "Escape" and "File", so a correction would be due here. The
    // return value is left open; what counts is that the bytes behind the link stay the same.
    ReadPresetFile((mRoot / "presets" / "User" / "Escape" / "File").string(), read, kReadCheckFileSystem);
    EXPECT_EQ(ReadAll(outside / "File"), stored) << "the correction wrote outside the presets folder";
}
