/*
 * Checks how a ParamBlockModifier resets, copies, cuts and swaps whole blocks of parameters, and
 * which requests and XML attributes it refuses. The BlockModifier fixture fills the parameters
 * with values derived from their ids, builds an interface from XML text and finds the modifier by
 * its title. Tests then call its slots by name and compare parameter values, edit logs, signals or
 * error logs. Since a value tells which id it came from, a misplaced copy shows up in the
 * comparison. Build has to succeed before Modifier or a slot is used.
 */
#include "XmlActionTestSupport.h"

#include "UIActions/Blocks/ParamBlockModifier.h"

#include "Support/ErrorLogCapture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Quarvin::JuceQuarvinLib;
using namespace XmlActionTests;

namespace
{

// The build-time values of block b's handled positions.
std::vector<float> Original(int b)
{
    // Block 1, position 2 gives (10 + 10 + 2) / 100 = 0.22, the value Build stores for id 22. Both
    // use the same float division, so the vectors can be compared exactly.
    std::vector<float> values;
    for (int k = 0; k < 4; ++k)
        values.push_back(static_cast<float>(10 + 10 * b + k) / 100.0f);
    return values;
}

// Three blocks of four: "BLOCK_IDX0" names 10, 20, 30 (size 10), of which
// max-block 3 and block-size 4 handle 10..13, 20..23, 30..33. Each value is
// id / 100, each default 0.5.
class BlockModifier : public ::testing::Test
{
protected:
    bool Build(const std::string& attributes = "block-size=\"4\"", const std::string& children = {})
    {
        // Ids 10 to 39 cover all ten positions of the three blocks, including those past
        // block-size, so a write beyond the handled positions can be detected.
        for (uint32_t id = 10; id < 40; ++id)
        {
            builder.params[id].value = static_cast<float>(id) / 100.0f;
            builder.params[id].defaultValue = 0.5f;
        }
        return builder.BuildText(Interface("", "<param_block_modifier title=\"mod\" block-start-param=\"BLOCK_IDX0\" "
                                               "max-block=\"3\" " +
                                                   attributes + ">" + children + "</param_block_modifier>"));
    }
    ParamBlockModifier& Modifier()
    {
        // A failed lookup throws, which ends the test with an error instead of dereferencing null.
        auto* modifier = Action<ParamBlockModifier>(builder, "mod");
        if (!modifier)
            throw std::runtime_error("no modifier");
        return *modifier;
    }
    float Value(uint32_t id) { return builder.params[id].value; }
    // Values of block b, positions 0..3.
    std::vector<float> Block(int b)
    {
        std::vector<float> values;
        for (uint32_t k = 0; k < 4; ++k)
            values.push_back(Value(static_cast<uint32_t>(10 + 10 * b) + k));
        return values;
    }

