#pragma once
// The range selector's rules apart from its component: where a value lies
// over the keyboard, which end a press grabs, the value a drag writes and
// which end it moves once the ends cross.

namespace Quarvin::JuceQuarvinLib::Special::RangeSelectorModel
{

enum class End
{
    kNone,
    kStart,
    kStop
};

// kx + v x (kw - 1).
float PositionOf(float value, int keyboardX, int keyboardWidth);
// A press in the top 10 pixels within the pick distance of an end; the
// start wins when both are in reach.
End Grab(float x, float y, float start, float stop, int keyboardX, int keyboardWidth, float pickDistance);
// (x - kx) / (kw - 1) within 0..1.
float DragValue(float x, int keyboardX, int keyboardWidth);
// The end a drag writes: past the other end it takes that one over.
End DraggedEnd(End dragged, float value, float start, float stop);
// Where a marker image of that width is drawn: from the start position, or
// ending at the stop position, within the selector.
int MarkerX(End end, int position, int imageWidth, int width);

}  // namespace Quarvin::JuceQuarvinLib::Special::RangeSelectorModel
