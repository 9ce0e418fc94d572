#include "UIEffects/Cables/CableOutput.h"

#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"
#include "math/ExpressionEvaluator.h"

#include "CException.h"

namespace Quarvin::JuceQuarvinLib::Effects
{

CableOutput* CableOutput::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const xml_tools::Node* style = UIBuilderUtils::GetPredefinedStyle(node, shared);
    const auto* target = UIBuilderUtils::GetAttribute("out-target", node);
    if (target == nullptr)
        throw CException("[" + name + "] A cable output needs an \"out-target\".", "CableOutput", __LINE__);
    auto* socket =
        new CableOutput(name, ReplaceConstants(UIBuilderUtils::AttributeText(target), shared.stringConstants));
    if (const auto* colour = UIBuilderUtils::GetAttribute("cable-color", node, style))
        socket->cableColour =
            AColour::GetColourFromAttribute(colour, StyleAttributes::StyleContextOf(shared)).getARGB();
    return socket;
}

}  // namespace Quarvin::JuceQuarvinLib::Effects
