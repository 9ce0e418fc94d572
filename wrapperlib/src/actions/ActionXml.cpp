/*
 * Reads XML attributes for the parameter actions as text, numbers, truth values or bounded
 * integers. Each reader first looks the attribute up, and a missing one yields nothing, a fallback
 * or an error depending on the reader. Text then has string constants replaced, while numeric
 * values are evaluated over the numeric constants of the same shared context. Child elements are
 * walked through the UI builder's own expansion with that context.
 */
#include "actions/ActionXml.h"

#include "DeclarativeXml/UIBuilderUtils.h"
#include "math/ExpressionEvaluator.h"

#include "CException.h"

#include <cctype>
#include <cmath>
#include <limits>
#include <type_traits>

namespace Quarvin::WrapperLib::ActionXml
{

namespace ActionXmlUtils = JuceQuarvinLib::UIBuilderUtils;

// The value is copied by its stored size, so no terminator is needed. An empty attribute gives an
// empty string, which differs from the nothing of a missing one.
std::optional<std::string> RawText(const xml_tools::Node* node, std::string_view name)
{
    const auto* attribute = ActionXmlUtils::GetAttribute(name, node);
    if (!attribute)
        return std::nullopt;
    return std::string(attribute->value(), attribute->value_size());
}

std::optional<std::string> Text(const xml_tools::Node* node, std::string_view name, const SShared& shared)
{
    auto raw = RawText(node, name);
    if (!raw)
        return std::nullopt;
    return ReplaceConstants(*raw, shared.stringConstants);
}

std::string RequiredText(const xml_tools::Node* node, std::string_view name, const SShared& shared,
                         const std::string& context)
{
    auto text = Text(node, name, shared);
    // This call has to throw, because the return below reads text without another check. An
    // attribute that is present but empty is not treated as missing.
    if (!text)
        ThrowAttributeMissing(__FILE__, __LINE__, std::string(name), context);
    return *text;
}

std::optional<double> Number(const xml_tools::Node* node, std::string_view name, const SShared& shared)
{
    const auto* attribute = ActionXmlUtils::GetAttribute(name, node);
    if (!attribute)
        return std::nullopt;
    return ActionXmlUtils::EvaluateAttribute(attribute, shared.numericConstants);
}

bool Bool(const xml_tools::Node* node, std::string_view name, const SShared& shared, bool fallback)
{
    const auto* attribute = ActionXmlUtils::GetAttribute(name, node);
    if (!attribute)
        return fallback;
    return xml_tools::GetBoolAttributeWithConstants(attribute, NodeName(node), shared.numericConstants);
}

std::string NodeName(const xml_tools::Node* node)
{
    return node ? std::string(node->name(), node->name_size()) : std::string();
}

// Reading stops at the first character that is not a digit, so " -12px" gives -12. Since 0 is also
// the result without digits, hasDigits is what tells "0" from "abc".
long long LeadingInteger(std::string_view text, bool* hasDigits)
{
    size_t pos = 0;
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        negative = text[pos++] == '-';
    long long value = 0;
    bool digits = false;
    constexpr long long kLimit = std::numeric_limits<long long>::max() / 10 - 10;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])))
    {
        digits = true;
        // Once value reaches the limit, further digits are consumed but no longer added. This
        // keeps the multiplication, and the later negation, from overflowing.
        if (value < kLimit)
            value = value * 10 + (text[pos] - '0');
        ++pos;
    }
    if (hasDigits)
        *hasDigits = digits;
    return negative ? -value : value;
}

template <typename T>
T GetIntAttributeWithMax(std::string_view name, const xml_tools::Node* node, const xml_tools::Node* style,
                         T defaultValue, const SShared& shared, T max)
{
    const auto* attribute = ActionXmlUtils::GetAttribute(name, node, style);
    if (!attribute)
        return defaultValue;
    // Truncation drops the fraction toward zero: 2.9 becomes 2 and -2.9 becomes -2.
    const double truncated = std::trunc(ActionXmlUtils::EvaluateAttribute(attribute, shared.numericConstants));
    T value{};
    if constexpr (std::is_same_v<T, unsigned>)
    {
        // Through a 64-bit signed integer, then its low 32 bits.
        if (!(std::fabs(truncated) < 9.2e18))
            throw CException("attribute " + std::string(name) + " out of range", "GetIntAttributeWithMax", __LINE__);
        value = static_cast<unsigned>(static_cast<uint64_t>(static_cast<int64_t>(truncated)) & 0xFFFFFFFFu);
    }
    else
    {
        // Both limits are exact as doubles, and NaN is refused here as well.
        if (!(truncated >= -2147483648.0 && truncated <= 2147483647.0))
            throw CException("attribute " + std::string(name) + " out of range", "GetIntAttributeWithMax", __LINE__);
        value = static_cast<int>(truncated);
    }
    // Compared after the conversion, so an unsigned -1 has become 4294967295 and fails a max of
    // 10. A signed value has no lower limit here.
    if (value > max)
        throw CException("attribute " + std::string(name) + " too big: " + std::to_string(value) + " (max " +
                             std::to_string(max) + ")",
                         "jucequarvinlib/src/DeclarativeUI/UIBuilderUtils", __LINE__);
    return value;
}

// The template body lives in this source file, so callers elsewhere can link only the types
// instantiated here.
template unsigned GetIntAttributeWithMax<unsigned>(std::string_view, const xml_tools::Node*, const xml_tools::Node*,
                                                   unsigned, const SShared&, unsigned);
template int GetIntAttributeWithMax<int>(std::string_view, const xml_tools::Node*, const xml_tools::Node*, int,
                                         const SShared&, int);

void ForEachChild(const xml_tools::Node* node, const SShared& shared,
                  const std::function<void(xml_tools::Node*)>& visit)
{
    ActionXmlUtils::ForEachChildNode(const_cast<xml_tools::Node*>(node), const_cast<SShared&>(shared), visit,
                                     ActionXmlUtils::NumericConstants | ActionXmlUtils::NoArrays);
}

// Each thread has one context, and repeated calls on it return the same object. A new call
// therefore also resets the budget for anyone still holding the earlier reference.
SShared& EmptyContext()
{
    static thread_local SShared context;
    // The context outlives every load: each use gets the whole read budget.
    context.budget = ReadBudget();
    return context;
}

} // namespace Quarvin::WrapperLib::ActionXml
