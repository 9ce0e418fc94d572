#pragma once
// The closed curve of the circular bands viewer: one cubic segment per band,
// each band's distance from the centre following its value, and the glow
// strength that follows the bands' mean. Pure maths, no component.

#include "OpenGL/OpenGLGraphicalUtility.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Meters
{

struct CircularBandsGeometry
{
    static constexpr std::size_t kMinBands = 4;
    static constexpr std::size_t kGlowSegments = 40;

    // Middle of each band: 0 points down, counter-clockwise with y up.
    static std::vector<float> BandAngles(std::size_t bands);
    // The n segments around (w/2, h/2); values are clamped to 0..1.
    static std::vector<SCubicSegment> Segments(const std::vector<float>& angles, const std::vector<float>& values,
                                               float width, float height);
    // (mean - 1)^3 + 1 of the clamped values; 0 for none.
    static float Level(const std::vector<float>& values);
    // The level eased in and out: 4l^3 below 0.5, else (2l - 2)^3 / 2 + 1.
    static float Eased(float level);
    // A colour alpha of 0..1 as a byte, halves to even.
    static juce::uint8 AlphaByte(float alpha);
    // The glow's colours at the rim (0.8 e) and at the centre (0.1 e).
    static juce::Colour RimColour(uint32_t colour, float eased);
    static juce::Colour CentreColour(uint32_t colour, float eased);
};

}  // namespace Quarvin::JuceQuarvinLib::Meters
