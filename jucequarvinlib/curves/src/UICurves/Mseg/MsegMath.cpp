/*
 * Pure arithmetic on the values passed in, with no state kept between calls. Segment levels are
 * evaluated from a bend that a drag changes exponentially, and polylines are cut to a horizontal
 * window. Several functions sort out non-finite input before a cast or a clamp would see it.
 */
#include "UICurves/Mseg/MsegMath.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib::MsegMath
{

float BendFromCurve(float curve, float maxTension)
{
    return curve * 2.0f * maxTension - maxTension;
}

float CurveFromBend(float bend, float maxTension)
{
    return maxTension == 0.0f ? 0.0f : (maxTension + bend) / (2.0f * maxTension);
}

float SegmentLevel(float x, float x0, float y0, float x1, float y1, float bend)
{
    if (x1 == x0)
        return (y0 + y1) * 0.5f;
    if (bend == 0.0f)
        return y0 + (y1 - y0) * (x - x0) / (x1 - x0);
    if (bend >= kStepBend)
        return y0;
    if (bend <= -kStepBend)
        return y1;
    // Dividing by expm1(bend) makes the curve run exactly from y0 to y1. At bend -5, halfway
    // along, the ratio is 0.918 / 0.993, so 92% of the change is already done. A positive bend is
    // mirrored because expm1 overflows a float above about 88.
    if (bend < 0.0f)
        return y0 + (y1 - y0) * std::expm1(bend * (x - x0) / (x1 - x0)) / std::expm1(bend);
    // The same curve seen from its end keeps the exponent negative.
    return y1 + (y0 - y1) * std::expm1(-bend * (x1 - x) / (x1 - x0)) / std::expm1(-bend);
}

float DraggedBend(float bend, float change, float maxTension)
{
    // Scales 1 + |bend|: from bend 1, a change of 0.693 halves 2 to 1 and gives 0; from bend -1
    // the same change doubles 2 to 4 and gives -3.
    const float next = bend >= 0.0f ? std::expm1(std::log1p(bend) - change) : -std::expm1(std::log1p(-bend) + change);
    if (!std::isfinite(next))
        return bend;
    return std::clamp(next, -maxTension, maxTension);
}

float SnapCell(float pixel, int gridSize, float size, float magnetism)
{
    float c = pixel * static_cast<float>(gridSize) / size;
    const float r = std::round(c);
    if (std::abs(r - c) < magnetism)
        c = r;
    return c;
}

int GridColumnsFromSlot(double x)
{
    static constexpr int kColumns[] = {128, 64, 32};
    const double scaled = static_cast<double>(static_cast<float>(x)) * 3.0;
    // Casting a non-finite value to int is undefined, so it is handled here; NaN fails the
    // comparison and takes 128 columns.
    if (!std::isfinite(scaled))
        return kColumns[scaled > 0.0 ? 2 : 0];
    // 0.5 scales to 1.5 and truncates to index 1, 64 columns; the cap of 2 keeps 1.0 inside the
    // array.
    const int index = static_cast<int>(std::clamp(scaled, 0.0, 2.0));
    return kColumns[index];
}

float IndexToValue(int index, int count)
{
    return count <= 1 ? 0.0f : static_cast<float>(index) / static_cast<float>(count - 1);
}

float DisplayLevel(float y, float height, float levelScale)
{
    return (y - height / 2.0f) * levelScale + height / 2.0f;
}

int GridLineAlpha(int baseAlpha, int k, int count)
{
    const double factor = k != count && k % 4 == 0 ? 2.8 : 1.0;
    return static_cast<int>(std::min(255L, std::lround(baseAlpha * factor)));
}

float Unit(float value)
{
    return std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
}

std::vector<CurvePoint> CutPolyline(const std::vector<CurvePoint>& points, float left, float right)
{
    std::vector<CurvePoint> cut;
    if (!(left < right))
        return cut;
    const auto inside = [&](const CurvePoint& p) { return p.x >= left && p.x <= right; };
    const auto crossing = [](const CurvePoint& a, const CurvePoint& b, float x) {
        const float t = (x - a.x) / (b.x - a.x);
        return CurvePoint{x, a.y + t * (b.y - a.y)};
    };
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        const CurvePoint& p = points[i];
        if (i > 0)
        {
            const CurvePoint& q = points[i - 1];
            // Entering or leaving through an edge, in the order met along q -> p.
            const float lo = std::min(q.x, p.x);
            const float hi = std::max(q.x, p.x);
            std::vector<float> edges;
            // The strict comparisons leave a point lying on an edge to inside(), so it is not
            // added twice, and they guarantee q.x != p.x for the division in crossing().
            if (lo < left && hi > left)
                edges.push_back(left);
            if (lo < right && hi > right)
                edges.push_back(right);
            if (q.x > p.x)
                std::reverse(edges.begin(), edges.end());
            for (const float x : edges)
                cut.push_back(crossing(q, p, x));
        }
        if (inside(p))
            cut.push_back(p);
    }
    return cut;
}

}  // namespace Quarvin::JuceQuarvinLib::MsegMath
