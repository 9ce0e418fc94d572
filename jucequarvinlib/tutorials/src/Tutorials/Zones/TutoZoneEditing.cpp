/*
 * Decides which part of a zone the pointer touches and computes the rectangle a gesture leaves
 * behind. Find asks HandleAt about one zone after another, and the handle it returns is later
 * given to Moved; DrawnZone serves drags that grabbed nothing. Zones scroll with the content and
 * the pointer does not, so hit tests subtract the scroll offset and drawing adds it.
 */
#include "Tutorials/Zones/TutoZoneEditing.h"

#include <algorithm>
#include <cstdlib>

namespace Quarvin::JuceQuarvinLib::Tutorials::ZoneEditing
{
namespace
{

bool In(int v, int low, int high)
{
    return low <= v && v < high;
}

bool Holds(const juce::Rectangle<int>& z, Handle handle, juce::Point<int> p, int scroll)
{
    const int x = z.getX(), w = z.getWidth(), h = z.getHeight();
    const int y = z.getY() - scroll;
    switch (handle)
    {
        // Inside leaves out 5 pixels at top and bottom but none at the sides, so it overlaps the
        // side bands and the test order decides. With a height of 10 or less the range is empty
        // and only edges can be grabbed.
        case kInside: return In(p.x, x, x + w) && In(p.y, y + 5, y + std::max(h - 5, 5));
        // Edge bands reach 5 pixels to both sides: for x 100 and width 50 this is 145 to 154.
        case kRight: return In(p.x, x + w - 5, x + w + 5) && In(p.y, y, y + h);
        case kBottom: return In(p.x, x, x + w) && In(p.y, y + h - 5, y + h + 5);
        case kTop: return In(p.x, x, x + w) && In(p.y, y - 5, y + 5);
        case kLeft: return In(p.x, x - 5, x + 5) && In(p.y, y, y + h);
        default: return false;
    }
}

juce::Rectangle<int> FromEdges(int left, int top, int right, int bottom)
{
    return {std::min(left, right), std::min(top, bottom), std::abs(right - left), std::abs(bottom - top)};
}

}  // namespace

Handle HandleAt(const juce::Rectangle<int>& zone, juce::Point<int> pointer, int scroll, bool pressOrder)
{
    // The orders differ only in their last two entries, which matters where the bands cross: near
    // the top left corner a move reports kLeft and a press kTop.
    static constexpr Handle kMoveOrder[] = {kInside, kRight, kBottom, kLeft, kTop};
    static constexpr Handle kPressOrder[] = {kInside, kRight, kBottom, kTop, kLeft};
    for (const Handle handle : pressOrder ? kPressOrder : kMoveOrder)
        if (Holds(zone, handle, pointer, scroll))
            return handle;
    return kNone;
}

std::pair<Handle, int> Find(const juce::RectangleList<int>& zones, juce::Point<int> pointer, int scroll,
                            bool pressOrder)
{
    for (int i = 0; i < zones.getNumRectangles(); ++i)
        if (const Handle handle = HandleAt(zones.getRectangle(i), pointer, scroll, pressOrder); handle != kNone)
            return {handle, i};
    return {kNone, -1};
}

std::optional<juce::Rectangle<int>> DrawnZone(juce::Point<int> anchor, juce::Point<int> release, int scroll)
{
    // Only an identical point counts as a click. A straight horizontal or vertical drag still
    // yields a rectangle, though an empty one.
    if (anchor == release)
        return std::nullopt;
    // Any drag direction works: anchor (40, 90), release (10, 50) and scroll 200 give x 10, y 250,
    // width 30, height 40.
    return juce::Rectangle<int>(std::min(anchor.x, release.x), std::min(anchor.y, release.y) + scroll,
                                std::abs(anchor.x - release.x), std::abs(anchor.y - release.y));
}

juce::Rectangle<int> Moved(const juce::Rectangle<int>& z, Handle handle, int dx, int dy)
{
    const int left = z.getX(), top = z.getY(), right = z.getRight(), bottom = z.getBottom();
    switch (handle)
    {
        case kInside: return z.translated(dx, dy);
        case kRight: return FromEdges(left, top, right + dx, bottom);
        case kBottom: return FromEdges(left, top, right, bottom + dy);
        case kTop: return FromEdges(left, top + dy, right, bottom);
        case kLeft: return FromEdges(left + dx, top, right, bottom);
        default: return z;
    }
}

}  // namespace Quarvin::JuceQuarvinLib::Tutorials::ZoneEditing
