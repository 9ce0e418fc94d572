#pragma once
// The step sequencer's rules apart from its component: how the engine's
// length and position values read as steps, which step a point is over,
// what the line tool writes, and the colours of the step columns.

#include <cstdint>
#include <utility>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Special
{

// The drawing tools; kPassThrough hands a popup press to the step slider.
enum class StepTool : int
{
    kDraw = 0,
    kLine = 1,
    kErase = 2,
    kPassThrough = 3,
};

namespace StepSequencerModel
{

// The value of a step the erase tool and "EraseAll" leave.
inline constexpr float kErasedValue = 0.5f;
// Step columns change shade every four steps.
inline constexpr int kStepsPerGroup = 4;
inline constexpr float kGroupAlphaScale = 0.6f;
// The trail behind the playing step spans this many step widths.
inline constexpr int kTrailSteps = 5;

// min + (steps - min) * v to the nearest integer (halves away from 0),
// within min .. steps; a NaN length reads as 0.
int ActiveSteps(float lengthValue, int minStep, int steps);
// v * steps truncated, within 0 .. steps - 1.
int PlayingStep(float positionValue, int steps);

// The step whose column holds x, from the columns' left edges in step order:
// the last one whose left edge is at or left of x, never before step 0.
int StepAt(const std::vector<int>& leftEdges, int x);

// The value for a press height: (height - y) / height within 0..1.
float ValueAt(int y, int height);

// What the line tool writes between (a, va) and (b, vb): every step from
// the lower to the higher index on the straight line.
std::vector<std::pair<int, float>> LineValues(int a, float va, int b, float vb);

// The alpha of a step column's background: every second group of four is
// dimmed unless the columns are uniform.
uint8_t ColumnAlpha(uint8_t alpha, int step, bool uniform);

// Where the trail starts, left of the playing step's right edge.
int TrailStart(int rightEdge, int stepWidth, int playingStep);

}  // namespace StepSequencerModel

}  // namespace Quarvin::JuceQuarvinLib::Special
