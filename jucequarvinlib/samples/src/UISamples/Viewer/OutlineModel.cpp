/*
 * Turns a window of samples into a closed polygon with two points per pixel column. With one frame
 * or more per column, a column spans the lowest and highest sample in it; with fewer, it takes one
 * interpolated value. Both ways end in the same helper, which places the points and keeps the
 * minimum thickness.
 */
#include "UISamples/Viewer/OutlineModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quarvin::JuceQuarvinLib::Samples
{

// Evaluated by Horner's rule. It gives s0 at t = 0 and s1 at t = 1, with the slopes (s1 - sm1) / 2
// and (s2 - s0) / 2 there, so neighbouring pieces join smoothly. The samples 0, 0, 1, 0 give
// 0.5625 at t = 0.5.
float InterpolateQuintic(float sm1, float s0, float s1, float s2, float t)
{
    const float d1 = s1 - s0;
    const float d2 = s2 - sm1;
    const float c1 = (s1 - sm1) / 2.0f;
    const float c2 = (sm1 + s1) / 2.0f - s0;
    const float c3 = 4.5f * d1 - 1.5f * d2;
    const float c4 = 2.5f * d2 - 7.5f * d1;
    const float c5 = sm1 - s2 + 3.0f * d1;
    return s0 + t * (c1 + t * (c2 + t * (c3 + t * (c4 + t * c5))));
}

Outline ComputeOutline(const float* samples, std::size_t frames, double zoomStart, double zoomEnd,
                       const SOutlineArea& area)
{
    Outline outline;
    const double n = double(frames);
    const double visible = (zoomEnd - zoomStart) * n;
    // The negated comparisons also turn away values that are not numbers.
    if (samples == nullptr || frames == 0 || !(visible > 0.0) || !std::isfinite(visible) ||
        !(area.drawingWidth >= 1.0f) || !std::isfinite(zoomStart))
        return outline;
    const int columns = int(std::min(area.drawingWidth, 1.0e6f));
    const float half = area.drawingHeight / 2.0f;
    const float centre = area.height / 2.0f;
    const double perColumn = visible / double(area.drawingWidth);
    const double first = zoomStart * n;
    const float thickness = 4.0f * area.globalScale;
    outline.resize(std::size_t(columns) * 2);
    // With 4 columns, column 0 fills points 0 and 7 and column 3 fills 3 and 4, which closes the
    // shape. Thickness is added downwards: silence at height 100 and scale 1 runs from 50 to 46.
    const auto put = [&](int i, float hi, float lo) {
        const float x = area.horizontalMargin + float(i);
        const float upper = hi * half + centre;
        outline[std::size_t(i)] = {x, upper};
        outline[std::size_t(2 * columns - 1 - i)] = {x, std::min(upper - thickness, lo * half + centre)};
    };
    if (perColumn >= 1.0)
    {
        double a = std::max(0.0, std::trunc(first));
        for (int i = 0; i < columns; ++i)
        {
            // Multiplying anew for each column avoids a growing rounding error. 10 frames over 4
            // columns end at 2, 5, 7 and 10, so no frame is skipped or used twice.
            const double b = std::min(n, std::trunc(first + double(i + 1) * perColumn));
            float lo = std::numeric_limits<float>::max();
            float hi = -std::numeric_limits<float>::max();
            for (double k = a; k < b; k += 1.0)
            {
                const float v = samples[std::size_t(k)];
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
            // Past the end of the sample a column shows silence.
            if (hi < lo)
                hi = lo = 0.0f;
            put(i, hi, lo);
            // With a negative start b can lie below 0; a must not follow it, as it indexes the
            // samples.
            a = std::max(a, b);
        }
        return outline;
    }
    // Neighbours outside the sample read as silence, so the curve can run past both ends.
    const auto at = [&](double index) {
        return index >= 0.0 && index < n ? samples[std::size_t(index)] : 0.0f;
    };
    for (int k = 0; k < columns; ++k)
    {
        const double x = first + double(k) * perColumn;
        const double j = std::floor(x);
        const float t = float(x - j);
        const float y = InterpolateQuintic(at(j - 1.0), at(j), at(j + 1.0), at(j + 2.0), t);
        put(k, y, y);
    }
    return outline;
}

}  // namespace Quarvin::JuceQuarvinLib::Samples
