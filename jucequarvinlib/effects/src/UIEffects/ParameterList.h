#pragma once
// Widgets of this family bind a list of parameters; a lone "param" is read
// as a one-item list.

#include "DeclarativeUI/ParametersAttributes.h"

namespace Quarvin::JuceQuarvinLib::Effects
{

// withName also lists the lone parameter's name, for widgets that place
// their parameters by name.
inline SParameterAttribute ReadParameterList(xml_tools::Node* node, const std::string& title, SShared& shared,
                                             bool withName)
{
    SParameterAttribute record = ParametersAttributes::GetParameterAttribute(node, title, shared);
    if (record.paramIds.empty() && record.paramId != 0xFFFFFFFFu)
    {
        record.paramIds.push_back(record.paramId);
        if (withName)
            record.paramNames.push_back(record.paramName);
    }
    return record;
}

}  // namespace Quarvin::JuceQuarvinLib::Effects
