#pragma once
// The joystick's arithmetic, apart from its component: which picture of a
// square grid two values show, and where a drag takes them.

#include <optional>
#include <string>

namespace Quarvin::JuceQuarvinLib::Special
{

namespace JoystickModel
{

// Drag sensitivity: pixels for the full range, and with the fine modifier.
inline constexpr float kSensitivity = 250.0f;
inline constexpr float kFineSensitivity = 4000.0f;
// The diamond picture is read a little under 45 degrees.
inline constexpr float kRotation = 0.785379f;
inline constexpr float kFrameScale = 0.70710677f;
inline constexpr float kPointerScale = 1.4142135f;

// The number after the last '_' of the name's stem ("stick_25.png" gives
// 25); nothing when it does not start with a decimal number.
std::optional<int> FrameCountFromName(const std::string& imageName);

// The grid side for a frame count (truncated square root, 0 for none).
int GridSide(int frameCount);

// 1-based frame for two normalized values: X to the right, Y upward. With
// rotate, the diamond picture's grid. 1 when there are no frames.
int FrameFor(float x, float y, int frameCount, bool rotate);

// A pointer offset in pixels (screen y downward) as an offset of the two
// values in pixels: y grows upward; rotated, the diamond's axes. An unmoved
// pointer stays at 0.
void TransformOffset(float& dx, float& dy, bool rotate);

struct SDragResult
{
    float x = 0.0f;
    float y = 0.0f;
};

// The values after a drag of (dx, dy) screen pixels from the press values.
SDragResult Drag(float pressX, float pressY, float dx, float dy, bool fine, bool rotate);

}  // namespace JoystickModel

}  // namespace Quarvin::JuceQuarvinLib::Special
