#pragma once
// The drawing rules of the zone selection: which handle of a zone lies under
// the pointer, and what a finished gesture makes of the zones. Pure.

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace Quarvin::JuceQuarvinLib::Tutorials::ZoneEditing
{

enum Handle : int
{
    kNone = 0,
    kInside = 1,
    kRight = 2,
    kBottom = 3,
    kTop = 4,
    kLeft = 5,
};

// The first handle in the given order whose band holds the pointer; zones
// are in content coordinates, the pointer in component coordinates.
Handle HandleAt(const juce::Rectangle<int>& zone, juce::Point<int> pointer, int scroll, bool pressOrder);
// The handle and zone index a press grabs (press order), or the cursor's
// handle (move order) over the whole list; kNone with -1 when none.
std::pair<Handle, int> Find(const juce::RectangleList<int>& zones, juce::Point<int> pointer, int scroll,
                            bool pressOrder);
// The zone a drag from anchor to release draws; nothing for a click.
std::optional<juce::Rectangle<int>> DrawnZone(juce::Point<int> anchor, juce::Point<int> release, int scroll);
// A grabbed zone after its handle moved by (dx, dy); edges dragged past each
// other swap.
juce::Rectangle<int> Moved(const juce::Rectangle<int>& zone, Handle handle, int dx, int dy);

}  // namespace Quarvin::JuceQuarvinLib::Tutorials::ZoneEditing
