/*
 * Computes the numbers behind two pictures: a tanh drive curve, whose drive comes from a table,
 * and a room drawn as nested faces. Nothing is kept between calls, and results are in component
 * pixels.
 */
#include "UIEffects/Model/EffectPictures.h"

#include <array>
#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib::Effects::Pictures
{
namespace
{
constexpr std::array<float, 11> kDrive{1.0f, 1.2f, 1.5f, 1.8f, 2.1f, 2.6f, 3.0f, 3.7f, 4.5f, 5.45f, 6.0f};
}

float Drive(float value)
{
    if (value >= 1.0f)
        return 6.0f;
    if (value < 0.0f || !std::isfinite(value))
        return 1.0f;
    // The value is below 1 here, so k is at most 9 and k + 1 stays in the table. For 0.25, k = 2
    // and f = 0.5 give 1.65.
    const int k = static_cast<int>(10.0f * value);
    const float f = 10.0f * value - static_cast<float>(k);
    return kDrive[static_cast<std::size_t>(k)] + (kDrive[static_cast<std::size_t>(k) + 1] - kDrive[static_cast<std::size_t>(k)]) * f;
}

std::vector<float> DriveCurveY(float drive, int width, int height, float lineWidth)
{
    std::vector<float> ys;
    if (width <= 0)
        return ys;
    // Half the height left after the whole part of the line width; tanh + 1 spans 0 .. 2, so the
    // curve fills it.
    const float h = (static_cast<float>(height) - std::trunc(lineWidth)) * 0.5f;
    const float step = (1.0f / static_cast<float>(width)) * 2.0f;
    ys.push_back((std::tanh(drive) + 1.0f) * h + lineWidth);
    for (int x = 1; x < width; ++x)
        ys.push_back((std::tanh((1.0f - static_cast<float>(x) * step) * drive) + 1.0f) * h + lineWidth);
    return ys;
}

Box RoomBox(float size, int width, int height)
{
    Box b;
    // Beyond -1 .. 1 the box would leave the component and its pixel sizes
    // overflow; NaN shows the middle size.
    const float s = 0.5f * (std::isfinite(size) ? std::clamp(size, -1.0f, 1.0f) : 0.0f) + 0.5f;
    b.bw = static_cast<int>(static_cast<float>(width) * s);
    b.bh = static_cast<int>(static_cast<float>(height) * s);
    b.dx = static_cast<int>(static_cast<double>(b.bw) * 0.1);
    b.dy = static_cast<int>(static_cast<double>(b.bh) * 0.1);
    b.x0 = (width - b.bw) / 2;
    b.y0 = (height - b.bh) / 2;
    const int fw = b.bw - b.dx, fh = b.bh - b.dy;
    // Places the back face so that its right edge meets the whole box's right edge, apart from
    // rounding.
    b.x1 = static_cast<int>(static_cast<float>(b.dx) + static_cast<float>(b.x0) + (1.0f - 0.9f) * static_cast<float>(fw));
    b.w1 = static_cast<int>(0.9f * static_cast<float>(fw));
    b.h1 = static_cast<int>(0.9f * static_cast<float>(fh));
    return b;
}

}  // namespace Quarvin::JuceQuarvinLib::Effects::Pictures
