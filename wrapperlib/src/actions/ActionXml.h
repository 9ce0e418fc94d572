#pragma once
// Attribute reading shared by the parameter actions: constants replaced in
// parameter names, numbers evaluated over the build context.

#include "DeclarativeXml/SShared.h"
#include "xml_tools.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Quarvin::WrapperLib::ActionXml
{

using JuceQuarvinLib::SShared;

// The attribute's raw text, or nothing.
std::optional<std::string> RawText(const xml_tools::Node* node, std::string_view name);
// The attribute's text with the text constants replaced, or nothing.
std::optional<std::string> Text(const xml_tools::Node* node, std::string_view name, const SShared& shared);
// As Text; a missing attribute throws the required-attribute error.
std::string RequiredText(const xml_tools::Node* node, std::string_view name, const SShared& shared,
                         const std::string& context = {});
// The attribute evaluated over the numeric constants, or nothing.
std::optional<double> Number(const xml_tools::Node* node, std::string_view name, const SShared& shared);
// A truth value "0"/"1" (constants allowed); fallback when absent.
bool Bool(const xml_tools::Node* node, std::string_view name, const SShared& shared, bool fallback);
std::string NodeName(const xml_tools::Node* node);
// Leading blanks, sign and digits, as the C string-to-int reading does; 0 without digits.
long long LeadingInteger(std::string_view text, bool* hasDigits = nullptr);
// Calls visit with each child element after the builder's expansion
// (constants, for, with, if; array, replace and group refused).
void ForEachChild(const xml_tools::Node* node, const SShared& shared,
                  const std::function<void(xml_tools::Node*)>& visit);
// An empty context for callers that give none.
SShared& EmptyContext();

} // namespace Quarvin::WrapperLib::ActionXml

namespace Quarvin::WrapperLib::ActionXml
{
// An optional integer attribute (an expression over the constants) refused
// above max; the default is returned unchecked. The unsigned reading keeps
// the low 32 bits of the truncated value, so -1 reads 4294967295.
template <typename T>
T GetIntAttributeWithMax(std::string_view name, const xml_tools::Node* node, const xml_tools::Node* style,
                         T defaultValue, const SShared& shared, T max);
} // namespace Quarvin::WrapperLib::ActionXml
