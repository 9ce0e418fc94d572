/*
 * Tests copying and pasting blocks of parameters between the equal sections of an interface. The
 * id list in the XML holds the selectors, the first and last id of the first block, and the target
 * parameter; the other blocks are derived from these. Most tests build a copier from XML, call its
 * slots by name, then check the parameter values, the edit logs and the signals sent. A copy has
 * to succeed before a paste writes anything, and several tests check what a refused or interrupted
 * copy leaves behind.
 */
#include "XmlActionTestSupport.h"

#include "UIActions/ParamCopier.h"

#include "Support/ErrorLogCapture.h"

#include <gtest/gtest.h>

using namespace Quarvin::JuceQuarvinLib;
using namespace XmlActionTests;

namespace
{

TEST(CopierIds, BlocksFollowAtTheirDistance)
{
    // Four selectors, a block from 100 to 109 and a jump of 5 give a distance of 10 + 5 = 15
    // between block starts. Block 2 therefore starts at 100 + 2 * 15 = 130, after 4 selectors and
    // 20 block ids.
    const auto ids = Copier::ExpandParamIds({1, 2, 3, 4, 100, 109, 200}, 4, 5);
    ASSERT_EQ(ids.size(), 4u + 40u + 1u);
    EXPECT_EQ(ids[4 + 2 * 10], 130u);
    EXPECT_EQ(ids[4 + 2 * 10 + 9], 139u);
    EXPECT_EQ(ids.back(), 200u);
    // Four selectors need seven ids, and only six are given, so the result is empty.
    EXPECT_TRUE(Copier::ExpandParamIds({1, 2, 3, 100, 109, 200}, 4, 5).empty());
    // A block whose last parameter comes before its first holds none.
    EXPECT_EQ(Copier::ExpandParamIds({1, 109, 100, 200}, 1, 0), (std::vector<uint32_t>{1, 200}));
}

TEST(CopierIds, TransactionNames)
{
    // The first @ becomes the block index plus one, and a later @ stays as it is. A name without @
    // is kept, and an empty one falls back to the title.
    EXPECT_EQ(Copier::TransactionName("Paste Osc @", 1, "copier"), "Paste Osc 2");
    EXPECT_EQ(Copier::TransactionName("Paste @ to @", 2, "copier"), "Paste 3 to @");
    EXPECT_EQ(Copier::TransactionName("Paste", 2, "copier"), "Paste");
    EXPECT_EQ(Copier::TransactionName("", 2, "copier"), "copier");
}

// Three blocks of three parameters: selectors 1 .. 3, blocks at 10, 14, 18
// (jump 1), target 30 with four items.
class Copier3x3 : public ::testing::Test
{
protected:
    // The parameters must exist before the XML is built. Each gets its own value, such as 0.21 for
    // block 1, parameter 1, so a pasted value shows which block it came from. The default of 0.5
    // differs from all of them.
    bool Build(const std::string& attributes = {})
    {
        builder.Discrete(30, 4);
        for (int b = 0; b < 3; ++b)
            for (int k = 0; k < 3; ++k)
            {
                auto& param = builder.params[Id(b, k)];
                param.value = 0.1f * (b + 1) + 0.01f * k;
                param.defaultValue = 0.5f;
            }
        return builder.BuildText(Interface("", "<param_copier title=\"cp\" selectors_count=\"3\" jump=\"1\" " +
                                                   attributes + ">" + ParamList({1, 2, 3, 10, 12, 30}) +
                                                   "</param_copier>"));
    }
    // The distance of 4 is three parameters plus the jump of 1.
    static uint32_t Id(int block, int k) { return static_cast<uint32_t>(10 + block * 4 + k); }
    float Value(int block, int k) { return builder.params[Id(block, k)].value; }
    // Throws when the build left no copier, so a test ends there instead of using a null pointer.
    // Build has to come first.
    ParamCopier& Copier()
    {
        auto* copier = Action<ParamCopier>(builder, "cp");
        if (!copier)
            throw std::runtime_error("no copier");
        return *copier;
    }
    // All four signals write to one log, so the tests can also check the order between the block
    // signals and the void ones that follow them.
    void Listen()
    {
        for (const char* name : {"CopySignal", "PasteSignal"})
            signals.Int(Copier(), name);
        for (const char* name : {"CopySignalVoid", "PasteSignalVoid"})
            signals.Void(Copier(), name);
    }

