/*
 * Checks the installing of downloaded pack archives: a good zip replaces the old pack folder, and
 * a bad one is refused as a whole. Tests build an archive in a temporary folder, call
 * InstallPackArchive, and compare the complete file tree with the expected one, which also reveals
 * leftover working files. Archives come from the test helper MakeZip when odd entries are needed,
 * and from Poco when the data has to be deflated. The name checks behind this are tested directly
 * at the end.
 */
#include "Store/PackArchive.h"

#include "TestZip.h"

#include <Poco/DateTime.h>
#include <Poco/Path.h>
#include <Poco/Zip/Compress.h>

#include <gtest/gtest.h>

#include <sstream>

namespace fs = std::filesystem;
using namespace Quarvin::JuceQuarvinLib;
using namespace StoreTest;

namespace
{

// Spaces and quotes are part of the name, so folder and descriptor paths are tested with more than
// plain letters.
const std::string kPack = "Rock 'n' Keys";

struct Installation
{
    // Declared first, because the two paths below are built from it. The archive path names no
    // file until a test writes one.
    TempFolder mRoot{"archive"};
    fs::path mArchive = mRoot.mPath / "archive.zip";
    fs::path mDestination = mRoot.mPath / "packs" / kPack;

    Installation()
    {
        // An earlier download of the same pack, which a refusal must keep.
        WriteFile(mDestination / "keep.txt", "old");
    }
};

} // namespace

TEST(PackArchiveTests, InstallsAGoodPackInPlaceOfTheOldFolder)
{
    Installation inst;
    WriteFile(inst.mArchive, MakeZip(GoodPack(kPack)));
    std::string error;
    ASSERT_TRUE(InstallPackArchive(inst.mArchive, inst.mDestination, error)) << error;
    // keep.txt is absent from this list: the new folder takes the place of the old one and is not
    // merged into it. The archive itself stays, and no temporary folder is left.
    const std::vector<std::string> expected{"archive.zip",
                                            "packs",
                                            "packs/" + kPack,
                                            "packs/" + kPack + "/Presets",
                                            "packs/" + kPack + "/Presets/Keys",
                                            "packs/" + kPack + "/Presets/Keys/Soft.preset",
                                            "packs/" + kPack + "/Presets/" + kPack + ".json",
                                            "packs/" + kPack + "/Samples",
                                            "packs/" + kPack + "/Samples/soft.wav",
                                            "packs/" + kPack + "/Shared",
                                            "packs/" + kPack + "/Shared/" + kPack,
                                            "packs/" + kPack + "/Shared/" + kPack + "/icon.png"};
    EXPECT_EQ(ListTree(inst.mRoot.mPath), expected);
    EXPECT_EQ(ReadFile(inst.mDestination / "Samples" / "soft.wav"), std::string(3000, 'w'));
}

// Deflated entries, written to a file (sizes in the local headers) or as a
// stream (sizes in data descriptors after each entry).
class PackArchiveWriterTests : public ::testing::TestWithParam<bool>
{
};

TEST_P(PackArchiveWriterTests, InstallsDeflatedArchivesOfEitherLayout)
{
    Installation inst;
    {
        // The inner block closes and flushes the file before the installer opens it.
        std::ofstream out(inst.mArchive, std::ios::binary);
        // The flag tells Poco whether it may seek back to fill in the local headers. With false it
        // writes the sizes after the data, which the installer has to cope with as well.
        Poco::Zip::Compress compress(out, GetParam());
        for (const auto& entry : GoodPack(kPack))
        {
            // Folder entries are left out, so the installer must create the folders from the file
            // paths alone.
            if (entry.mName.back() == '/')
                continue;
            std::istringstream data(entry.mData);
            compress.addFile(data, Poco::DateTime(), Poco::Path(entry.mName, Poco::Path::PATH_UNIX));
        }
        // Writes the central directory, without which the file is not a complete zip.
        compress.close();
    }
    std::string error;
    ASSERT_TRUE(InstallPackArchive(inst.mArchive, inst.mDestination, error)) << error;
    EXPECT_EQ(ReadFile(inst.mDestination / "Samples" / "soft.wav"), std::string(3000, 'w'));
    EXPECT_EQ(ReadFile(inst.mDestination / "Presets" / "Keys" / "Soft.preset"), "soft");
}

