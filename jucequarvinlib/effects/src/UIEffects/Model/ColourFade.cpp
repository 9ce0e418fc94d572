/*
 * Turns colour texts into ARGB values, mixes two of them, and runs a fade one drawn frame at a
 * time. StartTowards sets the goal, then each Advance eases step / steps into a fraction and mixes
 * start and target into current. A step of -1 means idle, and Advance then changes nothing.
 */
#include "UIEffects/Model/ColourFade.h"

#include "math/Easing.h"

#include <cmath>

namespace Quarvin::JuceQuarvinLib::Effects
{

uint32_t ParseHexColour(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
        ++i;
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X'))
        i += 2;
    uint64_t value = 0;
    // Tells a real zero from no digits at all: "0" gives 0, while "" or "0x" gives
    // kUnparsedColour.
    bool any = false;
    for (; i < text.size(); ++i)
    {
        const char c = text[i];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            break;
        // Only the low 32 bits count, so longer texts keep their last digits.
        value = ((value << 4) | static_cast<uint64_t>(digit)) & 0xFFFFFFFFull;
        any = true;
    }
    return any ? static_cast<uint32_t>(value) : kUnparsedColour;
}

uint32_t InterpolateArgb(uint32_t from, uint32_t to, float t)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const int a = static_cast<int>((from >> shift) & 0xFFu);
        const int b = static_cast<int>((to >> shift) & 0xFFu);
        // The cast drops the fraction towards zero: 10 to 20 at t = 0.55 gives 15.
        const int v = a + static_cast<int>(static_cast<float>(b - a) * t);
        // A t outside 0 .. 1 can push v past a byte, which would spill into the neighbouring
        // channels.
        out |= static_cast<uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v)) << shift;
    }
    return out;
}

void ColourFade::StartTowards(uint32_t colour)
{
    if (Running())
        start = current;
    if (target != colour)
    {
        target = colour;
        step = 0;
    }
}

void ColourFade::Reset(uint32_t colour)
{
    start = current = target = colour;
    step = -1;
}

void ColourFade::Advance()
{
    if (step == -1)
        return;
    // With steps = 4 the frames use 0, 0.25, 0.5 and 0.75, and the fifth lands exactly on target.
    if (step >= steps)
    {
        current = target;
        step = -1;
        start = target;
        return;
    }
    const float t = Easing::Ease(static_cast<Easing::EasingType>(easing),
                                 static_cast<float>(step) / static_cast<float>(steps > 0 ? steps : 1));
    current = InterpolateArgb(start, target, t);
    ++step;
}

int32_t FadeSteps(float fadeInMs, int32_t pullMs)
{
    // A pull time of 0 or less counts as one step; 250 ms at 16 ms gives 15.
    const float ratio = pullMs > 0 ? fadeInMs / static_cast<float>(pullMs) : 1.0f;
    if (!std::isfinite(ratio) || ratio < 1.0f)
        return 1;
    return ratio > 1.0e6f ? 1000000 : static_cast<int32_t>(ratio);
}

}  // namespace Quarvin::JuceQuarvinLib::Effects
