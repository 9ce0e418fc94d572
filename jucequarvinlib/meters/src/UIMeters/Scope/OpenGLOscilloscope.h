#pragma once
// The oscilloscope drawn as a glowing trace in the OpenGL pass: a solid core
// along the trace, a soft glow around it and a faint envelope that follows
// its swing.

#include "UIMeters/Scope/Oscilloscope.h"

#include <array>

namespace Quarvin::JuceQuarvinLib::Meters
{

class OpenGLOscilloscope : public Oscilloscope
{
public:
    using Points = std::vector<juce::Point<float>>;
    // The trace's outlines in component coordinates, y upwards.
    struct Outlines
    {
        Points coreUpper, coreLower, glowUpper, glowLower, centre, envelopeUpper, envelopeLower, envelopeCentre;
    };
    static constexpr uint32_t kGlowRgb = 0x46FFC6u;

    OpenGLOscilloscope(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                       const std::vector<uint32_t>& paramIds);

    static OpenGLOscilloscope* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    // The background; the trace too when no OpenGL pass draws it.
    void PaintSmartComponent(juce::Graphics& g) override;
    void RenderOpenGLWithinParentContext() override;

    static Outlines BuildOutlines(const std::vector<float>& columns, int width, int height, float zoom,
                                  float halfThickness);
    // One quad strip from outline a (outer colour) to outline b (inner
    // colour); nothing unless both have the same length of at least two.
    static void DrawGradientStrip(const Points& a, juce::Colour outer, const Points& b, juce::Colour inner);
};

}  // namespace Quarvin::JuceQuarvinLib::Meters