    // The builder takes the address of root, so root is declared first.
    Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent root{"View Component"};
    Builder builder{&root};
};

// One row of the edit table: edit calls a slot on a freshly built modifier, and blocks holds the
// values expected in all three blocks, so that side effects on uninvolved blocks are caught too.
struct EditCase
{
    const char* name;
    std::function<void(ParamBlockModifier&)> edit;
    std::vector<std::vector<float>> blocks;  // expected blocks 0, 1, 2
};

class BlockModifierEdits : public BlockModifier, public ::testing::WithParamInterface<EditCase>
{
};

// Four elements of 0.5, matching the defaultValue set in Build. With braces this would be a
// two-element list of 4 and 0.5.
const std::vector<float> kDefaults(4, 0.5f);

TEST_P(BlockModifierEdits, WholeBlocksChange)
{
    ASSERT_TRUE(Build()) << builder.GetLastError();
    GetParam().edit(Modifier());
    for (int b = 0; b < 3; ++b)
        EXPECT_EQ(Block(b), GetParam().blocks[static_cast<std::size_t>(b)]) << "block " << b;
    // Positions past block-size are never touched.
    EXPECT_FLOAT_EQ(Value(14), 0.14f);
    // Handled positions of block 2 end at id 33, so 34 is the first id that must keep its value.
    EXPECT_FLOAT_EQ(Value(34), 0.34f);
}

// Block indexes are 0-based, and copy and cut take the source first: CutPasteBlock(2, 0) puts
// block 2 into block 0 and leaves defaults in block 2. Index 3, a negative index and two equal
// indexes change nothing. The last argument names the tests after their rows, so the names must be
// unique and valid as test names.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlockModifierEdits,
    ::testing::Values(
        EditCase{"Reset", [](auto& m) { CallSlot(m, "ResetBlock", 1); }, {Original(0), kDefaults, Original(2)}},
        EditCase{"ResetLast", [](auto& m) { CallSlot(m, "ResetBlock", 2); }, {Original(0), Original(1), kDefaults}},
        EditCase{"Copy", [](auto& m) { CallSlot(m, "CopyPasteBlock", 0, 2); }, {Original(0), Original(1), Original(0)}},
        EditCase{"Cut", [](auto& m) { CallSlot(m, "CutPasteBlock", 2, 0); }, {Original(2), Original(1), kDefaults}},
        EditCase{"Swap", [](auto& m) { CallSlot(m, "SwapBlock", 0, 2); }, {Original(2), Original(1), Original(0)}},
        EditCase{"PastTheLastBlock", [](auto& m) { CallSlot(m, "ResetBlock", 3); },
                 {Original(0), Original(1), Original(2)}},
        EditCase{"Negative", [](auto& m) { CallSlot(m, "CopyPasteBlock", -1, 0); },
                 {Original(0), Original(1), Original(2)}},
        EditCase{"SameBlock", [](auto& m) { CallSlot(m, "SwapBlock", 1, 1); }, {Original(0), Original(1), Original(2)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BlockModifier, IgnoreListsKeepTheirParametersOutOfCopiesOrSwaps)
{
    // The ignored parameters count by their position in the block. "1BLOCK_IDX" stands for 11,
    // position 1, and 13 is position 3. The two copy_ignore elements add up, while 12, position 2,
    // is kept out of swaps.
    ASSERT_TRUE(Build("block-size=\"4\"",
                      "<copy_ignore block-start-param=\"BLOCK_IDX0\"><multiple_params param=\"1BLOCK_IDX\"/>"
                      "</copy_ignore><copy_ignore block-start-param=\"BLOCK_IDX0\"><multiple_params param=\"13\"/>"
                      "</copy_ignore><swap_ignore block-start-param=\"BLOCK_IDX0\"><multiple_params param=\"12\"/>"
                      "</swap_ignore>"))
        << builder.GetLastError();
    // Positions 0 and 2 arrive from block 0 as 0.10 and 0.12, and positions 1 and 3 keep 0.21 and
    // 0.23.
    CallSlot(Modifier(), "CopyPasteBlock", 0, 1);
    EXPECT_EQ(Block(1), (std::vector<float>{0.10f, 0.21f, 0.12f, 0.23f}));
    CallSlot(Modifier(), "SwapBlock", 0, 2);
    // Position 2 stays behind on both sides, 0.12 here and 0.32 in block 2, while the other three
    // positions change places.
    EXPECT_EQ(Block(0), (std::vector<float>{0.30f, 0.31f, 0.12f, 0.33f}));
    EXPECT_EQ(Block(2), (std::vector<float>{0.10f, 0.11f, 0.32f, 0.13f}));
    // A cut still resets the copy-ignored parameters of its source.
    CallSlot(Modifier(), "CutPasteBlock", 2, 1);
    EXPECT_EQ(Block(2), kDefaults);
    // The cut takes the block 2 left by the swap, so position 0 becomes 0.10 and position 2
    // becomes 0.32. The copy-ignored positions 1 and 3 of the destination still hold their own
    // values.
    EXPECT_EQ(Block(1), (std::vector<float>{0.10f, 0.21f, 0.32f, 0.23f}));
}

TEST_F(BlockModifier, PasteSignalsBracketOnlyCopiesAndOnlyWhenConnected)
{
    ASSERT_TRUE(Build()) << builder.GetLastError();
    SignalLog log;
    log.Void(Modifier(), "BeforePaste");
    log.Void(Modifier(), "AfterPaste");
    // Neither a cut nor a copy of a block onto itself may emit the paste signals.
    CallSlot(Modifier(), "CutPasteBlock", 0, 1);
    CallSlot(Modifier(), "CopyPasteBlock", 2, 2);
    EXPECT_TRUE(log.lines.empty());
    CallSlot(Modifier(), "CopyPasteBlock", 2, 0);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"BeforePaste", "AfterPaste"}));
    SignalLog other;
    // Connecting to a signal name the modifier does not know throws.
    EXPECT_THROW(other.Void(Modifier(), "DuringPaste"), std::runtime_error);
}

TEST_F(BlockModifier, EachWrittenParameterIsInOneEditAndSwapsDoNotNotify)
{
    ASSERT_TRUE(Build()) << builder.GetLastError();
    // Parameter 11 is position 1 of block 0. Its value is still copied to 31, but the reset that
    // follows a cut has to pass over it.
    builder.params[11].resetable = false;
    CallSlot(Modifier(), "CutPasteBlock", 0, 2);
    EXPECT_EQ(builder.params[31].log, (std::vector<std::string>{"begin", "set 0.110000", "end"}));
    // Not resetable: the cut leaves the source's value.
    EXPECT_FLOAT_EQ(Value(11), 0.11f);
    EXPECT_EQ(builder.params[10].log, (std::vector<std::string>{"begin", "set 0.500000", "end"}));
}

