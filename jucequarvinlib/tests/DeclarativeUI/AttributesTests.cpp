/*
 * Checks how attribute values convert and compare, and how named attribute maps read, write and
 * copy the state of their holders. A map entry pairs a name with a getter and a setter that work
 * on a holder passed in, so one static map serves all instances of a type. Base and Derived show a
 * map layered on another, and CopyAttributes moves values between holders through these maps. The
 * last test applies the same path to a real SmartComponent.
 */
#include "DeclarativeUI/AttributeValue.h"
#include "DeclarativeUI/AttributesMap.h"
#include "DeclarativeUI/SmartComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>

using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;

namespace
{

// Turns the outcome into text, so a conversion that wrongly succeeds fails the comparison with "no
// exception" instead of passing unnoticed.
std::string AttributeMessageOf(const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    return "no exception";
}

struct ConversionCase
{
    // Becomes the test's name suffix, so it must be unique and made of letters and digits.
    const char* name;
    std::function<void()> convert;
    const char* message;
};

class Conversions : public ::testing::TestWithParam<ConversionCase>
{
};

TEST_P(Conversions, RefusedWithItsMessage)
{
    EXPECT_EQ(AttributeMessageOf(GetParam().convert), GetParam().message);
}

// Bounds are probed at the first value that no longer fits: 2^63 is one above the int64 maximum,
// and 2^64 one above that of uint64. -0.5 is refused as unsigned even though truncation would give
// 0. Whole numbers are printed plainly in the message, doubles with six decimals.
INSTANTIATE_TEST_SUITE_P(
    AttributeValue, Conversions,
    ::testing::Values(
        ConversionCase{"NegativeToUnsigned", [] { AttributeValue(-1).ToUnsigned(); },
                       "Attribute value '-1' doesn't fit in an uint64."},
        ConversionCase{"TooBigForInt", [] { AttributeValue(int64_t{10000000000}).ToInt(); },
                       "Attribute value '10000000000' doesn't fit in an int."},
        ConversionCase{"UnsignedPastInt64", [] { AttributeValue(uint64_t{1} << 63).ToInt64(); },
                       "Attribute value '9223372036854775808' doesn't fit in an int64."},
        ConversionCase{"DoublePastInt64", [] { AttributeValue(9223372036854775808.0).ToInt64(); },
                       "Attribute value '9223372036854775808.000000' doesn't fit in an int64."},
        ConversionCase{"DoublePastUInt64", [] { AttributeValue(18446744073709551616.0).ToUInt64(); },
                       "Attribute value '18446744073709551616.000000' doesn't fit in an uint64."},
        ConversionCase{"NegativeHalfToUnsigned", [] { AttributeValue(-0.5).ToUInt64(); },
                       "Attribute value '-0.500000' doesn't fit in an uint64."},
        ConversionCase{"TooBigForFloat", [] { AttributeValue(std::ldexp(1.0, 130)).ToFloat(); },
                       "Attribute value '1361129467683753853853498429727072845824.000000' doesn't fit in a float."},
        ConversionCase{"NumberToText", [] { AttributeValue(2.5).ToText(); },
                       "Number attribute '2.500000' can't implicitly convert to string. Use ToString()."},
        ConversionCase{"TextToInt", [] { AttributeValue(std::string("12")).ToInt(); },
                       "std::string attribute '12' can't implicitly convert to int. Use ToInt()"},
        ConversionCase{"ColourToBool", [] { AttributeValue(juce::Colour(0xFFFFFFFFu)).ToBool(); },
                       "Colour attribute 'FFFFFFFF' can't convert to bool"},
        ConversionCase{"NumberToColour", [] { AttributeValue(3).ToColour(); },
                       "Number attribute '3' can't convert to juce::Colour."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AttributeValue, ConvertsWithinRange)
{
    EXPECT_EQ(AttributeValue(true).ToInt(), 1);
    EXPECT_FALSE(AttributeValue(0.0).ToBool());
    // Truth is tested on the number itself; truncating -0.5 to an integer first would give false.
    EXPECT_TRUE(AttributeValue(-0.5).ToBool());
    // Fractions are cut toward zero, so -3.9 gives -3 rather than -4.
    EXPECT_EQ(AttributeValue(3.9).ToInt(), 3);
    EXPECT_EQ(AttributeValue(-3.9).ToInt(), -3);
    // -2^63 is exact as a double and still belongs to int64, while +2^63 is refused.
    EXPECT_EQ(AttributeValue(-9223372036854775808.0).ToInt64(), INT64_MIN);
    EXPECT_FLOAT_EQ(AttributeValue(uint64_t{UINT64_MAX}).ToFloat(), 1.8446744e19f);
}

// Owned and referenced text compare by content, but numbers must also agree in kind: 1, 1u and
// true are not interchangeable.
TEST(AttributeValue, EqualityByKind)
{
    const std::string text = "abc";
    EXPECT_EQ(AttributeValue(std::string("abc")), AttributeValue::Ref(text));
    EXPECT_NE(AttributeValue(1), AttributeValue(1u));
    EXPECT_NE(AttributeValue(true), AttributeValue(1));
    EXPECT_EQ(AttributeValue(juce::Colour(0x11223344u)), AttributeValue(juce::Colour(0x11223344u)));
}

// A holder with a map built on a base map.
struct Base : AttributesHolder
{
    int number = 0;
    std::string label;
    const AttributesMap& GetAttributesMap() const override
    {
        // Built on the first call and then shared by every Base, so the returned reference stays
        // valid after the holder is gone.
        static const AttributesMap map = [] {
            AttributesMap m("base");
            m.DefReadWrite<Base>("number", &Base::number, 0);
            m.DefReadWrite<Base>("label", &Base::label, std::string());
            return m;
        }();
        return map;
    }
};

struct Derived : Base
{
    // Lets the tests tell a write that went through the setter from one that was skipped.
    int setterCalls = 0;
    const AttributesMap& GetAttributesMap() const override
    {
        static const AttributesMap map = [] {
            // The temporary Base dies at the end of this statement, but the map it returns is
            // static and lives on.
            AttributesMap m("derived", Base().GetAttributesMap());
            m.DefAccessors<Derived>(
                "number", [](const Derived& d) { return d.number; },
                [](Derived& d, int v) {
                    ++d.setterCalls;
                    d.number = v;
                },
                0);
            // Redefines the inherited label, which Base leaves copyable, so that copying onto a
            // Derived leaves its label alone.
            m.DefNonCopyable<Derived>("label", &Derived::label, std::string());
            m.DefConstant("type", std::string("knob"));
            return m;
        }();
        return map;
    }
};

TEST(AttributesMap, DerivedMapsReplaceInheritedEntries)
{
    Derived d;
    const auto& map = d.GetAttributesMap();
    EXPECT_EQ(map.GetName(), "derived");
    EXPECT_EQ(map.At("label").flags, static_cast<uint32_t>(NonCopyable));
    // Lookup is case-sensitive, and a missing name throws instead of returning an empty entry.
    EXPECT_EQ(AttributeMessageOf([&] { map.At("Number"); }), "attribute Number not found.");
    map.At("number").setter(d, AttributeValue(5));
    EXPECT_EQ(d.setterCalls, 1);
    // Conversion fails before the assignment, so number keeps the 5 written above.
    EXPECT_EQ(AttributeMessageOf([&] { map.At("number").setter(d, AttributeValue(std::string("7"))); }),
              "std::string attribute '7' can't implicitly convert to int. Use ToInt()");
    EXPECT_EQ(d.number, 5);
    // Writing to a constant neither throws nor changes it.
    map.At("type").setter(d, AttributeValue(std::string("other")));
    EXPECT_EQ(map.At("type").getter(d).ToText(), "knob");
}

TEST(AttributesMap, CopyAttributesSkipsNonCopyableAndEqualValues)
{
    Derived source;
    Derived clone;
    source.number = 4;
    source.label = "template";
    clone.label = "mine";
    // number differs (0 against 4), so its setter runs once. The second copy finds 4 on both sides
    // and does not call it again.
    CopyAttributes(clone, source);
    EXPECT_EQ(clone.number, 4);
    EXPECT_EQ(clone.label, "mine");
    EXPECT_EQ(clone.setterCalls, 1);
    CopyAttributes(clone, source);
    EXPECT_EQ(clone.setterCalls, 1);

    // Here label is copied although the source's own map marks it NonCopyable; the target's map
    // has it as plain read-write.
    Base plain;
    plain.label = "x";
    CopyAttributes(plain, source);  // different maps: names present in both with the same type
    EXPECT_EQ(plain.number, 4);
    EXPECT_EQ(plain.label, "template");
}

TEST(SmartComponentMap, ReadsAndWritesByName)
{
    SmartComponent a("a");
    SmartComponent b("b");
    const auto& map = a.GetAttributesMap();
    EXPECT_EQ(map.GetName(), "smartcomponent");
    map.At("x").setter(a, AttributeValue(12));
    map.At("w").setter(a, AttributeValue(30));
    map.At("fg-color").setter(a, AttributeValue(juce::Colour(0xFF00FF00u)));
    // Turning scaling off leaves the resize mode at 1; only clearing is-resizing takes it to 0.
    map.At("using-scale").setter(a, AttributeValue(false));
    EXPECT_EQ(a.GetResizeMode(), 1);
    map.At("is-resizing").setter(a, AttributeValue(false));
    EXPECT_EQ(a.GetResizeMode(), 0);
    CopyAttributes(b, a);
    EXPECT_EQ(b.getX(), 12);
    EXPECT_EQ(b.getWidth(), 30);
    EXPECT_EQ(b.GetForegroundColour(), 0xFF00FF00u);
    // Copying carries over position, size and colour, but the component keeps its own name.
    EXPECT_EQ(b.getName(), "b");
}

}  // namespace
