// What the mixer does in each block around the engines: host buses with
// missing channel buffers, and the load meter.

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

// Nothing is written through the pointers of an earlier block, and the
// channels that exist still sound.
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

// The load meter costs two clock reads a block: they are taken, and the load
// reported, only while the interface that shows it is open.
TEST(MixerLoadMeter, ReportsOnlyWhileTheInterfaceIsShown)
{
    constexpr uint32_t kCpuId = 0x80000000u | 77u;
    for (const bool shown : {false, true})
    {
        ShellRig rig(1, {}, PartParameterNames());
        rig.mMixer->SetCpuParamId(int32_t(kCpuId));
        rig.mController.mGuiVisible = shown;
        for (int block = 0; block < 200; ++block) // about a second at 48000 Hz
            ASSERT_TRUE(rig.Run(256));
        int reports = 0;
        Quarvin::Processor::SParameterEvent value;
        while (rig.mProcessData->GetQueues(0).mParamOutputQueue.Pop(value))
            if (value.mId == kCpuId)
            {
                ++reports;
                EXPECT_GT(value.mValue, 0.f);
            }
        EXPECT_EQ(reports > 0, shown) << reports << " reports";
    }
}

// The on-screen keyboard follows the keys the engine hears: one value per key
// and block with notes, none in blocks without.
TEST(MixerKeyStates, OneValuePerKeyOnlyInBlocksWithNotes)
{
    constexpr uint32_t kKeyBase = 0x80000000u | 1000u;
    ShellRig rig(1, {}, PartParameterNames());
    rig.mController.mSpecial[{0, W::kRoleKeyboardNote1}] = int32_t(kKeyBase);
    auto keyValues = [&rig] {
        std::vector<std::pair<uint32_t, float>> keys;
        Quarvin::Processor::SParameterEvent value;
        while (rig.mProcessData->GetQueues(0).mParamOutputQueue.Pop(value))
            if (value.mId >= kKeyBase && value.mId < kKeyBase + 128)
                keys.emplace_back(value.mId - kKeyBase, value.mValue);
        return keys;
    };

    EventList chord;
    chord.NoteOn(0, 60, 1.f);
    chord.NoteOn(10, 64, 1.f);
    chord.NoteOff(20, 60);
    ASSERT_TRUE(rig.Run(256, nullptr, &chord));
    using Keys = std::vector<std::pair<uint32_t, float>>;
    EXPECT_EQ(keyValues(), (Keys{{60, 0.f}, {64, 1.f}})); // the last event of a key wins
    ASSERT_TRUE(rig.Run(256));
    EXPECT_TRUE(keyValues().empty());
    EventList off;
    off.NoteOff(0, 64);
    ASSERT_TRUE(rig.Run(256, nullptr, &off));
    EXPECT_EQ(keyValues(), (Keys{{64, 0.f}}));
}
