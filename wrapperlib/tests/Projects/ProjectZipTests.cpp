// Project files and archives: whatever an archive holds, extraction never
// writes outside its target and never reports a skipped entry as success.

#include "Projects/ProjectZip.h"

#include "ProjectFixture.h"

namespace Quarvin::JuceQuarvinLib::ProjectTesting
{
namespace
{

TEST(ProjectZip, FolderRoundTripsWithAndWithoutRootName)
{
    ScopedFolder folder("zip");
    const fs::path source = folder.Path() / "source";
    // 5000 equal characters, so an archive under 1000 bytes shows the data was deflated; the empty
    // folder and the empty file are the cases easily lost on the way.
    WriteText(source / "Playlist" / "one" / "p.xml", std::string(5000, 'x'));
    fs::create_directories(source / "Playlist" / "empty");
    WriteText(source / "Playlist" / "none.txt", "");
    std::string error;
    for (const std::string root : {"", "Set.qplst"})
    {
        SCOPED_TRACE(root);
        const fs::path zip = folder.Path() / "out.zip";
        // A target of its own for each round, so files of the first cannot make the second compare
        // equal.
        const fs::path target = folder.Path() / ("target" + root);
        fs::create_directories(target);
        ASSERT_TRUE(WriteFolderToZip(source, root, zip, error)) << error;
        EXPECT_LT(fs::file_size(zip), 1000u);  // deflated
        ASSERT_TRUE(ExtractZip(zip, target, error)) << error;
        // With a root name the whole tree sits one level deeper, below a folder of that name.
        EXPECT_EQ(Tree(root.empty() ? target : target / root), Tree(source));
    }
}

struct BadArchive
{
    // Becomes part of the test name, which GoogleTest limits to letters, digits and underscores.
    const char* name;
    std::vector<std::pair<std::string, std::string>> entries;
    std::string rawBytes;  // used instead of entries when not empty
};

class ProjectZipRefusal : public ::testing::TestWithParam<BadArchive>
{
};

TEST_P(ProjectZipRefusal, FailsAndWritesNothingOutsideTheTarget)
{
    ScopedFolder folder("zip-bad");
    const fs::path zip = folder.Path() / "bad.zip";
    if (GetParam().rawBytes.empty())
        WriteRawZip(zip, GetParam().entries);
    else
        WriteText(zip, GetParam().rawBytes);
    // Two levels deep, so that an entry climbing one or two levels out still lands in the scratch
    // folder, where the checks below look for it.
    const fs::path target = folder.Path() / "deep" / "target";
    fs::create_directories(target);
    std::string error;
    EXPECT_FALSE(ExtractZip(zip, target, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fs::exists(folder.Path() / "deep" / "evil.txt"));
    EXPECT_FALSE(fs::exists(folder.Path() / "evil.txt"));
}

// NestedParentEntry goes one folder in and two out, ending one level above the target like
// ../evil.txt does.
INSTANTIATE_TEST_SUITE_P(
    Archives, ProjectZipRefusal,
    ::testing::Values(BadArchive{"ParentEntry", {{"Set.qplst/ok.txt", "ok"}, {"../evil.txt", "evil"}}, {}},
                      BadArchive{"NestedParentEntry", {{"Set.qplst/../../evil.txt", "evil"}}, {}},
                      BadArchive{"NotAZip", {}, std::string("PK\x03\x04" "garbage that is not an archive")}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace Quarvin::JuceQuarvinLib::ProjectTesting
