#pragma once
// Colour texts of the effect screens' slots, and the fades that make curves
// and fills appear: plain values, no component.

#include <cstdint>
#include <string_view>

namespace Quarvin::JuceQuarvinLib::Effects
{

// Transparent white: what a colour text that does not parse gives.
inline constexpr uint32_t kUnparsedColour = 0x00FFFFFFu;

// Hexadecimal ARGB: leading blanks and "0x" are skipped and reading stops at
// the first other character; the low 32 bits are kept.
uint32_t ParseHexColour(std::string_view text);

// Per ARGB channel, as juce::Colour::interpolatedWith: a + (b - a) * t.
uint32_t InterpolateArgb(uint32_t from, uint32_t to, float t);

// A colour moving from start to target over steps + 1 drawn frames.
struct ColourFade
{
    uint32_t start = 0;
    uint32_t current = 0;
    uint32_t target = 0;
    int32_t steps = 1;
    int32_t step = -1;  // -1: no fade runs
    int32_t easing = 0;  // Quarvin::Easing::EasingType

    bool Running() const { return step != -1; }
    // Fades from what is drawn now towards colour (a fade already there goes on).
    void StartTowards(uint32_t colour);
    // Stops and shows colour at once.
    void Reset(uint32_t colour);
    // One drawn frame: moves current; the last frame ends the fade.
    void Advance();
};

// A fade length in frames: the integer part of max(fadeInMs / pullMs, 1).
int32_t FadeSteps(float fadeInMs, int32_t pullMs);

inline uint32_t WithAlpha(uint32_t argb, uint32_t alpha) { return (argb & 0x00FFFFFFu) | ((alpha & 0xFFu) << 24); }

}  // namespace Quarvin::JuceQuarvinLib::Effects
