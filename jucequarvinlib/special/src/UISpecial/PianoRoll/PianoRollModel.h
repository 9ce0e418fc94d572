#pragma once
// The piano roll's grids and editing rules apart from its component: where a
// point falls, which note covers a cell, what the pointer's zone is, and how
// a press, a drag and a release change the grids. Pixel geometry comes in as
// plain numbers so that every rule is checked without a window.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Special
{

enum class HoverZone : int
{
    kNone = 0,
    kResizeStart = 1,
    kResizeEnd = 2,
    kMove = 3,
    kTrackLength = 4,
    kEditParam1 = 5,
    kEditParam2 = 6,
};

// rows x columns floats, row by row.
struct SequencerGrid
{
    std::vector<float> cells;
    uint32_t rows = 0;
    uint32_t columns = 0;

    void Reset(uint32_t rowCount, uint32_t columnCount);
    bool Empty() const { return cells.empty(); }
    bool Inside(int row, int step) const
    {
        return row >= 0 && step >= 0 && static_cast<uint32_t>(row) < rows && static_cast<uint32_t>(step) < columns;
    }
    // 0 outside the grid.
    float At(int row, int step) const;
    void Set(int row, int step, float value);
    std::size_t ByteSize() const { return cells.size() * sizeof(float); }
    // Copies a block of exactly ByteSize() bytes; any other size is refused.
    bool CopyFrom(const std::vector<uint8_t>& bytes);
};

struct EditedNote
{
    int row = -1;
    int step = -1;
    int stepOffset = 0;
    int endOffset = 0;
    int rowOffset = 0;
    float initialLength = 0.0f;
    float length = 0.0f;
    int selectedRow = -1;
    int selectedStep = -1;
    int hoveredRow = -1;
    int hoveredStep = -1;
    HoverZone zone = HoverZone::kNone;
    float param1Base = -1.0f;
    float param2Base = -1.0f;
};

struct SPianoRollSettings
{
    uint32_t rows = 4;
    uint32_t steps = 32;
    bool edit = false;
    bool enableStepEdit = true;
    bool showSelectedStep = true;
    float param1Default = 0.0f;
    float param2Default = 0.0f;
    float param1Sensitivity = 0.004f;
    float param2Sensitivity = 0.004f;
    bool halfSteps = false;
    int maxStepsPerColumn = 4;
    // Which of the optional roles are bound.
    bool hasParam1 = false;
    bool hasParam2 = false;
    bool hasTrackLength = false;
};

// What a drag asks of the component after it.
struct SDragResult
{
    bool report = false;
    bool repaint = false;
    // A second repaint after the report (parameter edits without step editing).
    bool repaintAfter = false;
    // A track length moved to this step (-1 when none).
    int trackLength = -1;
};

class PianoRollModel
{
public:
    explicit PianoRollModel(const SPianoRollSettings& settings);

    const SPianoRollSettings& Settings() const { return mSettings; }
    // The flags read after creation; rows, steps and roles stay as built.
    SPianoRollSettings& EditableSettings() { return mSettings; }
    int Rows() const { return static_cast<int>(mSettings.rows); }
    int Steps() const { return static_cast<int>(mSettings.steps); }

    // The start of the note covering a position (a step or a half step) of a
    // row, -1 when none covers it.
    int NoteStartAt(int row, float position) const;
    // Notes starting at that step across all rows, one cell left out.
    int NotesStartingAt(int step, int skipRow = -1) const;

    void SetSize(float width, float height);
    // The cell under a point: (-1, -1) left of or above the grid, the last
    // row or step for a point at or past the far edge.
    int RowAt(float y) const;
    int StepAt(float x) const;
    // The half-step position under x, -1 left of the grid.
    float HalfStepAt(float x) const;

    void ClearEdit();
    void UpdateHoverZone(float x, float y, bool shift);
    void Press(float x, float y);
    SDragResult Drag(float x, float y, float pressX, float pressY, bool left, bool popup);
    // Returns whether the grids changed enough to repaint.
    bool Release(bool left, bool popup, bool alt);

    // Length -> columns x v on the target cell; false without one.
    bool SetTargetLength(float v);
    // Parameter v on the target cell of that grid; false without one.
    bool SetTargetParam(int which, float v);
    bool SetRowParam1(int row, float v);
    // The cell the interface hears about: the edited note with its offsets.
    void ReportedCell(int& row, int& step) const;
    // The target of the edit slots: the selected cell, else the hovered one.
    bool TargetCell(int& row, int& step) const;
    // Note lengths that do not read (not a number) start no note, and none
    // reaches past the row's end: a block from outside may hold anything.
    void SanitiseNotes();
    // Polyrhythm off: every row takes the longest length.
    void EqualiseTrackLengths();

    SequencerGrid notes;
    SequencerGrid param1;
    SequencerGrid param2;
    std::vector<float> trackLengths;
    std::vector<float> currentStep;
    std::vector<float> inStep;
    bool running = false;
    bool on = true;
    bool polyrhythm = false;
    EditedNote edit;

    // "C-2" .. "G8"; empty outside 0..127.
    static std::string NoteName(int index);
    // Keys 1, 3, 6, 8 and 10 of the octave pattern, row 0 being B.
    static bool IsBlackKeyRow(int row, int offset);

private:
    void ClearCell(int row, int step, bool note);
    void FollowNote(int row, int step);
    void Erase(int row, float position);
    bool ReleaseMove(bool alt);
    bool ReleaseResizeEnd();
    bool ReleaseResizeStart();
    void EditParam(SequencerGrid& grid, float& base, float sensitivity, float y, float pressY);

    SPianoRollSettings mSettings;
    float mWidth = 0.0f;
    float mHeight = 0.0f;
};

}  // namespace Quarvin::JuceQuarvinLib::Special
