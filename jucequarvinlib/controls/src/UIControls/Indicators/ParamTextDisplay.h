#pragma once
// A label that always shows one parameter's value as text: the value text
// of a float parameter or the text of a data parameter.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

namespace Quarvin::JuceQuarvinLib
{

class ParamTextDisplay : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    ParamTextDisplay(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                     uint32_t paramId);
    ~ParamTextDisplay() override;

    // Bound to the binding's first parameter only.
    static ParamTextDisplay* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void UpdateViewFromModel(uint32_t paramId) override;
};

}  // namespace Quarvin::JuceQuarvinLib
