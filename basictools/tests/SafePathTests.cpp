#include "SafePath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <unistd.h>

using namespace Quarvin;
namespace fs = std::filesystem;

namespace {

struct ComponentCase
{
    const char* name;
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
        mTop = fs::temp_directory_path() / ("safepath-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(mTop);
        mRoot = mTop / "root";
        fs::create_directories(mRoot / "sub");
        fs::create_directories(mTop / "rootx");
        fs::create_directory_symlink(mTop / "rootx", mRoot / "out");
        fs::create_directory_symlink(mRoot / "sub", mRoot / "in");
        fs::create_symlink(mTop / "rootx" / "new.txt", mRoot / "dangling");
        fs::create_directory_symlink(mRoot, mTop / "alias");
    }
    void TearDown() override { fs::remove_all(mTop); }

    fs::path mTop;
    fs::path mRoot;
};

TEST_F(ResolveUnderTest, InsideRootIsResolved)
{
    const fs::path base = fs::canonical(mRoot);
    EXPECT_EQ(ResolveUnder(mRoot, "sub/file.xml"), base / "sub" / "file.xml");
    EXPECT_EQ(ResolveUnder(mRoot, "new/deeper/file.xml"), base / "new" / "deeper" / "file.xml");
    EXPECT_EQ(ResolveUnder(mRoot, "sub/../other.xml"), base / "other.xml");
    EXPECT_EQ(ResolveUnder(mRoot, "missing/../other.xml"), base / "other.xml");
    EXPECT_EQ(ResolveUnder(mRoot, "in/file.xml"), base / "sub" / "file.xml");
    EXPECT_EQ(ResolveUnder(mRoot, ""), base);
    EXPECT_EQ(ResolveUnder(mRoot, "."), base);
    // A root reached through a link, or written with a trailing separator, is the same root.
    EXPECT_EQ(ResolveUnder(mTop / "alias", "sub/file.xml"), base / "sub" / "file.xml");
    EXPECT_EQ(ResolveUnder(mRoot.string() + "/", "a.xml"), base / "a.xml");
}

TEST_F(ResolveUnderTest, EscapesAreRefused)
{
    for (const char* relative : {"..", "../rootx/file.xml", "sub/../../x", "missing/../../x", "a/b/../../../x",
                                 "/etc/passwd", "//etc/passwd", "out/file.xml", "out", "dangling", "in/../../x"})
        EXPECT_EQ(ResolveUnder(mRoot, relative), std::nullopt) << relative;
    EXPECT_EQ(ResolveUnder(mRoot, fs::path(std::string("a\0b", 3))), std::nullopt);
    EXPECT_EQ(ResolveUnder("", "a.xml"), std::nullopt);
}

} // namespace