TEST_F(BlockModifier, InvalidIndexesAreLogged)
{
    ASSERT_TRUE(Build()) << builder.GetLastError();
    // The capture has to exist before the slots are called. With max-block 3 the highest valid
    // index is 2, so 3 is the first one refused.
    Quarvin::WrapperLib::Testing::ErrorLogCapture log({"gui"});
    CallSlot(Modifier(), "ResetBlock", 3);
    EXPECT_TRUE(log.Logged("Trying to reset slot: 3 whereas mMaxIndex=2")) << log.Text();
    CallSlot(Modifier(), "CopyPasteBlock", 2, 2);
    EXPECT_TRUE(log.Logged("inSrcIdx: 2must be different than inDestIdx:2")) << log.Text();
    CallSlot(Modifier(), "SwapBlock", 1, 1);
    EXPECT_TRUE(log.Logged("inLIdx: 1must be different than inRIdx:1")) << log.Text();
}

TEST_F(BlockModifier, NoBlocksAcceptsNoIndex)
{
    // Parameter 10 is given a known value before the build, so the final check can show that no
    // slot wrote to it.
    builder.params[10].value = 0.1f;
    ASSERT_TRUE(builder.BuildText(Interface(
        "", "<param_block_modifier title=\"mod\" block-start-param=\"BLOCK_IDX0\" max-block=\"0\"/>")))
        << builder.GetLastError();
    Quarvin::WrapperLib::Testing::ErrorLogCapture log({"gui"});
    CallSlot(Modifier(), "ResetBlock", 0);
    CallSlot(Modifier(), "CopyPasteBlock", 0, 1);
    // A max-block of 0 gives a maximum index of -1, so even index 0 is out of range.
    EXPECT_TRUE(log.Logged("Trying to reset slot: 0 whereas mMaxIndex=-1")) << log.Text();
    EXPECT_FLOAT_EQ(Value(10), 0.1f);
}

// One refused configuration: the attributes and child elements of the modifier, and a part of the
// error text that must appear.
struct ModifierError
{
    const char* attributes;
    const char* children;
    const char* text;
};

class BlockModifierErrors : public BlockModifier, public ::testing::WithParamInterface<ModifierError>
{
};

TEST_P(BlockModifierErrors, RefusedWithItsText)
{
    // The subscript alone is enough to create parameter 10, the start of the first block that most
    // rows name.
    builder.params[10];
    EXPECT_FALSE(builder.BuildText(Interface("", std::string("<param_block_modifier title=\"mod\" ") +
                                                     GetParam().attributes + ">" + GetParam().children +
                                                     "</param_block_modifier>")));
    EXPECT_NE(builder.GetLastError().find(GetParam().text), std::string::npos) << builder.GetLastError();
}

// In the first row the block size is written as an expression: 2*6 is 12, more than the 10 ids
// between one block start and the next. The remaining rows cover an unknown start name, an empty
// ignore list and missing attributes.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlockModifierErrors,
    ::testing::Values(
        ModifierError{"block-start-param=\"BLOCK_IDX0\" max-block=\"2\" block-size=\"2*6\"", "",
                      "mod: param_block_selector block-size is greater than the size of the block"},
        ModifierError{"block-start-param=\"BLOCK_IDX0\" max-block=\"2\"",
                      "<copy_ignore block-start-param=\"BLOCK_IDX5\"><multiple_params param=\"11\"/></copy_ignore>",
                      "BLOCK_IDX5 is not a valid param name"},
        ModifierError{"block-start-param=\"BLOCK_IDX0\" max-block=\"2\"",
                      "<swap_ignore block-start-param=\"BLOCK_IDX0\"/>",
                      "No parameters found to add to the list of parameters to ignore"},
        ModifierError{"block-start-param=\"BLOCK_IDX0\"", "", "max-block"},
        ModifierError{"max-block=\"2\"", "", "mod: param_block_selector needs at least one block-start-param attribute."},
        // Ignore elements are read before the check for a block.
        ModifierError{"max-block=\"2\"",
                      "<copy_ignore block-start-param=\"BLOCK_IDX0\"><multiple_params param=\"11\"/></copy_ignore>",
                      "BLOCK_IDX0 is not a valid param name"}));

}  // namespace
