// Host output buses with missing channel buffers: nothing is written through
// the pointers of an earlier block, and the channels that exist still sound.

#include "EngineShellRig.h"

#include <gtest/gtest.h>

#include <string>

using namespace EngineTest;

namespace
{

enum class Missing
{
    kChannelTable,
    kRightChannel,
};

class MixerHostBuffers : public testing::TestWithParam<Missing>
{
};

std::string MissingName(const testing::TestParamInfo<Missing>& info)
{
    return info.param == Missing::kChannelTable ? "NoChannelTable" : "NoRightChannel";
}

} // namespace

TEST_P(MixerHostBuffers, MissingBuffersAreNeverWrittenThroughOldPointers)
{
    ShellRig rig(3, {}, PartParameterNames());
    EventList on;
    on.NoteOn(0, 60, 0.9f);
    ASSERT_TRUE(rig.Run(256, nullptr, &on));

    // The buffers of the first block stay alive; the host hands them out no longer.
    constexpr float kUntouched = 123.f;
    std::vector<float> left(256, 0.f);
    std::fill(rig.mHost.mLeft.begin(), rig.mHost.mLeft.end(), kUntouched);
    std::fill(rig.mHost.mRight.begin(), rig.mHost.mRight.end(), kUntouched);
    float* channels[2] = {left.data(), nullptr};
    rig.mHost.mBus.channelBuffers32 = GetParam() == Missing::kChannelTable ? nullptr : channels;

    double energy = 0.0;
    for (int block = 0; block < 8; ++block)
    {
        rig.Run(256);
        energy += Rms(left.data(), left.size());
    }
    for (size_t i = 0; i < 256; ++i)
    {
        ASSERT_EQ(rig.mHost.mLeft[i], kUntouched) << i;
        ASSERT_EQ(rig.mHost.mRight[i], kUntouched) << i;
    }
    if (GetParam() == Missing::kRightChannel)
    {
        EXPECT_GT(energy, 0.001); // the left channel still plays
    }
    rig.mHost.mBus.channelBuffers32 = rig.mHost.mChannels;
}

INSTANTIATE_TEST_SUITE_P(Buses, MixerHostBuffers, testing::Values(Missing::kChannelTable, Missing::kRightChannel),
                         MissingName);
