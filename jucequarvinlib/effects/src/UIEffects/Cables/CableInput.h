#pragma once
// A socket a cable is plugged into: its discrete parameter says which output
// feeds it. The socket binds nothing itself; its cable manager does.

#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Effects
{

class CableInput : public DeclarativeUI::SmartComponent
{
public:
    static CableInput* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    explicit CableInput(const std::string& name) : SmartComponent(name) {}
    // Reads the parameter and the indices into a socket; returns the bound ids.
    static std::vector<uint32_t> ReadAttributes(CableInput& socket, xml_tools::Node* node, const std::string& name,
                                                SShared& shared);

    int parameterId = -1;
    // Written by "Remove Connection".
    int noneIndex = -1;
    // Written by "Bypass Default Connection"; -1: the socket has none.
    int bypassIndex = -1;
};

// Integers the way the sockets and the manager read them: the leading
// digits after an optional sign, 0 for text that is not a number.
int LeadingInt(const std::string& text);

}  // namespace Quarvin::JuceQuarvinLib::Effects
