// The audio thread plays and follows host macro moves while the message
// thread reassigns macros: the process call only reads published snapshots.
#include "MacroRig.h"

#include <atomic>
#include <thread>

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
