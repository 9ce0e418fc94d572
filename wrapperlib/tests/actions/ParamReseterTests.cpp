/*
 * Checks that a ParamReseter built from XML rewrites other parameters when its source parameter
 * changes. The fixture fills a test host with a three-item source and several targets; the
 * behaviour tests build a reseter, move the source with host.Set, then read the host's values or
 * its list of edits. The reseter has to exist before the source moves, because it acts on the
 * change. Two tables cover which item a value picks and which elements creation refuses.
 */
#include "actions/ParamReseter.h"

#include "ActionTestHost.h"

#include <gtest/gtest.h>

#include <cstring>

// The file's own names: its unity batch holds other test files.
namespace ParamReseterTestsLocal
{

using namespace ActionTests;

namespace
{

class ReseterTest : public ::testing::Test
{
protected:
    ReseterTest()
    {
        mode = host.Add("Mode", 100, {"A", "B", "C"});
        target = host.Add("Target", 101);
        fiveItems = host.Add("Steps", 102, Items(5));
        always = host.Add("Always", 103);
        data = host.AddData("Table", 104, 8);
    }
    // The parsed XML is a local and dies on return, so the reseter can keep no hold on its nodes.
    std::unique_ptr<ParamReseter> Create(const std::string& text)
    {
        Xml xml(text);
        return ParamReseter::Create(xml.node, "param_reseter", host.NameToId(), &host, shared);
    }
    // Gives each item of Mode its own Target value, so what Target holds afterwards tells which
    // record ran, while 0.9 in Always tells that the list for every change ran too.
    std::unique_ptr<ParamReseter> Standard()
    {
        return Create(R"(<param_reseter src="Mode">
            <child name="A"><param name="Target" defaultvalnorm="0.1"/></child>
            <child name="B"><param name="Target" defaultvalnorm="0.2"/></child>
            <child name="C"><param name="Target" defaultvalnorm="0.3"/></child>
            <all><param name="Always" defaultvalnorm="0.9"/></all>
        </param_reseter>)");
    }

