#pragma once
// Lets widget creators register a bound widget for parameter tooltips while
// they build it, without knowing the family that owns the tooltip managers.

#include "xml_tools.h"

namespace Quarvin::JuceQuarvinLib
{
struct SShared;

namespace DeclarativeUI
{
class SmartComponent;
class IViewControlled;

class IParamTooltipRegistrar
{
public:
    virtual ~IParamTooltipRegistrar() = default;
    // Reads the element's "param-tooltip" and "param-tooltip-popup"; does
    // nothing while the build has no parameter-tooltip manager.
    virtual void RegisterParamTooltip(SmartComponent* component, IViewControlled* view, xml_tools::Node* node,
                                      SShared& shared) = 0;
};

}  // namespace DeclarativeUI
}  // namespace Quarvin::JuceQuarvinLib
