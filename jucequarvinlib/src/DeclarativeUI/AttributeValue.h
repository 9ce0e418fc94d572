#pragma once
// The one value type of the attribute system: a truth value, a signed or an
// unsigned 64-bit integer, a real number, owned or referenced text, or a
// colour. Conversions that would change the meaning of a value throw; text
// is never parsed into a number or a colour.

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace Quarvin::JuceQuarvinLib::DeclarativeUI
{

class AttributeValue
{
public:
    using Variant = std::variant<bool, int64_t, uint64_t, double, std::string, const std::string*, juce::Colour>;

    AttributeValue(bool value) : mValue(value) {}
    template <typename T>
        requires(std::is_integral_v<T> && std::is_signed_v<T> && !std::is_same_v<T, bool>)
    AttributeValue(T value) : mValue(static_cast<int64_t>(value))
    {
    }
    template <typename T>
        requires(std::is_integral_v<T> && std::is_unsigned_v<T> && !std::is_same_v<T, bool>)
    AttributeValue(T value) : mValue(static_cast<uint64_t>(value))
    {
    }
    template <typename T>
        requires std::is_floating_point_v<T>
    AttributeValue(T value) : mValue(static_cast<double>(value))
    {
    }
    template <typename E>
        requires std::is_enum_v<E>
    AttributeValue(E value) : AttributeValue(static_cast<std::underlying_type_t<E>>(value))
    {
    }
    AttributeValue(std::string value) : mValue(std::move(value)) {}
    AttributeValue(const char* value) : mValue(std::string(value)) {}
    AttributeValue(juce::Colour value) : mValue(value) {}
    // A reference to text owned elsewhere, which must outlive the value.
    static AttributeValue Ref(const std::string& text)
    {
        AttributeValue value(false);
        value.mValue = &text;
        return value;
    }

    std::size_t Index() const { return mValue.index(); }
    const Variant& Get() const { return mValue; }

    bool ToBool() const;
    int64_t ToInt64() const;
    uint64_t ToUInt64() const;
    int ToInt() const;
    unsigned int ToUnsigned() const;
    double ToDouble() const;
    float ToFloat() const;
    const std::string& ToText() const;
    juce::Colour ToColour() const;

    // The conversion to a member's or a parameter's type.
    template <typename T>
    T To() const
    {
        using D = std::decay_t<T>;
        if constexpr (std::is_same_v<D, bool>)
            return ToBool();
        else if constexpr (std::is_enum_v<D>)
            return static_cast<D>(ToInt());
        else if constexpr (std::is_same_v<D, int64_t>)
            return ToInt64();
        else if constexpr (std::is_same_v<D, uint64_t>)
            return ToUInt64();
        else if constexpr (std::is_integral_v<D> && std::is_signed_v<D>)
            return static_cast<D>(ToInt());
        else if constexpr (std::is_integral_v<D> && std::is_unsigned_v<D>)
            return static_cast<D>(ToUnsigned());
        else if constexpr (std::is_same_v<D, float>)
            return ToFloat();
        else if constexpr (std::is_same_v<D, double>)
            return ToDouble();
        else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>)
            return D(ToText());
        else if constexpr (std::is_same_v<D, juce::Colour>)
            return ToColour();
        else
            static_assert(sizeof(D) == 0, "no attribute conversion to this type");
    }

    bool operator==(const AttributeValue& other) const;
    bool operator!=(const AttributeValue& other) const { return !(*this == other); }

private:
    Variant mValue;
};

}  // namespace Quarvin::JuceQuarvinLib::DeclarativeUI
