// The piano roll's grid rules headless: which note covers a cell, and what
// a hover, press, drags and release do to the grids, on a 16-step, 4-row
// grid of 160 x 40 pixels (cells of 10 x 10).
#include "UISpecial/PianoRoll/PianoRollModel.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <tuple>
#include <vector>

namespace
{
using namespace Quarvin::JuceQuarvinLib::Special;

using Note = std::tuple<int, int, float>;  // row, step, length

// Notes go straight into the grid, without Press and its limit of notes per column, so a case can
// start from a state the limit would refuse to build by clicks. A row, step and length are taken
// as given.
PianoRollModel MakeModel(const std::vector<Note>& notes, bool halfSteps = false, int maxPerColumn = 4,
                         bool param1 = false, bool trackLength = false)
{
    SPianoRollSettings settings;
    settings.rows = 4;
    settings.steps = 16;
    settings.halfSteps = halfSteps;
    settings.maxStepsPerColumn = maxPerColumn;
    settings.hasParam1 = param1;
    settings.hasTrackLength = trackLength;
    settings.param1Default = 0.25f;
    PianoRollModel model(settings);
    model.SetSize(160.0f, 40.0f);
    for (const auto& [row, step, length] : notes)
        model.notes.Set(row, step, length);
    return model;
}

// Rows come first and steps within them, and a length of 0 counts as no note. Expected lists must
// be written in that same order, because the vectors are compared element by element.
std::vector<Note> NotesOf(const PianoRollModel& model)
{
    std::vector<Note> notes;
    for (int r = 0; r < model.Rows(); ++r)
        for (int s = 0; s < model.Steps(); ++s)
            if (model.notes.At(r, s) != 0.0f)
                notes.emplace_back(r, s, model.notes.At(r, s));
    return notes;
}

TEST(PianoRollCoverage, WalksLeftPastShorterNotes)
{
    // Row 0 holds a long note over steps 0 to 5 with a one-step note lying inside it at 2. Row 1
    // holds a note from 3 to 5.5, which tests an end between two steps.
    const PianoRollModel model = MakeModel({{0, 0, 6.0f}, {0, 2, 1.0f}, {1, 3, 2.5f}});
    EXPECT_EQ(model.NoteStartAt(0, 0.0f), 0);
    EXPECT_EQ(model.NoteStartAt(0, 2.0f), 2);
    // Step 3 is past the short note at 2 but inside the long one at 0.
    EXPECT_EQ(model.NoteStartAt(0, 3.0f), 0);
    // A note covers its start but not its end: 0 + 6 = 6 is already outside. In the same way 3 +
    // 2.5 = 5.5 is outside below, while 5.0 still belongs to the note.
    EXPECT_EQ(model.NoteStartAt(0, 6.0f), -1);
    EXPECT_EQ(model.NoteStartAt(1, 5.0f), 3);
    EXPECT_EQ(model.NoteStartAt(1, 5.5f), -1);
    // Row 4 is one past the last row. A bad row and a position that is not a number both give -1,
    // the same answer as an empty cell.
    EXPECT_EQ(model.NoteStartAt(4, 0.0f), -1);
    EXPECT_EQ(model.NoteStartAt(0, std::numeric_limits<float>::quiet_NaN()), -1);
    // A position past the grid is read at its last step.
    EXPECT_EQ(model.NoteStartAt(0, 40.0f), -1);
}

TEST(PianoRollCoverage, NamesNotesAndDarkensBlackKeyRows)
{
    // The octave is the number divided by 12, less 2: 60 / 12 - 2 = 3 gives C3, and 127 is 10
    // octaves and 7 semitones, so G8. Past 127 the name is empty.
    EXPECT_EQ(PianoRollModel::NoteName(0), "C-2");
    EXPECT_EQ(PianoRollModel::NoteName(1), "C#-2");
    EXPECT_EQ(PianoRollModel::NoteName(60), "C3");
    EXPECT_EQ(PianoRollModel::NoteName(127), "G8");
    EXPECT_EQ(PianoRollModel::NoteName(128), "");
    std::vector<int> dark;
    // Twelve rows are one octave, so every key colour turns up once. The second argument shifts
    // the pattern: with 0 the top row is white, with 1 it is black.
    for (int row = 0; row < 12; ++row)
        if (PianoRollModel::IsBlackKeyRow(row, 0))
            dark.push_back(row);
    EXPECT_EQ(dark, (std::vector<int>{1, 3, 5, 8, 10}));
    EXPECT_TRUE(PianoRollModel::IsBlackKeyRow(0, 1));
}

// One pointer gesture: a move that classifies the zone, a press, drags and a release.
struct Gesture
{
    const char* name;
    // Notes are put in place before the pointer arrives, as row, step and length.
    std::vector<Note> before;
    float x;
    float y;
    std::vector<std::pair<float, float>> drags;
    // False stands for the right button, since the test passes the opposite of this flag as the
    // right-button argument.
    bool left;
    bool alt;
    std::vector<Note> after;
    bool halfSteps = false;
    int maxPerColumn = 4;
    // The zone the hover must report at the starting point, before anything is pressed. The
    // default suits cases that start over an empty cell.
    HoverZone zone = HoverZone::kNone;
};

class PianoRollGesture : public ::testing::TestWithParam<Gesture>
{
};

TEST_P(PianoRollGesture, LeavesTheExpectedNotes)
{
    const Gesture& c = GetParam();
    PianoRollModel model = MakeModel(c.before, c.halfSteps, c.maxPerColumn);
    // The hover comes before the press, as it does with a real pointer, and leaves its result in
    // edit.zone. Checking it here separates a wrong zone from a wrong edit.
    model.UpdateHoverZone(c.x, c.y, false);
    EXPECT_EQ(model.edit.zone, c.zone);
    model.Press(c.x, c.y);
    // Each drag is given the press point as well as the current one, so a move can be measured
    // from where the gesture began.
    for (const auto& [x, y] : c.drags)
        model.Drag(x, y, c.x, c.y, c.left, !c.left);
    // Alt is passed only to the release, so whether a move clears its source or leaves a copy is
    // settled there and not while dragging.
    model.Release(c.left, !c.left, c.alt);
    EXPECT_EQ(NotesOf(model), c.after);
}

// Positions divide by 10 into cells. Moving from (25, 17) to (55, 27) is three steps right and one
// row down, so a note at row 1, step 2 lands at row 2, step 5. Pulling a start from 41 to 21 moves
// it from step 4 to 2 and keeps the end at 8, so the length grows from 4 to 6. However far an end
// is pulled, at least one step remains, and a note stops at the row's end.
INSTANTIATE_TEST_SUITE_P(
    Edits, PianoRollGesture,
    ::testing::Values(
        Gesture{"ClickAddsANote", {}, 25, 15, {}, true, false, {{1, 2, 1.0f}}},
        Gesture{"ClickOnANoteKeepsIt", {{1, 2, 2.0f}}, 35, 15, {}, true, false, {{1, 2, 2.0f}}, false, 4,
                HoverZone::kMove},
        Gesture{"FullColumnRefusesANote", {{0, 2, 1.0f}}, 25, 15, {}, true, false, {{0, 2, 1.0f}}, false, 1},
        Gesture{"MoveClearsTheSource", {{1, 2, 2.0f}}, 25, 17, {{55, 27}}, true, false, {{2, 5, 2.0f}}, false, 4,
                HoverZone::kMove},
        Gesture{"AltMoveCopies", {{1, 2, 2.0f}}, 25, 17, {{55, 27}}, true, true, {{1, 2, 2.0f}, {2, 5, 2.0f}}, false,
                4, HoverZone::kMove},
        Gesture{"MovePastTheTopLandsInRowZero", {{2, 3, 1.0f}}, 35, 27, {{35, 5}, {35, -5}}, true, false,
                {{0, 3, 1.0f}}, false, 4, HoverZone::kMove},
        Gesture{"MoveOntoAFullColumnIsRefused", {{0, 5, 1.0f}, {1, 2, 1.0f}}, 25, 17, {{55, 17}}, true, false,
                {{0, 5, 1.0f}, {1, 2, 1.0f}}, false, 1, HoverZone::kMove},
        Gesture{"MoveReplacesTheNoteThere", {{1, 2, 1.0f}, {1, 6, 3.0f}}, 25, 17, {{75, 17}}, true, false,
                {{1, 7, 1.0f}}, false, 4, HoverZone::kMove},
        Gesture{"EndDraggedFarGivesTheWholeRow", {{0, 0, 4.0f}}, 38, 5, {{400, 5}}, true, false, {{0, 0, 16.0f}},
                false, 4, HoverZone::kResizeEnd},
        Gesture{"EndDraggedLeftKeepsOneStep", {{0, 4, 4.0f}}, 78, 5, {{5, 5}}, true, false, {{0, 4, 1.0f}}, false,
                4, HoverZone::kResizeEnd},
        Gesture{"StartDraggedLeftGrows", {{0, 4, 4.0f}}, 41, 5, {{21, 5}}, true, false, {{0, 2, 6.0f}}, false, 4,
                HoverZone::kResizeStart},
        Gesture{"StartDraggedPastTheEndKeepsOneStep", {{0, 4, 4.0f}}, 41, 5, {{150, 5}}, true, false,
                {{0, 7, 1.0f}}, false, 4, HoverZone::kResizeStart},
        Gesture{"HalfStepEnd", {{0, 0, 2.0f}}, 18, 5, {{22, 5}}, true, false, {{0, 0, 2.5f}}, true, 4,
                HoverZone::kResizeEnd},
        Gesture{"RightClickDeletes", {{1, 2, 1.0f}}, 25, 15, {}, false, false, {}, false, 4, HoverZone::kMove},
        Gesture{"RightDragErasesOnTheWay", {{1, 2, 1.0f}, {1, 5, 2.0f}, {2, 5, 1.0f}}, 25, 15, {{55, 15}, {65, 15}},
                false, false, {{2, 5, 1.0f}}, false, 4, HoverZone::kMove}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PianoRollParamDrag, FiftyPixelsUpRaisesByPointTwoWithinTheNoteAndClamps)
{
    PianoRollModel model = MakeModel({{0, 0, 2.5f}}, true, 4, true);
    // A known value in each cell makes the raise measurable and shows which cells the drag leaves
    // alone.
    std::fill(model.param1.cells.begin(), model.param1.cells.end(), 0.5f);
    model.UpdateHoverZone(15, 1, false);
    ASSERT_EQ(model.edit.zone, HoverZone::kEditParam1);
    model.Press(15, 1);
    // Above the component the parameter drag goes on.
    model.Drag(15, -49, 15, 1, true, false);
    // The pointer went from y 1 to y -49, 50 pixels, which adds 0.2 to the 0.5 held at the press.
    // The note is 2.5 steps long, and only its whole steps 0 and 1 are written; step 2 keeps 0.5.
    EXPECT_NEAR(model.param1.At(0, 0), 0.7f, 1e-6f);
    EXPECT_NEAR(model.param1.At(0, 1), 0.7f, 1e-6f);
    EXPECT_EQ(model.param1.At(0, 2), 0.5f);
    // 401 pixels would add about 1.6, so the value stops at 1.
    model.Drag(15, -400, 15, 1, true, false);
    EXPECT_EQ(model.param1.At(0, 0), 1.0f);
    model.Release(true, false, false);
    // -1 marks that no parameter drag is under way; the release has to put it back.
    EXPECT_EQ(model.edit.param1Base, -1.0f);
}

TEST(PianoRollParamDrag, NeverWritesPastTheRowsEnd)
{
    // Five steps from 14 would reach step 19 in a row of 16. Cells lie row after row, so an
    // unclipped write would run into the first cells of row 1.
    PianoRollModel model = MakeModel({{0, 14, 5.0f}}, false, 4, true);
    model.UpdateHoverZone(145, 1, false);
    ASSERT_EQ(model.edit.zone, HoverZone::kEditParam1);
    model.Press(145, 1);
    model.Drag(145, -20, 145, 1, true, false);
    EXPECT_GT(model.param1.At(0, 15), 0.0f);
    EXPECT_EQ(model.param1.At(1, 0), 0.0f);
}

TEST(PianoRollTrackLength, DragSetsEveryRowUnlessPolyrhythmic)
{
    PianoRollModel model = MakeModel({}, false, 4, false, true);
    // With the length at 16 the end of the track is at x 160, so the pointer takes hold of it one
    // pixel before.
    model.UpdateHoverZone(159, 15, false);
    ASSERT_EQ(model.edit.zone, HoverZone::kTrackLength);
    model.Press(159, 15);
    // x 85 lies in step 8, and the length includes the step under the pointer, hence 9.
    const SDragResult result = model.Drag(85, 15, 159, 15, true, false);
    EXPECT_EQ(result.trackLength, 9);
    EXPECT_EQ(model.trackLengths, std::vector<float>(4, 9.0f));
    model.Release(true, false, false);

    model.polyrhythm = true;
    // The track now ends at 9 x 10 = 90, so the handle is looked for there and no longer at the
    // right edge.
    model.UpdateHoverZone(91, 25, false);
    ASSERT_EQ(model.edit.zone, HoverZone::kTrackLength);
    model.Press(91, 25);
    // x 45 is step 4, so the length becomes 5. With polyrhythm on, only row 2, the one under the
    // pointer, takes it.
    model.Drag(45, 25, 91, 25, true, false);
    EXPECT_EQ(model.trackLengths, (std::vector<float>{9.0f, 9.0f, 5.0f, 9.0f}));
    // Past the grid or before its first step nothing moves.
    EXPECT_EQ(model.Drag(400, 25, 91, 25, true, false).trackLength, -1);
    // A result of -1 tells the caller that no length was set, so there is nothing to pass on.
    EXPECT_EQ(model.Drag(-3, 25, 91, 25, true, false).trackLength, -1);
    EXPECT_EQ(model.trackLengths[2], 5.0f);
}

TEST(PianoRollEdgePointer, AtTheFarEdgeReadsTheLastCell)
{
    PianoRollModel model = MakeModel({{3, 15, 1.0f}});
    // 40 / 10 would be row 4, which does not exist. The far edge counts as part of the last cell,
    // for rows and steps alike.
    EXPECT_EQ(model.RowAt(40.0f), 3);
    EXPECT_EQ(model.StepAt(160.0f), 15);
    model.UpdateHoverZone(160.0f, 40.0f, false);
    EXPECT_EQ(model.edit.hoveredRow, 3);
    EXPECT_EQ(model.edit.hoveredStep, 15);
    EXPECT_EQ(model.StepAt(-11.0f), -1);
    // A component without a size has no cells to divide by, so a lookup must give -1.
    model.SetSize(0.0f, 0.0f);
    EXPECT_EQ(model.StepAt(5.0f), -1);
}

TEST(PianoRollSlots, TargetTheSelectedElseTheHoveredCell)
{
    SPianoRollSettings settings;
    settings.rows = 4;
    settings.steps = 32;
    PianoRollModel model(settings);
    // Nothing is hovered or selected yet, so there is no cell to write and the setter says so.
    EXPECT_FALSE(model.SetTargetLength(0.25f));
    model.edit.hoveredRow = 1;
    model.edit.hoveredStep = 4;
    // The length is a share of the whole row: 0.25 x 32 steps = 8.
    ASSERT_TRUE(model.SetTargetLength(0.25f));
    EXPECT_EQ(model.notes.At(1, 4), 8.0f);
    // The hovered cell is still set, so this also shows that a selection goes before it.
    model.edit.selectedRow = 2;
    model.edit.selectedStep = 30;
    ASSERT_TRUE(model.SetTargetLength(0.25f));
    // Cut at the row's end.
    EXPECT_EQ(model.notes.At(2, 30), 2.0f);
    // These settings turn no parameter grid on, and both setters report false.
    EXPECT_FALSE(model.SetTargetParam(1, 0.5f));
    EXPECT_FALSE(model.SetRowParam1(0, 0.7f));
}

TEST(PianoRollGrid, CopiesOnlyBlocksOfItsOwnSize)
{
    SequencerGrid grid;
    grid.Reset(2, 2);
    const float values[4] = {1, 2, 3, 4};
    // Four floats as their 16 raw bytes, the form in which a parameter's data block arrives.
    std::vector<uint8_t> bytes(reinterpret_cast<const uint8_t*>(values), reinterpret_cast<const uint8_t*>(values) + 16);
    EXPECT_TRUE(grid.CopyFrom(bytes));
    // Cells are stored row by row: row 1, column 0 of a 2 x 2 grid is index 2, which holds 3.
    EXPECT_EQ(grid.At(1, 0), 3.0f);
    // Twice the expected size. The copy must be refused as a whole, leaving the earlier cells in
    // place.
    bytes.resize(32, 0);
    EXPECT_FALSE(grid.CopyFrom(bytes));
    EXPECT_EQ(grid.At(1, 1), 4.0f);
}

}  // namespace
