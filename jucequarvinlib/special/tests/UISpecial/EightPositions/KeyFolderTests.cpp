// The eight-position keys' picture folders, scanned on temporary folders:
// the key map, the size alias, the early end at a folder that is no key,
// and the refusals of badly named pictures and missing keys.
#include "UISpecial/EightPositions/KeyFolder.h"

#include "TestSupport.h"

#include "CException.h"
#include "Resources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace Quarvin::JuceQuarvinLib::Special;

// Writes pictures under a 2x folder, so that a scan told the size is 2x has a path segment to
// replace. The content is just the text png: these tests check names, not images.
struct KeyFolderFixture : ::testing::Test
{
    JuceTestSupport::TempFolder temp;
    std::string Folder() const { return temp.Path() + "2x/kbd"; }
    void Picture(const std::string& key, const std::string& name) { temp.Write("2x/kbd/" + key + "/" + name, "png"); }
};

TEST_F(KeyFolderFixture, MapsEachKeyInRangeToItsPositionsWithTheSizeAlias)
{
    // A plain file in the scanned folder, sorted before the key folders. The scan must pass over
    // it, unlike a folder that is no key, which ends the scan.
    temp.Write("2x/kbd/info.txt", "");
    Picture("key_60", "upper_pos_3_x_12.png");
    Picture("key_60", "lower_pos_3_x_12.png");
    Picture("key_61", "pos_1_x_52.png");
    // Outside the range: not even its bad name counts.
    Picture("key_70", "whatever.png");
    // First note 60 and two keys give the range 60 to 61, so key_70 lies outside it.
    const KeyMap keys = KeyFolder::Scan(Folder(), 60, 2, "2x");
    ASSERT_EQ(keys.size(), 2u);
    const SKeyPictures& c = keys.at(60);
    // Positions count from 1 in file names and from 0 in the arrays, so pos_3 lands at index 2.
    // The 2x segment comes back as __SIZE__, which keeps the stored path independent of the size.
    EXPECT_EQ(c.upper[2], temp.Path() + "__SIZE__/kbd/key_60/upper_pos_3_x_12.png");
    EXPECT_EQ(c.lower[2], temp.Path() + "__SIZE__/kbd/key_60/lower_pos_3_x_12.png");
    EXPECT_EQ(c.x[2], 12);
    // Index 4 is position 5, for which no file exists: a missing position leaves an empty path and
    // is not an error.
    EXPECT_TRUE(c.upper[4].empty());
    EXPECT_EQ(keys.at(61).x[0], 52);
    EXPECT_EQ(keys.at(61).upper[0], temp.Path() + "__SIZE__/kbd/key_61/pos_1_x_52.png");
}

struct FaultCase
{
    const char* name;
    // Pairs of key folder and picture name, written in this order; the scan sorts the folders
    // itself. The error below is a part of the expected message, not all of it.
    std::vector<std::pair<std::string, std::string>> pictures;
    const char* error;
};

class KeyFolderFaults : public ::testing::TestWithParam<FaultCase>
{
};

TEST_P(KeyFolderFaults, AreRefusedWithTheirText)
{
    JuceTestSupport::TempFolder temp;
    for (const auto& [key, name] : GetParam().pictures)
        temp.Write("kbd/" + key + "/" + name, "png");
    try
    {
        KeyFolder::Scan(temp.Path() + "kbd", 60, 2, "");
        // Reached when the scan returns normally. FAIL records the failure and returns without
        // throwing, so the handler below does not swallow it.
        FAIL() << "no error";
    }
    catch (const Quarvin::CException& e)
    {
        EXPECT_NE(std::string(e.what()).find(GetParam().error), std::string::npos) << e.what();
    }
}

// The scans ask for notes 60 and 61. The badly named pictures sit beside a valid key_61, so the
// name is the one fault. In the last row 59 and 62 are outside the range and 60 is missing, which
// leaves 61 alone and a count of 1.
INSTANTIATE_TEST_SUITE_P(
    Folders, KeyFolderFaults,
    ::testing::Values(
        FaultCase{"BadName", {{"key_60", "upper_1.png"}, {"key_61", "pos_1_x_0.png"}},
                  "bitmap name not well formed : key_up_MIDI_bounds_POSXSTART_POSXEND"},
        FaultCase{"PositionNine", {{"key_60", "pos_9_x_0.png"}, {"key_61", "pos_1_x_0.png"}}, "position out of 1..8"},
        FaultCase{"PositionNotANumber", {{"key_60", "pos_a_x_0.png"}, {"key_61", "pos_1_x_0.png"}},
                  "number not readable"},
        FaultCase{"MissingKey", {{"key_60", "pos_1_x_0.png"}}, "Nb keys in xml (2) is different of nb resources files (1)"},
        // Sorted names: "a_extra" comes first and ends the scan.
        FaultCase{"NotAKeyEndsTheScan", {{"a_extra", "x.png"}, {"key_60", "pos_1_x_0.png"}, {"key_61", "pos_1_x_0.png"}},
                  "Nb keys in xml (2) is different of nb resources files (0)"},
        FaultCase{"WrongFirstNote", {{"key_61", "pos_1_x_0.png"}, {"key_62", "pos_1_x_0.png"}, {"key_59", "pos_1_x_0.png"}},
                  "Nb keys in xml (2) is different of nb resources files (1)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyFolderLocate, FindsTheMarkedFolderAmongTheResourcesOrRefuses)
{
    JuceTestSupport::TempFolder temp;
    temp.Write("images/2x/kbd/info.txt", "");
    temp.Write("images/2x/kbd/key_48/pos_1_x_0.png", "png");
    // Has to exist before the temporary folder is added, so that it sees the resources as they
    // were.
    Quarvin::ScopedResourcesFront restore;
    Quarvin::Resources::GetInstance()->AddNewResourcesPath(temp.Path());
    // The path carries the alias and the size is passed apart: __SIZE__ is looked up as 2x on
    // disk, yet the stored picture path has the alias again. The root in front varies with the
    // temporary folder, hence the search for a part of the path.
    const KeyMap keys = KeyFolder::FillMapKeysInfos("images/__SIZE__/kbd", 48, 1, "2x");
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_NE(keys.at(48).upper[0].find("images/__SIZE__/kbd/key_48/pos_1_x_0.png"), std::string::npos);
    EXPECT_THROW(KeyFolder::Locate("images/nowhere", "2x"), Quarvin::CException);
}

}  // namespace