    PresetsWithUndo presets;
    Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent root{"View Component"};
    Builder builder{&root, &presets};
    SignalLog signals;
};

TEST_F(Copier3x3, CopySelectedBlocksThenPasteFromABlockOn)
{
    ASSERT_TRUE(Build()) << builder.GetLastError();
    Listen();
    builder.params[1].value = 1.0f;
    // A selector at 0.5 does not count as selected, so blocks 0 and 2 are copied: six values.
    builder.params[2].value = 0.5f;
    builder.params[3].value = 1.0f;
    CallSlot(Copier(), "Copy");
    EXPECT_EQ(Copier().GetCopiedCount(), 6);
    EXPECT_EQ(signals.lines, (std::vector<std::string>{"CopySignal(0)", "CopySignal(2)", "CopySignalVoid"}));

    signals.lines.clear();
    // The copied blocks go to consecutive places from index 1 on: block 0 lands on block 1, and
    // block 2 lands on itself, which is why its value stays the same.
    const float block2 = Value(2, 1);
    CallSlot(Copier(), "PasteAtIndex", 1);
    EXPECT_FLOAT_EQ(Value(1, 0), 0.1f);
    EXPECT_FLOAT_EQ(Value(1, 2), 0.12f);
    EXPECT_FLOAT_EQ(Value(2, 1), block2);
    EXPECT_FLOAT_EQ(Value(0, 0), 0.1f);
    EXPECT_EQ(signals.lines, (std::vector<std::string>{"PasteSignal(1)", "PasteSignal(2)", "PasteSignalVoid"}));
}

TEST_F(Copier3x3, APasteOfSeveralBlocksIsOneEditOfEveryParameterItWrites)
{
    ASSERT_TRUE(Build()) << builder.GetLastError();
    builder.params[1].value = 1.0f;
    builder.params[2].value = 1.0f;
    CallSlot(Copier(), "Copy");
    // Empties the logs so that they hold just what the paste does.
    for (auto& [id, param] : builder.params)
        param.log.clear();
    // When the first block is written, the edit of the last one is open already.
    std::vector<std::string> lastWhenFirstDone;
    // Connects straight to the signal because the check has to run in the middle of the paste, at
    // the moment block 1 is reported.
    Quarvin::JuceQuarvinLib::DeclarativeUI::SSignalSlotEntry entry;
    ASSERT_TRUE(Copier().GetSignal("PasteSignal", entry));
    boost::any_cast<boost::signals2::signal<void(int)>*>(entry.value)->connect([&](int block) {
        if (block == 1)
            lastWhenFirstDone = builder.params[Id(2, 2)].log;
    });
    CallSlot(Copier(), "PasteAtIndex", 1);
    // A lone "begin" shows that block 2 had been opened but not yet written when block 1 was
    // finished.
    EXPECT_EQ(lastWhenFirstDone, std::vector<std::string>{"begin"});
    for (int b = 1; b < 3; ++b)
        for (int k = 0; k < 3; ++k)
        {
            const auto& log = builder.params[Id(b, k)].log;
            // Three entries mean one write between "begin" and "end", without a second edit of the
            // same parameter.
            ASSERT_EQ(log.size(), 3u) << b << "," << k;
            EXPECT_EQ(log.front(), "begin");
            EXPECT_EQ(log.back(), "end");
        }
    EXPECT_TRUE(builder.params[Id(0, 0)].log.empty());
}

TEST_F(Copier3x3, NothingIsPastedBeforeAWholeBlockWasCopied)
{
    ASSERT_TRUE(Build()) << builder.GetLastError();
    Listen();
    CallSlot(Copier(), "PasteAtIndex", 0);
    CallSlot(Copier(), "Paste");
    // A block outside the copier is refused and leaves nothing to paste.
    CallSlot(Copier(), "CopyAtIndex", 3);
    // Valid blocks are 0 to 2, so 3 and -1 are the nearest indices outside on either side.
    CallSlot(Copier(), "CopyAtIndex", -1);
    CallSlot(Copier(), "PasteAtIndex", 0);
    EXPECT_FLOAT_EQ(Value(0, 0), 0.1f);
    EXPECT_FLOAT_EQ(Value(0, 2), 0.12f);
    EXPECT_TRUE(signals.lines.empty());
}

TEST_F(Copier3x3, PasteInSelectedWritesTheCopyIntoEverySelectedBlock)
{
    ASSERT_TRUE(Build("paste-in-selected=\"1\"")) << builder.GetLastError();
    // The reset copy takes the default values, 0.5, instead of the current 0.3 to 0.32 of block 2.
    CallSlot(Copier(), "CopyAtIndexAsReset", 2);
    // The selectors are set after the copy, so the selection is the one found when pasting. The
    // index 0 given to the paste is not used as a target: block 0 keeps its values.
    builder.params[2].value = 1.0f;
    builder.params[3].value = 1.0f;
    CallSlot(Copier(), "PasteAtIndex", 0);
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_FLOAT_EQ(Value(1, k), 0.5f);
        EXPECT_FLOAT_EQ(Value(2, k), 0.5f);
        EXPECT_FLOAT_EQ(Value(0, k), 0.1f + 0.01f * k);
    }
}

