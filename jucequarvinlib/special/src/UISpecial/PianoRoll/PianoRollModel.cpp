/*
 * Keeps a step sequencer's notes and per-note values in memory and turns pointer positions into
 * edits of them. A note is one non-zero float, its length in steps, stored in the cell where it
 * starts; the two value grids use the same row and step. The calls build on each other: the size
 * comes first, hovering picks the zone and target, a press fixes the edited cell, a drag works
 * from both, and a release commits. Moves and resizes stay in the edit state as a preview until
 * release, while value and track length drags write at once.
 */
#include "UISpecial/PianoRoll/PianoRollModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Quarvin::JuceQuarvinLib::Special
{

namespace
{
// Truncation of a finite value that fits an int; -1 otherwise.
int RollTruncOrNone(double value)
{
    // The range is checked before the cast because converting a double that does not fit an int is
    // undefined behaviour.
    if (!std::isfinite(value) || value < -2147483647.0 || value > 2147483647.0)
        return -1;
    return static_cast<int>(value);
}
}  // namespace

// ---- grid -----------------------------------------------------------------------

void SequencerGrid::Reset(uint32_t rowCount, uint32_t columnCount)
{
    rows = rowCount;
    columns = columnCount;
    // One factor is widened first, so the product is not computed in 32 bits.
    cells.assign(static_cast<std::size_t>(rowCount) * columnCount, 0.0f);
}

float SequencerGrid::At(int row, int step) const
{
    if (!Inside(row, step) || cells.empty())
        return 0.0f;
    // Rows lie one after another: with 32 columns, row 2, step 5 is cell 2 * 32 + 5 = 69.
    return cells[static_cast<std::size_t>(row) * columns + static_cast<std::size_t>(step)];
}

void SequencerGrid::Set(int row, int step, float value)
{
    // A write outside the grid or to an empty grid is dropped, so the editing code can write both
    // value grids without asking whether they are bound.
    if (Inside(row, step) && !cells.empty())
        cells[static_cast<std::size_t>(row) * columns + static_cast<std::size_t>(step)] = value;
}

bool SequencerGrid::CopyFrom(const std::vector<uint8_t>& bytes)
{
    // A refused block leaves the old cells untouched. The contents are not checked here; for notes
    // that is the job of SanitiseNotes.
    if (bytes.size() != ByteSize())
        return false;
    // memcpy must not get a null pointer even for zero bytes, and an empty vector may hand one
    // out.
    if (!bytes.empty())
        std::memcpy(cells.data(), bytes.data(), bytes.size());
    return true;
}

// ---- model ----------------------------------------------------------------------

PianoRollModel::PianoRollModel(const SPianoRollSettings& settings) : mSettings(settings)
{
    // A value grid whose role is not bound is left empty: reads from it give 0 and writes do
    // nothing.
    notes.Reset(settings.rows, settings.steps);
    if (settings.hasParam1)
        param1.Reset(settings.rows, settings.steps);
    if (settings.hasParam2)
        param2.Reset(settings.rows, settings.steps);
    // Until told otherwise, each row plays its full width.
    trackLengths.assign(settings.rows, static_cast<float>(settings.steps));
    currentStep.assign(settings.rows, -1.0f);
    inStep.assign(settings.rows, 0.0f);
}

std::string PianoRollModel::NoteName(int index)
{
    static const char* const kNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    if (index < 0 || index > 127)
        return {};
    // Index 60 gives 60 % 12 = 0 and 60 / 12 - 2 = 3, so "C3"; 127 gives "G8".
    return std::string(kNames[index % 12]) + std::to_string(index / 12 - 2);
}

bool PianoRollModel::IsBlackKeyRow(int row, int offset)
{
    // The remainder of a negative sum is negative in C++, so it is lifted back into 0..11 before
    // the order is flipped. Row 1 with offset 0 becomes key 10, a black one; row 0 with offset -1
    // becomes 11, then key 0, a white one.
    int key = (row + offset) % 12;
    if (key < 0)
        key += 12;
    key = 11 - key;
    return key == 1 || key == 3 || key == 6 || key == 8 || key == 10;
}

int PianoRollModel::NoteStartAt(int row, float position) const
{
    // Written as a negated comparison so that a position that is not a number is refused too.
    if (row < 0 || row >= Rows() || !(position >= 0.0f))
        return -1;
    // Searches leftwards from the position, so the nearest start that reaches it wins. A note
    // covers its start but not its end: length 3 at step 4 covers position 6 (3 > 2) but not 7 (3
    // > 3 fails).
    for (int i = std::min(static_cast<int>(std::floor(position)), Steps() - 1); i >= 0; --i)
    {
        const float length = notes.At(row, i);
        if (length != 0.0f && length > position - static_cast<float>(i))
            return i;
    }
    return -1;
}

// Counts starts only; a longer note that merely sounds through the step does not use up the
// column's limit.
int PianoRollModel::NotesStartingAt(int step, int skipRow) const
{
    int count = 0;
    for (int r = 0; r < Rows(); ++r)
        if (r != skipRow && notes.At(r, step) > 0.0f)
            ++count;
    return count;
}

void PianoRollModel::SetSize(float width, float height)
{
    mWidth = width;
    mHeight = height;
}

int PianoRollModel::RowAt(float y) const
{
    if (mHeight <= 0.0f || Rows() == 0)
        return -1;
    // With 4 rows over a height of 80, y = 45 gives 2.25 and so row 2; y = 80 gives 4 and is held
    // at row 3.
    const int row = RollTruncOrNone(static_cast<double>(Rows()) * y / mHeight);
    return row < 0 ? -1 : std::min(row, Rows() - 1);
}

int PianoRollModel::StepAt(float x) const
{
    if (mWidth <= 0.0f || Steps() == 0)
        return -1;
    const int step = RollTruncOrNone(static_cast<double>(Steps()) * x / mWidth);
    return step < 0 ? -1 : std::min(step, Steps() - 1);
}

float PianoRollModel::HalfStepAt(float x) const
{
    if (mWidth <= 0.0f || Steps() == 0)
        return -1.0f;
    // Counts in halves, then scales back: 32 steps over a width of 640 put x = 50 at half 5,
    // position 2.5. The last position is 31.5.
    const int halves = RollTruncOrNone(2.0 * Steps() * x / mWidth);
    if (halves < 0)
        return -1.0f;
    return std::min(static_cast<float>(halves) * 0.5f, static_cast<float>(Steps()) - 0.5f);
}

// Leaves zone, hover, selection and value bases alone: Press calls this, and the drag that follows
// still needs the zone found while hovering.
void PianoRollModel::ClearEdit()
{
    edit.row = edit.step = -1;
    edit.stepOffset = edit.endOffset = edit.rowOffset = 0;
    edit.initialLength = edit.length = 0.0f;
}

void PianoRollModel::UpdateHoverZone(float x, float y, bool shift)
{
    if (Rows() == 0)
        return;
    int row = RowAt(y);
    // A point off the grid in one direction counts as off it in both, so row and step are either
    // both valid or both -1.
    int step = StepAt(x);
    if (row < 0 || step < 0)
        row = step = -1;
    int start = -1;
    if (row >= 0)
        start = mSettings.halfSteps ? NoteStartAt(row, HalfStepAt(x)) : NoteStartAt(row, static_cast<float>(step));
    edit.hoveredRow = row;
    // Over any cell of a note the hover points at the note's start, the cell that holds its
    // length.
    edit.hoveredStep = start >= 0 ? start : step;

    const float stepW = mWidth / static_cast<float>(std::max(1, Steps()));
    if (mSettings.hasTrackLength && row >= 0)
    {
        // The handle reaches a third of a step to both sides of the row's end: with steps 20 wide
        // and length 16 it lies around x = 320, from about 313 to 327. It is tested before the
        // notes, so it wins over a note beneath it.
        const float te = trackLengths[static_cast<std::size_t>(row)] * stepW;
        if (te - stepW / 3.0f < x && x < te + stepW / 3.0f)
        {
            edit.zone = HoverZone::kTrackLength;
            return;
        }
    }
    if (start < 0)
    {
        edit.zone = HoverZone::kNone;
        return;
    }
    // With step editing off a note can be neither moved nor resized; only its values can be
    // reached.
    if (!mSettings.enableStepEdit)
    {
        if (mSettings.hasParam2 && shift)
            edit.zone = HoverZone::kEditParam2;
        else if (mSettings.hasParam1)
            edit.zone = HoverZone::kEditParam1;
        else
            edit.zone = HoverZone::kNone;
        return;
    }
    const float length = notes.At(row, start);
    // The last step the note occupies: start 4 with length 3 gives 6. With half steps, length 2.5
    // gives 5.5, and both steps 5 and 6 count as the last one.
    float last = static_cast<float>(start) - 1.0f + length;
    bool onLast = false;
    if (mSettings.halfSteps)
        onLast = std::abs(static_cast<float>(step) - last) <= 0.5f;
    else
    {
        last = std::trunc(last);
        onLast = step == static_cast<int>(last);
    }
    const float left = static_cast<float>(start) * mWidth / static_cast<float>(Steps());
    // The right edge of the last cell: for last step 6 and steps 20 wide, 6 * 20 + 20 = 140.
    const float xe = last * mWidth / static_cast<float>(Steps()) + stepW;
    const float y0 = static_cast<float>(row) * mHeight / static_cast<float>(Rows());
    const float rowH = mHeight / static_cast<float>(Rows());
    // The order decides overlaps. On a one-step note the left third resizes the start and the
    // right third the end; between them the top quarter of the row edits a value, if one is bound
    // for the current shift state, and the rest moves the note.
    if (step == start && left < x && x < left + stepW / 3.0f)
        edit.zone = HoverZone::kResizeStart;
    else if (xe - stepW / 3.0f < x && x < xe && onLast)
        edit.zone = HoverZone::kResizeEnd;
    else if (y < y0 || y >= y0 + rowH / 4.0f)
        edit.zone = HoverZone::kMove;
    else if (!mSettings.hasParam1 && !mSettings.hasParam2)
        edit.zone = HoverZone::kMove;
    else if (mSettings.hasParam2 && shift)
        edit.zone = HoverZone::kEditParam2;
    else if (mSettings.hasParam1)
        edit.zone = HoverZone::kEditParam1;
    else
        edit.zone = HoverZone::kMove;
}

void PianoRollModel::Press(float x, float y)
{
    // Clears the offsets of the previous edit, which would otherwise shift the newly pressed note.
    ClearEdit();
    const int row = RowAt(y);
    int step = StepAt(x);
    if (mSettings.halfSteps)
    {
        float p = HalfStepAt(x);
        // A press anywhere on a note takes hold of its start, so later steps can read the length
        // straight from the edited cell.
        const int start = NoteStartAt(row, p);
        if (start >= 0)
            p = static_cast<float>(start);
        step = p < 0.0f ? -1 : static_cast<int>(p);
    }
    else if (notes.Inside(row, step))
    {
        const int start = NoteStartAt(row, static_cast<float>(step));
        if (start >= 0)
            step = start;
    }
    edit.row = row;
    edit.step = step;
    edit.initialLength = edit.length = std::max(0.0f, notes.At(row, step));
}

void PianoRollModel::ClearCell(int row, int step, bool note)
{
    // Without the note flag only the values go back to their defaults and the length stays.
    if (note)
        notes.Set(row, step, 0.0f);
    param1.Set(row, step, mSettings.param1Default);
    param2.Set(row, step, mSettings.param2Default);
}

// With step editing off the note survives and only the values at its start are reset.
void PianoRollModel::Erase(int row, float position)
{
    const int start = NoteStartAt(row, position);
    if (start >= 0)
        ClearCell(row, start, mSettings.enableStepEdit);
}

void PianoRollModel::EditParam(SequencerGrid& grid, float& base, float sensitivity, float y, float pressY)
{
    // A base of -1 means not yet taken, which cannot clash with a clamped value in 0..1. Each drag
    // event then works from this base and the whole distance since the press, not from the last
    // result: base 0.5, 50 pixels up at 0.004 gives 0.7, and going back to the press point gives
    // 0.5 again.
    if (base == -1.0f)
        base = grid.At(edit.row, edit.step);
    const float moved = std::nearbyint(y - pressY);
    const float v = std::clamp(base - moved * sensitivity, 0.0f, 1.0f);
    // Only the note's own cells, never past the row's end.
    const float length = notes.At(edit.row, edit.step);
    const int count = length > 0.0f ? std::min(static_cast<int>(length), Steps() - edit.step) : 0;
    for (int i = 0; i < count; ++i)
        grid.Set(edit.row, edit.step + i, v);
}

SDragResult PianoRollModel::Drag(float x, float y, float pressX, float pressY, bool left, bool popup)
{
    SDragResult result;
    int row = RowAt(y);
    int step = StepAt(x);
    if (row < 0 || step < 0)
        row = step = -1;
    const bool paramZone = edit.zone == HoverZone::kEditParam1 || edit.zone == HoverZone::kEditParam2;
    // Value drags go on outside the grid because they depend only on the vertical distance from
    // the press.
    if (row < 0 && !paramZone)
        return result;
    const float p = mSettings.halfSteps ? HalfStepAt(x) : static_cast<float>(step);
    if (!left)
    {
        // Dragging with the popup button wipes the notes the pointer passes over.
        if (row >= 0 && popup)
        {
            Erase(row, p);
            result.repaint = true;
        }
        return result;
    }
    // Dragging something other than the selected cell drops the selection.
    if (edit.selectedRow != edit.hoveredRow || edit.selectedStep != edit.hoveredStep)
        edit.selectedRow = edit.selectedStep = -1;

    const int start = edit.step;
    const float l0 = edit.initialLength;
    const int steps = Steps();
    switch (edit.zone)
    {
        case HoverZone::kResizeStart:
        {
            const int d = step - start;
            const float n = l0 - static_cast<float>(d);
            // The start stops one step before the end. For start 4 and length 3, the pointer at
            // step 5 gives offset 1 and length 2; at step 8 n would be -1, so the offset stays at
            // 2 and the length at 1.
            edit.stepOffset = n >= 1.0f ? d : static_cast<int>(l0) - 1;
            edit.length = std::max(n, 1.0f);
            result.report = result.repaint = true;
            break;
        }
        case HoverZone::kResizeEnd:
        {
            const float room = static_cast<float>(steps - start);
            if (mSettings.halfSteps)
            {
                // Measures from the note's old end to the right edge of the half step under the
                // pointer. Start 4, length 2, pointer at 7: 7.5 - 6 = 1.5, so the length becomes
                // 3.5.
                const float o = p + 0.5f - (static_cast<float>(start) + l0);
                edit.endOffset = std::min(static_cast<int>(o), steps - 1 - start);
                edit.length = std::clamp(o + l0, 0.5f, std::max(0.5f, room));
            }
            else
            {
                // Start 4, length 3, pointer at step 8: offset 8 - 4 - 3 + 1 = 2, length 5.
                edit.endOffset = std::min(step - start - static_cast<int>(l0) + 1, steps - 1 - start);
                edit.length = std::clamp(static_cast<float>(edit.endOffset) + l0, 1.0f, std::max(1.0f, room));
            }
            result.report = result.repaint = true;
            break;
        }
        case HoverZone::kMove:
        {
            // The shift is measured from the pressed cell, not from the note's start, so a note
            // held by its middle does not jump.
            int pressRow = RowAt(std::round(pressY));
            int pressStep = StepAt(std::round(pressX));
            if (pressRow < 0 || pressStep < 0)
                pressRow = pressStep = -1;
            const int highest = static_cast<int>(static_cast<float>(steps) - (static_cast<float>(start) + l0));
            // Keeps the whole note in its row: start 4, length 3 in 32 steps may shift by -4 to
            // 25. The inner max keeps the bounds in order, which std::clamp requires. The row
            // offset is limited only on release.
            edit.stepOffset = std::clamp(step - pressStep, -start, std::max(-start, highest));
            edit.rowOffset = row - pressRow;
            result.report = result.repaint = true;
            break;
        }
        case HoverZone::kTrackLength:
        {
            // Adding half a step's width snaps to the nearest step border: at width 640 with 32
            // steps, x = 325 gives 16 and x = 331 gives 17.
            const int whole = steps > 0 ? static_cast<int>(mWidth) / steps : 0;
            const int pos = mWidth > 0.0f ? RollTruncOrNone((x + static_cast<float>(whole) * 0.5f) * steps / mWidth) : -1;
            result.report = true;
            // A row needs at least one step to play.
            if (row < 0 || pos < 1 || edit.row < 0 || edit.row >= Rows() || pos > steps)
                break;
            if (polyrhythm)
                trackLengths[static_cast<std::size_t>(edit.row)] = static_cast<float>(pos);
            else
                std::fill(trackLengths.begin(), trackLengths.end(), static_cast<float>(pos));
            result.trackLength = pos;
            result.repaint = true;
            break;
        }
        case HoverZone::kEditParam1:
        case HoverZone::kEditParam2:
        {
            const bool first = edit.zone == HoverZone::kEditParam1;
            SequencerGrid& grid = first ? param1 : param2;
            if (notes.Inside(edit.row, edit.step) && !grid.Empty())
            {
                EditParam(grid, first ? edit.param1Base : edit.param2Base,
                          first ? mSettings.param1Sensitivity : mSettings.param2Sensitivity, y, pressY);
                result.repaint = true;
            }
            result.report = true;
            result.repaintAfter = first && !mSettings.enableStepEdit;
            break;
        }
        case HoverZone::kNone: result.report = true; break;
    }
    return result;
}

void PianoRollModel::FollowNote(int row, int step)
{
    // The selection goes along only if it sat on the hovered cell; a selection elsewhere stays
    // where it is.
    if (edit.selectedRow == edit.hoveredRow && edit.selectedStep == edit.hoveredStep)
    {
        edit.selectedRow = row;
        edit.selectedStep = step;
    }
    edit.hoveredRow = row;
    edit.hoveredStep = step;
}

bool PianoRollModel::ReleaseMove(bool alt)
{
    const int row0 = edit.row;
    const int start = edit.step;
    if (row0 < 0 || start < 0 || row0 >= Rows() || start >= Steps())
        return false;
    // A note dragged above or below the grid lands in the outermost row.
    const int newRow = std::clamp(row0 + edit.rowOffset, 0, Rows() - 1);
    const int newStep = start + edit.stepOffset;
    if (newStep < 0 || newStep >= Steps() || (edit.stepOffset == 0 && newRow == row0))
        return false;
    // A limit at or above the row count can never be exceeded, so it is not tested. The moving
    // note's own row is left out only when it stays in its column, where it would count against
    // itself.
    if (mSettings.maxStepsPerColumn < Rows() &&
        NotesStartingAt(newStep, edit.stepOffset == 0 ? row0 : -1) >= mSettings.maxStepsPerColumn)
    {
        // A refused move still returns true so that the view repaints without the previewed step
        // shift.
        edit.stepOffset = edit.endOffset = 0;
        return true;
    }
    const float length = notes.At(row0, start);
    const int cells = static_cast<int>(length);
    if (length > 0.0f && newStep + cells - 1 <= Steps() - 1)
    {
        const int target = NoteStartAt(newRow, static_cast<float>(newStep));
        // A note covering the landing cell is removed, unless it is the moving note itself
        // overlapping its old place.
        if (target >= 0 && !(newRow == row0 && target == start))
            notes.Set(newRow, target, 0.0f);
        const float value1 = param1.At(row0, start);
        const float value2 = param2.At(row0, start);
        notes.Set(newRow, newStep, length);
        // With alt held the original stays and the result is a copy. Source and target differ at
        // this point, so clearing the source cannot wipe the note just written.
        if (!alt)
            notes.Set(row0, start, 0.0f);
        for (int i = 0; i < cells; ++i)
        {
            param1.Set(newRow, newStep + i, value1);
            param2.Set(newRow, newStep + i, value2);
        }
        // Other starts under the note must go, because NoteStartAt takes the nearest start and
        // would cut the note short there. This includes the original of a copy that overlaps it.
        for (int i = 1; i < cells; ++i)
            notes.Set(newRow, newStep + i, 0.0f);
        FollowNote(newRow, newStep);
    }
    return true;
}

bool PianoRollModel::ReleaseResizeEnd()
{
    const int row0 = edit.row;
    const int start = edit.step;
    if (row0 < 0 || row0 >= Rows() || start < 0 || notes.At(row0, start) <= 0.0f)
        return false;
    if (mSettings.halfSteps)
    {
        const float end = static_cast<float>(start) - 1.0f + edit.length;
        // The lowest accepted end is half a step before the start, which is length 0.5: start 4
        // gives 4 - 1 + 0.5 = 3.5.
        if (!(end < static_cast<float>(Steps()) && end >= static_cast<float>(start) - 0.5f))
            return false;
        for (int c = start + 1; static_cast<float>(c) <= end; ++c)
            ClearCell(row0, c, true);
        notes.Set(row0, start, edit.length);
        return true;
    }
    const int end = start + static_cast<int>(edit.length) - 1;
    if (!(start <= end && end < Steps()))
        return false;
    // The cells behind the start, up to the new end, lose any note that began there and take
    // default values; the start cell keeps its own.
    for (int c = start + 1; c <= end; ++c)
        ClearCell(row0, c, true);
    notes.Set(row0, start, std::trunc(edit.length));
    return true;
}

bool PianoRollModel::ReleaseResizeStart()
{
    const int row0 = edit.row;
    const int start = edit.step;
    const int d = edit.stepOffset;
    if (row0 < 0 || row0 >= Rows() || start < 0 || d == 0 || start >= Steps())
        return false;
    // The end stays fixed while the start moves: length 3 at step 4 with offset -2 becomes length
    // 5 at step 2.
    const int newStart = start + d;
    const float length = notes.At(row0, start);
    if (newStart < 0 || newStart >= Steps() || length <= 0.0f)
        return false;
    if (mSettings.maxStepsPerColumn < Rows() && NotesStartingAt(newStart) >= mSettings.maxStepsPerColumn)
    {
        edit.length = edit.initialLength;
        edit.stepOffset = edit.endOffset = 0;
        return true;
    }
    const float newLength = length - static_cast<float>(d);
    // Both values are read before the loop below, which may reset the old start cell to the
    // defaults.
    const float value1 = param1.At(row0, start);
    const float value2 = param2.At(row0, start);
    // Growing to the left clears from behind the new start through the old one; shrinking clears
    // from the old start up to the cell before the new one. Offset -2 from step 4 clears 3 and 4,
    // offset 1 clears only 4.
    const int from = d < 0 ? newStart + 1 : start;
    const int to = d < 0 ? start : newStart - 1;
    for (int c = from; c <= to; ++c)
        ClearCell(row0, c, true);
    if (newLength > 0.0f)
    {
        notes.Set(row0, newStart, newLength);
        param1.Set(row0, newStart, value1);
        param2.Set(row0, newStart, value2);
    }
    FollowNote(row0, newStart);
    return true;
}

bool PianoRollModel::Release(bool left, bool popup, bool alt)
{
    bool changed = false;
    // Commits the previewed edit first, because the erase and selection steps below look at the
    // grids as they are afterwards.
    switch (edit.zone)
    {
        case HoverZone::kMove: changed = ReleaseMove(alt); break;
        case HoverZone::kResizeEnd: changed = ReleaseResizeEnd(); break;
        case HoverZone::kResizeStart: changed = ReleaseResizeStart(); break;
        default: break;
    }
    const bool inside = notes.Inside(edit.row, edit.step);
    if (!left)
    {
        if (popup && mSettings.enableStepEdit && inside)
        {
            Erase(edit.row, static_cast<float>(edit.step));
            changed = true;
        }
        edit.selectedRow = edit.selectedStep = -1;
        ClearEdit();
    }
    else
    {
        if (edit.zone == HoverZone::kNone && mSettings.enableStepEdit && inside)
        {
            // A press on a covered cell only asks for a repaint; a new one-step note goes into a
            // free cell whose column is still below its limit.
            if (NoteStartAt(edit.row, static_cast<float>(edit.step)) >= 0)
                changed = true;
            else if (!(mSettings.maxStepsPerColumn < Rows() &&
                       NotesStartingAt(edit.step) >= mSettings.maxStepsPerColumn))
            {
                // The new note starts with default values instead of those an earlier note left in
                // the cell.
                ClearCell(edit.row, edit.step, false);
                notes.Set(edit.row, edit.step, 1.0f);
                edit.initialLength = edit.length = 1.0f;
                changed = true;
            }
        }
        if (mSettings.edit)
        {
            const int start = NoteStartAt(edit.row, static_cast<float>(edit.step));
            edit.selectedRow = start >= 0 ? edit.row : -1;
            edit.selectedStep = start;
            changed = true;
        }
    }
    if (!mSettings.showSelectedStep)
        ClearEdit();
    edit.hoveredRow = edit.hoveredStep = -1;
    // Marks the bases as not taken, so the next value drag starts from the cell's value at that
    // time.
    edit.param1Base = edit.param2Base = -1.0f;
    return changed;
}

// Needs at least one row and one step, or the clamp bounds would be reversed. With nothing edited
// the result is cell 0, 0.
void PianoRollModel::ReportedCell(int& row, int& step) const
{
    row = std::clamp(edit.row + edit.rowOffset, 0, Rows() - 1);
    step = std::clamp(edit.step + edit.stepOffset, 0, Steps() - 1);
}

bool PianoRollModel::TargetCell(int& row, int& step) const
{
    // Both outputs are written even when the result is false, so they are usable only after true.
    row = edit.selectedRow;
    step = edit.selectedStep;
    if (row == -1 && step == -1)
    {
        row = edit.hoveredRow;
        step = edit.hoveredStep;
    }
    return notes.Inside(row, step);
}

bool PianoRollModel::SetTargetLength(float v)
{
    int row = 0;
    int step = 0;
    if (!TargetCell(row, step) || !std::isfinite(v))
        return false;
    // Never past the row's end.
    const float length = std::clamp(static_cast<float>(Steps()) * v, 0.0f, static_cast<float>(Steps() - step));
    edit.initialLength = edit.length = length;
    notes.Set(row, step, length);
    return true;
}

bool PianoRollModel::SetTargetParam(int which, float v)
{
    // 1 picks the first value grid, any other number the second.
    SequencerGrid& grid = which == 1 ? param1 : param2;
    int row = 0;
    int step = 0;
    if (grid.Empty() || !TargetCell(row, step) || !std::isfinite(v))
        return false;
    grid.Set(row, step, v);
    return true;
}

bool PianoRollModel::SetRowParam1(int row, float v)
{
    if (param1.Empty() || row < 0 || row >= Rows() || !std::isfinite(v))
        return false;
    // Fills the whole row, steps without a note included.
    for (int s = 0; s < Steps(); ++s)
        param1.Set(row, s, v);
    return true;
}

void PianoRollModel::SanitiseNotes()
{
    for (int r = 0; r < Rows(); ++r)
        for (int s = 0; s < Steps(); ++s)
        {
            const float length = notes.At(r, s);
            // Infinite lengths also become 0 instead of being cut to the row's end. Finite ones
            // are cut: 10 at step 28 of 32 becomes 4. Negative lengths stay, but NoteStartAt finds
            // no note in them.
            if (!std::isfinite(length))
                notes.Set(r, s, 0.0f);
            else if (length > static_cast<float>(Steps() - s))
                notes.Set(r, s, static_cast<float>(Steps() - s));
        }
    // An unreadable track length falls back to the full row; finite ones are kept as they are.
    for (float& length : trackLengths)
        if (!std::isfinite(length))
            length = static_cast<float>(Steps());
}

void PianoRollModel::EqualiseTrackLengths()
{
    // On an empty range max_element returns the end iterator, which must not be dereferenced.
    if (trackLengths.empty())
        return;
    const float longest = *std::max_element(trackLengths.begin(), trackLengths.end());
    std::fill(trackLengths.begin(), trackLengths.end(), longest);
}

}  // namespace Quarvin::JuceQuarvinLib::Special
