#pragma once
// Positions of the start, end and loop markers of a sample as fractions of
// its length, and the rules that keep them in order with a shortest loop m:
// an outside value (preset, host, slot) and a mouse drag push differently.

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Samples
{

enum class EMarker : int
{
    kStart = 0,
    kEnd = 1,
    kLoopStart = 2,
    kLoopEnd = 3,
    kNone = 4,
};

struct SMarkerMove
{
    EMarker marker;
    float position;
};

struct SMarkerPositions
{
    std::array<float, 4> at{0.0f, 1.0f, 0.0f, 1.0f};
    float& operator[](EMarker m) { return at[std::size_t(m)]; }
    float operator[](EMarker m) const { return at[std::size_t(m)]; }
};

struct SDragResult
{
    // Pushed markers first, the dragged one last.
    std::vector<SMarkerMove> moves;
    // A start or end drag pushed a loop marker.
    bool pushedLoop = false;
};

// Clamps to 0..1; NaN gives 0.
float ClampPosition(float value);

// A value for one marker from outside: returns the moves in the order they
// apply (pushed markers first, the marker itself last). NaN counts as 0.
std::vector<SMarkerMove> ApplyOutsideChange(const SMarkerPositions& positions, EMarker marker, float value,
                                            float minLoop);

// A drag of one marker to v (already clamped to 0..1).
SDragResult ApplyDrag(const SMarkerPositions& positions, EMarker marker, float v, float minLoop,
                      bool preserveLoopSize, float savedLoopLength);

// Shortest loop as a fraction of the sample: from frames, or from
// milliseconds at a sample rate.
float MinLoopFromFrames(int frames, float minLoopFrames);
float MinLoopFromMs(double frames, double sampleRate, float minLoopMs);

struct STriangle
{
    std::array<std::pair<float, float>, 3> p;
    bool Contains(float x, float y) const;
};

struct SMarkerView
{
    float zoomStart = 0.0f;
    float zoomWidth = 1.0f;
    float drawingWidth = 0.0f;
    float margin = 0.0f;
    float height = 0.0f;
    float ratio = 0.15f;
    bool fullLoopHandles = false;

    float X(float position) const;
    // The position under a pixel, not clamped.
    float PositionAt(float x) const;
};

STriangle MarkerShape(const SMarkerView& view, EMarker marker, float position);

// The handle triangles of each marker, in marker order (one each unless an
// overlay shapes its handles otherwise).
using SMarkerShapes = std::array<std::vector<STriangle>, 4>;
SMarkerShapes MarkerShapes(const SMarkerView& view, const SMarkerPositions& positions);

// The marker under the mouse (kNone when none), over the given handles or
// the ones the view gives.
EMarker HitTest(const SMarkerView& view, const SMarkerPositions& positions, const SMarkerShapes& shapes, float x,
                float y);
EMarker HitTest(const SMarkerView& view, const SMarkerPositions& positions, float x, float y);

}  // namespace Quarvin::JuceQuarvinLib::Samples
