#include "UIEffects/Cables/CableInput.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeXml/UIBuilderUtils.h"

#include <cctype>
#include <climits>

namespace Quarvin::JuceQuarvinLib::Effects
{

int LeadingInt(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
    {
        value = value * 10 + (text[i] - '0');
        if (value > INT_MAX)
            return negative ? INT_MIN : INT_MAX;
    }
    return static_cast<int>(negative ? -value : value);
}

CableInput* CableInput::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const xml_tools::Node* style = UIBuilderUtils::GetPredefinedStyle(node, shared);
    const SParameterAttribute record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    auto* socket = new CableInput(name);
    if (!record.paramIds.empty())
        socket->parameterId = static_cast<int>(record.paramIds.front());
    else if (record.paramId != 0xFFFFFFFFu)
        socket->parameterId = static_cast<int>(record.paramId);
    if (const auto* none = UIBuilderUtils::GetAttribute("none-index", node, style))
        socket->noneIndex = LeadingInt(UIBuilderUtils::AttributeText(none));
    if (const auto* bypass = UIBuilderUtils::GetAttribute("bypass-index", node, style))
        socket->bypassIndex = LeadingInt(UIBuilderUtils::AttributeText(bypass));
    return socket;
}

}  // namespace Quarvin::JuceQuarvinLib::Effects
