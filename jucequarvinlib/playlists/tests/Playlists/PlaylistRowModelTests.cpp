// The playlist views' row rules, without a window: labels, clicks, stepping,
// and the edits of drops, pastes, duplicates and deletes on a real database.

#include "Playlists/PlaylistRowModel.h"

#include "PresetDB/PlaylistController.h"
#include "PresetDB/PresetSchema.h"

#include "PresetDbFixture.h"

#include <gtest/gtest.h>

namespace Quarvin::JuceQuarvinLib::Playlists
{
namespace
{

namespace fs = std::filesystem;

// Checks the row rules that playlist views share, first as plain calculations and then as edits in
// a database. Tables of cases feed the label, click and step rules, and each case starts from a
// fresh selection or row list. RowEditTest instead makes a folder, a schema and a controller for
// each test, and its tests chain their edits: an expected layout is the starting point of the next
// edit, so after the first one the row numbers in a call count in the layout asserted just above
// it.
struct LabelCase
{
    int idx;
    std::string expected;
};

class PresetRowLabelTest : public ::testing::TestWithParam<LabelCase>
{
};

TEST_P(PresetRowLabelTest, NamesStartInOneColumn)
{
    EXPECT_EQ(PresetRowLabel(GetParam().idx, "Name"), GetParam().expected);
}

// The number shown is idx + 1, filled with spaces to five characters: idx 8 gives "9" and four
// spaces, idx 9 gives "10" and three, idx 99 gives "100" and two.
INSTANTIATE_TEST_SUITE_P(Numbers, PresetRowLabelTest,
                         ::testing::Values(LabelCase{0, "1    Name"}, LabelCase{8, "9    Name"},
                                           LabelCase{9, "10   Name"}, LabelCase{98, "99   Name"},
                                           LabelCase{99, "100  Name"}, LabelCase{127, "128  Name"}));

struct Click
{
    int row;
    ClickModifiers modifiers;
};

struct SelectionCase
{
    const char* label;
    std::vector<Click> clicks;
    std::set<int> expected;
    // The row a later shift click would extend from; -1 when there is none.
    int anchor;
    // What Click returned for the last click: true when that click selected its row alone.
    bool lastSingle;
};

class RowSelectionTest : public ::testing::TestWithParam<SelectionCase>
{
};

TEST_P(RowSelectionTest, ClicksSelectAsListsDo)
{
    RowSelection selection;
    bool single = false;
    for (const Click& click : GetParam().clicks)
        single = selection.Click(click.row, click.modifiers);
    EXPECT_EQ(selection.Rows(), GetParam().expected);
    EXPECT_EQ(selection.Anchor(), GetParam().anchor);
    EXPECT_EQ(single, GetParam().lastSingle);
}

constexpr ClickModifiers kPlain{};
// The fields are shift, command and popup, in that order.
constexpr ClickModifiers kShift{true, false, false};
constexpr ClickModifiers kCommand{false, true, false};
constexpr ClickModifiers kPopup{false, false, true};

// A range moves the anchor to the row clicked last: 5, then shift on 2, leaves it at 2. Taking row
// 4 out with a second command click leaves {1} selected but no anchor, so a shift click on 6 has
// nothing to extend from and selects 6 alone.
INSTANTIATE_TEST_SUITE_P(
    Clicks, RowSelectionTest,
    ::testing::Values(SelectionCase{"Plain", {{3, kPlain}}, {3}, 3, true},
                      SelectionCase{"ShiftWithoutAnchorIsPlain", {{4, kShift}}, {4}, 4, true},
                      SelectionCase{"ShiftRangeUpwards", {{5, kPlain}, {2, kShift}}, {2, 3, 4, 5}, 2, false},
                      SelectionCase{"CommandAdds", {{1, kPlain}, {4, kCommand}}, {1, 4}, 4, false},
                      SelectionCase{"CommandRemovesAndDropsAnchor", {{1, kPlain}, {4, kCommand}, {4, kCommand}}, {1}, -1,
                                    false},
                      SelectionCase{"ShiftAfterRemovalIsPlain",
                                    {{1, kPlain}, {4, kCommand}, {4, kCommand}, {6, kShift}},
                                    {6},
                                    6,
                                    true},
                      SelectionCase{"PopupKeepsMultipleSelection", {{1, kPlain}, {3, kShift}, {2, kPopup}}, {1, 2, 3}, 2,
                                    false},
                      SelectionCase{"PopupOnUnselectedSelectsIt", {{1, kPlain}, {3, kPopup}}, {3}, 3, true}),
    [](const auto& info) { return std::string(info.param.label); });

std::vector<PlaylistRow> Rows(const std::vector<int>& presetsPerPlaylist)
{
    std::vector<PlaylistRow> rows;
    for (size_t p = 0; p < presetsPerPlaylist.size(); ++p)
    {
        PlaylistRow header;
        header.isPlaylist = true;
        header.playlist.idx = static_cast<int>(p);
        rows.push_back(header);
        for (int i = 0; i < presetsPerPlaylist[p]; ++i)
        {
            PlaylistRow row;
            // The index restarts at 0 in each playlist, so it differs from the row number; the
            // path carries both numbers to stay unique.
            row.preset.idx = i;
            row.preset.filePath = "/p" + std::to_string(p) + "/" + std::to_string(i);
            rows.push_back(row);
        }
    }
    return rows;
}

struct StepCase
{
    int current;
    int direction;
    // The row to load, or -1 when no preset lies in that direction.
    int preset;
    int park;
};

class StepToPresetTest : public ::testing::TestWithParam<StepCase>
{
};

// Rows: 0 header, 1 A, 2 B, 3 header, 4 C, 5 empty header.
TEST_P(StepToPresetTest, HeadersArePassedOver)
{
    const PresetStep step = StepToPreset(Rows({2, 1, 0}), GetParam().current, GetParam().direction);
    EXPECT_EQ(step.mPresetRow, GetParam().preset);
    EXPECT_EQ(step.mParkRow, GetParam().park);
}

// Going up from 4 passes header 3 and finds preset 2. Going down from 4 meets only the empty
// header 5, so there is no preset and the step parks on 5. From header 0 upwards it stays parked
// on 0.
INSTANTIATE_TEST_SUITE_P(Steps, StepToPresetTest,
                         ::testing::Values(StepCase{4, -1, 2, 3}, StepCase{1, -1, -1, 0}, StepCase{0, -1, -1, 0},
                                           StepCase{-1, 1, 1, 0}, StepCase{2, 1, 4, 3}, StepCase{4, 1, -1, 5},
                                           StepCase{5, 1, -1, 5}));

// Editing through the controller on a real database.
class RowEditTest : public ::testing::Test
{
protected:
    RowEditTest() : mFolder("rowedit")
    {
        {
            // The inner braces end this connection before the controller opens the same database.
            Database db(mFolder.DatabasePath());
            PrepareSchema(db);
        }
        mController = std::make_unique<PlaylistController>(
            mFolder.DatabasePath(), (mFolder.Path() / "Playlist").string(), PlaylistController::Services{});
        for (const char* name : {"One", "Two", "Three"})
            EXPECT_TRUE(mController->CreatePlaylist(name, -1, false));
        // Three is left empty so that a test can drop rows onto the header of a playlist without
        // presets.
        Add(0, {"A", "B", "C"});
        Add(1, {"X", "Y"});
    }
    void Add(int playlist, const std::vector<std::string>& names)
    {
        std::vector<PresetData> presets;
        for (const std::string& name : names)
        {
            PresetData preset;
            preset.mId = TestSupport::MakeId(name, "Bank", false, "Pad", "", "Ada");
            presets.push_back(preset);
        }
        mController->AddPresetsToPlaylist(presets, playlist, -1);
    }
    // "One: A B C | Two: X Y | Three:"
    std::string Layout()
    {
        std::string text;
        for (const PlaylistEntry& playlist : mController->GetPlaylists())
        {
            text += (text.empty() ? "" : " | ") + playlist.name + ":";
            for (const PlaylistPresetRow& preset : playlist.presets)
                text += " " + preset.name;
        }
        return text;
    }
    TestSupport::ScopedFolder mFolder;
    std::unique_ptr<PlaylistController> mController;
};

// Rows: 0 One, 1 A, 2 B, 3 C, 4 Two, 5 X, 6 Y, 7 Three.
TEST_F(RowEditTest, DropsMoveRowsAfterTheTarget)
{
    MoveRows(*mController, 2, {3});  // C just after B: nothing to do
    EXPECT_EQ(Layout(), "One: A B C | Two: X Y | Three:");
    MoveRows(*mController, 3, {1});  // A after C
    EXPECT_EQ(Layout(), "One: B C A | Two: X Y | Three:");
    // The rows are now 1 B, 2 C, 3 A, so row 1 is B.
    MoveRows(*mController, 5, {1});  // B after X, in the other playlist
    EXPECT_EQ(Layout(), "One: C A | Two: X B Y | Three:");
    // A header as target means the top of its playlist.
    MoveRows(*mController, 7, {1, 2});  // C and A onto the header of Three, in order
    EXPECT_EQ(Layout(), "One: | Two: X B Y | Three: C A");
    // Row 2 is X, a preset of Two; a moved playlist goes behind the whole playlist that holds the
    // target, not between its presets.
    MoveRows(*mController, 2, {0});  // playlist One after Two
    EXPECT_EQ(Layout(), "Two: X B Y | One: | Three: C A");
}

// Row -1 is before the first playlist: moved and pasted playlists go to the
// top, in order.
TEST_F(RowEditTest, PlaylistsMovedOrPastedBeforeTheFirstRowGoToTheTop)
{
    // Given as 7 and 4, the playlists still land in row order, Two before Three.
    MoveRows(*mController, -1, {7, 4});
    EXPECT_EQ(Layout(), "Two: X Y | Three: | One: A B C");
    EXPECT_TRUE(CopyRows(*mController, -1, {0, 3}));  // Two and Three
    EXPECT_EQ(Layout(), "Two (1): X Y | Three (1): | Two: X Y | Three: | One: A B C");
}

TEST_F(RowEditTest, PasteDuplicateAndDelete)
{
    EXPECT_TRUE(CopyRows(*mController, 4, {2, 5}));  // B and X at the top of Two
    EXPECT_EQ(Layout(), "One: A B C | Two: B X X Y | Three:");
    // Row 1 is a preset of One, so the copied playlist lands after One as a whole.
    EXPECT_TRUE(CopyRows(*mController, 1, {0}));  // playlist One after One
    EXPECT_EQ(Layout(), "One: A B C | One (1): A B C | Two: B X X Y | Three:");
    // The copy of "One (1)" counts on to "One (2)" rather than adding a second suffix.
    EXPECT_TRUE(DuplicateRows(*mController, {2, 4}));  // B in front of itself, One (1) at the end
    EXPECT_EQ(Layout(), "One: A B B C | One (1): A B C | Two: B X X Y | Three: | One (2): A B C");
    // Rows of a deleted playlist go with it.
    DeleteRows(*mController, {5, 6, 1});
    // The numbers count in the list before the call: 5 is One (1), 6 its own A, and 1 the A of
    // One. Removing one row must not shift what the others mean.
    EXPECT_EQ(Layout(), "One: B B C | Two: B X X Y | Three: | One (2): A B C");
}

} // namespace
} // namespace Quarvin::JuceQuarvinLib::Playlists
