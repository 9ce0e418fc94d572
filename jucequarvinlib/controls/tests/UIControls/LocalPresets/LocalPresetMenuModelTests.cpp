/*
 * Checks the menu model as plain functions on strings and numbers, without any component. Build
 * turns the factory list, the user list and the options into entries with ids, and Describe
 * flattens them so that a whole menu compares with one list of strings. Ids start at 1 and run
 * through the presets, then the actions. The remaining tests work out shortened names, the layout
 * of an entry with its delete zone, and the background of the current entry.
 */
#include "UIControls/LocalPresets/LocalPresetMenuModel.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace Quarvin::JuceQuarvinLib::LocalPresetMenu;

namespace
{

// "H:text", "-", "P<id>:text[d][c]", "A<id>:text[x]" (x: disabled).
std::vector<std::string> Describe(const Menu& menu)
{
    std::vector<std::string> lines;
    for (const auto& e : menu.entries)
    {
        switch (e.kind)
        {
            case Entry::Kind::Header: lines.push_back("H:" + e.text); break;
            case Entry::Kind::Separator: lines.push_back("-"); break;
            case Entry::Kind::Preset:
                lines.push_back("P" + std::to_string(e.id) + ":" + e.text + (e.deletable ? "d" : "") +
                                (e.current ? "c" : ""));
                break;
            case Entry::Kind::Action:
                lines.push_back("A" + std::to_string(e.id) + ":" + e.text + (e.enabled ? "" : "x"));
                break;
        }
    }
    return lines;
}

// The options are, in order, the header text, whether to offer saving, the text of the custom
// action and the index of the current preset, counted from 0 with -1 for none.
struct MenuCase
{
    const char* name;
    std::vector<std::string> factory;
    std::vector<std::string> user;
    Options options;
    std::vector<std::string> expected;
};

class MenuEntries : public ::testing::TestWithParam<MenuCase>
{
};

TEST_P(MenuEntries, ListPresetsByFolderThenTheActions)
{
    EXPECT_EQ(Describe(Build(GetParam().factory, GetParam().user, GetParam().options)), GetParam().expected);
}

// A folder ends at the first slash, so "X/b/c" is "b/c" under X, and X gets a second header among
// the user presets. Index 4 is id 5, so "P5:edc" reads as name "e", deletable and current. Save is
// disabled on a factory preset but keeps its id.
INSTANTIATE_TEST_SUITE_P(
    LocalPresetMenu, MenuEntries,
    ::testing::Values(
        MenuCase{"EmptyListsShowOnlyTheHeader", {}, {}, Options{"Env", false, "", -1}, {"H:Env", "-"}},
        MenuCase{"FoldersGetAHeaderPerSection",
                 {"Default", "X/a", "X/b/c"},
                 {"X/d", "X/e", "Y/f"},
                 Options{"", false, "", 4},
                 {"P1:Default", "H:X", "P2:a", "P3:b/c", "-", "H:X", "P4:dd", "P5:edc", "H:Y", "P6:fd"}},
        MenuCase{"SaveNeedsAUserPresetCurrent",
                 {"A"},
                 {"B"},
                 Options{"", true, "Init", 0},
                 {"P1:Ac", "-", "P2:Bd", "-", "A3:Savex", "A4:Save As", "-", "A5:Init"}},
        MenuCase{"SaveEnabledOnAUserPreset", {"A"}, {"B"}, Options{"", true, "", 1},
                 {"P1:A", "-", "P2:Bdc", "-", "A3:Save", "A4:Save As"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LocalPresetMenu, ActionIdsAreNoneWhenAbsent)
{
    const Menu bare = Build({"A"}, {}, Options{});
    EXPECT_EQ(bare.saveId, kNoId);
    EXPECT_EQ(bare.customId, kNoId);
    EXPECT_EQ(bare.presetCount, 1);
    // Three presets take ids 1 to 3, so the actions get 4, 5 and 6. Save has its id even with no
    // preset current.
    const Menu full = Build({"A"}, {"B", "C"}, Options{"", true, "More", -1});
    EXPECT_EQ(full.saveId, 4);
    EXPECT_EQ(full.saveAsId, 5);
    EXPECT_EQ(full.customId, 6);
}

TEST(LocalPresetMenu, LongNamesLoseOneCharacterARoundButKeepOne)
{
    const auto width = [](const std::string& text) { return 10.0f * static_cast<float>(text.size()); };
    EXPECT_EQ(Shorten("abcdefgh", 80.0f, width), "abcdefgh");
    // The dots count towards the width: "abcde..." measures 80 and is too wide for 79, "abcd..."
    // measures 70 and fits.
    EXPECT_EQ(Shorten("abcdefgh", 79.0f, width), "abcd...");
    EXPECT_EQ(Shorten("abcdefgh", 55.0f, width), "ab...");
    EXPECT_EQ(Shorten("abcdefgh", 0.0f, width), "a...");
    // A name of four characters stays whole even when it doesn't fit, as "a..." would be no
    // shorter.
    EXPECT_EQ(Shorten("abcd", 0.0f, width), "abcd");
    // Two-byte characters are dropped whole.
    EXPECT_EQ(Shorten("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 0.0f, width), "\xC3\xA9...");
}

TEST(LocalPresetMenu, EntryGeometryAndDeleteZone)
{
    const ItemLayout deletable = LayoutItem(200, 22, true);
    EXPECT_EQ(deletable.textX, 26);  // min(198, 20 * 5 / 4) + 1
    EXPECT_EQ(deletable.glyphWidth, 27);  // trunc(0.12 * 200) + 3
    // The entry loses 2 pixels each way, leaving 198 by 20; the 25 is 20 * 5 / 4, the space before
    // the text.
    EXPECT_EQ(deletable.textWidth, 198 - 25 - 27);
    EXPECT_EQ(deletable.glyphX, 198 - 27 + 1);
    const ItemLayout plain = LayoutItem(200, 22, false);
    EXPECT_EQ(plain.glyphWidth, 3);
    const ItemLayout tiny = LayoutItem(2, 2, true);
    // Nothing is left inside after the 2 pixels, and the text width, which would be negative, is
    // held at 0.
    EXPECT_EQ(tiny.textWidth, 0);
    EXPECT_EQ(tiny.height, 0);

    // The zone starts at 198 - 27 = 171, that pixel included.
    EXPECT_TRUE(IsDeleteZone(171.0f, 200, true));
    EXPECT_FALSE(IsDeleteZone(170.0f, 200, true));
    EXPECT_FALSE(IsDeleteZone(190.0f, 200, false));
    // Comparisons with NaN are false, so such a position must count as outside.
    EXPECT_FALSE(IsDeleteZone(std::numeric_limits<float>::quiet_NaN(), 200, true));
}

TEST(LocalPresetMenu, CurrentEntryIsASixthLighterThanTheHover)
{
    // Each colour channel moves a sixth of the way to 255, rounded down, and alpha stays: 0 gains
    // 42 (0x2A), and 0x3C, which is 60, gains 195 / 6 = 32 to reach 0x5C.
    EXPECT_EQ(CurrentBackground(0x80000000u), 0x802A2A2Au);
    EXPECT_EQ(CurrentBackground(0xFFFFFFFFu), 0xFFFFFFFFu);
    EXPECT_EQ(CurrentBackground(0xFF3C6EA0u), 0xFF5C86AFu);
}

}  // namespace
