#pragma once
// The closed outline of one channel over the visible window: along the top
// from left to right, then back along the bottom. y grows upwards (the
// OpenGL projection of the viewer). Far zoomed in, the columns interpolate
// between samples with a quintic through four neighbours.

#include <cstddef>
#include <utility>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Samples
{

struct SOutlineArea
{
    float drawingWidth = 0.0f;
    float drawingHeight = 0.0f;
    float height = 0.0f;
    float horizontalMargin = 0.0f;
    // Each column is at least 4 x scale thick, so silence stays visible.
    float globalScale = 1.0f;
};

using Outline = std::vector<std::pair<float, float>>;

// Empty when the window is empty or the area has no width.
Outline ComputeOutline(const float* samples, std::size_t frames, double zoomStart, double zoomEnd,
                       const SOutlineArea& area);

// The quintic through s(-1)..s(2) at t in [0, 1).
float InterpolateQuintic(float sm1, float s0, float s1, float s2, float t);

}  // namespace Quarvin::JuceQuarvinLib::Samples
