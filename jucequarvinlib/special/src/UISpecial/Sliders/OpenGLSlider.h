#pragma once
// A knob that is a plain slider in every respect but its picture, which it
// draws through the editor's OpenGL pass: a dark ring, a value arc from the
// lowest end (or from the centre when bipolar), a pointer, end dots, and a
// tint and outline while its parameter's MIDI learn is active.

#include "Widgets/Slider.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace Quarvin::JuceQuarvinLib::Special
{

struct SOpenGLSliderAttribute
{
    juce::Colour disc{0u};
    bool bipolar = false;
};

namespace OpenGLKnobModel
{
// One ring band: from radius r1 (colour c1) to r2 (colour c2), angles a0 to
// a1 counter-clockwise; lengths in knob widths.
struct SBand
{
    int segments = 0;
    juce::Colour c1;
    juce::Colour c2;
    juce::Point<float> centre;
    float r1 = 0.0f;
    float r2 = 0.0f;
    float a0 = 0.0f;
    float a1 = 0.0f;
};

// 2 pi / 3 + v x 5 pi / 3: 120 degrees at 0, 60 degrees after 300 of travel at 1.
float Angle(float v);
// Every band of the picture for the value, in drawing order; a tint with
// alpha takes each colour halfway to it.
std::vector<SBand> Bands(float v, bool bipolar, juce::Colour disc, juce::Colour tint);
// The bands painted with juce's graphics over a w x h component (the bands'
// y grows upwards, from its bottom edge); colours change from r1 to r2.
void PaintBands(juce::Graphics& g, const std::vector<SBand>& bands, float w, float h);
}  // namespace OpenGLKnobModel

class OpenGLSlider : public JuceQuarvinLib::Slider, public SOpenGLSliderAttribute
{
public:
    OpenGLSlider(const std::string& name, const SSliderAttribute& record, const SOpenGLSliderAttribute& attributes,
                 DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<uint32_t>& ids);

    static OpenGLSlider* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void RenderOpenGLWithinParentContext() override;
    // In an editor the software-painted components lie over the OpenGL
    // pass (a window card's background would hide the knob): there the knob
    // paints its picture with the component instead.
    bool PaintsInSoftware() { return FindRenderContext() != nullptr; }
    void paint(juce::Graphics& g) override;
    void UpdateViewFromModel(uint32_t paramId) override;
    void SetValueFromGui(float position) override;

    // The value the picture shows: the first parameter through its discrete
    // values and the slider's direction.
    float DisplayedValue();

private:
    bool mReverse = false;
};

}  // namespace Quarvin::JuceQuarvinLib::Special
