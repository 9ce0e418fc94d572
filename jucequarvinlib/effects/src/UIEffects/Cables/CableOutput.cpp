/*
 * Builds a cable output socket from its XML node, reading the mandatory target before the socket
 * exists and the optional cable colour afterwards.
 */
#include "UIEffects/Cables/CableOutput.h"

#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"
#include "math/ExpressionEvaluator.h"

#include "CException.h"

#include <memory>

namespace Quarvin::JuceQuarvinLib::Effects
{

std::string CableOutput::ReadTarget(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const auto* target = UIBuilderUtils::GetAttribute("out-target", node);
    if (target == nullptr)
        throw CException("[" + name + "] A cable output needs an \"out-target\".", "CableOutput", __LINE__);
    return ReplaceConstants(UIBuilderUtils::AttributeText(target), shared.stringConstants);
}

// Gives 0 when no "cable-color" is found on the node or its predefined style, the same value a new
// socket starts with.
uint32_t CableOutput::ReadColour(xml_tools::Node* node, SShared& shared)
{
    const xml_tools::Node* style = UIBuilderUtils::GetPredefinedStyle(node, shared);
    const auto* colour = UIBuilderUtils::GetAttribute("cable-color", node, style);
    return colour ? AColour::GetColourFromAttribute(colour, StyleAttributes::StyleContextOf(shared)).getARGB() : 0u;
}

CableOutput* CableOutput::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    // The unique_ptr frees the socket if reading the colour throws; release() then hands the bare
    // pointer to the caller.
    auto socket = std::make_unique<CableOutput>(name, ReadTarget(node, name, shared));
    socket->cableColour = ReadColour(node, shared);
    return socket.release();
}

}  // namespace Quarvin::JuceQuarvinLib::Effects