TEST_F(Copier3x3, TargetItemZeroMeansNoBlockUnlessNotEmpty)
{
    ASSERT_TRUE(Build()) << builder.GetLastError();
    Listen();
    CallSlot(Copier(), "CopyAtIndex", 0);
    // Drops the signals of the copy, leaving those of the paste.
    signals.lines.clear();
    CallSlot(Copier(), "Paste");
    // The void signal is sent even though no block was written; the signal with an index is not.
    EXPECT_EQ(signals.lines, (std::vector<std::string>{"PasteSignalVoid"}));
    builder.params[30].value = 1.0f;  // item 3: block 2
    CallSlot(Copier(), "Paste");
    EXPECT_FLOAT_EQ(Value(2, 1), 0.11f);
}

TEST_F(Copier3x3, PasteFirstAndLastMakeOneNamedUndoStep)
{
    ASSERT_TRUE(Build("not-empty=\"1\" transaction_name=\"Paste Osc @\"")) << builder.GetLastError();
    // With not-empty set, the item is the block index itself: 1/3 of the range over four items is
    // item 1, hence block 1 and the name "Paste Osc 2".
    builder.params[30].value = 1.0f / 3.0f;  // item 1
    CallSlot(Copier(), "CopyAtIndex", 0);
    CallSlot(Copier(), "PasteFirst");
    CallSlot(Copier(), "PasteLast");
    // PasteFirst and PasteLast together leave one begin and one end in the undo log.
    EXPECT_EQ(presets.undo.log, (std::vector<std::string>{"begin Paste Osc 2 reverse", "end"}));
    EXPECT_FLOAT_EQ(Value(1, 2), 0.12f);
}

TEST_F(Copier3x3, WrongParameterCountIsRefused)
{
    // Three selectors need six ids: the selectors, the first and last id of the block, and the
    // target.
    EXPECT_FALSE(builder.BuildText(Interface("", "<param_copier title=\"cp\" selectors_count=\"3\">" +
                                                     ParamList({1, 2, 10, 12, 30}) + "</param_copier>")));
    EXPECT_NE(builder.GetLastError().find("[ParamCopier] invalid number of parameters :5"), std::string::npos)
        << builder.GetLastError();
}

// A first block spanning most of the id range is refused, not expanded.
TEST_F(Copier3x3, BlocksSpanningTheIdRangeAreRefused)
{
    EXPECT_FALSE(builder.BuildText(Interface("", "<param_copier title=\"cp\" selectors_count=\"2\">" +
                                                     ParamList({1, 2, 0, 0xFFFFFF00u, 30}) + "</param_copier>")));
    // The block size is 0xFFFFFF00 - 0 + 1 = 4294967041, which still fits in 32 bits; doubled for
    // two blocks it would not.
    EXPECT_NE(builder.GetLastError().find("[ParamCopier] too many parameters in the blocks: 4294967041 x 2"),
              std::string::npos)
        << builder.GetLastError();
}

