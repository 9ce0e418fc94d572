#pragma once
// A light that shows one parameter's value as brightness: an image drawn
// with the value as opacity, or a round lamp whose inner disc fades in.
// Display only: it never changes its parameter.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

namespace Quarvin::JuceQuarvinLib
{

class Led : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    Led(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId);
    ~Led() override;

    // Throws CException for a picture that cannot be found.
    static Led* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void UpdateViewFromModel(uint32_t paramId) override;
    void PaintSmartComponent(juce::Graphics& g) override;

    bool IsValueKnown() const { return mValueKnown; }
    // Alpha of the inner disc for a value: 0 at or below 0, 255 from 1.
    static uint8_t InnerAlpha(float value);

private:
    bool mValueKnown = false;
};

}  // namespace Quarvin::JuceQuarvinLib
