#pragma once

#include "LookAndFeel/StyleContext.h"

#include <string>
#include <string_view>

namespace Quarvin::JuceQuarvinLib
{
struct SShared;
}

namespace Quarvin::JuceQuarvinLib::StyleAttributes
{

// The readers' view of a build context: its constants, styles and skin.
SStyleContext StyleContextOf(const SShared& shared);

// The element's attribute of that name, else the fallback's (its predefined
// style), else null. A null element throws.
const xml_tools::Attribute* GetAttribute(std::string_view name, const xml_tools::Node* node,
                                         const xml_tools::Node* fallback);

// The attribute's text with the text constants replaced, or the default.
std::string GetAttributeString(std::string_view name, const xml_tools::Node* node, const xml_tools::Node* fallback,
                               const SStyleContext& context, const std::string& defaultText);

// The style the element's "predefined-style" attribute names (looked up on the
// element only); null without the attribute; an unknown name throws.
const xml_tools::Node* GetPredefinedStyle(const xml_tools::Node* node, const SStyleContext& context);

// Optional numeric attribute: an expression over the numeric constants, at
// most maxValue. An absent attribute gives the default unchecked.
float GetAttributeFloat(std::string_view name, const xml_tools::Node* node, const xml_tools::Node* fallback,
                        const SStyleContext& context, float defaultValue, float maxValue);

// The expression of an attribute that must be present.
double EvaluateAttribute(const xml_tools::Attribute* attribute, const SStyleContext& context);

// The attribute's value as text ("" for null).
std::string_view AttributeText(const xml_tools::Attribute* attribute);

}  // namespace Quarvin::JuceQuarvinLib::StyleAttributes
