#pragma once
// The waveform of a sample reduced to the pixels of a view: a polyline while
// a pixel shows at most one sample, else the smallest and largest value of
// each pixel column. Values are clamped to -1..1 and negated (y grows down).
// No component here, so the geometry is tested without a window.

#include <cstddef>
#include <utility>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Samples
{

struct SWaveformOutput
{
    bool pointList = false;
    std::vector<std::pair<float, float>> points;
    std::vector<float> top;     // per column: -largest
    std::vector<float> bottom;  // per column: -smallest

    bool IsEmpty() const { return pointList ? points.empty() : top.empty(); }
};

// The visible window is [zoomStart, zoomEnd) as fractions of length.
void ComputeWaveform(const float* samples, std::size_t count, double length, double zoomStart, double zoomEnd,
                     int width, SWaveformOutput& out);

// One 33 ms step of the fade-in after a load; progress starts at -0.1.
// Returns the new alpha; done is set on the last step (alpha 1).
float FadeStep(float& progress, bool& done);

// Vertices in pixels for a view of that height, fade alpha included: the
// waveform's line strip, and the glow as pairs (position, alpha factor 0..1
// of the glow's peak) drawn as quads (point list) or vertical lines.
struct SWaveformGeometry
{
    float mid = 0.0f;
    float amplitude = 0.0f;
    float glow = 0.0f;
    std::vector<std::pair<float, float>> strip;
};
SWaveformGeometry MakeWaveformGeometry(const SWaveformOutput& out, int height, float fadeAlpha);

}  // namespace Quarvin::JuceQuarvinLib::Samples
