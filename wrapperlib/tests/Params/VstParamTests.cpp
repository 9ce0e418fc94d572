/*
 * Checks how a parameter translates between the normalized value a host uses, the plain value and
 * the text shown to a user, for lists and for continuous ranges. Small factories build the two
 * kinds, and the tests push values and texts through them in both directions, including NaN,
 * infinities and a comma-decimal locale. The later tests cover the origin of a change, the
 * fallback name and the conversion of UTF-8 text into a fixed UTF-16 buffer.
 */
#include "Params/VstParam.h"
#include "Params/ParamValueText.h"

#include "basictools/tests/CommaDecimalLocale.h"
#include "math/mapping/PotardMappingUtils.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace Quarvin::WrapperLib;
using Quarvin::MappingTools::PotardMappingVariant;

namespace
{
using VstParamPtr = std::unique_ptr<VstParam>;

// The items are passed by pointer, so callers declare the vector before the parameter, which makes
// it outlive the parameter.
VstParamPtr MakeList(const std::vector<std::string>* items)
{
    return VstParamPtr(new VstParam(7, true, "List", "", 1, 0.f, items, 0, PotardMappingVariant()));
}

VstParamPtr MakeContinuous(float min, float max, const std::string& units = "")
{
    PotardMappingVariant mapping = Quarvin::MappingTools::ParseMappingTag("linear", -1, min, max);
    return VstParamPtr(new VstParam(3, false, "Cont", units, 1, 0.5f, nullptr, 0, mapping));
}

// Reads up to the first zero unit, so a text without its terminator would run past the array.
std::u16string Text(const Steinberg::Vst::String128 s)
{
    return std::u16string(reinterpret_cast<const char16_t*>(s));
}
} // namespace

TEST(VstParam, ListConversions)
{
    const std::vector<std::string> items = {"A", "B", "C", "D"};
    auto param = MakeList(&items);
    EXPECT_EQ(param->getInfo().stepCount, 3);
    // With four items there are three steps, and the results agree with the VST 3 rule of
    // multiplying by the item count and cutting: 0.99 * 4 = 3.96 gives 3. At 1.0 the product is 4,
    // one past the end, and is held at 3.
    EXPECT_EQ(param->toPlain(0.99), 3.);
    EXPECT_EQ(param->toPlain(1.0), 3.);
    EXPECT_EQ(param->toPlain(0.25), 1.);
    // The way back divides by the steps, not by the items, so that the last item lands exactly on
    // 1.
    EXPECT_DOUBLE_EQ(param->toNormalized(3), 1.0);
    EXPECT_DOUBLE_EQ(param->toNormalized(1), 1.0 / 3.0);

    // A text can be an item's name or its index: "C" and "2" both mean item 2, hence 2/3. Indices
    // outside the list and an empty text are refused, while a text that is neither name nor number
    // is taken as item 0.
    struct Case
    {
        std::u16string text;
        bool ok;
        double normalized;
    } cases[] = {{u"C", true, 2.0 / 3.0}, {u"2", true, 2.0 / 3.0}, {u"7", false, 0},
                 {u"-1", false, 0},       {u"", false, 0},         {u"xyz", true, 0}};
    for (const auto& c : cases)
    {
        Steinberg::Vst::ParamValue value = -5.;
        const bool ok = param->fromString(reinterpret_cast<const Steinberg::Vst::TChar*>(c.text.c_str()), value);
        EXPECT_EQ(ok, c.ok) << std::string(c.text.begin(), c.text.end());
        const double expected = c.ok ? c.normalized : -5.; // a refusal leaves the value untouched
        EXPECT_DOUBLE_EQ(value, expected);
    }

    Steinberg::Vst::String128 shown;
    param->toString(0.5, shown);
    EXPECT_EQ(Text(shown), u"C");
}

