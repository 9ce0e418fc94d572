#pragma once
// Per-class tables of named attributes (type, declared default, getter,
// setter, parser, flags), built once from the base class's table, so that
// attributes can be read, written and copied by name at run time.

#include "DeclarativeUI/AttributeValue.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>

namespace Quarvin::JuceQuarvinLib::DeclarativeUI
{

class AttributesMap;

// The base of every object that has attributes.
class AttributesHolder
{
public:
    virtual ~AttributesHolder() = default;
    virtual const AttributesMap& GetAttributesMap() const = 0;
};

enum class EAttributeType : int32_t
{
    Bool = 0,
    Int = 1,
    Unsigned = 2,
    Float = 3,
    String = 4,
    Colour = 5,
};

enum EAttributeFlag : uint32_t
{
    ReadOnly = 1,
    NonCopyable = 2,
    Image = 4,
};

template <typename T>
constexpr EAttributeType AttributeTypeOf()
{
    using D = std::decay_t<T>;
    if constexpr (std::is_same_v<D, bool>)
        return EAttributeType::Bool;
    else if constexpr (std::is_enum_v<D> || (std::is_integral_v<D> && std::is_signed_v<D>))
        return EAttributeType::Int;
    else if constexpr (std::is_integral_v<D>)
        return EAttributeType::Unsigned;
    else if constexpr (std::is_floating_point_v<D>)
        return EAttributeType::Float;
    else if constexpr (std::is_same_v<D, std::string>)
        return EAttributeType::String;
    else
        return EAttributeType::Colour;
}

class AttributesMap
{
public:
    using Getter = std::function<AttributeValue(const AttributesHolder&)>;
    using Setter = std::function<void(AttributesHolder&, const AttributeValue&)>;
    using Parser = std::function<AttributeValue(const std::string& text, const std::string& ownerName)>;

    struct Entry
    {
        EAttributeType type = EAttributeType::Bool;
        AttributeValue defaultValue{false};
        Getter getter;
        Setter setter;
        Parser parser;
        uint32_t flags = 0;
    };

    struct Hash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    using Entries = std::unordered_map<std::string, Entry, Hash, std::equal_to<>>;

    explicit AttributesMap(std::string name) : mName(std::move(name)) {}
    AttributesMap(std::string name, const AttributesMap& base) : mName(std::move(name)), mEntries(base.mEntries) {}

    const std::string& GetName() const { return mName; }
    const Entries& GetEntries() const { return mEntries; }
    // Throws std::out_of_range for a name the map lacks.
    const Entry& At(std::string_view name) const;
    bool Contains(std::string_view name) const { return mEntries.find(name) != mEntries.end(); }

    // An attribute over a data member.
    template <typename Class, typename Owner, typename M>
    AttributesMap& DefReadWrite(const std::string& name, M Owner::*member, AttributeValue defaultValue,
                                uint32_t flags = 0)
    {
        static_assert(std::is_base_of_v<Owner, Class>, "the member must belong to the class or a base");
        Entry entry;
        entry.type = AttributeTypeOf<M>();
        entry.defaultValue = std::move(defaultValue);
        entry.getter = [member](const AttributesHolder& holder) -> AttributeValue {
            const M& value = Downcast<const Class>(holder).*member;
            if constexpr (std::is_same_v<M, std::string>)
                return AttributeValue::Ref(value);
            else
                return AttributeValue(value);
        };
        entry.setter = [member](AttributesHolder& holder, const AttributeValue& value) {
            M converted = value.To<M>();
            Downcast<Class>(holder).*member = std::move(converted);
        };
        entry.flags = flags;
        mEntries[name] = std::move(entry);
        return *this;
    }

    // An attribute over a getter and a setter: callables taking the object
    // (member function pointers included). The type follows the getter.
    template <typename Class, typename G, typename S>
    AttributesMap& DefAccessors(const std::string& name, G getter, S setter, AttributeValue defaultValue,
                                uint32_t flags = 0)
    {
        using R = std::invoke_result_t<G, const Class&>;
        Entry entry;
        entry.type = AttributeTypeOf<R>();
        entry.defaultValue = std::move(defaultValue);
        entry.getter = [getter](const AttributesHolder& holder) -> AttributeValue {
            if constexpr (std::is_same_v<R, const std::string&>)
                return AttributeValue::Ref(std::invoke(getter, Downcast<const Class>(holder)));
            else
                return AttributeValue(std::invoke(getter, Downcast<const Class>(holder)));
        };
        entry.setter = [setter](AttributesHolder& holder, const AttributeValue& value) {
            auto converted = value.To<std::decay_t<R>>();
            std::invoke(setter, Downcast<Class>(holder), converted);
        };
        entry.flags = flags;
        mEntries[name] = std::move(entry);
        return *this;
    }

    template <typename Class, typename Owner, typename M>
    AttributesMap& DefNonCopyable(const std::string& name, M Owner::*member, AttributeValue defaultValue)
    {
        return DefReadWrite<Class>(name, member, std::move(defaultValue), NonCopyable);
    }
    template <typename Class, typename G, typename S>
    AttributesMap& DefNonCopyableAccessors(const std::string& name, G getter, S setter, AttributeValue defaultValue)
    {
        return DefAccessors<Class>(name, getter, setter, std::move(defaultValue), NonCopyable);
    }

    // Gives an existing entry the parser of its attribute texts.
    AttributesMap& SetParser(std::string_view name, Parser parser);

    // A constant: reads back its value, ignores writes.
    AttributesMap& DefConstant(const std::string& name, AttributeValue value);

    // The holder as the class that defined an entry: a static downcast for
    // classes built on AttributesHolder, a checked cross-cast for other bases.
    template <typename Class, typename Holder>
    static Class& Downcast(Holder& holder)
    {
        using Plain = std::remove_const_t<Class>;
        if constexpr (std::is_base_of_v<AttributesHolder, Plain>)
            return static_cast<Class&>(holder);
        else
            return dynamic_cast<Class&>(holder);
    }

private:
    std::string mName;
    Entries mEntries;
};

// Copies every copyable attribute whose value differs from source to destination.
void CopyAttributes(AttributesHolder& destination, const AttributesHolder& source);

}  // namespace Quarvin::JuceQuarvinLib::DeclarativeUI
