// The folder copy under the project operations and the playlists.

#include "Projects/CopyDirectory.h"

#include "ProjectFixture.h"

namespace Quarvin::JuceQuarvinLib::ProjectTesting
{
namespace
{

// The parameter is the text appended to the source path, so the same tree is copied once for each
// way of ending it.
class CopyDirectoryTest : public ::testing::TestWithParam<const char*>
{
protected:
    CopyDirectoryTest() : mFolder("copy")
    {
        WriteText(Source() / "a.txt", "a");
        WriteText(Source() / "sub" / "b.txt", "b");
        // Neither folder holds a file, so a copy that created folders only on the way to files
        // would lose both.
        fs::create_directories(Source() / "empty" / "deeper");
    }
    fs::path Source() const { return mFolder.Path() / "source"; }
    ScopedFolder mFolder;
};

// A trailing separator must not make the relative parts absolute (joined,
// they would land at the root).
TEST_P(CopyDirectoryTest, CopiesTheWholeTreeWithEmptyFolders)
{
    const fs::path destination = mFolder.Path() / "copy";
    // The suffix is joined as text, because the path operator / would treat "/" as an absolute
    // path and drop the source.
    CopyDirectory(Source().string() + GetParam(), destination, false);
    EXPECT_EQ(Tree(destination), Tree(Source()));
    EXPECT_TRUE(fs::is_directory(destination / "empty" / "deeper"));
}

INSTANTIATE_TEST_SUITE_P(SourceForms, CopyDirectoryTest, ::testing::Values("", "/", "//"));

TEST(CopyDirectoryRefusals, RefusedSourcesAndDestinationsNameThePath)
{
    ScopedFolder folder("copy-refused");
    const fs::path source = folder.Path() / "source";
    WriteText(source / "a.txt", "a");
    fs::create_directories(folder.Path() / "empty");
    WriteText(folder.Path() / "full" / "x.txt", "x");
    struct Case
    {
        // An empty message marks the row where the file system itself is expected to fail, here
        // because the destination's parent is missing.
        fs::path source, destination;
        bool allowEmpty;
        std::string message;
    };
    const std::vector<Case> cases = {
        {folder.Path() / "missing", folder.Path() / "d1", false, "Source directory "},
        {source / "a.txt", folder.Path() / "d2", false, "does not exist or is not a directory"},
        {source, folder.Path() / "empty", false, "already exists or is not empty"},
        {source, folder.Path() / "full", true, "already exists or is not empty"},
        {source, folder.Path() / "no" / "parent", false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.destination.string());
        // filesystem_error derives from runtime_error, so its handler has to come first or the
        // general one would take both.
        try
        {
            CopyDirectory(c.source, c.destination, c.allowEmpty);
            ADD_FAILURE() << "copied";
        }
        catch (const fs::filesystem_error&)
        {
            EXPECT_TRUE(c.message.empty());
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // The same empty folder was refused above with allowEmpty false. Accepting it now shows that
    // the flag decides, and that the refusal left nothing behind in it.
    CopyDirectory(source, folder.Path() / "empty", true);
    EXPECT_EQ(Tree(folder.Path() / "empty"), Tree(source));
}

} // namespace
} // namespace Quarvin::JuceQuarvinLib::ProjectTesting
