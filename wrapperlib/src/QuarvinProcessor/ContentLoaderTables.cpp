/*
 * Reads constants, item lists, lookup tables and parameter mappings from XML nodes and stores or
 * resolves them through one shared ProcessorContents. Order matters, because later entries look up
 * earlier ones by name: a constant's expression sees the double constants already stored, an item
 * list can pull in lists already registered, and a mapping can refer to a table that
 * ReadMappingTables has already added to mDescriptors. Item lists and tables are registered with
 * mDescriptors, while mItemLists maps names to list pointers. Most bad input throws, so contents
 * may be left partly filled.
 */
#include "QuarvinProcessor/ContentLoader.h"

#include "CLog.h"
#include "NumberText.h"
#include "QuarvinProcessor/ContentLoaderDetail.h"
#include "math/ExpressionEvaluator.h"
#include "math/mapping/PotardMappingUtils.h"
#include "math/mapping/TablePotardMapping.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace Quarvin::WrapperLib
{

using namespace ContentLoaderDetail;

namespace
{
// Compares the new name with each stored one in both directions, so "gain" clashes with "gain_max"
// whichever comes first. An identical name clashes too, since a string contains itself. Only the
// map passed in is searched, so a double and a string constant may have overlapping names.
template <class Map>
void CheckConstantName(const Map& map, const std::string& name)
{
    for (const auto& entry : map)
        if (entry.first.find(name) != std::string::npos || name.find(entry.first) != std::string::npos)
            Throw("Conflict in constant names (one is a substring of the other): " + name + " vs " + entry.first + " ",
                  __LINE__);
}
} // namespace

// Finds the first "constants" element among firstNode and its following siblings; having none
// counts as success. An element kind other than double or string gives false instead of an
// exception, and constants stored before that point remain in contents.
bool ContentLoader::ParseConstants(xml_tools::Node* firstNode, ProcessorContents& contents)
{
    xml_tools::Node* constants = firstNode;
    while (constants && !(constants->type() == rapidxml::node_element && NodeName(constants) == "constants"))
        constants = constants->next_sibling();
    if (!constants)
        return true;
    for (xml_tools::Node* child = constants->first_node(); child; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const auto* nameAttr = child->first_attribute("name");
        ThrowRequiredAttributeMissing(nameAttr, kFile, __LINE__, "name");
        const std::string name = AttributeValue(nameAttr);
        // The empty test comes first because name[0] is then known to be a real character.
        if (name.empty() || name[0] == '-' || (name[0] >= '0' && name[0] <= '9'))
            Throw("Constants can't begin with a '-' or a number: " + name, __LINE__);
        const std::string_view kind = NodeName(child);
        const bool isDouble = kind == "double";
        if (!isDouble && kind != "string")
        {
            CLog::Log("gui", CLog::kError, kFile, ":", __LINE__, " [ ", "ParseConstants", " ] ",
                      "[XML] Constants Node not supported in param xml: ", kind, " title = ", name);
            return false;
        }
        // Only the exact text "1" turns this on; any other value, such as "true", leaves it off.
        const auto* ignoreAttr = child->first_attribute("ignore-if-exists");
        const bool ignoreIfExists = ignoreAttr && AttributeValue(ignoreAttr) == "1";
        const bool exists = isDouble ? contents.mDoubleConstants.count(name) != 0
                                     : contents.mStringConstants.count(name) != 0;
        // Skipping here means the value of an ignored duplicate is neither required nor evaluated.
        // Without the flag, a duplicate goes on to CheckConstantName, which rejects it.
        if (exists && ignoreIfExists)
            continue;
        const auto* valueAttr = child->first_attribute("value");
        ThrowRequiredAttributeMissing(valueAttr, kFile, __LINE__, "value");
        if (isDouble)
        {
            // Evaluated before the constant is stored, so an expression can use double constants
            // defined above it but not itself.
            const double value = ExpressionEvaluator::evaluate(AttributeValue(valueAttr), contents.mDoubleConstants);
            CheckConstantName(contents.mDoubleConstants, name);
            contents.mDoubleConstants.emplace(name, value);
        }
        else
        {
            CheckConstantName(contents.mStringConstants, name);
            contents.mStringConstants.emplace(name, AttributeValue(valueAttr));
        }
    }
    return true;
}

// With clearFirst false, names from earlier calls stay usable by the new lists, and reusing one of
// them is an error.
void ContentLoader::ReadItemLists(xml_tools::Node* parent, ProcessorContents& contents, bool clearFirst)
{
    if (clearFirst)
        contents.mItemLists.clear();
    for (xml_tools::Node* child = parent->first_node("item_list"); child; child = child->next_sibling("item_list"))
    {
        const auto* nameAttr = child->first_attribute("name");
        ThrowRequiredAttributeMissing(nameAttr, kFile, __LINE__, "name");
        const std::string name = AttributeValue(nameAttr);
        if (contents.mItemLists.count(name) != 0)
            Throw("Duplicated Item List name " + name, __LINE__);
        // The name is registered only after the list has been read, so a list that refers to
        // itself or to a later one fails with "not existing".
        contents.mItemLists[name] = ReadUnversionnedItemList(child, contents, name, false);
    }
}

// Builds a list from the children of listNode in document order. Two single-child forms return
// early without creating a list here: a lone reference to another list, and a lone "from" range.
// Elements other than item and item_list add nothing to the result.
ItemList* ContentLoader::ReadUnversionnedItemList(xml_tools::Node* listNode, ProcessorContents& contents,
                                                  const std::string& listName, bool processorValuesRequired)
{
    size_t n = 0;
    xml_tools::Node* single = nullptr;
    for (xml_tools::Node* child = listNode->first_node(); child; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        // Counts elements only, so comments or text between tags don't defeat the single-child
        // shortcuts below.
        ++n;
        single = child;
    }
    if (n == 1 && NodeName(single) == "item_list")
    {
        const auto* nameAttr = single->first_attribute("name");
        ThrowRequiredAttributeMissing(nameAttr, kFile, __LINE__, "name");
        const std::string name = AttributeValue(nameAttr);
        auto it = contents.mItemLists.find(name);
        if (it == contents.mItemLists.end())
            Throw("Item List " + name + " not existing", __LINE__);
        // Returns the registered list itself, not a copy, so both names share one object and a
        // change made through one shows through the other.
        return it->second;
    }
    // Next automatic processor value. It grows by one per plain item, even when that item has its
    // own processorvalue.
    int64_t counter = 0;
    if (n == 1 && single->first_attribute("from"))
        return GetPrecomputedFromToList(nullptr, single, listName, contents, counter);

    ItemList* list = contents.mDescriptors->AddItemList();
    // Only a starting capacity: ranges and nested lists can add more than one entry per child.
    list->mItems.reserve(n > 0 ? n : 1);
    for (xml_tools::Node* child = listNode->first_node(); child; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string_view kind = NodeName(child);
        if (kind == "item")
        {
            if (child->first_attribute("from"))
            {
                GetPrecomputedFromToList(list, child, listName, contents, counter);
                continue;
            }
            const auto* textAttr = child->first_attribute("text");
            ThrowRequiredAttributeMissing(textAttr, kFile, __LINE__, "text");
            const std::string text = AttributeValue(textAttr);
            // The limit is in bytes, not characters; exactly 256 is still accepted.
            if (text.size() > 256)
                Throw("Item too long " + text, __LINE__);
            list->mItems.push_back(text);
            if (const auto* valueAttr = child->first_attribute("processorvalue"))
            {
                list->mAutomaticValues = false;
                const double value = ReadDouble(valueAttr->value());
                // Must be checked before the cast to int32_t, which is undefined for values out of
                // range. NaN fails both comparisons and is rejected here as well.
                const bool fits = value >= std::numeric_limits<int32_t>::min() &&
                                  value <= std::numeric_limits<int32_t>::max();
                // The value must survive the trip through int32_t and float unchanged. 2.5 fails
                // because it truncates to 2, and 16777217 fails because the nearest float is
                // 16777216.
                if (!fits || static_cast<double>(static_cast<float>(static_cast<int32_t>(value))) != value)
                {
                    const std::string message =
                        listName +
                        " uses a non int discrete value, the items should be mapped to int values for the processor";
                    CLog::Log("description", CLog::kError, message);
                    throw CException(message, "ReadUnversionnedItemList", __LINE__);
                }
                list->mProcessorValues.push_back(static_cast<int32_t>(value));
            }
            else
            {
                if (!list->mAutomaticValues)
                    CLog::Log("description", CLog::kError, listName,
                              " uses item without specifying the value for the processor\nIf you prefer to have "
                              "automatic values use just never set the processor value for any of the items and "
                              "values will be starting at zero like an enumeration ");
                list->mProcessorValues.push_back(CheckedProcessorValue(counter, listName, __LINE__));
                // Throws only once mAutomaticValues is false; a list relying wholly on automatic
                // values is accepted even when processor values are required.
                if (processorValuesRequired && !list->mAutomaticValues)
                    ThrowRequiredAttributeMissing(static_cast<const xml_tools::Attribute*>(nullptr), kFile, __LINE__,
                                                  "processorvalue");
            }
            ++counter;
        }
        else if (kind == "item_list")
        {
            if (child->first_attribute("version"))
                Throw(listName + ": can't have versionned item_list inside another item_list.", __LINE__);
            const auto* nameAttr = child->first_attribute("name");
            ThrowRequiredAttributeMissing(nameAttr, kFile, __LINE__, "name");
            const std::string name = AttributeValue(nameAttr);
            auto it = contents.mItemLists.find(name);
            if (it == contents.mItemLists.end())
                Throw("Item List " + name + " not existing", __LINE__);
            // Copies the entries in, unlike the lone reference above, so this list stays a
            // separate object.
            list->Append(*it->second);
            // Automatic numbering resumes after the last value present: if the appended list ends
            // in 3, the next plain item gets 4.
            counter = list->mProcessorValues.empty() ? 0 : int64_t{list->mProcessorValues.back()} + 1;
        }
    }
    return list;
}

// Handles each mapping-table among firstNode and its siblings, passing over other nodes.
void ContentLoader::ReadMappingTables(xml_tools::Node* firstNode, ProcessorContents& contents)
{
    for (xml_tools::Node* node = firstNode; node; node = node->next_sibling())
    {
        if (node->type() != rapidxml::node_element || NodeName(node) != "mapping-table")
            continue;
        const auto* nameAttr = node->first_attribute("name");
        ThrowRequiredAttributeMissing(nameAttr, kFile, __LINE__, "name");
        const auto* valuesAttr = node->first_attribute("values");
        ThrowRequiredAttributeMissing(valuesAttr, kFile, __LINE__, "values");
        const std::string name = AttributeValue(nameAttr);
        const std::string text = AttributeValue(valuesAttr);
        std::vector<float> values;
        const char* p = text.c_str();
        while (*p)
        {
            // Separators and the float suffix are skipped alike, so "0.5f, 1f" gives 0.5 and 1.
            if (*p == 'f' || *p == ',' || *p == ' ' || *p == '\t')
            {
                ++p;
                continue;
            }
            size_t used = 0;
            const float value = ReadFloat(p, &used);
            const char* end = p + used;
            // Nothing consumed means the text is not a number; without this exit the loop would
            // never advance.
            if (end == p)
                Throw("mapping-table '" + name + "': Can't convert value to float: " + std::string(p), __LINE__);
            values.push_back(value);
            p = end;
        }
        auto mapping = std::make_unique<MappingTools::TablePotardMapping>(std::move(values));
        // Ownership is passed to mDescriptors; mappings later get the table by name as a raw
        // pointer.
        contents.mDescriptors->AddCustomMapping(name, std::move(mapping));
    }
}

// Collects attribute pointers that still belong to the XML node, so the document must stay alive
// until the mapping is built. An attribute that is absent is stored as null.
std::optional<MappingTools::PotardMappingVariant> ContentLoader::ReadMappingAttributes(xml_tools::Node* node,
                                                                                      const std::string& paramName,
                                                                                      ProcessorContents& contents)
{
    if (!node->first_attribute())
        return std::nullopt;
    MappingAttributes attributes;
    attributes.mMapping = node->first_attribute("mapping");
    attributes.mMin = node->first_attribute("mapping-min");
    attributes.mMax = node->first_attribute("mapping-max");
    attributes.mPrecision = node->first_attribute("mapping-precision");
    attributes.mPrecisionFinetune = node->first_attribute("mapping-precision-finetune");
    attributes.mFlipped = node->first_attribute("mapping-flipped");
    attributes.mTable = node->first_attribute("mapping-table");
    return BuildMappingFromAttributes(std::string(NodeName(node)), attributes, paramName, contents);
}

// Chooses between a tagged mapping and a named table, then applies precision and flip on top.
// Returns nullopt when neither is given, in which case precision and flip attributes alone have no
// effect.
std::optional<MappingTools::PotardMappingVariant> ContentLoader::BuildMappingFromAttributes(
    const std::string& tagName, const MappingAttributes& a, const std::string& paramName, ProcessorContents& contents)
{
    MappingTools::PotardMappingVariant variant;
    if (a.mMapping || a.mMin || a.mMax)
    {
        if (a.mTable)
            Throw("mapping-table is not compatible with mapping, mapping-min, and mapping-max.", __LINE__);
        // Giving just a range is enough to select a linear mapping.
        const std::string tag = a.mMapping ? AttributeValue(a.mMapping) : std::string("linear");
        variant = contents.mLoader ? contents.mLoader->CreateMappingFromTag(tag, contents)
                                   : MappingTools::ParseMappingTag(tag, -1, 0.f, 1.f);
        // A missing mapping object is treated like a linear scale, so both bounds are required.
        // For a non-linear scale, mapping-min and mapping-max are not read and the variant keeps
        // the range it was created with.
        if (!variant.mMappingPtr || !variant.mMappingPtr->IsNonLinearScale())
        {
            ThrowRequiredAttributeMissing(a.mMin, kFile, __LINE__, "mapping-min", paramName);
            ThrowRequiredAttributeMissing(a.mMax, kFile, __LINE__, "mapping-max", paramName);
            variant.mMin = static_cast<float>(ReadDouble(a.mMin->value()));
            variant.mMax = static_cast<float>(ReadDouble(a.mMax->value()));
        }
    }
    else if (a.mTable)
    {
        const std::string name = AttributeValue(a.mTable);
        // Missing descriptors and an unknown name both end in the same "not found" error.
        MappingTools::IPotardMappingCustom* custom =
            contents.mDescriptors ? contents.mDescriptors->GetCustomMapping(name) : nullptr;
        if (!custom)
            Throw("mapping-table '" + name + "' not found.", __LINE__);
        variant.SetCustom(custom);
        // The range comes from the table's own values; the precision and flip defaults set here
        // can still be overridden below.
        variant.mMin = custom->GetMinValue();
        variant.mMax = custom->GetMaxValue();
        variant.mPrecision = -1;
        variant.mPrecisionFinetune = -1;
        variant.mFlipped = false;
    }
    else
        return std::nullopt;

    // The finetune precision is considered only alongside mapping-precision. With precision 2, a
    // finetune of 4 gives 2 and 4, while an absent or -1 finetune gives 2 and 2. Text that doesn't
    // start with a number reads as 0.
    if (a.mPrecision)
    {
        const int p = static_cast<int>(std::strtol(a.mPrecision->value(), nullptr, 10));
        int f = a.mPrecisionFinetune ? static_cast<int>(std::strtol(a.mPrecisionFinetune->value(), nullptr, 10)) : p;
        if (f == -1)
            f = p;
        variant.mPrecision = p;
        variant.mPrecisionFinetune = f;
    }
    if (a.mFlipped)
        variant.mFlipped = xml_tools::ParseBool(AttributeValue(a.mFlipped), tagName, "mapping-flipped");
    return variant;
}

} // namespace Quarvin::WrapperLib