TEST(VstParam, ContinuousTextAndUnits)
{
    // The unit text names a pair. The host is shown only its first half, and the parameter keeps
    // the whole text.
    auto param = MakeContinuous(0.f, 200.f, "s-ms");
    EXPECT_EQ(Text(param->getInfo().units), u"s");
    EXPECT_EQ(param->GetUnits(), "s-ms");
    // The number of decimals follows the size of the value so that three significant digits
    // remain: 123.4 shows none, 0.1234 shows three.
    struct Case
    {
        double plain;
        std::u16string text;
    } cases[] = {{123.4, u"123"}, {12.34, u"12.3"}, {1.234, u"1.23"}, {0.1234, u"0.123"}};
    for (const auto& c : cases)
    {
        Steinberg::Vst::String128 shown;
        param->toString(param->toNormalized(c.plain), shown);
        EXPECT_EQ(Text(shown), c.text);
    }
    Steinberg::Vst::ParamValue value = 0;
    EXPECT_TRUE(param->fromString(reinterpret_cast<const Steinberg::Vst::TChar*>(u"50"), value));
    // 50 in a range of 0 to 200 is 0.25. The tolerance allows for rounding in single precision.
    EXPECT_NEAR(value, 0.25, 1e-6);
    EXPECT_FALSE(param->fromString(nullptr, value));

    EXPECT_EQ(Text(MakeContinuous(0, 1, "ms-s")->getInfo().units), u"ms");
    EXPECT_EQ(Text(MakeContinuous(0, 1, "dB")->getInfo().units), u"dB");
}

// Hosts may send anything as a normalized value; the item index stays defined.
TEST(VstParam, ListTakesNaNAndValuesFarOutside)
{
    const std::vector<std::string> items = {"A", "B", "C", "D"};
    auto param = MakeList(&items);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // NaN has no place in the list and falls to the first item, while infinities and huge values
    // go to the nearest end. Converting any of these directly to an integer would be undefined.
    EXPECT_EQ(param->toPlain(nan), 0.);
    EXPECT_EQ(param->toPlain(-inf), 0.);
    EXPECT_EQ(param->toPlain(inf), 3.);
    EXPECT_EQ(param->toPlain(1e300), 3.);
    EXPECT_EQ(param->toNormalized(nan), 0.);
    // A plain value is limited to the last index first, 3 here, and 3 / 3 is 1.
    EXPECT_EQ(param->toNormalized(1e300), 1.);
    EXPECT_EQ(param->toNormalized(-7.), 0.);
    Steinberg::Vst::String128 shown;
    param->toString(nan, shown);
    EXPECT_EQ(Text(shown), u"A");
    param->toString(inf, shown);
    EXPECT_EQ(Text(shown), u"D");
}

// A host may run under a comma-decimal locale: texts keep the point.
TEST(VstParam, TextUnderACommaDecimalLocale)
{
    CommaDecimalLocale locale;
    SKIP_WITHOUT_COMMA_LOCALE(locale);
    auto param = MakeContinuous(0.f, 200.f);
    Steinberg::Vst::String128 shown;
    param->toString(param->toNormalized(12.34), shown);
    EXPECT_EQ(Text(shown), u"12.3");
    // Typed text may use either separator and may carry a word in front of the number; all three
    // give 50.5 / 200 = 0.2525.
    for (const char16_t* text : {u"50.5", u"50,5", u"gain 50.5"})
    {
        Steinberg::Vst::ParamValue value = 0;
        EXPECT_TRUE(param->fromString(reinterpret_cast<const Steinberg::Vst::TChar*>(text), value));
        EXPECT_NEAR(value, 50.5 / 200., 1e-6);
    }
}

