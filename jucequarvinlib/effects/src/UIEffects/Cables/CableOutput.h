#pragma once
// A socket cables come out of: its target names it among the item list of
// the cable inputs' parameters, and its colour is the colour of its cables.

#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include <cstdint>
#include <string>

namespace Quarvin::JuceQuarvinLib::Effects
{

class CableOutput : public DeclarativeUI::SmartComponent
{
public:
    // Throws CException without "out-target".
    static CableOutput* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    CableOutput(const std::string& name, std::string target) : SmartComponent(name), target(std::move(target)) {}
    // The "out-target" text, constants replaced; throws CException without one.
    static std::string ReadTarget(xml_tools::Node* node, const std::string& name, SShared& shared);
    static uint32_t ReadColour(xml_tools::Node* node, SShared& shared);

    std::string target;
    uint32_t cableColour = 0;
};

}  // namespace Quarvin::JuceQuarvinLib::Effects
