/*
 * Pure arithmetic between pixels and normalized values, with no state, so RangeSelector passes in
 * the current ends on each call.
 */
#include "UISpecial/Range/RangeSelectorModel.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib::Special::RangeSelectorModel
{

float PositionOf(float value, int keyboardX, int keyboardWidth)
{
    // With x 10 and width 101, value 1 lands on 110, the last column.
    return static_cast<float>(keyboardX) + value * static_cast<float>(keyboardWidth - 1);
}

End Grab(float x, float y, float start, float stop, int keyboardX, int keyboardWidth, float pickDistance)
{
    if (!(y <= 10.0f))
        return End::kNone;
    if (std::abs(x - PositionOf(start, keyboardX, keyboardWidth)) < pickDistance)
        return End::kStart;
    if (std::abs(x - PositionOf(stop, keyboardX, keyboardWidth)) < pickDistance)
        return End::kStop;
    return End::kNone;
}

float DragValue(float x, int keyboardX, int keyboardWidth)
{
    // Guards the division below and keeps a NaN out of clamp.
    if (keyboardWidth <= 1 || !std::isfinite(x))
        return 0.0f;
    return std::clamp((x - static_cast<float>(keyboardX)) / static_cast<float>(keyboardWidth - 1), 0.0f, 1.0f);
}

End DraggedEnd(End dragged, float value, float start, float stop)
{
    // When both ends lie at 0.5, Grab picks the start; a drag to 0.6 then moves the stop.
    if (dragged == End::kStart && value > stop)
        return End::kStop;
    if (dragged == End::kStop && value < start)
        return End::kStart;
    return dragged;
}

int MarkerX(End end, int position, int imageWidth, int width)
{
    const int x = end == End::kStop ? position - imageWidth : position;
    // The inner max keeps clamp's bounds ordered when the image is wider than the selector.
    return std::clamp(x, 0, std::max(0, width - imageWidth));
}

}  // namespace Quarvin::JuceQuarvinLib::Special::RangeSelectorModel
