#pragma once
// One period of an oscillator or modulator shape (sine, triangle, rising or
// falling saw, square) drawn from two bound parameters, the shape
// ("WaveForm") and the phase ("Phase"), with axes, a glow and a faint fill.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <cstdint>
#include <map>
#include <string>

namespace Quarvin::JuceQuarvinLib::Samples
{

class WaveformDisplay : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    // Throws std::runtime_error when ids and names differ in number.
    WaveformDisplay(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                    const std::vector<uint32_t>& ids, const std::vector<std::string>& names);
    static WaveformDisplay* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void UpdateAfterChildrenLoading() override;
    void UpdateViewFromModel(uint32_t paramId) override;
    void PaintSmartComponent(juce::Graphics& g) override;

    int GetShape() const { return mShape; }
    float GetPhase() const { return mPhase; }
    // The stroke and glow widths at the current height.
    float StrokeScale() const;

    juce::Colour mAxisColour{0xFF000000u};
    juce::Colour mWaveColour{0xFF7F0000u};
    bool mCentered = true;

private:
    std::map<uint32_t, std::string> mRoles;
    float mPhase = 0.0f;
    int mShape = 0;
    int mReferenceHeight = 0;
};

}  // namespace Quarvin::JuceQuarvinLib::Samples
