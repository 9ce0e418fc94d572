#pragma once
// The distortion's transfer curve: a soft clipper whose drive follows one
// parameter, over four background panels.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

namespace Quarvin::JuceQuarvinLib::Effects
{

class DistortionScreen : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static DistortionScreen* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    DistortionScreen(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, uint32_t id);

    void UpdateViewFromModel(uint32_t paramId) override;
    void UpdateLayout() override;
    void PaintSmartComponent(juce::Graphics& g) override;
    float Value() const { return mValue; }
    float LineWidth() const { return mLineWidth; }

private:
    uint32_t mParam;
    float mLineWidth = 3.0f;
    float mValue = 0.0f;
};

}  // namespace Quarvin::JuceQuarvinLib::Effects
