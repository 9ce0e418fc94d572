// Where dragged playlist rows land and which drops are refused, on a row
// list and row boxes made by hand.

#include "Playlists/PlaylistDropModel.h"

#include "PresetDB/PlaylistController.h"

#include <gtest/gtest.h>

namespace Quarvin::JuceQuarvinLib::Playlists
{
namespace
{

// Checks the drop model through two tables of cases. FindRowAt turns a point into a row, or into
// the row a drop would follow. ComputeDropIndex works on the list from Rows() with matching boxes
// from Boxes(), and also weighs the dragged selection, copy or move, and the playlist limit. A
// place before the first row is -1, and a drop that may not land gives kDropRefused.
struct FindCase
{
    const char* label;
    std::vector<RowBox> boxes;
    juce::Point<int> position;
    // False asks for the row at the point, true for the row after which something would be
    // inserted. At y 5 in row 0 the answers are 0 and -1.
    bool between;
    int expected;
};

class FindRowAtTest : public ::testing::TestWithParam<FindCase>
{
};

TEST_P(FindRowAtTest, GapsBelongToTheRowBelowAndHiddenRowsAreSkipped)
{
    const FindCase& c = GetParam();
    EXPECT_EQ(FindRowAt(c.boxes, c.position, 300, c.between), c.expected) << c.label;
}

// Rows 0..20 and 30..50 (the gap 20..30 belongs to row 1), 100 wide.
const std::vector<RowBox> kGapped{{{0, 0, 100, 20}, true}, {{0, 30, 100, 20}, true}};
// Row 1 is hidden but keeps a box from 20 to 30, so a point at y 25 must give row 2.
const std::vector<RowBox> kHidden{{{0, 0, 100, 20}, true}, {{0, 20, 100, 10}, false}, {{0, 30, 100, 20}, true}};

// With between set, the row's middle decides: y 25 belongs to row 1, whose middle is at 40, so the
// drop follows row 0. Below all rows, even past the editor height of 300, the last row is the
// answer.
INSTANTIATE_TEST_SUITE_P(
    Positions, FindRowAtTest,
    ::testing::Values(FindCase{"no rows", {}, {10, 10}, true, -1},
                      FindCase{"on a row", kGapped, {10, 5}, false, 0},
                      FindCase{"upper half of the first row: before it", kGapped, {10, 5}, true, -1},
                      FindCase{"lower half of the first row", kGapped, {10, 15}, true, 0},
                      FindCase{"gap above a row belongs to it", kGapped, {10, 25}, false, 1},
                      FindCase{"gap is above the row's middle", kGapped, {10, 25}, true, 0},
                      FindCase{"lower half of the last row", kGapped, {10, 45}, true, 1},
                      FindCase{"beside the rows", kGapped, {150, 10}, true, -1},
                      FindCase{"below the last row", kGapped, {10, 200}, true, 1},
                      FindCase{"below the editor", kGapped, {10, 400}, false, 1},
                      FindCase{"hidden row passed over", kHidden, {10, 25}, false, 2}));

// Playlist 0 (row 0) holds A B C D E (rows 1-5), playlist 1 (row 6) two
// presets (rows 7-8), playlist 2 (row 9) none. Every row is 20 high.
std::vector<PlaylistRow> Rows()
{
    std::vector<PlaylistRow> rows;
    const std::vector<int> sizes{5, 2, 0};
    // Each header is followed by its presets, so the sizes make 1+5+1+2+1 = 10 rows. Preset
    // indices start again at 0 in each playlist.
    for (int p = 0; p < static_cast<int>(sizes.size()); ++p)
    {
        PlaylistRow header;
        header.isPlaylist = true;
        header.playlist.idx = p;
        rows.push_back(header);
        for (int i = 0; i < sizes[static_cast<size_t>(p)]; ++i)
        {
            PlaylistRow preset;
            preset.preset.idx = i;
            rows.push_back(preset);
        }
    }
    return rows;
}

std::vector<RowBox> Boxes(size_t count)
{
    std::vector<RowBox> boxes;
    for (size_t i = 0; i < count; ++i)
        boxes.push_back({{0, static_cast<int>(i) * 20, 200, 20}, true});
    return boxes;
}

struct DropCase
{
    const char* label;
    std::set<int> selection;
    int y;
    bool copy;
    // Most presets a playlist may hold. Playlist 0 has five, so 5 makes it full and 6 leaves one
    // place.
    int max;
    int expected;
};

class ComputeDropIndexTest : public ::testing::TestWithParam<DropCase>
{
};

// Rows 7 and 8 moved into playlist 0 would make 5+2 = 7 presets, which a limit of 6 refuses. A
// move inside a playlist adds nothing, so row 1 may go after row 4 at a limit of 5, while a copy
// would make six and is refused.
TEST_P(ComputeDropIndexTest, RefusesDropsThatOverfillOrChangeNothing)
{
    const DropCase& c = GetParam();
    const auto rows = Rows();
    // Ten rows of 20 end at 200, inside the editor height of 400, and x stays within the boxes, so
    // y alone picks the place.
    EXPECT_EQ(ComputeDropIndex(rows, Boxes(rows.size()), {10, c.y}, 400, c.selection, c.copy, c.max), c.expected)
        << c.label;
}

// y = 20k + 15 is the lower half of row k: a drop after row k.
INSTANTIATE_TEST_SUITE_P(
    Drops, ComputeDropIndexTest,
    ::testing::Values(
        DropCase{"B C D after B", {2, 3, 4}, 55, false, 128, kDropRefused},
        DropCase{"B C D after C", {2, 3, 4}, 75, false, 128, kDropRefused},
        DropCase{"B C D just above themselves", {2, 3, 4}, 35, false, 128, kDropRefused},
        DropCase{"B C D after E", {2, 3, 4}, 115, false, 128, 5},
        DropCase{"B C D at the top of their playlist", {2, 3, 4}, 15, false, 128, 0},
        DropCase{"B and D are no run", {2, 4}, 55, false, 128, 2},
        DropCase{"presets above the first row", {7}, 5, false, 128, kDropRefused},
        DropCase{"copies above the first row", {7}, 5, true, 128, kDropRefused},
        DropCase{"into a full playlist", {7}, 55, false, 5, kDropRefused},
        DropCase{"into a playlist with one place left", {7}, 55, false, 6, 2},
        DropCase{"two into a playlist with one place left", {7, 8}, 55, false, 6, kDropRefused},
        DropCase{"inside a full playlist", {1}, 95, false, 5, 4},
        DropCase{"a copy inside a full playlist", {1}, 95, true, 5, kDropRefused},
        DropCase{"a copy onto itself", {1}, 35, true, 6, 1},
        DropCase{"playlist to the top", {6}, 10, false, 128, -1},
        DropCase{"playlist snapped next to itself from above", {6}, 100, false, 128, kDropRefused},
        DropCase{"playlist onto its own upper half", {6}, 130, false, 128, kDropRefused},
        DropCase{"playlist onto the upper half of the next one", {6}, 185, false, 128, kDropRefused},
        DropCase{"playlist after the last one", {6}, 195, false, 128, 9},
        DropCase{"two playlists after the last one", {0, 6}, 195, false, 128, 9},
        DropCase{"two playlists next to themselves", {0, 6}, 10, false, 128, kDropRefused},
        DropCase{"separate playlists snap", {0, 9}, 130, false, 128, 5},
        DropCase{"playlist and preset above the first row", {0, 7}, 5, false, 128, kDropRefused},
        DropCase{"playlist and preset into room", {9, 7}, 55, false, 128, 2}));

} // namespace
} // namespace Quarvin::JuceQuarvinLib::Playlists
