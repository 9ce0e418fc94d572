#pragma once
// The text a data parameter holds: its bytes up to the first NUL.

#include "DeclarativeUI/IParameterController.h"

#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

inline std::string ParamDataText(const DeclarativeUI::IParameterController& controller)
{
    const std::vector<uint8_t> bytes = controller.GetValueData();
    std::string text(bytes.begin(), bytes.end());
    if (const auto nul = text.find('\0'); nul != std::string::npos)
        text.resize(nul);
    return text;
}

}  // namespace Quarvin::JuceQuarvinLib
