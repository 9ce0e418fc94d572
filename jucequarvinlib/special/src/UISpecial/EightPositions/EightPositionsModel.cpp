/*
 * Plain arithmetic on notes and pointer coordinates with no state kept between calls, so the
 * functions can be called in any order.
 */
#include "UISpecial/EightPositions/EightPositionsModel.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib::Special::EightPositions
{

bool IsWhite(int note)
{
    switch ((note & 0xFF) % 12)
    {
        case 0:
        case 2:
        case 4:
        case 5:
        case 7:
        case 9:
        case 11: return true;
        default: return false;
    }
}

int Position(bool on, bool blackLeftPressed, bool whiteLeftPressed)
{
    return (on ? 1 : 0) + (blackLeftPressed ? 2 : 0) + (whiteLeftPressed ? 4 : 0);
}

int Velocity(float y, float h)
{
    float r = h > 0.0f ? y / h : 1.0f;
    // Clamping would let a NaN through, and converting that to int is undefined.
    if (!std::isfinite(r))
        r = 1.0f;
    r = std::clamp(r, 1.0f / 127.0f, 1.0f);
    // The product is truncated: y = 50 in h = 100 gives 63.5, so 63. The floor of 1 covers
    // rounding to just below 1 at the top.
    return std::max(1, static_cast<int>(r * 127.0f));
}

float VelocityValue(int velocity)
{
    return static_cast<float>(velocity) * 0.007874016f;
}

bool GlideChanges(int tn, int u, int px, int lx, int ty, int ly)
{
    if (tn > u && px > lx)
        return true;
    if (tn < u && px < lx)
        return true;
    if (IsWhite(tn) && !IsWhite(u) && ty > ly)
        return true;
    return !IsWhite(tn) && IsWhite(u) && ty < ly;
}

std::vector<SStackStep> StackingOrder(int m, int n)
{
    std::vector<SStackStep> steps;
    for (int i = 0; i < n / 2; ++i)
    {
        steps.push_back({m + i + 1, false});
        steps.push_back({m + n - 2 - i, false});
        steps.push_back({m + i, true});
        steps.push_back({m + n - 1 - i, true});
        // Two white neighbours have no black key between them, so the inner one's upper picture is
        // raised again, above the outer one's lower picture.
        if (IsWhite(m + i) && IsWhite(m + i + 1))
            steps.push_back({m + i + 1, false});
        if (IsWhite(m + n - 1 - i) && IsWhite(m + n - 2 - i))
            steps.push_back({m + n - 2 - i, false});
    }
    // With an odd count the loop does not raise the middle key's lower picture: for 3 keys from
    // 64, that of 65 is raised here.
    if (n > 0 && IsWhite(m + n / 2))
        steps.push_back({m + n / 2, true});
    return steps;
}

}  // namespace Quarvin::JuceQuarvinLib::Special::EightPositions
