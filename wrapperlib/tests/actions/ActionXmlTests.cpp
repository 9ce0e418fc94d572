/*
 * Checks how GetIntAttributeWithMax turns an attribute's text into a bounded integer. A table
 * covers the signed reading: each row becomes a one-element XML text, and the value or the
 * exception message is compared. A separate test covers unsigned wrapping and the fallback
 * element.
 */
#include "actions/ActionXml.h"

#include "ActionTestHost.h"

#include <gtest/gtest.h>

#include <limits>

using namespace ActionTests;
namespace ActionXml = Quarvin::WrapperLib::ActionXml;

namespace
{

struct IntCase
{
    const char* name;
    const char* text;  // null: no attribute
    long long expected;
    const char* error;  // expected message part, or null
};
// gtest finds this by argument lookup and prints the row's name in its messages instead of the raw
// bytes of the struct.
void PrintTo(const IntCase& c, std::ostream* os) { *os << c.name; }

class BoundedInt : public ::testing::TestWithParam<IntCase>
{
protected:
    // Registers the constant that the rows with EIGHT in their text refer to.
    BoundedInt() { shared.numericConstants["EIGHT"] = 8; }
    Quarvin::JuceQuarvinLib::SShared shared;
};

TEST_P(BoundedInt, SignedReading)
{
    const IntCase& c = GetParam();
    Xml xml(c.text ? std::string("<n steps=\"") + c.text + "\"/>" : std::string("<n/>"));
    const std::string error = ErrorOf([&] {
        // The default of 20 lies above the maximum of 16, so the row without an attribute passes
        // only if the default is returned unchecked. When the call throws, expected is never
        // compared.
        EXPECT_EQ(ActionXml::GetIntAttributeWithMax<int>("steps", xml.node, nullptr, 20, shared, 16), c.expected);
    });
    if (c.error)
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    else
        EXPECT_EQ(error, "no error");
}

INSTANTIATE_TEST_SUITE_P(Texts, BoundedInt,
                         ::testing::Values(IntCase{"Constant", "EIGHT", 8, nullptr},
                                           IntCase{"ConstantPlusOne", "EIGHT + 1", 9, nullptr},
                                           IntCase{"Truncated", "3.9", 3, nullptr},
                                           IntCase{"NegativeTruncated", "-3.9", -3, nullptr},
                                           IntCase{"MissingGivesDefaultUnchecked", nullptr, 20, nullptr},
                                           IntCase{"TooBig", "17", 0, "attribute steps too big: 17 (max 16)"},
                                           IntCase{"Unreadable", "EIGHT +", 0, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BoundedUnsigned, MinusOneWrapsToTheLargestValue)
{
    Quarvin::JuceQuarvinLib::SShared shared;
    Xml xml(R"(<n count="-1"/>)");
    EXPECT_EQ(ActionXml::GetIntAttributeWithMax<unsigned>("count", xml.node, nullptr, 0u, shared,
                                                          std::numeric_limits<unsigned>::max()),
              4294967295u);
    // The limit is applied after the wrap: -1 has become 4294967295, and that is the number
    // compared with 100 and named in the message.
    EXPECT_NE(ErrorOf([&] { ActionXml::GetIntAttributeWithMax<unsigned>("count", xml.node, nullptr, 0u, shared, 100u); })
                  .find("too big: 4294967295 (max 100)"),
              std::string::npos);
    Xml style(R"(<style count="7"/>)");
    Xml bare(R"(<n/>)");
    EXPECT_EQ(ActionXml::GetIntAttributeWithMax<unsigned>("count", bare.node, style.node, 0u, shared, 100u), 7u)
        << "read from the fallback element";
}

} // namespace
