#pragma once
// The drive curve and the room box of the distortion and reverb screens.

#include <vector>

namespace Quarvin::JuceQuarvinLib::Effects::Pictures
{

// Drive from a normalized value through the 11-point table (1 .. 6).
float Drive(float value);

// The curve's points from left to right in component pixels (y down), with
// line width m: one per integer x from 0 to width - 1.
std::vector<float> DriveCurveY(float drive, int width, int height, float lineWidth);

struct Box
{
    int x0 = 0, y0 = 0;  // the front face's left and the box's top
    int bw = 0, bh = 0;  // the whole box
    int dx = 0, dy = 0;  // the depth offsets
    int x1 = 0, w1 = 0, h1 = 0;  // the back face
};
// The room box of a size value in a width x height component.
Box RoomBox(float size, int width, int height);

}  // namespace Quarvin::JuceQuarvinLib::Effects::Pictures
