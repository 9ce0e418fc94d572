/*
 * Turns plain rectangles into what the overlay draws: bright zones, the dark rest and outline
 * polylines. Compute is the entry point and runs the stages in order: bound and inset each
 * rectangle, shift the free ones by the scroll offset, trace the outline, then subtract the zones
 * from the full area. ToOutlinePath groups rectangles into islands and walks round each with
 * TraceStep, and Flatten rounds and samples the result. Sums are done in 64 bits or double and
 * clamped, so extreme coordinates do not overflow an int.
 */
#include "Tutorials/Focus/TutoFocusGeometry.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <limits>

namespace Quarvin::JuceQuarvinLib::Tutorials::FocusGeometry
{
namespace
{

using Rect = juce::Rectangle<int>;
using Point = juce::Point<int>;

bool Touches(const Rect& r, const Rect& p)
{
    return r.getRight() == p.getX() || r.getX() == p.getRight() || p.getY() == r.getBottom() ||
           p.getBottom() == r.getY();
}

// The corner at which a side ends when walked clockwise with y growing downwards. Direction 0 runs
// right along the top, 1 down the right side, 2 left along the bottom and 3 up the left side.
Point Corner(const Rect& r, int direction)
{
    switch (direction)
    {
        case 0: return {r.getRight(), r.getY()};
        case 1: return {r.getRight(), r.getBottom()};
        case 2: return {r.getX(), r.getBottom()};
        default: return {r.getX(), r.getY()};
    }
}

// One step along the island's boundary from c on R in direction d.
void TraceStep(const std::vector<Rect>& island, Rect& r, Point& c, int& d)
{
    const int x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    // Without a neighbour in the way the walk runs to the end of this side and turns clockwise,
    // for example from 3 (up) to 0 (right).
    Point target = Corner(r, d);
    Rect next = r;
    int nextDirection = (d + 1) % 4;
    // A neighbour is accepted if it meets the side between c and the current target, and then
    // pulls the target closer. The one nearest to c therefore wins whatever the order in the
    // island.
    for (const auto& p : island)
    {
        // Compared by value, so further copies of the current rectangle are skipped too.
        if (p == r)
            continue;
        switch (d)
        {
            // Take R at (0, 0) sized 10 by 10 and a neighbour whose left edge is at x 10. If its
            // top is at y -5, the walk turns up its left side (3); if its top is also at y 0, it
            // goes on right along it (0).
            case 0:
                if (x <= p.getX() && p.getX() <= x + w && p.getY() <= y && y <= p.getBottom() && c.x <= p.getX() &&
                    p.getX() <= target.x)
                {
                    target = {p.getX(), y};
                    next = p;
                    nextDirection = y > p.getY() ? 3 : 0;
                }
                break;
            // A neighbour sticking out to the right sends the walk right along its top edge; one
            // flush with R's right side lets it continue down.
            case 1:
                if (p.getX() <= x + w && x + w <= p.getRight() && y <= p.getY() && p.getY() <= y + h &&
                    c.y <= p.getY() && p.getY() <= target.y)
                {
                    target = {x + w, p.getY()};
                    next = p;
                    nextDirection = x + w >= p.getRight() ? 1 : 0;
                }
                break;
            // A neighbour reaching lower than R sends the walk down its right side; one with the
            // same bottom lets it continue left.
            case 2:
                if (p.getY() <= y + h && y + h <= p.getBottom() && x <= p.getRight() && p.getRight() <= x + w &&
                    target.x <= p.getRight() && p.getRight() <= c.x)
                {
                    target = {p.getRight(), y + h};
                    next = p;
                    nextDirection = y + h < p.getBottom() ? 1 : 2;
                }
                break;
            // A neighbour sticking out to the left sends the walk left along its bottom edge; one
            // flush with R's left side lets it continue up.
            default:
                if (p.getX() <= x && x <= p.getRight() && y <= p.getBottom() && p.getBottom() <= y + h &&
                    target.y <= p.getBottom() && p.getBottom() <= c.y)
                {
                    target = {x, p.getBottom()};
                    next = p;
                    nextDirection = p.getX() < x ? 2 : 3;
                }
                break;
        }
    }
    // Written back after the loop, because every comparison above needs the old position.
    c = target;
    r = next;
    d = nextDirection;
}

// Converting a NaN or an out-of-range double to int is undefined, and std::clamp would pass a NaN
// through, hence the separate test.
int Saturate(double value)
{
    constexpr double low = std::numeric_limits<int>::min();
    constexpr double high = std::numeric_limits<int>::max();
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::clamp(value, low, high));
}

int SaturateWide(int64_t value)
{
    return static_cast<int>(std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

// Clamps the edges rather than the size, so the part inside the range keeps its place. With x =
// 2^24 - 10 and width 100 the right edge stops at 2^24 and the width becomes 10. A rectangle
// wholly outside, or one of negative size, ends up with size 0.
Rect Bounded(Rect r)
{
    constexpr int64_t far = int64_t{1} << 24;
    // Summed wide: the right edge of a far rectangle is no int.
    const int64_t left = std::clamp<int64_t>(r.getX(), -far, far);
    const int64_t top = std::clamp<int64_t>(r.getY(), -far, far);
    const int64_t right = std::clamp<int64_t>(int64_t{r.getX()} + r.getWidth(), -far, far);
    const int64_t bottom = std::clamp<int64_t>(int64_t{r.getY()} + r.getHeight(), -far, far);
    return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(std::max<int64_t>(right - left, 0)),
            static_cast<int>(std::max<int64_t>(bottom - top, 0))};
}

Rect Inset(Rect r, int width, int height)
{
    const int64_t x = r.getX(), y = r.getY();
    // A left edge below 4 moves to 4 and the width shrinks by the same amount, which keeps the
    // right edge in place. For an 800 pixel wide overlay, x 0 and width 800 become x 4 and width
    // 796; the test below then takes off 4 more, so the zone ends at 796.
    const int64_t dx = x < 5 ? 4 - x : 0;
    const int64_t dy = y < 5 ? 4 - y : 0;
    const int64_t w1 = r.getWidth() - dx;
    const int64_t h1 = r.getHeight() - dy;
    const int64_t w2 = x + w1 < int64_t{width} - 4 ? w1 : w1 - 4;
    const int64_t h2 = y + h1 < int64_t{height} - 4 ? h1 : h1 - 4;
    return {SaturateWide(x + dx), SaturateWide(y + dy), SaturateWide(w2), SaturateWide(h2)};
}

// Works in three passes: group rectangles by contact, merge groups that meet, then trace one
// closed sub-path per remaining group.
juce::Path ToOutlinePath(const juce::RectangleList<int>& rects)
{
    std::vector<std::vector<Rect>> islands;
    for (const auto& r : rects)
    {
        bool joined = false;
        for (auto& island : islands)
            if (std::any_of(island.begin(), island.end(), [&](const Rect& p) { return Touches(r, p); }))
            {
                // There is no break: a rectangle touching several groups is added to each of them,
                // which lets the pass below recognise that they belong together.
                island.push_back(r);
                joined = true;
            }
        if (!joined)
            islands.push_back({r});
    }
    for (std::size_t i = 0; i < islands.size(); ++i)
        for (std::size_t j = i + 1; j < islands.size(); ++j)
        {
            if (islands[i].empty())
                continue;
            // Growing p by one pixel makes rectangles that merely share an edge or a corner count,
            // since intersects alone wants a real overlap.
            const bool overlap = std::any_of(islands[i].begin(), islands[i].end(), [&](const Rect& s) {
                return s.getWidth() > 0 && s.getHeight() > 0 &&
                       std::any_of(islands[j].begin(), islands[j].end(),
                                   [&](const Rect& p) { return s.intersects(p.expanded(1)); });
            });
            if (!overlap)
                continue;
            islands[i].insert(islands[i].end(), islands[j].begin(), islands[j].end());
            // Emptied rather than erased, so the indexes of both loops stay valid; empty islands
            // are skipped here and while tracing.
            islands[j].clear();
        }
    juce::Path path;
    for (const auto& island : islands)
    {
        if (island.empty())
            continue;
        // Nothing in the island lies further left, so this rectangle's left side is part of the
        // outer boundary and the walk can start there, going up.
        Rect r = *std::min_element(island.begin(), island.end(),
                                   [](const Rect& a, const Rect& b) { return a.getX() < b.getX(); });
        const Point start{r.getX(), r.getBottom()};
        Point c = start;
        int d = 3;
        path.startNewSubPath(start.toFloat());
        // Bounded: a boundary has at most four turns per rectangle.
        const std::size_t limit = 8 * island.size() * island.size() + 16;
        for (std::size_t step = 0; step < limit; ++step)
        {
            TraceStep(island, r, c, d);
            // Back at the start, closeSubPath draws the last side. A single rectangle thus gets
            // three lines, to its top left, top right and bottom right corners, plus the closing
            // one.
            if (c == start)
                break;
            path.lineTo(c.toFloat());
        }
        path.closeSubPath();
    }
    return path;
}

std::vector<Polyline> Flatten(const juce::Path& outline)
{
    std::vector<Polyline> polylines;
    const juce::Path rounded = outline.createPathWithRoundedCorners(5.0f);
    juce::PathFlatteningIterator it(rounded, juce::AffineTransform(), 0.6f);
    while (it.next())
    {
        // The segment's index within its sub-path: 0 starts a new one.
        if (it.subPathIndex == 0 || polylines.empty())
            polylines.emplace_back();
        // Each segment adds just its start point, as its end is the start of the next. The closing
        // segment has no successor and adds its end as well, which brings the polyline back to
        // where it began.
        polylines.back().emplace_back(it.x1, it.y1);
        if (it.closesSubPath)
            polylines.back().emplace_back(it.x2, it.y2);
    }
    return polylines;
}

// Rounds the edges outwards instead of scaling the width alone. With factor 1.5, x 11 and width 5
// span 16.5 to 24, which gives x 16 and width 8.
Rect Rescale(Rect r, double factor)
{
    const double left = std::floor(r.getX() * factor);
    const double top = std::floor(r.getY() * factor);
    const double right = std::ceil(r.getX() * factor + r.getWidth() * factor);
    const double bottom = std::ceil(r.getY() * factor + r.getHeight() * factor);
    const int l = Saturate(left), t = Saturate(top);
    return {l, t, Saturate(right - left), Saturate(bottom - top)};
}

// Position and size are truncated separately, towards zero: at scale 1.25, x 10 becomes 12 and
// width 5 becomes 6.
Rect Scaled(int x, int y, int w, int h, float scale)
{
    const auto scaled = [scale](int v) { return Saturate(std::trunc(static_cast<double>(v) * scale)); };
    return Bounded({scaled(x), scaled(y), scaled(w), scaled(h)});
}

Shape Compute(const Input& input)
{
    Shape shape;
    // Empty input is dropped before Inset. A very thin rectangle can still shrink to nothing
    // there, and RectangleList::add ignores it.
    for (const auto& r : input.components)
        if (r.getWidth() > 0 && r.getHeight() > 0)
            shape.zones.add(Inset(Bounded(r), input.width, input.height));
    // Inset comes before the scroll shift, so the margin is applied to the unscrolled position and
    // a zone keeps its size while it scrolls. The outer Bounded brings the shifted rectangle back
    // into range.
    for (const auto& r : input.zoneRects)
        if (r.getWidth() > 0 && r.getHeight() > 0)
            shape.zones.add(Bounded(Inset(Bounded(r), input.width, input.height).translated(0, -input.scroll)));
    shape.zones.consolidate();
    shape.outline = Flatten(ToOutlinePath(shape.zones));
    // Added after the outline has been traced and before the dark area is cut: the panel stays
    // bright and lets clicks through but gets no glow.
    if (input.sidePanel)
        shape.zones.add(*input.sidePanel);
    // An overlay without area leaves dark empty, and the loop below ends at once.
    if (input.width > 0 && input.height > 0)
        shape.dark.add(Rect(0, 0, input.width, input.height));
    for (const auto& r : shape.zones)
    {
        if (shape.dark.isEmpty())
            break;
        shape.dark.subtract(r);
    }
    return shape;
}

}  // namespace Quarvin::JuceQuarvinLib::Tutorials::FocusGeometry
