#pragma once
// A text that shows a parameter as a whole percentage ("42%").

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

namespace Quarvin::JuceQuarvinLib
{

class CpuMeter : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    CpuMeter(const std::string& title, DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId)
        : SmartComponent(title), IViewControlled(generator, paramId, this)
    {
    }
    void UpdateViewFromModel(uint32_t paramId) override;
    // A plain rectangle of the normal background, the outline and the text.
    void PaintSmartComponent(juce::Graphics& g) override;

private:
    int32_t mShownPercentage = 0;
};

}  // namespace Quarvin::JuceQuarvinLib
