/*
 * Turns pointer positions into changes along one locked axis. Begin sets the anchor, Move measures
 * from it and carries it along, so each delta covers one move only, and End drops the lock.
 */
#include "UIEffects/Model/DragLock.h"

#include <cstdlib>

namespace Quarvin::JuceQuarvinLib::Effects
{
namespace
{
constexpr int kLockDistance = 16;
}

void DragLock::Begin(int x, int y)
{
    mAnchorX = x;
    mAnchorY = y;
    mAxis = Axis::None;
}

DragLock::Step DragLock::Move(int x, int y)
{
    if (mAxis == Axis::None)
    {
        if (std::abs(x - mAnchorX) >= kLockDistance)
            mAxis = Axis::Horizontal;
        else if (std::abs(y - mAnchorY) >= kLockDistance)
            mAxis = Axis::Vertical;
        else
            return {};
        // The move that locks is not counted.
        mAnchorX = x;
        mAnchorY = y;
    }
    const int dx = x - mAnchorX;
    const int dy = mAnchorY - y;
    // The other axis must lead by at least 2 pixels: locked horizontally, dx 3 with dy 4 stays, dy
    // 5 switches.
    const int bias = mAxis == Axis::Horizontal ? -1 : 2;
    mAxis = std::abs(dx) < std::abs(dy) + bias ? Axis::Vertical : Axis::Horizontal;
    mAnchorX = x;
    mAnchorY = y;
    const int d = mAxis == Axis::Horizontal ? dx : dy;
    return {mAxis, mPixelsPerRange > 0.0f ? static_cast<float>(d) / mPixelsPerRange : 0.0f};
}

void DragLock::End() { mAxis = Axis::None; }

}  // namespace Quarvin::JuceQuarvinLib::Effects
