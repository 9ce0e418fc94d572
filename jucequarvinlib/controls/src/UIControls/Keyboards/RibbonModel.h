#pragma once
// The ribbon's arithmetic: travel, value from a drag and the indicator's x.

namespace Quarvin::JuceQuarvinLib::RibbonModel
{

// Width minus the indicator's width (the whole width without one).
int Travel(int width, int imageWidth);
// The reference: the press x, or the middle of the travel without a press.
int Reference(int pressX, int travel);
// The value for a drag to x: 0.5 at the press point, 0.5 more per travel.
// A travel of 0 or less gives 0.5.
float ValueForDrag(int travel, int reference, float x);
// Left edge of the indicator for a value, within [0, travel].
int IndicatorX(int travel, int reference, float value);

}  // namespace Quarvin::JuceQuarvinLib::RibbonModel
