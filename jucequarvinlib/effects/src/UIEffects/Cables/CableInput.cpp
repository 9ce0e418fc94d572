/*
 * Builds an input socket from its XML node, with ReadAttributes filling what Create allocates and
 * LeadingInt turning the index texts into numbers.
 */
#include "UIEffects/Cables/CableInput.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeXml/UIBuilderUtils.h"

#include <cctype>
#include <climits>
#include <memory>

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
        // Tested after each digit, so value never outgrows long long: "99999999999" gives INT_MAX
        // and "-99999999999" gives INT_MIN.
        if (value > INT_MAX)
            return negative ? INT_MIN : INT_MAX;
    }
    return static_cast<int>(negative ? -value : value);
}

std::vector<uint32_t> CableInput::ReadAttributes(CableInput& socket, xml_tools::Node* node, const std::string& name,
                                                 SShared& shared)
{
    const xml_tools::Node* style = UIBuilderUtils::GetPredefinedStyle(node, shared);
    const SParameterAttribute record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    std::vector<uint32_t> ids = record.paramIds;
    // The single id counts only when the list is empty, and 0xFFFFFFFF is taken as no id.
    if (ids.empty() && record.paramId != 0xFFFFFFFFu)
        ids.push_back(record.paramId);
    // With no id the socket keeps -1, and CableManager then refuses it when it resolves its
    // sockets.
    if (!ids.empty())
        socket.parameterId = static_cast<int>(ids.front());
    if (const auto* none = UIBuilderUtils::GetAttribute("none-index", node, style))
        socket.noneIndex = LeadingInt(UIBuilderUtils::AttributeText(none));
    if (const auto* bypass = UIBuilderUtils::GetAttribute("bypass-index", node, style))
        socket.bypassIndex = LeadingInt(UIBuilderUtils::AttributeText(bypass));
    return ids;
}

CableInput* CableInput::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    auto socket = std::make_unique<CableInput>(name);
    ReadAttributes(*socket, node, name, shared);
    // The caller takes ownership; until here the unique_ptr frees the socket if reading the
    // attributes throws.
    return socket.release();
}

}  // namespace Quarvin::JuceQuarvinLib::Effects
