/*
 * Turns an element's parameter attributes and child nodes into one record: a main parameter id,
 * lists of ids and names, and the tooltip settings. GetParameterAttribute gathers the lists first,
 * from a multi-param range and then from child nodes, and afterwards settles the main id from the
 * single attribute or the first list entry. Both sources go through ReadParameter, which expands
 * string constants in the name and asks the lookup in the shared state for the id. That shared
 * state is also written here: a multi-param range sets numeric constants and applies a new
 * PARAM_IDX for each index.
 */
#include "DeclarativeUI/ParametersAttributes.h"

#include "DeclarativeXml/AttributeReads.h"

#include "DeclarativeXml/UIBuilderUtils.h"

#include "CException.h"
#include "math/ExpressionEvaluator.h"

#include <cctype>
#include <charconv>
#include <limits>

namespace Quarvin::JuceQuarvinLib
{
namespace
{

// The integer at the start of a text: leading blanks and a sign allowed,
// reading stops at the first other character. False without digits or out of range.
bool LeadingInteger(const std::string& text, int64_t& value)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    // Either sign is consumed here, since from_chars into an unsigned type accepts none; a second
    // sign, as in "+-5", therefore fails.
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    uint64_t magnitude = 0;
    const auto parsed = std::from_chars(text.data() + i, text.data() + text.size(), magnitude);
    // Capping the magnitude at the int64 maximum keeps the cast and the negation below from
    // overflowing. On failure value is left untouched.
    if (parsed.ec != std::errc() || magnitude > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        return false;
    value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

// "12px" gives 12; "abc" and an empty text give 0, so callers that test for > 0 treat unreadable
// text as off.
int64_t LeadingIntegerOrZero(const std::string& text)
{
    int64_t value = 0;
    return LeadingInteger(text, value) ? value : 0;
}

}  // namespace

namespace ParametersAttributes
{

SParameterAttribute ReadParameter(xml_tools::Node* node, const std::string& title, xml_tools::Attribute* attribute,
                                  SShared& shared)
{
    SParameterAttribute record;
    if (!attribute)
        throw CException("No parameter attribute for node " + title, __FILE__, __LINE__);
    record.paramName = ReplaceConstants(UIBuilderUtils::AttributeText(attribute), shared.stringConstants);
    if (const auto* internal = node->first_attribute("internal"))
        record.internal = LeadingIntegerOrZero(UIBuilderUtils::AttributeText(internal)) > 0;
    if (!shared.paramIdLookup)
        throw CException("No parameter name resolver for node " + title, __FILE__, __LINE__);
    record.paramId = shared.paramIdLookup(title, record.paramName, record.internal);
    // An unresolved name is an error when names are required. Otherwise its leading integer serves
    // as the id: "12" gives 12, and "-2" wraps to 0xFFFFFFFE. Text without a number, or one
    // outside the int32 range, leaves the id at 0xFFFFFFFF.
    if (record.paramId == 0xFFFFFFFFu)
    {
        if (shared.paramNamesRequired)
            throw CException("Param id not found " + record.paramName, __FILE__, __LINE__);
        int64_t number = 0;
        if (LeadingInteger(record.paramName, number) && number >= std::numeric_limits<int32_t>::min() &&
            number <= std::numeric_limits<int32_t>::max())
            record.paramId = static_cast<uint32_t>(static_cast<int32_t>(number));
    }
    return record;
}

// An absent attribute leaves its field as it was in the record. The two values are parsed
// differently: param-tooltip must start with a number above 0 to count as on, while
// param-tooltip-popup goes through the boolean reader with macros.
void ReadTooltipAttributes(xml_tools::Node* node, SShared& shared, SParameterAttribute& record)
{
    const auto* style = UIBuilderUtils::GetPredefinedStyle(node, shared);
    if (const auto* tooltip = UIBuilderUtils::GetAttribute("param-tooltip", node, style))
        record.showTooltip =
            LeadingIntegerOrZero(ReplaceConstants(UIBuilderUtils::AttributeText(tooltip), shared.stringConstants)) > 0;
    if (const auto* popup = UIBuilderUtils::GetAttribute("param-tooltip-popup", node, style))
        record.tooltipPopup = xml_tools::GetBoolAttributeWithMacros(popup, UIBuilderUtils::NodeName(node),
                                                                    shared.numericConstants, shared.stringConstants)
                                  ? 1
                                  : 0;
}

SParameterAttribute GetParameterAttribute(xml_tools::Node* node, const std::string& title, SShared& shared,
                                          const std::string& attributeName)
{
    SParameterAttribute record;
    std::vector<uint32_t> ids;
    std::vector<std::string> names;
    if (auto* multi = node->first_attribute("multi-param"))
    {
        const auto* minAttribute = node->first_attribute("param-idx-min");
        ThrowRequiredAttributeMissing(minAttribute, __FILE__, __LINE__, "param-idx-min");
        const auto* maxAttribute = node->first_attribute("param-idx-max");
        ThrowRequiredAttributeMissing(maxAttribute, __FILE__, __LINE__, "param-idx-max");
        const int64_t low = LeadingIntegerOrZero(UIBuilderUtils::AttributeText(minAttribute));
        const int64_t high = LeadingIntegerOrZero(UIBuilderUtils::AttributeText(maxAttribute));
        shared.numericConstants["PARAM_MIN"] = static_cast<double>(low);
        shared.numericConstants["PARAM_MAX"] = static_cast<double>(high);
        if (!shared.stringConstants.count("PARAM_IDX"))
            throw CException("PARAM_IDX need to be defined as string when using multi-param", __FILE__, __LINE__);
        // A maximum exactly one below the minimum is a valid empty range: 3 to 2 passes and the
        // loop adds nothing, while 3 to 1 throws.
        if (high < low - 1)
            throw CException("multi-param of " + title + ": param-idx-max " + std::to_string(high) +
                                 " is below param-idx-min " + std::to_string(low),
                             __FILE__, __LINE__);
        for (int64_t index = low; index <= high; ++index)
        {
            // PARAM_IDX is applied before the read because ReadParameter expands string constants
            // in the name. A range of 1 to 3 reads the same attribute three times, adding one id
            // and one name each time.
            UIBuilderUtils::ApplyAliasMap({{"PARAM_IDX", std::to_string(index)}}, shared.stringConstants);
            record = ReadParameter(node, title, multi, shared);
            ids.push_back(record.paramId);
            names.push_back(record.paramName);
        }
    }
    UIBuilderUtils::ForEachChildNode(node, shared, [&](xml_tools::Node* child) {
        AddMultipleParameterNodes(child, title, shared, ids, names);
    });
    auto* single = node->first_attribute(attributeName.c_str());
    UIBuilderUtils::NoteAttributeRead(single);
    // A single attribute replaces the whole record, but the collected ids stay in the lists and do
    // not gain the single one.
    if (single)
        record = ReadParameter(node, title, single, shared);
    else if (!ids.empty())
        record.paramId = ids.front();
    // Tooltips are read after the main parameter because ReadParameter returns a fresh record,
    // which would discard settings made earlier.
    ReadTooltipAttributes(node, shared, record);
    record.paramIds = std::move(ids);
    record.paramNames = std::move(names);
    return record;
}

}  // namespace ParametersAttributes

void AddMultipleParameterNodes(xml_tools::Node* node, const std::string& title, SShared& shared,
                               std::vector<uint32_t>& ids, std::vector<std::string>& names)
{
    const std::string name = UIBuilderUtils::NodeName(node);
    if (name == "multiple_params")
    {
        auto* param = node->first_attribute("param");
        ThrowRequiredAttributeMissing(param, __FILE__, __LINE__, "param");
        ids.push_back(ParametersAttributes::ReadParameter(node, title, param, shared).paramId);
        // The title is optional and the id is added regardless, so names can be shorter than ids
        // and positions in the two lists need not match.
        if (const auto* childTitle = node->first_attribute("title"))
            names.push_back(ReplaceConstants(UIBuilderUtils::AttributeText(childTitle), shared.stringConstants));
    }
    else if (name == "params")
        UIBuilderUtils::ForEachChildNode(node, shared, [&](xml_tools::Node* child) {
            // Groups may nest to any depth, all adding to the same two lists; nodes with other
            // names are ignored.
            AddMultipleParameterNodes(child, title, shared, ids, names);
        });
}

}  // namespace Quarvin::JuceQuarvinLib