INSTANTIATE_TEST_SUITE_P(Layouts, PackArchiveWriterTests, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Seekable" : "Streamed"; });

struct RefusedCase
{
    const char* mLabel;
    std::vector<ZipEntry> mExtra; // added to a good pack
    // Removes the pack's own JSON descriptor. Together with a foreign one in mExtra this tests
    // that the name has to match, not just that some descriptor exists.
    bool mDropDescriptor = false;
};

class PackArchiveRefusalTests : public ::testing::TestWithParam<RefusedCase>
{
};

TEST_P(PackArchiveRefusalTests, RefusesTheWholePackAndWritesNothingOutsideStaging)
{
    Installation inst;
    std::vector<ZipEntry> entries = GoodPack(kPack);
    // Relies on the descriptor being the second entry that GoodPack returns; changing that order
    // would remove the wrong entry.
    if (GetParam().mDropDescriptor)
        entries.erase(entries.begin() + 1);
    // Copied, because the test parameter is const and an absolute name is replaced below.
    for (auto extra : GetParam().mExtra)
    {
        // Absolute names point at a file of this process beside the root.
        if (extra.mName.front() == '/')
            extra.mName = (inst.mRoot.mPath.parent_path() / ("solvane-store-abs-" + std::to_string(::getpid()))).native();
        entries.push_back(extra);
    }
    WriteFile(inst.mArchive, MakeZip(entries));

    std::string error;
    EXPECT_FALSE(InstallPackArchive(inst.mArchive, inst.mDestination, error));
    EXPECT_FALSE(error.empty());
    // The same tree as before the call: the old pack is complete, and neither unpacked files nor
    // working folders remain.
    const std::vector<std::string> untouched{"archive.zip", "packs", "packs/" + kPack, "packs/" + kPack + "/keep.txt"};
    EXPECT_EQ(ListTree(inst.mRoot.mPath), untouched);
    // Looks beside the root, which ListTree does not cover. The process id keeps test runs at the
    // same time from seeing each other's file.
    EXPECT_FALSE(fs::exists(inst.mRoot.mPath.parent_path() / ("solvane-store-abs-" + std::to_string(::getpid()))));
}

// The octal modes hold the Unix file type in their upper bits: 0120000 is a symbolic link, with
// the target as its data, 020000 a character device and 010000 a FIFO. The "/" of the Absolute
// case is only a mark that the test body replaces with a full path. "Presets/../../evil.txt" goes
// down one level and up two, so it ends outside the pack although it starts inside.
INSTANTIATE_TEST_SUITE_P(
    Entries, PackArchiveRefusalTests,
    ::testing::Values(RefusedCase{"ZipSlip", {{"../../evil.txt", "x"}}},
                      RefusedCase{"ZipSlipInside", {{"Presets/../../evil.txt", "x"}}},
                      RefusedCase{"Absolute", {{"/", "x"}}},
                      RefusedCase{"Symlink", {{"Presets/Keys/link.preset", "/etc/passwd", 0120777}}},
                      RefusedCase{"SymlinkFolder", {{"Samples/up", "..", 0120777}}},
                      RefusedCase{"CharDevice", {{"Samples/dev", "", 020644}}},
                      RefusedCase{"Fifo", {{"Samples/pipe", "", 010644}}},
                      RefusedCase{"MissingDescriptor", {}, true},
                      RefusedCase{"DescriptorOfAnotherPack", {{"Presets/Other.json", "{}"}}, true}),
    [](const auto& info) { return std::string(info.param.mLabel); });

// A small archive that inflates far past the cap, honestly listed or
// listed small: refused before or while inflating, the old pack kept.
struct OversizeCase
{
    const char* mLabel;
    bool mListedSmall;
};

class PackArchiveOversizeTests : public ::testing::TestWithParam<OversizeCase>
{
};

TEST_P(PackArchiveOversizeTests, AnArchiveThatInflatesPastTheCapIsRefused)
{
    Installation inst;
    // 65536 bytes, the number expected in the error text. The 8 MiB of zeros are 128 times as
    // much.
    constexpr uint64_t kCap = 64 * 1024;
    const std::string zeros(8 * 1024 * 1024, '\0');
    std::string zip;
    {
        std::ostringstream out;
        // Seekable output puts the sizes into the local headers, where the patch below changes
        // them.
        Poco::Zip::Compress compress(out, true);
        for (const auto& entry : GoodPack(kPack))
        {
            if (entry.mName.back() == '/')
                continue;
            std::istringstream data(entry.mData);
            compress.addFile(data, Poco::DateTime(), Poco::Path(entry.mName, Poco::Path::PATH_UNIX));
        }
        std::istringstream bomb(zeros);
        compress.addFile(bomb, Poco::DateTime(), Poco::Path("Samples/bomb.wav", Poco::Path::PATH_UNIX));
        compress.close();
        zip = out.str();
    }
    // The archive itself must be smaller than the cap, so that the refusal can only be about the
    // unpacked size.
    ASSERT_LT(zip.size(), kCap);
    if (GetParam().mListedSmall)
    {
        // Both headers of the bomb claim 100 bytes.
        const std::string name = "Samples/bomb.wav";
        // The name occurs in the local header and again in the central directory, and the loop
        // patches both. The bomb is the last entry, so other entries lie before it and `at - 46`
        // does not wrap below 0.
        for (size_t at = zip.find(name); at != std::string::npos; at = zip.find(name, at + 1))
        {
            const bool central = zip.compare(at - 46, 4, "PK\x01\x02") == 0;
            // The name follows 30 bytes of local header or 46 bytes of central header, and the
            // unpacked size sits at offset 22 or 24. For a name at 1000 that gives 992 in the
            // local case and 978 in the central one. The four bytes are little-endian, so 100, 0,
            // 0, 0 reads as 100.
            const size_t field = central ? at - 46 + 24 : at - 30 + 22;
            for (int i = 0; i < 4; ++i)
                zip[field + size_t(i)] = char(i == 0 ? 100 : 0);
        }
    }
    WriteFile(inst.mArchive, zip);

    std::string error;
    EXPECT_FALSE(InstallPackArchive(inst.mArchive, inst.mDestination, error, kCap));
    // Both cases must give the same message, whether the listing or the inflated data revealed the
    // excess.
    EXPECT_NE(error.find("unpacks to more than 65536 bytes"), std::string::npos) << error;
    const std::vector<std::string> untouched{"archive.zip", "packs", "packs/" + kPack, "packs/" + kPack + "/keep.txt"};
    EXPECT_EQ(ListTree(inst.mRoot.mPath), untouched);
    // Under the default cap the honest archive installs.
    if (!GetParam().mListedSmall)
    {
        // The same file and destination as before, so the first refusal was due to the cap alone
        // and did not get in the way of a later install.
        EXPECT_TRUE(InstallPackArchive(inst.mArchive, inst.mDestination, error)) << error;
    }
}

INSTANTIATE_TEST_SUITE_P(Listings, PackArchiveOversizeTests,
                         ::testing::Values(OversizeCase{"ListedHonestly", false}, OversizeCase{"ListedSmall", true}),
                         [](const auto& info) { return std::string(info.param.mLabel); });

TEST(PackArchiveTests, RefusesWhatIsNoArchive)
{
    Installation inst;
    WriteFile(inst.mArchive, "<html>not found</html>");
    std::string error;
    EXPECT_FALSE(InstallPackArchive(inst.mArchive, inst.mDestination, error));
    // Text that is no zip, such as an error page saved as the download, must not cost the user the
    // installed pack.
    EXPECT_EQ(ReadFile(inst.mDestination / "keep.txt"), "old");
}

TEST(PackArchiveTests, NamesThatMayBecomeOnePathComponent)
{
    // Dots are refused only when they form the whole name, so ".hidden" and "a..b" pass.
    for (const char* good : {"Rock 'n' Keys", "Pads", ".hidden", "a..b"})
        EXPECT_TRUE(IsPlainPackName(good)) << good;
    // These are std::string values because one holds a NUL character. As a plain literal it would
    // end there and be tested as "a", which is a good name.
    for (const std::string& bad : std::vector<std::string>{"", ".", "..", "../x", "a/b", "/abs", "a\\b", std::string("a\0b", 3)})
        EXPECT_FALSE(IsPlainPackName(bad)) << bad;
    // Entry names may contain slashes, a trailing one for folders, and "." parts. A ".." part is
    // refused even in "a/..", which would lead back to the starting folder itself.
    for (const char* safe : {"Presets/a.json", "Presets/", "a/./b"})
        EXPECT_TRUE(IsSafeEntryName(safe)) << safe;
    for (const char* unsafe : {"", "/etc/x", "..", "a/../../b", "a/.."})
        EXPECT_FALSE(IsSafeEntryName(unsafe)) << unsafe;
}
