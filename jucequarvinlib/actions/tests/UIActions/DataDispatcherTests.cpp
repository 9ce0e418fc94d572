/*
 * Checks a dispatcher that cuts the bytes of one data parameter into blocks, hands each block to
 * another parameter, and can rebuild those bytes when a target changes. Tests build the element
 * from XML with Build, push bytes in with ChangeSource or move a target with builder.Change, then
 * read the outcome from builder.params or Source. Later cases cover the form without blocks, where
 * one discrete target follows the source item by item, and the elements refused at build.
 */
#include "XmlActionTestSupport.h"

#include "UIActions/DataDispatcher.h"

#include "Support/ErrorLogCapture.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Quarvin::JuceQuarvinLib;
using namespace XmlActionTests;
using Quarvin::WrapperLib::Testing::ErrorLogCapture;

namespace
{

// The bytes are in the machine's own order, not a fixed one, because the float is copied as it
// lies in memory.
std::vector<uint8_t> FloatBytes(float value)
{
    std::vector<uint8_t> bytes(4);
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

class Dispatcher : public ::testing::Test
{
protected:
    // Source 1 holds bytes; the blocks' parameters are 2, 3, 4.
    bool Build(const std::string& blocks, const std::vector<uint8_t>& source, const std::string& attributes = {})
    {
        // The source is marked as data and filled before BuildText, so the element already meets
        // it as data.
        builder.params[1].isData = true;
        builder.params[1].data = source;
        return builder.BuildText(Interface(
            "", "<data_dispatcher title=\"dd\" param=\"1\" " + attributes + ">" + blocks + "</data_dispatcher>"));
    }
    // Assigning the vector notifies nobody, so each registered view is called by hand; without the
    // loop the dispatcher would not learn of the new bytes.
    void ChangeSource(const std::vector<uint8_t>& bytes)
    {
        builder.params[1].data = bytes;
        for (auto* view : builder.params[1].views)
            view->UpdateViewFromModel(1);
    }
    // A reference to the live bytes, so a read after builder.Change shows the rebuilt source.
    std::vector<uint8_t>& Source() { return builder.params[1].data; }

    // Must stay above builder, which takes its address: members are constructed in this order and
    // destroyed in reverse.
    Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent root{"View Component"};
    Builder builder{&root};
};

TEST_F(Dispatcher, ForwardCutsTheBytesInDocumentOrder)
{
    // Nine bytes in all: 0 to 3 are a float for parameter 2 (four bytes when no block_size is
    // given), 4 is skipped, 5 goes to parameter 3 and 6 to 8 go to parameter 4.
    const std::string blocks = "<data_block forward_to=\"2\"/><data_block skip=\"1\"/>"
                               "<data_block forward_to=\"3\" block_size=\"1\"/><data_block forward_to=\"4\" block_size=\"3\"/>";
    ASSERT_TRUE(Build(blocks, std::vector<uint8_t>(9, 0))) << builder.GetLastError();
    // Parameter 4 becomes data only after the build and must still receive raw bytes, so its kind
    // can't be settled at build time.
    builder.params[4].isData = true;
    ChangeSource(Concat({FloatBytes(0.25f), {7, 255}, {1, 2, 3}}));
    EXPECT_FLOAT_EQ(builder.params[2].value, 0.25f);
    // The single byte 255 arrives as 1.0, the top of the range; the 7 before it falls to the skip.
    EXPECT_FLOAT_EQ(builder.params[3].value, 1.0f);
    EXPECT_EQ(builder.params[4].data, (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(Dispatcher, BlocksBeyondTheDataAreNotApplied)
{
    ASSERT_TRUE(Build("<data_block forward_to=\"2\"/><data_block forward_to=\"3\"/>", {}))
        << builder.GetLastError();
    builder.params[3].value = 0.5f;
    // Six bytes: the first block takes four and leaves two, too few for the second float, so
    // parameter 3 keeps its 0.5.
    ChangeSource(Concat({FloatBytes(0.75f), {9, 9}}));
    EXPECT_FLOAT_EQ(builder.params[2].value, 0.75f);
    EXPECT_FLOAT_EQ(builder.params[3].value, 0.5f);
}

TEST_F(Dispatcher, FloatsFromBytesThatAreNoValueAreIgnored)
{
    ASSERT_TRUE(Build("<data_block forward_to=\"2\"/><data_block forward_to=\"3\"/>", {})) << builder.GetLastError();
    // A start value other than 0 tells an ignored NaN from one that was stored as 0.
    builder.params[2].value = 0.5f;
    ChangeSource(Concat({FloatBytes(std::nanf("")), FloatBytes(7.0f)}));
    EXPECT_FLOAT_EQ(builder.params[2].value, 0.5f);
    // The walk goes on after the NaN. 7 is a number, only out of range, and arrives as 1.
    EXPECT_FLOAT_EQ(builder.params[3].value, 1.0f);
}

// Changing a block's parameter rebuilds the source in the forward layout:
// byte for byte, skipped bytes kept, data values (a single byte too) cut to their block.
TEST_F(Dispatcher, BackwardRebuildUsesTheForwardLayout)
{
    // Twelve bytes: 4 for the float, 1 skipped, 1 for parameter 3, 2 for parameter 4 and 4 for the
    // last float.
    const std::string blocks = "<data_block forward_to=\"2\"/><data_block skip=\"1\"/>"
                               "<data_block forward_to=\"3\" block_size=\"1\"/><data_block forward_to=\"4\" block_size=\"2\"/>"
                               "<data_block forward_to=\"5\"/>";
    ASSERT_TRUE(Build(blocks, std::vector<uint8_t>(12, 0xAA), "build_data_when_children_changed=\"1\""))
        << builder.GetLastError();
    // These are plain field writes that trigger nothing. The single Change below starts the
    // rebuild, which must collect the current value of each target, not just the changed one.
    builder.params[2].value = 0.5f;
    builder.params[3].isData = true;
    // One byte longer than its block: 0x7F goes in and 0x01 is dropped. Parameter 4 likewise gives
    // only 1 and 2 of its five bytes.
    builder.params[3].data = {0x7F, 0x01};
    builder.params[4].isData = true;
    builder.params[4].data = {1, 2, 3, 4, 5};
    builder.Change(5, 0.125f);
    EXPECT_EQ(Source(), Concat({FloatBytes(0.5f), {0xAA, 0x7F, 1, 2}, FloatBytes(0.125f)}));
}

TEST_F(Dispatcher, BackwardRebuildStopsAtTheEndOfTheData)
{
    // Six bytes hold the first block (0 to 3) but not the second, which would need 4 to 7.
    ASSERT_TRUE(Build("<data_block forward_to=\"2\"/><data_block forward_to=\"3\"/>", std::vector<uint8_t>(6, 0xAA),
                      "build_data_when_children_changed=\"1\""))
        << builder.GetLastError();
    // Opened after the build, so messages logged while building can't satisfy the checks.
    ErrorLogCapture log({"parameters"});
    // Changing the target that doesn't fit must not leave part of its float in the last two bytes,
    // which stay 0xAA.
    builder.Change(3, 0.75f);
    builder.Change(2, 0.25f);
    EXPECT_EQ(Source(), Concat({FloatBytes(0.25f), {0xAA, 0xAA}}));
    EXPECT_TRUE(log.Logged("DataDispatcher:")) << log.Text();
    EXPECT_TRUE(log.Logged(" [ UpdateViewWhenChildrenChange ] Data Dispatcher : there is more target blocks than "
                           "available data !"))
        << log.Text();
    // Emptied so that the next match can only come from the forward direction.
    log.Clear();
    ChangeSource(std::vector<uint8_t>(6, 0));
    EXPECT_TRUE(log.Logged(" [ UpdateViewFromModel ] Data Dispatcher : there is more target blocks than available "
                           "data !"))
        << log.Text();
}

// The test parameter is the XML of the element placed between two ordinary float blocks.
class NegativeSize : public Dispatcher, public ::testing::WithParamInterface<const char*>
{
};

// A negative size (a skip or a block) is read as written and fits nowhere:
// the walk stops there in both directions, as at the end of the data.
TEST_P(NegativeSize, StopsTheWalk)
{
    // Eight bytes would fit the two float blocks exactly, so only the negative size between them
    // can stop the walk. The build itself accepts it.
    ASSERT_TRUE(Build(std::string("<data_block forward_to=\"2\"/>") + GetParam() + "<data_block forward_to=\"3\"/>",
                      std::vector<uint8_t>(8, 0xAA), "build_data_when_children_changed=\"1\""))
        << builder.GetLastError();
    builder.params[3].value = 0.5f;
    ErrorLogCapture log({"parameters"});
    ChangeSource(Concat({FloatBytes(0.25f), FloatBytes(0.75f)}));
    EXPECT_FLOAT_EQ(builder.params[2].value, 0.25f);
    EXPECT_FLOAT_EQ(builder.params[3].value, 0.5f);
    EXPECT_TRUE(log.Logged(" [ UpdateViewFromModel ] Data Dispatcher : there is more target blocks than available "
                           "data !"))
        << log.Text();
    builder.Change(2, 0.125f);
    // The second half is still the 0.75 from ChangeSource although parameter 3 holds 0.5, so the
    // rebuild did not get past the negative size.
    EXPECT_EQ(Source(), Concat({FloatBytes(0.125f), FloatBytes(0.75f)}));
    EXPECT_TRUE(log.Logged(" [ UpdateViewWhenChildrenChange ] Data Dispatcher : there is more target blocks"))
        << log.Text();
}

INSTANTIATE_TEST_SUITE_P(Dispatcher, NegativeSize,
                         ::testing::Values("<data_block skip=\"-3\"/>",
                                           "<data_block forward_to=\"4\" block_size=\"-3\"/>"));

// Children that expand to no block still mean block mode: no "forward_to" is asked for.
TEST_F(Dispatcher, ChildrenThatExpandToNothingKeepBlockMode)
{
    // The constant condition is 0, so the inner block is dropped: the element has a child but ends
    // up with no block.
    ASSERT_TRUE(Build("<if constant=\"0\"><data_block forward_to=\"2\"/></if>", std::vector<uint8_t>(4, 0)))
        << builder.GetLastError();
    ChangeSource(FloatBytes(0.5f));
    EXPECT_FLOAT_EQ(builder.params[2].value, 0.0f);
}

// Source and target both have five items, so item i has the value i / 4.
struct FollowCase
{
    const char* name;
    float source;        // item 1 of 5
    // Value before the change; if_dest_equals is compared with the item of this value, not of the
    // source.
    float target;
    std::string attributes;
    float expected;
};

class SimpleMode : public Dispatcher, public ::testing::WithParamInterface<FollowCase>
{
};

TEST_P(SimpleMode, TargetFollowsTheSource)
{
    const auto& c = GetParam();
    builder.Discrete(1, 5, c.source);
    builder.Discrete(2, 5, c.target);
    ASSERT_TRUE(builder.BuildText(Interface(
        "", "<data_dispatcher title=\"dd\" param=\"1\" forward_to=\"2\" " + c.attributes + "/>")))
        << builder.GetLastError();
    // The value is the one already set above; the notification is what makes the dispatcher run.
    builder.Change(1, c.source);
    EXPECT_FLOAT_EQ(builder.params[2].value, c.expected);
}

// The offset is added to the source's item. In the first case the target is at item 1 as required,
// so 1 + 2 = 3 gives 3 / 4 = 0.75; in the second it is at item 4 and stays at 1.0. Past the ends,
// 3 + 3 = 6 gives 1.5 and 1 - 4 = -3 gives -0.75.
INSTANTIATE_TEST_SUITE_P(
    Dispatcher, SimpleMode,
    ::testing::Values(FollowCase{"OffsetWhileConditionHolds", 0.25f, 0.25f, "if_dest_equals=\"1\" dest_offset=\"2\"", 0.75f},
                      FollowCase{"ConditionFails", 0.25f, 1.0f, "if_dest_equals=\"1\" dest_offset=\"2\"", 1.0f},
                      // Offsets past the items are written unclamped; the parameter bounds them.
                      FollowCase{"OffsetPastTheLastItem", 0.75f, 0.0f, "dest_offset=\"3\"", 1.5f},
                      FollowCase{"OffsetBeforeTheFirstItem", 0.25f, 0.5f, "dest_offset=\"-4\"", -0.75f},
                      FollowCase{"NoCondition", 0.5f, 0.0f, "", 0.5f}),
    [](const auto& info) { return std::string(info.param.name); });

struct Refusal
{
    const char* name;
    std::string element;
    std::string message;
};

class DataDispatcherRefusals : public Dispatcher, public ::testing::WithParamInterface<Refusal>
{
};

TEST_P(DataDispatcherRefusals, AtBuild)
{
    EXPECT_FALSE(builder.BuildText(Interface("", GetParam().element)));
    // The message may stand anywhere in the last error, so text added around it doesn't break the
    // test.
    EXPECT_NE(builder.GetLastError().find(GetParam().message), std::string::npos) << builder.GetLastError();
}

INSTANTIATE_TEST_SUITE_P(
    Dispatcher, DataDispatcherRefusals,
    ::testing::Values(
        Refusal{"UnknownChild", "<data_dispatcher title=\"dd\" param=\"1\"><data_blok skip=\"1\"/></data_dispatcher>",
                "[DATA DISPATCHER] Unknown node data_blok"},
        Refusal{"NoTarget", "<data_dispatcher title=\"dd\" param=\"1\"><data_block/></data_dispatcher>",
                "No parameter attribute for node data_block"},
        Refusal{"ConditionNotANumber", "<data_dispatcher title=\"dd\" param=\"1\" forward_to=\"2\" if_dest_equals=\"x\"/>",
                "[DATA DISPATCHER] if_dest_equals is not a number: x"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
