#pragma once
// The builder's XML utilities, one module for every reader of gui_xml-style
// files: the expansion of "for", "with", "if", "array", "replace" and "group"
// children, and the attribute readers that resolve constants and styles.
// Nothing here needs a GUI.

#include "DeclarativeXml/SShared.h"

#include "CException.h"
#include "math/ExpressionEvaluator.h"
#include "xml_tools.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Quarvin::JuceQuarvinLib::UIBuilderUtils
{

using Node = xml_tools::Node;
using Attribute = xml_tools::Attribute;
using NumericTable = std::map<std::string, double>;
using StringTable = std::map<std::string, std::string>;
using NodeCallback = std::function<void(Node*)>;

enum ExpansionFlag : uint32_t
{
    kNoFlags = 0,
    NumericConstants = 1,  // loop and numeric alias values also become numeric constants
    TimeArrays = 2,        // titled "for"/"array" nodes are timed
    NoArrays = 4,          // "array", "replace" and "group" are refused
};

// One source of a "for" node.
struct SForLoop
{
    std::string name;
    std::string from;
    std::string to;
    std::string current;
    bool descending = false;
    bool inclusive = true;
    int32_t step = 1;
};

// The aliases of one array record and the node whose children it hands out.
struct SAliasedNode
{
    std::map<std::string, std::string> aliases;
    Node* node = nullptr;
};

// ---- Node expansion ------------------------------------------------------

void ForEachChildNode(Node* node, SShared& shared, NodeCallback callback, uint32_t flags = kNoFlags);
void ProcessChildNodes(Node* node, SShared& shared, std::string_view elementName, NodeCallback callback,
                       uint32_t flags = kNoFlags);
std::vector<SForLoop> ParseForNode(Node* forNode, SShared& shared);
bool NextForValue(SForLoop& loop, StringTable& stringConstants, NumericTable* numericConstants);
std::vector<SAliasedNode> ReplaceNodeGetListOfAliasMap(Node* node, SShared& shared);
void ApplyAliasMap(const std::map<std::string, std::string>& aliases, StringTable& stringConstants);
void ExpandReplaceNode(Node* node, SShared& shared, std::string_view elementName, const NodeCallback& callback,
                       bool numeric);

// ---- Attribute lookup ----------------------------------------------------

// The element's attribute, else the style's, else null; a null element throws.
Attribute* GetAttribute(std::string_view name, const Node* node, const Node* style = nullptr);
// The style named by the element's "predefined-style" attribute, or null.
Node* GetPredefinedStyle(const Node* node, const SShared& shared);

std::string NodeName(const Node* node);
std::string AttributeText(const Attribute* attribute);

// Numbers in messages: integers in decimal, floating values with six decimals.
template <typename T>
std::string NumberText(T value)
{
    char buffer[400];
    std::to_chars_result result;
    if constexpr (std::is_floating_point_v<T>)
        result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
    else
        result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    if (result.ec != std::errc())
        return "?";
    return std::string(buffer, result.ptr);
}

// Evaluates an attribute's text with the numeric constants.
double EvaluateAttribute(const Attribute* attribute, const NumericTable& constants);

// Converts an evaluated value to T: truncation for integers. A value the type
// cannot hold is refused (a negative value wraps for unsigned 64-bit, as a
// two's-complement integer would).
template <typename T>
T ConvertEvaluated(double value, std::string_view name)
{
    if constexpr (std::is_floating_point_v<T>)
        return static_cast<T>(value);
    else
    {
        const double truncated = std::trunc(value);
        if constexpr (std::is_same_v<T, uint64_t>)
        {
            if (std::isfinite(truncated) && truncated >= -9223372036854775808.0 && truncated < 18446744073709551616.0)
            {
                if (truncated < 0)
                    return static_cast<uint64_t>(static_cast<int64_t>(truncated));
                return static_cast<uint64_t>(truncated);
            }
        }
        else if (std::isfinite(truncated) && truncated >= static_cast<double>(std::numeric_limits<T>::lowest()) &&
                 truncated <= static_cast<double>(std::numeric_limits<T>::max()))
            return static_cast<T>(truncated);
        throw CException("attribute " + std::string(name) + " out of range: " + NumberText(value), "ConvertEvaluated",
                         __LINE__);
    }
}

// ---- Attribute readers ---------------------------------------------------

std::string GetAttributeString(std::string_view name, const Node* node, const Node* style,
                               const std::string& defaultValue, const SShared& shared);
std::string GetMandatoryAttributeString(std::string_view context, std::string_view name, const Node* node,
                                        const Node* style, const SShared& shared);
// A 0/1 flag (numeric constants allowed) of the node or its style; the
// default when neither has it.
bool GetBoolAttribute(std::string_view name, const Node* node, const Node* style, bool defaultValue,
                      const NumericTable& constants);
double GetAttributeDouble(std::string_view name, const Node* node, const Node* style, double defaultValue,
                          const NumericTable& constants, double max = std::numeric_limits<double>::max());
int32_t GetMandatoryAttributeInt(std::string_view context, std::string_view name, const Node* node, const Node* style,
                                 const NumericTable& constants, int32_t max = std::numeric_limits<int32_t>::max());
float GetMandatoryAttributeFloat(std::string_view context, std::string_view name, const Node* node, const Node* style,
                                 const NumericTable& constants, float max = std::numeric_limits<float>::max());
double GetMandatoryAttributeDouble(std::string_view context, std::string_view name, const Node* node,
                                   const Node* style, const NumericTable& constants,
                                   double max = std::numeric_limits<double>::max());
std::optional<double> GetOptionalAttributeDouble(std::string_view name, const Node* node, const Node* style,
                                                 const NumericTable& constants);

// The string constant of that name; throws when there is none.
std::string GetConstStringAlias(const SShared& shared, const std::string& name);

// x with precision decimals; -1 chooses them from the magnitude.
std::string FloatToString(int precision, float x);

// Walks the attributes of a node that bear one name (all when empty).
class XmlAttributeIterator
{
public:
    XmlAttributeIterator(const Node* node, std::string_view name);
    Attribute* Get() const { return mCurrent; }
    explicit operator bool() const { return mCurrent != nullptr; }
    XmlAttributeIterator& operator++();

private:
    Attribute* mCurrent = nullptr;
    std::string mName;
};

}  // namespace Quarvin::JuceQuarvinLib::UIBuilderUtils

namespace Quarvin::JuceQuarvinLib::DeclarativeUI
{

// A number attribute of type T with a default and an upper bound; the
// default is returned unchecked when the attribute is missing.
template <typename T>
T GetBoundedAttribute(std::string_view name, const xml_tools::Node* node, const xml_tools::Node* style, T defaultValue,
                      const std::map<std::string, double>& constants, T max)
{
    const auto* attribute = UIBuilderUtils::GetAttribute(name, node, style);
    if (!attribute)
        return defaultValue;
    const double evaluated = UIBuilderUtils::EvaluateAttribute(attribute, constants);
    const T value = UIBuilderUtils::ConvertEvaluated<T>(evaluated, name);
    if (value > max)
        throw CException("attribute " + std::string(name) + " too big: " + UIBuilderUtils::NumberText(value) +
                             " (max " + UIBuilderUtils::NumberText(max) + ")",
                         __FILE__, __LINE__);
    return value;
}

}  // namespace Quarvin::JuceQuarvinLib::DeclarativeUI
