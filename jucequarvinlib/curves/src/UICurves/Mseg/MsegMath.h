#pragma once
// The arithmetic of the multi-segment envelope editors, apart from any
// component: segment shapes, bends, snapping and the index encodings.

#include <cstdint>
#include <vector>

namespace Quarvin::JuceQuarvinLib::MsegMath
{

// Bends at or beyond this magnitude draw a step.
constexpr float kStepBend = 1000.0f;
// Under this magnitude a segment is drawn straight.
constexpr float kFlatBend = 0.0001f;

// A stored curve (0..1, 0.5 straight) as a bend in [-maxTension, maxTension], and back.
float BendFromCurve(float curve, float maxTension);
float CurveFromBend(float bend, float maxTension);

// The level at x of the segment from (x0, y0) to (x1, y1) bent by b: positive
// bends change late, negative bends early. Equal ends give the middle level.
float SegmentLevel(float x, float x0, float y0, float x1, float y1, float bend);

// The bend after a handle drag of change (drag pixels over the divisor).
float DraggedBend(float bend, float change, float maxTension);

// Snapping to a grid of gridSize cells over size pixels: the cell coordinate
// of pixel, moved onto the nearest line when within magnetism cells.
// Callers check gridSize > 0 and size > 0.
float SnapCell(float pixel, int gridSize, float size, float magnetism);

// "SetGridSize": 128, 64 or 32 columns from a value in 0..1.
int GridColumnsFromSlot(double x);

// A point index as a discrete parameter value over count indices (0 for one index).
float IndexToValue(int index, int count);

// A level shown around the vertical centre with a display scale.
float DisplayLevel(float y, float height, float levelScale);

// Alpha of grid line k of count: every fourth line is stronger, the last not.
int GridLineAlpha(int baseAlpha, int k, int count);

// Finite values in 0..1; NaN becomes 0.
float Unit(float value);

// One point of a drawn curve.
struct CurvePoint
{
    float x = 0.0f;
    float y = 0.0f;
    bool operator==(const CurvePoint&) const = default;
};

// The part of a polyline between left and right (left < right): points
// outside are dropped and the crossings of the two edges interpolated
// linearly. Empty when no part of it lies between them.
std::vector<CurvePoint> CutPolyline(const std::vector<CurvePoint>& points, float left, float right);

}  // namespace Quarvin::JuceQuarvinLib::MsegMath
