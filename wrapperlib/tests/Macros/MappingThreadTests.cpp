// The audio thread plays and follows host macro moves while the message
// thread reassigns macros: the process call only reads published snapshots.
#include "MacroRig.h"

#include "VST3/ControllerTables.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;

TEST(MappingThreads, AssignmentsChangeWhileBlocksAreProcessed)
{
    MacroRig rig;
    uint32_t macro = 0, gate = 0, volume = 0, macro3 = 0, macro4 = 0;
    auto& proxy = rig.c->GetParamDescProxy();
    ASSERT_TRUE(proxy.FindParamId(0, "Macro3", macro));
    ASSERT_TRUE(proxy.FindParamId(0, "Macro6", macro3));
    ASSERT_TRUE(proxy.FindParamId(0, "Macro7", macro4));
    ASSERT_TRUE(proxy.FindParamId(0, "ModSlot1_Amount", gate));
    ASSERT_TRUE(proxy.FindParamId(0, "master_volume", volume));

    std::atomic<bool> stop{false};
    std::thread audio([&] {
        for (int block = 0; !stop.load(); ++block)
        {
            rig.changes.Add(macro, 0, (block % 8) / 7.0);
            rig.changes.Add(macro3, 0, (block % 5) / 4.0);
            rig.Block();
        }
    });
    ParamMappingMgr& mgr = rig.c->GetParamMappingMgr();
    for (int i = 0; i < 60; ++i)
    {
        ScopedMessageThreadAccess access;
        mgr.SetMappedParameterModel(macro3, static_cast<int32_t>(gate), 0);
        mgr.SetMappedParameterModel(macro4, static_cast<int32_t>(volume), 1);
        mgr.SetMappedParameterModel(macro3, -1, 0);
        mgr.SetMappedParameterModel(macro4, -1, 1);
    }
    stop.store(true);
    audio.join();
    int32_t destination = 0;
    ScopedMessageThreadAccess access;
    EXPECT_FALSE(mgr.GetMappedDestinationAudio(macro3, destination, 0));
}

// A part load builds the part's tables of last values anew on the message
// thread while the main slot keeps playing and writes, in every block, the
// values it forwards and maps onto that part.
TEST(MappingThreads, PartLoadsWhileTheMainSlotPlaysItsForwardedAndMappedTargets)
{
    MacroRig rig;
    const std::string part = rig.c->GetSlot(2).mInstrumentName;
    if (part.empty())
        GTEST_SKIP() << "the demo engine is not built: no parts";
    auto& proxy = rig.c->GetParamDescProxy();
    uint32_t macro = 0, bend = 0, cutoff = 0;
    ASSERT_TRUE(proxy.FindParamId(0, "Macro3", macro));
    ASSERT_TRUE(proxy.FindParamId(0, "VST3_PitchBend", bend));
    ASSERT_TRUE(proxy.FindParamId(2, "filter_cutoff", cutoff));
    {
        ScopedMessageThreadAccess access;
        rig.c->GetParamMappingMgr().SetMappedParameterModel(macro, static_cast<int32_t>(cutoff), 0);
    }
    std::vector<int32_t> targets;
    rig.c->GetForwardTargets(bend, targets);
    ASSERT_FALSE(targets.empty());

    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread audio([&] {
        for (int block = 0; !stop.load(); ++block)
        {
            rig.changes.Add(macro, 0, (block % 8) / 7.0);
            rig.changes.Add(bend, 0, (block % 5) / 4.0);
            rig.Block();
            ++blocks;
        }
    });
    while (blocks.load() < 5)
        std::this_thread::yield();
    for (int i = 0; i < 6; ++i)
    {
        ScopedMessageThreadAccess access;
        // As a preset load does it: the part's slot is held meanwhile.
        rig.c->RunPresetLoad(2, [&] { return rig.c->LoadSlotContent(2, 0, ""); });
        EXPECT_TRUE(rig.c->RunPresetLoad(2, [&] { return rig.c->LoadSlotContent(2, kOwnInstrumentId, part); })) << i;
        ASSERT_TRUE(proxy.FindParamId(2, "filter_cutoff", cutoff));
        rig.c->GetParamMappingMgr().SetMappedParameterModel(macro, static_cast<int32_t>(cutoff), 0);
    }
    const int loaded = blocks.load();
    while (blocks.load() < loaded + 5)
        std::this_thread::yield();
    stop.store(true);
    audio.join();
    ScopedMessageThreadAccess access;
    EXPECT_EQ(rig.c->GetSlot(2).mInstrumentName, part);
}