TEST_F(Copier3x3, NoSelectorsMakesACopierWithoutBlocks)
{
    // The target stands on its last item, so the pastes are not skipped merely because item 0
    // means no block.
    builder.Discrete(30, 4, 1.0f);
    ASSERT_TRUE(builder.BuildText(Interface("", "<param_copier title=\"cp\" selectors_count=\"0\">" +
                                                    ParamList({10, 12, 30}) + "</param_copier>")))
        << builder.GetLastError();
    builder.params[10].value = 0.25f;
    CallSlot(Copier(), "CopyAtIndex", 0);
    CallSlot(Copier(), "Copy");
    CallSlot(Copier(), "PasteLast");
    CallSlot(Copier(), "PasteAtIndex", 0);
    EXPECT_EQ(Copier().GetCopiedCount(), 0);
    EXPECT_FLOAT_EQ(builder.params[10].value, 0.25f);
}

// Blocks whose last parameter comes before the first hold no parameters:
// the copier builds, and copy and paste change nothing.
TEST_F(Copier3x3, BlockEndingBeforeItStartsHoldsNoParameters)
{
    builder.Discrete(30, 4, 1.0f);
    ASSERT_TRUE(builder.BuildText(Interface("", "<param_copier title=\"cp\" selectors_count=\"3\">" +
                                                    ParamList({1, 2, 3, 12, 10, 30}) + "</param_copier>")))
        << builder.GetLastError();
    builder.params[1].value = 1.0f;
    builder.params[12].value = 0.25f;
    CallSlot(Copier(), "CopyAtIndex", 0);
    CallSlot(Copier(), "Copy");
    CallSlot(Copier(), "PasteAtIndex", 1);
    CallSlot(Copier(), "Paste");
    EXPECT_EQ(Copier().GetCopiedCount(), 0);
    EXPECT_FLOAT_EQ(builder.params[12].value, 0.25f);
}

TEST(CopierData, OversizeDataStopsTheCopyAndLeavesNothingToPaste)
{
    PresetsWithUndo presets;
    Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent root{"View Component"};
    Builder builder{&root, &presets};
    for (uint32_t id = 10; id < 16; ++id)
    {
        builder.params[id].isData = true;
        builder.params[id].data.assign(8, static_cast<uint8_t>(id));
    }
    // The third parameter of block 0 is the oversize one, so the copy has already taken two when
    // it stops.
    builder.params[12].data.assign(2000, 1);
    ASSERT_TRUE(builder.BuildText(Interface("", "<param_copier title=\"cp\" selectors_count=\"2\" is_data=\"1\">" +
                                                    ParamList({1, 2, 10, 12, 30}) + "</param_copier>")))
        << builder.GetLastError();
    auto& copier = *Action<ParamCopier>(builder, "cp");
    SignalLog signals;
    signals.Int(copier, "CopySignal");
    {
        // The capture lasts for this scope, so it covers the failing copy alone.
        Quarvin::WrapperLib::Testing::ErrorLogCapture log({"parameters"});
        CallSlot(copier, "CopyAtIndex", 0);
        EXPECT_TRUE(log.Logged("ParamCopier:")) << log.Text();
        EXPECT_TRUE(log.Logged(" [ CopyAtIndex ] [Param Copier] : param data is bigger than max allowed : 2000"))
            << log.Text();
    }
    // The two values taken before the stop are still counted, yet no copy signal is sent and the
    // paste below writes nothing.
    EXPECT_EQ(copier.GetCopiedCount(), 2);
    EXPECT_TRUE(signals.lines.empty());
    CallSlot(copier, "PasteAtIndex", 1);
    EXPECT_EQ(builder.params[13].data, std::vector<uint8_t>(8, 13));

    // A later complete copy works again. Its paste replaces the 2000 bytes of parameter 12 with
    // the 8 bytes of parameter 15.
    CallSlot(copier, "CopyAtIndex", 1);
    CallSlot(copier, "PasteAtIndex", 0);
    EXPECT_EQ(builder.params[10].data, std::vector<uint8_t>(8, 13));
    EXPECT_EQ(builder.params[12].data, std::vector<uint8_t>(8, 15));
}

}  // namespace
