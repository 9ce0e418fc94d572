#include "DeclarativeUI/AttributeValue.h"

#include <cfloat>
#include <charconv>
#include <stdexcept>

namespace Quarvin::JuceQuarvinLib::DeclarativeUI
{
namespace
{

// These numbers are the positions of the alternatives in AttributeValue::Variant. Reordering the
// variant means changing them too, as well as the bare indices in AttributesMap::DefConstant.
enum ValueIndex
{
    kBool = 0,
    kSigned = 1,
    kUnsigned = 2,
    kDouble = 3,
    kText = 4,
    kTextRef = 5,
    kColour = 6,
};

std::string DoubleText(double value)
{
    // The longest finite double in fixed notation has 309 digits before the point; with a sign,
    // the point and six decimals that makes 317 characters, so 400 is enough.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("nan");
}

std::string ColourText(juce::Colour colour)
{
    // Passing true keeps the alpha, so opaque red reads FFFF0000.
    return colour.toDisplayString(true).toUpperCase().toStdString();
}

// Being noreturn, this lets the switch cases below end in a call without a break or a return.
[[noreturn]] void Invalid(const std::string& message)
{
    throw std::invalid_argument(message);
}

// The text in what brings its own article and full stop, as in "an int.".
[[noreturn]] void OutOfRange(const std::string& number, const char* what)
{
    throw std::out_of_range("Attribute value '" + number + "' doesn't fit in " + what);
}

}  // namespace

// Returns a reference, not a copy: for owned text it is good only while this value lives
// unchanged, for referenced text as long as the outside string does. Other kinds throw, with the
// value spelled out in the message.
const std::string& AttributeValue::ToText() const
{
    switch (mValue.index())
    {
        case kText: return std::get<kText>(mValue);
        case kTextRef: return *std::get<kTextRef>(mValue);
        case kColour:
            Invalid("Colour attribute '" + ColourText(std::get<kColour>(mValue)) +
                    "' can't implicitly convert to string. Use ToString().");
        case kBool: Invalid("Number attribute '" + std::string(std::get<kBool>(mValue) ? "1" : "0") +
                            "' can't implicitly convert to string. Use ToString().");
        case kSigned: Invalid("Number attribute '" + std::to_string(std::get<kSigned>(mValue)) +
                              "' can't implicitly convert to string. Use ToString().");
        case kUnsigned: Invalid("Number attribute '" + std::to_string(std::get<kUnsigned>(mValue)) +
                                "' can't implicitly convert to string. Use ToString().");
        default: Invalid("Number attribute '" + DoubleText(std::get<kDouble>(mValue)) +
                         "' can't implicitly convert to string. Use ToString().");
    }
}

bool AttributeValue::ToBool() const
{
    switch (mValue.index())
    {
        case kBool: return std::get<kBool>(mValue);
        case kSigned: return std::get<kSigned>(mValue) != 0;
        case kUnsigned: return std::get<kUnsigned>(mValue) != 0;
        // NaN differs from 0.0 and so counts as true, while -0.0 counts as false.
        case kDouble: return std::get<kDouble>(mValue) != 0.0;
        case kColour: Invalid("Colour attribute '" + ColourText(std::get<kColour>(mValue)) + "' can't convert to bool");
        // Only the two text kinds reach the default here, so ToText returns the text for the
        // message and doesn't throw its own error.
        default: Invalid("std::string attribute '" + ToText() + "' can't convert to bool.");
    }
}

int64_t AttributeValue::ToInt64() const
{
    switch (mValue.index())
    {
        case kBool: return std::get<kBool>(mValue) ? 1 : 0;
        case kSigned: return std::get<kSigned>(mValue);
        case kUnsigned:
        {
            const uint64_t v = std::get<kUnsigned>(mValue);
            if (v > static_cast<uint64_t>(INT64_MAX))
                OutOfRange(std::to_string(v), "an int64.");
            return static_cast<int64_t>(v);
        }
        case kDouble:
        {
            const double v = std::get<kDouble>(mValue);
            // The upper bound is exclusive because INT64_MAX has no exact double; the nearest one
            // is 2^63, already too large. The negated form also catches NaN, which fails both
            // comparisons. The check must precede the cast, whose result is undefined out of
            // range.
            if (!(v >= -9223372036854775808.0 && v < 9223372036854775808.0))
                OutOfRange(DoubleText(v), "an int64.");
            // The cast drops the fraction towards zero: 2.7 gives 2 and -2.7 gives -2.
            return static_cast<int64_t>(v);
        }
        case kColour: Invalid("Colour attribute '" + ColourText(std::get<kColour>(mValue)) + "' can't convert to int");
        default: Invalid("std::string attribute '" + ToText() + "' can't implicitly convert to int. Use ToInt()");
    }
}

uint64_t AttributeValue::ToUInt64() const
{
    switch (mValue.index())
    {
        case kBool: return std::get<kBool>(mValue) ? 1 : 0;
        case kSigned:
        {
            const int64_t v = std::get<kSigned>(mValue);
            // Without this check -1 would wrap to 18446744073709551615.
            if (v < 0)
                OutOfRange(std::to_string(v), "an uint64.");
            return static_cast<uint64_t>(v);
        }
        case kUnsigned: return std::get<kUnsigned>(mValue);
        case kDouble:
        {
            const double v = std::get<kDouble>(mValue);
            // Any value below zero is refused before truncation, so -0.5 throws here although
            // ToInt64 turns it into 0. The upper bound is 2^64, exclusive.
            if (!(v >= 0.0 && v < 18446744073709551616.0))
                OutOfRange(DoubleText(v), "an uint64.");
            return static_cast<uint64_t>(v);
        }
        case kColour:
            Invalid("Colour attribute '" + ColourText(std::get<kColour>(mValue)) + "' can't convert to unsigned");
        default:
            Invalid("std::string attribute '" + ToText() + "' can't implicitly convert to unsigned. Use ToUnsigned()");
    }
}

int AttributeValue::ToInt() const
{
    const int64_t v = ToInt64();
    if (v < INT32_MIN || v > INT32_MAX)
        OutOfRange(std::to_string(v), "an int.");
    return static_cast<int>(v);
}

unsigned int AttributeValue::ToUnsigned() const
{
    const uint64_t v = ToUInt64();
    if (v > UINT32_MAX)
        OutOfRange(std::to_string(v), "an unsigned.");
    return static_cast<unsigned int>(v);
}

// Integers beyond 2^53 may lose their last digits: 9007199254740993 becomes 9007199254740992.
double AttributeValue::ToDouble() const
{
    switch (mValue.index())
    {
        case kBool: return std::get<kBool>(mValue) ? 1.0 : 0.0;
        case kSigned: return static_cast<double>(std::get<kSigned>(mValue));
        case kUnsigned: return static_cast<double>(std::get<kUnsigned>(mValue));
        case kDouble: return std::get<kDouble>(mValue);
        case kColour: Invalid("Colour attribute '" + ColourText(std::get<kColour>(mValue)) + "' can't convert to double");
        default: Invalid("std::string attribute '" + ToText() + "' can't implicitly convert to double. Use ToDouble()");
    }
}

float AttributeValue::ToFloat() const
{
    const double v = ToDouble();
    // Infinities and NaN are refused along with finite values too large for a float. Values in
    // range are merely rounded to float precision.
    if (!(v >= -FLT_MAX && v <= FLT_MAX))
        OutOfRange(DoubleText(v), "a float.");
    return static_cast<float>(v);
}

juce::Colour AttributeValue::ToColour() const
{
    switch (mValue.index())
    {
        case kColour: return std::get<kColour>(mValue);
        case kText:
        case kTextRef:
            Invalid("std::string attribute '" + ToText() + "' can't implicitly convert to Colour. Use ToColour()");
        case kBool: Invalid(std::string("Number attribute '") + (std::get<kBool>(mValue) ? "1" : "0") +
                            "' can't convert to juce::Colour.");
        case kSigned: Invalid("Number attribute '" + std::to_string(std::get<kSigned>(mValue)) +
                              "' can't convert to juce::Colour.");
        case kUnsigned: Invalid("Number attribute '" + std::to_string(std::get<kUnsigned>(mValue)) +
                                "' can't convert to juce::Colour.");
        default: Invalid("Number attribute '" + DoubleText(std::get<kDouble>(mValue)) +
                         "' can't convert to juce::Colour.");
    }
}

bool AttributeValue::operator==(const AttributeValue& other) const
{
    // Owned and referenced text count as one kind, so they are equal when their characters are.
    // Number kinds stay apart: a signed 1 differs from an unsigned 1 and from 1.0.
    const auto kind = [](std::size_t index) { return index == kTextRef ? static_cast<std::size_t>(kText) : index; };
    if (kind(Index()) != kind(other.Index()))
        return false;
    switch (Index())
    {
        case kText:
        // Comparing the variants directly would compare the pointers of two references instead of
        // their texts.
        case kTextRef: return ToText() == other.ToText();
        case kColour: return ToColour().getARGB() == other.ToColour().getARGB();
        default: return mValue == other.mValue;
    }
}

}  // namespace Quarvin::JuceQuarvinLib::DeclarativeUI
