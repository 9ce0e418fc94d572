/*
 * Maps a drag position to a value and a value back to a position; ValueForDrag and IndicatorX are
 * inverses inside the clamped range when given the same travel and reference.
 */
#include "UIControls/Keyboards/RibbonModel.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib::RibbonModel
{

int Travel(int width, int imageWidth)
{
    return width - imageWidth;
}

int Reference(int pressX, int travel)
{
    return pressX == -1 ? travel / 2 : pressX;
}

float ValueForDrag(int travel, int reference, float x)
{
    // No room to move: stay at rest rather than divide by zero.
    if (travel <= 0 || !std::isfinite(x))
        return 0.5f;
    const float clamped = std::clamp(x, 0.0f, static_cast<float>(travel));
    // With travel 200 and reference 100, x 150 gives (100 + 150) / 400 = 0.625, which IndicatorX
    // turns back into 100 - 200 + 250 = 150.
    const float value = (static_cast<float>(travel - reference) + clamped) / (2.0f * static_cast<float>(travel));
    return std::clamp(value, 0.0f, 1.0f);
}

int IndicatorX(int travel, int reference, float value)
{
    if (travel <= 0 || !std::isfinite(value))
        return 0;
    const float x = static_cast<float>(reference - travel) + 2.0f * value * static_cast<float>(travel);
    const float bounded = std::clamp(x, 0.0f, static_cast<float>(travel));
    return static_cast<int>(bounded);
}

}  // namespace Quarvin::JuceQuarvinLib::RibbonModel
