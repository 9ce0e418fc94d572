#pragma once
// The arithmetic of the curve views: a curve of N values from -1 (bottom) to
// 1 (top), its step quantisation, the tracking trail's ages and gradient,
// and the shapes the curve editor's tools draw.

#include <cstdint>
#include <utility>
#include <vector>

namespace Quarvin::JuceQuarvinLib::CurveMath
{

// Steps of a quantisation index: 0 off, then 16, 12, 8, 6, 4, 3, 2.
int QuantizeSteps(int index);
// The index whose value is drawn at i: steps are fractions of 48 indices,
// whatever N is. Clamped to 0 .. count - 1.
int QuantizedIndex(int i, int steps, int count);
// Pixel row of a value in a height h.
int ValueY(float value, int height);
// Normalised -1 .. 1 to a curve index.
int IndexOf(float nx, float halfRange);
// A value from outside (NaN, out of range) brought into -1 .. 1.
float SanitizeValue(float value);

struct TrackingState
{
    std::vector<int> ages;  // 0 just passed .. 100 faded
    int index = 0;
    int direction = 0;
};

// Moves the trail to the position of a tracking value (p + 100 forward,
// p - 100 backward, p alone when still).
void UpdateTracking(TrackingState& state, float value, float halfRange);

struct GradientStop
{
    float position;
    uint8_t alpha;
};
// Stops of the curve's stroke along x, from the trail's ages.
std::vector<GradientStop> TrackingStops(const TrackingState& state);
uint8_t AgeAlpha(int age);

// The shape tools: fill work[i0 .. i1]; nothing when i1 <= i0 or out of range.
void DrawLine(std::vector<float>& values, float x0, float y0, float x1, float y1, float halfRange);
void DrawExponential(std::vector<float>& work, int i0, int i1, float amplitude, float curvature);
void DrawSine(std::vector<float>& work, int i0, int i1, float amplitude);
// Adds noise to the curve's values; the state runs on across calls.
void DrawRandom(std::vector<float>& work, const std::vector<float>& curve, int i0, int i1, float amplitude,
                uint32_t& state);
void DrawSquare(std::vector<float>& work, int i0, int i1, float amplitude);

// Whole curves, for undo and redo; the top of the undo stack is the current one.
class CurveHistory
{
public:
    // False when the curve equals the current one.
    bool Record(const std::vector<float>& curve);
    // The curve to restore, or false when there is nothing to undo / redo.
    bool Undo(std::vector<float>& curve);
    bool Redo(std::vector<float>& curve);
    std::size_t UndoDepth() const { return mUndo.size(); }
    std::size_t RedoDepth() const { return mRedo.size(); }

private:
    std::vector<std::vector<float>> mUndo;
    std::vector<std::vector<float>> mRedo;
};

}  // namespace Quarvin::JuceQuarvinLib::CurveMath