    TestHost host;
    Quarvin::JuceQuarvinLib::SShared shared;
    uint32_t mode, target, fiveItems, always, data;
};

struct ItemCase
{
    // Ends up in the generated test's name, so it must be unique in the table and made of letters
    // and digits.
    const char* name;
    float source;
    float target;
};
void PrintTo(const ItemCase& c, std::ostream* os) { *os << c.name; }

class ReseterItems : public ReseterTest, public ::testing::WithParamInterface<ItemCase>
{
};

TEST_P(ReseterItems, SourceValuePicksTheItemRecord)
{
    // Held though not used again: letting the pointer go would destroy the reseter before Mode
    // moves.
    auto reseter = Standard();
    host.Set(mode, GetParam().source);
    EXPECT_FLOAT_EQ(host.Value(target), GetParam().target);
    EXPECT_FLOAT_EQ(host.Value(always), 0.9f);
}

// The item index is the value times 2, the last index of three items, cut off rather than rounded:
// 0.49 gives 0.98 and so A, 0.5 gives 1 and so B. Values outside 0 to 1 end at the nearest item, 7
// at C and -3 at A.
INSTANTIATE_TEST_SUITE_P(Values, ReseterItems,
                         ::testing::Values(ItemCase{"Zero", 0.f, 0.1f}, ItemCase{"JustBelowHalf", 0.49f, 0.1f},
                                           ItemCase{"Half", 0.5f, 0.2f}, ItemCase{"One", 1.f, 0.3f},
                                           ItemCase{"AboveOne", 7.f, 0.3f}, ItemCase{"Negative", -3.f, 0.1f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReseterTest, SameValueResetsOnceAndSuppressedChangesOnlyStoreTheValue)
{
    auto reseter = Standard();
    host.Set(mode, 0.5f);
    host.Set(mode, 0.5f);
    EXPECT_EQ(host.EditsOf(target).size(), 1u);

    host.presetLoading = true;
    // Moves Mode from B to C without a reset, yet 1 must be kept as the last seen value; otherwise
    // setting 1 again after the load would look like a change and reset Target.
    host.Set(mode, 1.f);
    host.presetLoading = false;
    EXPECT_EQ(host.EditsOf(target).size(), 1u);
    host.Set(mode, 1.f);
    EXPECT_EQ(host.EditsOf(target).size(), 1u) << "the value a load gave resets nothing";
    host.Set(mode, 0.5f);
    EXPECT_EQ(host.EditsOf(target).size(), 2u);

    // Mode stands at 0.5 here, so 0 is a real change and only the origin holds the reset back.
    host.Set(mode, 0.f, kOriginPreset);
    EXPECT_EQ(host.EditsOf(target).size(), 2u) << "origin 4 never resets";
}

TEST_F(ReseterTest, BypassOnUndoRedoSkipsUndoSteps)
{
    // The empty children are needed because creation wants as many child elements as Mode has
    // items, three here.
    auto reseter = Create(R"(<param_reseter src="Mode" bypass-on-undo-redo="1">
        <child name="A"/><child name="B"/><child name="C"/>
        <all><param name="Always" defaultvalnorm="0.9"/></all></param_reseter>)");
    host.undoApplying = true;
    host.Set(mode, 1.f);
    EXPECT_TRUE(host.EditsOf(always).empty());
}

TEST_F(ReseterTest, ResetValuesFromItemsMappingsAndData)
{
    host.Descriptor(target).mMapping.mMin = -10.f;
    host.Descriptor(target).mMapping.mMax = 10.f;
    // defaultvalmapped is in the parameter's own range, so 5 between -10 and 10 becomes (5 + 10) /
    // 20 = 0.75. default_item is an index, so 2 of five items becomes 2 / 4 = 0.5.
    auto reseter = Create(R"(<param_reseter src="Mode">
        <child name="A"><param name="Steps" default_item="2"/><param name="Target" defaultvalmapped="5"/></child>
        <child name="B"><param name="Table" datainitval="1.5"/></child>
        <child name="C"><param name="Table" datainitval="7" datainitype="byte"/></child>
    </param_reseter>)");
    host.Set(mode, 0.f);
    EXPECT_FLOAT_EQ(host.Value(fiveItems), 0.5f);
    EXPECT_FLOAT_EQ(host.Value(target), 0.75f);

    host.Set(mode, 0.5f);
    const ParamValue floats = host.EditsOf(data).back().value;
    // Without a type the data is filled with floats: eight bytes hold two, and reading the one at
    // byte 4 proves that the fill repeats.
    ASSERT_EQ(floats.GetSize(), 8u);
    float second = 0.f;
    std::memcpy(&second, floats.GetData() + 4, 4);
    EXPECT_FLOAT_EQ(second, 1.5f);

    host.Set(mode, 1.f);
    const ParamValue bytes = host.EditsOf(data).back().value;
    EXPECT_EQ(bytes.GetData()[0], 7);
    EXPECT_EQ(bytes.GetData()[7], 7);
}

// nb counts the first parameter too, so nb 2 from Target covers ids 101 and 102, the second being
// Steps.
TEST_F(ReseterTest, FirstAndNbNameConsecutiveTargets)
{
    auto reseter = Create(R"(<param_reseter src="Mode">
        <child name="A"><param first="Target" nb="2" defaultvalnorm="1"/></child>
        <child name="B"/><child name="C"/></param_reseter>)");
    host.Set(mode, 0.f);
    EXPECT_FLOAT_EQ(host.Value(101), 1.f);
    EXPECT_FLOAT_EQ(host.Value(102), 1.f);
}

struct ParamReseterErrorCase
{
    const char* name;
    const char* xml;
    const char* message;
};
void PrintTo(const ParamReseterErrorCase& c, std::ostream* os) { *os << c.name; }

class ReseterErrors : public ReseterTest, public ::testing::WithParamInterface<ParamReseterErrorCase>
{
};

TEST_P(ReseterErrors, BadElementsAreRefusedWithTheirMessage)
{
    EXPECT_NE(ErrorOf([&] { Create(GetParam().xml); }).find(GetParam().message), std::string::npos)
        << ErrorOf([&] { Create(GetParam().xml); });
}

// Rows that test a param inside all leave out the children for Mode's three items, so the param
// error has to surface ahead of a wrong child count. For nb, 587000 breaks the fixed range, while
// 90000 is within it and fails because the host has no such run of parameters. default_item 5 is
// one past the last index of five items.
INSTANTIATE_TEST_SUITE_P(
    Elements, ReseterErrors,
    ::testing::Values(
        ParamReseterErrorCase{"ContinuousSource", R"(<param_reseter src="Target"/>)",
                  "[ParamReseter] SrcParam must be discrete: Target [param_reseter]"},
        ParamReseterErrorCase{"MissingSource", R"(<param_reseter/>)", "Attribute (src) required not defined"},
        ParamReseterErrorCase{"UnknownItem", R"(<param_reseter src="Mode"><child name="D"/></param_reseter>)",
                  "[ParamReseter] Child name:  D not in params names."},
        ParamReseterErrorCase{"TooFewChildren", R"(<param_reseter src="Mode"><child name="A"/></param_reseter>)",
                  "[ParamReseter] Number of child:  1 != Numbers of param values: 3"},
        ParamReseterErrorCase{"UnknownNode", R"(<param_reseter src="Mode"><other/></param_reseter>)",
                  "[ParamReseter] Unknown node other"},
        ParamReseterErrorCase{"NameAndNb",
                  R"(<param_reseter src="Mode"><all><param name="Target" nb="2"/></all></param_reseter>)",
                  "param must either have a \"name\" attribute"},
        ParamReseterErrorCase{"NbNegative",
                  R"(<param_reseter src="Mode"><all><param first="Target" nb="-1"/></all></param_reseter>)",
                  "[ParamReseter] nb out of range (0 to 100000) for Target: -1"},
        ParamReseterErrorCase{"NbHuge",
                  R"(<param_reseter src="Mode"><all><param first="Target" nb="587000"/></all></param_reseter>)",
                  "[ParamReseter] nb out of range (0 to 100000) for Target: 587000"},
        ParamReseterErrorCase{"NbPastTheLastParameter",
                  R"(<param_reseter src="Mode"><all><param first="Target" nb="90000"/></all></param_reseter>)",
                  "[ParamReseter] nb 90000 from Target reaches past the last parameter"},
        ParamReseterErrorCase{"FirstAlone",
                  R"(<param_reseter src="Mode"><all><param first="Target"/></all></param_reseter>)",
                  "param must either have a \"name\" attribute"},
        ParamReseterErrorCase{"ExclusiveDefaults",
                  R"(<param_reseter src="Mode"><all><param name="Target" defaultvalnorm="0" default_item="1"/></all></param_reseter>)",
                  "[ParamReseter] param Target: \"defaultvalnorm\", \"defaultvalmapped\", and \"default_item\" are exclusive."},
        ParamReseterErrorCase{"ItemOutOfRange",
                  R"(<param_reseter src="Mode"><all><param name="Steps" default_item="5"/></all></param_reseter>)",
                  "[ParamReseter] Steps: default_item 5 invalid. Parameter has 5 discrete values."},
        ParamReseterErrorCase{"DataWithoutValue",
                  R"(<param_reseter src="Mode"><all><param name="Table"/></all></param_reseter>)",
                  "[ParamReseter] When using data, you must provide a data reset value."},
        ParamReseterErrorCase{"ByteTooBig",
                  R"(<param_reseter src="Mode"><all><param name="Table" datainitval="256" datainitype="byte"/></all></param_reseter>)",
                  "byte datainitval must be between 0 and 255."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReseterTest, SelectorWithoutItemsIsRefusedAndMakesNoRecord)
{
    // The item names stay in place; clearing this flag alone makes the source count as not
    // discrete.
    host.Descriptor(mode).mIsList = false;
    EXPECT_NE(ErrorOf([&] { Standard(); }).find("must be discrete"), std::string::npos);
}

} // namespace

namespace
{

TEST_F(ReseterTest, ChildrenComeThroughTheBuilderExpansion)
{
    const uint32_t out1 = host.Add("Out1", 201);
    const uint32_t out2 = host.Add("Out2", 202);
    // The for element is unrolled with K replaced in names and expressions alike, so K = 1 yields
    // Out1 with 1 / 10 and K = 2 yields Out2 with 2 / 10.
    auto reseter = Create(R"(<param_reseter src="Mode">
        <child name="A"/><child name="B"/><child name="C"/>
        <all><for src="K" from="1" to="2"><param name="OutK" defaultvalnorm="K / 10"/></for></all>
    </param_reseter>)");
    host.Set(mode, 1.f);
    EXPECT_FLOAT_EQ(host.Value(out1), 0.1f);
    EXPECT_FLOAT_EQ(host.Value(out2), 0.2f);
}

} // namespace

namespace
{

TEST_F(ReseterTest, SelectorWithoutItemsOnlyAppliesTheEveryChangeList)
{
    // Here the source is still flagged as a list but has no items, so zero children match zero
    // items and creation succeeds. A change then runs the all list alone.
    host.Descriptor(mode).mItemList->mItems.clear();
    auto reseter = Create(R"(<param_reseter src="Mode"><all><param name="Always" defaultvalnorm="0.9"/></all></param_reseter>)");
    host.Set(mode, 0.7f);
    EXPECT_FLOAT_EQ(host.Value(always), 0.9f);
    EXPECT_TRUE(host.EditsOf(target).empty());
}

} // namespace

} // namespace ParamReseterTestsLocal
