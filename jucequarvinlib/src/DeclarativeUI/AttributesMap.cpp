/*
 * Looks up, extends and copies attributes through the tables of getters and setters.
 * CopyAttributes walks the destination's table, reads each value through the source's getter and
 * writes it through the destination's setter, so neither object needs to know the other's class.
 */
#include "DeclarativeUI/AttributesMap.h"

#include <stdexcept>

namespace Quarvin::JuceQuarvinLib::DeclarativeUI
{

const AttributesMap::Entry& AttributesMap::At(std::string_view name) const
{
    const auto it = mEntries.find(name);
    if (it == mEntries.end())
        throw std::out_of_range("attribute " + std::string(name) + " not found.");
    return it->second;
}

AttributesMap& AttributesMap::SetParser(std::string_view name, Parser parser)
{
    const auto found = mEntries.find(name);
    if (found == mEntries.end())
        throw std::out_of_range("attribute " + std::string(name) + " not found.");
    found->second.parser = std::move(parser);
    return *this;
}

// The attribute's type follows the kind of value held. An entry already under this name, such as
// one taken over from the base table, is replaced.
AttributesMap& AttributesMap::DefConstant(const std::string& name, AttributeValue value)
{
    Entry entry;
    switch (value.Index())
    {
        case 0: entry.type = EAttributeType::Bool; break;
        case 1: entry.type = EAttributeType::Int; break;
        case 2: entry.type = EAttributeType::Unsigned; break;
        case 3: entry.type = EAttributeType::Float; break;
        case 4:
        case 5: entry.type = EAttributeType::String; break;
        default: entry.type = EAttributeType::Colour; break;
    }
    entry.defaultValue = value;
    // The getter holds its own copy of the value, but a value made with Ref still points to
    // outside text, which must outlive the map.
    entry.getter = [value](const AttributesHolder&) { return value; };
    entry.setter = [](AttributesHolder&, const AttributeValue&) {};
    entry.flags = ReadOnly | NonCopyable;
    mEntries[name] = std::move(entry);
    return *this;
}

void CopyAttributes(AttributesHolder& destination, const AttributesHolder& source)
{
    const AttributesMap& destinationMap = destination.GetAttributesMap();
    const AttributesMap& sourceMap = source.GetAttributesMap();
    for (const auto& [name, entry] : destinationMap.GetEntries())
    {
        if (entry.flags & NonCopyable)
            continue;
        const AttributesMap::Entry* sourceEntry = &entry;
        // Two holders sharing one table share its entries, so the lookup by name is needed only
        // when the tables differ. An attribute that the source lacks, or has with another type, is
        // skipped.
        if (&destinationMap != &sourceMap)
        {
            const auto it = sourceMap.GetEntries().find(name);
            if (it == sourceMap.GetEntries().end() || it->second.type != entry.type)
                continue;
            sourceEntry = &it->second;
        }
        const AttributeValue value = sourceEntry->getter(source);
        // The setter runs only on a real difference, which spares its side effects for equal
        // values.
        if (value != entry.getter(destination))
            entry.setter(destination, value);
    }
}

}  // namespace Quarvin::JuceQuarvinLib::DeclarativeUI
