#pragma once
// The reverb's room: a box in perspective whose size follows the first
// parameter and whose fill the second.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include <vector>

namespace Quarvin::JuceQuarvinLib::Effects
{

class ReverbScreen : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    // CException unless the binding holds the size and the fill parameters.
    static ReverbScreen* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    ReverbScreen(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<uint32_t>& ids, uint32_t colour);

    void UpdateViewFromModel(uint32_t paramId) override;
    void PaintSmartComponent(juce::Graphics& g) override;
    float SizeValue() const { return mSize; }
    float FillValue() const { return mFill; }
    // The fill's alpha: 0.5 x fill value as a byte.
    uint8_t FillAlpha() const;

private:
    float mSize = 0.0f;
    float mFill = 0.0f;
    std::vector<uint32_t> mParams;
    uint32_t mColour;
};

}  // namespace Quarvin::JuceQuarvinLib::Effects
