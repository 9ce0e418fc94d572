#pragma once
// The endless two-axis drag of the filter and LFO screens: nothing moves
// until the pointer leaves a 15-pixel square, then one axis is locked and
// only gives way to the other when that one clearly dominates.

#include <cstdint>

namespace Quarvin::JuceQuarvinLib::Effects
{

class DragLock
{
public:
    enum class Axis : int32_t { None, Horizontal, Vertical };
    struct Step
    {
        Axis axis = Axis::None;  // None: the move changed nothing
        float delta = 0.0f;  // normalized change for the locked axis' parameter
    };

    // pixelsPerRange: the travel that covers the whole 0 .. 1 range.
    explicit DragLock(float pixelsPerRange) : mPixelsPerRange(pixelsPerRange) {}

    void Begin(int x, int y);
    // y grows downwards; an upward move raises the vertical parameter.
    Step Move(int x, int y);
    void End();
    Axis Locked() const { return mAxis; }

private:
    float mPixelsPerRange;
    int mAnchorX = 0;
    int mAnchorY = 0;
    Axis mAxis = Axis::None;
};

}  // namespace Quarvin::JuceQuarvinLib::Effects
