/*
 * Checks that names and relative paths cannot lead out of a chosen root folder, and that replacing
 * a file does not write through a symbolic link. Single names are checked as text alone, while
 * path resolution and writing run against a real folder tree built anew for each test. That tree
 * has links leading inside, outside and to a missing target, so the results depend on where a path
 * really ends and not on how it is spelled.
 */
#include "SafePath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include <unistd.h>

using namespace Quarvin;
namespace fs = std::filesystem;

namespace {

struct ComponentCase
{
    const char* name;
    // A view carries its length, so a name with a NUL inside reaches the check whole.
    std::string_view component;
    bool safe;
};

class SafePathComponentTest : public ::testing::TestWithParam<ComponentCase>
{
};

TEST_P(SafePathComponentTest, Accepts)
{
    EXPECT_EQ(IsSafePathComponent(GetParam().component), GetParam().safe);
}

using namespace std::string_view_literals;

// Only the exact names "." and ".." are refused, not names that merely begin with dots. A
// backslash is an ordinary character here. The sv suffix keeps all three characters of "a\0b",
// where a plain literal would end at the NUL and pass as "a".
INSTANTIATE_TEST_SUITE_P(
    Components, SafePathComponentTest,
    ::testing::Values(ComponentCase{"Plain", "My Preset", true}, ComponentCase{"Dotted", "a.b.xml", true},
                      ComponentCase{"LeadingDot", ".hidden", true}, ComponentCase{"ThreeDots", "...", true},
                      ComponentCase{"Utf8", "Pr\xc3\xa9set", true}, ComponentCase{"Backslash", "a\\b", true},
                      ComponentCase{"Empty", "", false}, ComponentCase{"Dot", ".", false},
                      ComponentCase{"DotDot", "..", false}, ComponentCase{"Separator", "a/b", false},
                      ComponentCase{"TrailingSeparator", "a/", false}, ComponentCase{"Absolute", "/etc", false},
                      ComponentCase{"Nul", "a\0b"sv, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A root folder with a sibling, a subfolder and links pointing in, out and nowhere.
class ResolveUnderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Process id and test name keep runs side by side out of each other's tree.
        mTop = fs::temp_directory_path() / ("safepath-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an aborted run with the same id may have left, since creating a link over an
        // existing one would throw.
        fs::remove_all(mTop);
        mRoot = mTop / "root";
        fs::create_directories(mRoot / "sub");
        // The sibling's name begins with the root's name, so a plain text prefix comparison would
        // wrongly count it as inside.
        fs::create_directories(mTop / "rootx");
        fs::create_directory_symlink(mTop / "rootx", mRoot / "out");
        fs::create_directory_symlink(mRoot / "sub", mRoot / "in");
        fs::create_symlink(mTop / "rootx" / "new.txt", mRoot / "dangling");
        fs::create_directory_symlink(mRoot, mTop / "alias");
    }
    // remove_all deletes links themselves without following them, so the link cycle through
    // "alias" does no harm.
    void TearDown() override { fs::remove_all(mTop); }

    fs::path mTop;
    fs::path mRoot;
};

TEST_F(ResolveUnderTest, InsideRootIsResolved)
{
    // The temporary folder may itself be reached through a link, so expected paths start from the
    // resolved root.
    const fs::path base = fs::canonical(mRoot);
    EXPECT_EQ(ResolveUnder(mRoot, "sub/file.xml"), base / "sub" / "file.xml");
    // The tail of the path need not exist yet, which lets callers resolve a file they are about to
    // create.
    EXPECT_EQ(ResolveUnder(mRoot, "new/deeper/file.xml"), base / "new" / "deeper" / "file.xml");
    EXPECT_EQ(ResolveUnder(mRoot, "sub/../other.xml"), base / "other.xml");
    EXPECT_EQ(ResolveUnder(mRoot, "missing/../other.xml"), base / "other.xml");
    // The result names the link's target, "sub", rather than the link.
    EXPECT_EQ(ResolveUnder(mRoot, "in/file.xml"), base / "sub" / "file.xml");
    EXPECT_EQ(ResolveUnder(mRoot, ""), base);
    EXPECT_EQ(ResolveUnder(mRoot, "."), base);
    // A root reached through a link, or written with a trailing separator, is the same root.
    EXPECT_EQ(ResolveUnder(mTop / "alias", "sub/file.xml"), base / "sub" / "file.xml");
    EXPECT_EQ(ResolveUnder(mRoot.string() + "/", "a.xml"), base / "a.xml");
}

TEST_F(ResolveUnderTest, EscapesAreRefused)
{
    // Some paths climb too far: "a/b/../../../x" goes two down and three up. Others contain no
    // ".." but pass through a link to rootx, and "dangling" is refused although its target does
    // not exist. "in/../../x" goes to sub, up to the root, then above it.
    for (const char* relative : {"..", "../rootx/file.xml", "sub/../../x", "missing/../../x", "a/b/../../../x",
                                 "/etc/passwd", "//etc/passwd", "out/file.xml", "out", "dangling", "in/../../x"})
        EXPECT_EQ(ResolveUnder(mRoot, relative), std::nullopt) << relative;
    // The explicit length of 3 keeps the NUL, which would otherwise end the string.
    EXPECT_EQ(ResolveUnder(mRoot, fs::path(std::string("a\0b", 3))), std::nullopt);
    EXPECT_EQ(ResolveUnder("", "a.xml"), std::nullopt);
}

// A file that cannot be opened reads as empty text.
std::string Text(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The fixture's tree: "out" leads to rootx, "dangling" to a file not there yet.
TEST_F(ResolveUnderTest, AReplacingWriteNeverWritesThroughALink)
{
    // This file lies outside the root; its text shows at the end whether a write went through one
    // of the links.
    std::ofstream(mTop / "rootx" / "kept.txt") << "kept";
    std::string error;
    const fs::path file = mRoot / "file.txt";
    ASSERT_TRUE(WriteFileReplacing(file.string(), "one", error)) << error;
    EXPECT_EQ(Text(file), "one");

    // The user's permissions stay with the file.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    // A link planted at the temporary name is removed, not followed.
    fs::create_symlink(mTop / "rootx" / "kept.txt", file.string() + ".tmp");
    ASSERT_TRUE(WriteFileReplacing(file.string(), "two", error)) << error;
    EXPECT_EQ(Text(file), "two");
    // The content arrives by way of a temporary file, so the old file's permissions have to be
    // carried over to it.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    // symlink_status looks at the name itself, so a link left behind would be noticed even if its
    // target were missing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(file.string() + ".tmp")));

    // A link at the file itself is refused, dangling or not.
    fs::create_symlink(mTop / "rootx" / "kept.txt", mRoot / "link.txt");
    for (const fs::path link : {mRoot / "link.txt", mRoot / "dangling"})
    {
        EXPECT_FALSE(WriteFileReplacing(link.string(), "three", error)) << link;
        EXPECT_EQ(error, link.string() + " is a symbolic link: not written");
        // Refusal also means that the link is not replaced by a regular file.
        EXPECT_TRUE(fs::is_symlink(link));
    }
    EXPECT_EQ(Text(mTop / "rootx" / "kept.txt"), "kept");
    // Writing through "dangling" would have created this file.
    EXPECT_FALSE(fs::exists(mTop / "rootx" / "new.txt"));

    // Something else in the temporary file's way: the old file stays whole.
    fs::create_directory(file.string() + ".tmp");
    EXPECT_FALSE(WriteFileReplacing(file.string(), "four", error));
    // Only the start is compared, as the reason after the colon comes from the system.
    EXPECT_EQ(error.rfind("cannot create " + file.string() + ".tmp: ", 0), 0u) << error;
    EXPECT_EQ(Text(file), "two");
}

} // namespace
