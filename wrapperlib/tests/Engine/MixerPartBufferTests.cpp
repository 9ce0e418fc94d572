// A part that renders nothing in a block gives the main engine silence, not
// the samples it rendered in an earlier block.
#include "EngineShellRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace MixerPartBufferTestsLocal
{

using namespace EngineTest;

namespace
{
struct UnrenderedPartCase
{
    std::string name;
    // Keeps part 1 from rendering its next blocks; the second undoes it.
    std::function<void(ShellRig&)> stop;
    std::function<void(ShellRig&)> resume;
};

std::vector<UnrenderedPartCase> UnrenderedPartCases()
{
    return {
        {"HeldByAnotherThread", [](ShellRig& rig) { rig.mManager.LockActiveFromThread(1); },
         [](ShellRig& rig) { rig.mManager.UnlockActive(1); }},
        // Its engine refuses a block of another length than the fixed one.
        {"RefusesTheBlock",
         [](ShellRig& rig) { rig.mManager.GetActiveHandler(1)->SetFixedBlockSize(P::SOptionalBlockSize{.mValue = 128, .mPresent = 1}); },
         [](ShellRig& rig) { rig.mManager.GetActiveHandler(1)->SetFixedBlockSize(P::SOptionalBlockSize{}); }},
    };
}

class UnrenderedPart : public ::testing::TestWithParam<UnrenderedPartCase>
{
};
} // namespace

// The main engine copies part 1's left channel to its right output.
TEST_P(UnrenderedPart, TheMainEngineHearsSilenceFromIt)
{
    std::vector<FakeProcessor*> made;
    ShellRig rig(3, [&made] {
        return new FakeFactory([&made] {
            auto* p = new FakeProcessor(4, 4, 64, 4);
            made.push_back(p);
            return p;
        });
    });
    ASSERT_EQ(made.size(), 3u);
    made[1]->mLevel = 1.f;
    rig.mMixer->SetActive(true);
    ASSERT_TRUE(rig.Run(256));
    ASSERT_TRUE(rig.Run(256));
    ASSERT_EQ(rig.mHost.mRight[255], 1.f) << "part 1 reaches the output";

    GetParam().stop(rig);
    const size_t blocksBefore = made[1]->mBlocks.size();
    ASSERT_TRUE(rig.Run(256));
    ASSERT_TRUE(rig.Run(256));
    EXPECT_EQ(made[1]->mBlocks.size(), blocksBefore) << "part 1 rendered";
    const auto right = rig.mHost.mRight.begin();
    EXPECT_TRUE(std::all_of(right, right + 256, [](float x) { return x == 0.f; }))
        << "the part's earlier samples reached the output";

    GetParam().resume(rig);
    ASSERT_TRUE(rig.Run(256));
    ASSERT_TRUE(rig.Run(256));
    EXPECT_EQ(rig.mHost.mRight[255], 1.f) << "part 1 back";
}

INSTANTIATE_TEST_SUITE_P(Cases, UnrenderedPart, ::testing::ValuesIn(UnrenderedPartCases()),
                         [](const ::testing::TestParamInfo<UnrenderedPartCase>& info) { return info.param.name; });

} // namespace MixerPartBufferTestsLocal
