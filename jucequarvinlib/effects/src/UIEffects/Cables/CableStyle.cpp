/*
 * Animates a cable and paints it as strokes laid over each other along one path. Step advances the
 * particle chain and the component's alpha, while UpdateIfMoved copies the particles into the
 * drawn points once they have moved enough. Painting uses only the path and colour ramp stored by
 * then, so a step alone does not change the drawn shape.
 */
#include "UIEffects/Cables/CableStyle.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace Quarvin::JuceQuarvinLib::Effects
{

namespace
{
// The rectangle a segment paints, widened by the thickness, relative to origin.
juce::Rectangle<int> SegmentArea(IntPoint a, IntPoint b, juce::Point<int> origin, int thickness)
{
    // With a (10, 20), b (40, 25), origin (0, 10) and thickness 5 this gives x 5, y 5, width 40,
    // height 15.
    return {std::min(a.x, b.x) - origin.x - thickness, std::min(a.y, b.y) - origin.y - thickness,
            std::abs(b.x - a.x) + 2 * thickness, std::abs(b.y - a.y) + 2 * thickness};
}

void Join(juce::Rectangle<int>& area, juce::Rectangle<int> more)
{
    if (more.getWidth() <= 0 || more.getHeight() <= 0)
        return;
    // An empty area is replaced, not united, because its corner at 0, 0 would stretch the result.
    area = area.isEmpty() ? more : area.getUnion(more);
}

juce::Rectangle<int> SegmentsArea(const std::vector<IntPoint>& points, juce::Point<int> origin, int thickness)
{
    juce::Rectangle<int> area;
    for (std::size_t i = 1; i < points.size(); ++i)
        Join(area, SegmentArea(points[i - 1], points[i], origin, thickness));
    return area;
}
}  // namespace

CableStyle::CableStyle(const std::string& name, int thickness, std::size_t pointCount)
    : SmartComponent(name), mThickness(thickness), mPoints(pointCount)
{
    // Clicks go through the cable to the sockets and knobs below it.
    setInterceptsMouseClicks(false, false);
}

void CableStyle::SetColour(juce::Colour colour)
{
    mRamp = CableRamp(colour.getARGB());
}

// Compares with the points last drawn, not the previous tick, so slow drift adds up until it
// counts.
bool CableStyle::HasMoved(const CableChain& chain) const
{
    return chain.HasMoved(mPoints);
}

void CableStyle::UpdatePath(const CableChain& chain)
{
    const juce::Rectangle<int> before = getBounds();
    // Must be measured before mPoints is overwritten, or the strip the cable leaves would be lost.
    juce::Rectangle<int> dirty = SegmentsArea(mPoints, before.getPosition(), mThickness);
    mPoints = chain.Rounded();
    if (mPoints.empty())
        return;
    int minX = INT_MAX, minY = INT_MAX, maxX = 0, maxY = 0;
    for (const IntPoint& p : mPoints)
    {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    const int64_t X = before.getX(), Y = before.getY(), W = before.getWidth(), H = before.getHeight();
    const bool fits = std::llabs(minX - X) <= 5 && std::llabs(minY - Y) <= 5 && std::llabs(maxX - X - W) <= 5 &&
                      std::llabs(maxY - Y - H) <= 5;
    if (!fits)
    {
        // In 64 bits: points far apart must not wrap the size around.
        const auto edge = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN / 2, INT_MAX / 2)); };
        // Leaves 10 pixels around the points: x from 100 to 180 gives left 90 and width 100.
        setBounds(edge(int64_t{minX} - 10), edge(int64_t{minY} - 10),
                  edge(std::max<int64_t>(int64_t{maxX} - minX + 20, 0)),
                  edge(std::max<int64_t>(int64_t{maxY} - minY + 20, 0)));
    }
    // Read again because setBounds may have moved the component, and the path is in local
    // coordinates.
    const juce::Point<int> origin = getPosition();
    mPath.clear();
    mPath.setUsingNonZeroWinding(true);
    mPath.startNewSubPath(static_cast<float>(mPoints.front().x - origin.x),
                          static_cast<float>(mPoints.front().y - origin.y));
    for (std::size_t i = 1; i < mPoints.size(); ++i)
        mPath.lineTo(static_cast<float>(mPoints[i].x - origin.x), static_cast<float>(mPoints[i].y - origin.y));
    Join(dirty, SegmentsArea(mPoints, origin, mThickness));
    // The path is already current here, so a hidden cable needs no repaint request.
    if (!isVisible())
        return;
    const juce::Rectangle<int> clipped = dirty.getIntersection(getLocalBounds());
    if (clipped.getWidth() > 0 && clipped.getHeight() > 0)
        repaint(clipped);
}

void CableStyle::PaintSmartComponent(juce::Graphics& g)
{
    if (mPath.isEmpty())
        return;
    for (const CablePass& pass : CablePasses(mThickness))
    {
        // The clamp keeps the pass's index inside the 256 ramp entries.
        juce::Colour colour(mRamp[static_cast<std::size_t>(std::clamp(pass.rampIndex, 0, 255))]);
        if (pass.halfAlpha)
            colour = colour.withAlpha(static_cast<juce::uint8>(0x80));
        g.setColour(colour);
        g.strokePath(mPath, juce::PathStrokeType(pass.width, juce::PathStrokeType::beveled,
                                                 juce::PathStrokeType::rounded));
    }
}

CableSimulation::CableSimulation(const std::string& name, const Physics* physics, double x1, double y1, double x2,
                                 double y2)
    : mStyle(name, 5, CableChain::kParticles), mChain(physics)
{
    // Places the chain only; the path stays empty until the first UpdatePath.
    Reset(x1, y1, x2, y2);
}

void CableSimulation::Step(int32_t nowMs)
{
    // The chain derives the next alpha from the component's current one, so the component holds
    // the fade state.
    const float before = mStyle.getAlpha();
    const float after = mChain.Step(nowMs, before);
    if (after != before)
        mStyle.setAlpha(after);
}

void CableSimulation::UpdateIfMoved()
{
    if (mStyle.HasMoved(mChain))
        mStyle.UpdatePath(mChain);
}

}  // namespace Quarvin::JuceQuarvinLib::Effects
