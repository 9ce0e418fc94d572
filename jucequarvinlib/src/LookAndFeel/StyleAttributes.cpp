/*
 * Reads attributes of XML elements for the style readers, falling back to a predefined style and
 * then to a default. StyleContextOf builds the context, GetPredefinedStyle finds the style
 * element, and the typed getters take that element as their fallback. Text constants are replaced
 * in strings, while numeric attributes go through the expression evaluator.
 */
#include "LookAndFeel/StyleAttributes.h"

#include "DeclarativeXml/AttributeReads.h"
#include "DeclarativeXml/SShared.h"

#include "CException.h"
#include "math/ExpressionEvaluator.h"

#include <charconv>
#include <string>
#include <system_error>

namespace Quarvin::JuceQuarvinLib::StyleAttributes
{

// The result borrows from shared: the numeric table and the style elements are held by pointer, so
// shared and its XML document must outlive the context.
SStyleContext StyleContextOf(const SShared& shared)
{
    SStyleContext context;
    for (const auto& [constant, value] : shared.colourConstants)
        context.mColourConstants.emplace(constant, juce::Colour(value));
    // Copied, unlike the numeric table below: a text constant added to shared later is not seen
    // here, a changed numeric one is.
    context.mTextConstants = shared.stringConstants;
    context.mSharedNumericConstants = &shared.numericConstants;
    for (const auto& [styleName, styleNode] : shared.predefinedStyles)
        context.mPredefinedStyles.emplace(styleName, styleNode);
    context.mSkin = shared.skinName;
    return context;
}

namespace
{
constexpr const char* kLocation = "jucequarvinlib/src/DeclarativeUI/UIBuilderUtils";

// Six decimals in fixed notation, whatever the process locale.
std::string FixedSix(float value)
{
    // Large enough for any float: 39 digits before the point, the point, six decimals and a sign
    // make 47 characters.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("nan");
}
}  // namespace

std::string_view AttributeText(const xml_tools::Attribute* attribute)
{
    if (!attribute || !attribute->value())
        return {};
    // A view into the XML document, valid only as long as the document is.
    return std::string_view(attribute->value(), attribute->value_size());
}

const xml_tools::Attribute* GetAttribute(std::string_view name, const xml_tools::Node* node,
                                         const xml_tools::Node* fallback)
{
    if (!node)
        throw CException("Node null when accessing to attribute " + std::string(name), kLocation, __LINE__);
    if (const auto* own = node->first_attribute(name.data(), name.size()))
    {
        // Only an attribute found on the element itself is noted as read; one taken from the
        // fallback is returned without it.
        UIBuilderUtils::NoteAttributeRead(own);
        return own;
    }
    if (fallback)
        return fallback->first_attribute(name.data(), name.size());
    return nullptr;
}

std::string GetAttributeString(std::string_view name, const xml_tools::Node* node, const xml_tools::Node* fallback,
                               const SStyleContext& context, const std::string& defaultText)
{
    const auto* attribute = GetAttribute(name, node, fallback);
    // Only absence gives the default, which is returned without constant replacement; an attribute
    // that is present but empty does not.
    if (!attribute)
        return defaultText;
    return ReplaceConstants(std::string(AttributeText(attribute)), context.mTextConstants);
}

const xml_tools::Node* GetPredefinedStyle(const xml_tools::Node* node, const SStyleContext& context)
{
    if (!node)
        return nullptr;
    const auto* attribute = node->first_attribute("predefined-style");
    if (!attribute)
        return nullptr;
    const std::string name(AttributeText(attribute));
    // The name is tried as written first, so a style whose name contains a constant's text is
    // found before any replacement.
    if (const auto found = context.mPredefinedStyles.find(name); found != context.mPredefinedStyles.end())
        return found->second;
    if (const auto found = context.mPredefinedStyles.find(ReplaceConstants(name, context.mTextConstants));
        found != context.mPredefinedStyles.end())
        return found->second;
    throw CException("Style " + name + " not existing", kLocation, __LINE__);
}

double EvaluateAttribute(const xml_tools::Attribute* attribute, const SStyleContext& context)
{
    return ExpressionEvaluator::evaluate(AttributeText(attribute), context.NumericConstants());
}

float GetAttributeFloat(std::string_view name, const xml_tools::Node* node, const xml_tools::Node* fallback,
                        const SStyleContext& context, float defaultValue, float maxValue)
{
    const auto* attribute = GetAttribute(name, node, fallback);
    if (!attribute)
        return defaultValue;
    const auto value = static_cast<float>(EvaluateAttribute(attribute, context));
    // Only the upper limit is checked: with a maximum of 100, 100 passes, 100.5 throws and -5 is
    // returned.
    if (value > maxValue)
        throw CException("attribute " + std::string(name) + " too big: " + FixedSix(value) + " (max " +
                             FixedSix(maxValue) + ")",
                         kLocation, __LINE__);
    return value;
}

}  // namespace Quarvin::JuceQuarvinLib::StyleAttributes
