#pragma once
// The parameter binding of a widget element: parameter names read from its
// attributes and "params"/"multiple_params" children, resolved to ids.

#include "DeclarativeXml/SShared.h"

#include "xml_tools.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

struct SParameterAttribute
{
    std::string paramName;
    uint32_t paramId = 0xFFFFFFFFu;
    std::vector<uint32_t> paramIds;
    std::vector<std::string> paramNames;
    bool internal = false;
    bool showTooltip = true;
    int32_t tooltipPopup = 2;  // 2: not given
};

namespace ParametersAttributes
{

SParameterAttribute GetParameterAttribute(xml_tools::Node* node, const std::string& title, SShared& shared,
                                          const std::string& attributeName = "param");
// "param-tooltip" and "param-tooltip-popup" of the element or its style.
void ReadTooltipAttributes(xml_tools::Node* node, SShared& shared, SParameterAttribute& record);
SParameterAttribute ReadParameter(xml_tools::Node* node, const std::string& title, xml_tools::Attribute* attribute,
                                  SShared& shared);

}  // namespace ParametersAttributes

void AddMultipleParameterNodes(xml_tools::Node* node, const std::string& title, SShared& shared,
                               std::vector<uint32_t>& ids, std::vector<std::string>& names);

}  // namespace Quarvin::JuceQuarvinLib
