/*
 * Links parameters so that moving one moves the others, and checks the values the host ends up
 * with. A reversed entry takes part with 1 minus its value, an optional link parameter switches
 * the linking on, and during a preset load just the masters lead. The writes to the followers come
 * back from the host and must not start another round. Most tests create the object and then call
 * host.Set; the error cases need Create alone.
 */
#include "actions/ParamLinked.h"

#include "ActionTestHost.h"

#include <gtest/gtest.h>

// The file's own names: its unity batch holds other test files.
namespace ParamLinkedTestsLocal
{

using namespace ActionTests;

namespace
{

constexpr uint32_t kInternal = 0x80000000u;

class LinkedTest : public ::testing::Test
{
protected:
    LinkedTest()
    {
        // Ids with the top bit set can be linked freely. Vst with its plain id 1 is refused, and
        // PartB may be linked but is reversed under conditions only.
        a = host.Add("A", kInternal | 10);
        b = host.Add("B", kInternal | 11);
        c = host.Add("C", kInternal | 12);
        link = host.Add("Link", kInternal | 13);
        vst = host.Add("Vst", 1);
        part = host.Add("PartB", 1000011);
    }
    std::unique_ptr<ParamLinked> Create(const std::string& text)
    {
        Xml xml(text);
        return ParamLinked::Create(xml.node, "param_linked", host.NameToId(), &host, shared);
    }

    TestHost host;
    Quarvin::JuceQuarvinLib::SShared shared;
    uint32_t a, b, c, link, vst, part;
};

TEST_F(LinkedTest, ReversedEntryFollowsWithTheComplement)
{
    auto linked = Create(R"(<param_linked><param name="A" master="1"/><param name="B" reverse="1"/></param_linked>)");
    host.Set(a, 0.3f);
    EXPECT_FLOAT_EQ(host.Value(b), 0.7f);
    // Outside a preset load the entry that is no master leads as well: 1 - 0.6 = 0.4.
    host.Set(b, 0.6f);
    EXPECT_FLOAT_EQ(host.Value(a), 0.4f);
}

TEST_F(LinkedTest, BothReversedFollowWithTheSameValueOneLevelDeep)
{
    auto linked = Create(R"(<param_linked><param name="A" reverse="1" master="1"/><param name="B" reverse="1"/>
                            <param name="C"/></param_linked>)");
    // A is reversed, so 0.3 counts as 0.7. B turns that back into 0.3, while C takes the 0.7 as it
    // is.
    host.Set(a, 0.3f);
    EXPECT_FLOAT_EQ(host.Value(b), 0.3f);
    EXPECT_FLOAT_EQ(host.Value(c), 0.7f);
    EXPECT_EQ(host.EditsOf(a).size(), 0u) << "the writes come back and are dropped";
}

TEST_F(LinkedTest, LinkParameterSwitchesLinkingAndAlignsOnTheFirstEntry)
{
    auto linked = Create(R"(<param_linked link="Link"><param name="A"/><param name="B"/></param_linked>)");
    // The link parameter is still off, so B stays at 0.
    host.Set(a, 0.25f);
    EXPECT_FLOAT_EQ(host.Value(b), 0.f);
    // Switching on brings B to the first entry's value at once, without a further move of A.
    host.Set(link, 1.f);
    EXPECT_FLOAT_EQ(host.Value(b), 0.25f);
    const size_t edits = host.edits.size();
    // Setting the same state again must not align a second time.
    host.Set(link, 1.f);
    EXPECT_EQ(host.edits.size(), edits);
    host.Set(b, 0.8f);
    EXPECT_FLOAT_EQ(host.Value(a), 0.8f);
}

TEST_F(LinkedTest, DuringAPresetLoadOnlyMastersMoveTheOthers)
{
    auto linked = Create(R"(<param_linked><param name="A" master="1"/><param name="B"/></param_linked>)");
    host.presetLoading = true;
    // B is no master, so its preset value must not overwrite A.
    host.Set(b, 0.6f);
    EXPECT_FLOAT_EQ(host.Value(a), 0.f);
    host.Set(a, 0.2f);
    EXPECT_FLOAT_EQ(host.Value(b), 0.2f);
}

TEST_F(LinkedTest, TonehallCreatesNothing)
{
    // The unknown child raises no error, so the attribute is acted on before the children are
    // checked.
    EXPECT_EQ(Create(R"(<param_linked tonehall="1"><anything/></param_linked>)"), nullptr);
}

struct ErrorCase
{
    const char* name;
    const char* xml;
    const char* message;
};
// googletest finds this by the argument's type and prints the case's name instead of its bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

// Built on LinkedTest, so each case starts with a fresh host and the same parameters.
class LinkedErrors : public LinkedTest, public ::testing::WithParamInterface<ErrorCase>
{
};

TEST_P(LinkedErrors, AreRefusedWithTheirMessage)
{
    const std::string error = ErrorOf([&] { Create(GetParam().xml); });
    // Part of the message is enough; a miss prints the whole error.
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Elements, LinkedErrors,
    ::testing::Values(
        ErrorCase{"UnknownChild", R"(<param_linked><parameter name="A"/></param_linked>)",
                  "[ParamLinked] Unknown node parameter"},
        ErrorCase{"NoEntries", R"(<param_linked/>)", "[ParamLinked] Found no parameters to link "},
        ErrorCase{"MainSlotHostParameter", R"(<param_linked><param name="Vst"/></param_linked>)",
                  "ParamLinked must be used with internal parameters only"},
        ErrorCase{"ReversedTransmitted", R"(<param_linked><param name="PartB" reverse="1"/></param_linked>)",
                  "Reversed ParamLinked must be used with vst non transmitted to processor only"},
        ErrorCase{"ReverseWithLink",
                  R"(<param_linked link="Link"><param name="A" reverse="1"/></param_linked>)",
                  "[ParamLinked] reverse and link_param does not work well together"},
        ErrorCase{"BadTruth", R"(<param_linked><param name="A" master="yes"/></param_linked>)",
                  "required 0 or 1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkedTest, ReversedPartEntryNeedsAMasterAndIsNotedInItsDescriptor)
{
    // A parameter passed on to the processor cannot be reversed, so both fields are cleared to get
    // past that check to the next one.
    host.Descriptor(part).mTransmittedToProcessor = false;
    host.Descriptor(part).mVstFlags = 0;
    host.Add("PartA", 1000010);
    // PartB is acceptable now, but alone it has no master to follow.
    EXPECT_NE(ErrorOf([&] { Create(R"(<param_linked><param name="PartB" reverse="1"/></param_linked>)"); })
                  .find("must be associated with a master parameter"),
              std::string::npos);
    auto linked = Create(R"(<param_linked><param name="PartA" master="1"/><param name="PartB" reverse="1"/></param_linked>)");
    // The reversed entry's descriptor now names its master, PartA, by id.
    EXPECT_EQ(host.Descriptor(part).mLinkedParamId, 1000010);
}

} // namespace

} // namespace ParamLinkedTestsLocal
