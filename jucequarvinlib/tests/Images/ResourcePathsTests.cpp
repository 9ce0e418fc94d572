#include "Images/ResourcePaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

using namespace Quarvin::JuceQuarvinLib;

namespace
{

struct ResourcePathsFolderCase
{
    const char* path;
    const char* root;
    bool inside;
};

// Paths against one root, in and out of normal form on either side: a
// sibling whose name starts like the root is outside, the root itself inside.
const ResourcePathsFolderCase kResourcePathsFolderCases[] = {
    {"/res/images/knob.png", "/res", true},
    {"/res/images/knob.png", "/res/", true},
    {"/res/images/knob.png", "/res//", true},
    {"/res", "/res", true},
    {"/res/", "/res", true},
    {"/res", "/res/", true},
    {"/resources/knob.png", "/res", false},
    {"/re", "/res", false},
    {"/res/../etc/passwd", "/res", false},
    {"/res/images/../knob.png", "/res", true},
    {"/res/./images//knob.png", "/res", true},
    {"/res//knob.png", "/res/images/..", true},
    {"/res/knob.png", "/res/images/..", true},
    {"/other/knob.png", "/res/images/..", false},
    {"/etc/passwd", "/", true},
    {"/etc/passwd", "/res/./", false},
};

class ResourcePathsFolders : public ::testing::TestWithParam<ResourcePathsFolderCase>
{
};

TEST_P(ResourcePathsFolders, AnswerAsTheNormalFormsDo)
{
    const ResourcePathsFolderCase& c = GetParam();
    EXPECT_EQ(ResourcePaths::IsInsideFolders(c.path, {c.root}), c.inside) << c.path << " in " << c.root;
    // Asked twice: a root seen before answers the same.
    EXPECT_EQ(ResourcePaths::IsInsideFolders(c.path, {c.root}), c.inside) << c.path << " in " << c.root;
}

INSTANTIATE_TEST_SUITE_P(Cases, ResourcePathsFolders, ::testing::ValuesIn(kResourcePathsFolderCases));

// Only a whole ".." element, between either separator or at an end, leads up.
TEST(ResourcePathsParentElement, IsAWholeDoubleDotElement)
{
    const std::pair<const char*, bool> cases[] = {
        {"images/knob.png", false},    {"", false},
        {"..", true},                  {"../knob.png", true},
        {"images/..", true},           {"images/../knob.png", true},
        {"images\\..\\knob.png", true}, {"a..b/knob.png", false},
        {".../knob.png", false},       {"images/knob..png", false},
    };
    for (const auto& [path, parent] : cases)
        EXPECT_EQ(ResourcePaths::HasParentElement(path), parent) << path;
}

// A relative path or root is taken from the working folder, as it is now.
TEST(ResourcePathsRelative, FollowTheWorkingFolder)
{
    const std::string here = std::filesystem::current_path().string();
    EXPECT_TRUE(ResourcePaths::IsInsideFolders("images/knob.png", {here}));
    EXPECT_TRUE(ResourcePaths::IsInsideFolders(here + "/images/knob.png", {"."}));
    EXPECT_FALSE(ResourcePaths::IsInsideFolders("/nowhere-else/knob.png", {"images"}));
    EXPECT_FALSE(ResourcePaths::IsInsideFolders("/res/knob.png", {"", "/elsewhere"}));
    EXPECT_TRUE(ResourcePaths::IsInsideFolders("/res/knob.png", {"", "/elsewhere", "/res"}));
}

}  // namespace
