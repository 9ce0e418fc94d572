/*
 * Runs small XML snippets through the expansion of a node's children and through the attribute
 * readers, and compares the results with literal texts and numbers. Expand turns one walk into a
 * comma-separated string, so a table row needs only the XML, the flags and the expected string;
 * the error table uses the same walk and compares the start of the exception's text. A walk
 * changes the SShared it is given, so each expansion test builds its own, and some check what
 * stays in it afterwards. The reader tests share a fixture with an element, a style and a few
 * constants.
 */
#include "DeclarativeXml/UIBuilderUtils.h"

#include "XmlTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace Quarvin::JuceQuarvinLib;
using DeclarativeXmlTests::ParsedXml;
namespace U = Quarvin::JuceQuarvinLib::UIBuilderUtils;

namespace
{

// Walks node's children and records, for every element handed out, its "v"
// attribute with the string constants of that moment substituted.
std::string Expand(const std::string& xml, SShared& shared, uint32_t flags, const std::string& filter = {})
{
    ParsedXml parsed(xml);
    std::string visits;
    // Control elements such as <for>, <with> and <if> are expanded and do not reach the callback
    // themselves; only the elements inside them do.
    U::ProcessChildNodes(parsed.node, shared, filter, [&](xml_tools::Node* node) {
        if (!visits.empty())
            visits += ',';
        const auto* v = node->first_attribute("v");
        // The substitution must happen inside the callback: a loop's constant exists only during
        // its pass, so reading v after the walk would give "N" instead of "1". An element without
        // v is recorded by its name.
        visits += v ? Quarvin::ReplaceConstants(U::AttributeText(v), shared.stringConstants) : U::NodeName(node);
    }, flags);
    return visits;
}

struct ExpansionCase
{
    const char* name;
    const char* xml;
    uint32_t flags;
    const char* expected;
};

// Two tests use this suite, so each row of kExpansionCases runs twice: once for its output, once
// for the constants it leaves.
class Expansion : public ::testing::TestWithParam<ExpansionCase>
{
};

TEST_P(Expansion, VisitsChildrenWithTheirConstants)
{
    SShared shared;
    shared.stringConstants = {{"K", "k0"}, {"L", "l0"}};
    EXPECT_EQ(Expand(GetParam().xml, shared, GetParam().flags), GetParam().expected);
}

TEST_P(Expansion, LeavesNoLoopOrWithConstantBehind)
{
    SShared shared;
    shared.stringConstants = {{"K", "k0"}, {"L", "l0"}};
    Expand(GetParam().xml, shared, GetParam().flags);
    for (const char* name : {"N", "A", "B", "I", "J", "X", "D"})
    {
        EXPECT_EQ(shared.stringConstants.count(name), 0u) << name;
        EXPECT_EQ(shared.numericConstants.count(name), 0u) << name;
    }
}

// Some rows by their numbers: a step of 2 from 0 to 5 gives 0, 2, 4 and stops, as 6 would pass the
// end. In the nested loop the inner end is I, so I=1 gives 1.1 and I=2 gives 2.1 and 2.2.
// WithDoubleFeedsIf computes D = 6, and D-5 = 1 lets the <if> through. WithString shows the scope:
// inside, X is "hi_k0"; after the <with> it is plain text again. In ArrayItems each <item> is a
// pass of its own, so one value of K yields two visits.
const ExpansionCase kExpansionCases[] = {
    {"PlainChildren", R"(<n><a v="1"/><b v="2"/></n>)", 0, "1,2"},
    {"ForCountsUp", R"(<n><for src="N" from="1" to="3"><c v="N"/></for></n>)", 0, "1,2,3"},
    {"ForExclusive", R"(<n><for src="N" from="1" to="3" inclusive="0"><c v="N"/></for></n>)", 0, "1,2"},
    {"ForSingleValue", R"(<n><for src="N" from="5" to="5"><c v="N"/></for></n>)", 0, "5"},
    {"ForSingleValueExclusive", R"(<n><for src="N" from="5" to="5" inclusive="0"><c v="N"/></for></n>)", 0, ""},
    {"ForCountsDown", R"(<n><for src="N" from="3" to="1"><c v="N"/></for></n>)", 0, "3,2,1"},
    {"ForLettersDown", R"(<n><for src="N" from="c" to="a"><c v="N"/></for></n>)", 0, "c,b,a"},
    {"ForLettersTakeCaseOfFrom", R"(<n><for src="N" from="x" to="Z"><c v="N"/></for></n>)", 0, "x,y,z"},
    {"ForTwoSourcesTogether",
     R"(<n><for src="A" from="1" to="3" src2="B" from2="10" to2="12"><c v="A-B"/></for></n>)", 0,
     "1-10,2-11,3-12"},
    {"ForStep", R"(<n><for src="N" from="0" to="4" inc="2"><c v="N"/></for></n>)", 0, "0,2,4"},
    {"ForStepThatMissesTheEndStops", R"(<n><for src="N" from="0" to="5" inc="2"><c v="N"/></for></n>)", 0,
     "0,2,4"},
    {"ForNestedUsesOuterWithNumericConstants",
     R"(<n><for src="I" from="1" to="2"><for src="J" from="1" to="I"><c v="I.J"/></for></for></n>)",
     U::NumericConstants, "1.1,2.1,2.2"},
    {"WithString", R"(<n><with src="X" string="hi_K"><c v="X"/></with><c v="X"/></n>)", 0, "hi_k0,X"},
    {"WithDoubleFeedsIf", R"(<n><with src="D" double="2*3"><if constant="D-5"><c v="yes"/></if></with></n>)", 0,
     "yes"},
    {"IfZeroSkips", R"(<n><if constant="0"><c v="no"/></if><c v="after"/></n>)", 0, "after"},
    {"IfOneProcesses", R"(<n><if constant="1"><c v="yes"/></if></n>)", 0, "yes"},
    {"IfPositiveOrNegativeTwo", R"(<n><if constant="2" positive_or_negative="1"><c v="yes"/></if></n>)", 0, "yes"},
    {"IfPositiveOrNegativeMinusOne", R"(<n><if constant="-1" positive_or_negative="1"><c v="no"/></if></n>)", 0, ""},
    {"ArrayRange", R"(<n><array><replace src="K" from="1" to="3"/><c v="K"/></array></n>)", 0, "1,2,3"},
    {"ArrayDescendingLetters", R"(<n><array><replace src="K" from="C" to="A"/><c v="K"/></array></n>)", 0, "C,B,A"},
    {"ArrayFurtherIndex",
     R"(<n><array><replace src="K" from="1" to="2" src2="L" from2="b"/><c v="K+L"/></array></n>)", 0, "1+b,2+c"},
    {"ArrayItems",
     R"(<n><array><replace src="K" from="1" to="1"><item src="L" dest="x_K"/><item src="L" dest="y"/></replace><c v="L"/></array></n>)",
     0, "x_1,y"},
    {"ArrayWithoutRangeYieldsZero", R"(<n><array><replace src="K"/><c v="K"/></array></n>)", 0, "0"},
    {"ReplaceOnTheNodeItself", R"(<n><replace src="K" from="1" to="2"/><c v="K"/></n>)", 0, "1,2"},
};

// The row's name becomes part of the test's name: it must be unique in the table and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(DeclarativeXml, Expansion, ::testing::ValuesIn(kExpansionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ExpansionFilter, SkipsOtherElementsButStillExpands)
{
    SShared shared;
    // The filter hides the <c> elements but does not stop the <for>, although its name does not
    // match either: the <a> beside it gives x, and the one inside gives a1 and a2.
    EXPECT_EQ(Expand(R"(<n><a v="x"/><for src="N" from="1" to="2"><c v="N"/><a v="aN"/></for></n>)", shared, 0, "a"),
              "x,a1,a2");
}

TEST(ExpansionConstants, LoopValuesAreNumericOnlyWithTheFlag)
{
    SShared shared;
    std::vector<double> seen;
    ParsedXml parsed(R"(<n><for src="N" from="1" to="2"><c/></for></n>)");
    // Without the flag the count is 0 in both passes, so an expression inside the loop could not
    // use N.
    U::ForEachChildNode(parsed.node, shared, [&](xml_tools::Node*) { seen.push_back(shared.numericConstants.count("N")); });
    EXPECT_EQ(seen, (std::vector<double>{0, 0}));
    seen.clear();
    // The same SShared serves again, which works only because the first walk removed N: a <for>
    // refuses a name that already exists. at throws if the number is absent.
    U::ForEachChildNode(parsed.node, shared, [&](xml_tools::Node*) { seen.push_back(shared.numericConstants.at("N")); },
                        U::NumericConstants);
    EXPECT_EQ(seen, (std::vector<double>{1, 2}));
}

TEST(ExpansionConstants, AliasesStayAfterTheArray)
{
    SShared shared;
    shared.stringConstants = {{"K", "k0"}};
    Expand(R"(<n><array><replace src="K" from="1" to="2"/><c/></array></n>)", shared, U::NumericConstants);
    // The value from before the walk, "k0", is not restored. Code that needs it after an array has
    // to keep its own copy.
    EXPECT_EQ(shared.stringConstants.at("K"), "2");
    EXPECT_EQ(shared.numericConstants.at("K"), 2.0);
}

struct UIBuilderUtilsErrorCase
{
    const char* name;
    const char* xml;
    uint32_t flags;
    const char* message;  // the beginning of the exception's text
};

// Each row must throw during the walk; the rows differ in which rule of the expansion they break.
class ExpansionErrors : public ::testing::TestWithParam<UIBuilderUtilsErrorCase>
{
};

TEST_P(ExpansionErrors, RefusedWithItsMessage)
{
    SShared shared;
    // K serves the rows about an existing name. IDX2 contains both IDX and X, for the rows about
    // one name being part of another. X is also the letter alias of LettersPastZ.
    shared.stringConstants = {{"K", "k0"}, {"IDX2", "2"}, {"X", "x"}};
    try
    {
        Expand(GetParam().xml, shared, GetParam().flags);
        // Reached only if nothing was thrown. An exception of another type is not caught here, and
        // the test framework reports it as a failure.
        FAIL() << "no exception";
    }
    catch (const Quarvin::CException& e)
    {
        // rfind with position 0 can match only at the start, so this is a prefix test: whatever
        // the exception appends to its message is ignored.
        EXPECT_EQ(std::string(e.what()).rfind(GetParam().message, 0), 0u) << e.what();
    }
}

// ForCountsDiffer pairs 1 to 4, four values, with 10 to 14, five values. LettersPastZ needs three
// letters from y, and the third would come after z. In WithNameInsideExisting X is itself a
// constant and also part of IDX2, and the second conflict is the one reported. GroupRefused shows
// that NoArrays refuses a bare <group> too, with the text for arrays.
const UIBuilderUtilsErrorCase kErrorCases[] = {
    {"ForWithoutSrc", R"(<n><for from="1" to="2"/></n>)", 0, "<for>: requires at least one src."},
    {"ForWithoutTo", R"(<n><for src="N" from="1"/></n>)", 0, "<for>: src needs from and to."},
    {"ForStepZero", R"(<n><for src="N" from="1" to="3" inc="0"><c/></for></n>)", 0,
     "<for>: inc must be greater than 0 (0)."},
    {"ForStepNegative", R"(<n><for src="N" from="1" to="3" inc="-1"><c/></for></n>)", 0,
     "<for>: inc must be greater than 0 (-1)."},
    {"ForCountsDiffer", R"(<n><for src="A" from="1" to="4" src2="B" from2="10" to2="14"><c/></for></n>)", 0,
     "<for>: All src must have the same number of values (5 values for B conflicts with 4 for previous srcs."},
    {"ForNameInsideExisting", R"(<n><for src="IDX" from="1" to="2"><c/></for></n>)", 0,
     "Conflict in constant names in <for> node (one is a substring of the other): IDX vs IDX2 "},
    {"ForExistingName", R"(<n><for src="K" from="1" to="2"><c/></for></n>)", 0, "<for>: constant K must not exist !!"},
    {"WithNeither", R"(<n><with src="W"><c/></with></n>)", 0, "<with>: src needs string or double."},
    {"WithBoth", R"(<n><with src="W" string="a" double="1"><c/></with></n>)", 0,
     "<with>: src can't have both string and double."},
    {"WithExistingName", R"(<n><with src="K" string="a"><c/></with></n>)", 0, "<with>: constant K must not exist !!"},
    {"WithNameInsideExisting", R"(<n><with src="X" string="a"><c/></with></n>)", 0,
     "Conflict in constant names in <with> node (one is a substring of the other): X vs IDX2 "},
    {"IfWithoutConstant", R"(<n><if><c/></if></n>)", 0, "if: Attribute (constant) required not defined"},
    {"IfTwo", R"(<n><if constant="2"><c/></if></n>)", 0, "<if>: constant must evaluate to 0 or 1."},
    {"ReplaceAndFor", R"(<n><replace src="K"/><for src="N" from="1" to="2"/></n>)", 0,
     "Can't mix <for> and <replace> inside the same node"},
    {"ArrayRefused", R"(<n><array><replace src="K"/><c/></array></n>)", U::NoArrays,
     "<array> and <replace> nodes are not supported in this context. Use <for> instead."},
    {"GroupRefused", R"(<n><group><c/></group></n>)", U::NoArrays,
     "<array> and <replace> nodes are not supported in this context. Use <for> instead."},
    {"AliasNotDeclared", R"(<n><array><replace src="Q" from="1" to="1"/><c/></array></n>)", 0,
     "Constants Q has not be defined in constants"},
    {"LettersPastZ", R"(<n><array><replace src="K" from="1" to="3" src2="X" from2="y"/><c/></array></n>)", 0,
     "Can't use letters in array node because it would go after Z."},
    {"GroupBesideOtherChildren", R"(<n><array><group><c/></group><c/></array></n>)", 0,
     "Group failed in array: as soon as there is a group, we cant have different children"},
    {"ItemWithoutDest", R"(<n><array><replace src="K" from="1" to="1"><item src="K"/></replace><c/></array></n>)", 0,
     "Attribute (dest) required not defined"},
};

INSTANTIATE_TEST_SUITE_P(DeclarativeXml, ExpansionErrors, ::testing::ValuesIn(kErrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Attribute readers -----------------------------------------------------------

class AttributeReaders : public ::testing::Test
{
protected:
    // "both" is in the element and in the style to show which one wins; "onlystyle" is in the
    // style alone.
    ParsedXml element{R"(<e a="W-10" big="100.9" over="101" neg="-1" text="PREFIX_1" whole="PREFIX" both="own"/>)"};
    ParsedXml style{R"(<style onlystyle="7" both="styled"/>)"};
    SShared shared;
    void SetUp() override
    {
        // W is a number only and PREFIX a text only, so a reader that looked in the wrong map
        // would fail its test.
        shared.numericConstants = {{"W", 200.0}};
        shared.stringConstants = {{"PREFIX", "osc"}};
    }
};

TEST_F(AttributeReaders, ElementFirstThenStyle)
{
    EXPECT_EQ(U::GetAttributeString("both", element.node, style.node, "", shared), "own");
    EXPECT_EQ(U::GetMandatoryAttributeInt("ctx", "onlystyle", element.node, style.node, shared.numericConstants), 7);
    // A missing attribute gives a null pointer here and no exception, even with a null style. Only
    // two null nodes together are refused, see UpperBoundMessages.
    EXPECT_EQ(U::GetAttribute("onlystyle", element.node, nullptr), nullptr);
}

TEST_F(AttributeReaders, ExpressionsUseNumericConstantsOnly)
{
    // "W-10" with W = 200 gives 190.
    EXPECT_EQ(U::GetAttributeDouble("a", element.node, nullptr, 0.0, shared.numericConstants), 190.0);
    SShared stringsOnly;
    stringsOnly.stringConstants = {{"W", "200"}};
    // W is known here as a text only, so the numeric map passed on is empty and the expression
    // cannot be evaluated.
    EXPECT_THROW(U::GetAttributeDouble("a", element.node, nullptr, 0.0, stringsOnly.numericConstants),
                 Quarvin::CException);
}

TEST_F(AttributeReaders, TextsSubstituteStringConstants)
{
    // Constants are replaced inside a longer text as well, so PREFIX_1 becomes osc_1.
    EXPECT_EQ(U::GetAttributeString("text", element.node, nullptr, "", shared), "osc_1");
    EXPECT_EQ(U::GetAttributeString("whole", element.node, nullptr, "", shared), "osc");
    EXPECT_EQ(U::GetAttributeString("missing", element.node, nullptr, "dflt", shared), "dflt");
}

TEST_F(AttributeReaders, MissingAttributeGivesTheDefaultEvenAboveMax)
{
    // The maximum of 100 applies to a value that was read, not to the default: 500 comes back
    // neither capped nor refused.
    EXPECT_EQ(DeclarativeUI::GetBoundedAttribute<int32_t>("missing", element.node, nullptr, 500, shared.numericConstants,
                                                          100),
              500);
}

// Returns the text of the exception f throws, without its last parenthesis and what follows.
// Expected texts may still end in "(max 100)", because the exception adds a further parenthesis
// after them. When nothing is thrown the result is "no exception", so the comparison fails with a
// readable text.
std::string MessageOf(const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const std::exception& e)
    {
        std::string text = e.what();
        return text.substr(0, text.rfind('('));
    }
    return "no exception";
}

TEST_F(AttributeReaders, UpperBoundMessages)
{
    const auto& c = shared.numericConstants;
    // The value becomes an integer before it is compared: 100.9 turns into 100 and passes a
    // maximum of 100. Read as a double, further down, the same attribute is refused.
    EXPECT_EQ(DeclarativeUI::GetBoundedAttribute<int32_t>("big", element.node, nullptr, 0, c, 100), 100);
    EXPECT_EQ(MessageOf([&] { DeclarativeUI::GetBoundedAttribute<int32_t>("over", element.node, nullptr, 0, c, 100); }),
              "attribute over too big: 101 (max 100)");
    EXPECT_EQ(MessageOf([&] { U::GetAttributeDouble("big", element.node, nullptr, 0, c, 100); }),
              "attribute big too big: 100.900000 (max 100.000000)");
    // The mandatory readers put their context and a colon before the message, so an empty context
    // leaves ": " at the start.
    EXPECT_EQ(MessageOf([&] { U::GetMandatoryAttributeInt("", "over", element.node, nullptr, c, 100); }),
              ": attribute over too big: 101 (max 100)");
    EXPECT_EQ(MessageOf([&] { U::GetMandatoryAttributeFloat("knob", "missing", element.node, nullptr, c); }),
              "knob: Attribute (missing) required not defined");
    // There is no separate message for a negative value: as uint64_t, -1 is 2^64 - 1, which the
    // upper bound then refuses.
    EXPECT_EQ(MessageOf([&] {
                  DeclarativeUI::GetBoundedAttribute<uint64_t>("neg", element.node, nullptr, 0, c, 1000);
              }),
              "attribute neg too big: 18446744073709551615 (max 1000)");
    EXPECT_EQ(MessageOf([&] { U::GetConstStringAlias(shared, "NOPE"); }), "String constant is missing : NOPE");
    // With neither an element nor a style there is nothing to search, and this throws where a
    // merely missing attribute would not.
    EXPECT_EQ(MessageOf([&] { U::GetAttribute("x", nullptr, nullptr); }), "Node null when accessing to attribute x");
}

TEST(AttributeReadersRange, IntOutsideItsRangeIsRefused)
{
    // 3000000000 is above the int maximum of 2147483647. No maximum is passed, so the refusal
    // comes from the type's range alone.
    ParsedXml element(R"(<e huge="3000000000"/>)");
    EXPECT_THROW(U::GetMandatoryAttributeInt("", "huge", element.node, nullptr, {}), Quarvin::CException);
}

struct FloatCase
{
    // The number of decimals, or -1 to let the size of the value decide: the rows show three for
    // 0.1234, two for 5.678, one for 42.25 and none for 1234.5.
    int precision;
    float value;
    const char* text;
};

class FloatToStringCases : public ::testing::TestWithParam<FloatCase>
{
};

TEST_P(FloatToStringCases, Formats)
{
    EXPECT_EQ(U::FloatToString(GetParam().precision, GetParam().value), GetParam().text);
}

// Ties round away from zero: 42.25, 2.25 and 1234.5 are exact in binary and give 42.3, 2.3 and
// 1235, where rounding half to even would give 42.2, 2.2 and 1234. A value too small for three
// decimals prints as 0.00, and without a minus sign: 0.00049 does, while 0.0005 rounds up to
// 0.001. The tests are named by index because the values contain signs and points, which a test
// name may not.
INSTANTIATE_TEST_SUITE_P(DeclarativeXml, FloatToStringCases,
                         ::testing::Values(FloatCase{-1, 0.1234f, "0.123"}, FloatCase{-1, 5.678f, "5.68"},
                                           FloatCase{-1, 42.25f, "42.3"}, FloatCase{-1, 1234.5f, "1235"},
                                           FloatCase{-1, -0.0001f, "0.00"}, FloatCase{1, 2.25f, "2.3"},
                                           FloatCase{-1, 0.00049f, "0.00"}, FloatCase{-1, 0.0005f, "0.001"}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(FloatToStringLarge, LongOutputIsNotCut)
{
    // Near the top of the float range the whole part alone has 39 digits; with the point and 30
    // decimals that makes 70 characters, all of which must arrive.
    const std::string text = U::FloatToString(30, 3.0e38f);
    EXPECT_EQ(text.size(), 39u + 1u + 30u);
}

}  // namespace
