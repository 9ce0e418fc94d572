#pragma once
// What the drag scrolling and the shared zoom need of the envelope editors,
// their points and their time ruler. The editors implement these.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>

namespace Quarvin::JuceQuarvinLib
{

class IDraggablePoint
{
public:
    virtual ~IDraggablePoint() = default;
    virtual float GetHalfSize() const = 0;
    // Moves the drag anchor by offset pixels and replays the drag event.
    virtual void OffsetAndDrag(int offset, const juce::MouseEvent& event) = 0;
};

// An editor of points (an envelope editor) as the shared zoom sees it.
class IDraggablePointOwner
{
public:
    virtual ~IDraggablePointOwner() = default;
    virtual float GetLastPointPosition() const = 0;
};

class ITimeRuler
{
public:
    virtual ~ITimeRuler() = default;
    // Signed pixels that bring x at least margin inside the visible width,
    // limited to the scroll range; 0 when x is inside.
    virtual int GetScrollDelta(int x, float margin) const = 0;
    virtual void ScrollBy(int delta) = 0;
};

// The state of the current drag of an editor that can be auto-scrolled.
class IMouseBoundsScrollComp
{
public:
    virtual ~IMouseBoundsScrollComp() = default;
    virtual IDraggablePoint* GetDraggablePoint(int32_t index) = 0;

    void SetDragState(int32_t x, int32_t index, const juce::MouseEvent& event)
    {
        mDragX = x;
        mDragIndex = index;
        mLastDragEvent = std::make_unique<juce::MouseEvent>(event);
    }

    int32_t mDragX = 0;
    int32_t mDragIndex = -1;
    std::unique_ptr<juce::MouseEvent> mLastDragEvent;
};

}  // namespace Quarvin::JuceQuarvinLib
