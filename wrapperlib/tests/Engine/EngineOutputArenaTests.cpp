// Engine data on its way to the message thread: a block's messages share their
// slot's arena, and one that finds no room there travels on the heap, unless
// its parameter may lose messages (a display the next message refreshes).

#include "EngineShellRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace EngineOutputArenaTestsLocal
{

using namespace EngineTest;

namespace
{
struct ArenaCase
{
    const char* name;
    bool canLose;
    size_t delivered;
};

class FullArena : public ::testing::TestWithParam<ArenaCase>
{
};
} // namespace

TEST_P(FullArena, ASmallMessageAfterItIsCarriedOnTheHeapUnlessItMayBeLost)
{
    std::vector<FakeProcessor*> made;
    ShellRig rig(1,
                 [&made] {
                     return new FakeFactory([&made] {
                         auto* p = new FakeProcessor(4, 4, 64, 0);
                         made.push_back(p);
                         return p;
                     });
                 },
                 {"p0", "p1", "p2"}); // bound by name to the double's parameters
    rig.mMixer->SetActive(true);
    // p1 carries curves, p2 a trace.
    const uint32_t curve = rig.ParamId(0, "p1"), trace = rig.ParamId(0, "p2");
    rig.mProxy.GetInstrumentParamDesc(0).mVstParamDescriptors[W::GetIndexFromParamId(trace)]
        .mCanLoseMessageFromProcessor = GetParam().canLose;

    // Five messages of the largest size the arena takes fill it.
    std::string big(W::SMessageArena::kMaxMessage, 'c');
    std::string small(32, 't');
    ASSERT_EQ(made.size(), 1u);
    std::vector<P::SDataItem>& out = made[0]->mOutData;
    for (int i = 0; i < 5; ++i)
        out.push_back({1, 0, big.size(), big.data()});
    out.push_back({2, 0, small.size(), small.data()});
    ASSERT_TRUE(rig.Run(64));
    out.clear();
    rig.mProcessData->timerCallback();

    size_t curves = 0, traces = 0;
    for (const auto& [id, value] : rig.mController.mEdits)
    {
        if (id == curve && value.IsData() && value.GetSize() == big.size()) ++curves;
        if (id == trace && value.IsData() && value.GetSize() == small.size()) ++traces;
    }
    EXPECT_EQ(curves, 5u);
    EXPECT_EQ(traces, GetParam().delivered);
}

INSTANTIATE_TEST_SUITE_P(Messages, FullArena,
                         ::testing::Values(ArenaCase{"Kept", false, 1}, ArenaCase{"MayBeLost", true, 0}),
                         [](const ::testing::TestParamInfo<ArenaCase>& info) { return std::string(info.param.name); });

} // namespace EngineOutputArenaTestsLocal