TEST(VstParam, ValueFollowsOriginAndNameFallsBack)
{
    auto param = MakeContinuous(0.f, 1.f);
    // A value from a stored state is kept even outside the range, but the same value from an
    // internal change is limited to 1.
    param->ApplyValue(ParamValue(1.5f), kOriginState);
    EXPECT_FLOAT_EQ(param->GetValue().GetFloat(), 1.5f);
    param->ApplyValue(ParamValue(1.5f), kOriginInternal);
    EXPECT_FLOAT_EQ(param->GetValue().GetFloat(), 1.0f);
    // A host's NaN leaves the value; values outside [0, 1] are clamped.
    EXPECT_FALSE(param->setNormalized(std::numeric_limits<double>::quiet_NaN()));
    // An out-of-range value counts as accepted once it is clamped, and the published copy must
    // follow it.
    EXPECT_TRUE(param->setNormalized(-3.));
    EXPECT_EQ(param->getNormalized(), 0.);
    EXPECT_FLOAT_EQ(param->GetPublishedFloat(), 0.f);

    param->SetName("");
    EXPECT_EQ(param->GetName(), "Undefined");
    EXPECT_EQ(Text(param->getInfo().title), u"Undefined");
    EXPECT_EQ(Text(param->getInfo().shortTitle), u"Undefined");
}

// Host-visible texts: UTF-8 to UTF-16, cut to the buffer with its terminator,
// never half a surrogate pair; a broken sequence becomes U+FFFD.
struct Utf16Case
{
    const char* name;
    std::string text;
    // Counted in UTF-16 units with the terminator included, so a capacity of 4 leaves room for
    // three.
    size_t capacity;
    std::u16string expected;
};

class Utf8ToUtf16Cases : public ::testing::TestWithParam<Utf16Case>
{
};

TEST_P(Utf8ToUtf16Cases, Converts)
{
    const Utf16Case& c = GetParam();
    // One unit more than the converter is told about: the mark in it shows a write past the end.
    // With capacity 0 it is the only unit, and it must stay untouched.
    std::vector<Steinberg::Vst::TChar> out(c.capacity + 1, u'#');
    Utf8ToUtf16(c.text, out.data(), c.capacity);
    if (c.capacity == 0)
    {
        EXPECT_EQ(out[0], u'#') << "nothing written";
        return;
    }
    EXPECT_EQ(std::u16string(out.data()), c.expected);
    EXPECT_EQ(out[c.capacity], u'#') << "written past the buffer";
}

// In PairNotSplit, "ab" leaves one free unit before the terminator, but the last character needs
// two, so it is dropped whole. In BrokenSequence the bracket after the incomplete lead byte is
// kept, since only the faulty byte is replaced.
INSTANTIATE_TEST_SUITE_P(
    Texts, Utf8ToUtf16Cases,
    ::testing::Values(Utf16Case{"Ascii", "Part 1 Cutoff", 128, u"Part 1 Cutoff"},
                      Utf16Case{"TwoAndThreeBytes", "Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC", 128, u"Gr\u00FC\u00DF \u20AC"},
                      Utf16Case{"FourBytesAsAPair", "a\xF0\x9F\x8E\xB9z", 128, u"a\U0001F3B9z"},
                      Utf16Case{"BrokenSequence", "a\xC3(b\x80", 128, u"a\uFFFD(b\uFFFD"},
                      Utf16Case{"CutToTheBuffer", "abcdef", 4, u"abc"},
                      Utf16Case{"PairNotSplit", "ab\xF0\x9F\x8E\xB9", 4, u"ab"},
                      Utf16Case{"OnlyTheTerminator", "abc", 1, u""},
                      Utf16Case{"NoBuffer", "abc", 0, u""}),
    [](const ::testing::TestParamInfo<Utf16Case>& info) { return std::string(info.param.name); });

// A parameter without a mapping (the history writes its values too): its
// position is its value.
TEST(VstParam, AnUnmappedValueTextIsItsPosition)
{
    const std::string text = MappedValueText(PotardMappingVariant{}, "dB", 0.25f);
    // Only the start and the end are fixed, so the number of decimals may differ.
    EXPECT_EQ(text.rfind("0.25", 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - 3), " dB") << text;
}
