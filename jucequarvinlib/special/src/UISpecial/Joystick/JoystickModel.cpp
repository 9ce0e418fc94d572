/*
 * Maps two normalized values to a cell of a square picture grid, and a pointer drag to new values.
 * FrameFor gets the side from GridSide and lets Cell turn each scaled coordinate into a column or
 * row. Drag runs the offset through TransformOffset before dividing by the sensitivity. No state
 * is kept, and non-finite coordinates and offsets count as 0.
 */
#include "UISpecial/Joystick/JoystickModel.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace Quarvin::JuceQuarvinLib::Special::JoystickModel
{

namespace
{
float Clamp01(float v)
{
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

int Cell(float scaled, int side)
{
    if (!std::isfinite(scaled))
        return 0;
    // Clamping before the cast keeps the number within int; a value of exactly 1 with side 5 gives
    // 5.0 and ends in cell 4.
    const float truncated = std::trunc(std::clamp(scaled, -1.0f, static_cast<float>(side)));
    return std::clamp(static_cast<int>(truncated), 0, side - 1);
}
}  // namespace

std::optional<int> FrameCountFromName(const std::string& imageName)
{
    std::string stem = imageName;
    const auto dot = stem.rfind('.');
    const auto slash = stem.rfind('/');
    // A dot before the last slash belongs to a folder, not to an extension.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        stem.resize(dot);
    const auto underscore = stem.rfind('_');
    const std::string tail = underscore == std::string::npos ? stem : stem.substr(underscore + 1);
    // Leading blanks and a sign, then digits; the rest is ignored.
    std::size_t i = 0;
    while (i < tail.size() && (tail[i] == ' ' || tail[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < tail.size() && (tail[i] == '+' || tail[i] == '-'))
        negative = tail[i++] == '-';
    if (i >= tail.size() || tail[i] < '0' || tail[i] > '9')
        return std::nullopt;
    long long value = 0;
    for (; i < tail.size() && tail[i] >= '0' && tail[i] <= '9'; ++i)
    {
        value = value * 10 + (tail[i] - '0');
        // Testing after each digit stops long before long long could overflow.
        if (value > std::numeric_limits<int>::max())
            return std::nullopt;
    }
    return static_cast<int>(negative ? -value : value);
}

int GridSide(int frameCount)
{
    if (frameCount <= 0)
        return 0;
    // 30 frames give side 5, so frames 26 to 30 are not used.
    return static_cast<int>(std::sqrt(static_cast<double>(frameCount)));
}

int FrameFor(float x, float y, int frameCount, bool rotate)
{
    const int side = GridSide(frameCount);
    if (side <= 0)
        return 1;
    const float g = static_cast<float>(side);
    x = std::isfinite(x) ? x : 0.0f;
    y = std::isfinite(y) ? y : 0.0f;
    int column = 0;
    int row = 0;
    if (!rotate)
    {
        column = Cell(x * g, side);
        // Rows count from the top: with 25 frames, x 0.5 and y 1 give column 2, row 0, frame 3.
        row = Cell(g * (1.0f - y), side);
    }
    else
    {
        const float c = std::cos(-kRotation);
        const float s = std::sin(-kRotation);
        // Turned about the centre and shrunk, the corner (1, 1) lands near u 1, v 0.5.
        const float u = 0.5f + kFrameScale * ((x - 0.5f) * c - (y - 0.5f) * s);
        const float v = 0.5f + kFrameScale * ((y - 0.5f) * c + (x - 0.5f) * s);
        column = Cell(u * g, side);
        row = Cell(v * g, side);
    }
    return row * side + column + 1;
}

void TransformOffset(float& dx, float& dy, bool rotate)
{
    if (!rotate)
    {
        dy = -dy;
        return;
    }
    const float c = std::cos(kRotation);
    const float s = std::sin(kRotation);
    const float rx = kPointerScale * (dx * c - dy * s);
    const float ry = kPointerScale * (dy * c + dx * s);
    dx = rx;
    dy = ry;
}

SDragResult Drag(float pressX, float pressY, float dx, float dy, bool fine, bool rotate)
{
    const float sensitivity = fine ? kFineSensitivity : kSensitivity;
    dx = std::isfinite(dx) ? std::round(dx) : 0.0f;
    dy = std::isfinite(dy) ? std::round(dy) : 0.0f;
    TransformOffset(dx, dy, rotate);
    // From 0, 125 pixels to the right give 0.5, or 0.03125 with fine.
    return {Clamp01(pressX + dx / sensitivity), Clamp01(pressY + dy / sensitivity)};
}

}  // namespace Quarvin::JuceQuarvinLib::Special::JoystickModel
