#pragma once
// One parameter's value as an integer on a display scale and a unit, as the
// component's text. Read-only: it never writes its parameter.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include <string>

namespace Quarvin::JuceQuarvinLib::Special
{

class ParamLabel : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    ParamLabel(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId,
               std::string unit, int minValue, int maxValue);
    ~ParamLabel() override;

    // Throws CException without "min-val" or "max-val".
    static ParamLabel* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void UpdateViewFromModel(uint32_t paramId) override;
    // The text for a normalized value: trunc(v * (max - min) + min), a space, the unit.
    static std::string TextFor(float value, int minValue, int maxValue, const std::string& unit);

private:
    std::string mUnit;
    int mMin;
    int mMax;
};

}  // namespace Quarvin::JuceQuarvinLib::Special
