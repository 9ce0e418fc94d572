// The mixer on one core: the audio thread, the mixer worker (real-time class)
// and a thread that loads state share it, as in a container with one core or
// a host with many plug-ins on a loaded machine.

#include "EngineShellRig.h"
#include "OneCoreRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

using namespace EngineTest;
using namespace std::chrono_literals;

namespace
{

class MixerOnOneCore : public testing::TestWithParam<AudioPriority>
{
};

std::string PriorityName(const testing::TestParamInfo<AudioPriority>& info)
{
    return info.param == AudioPriority::kNormal ? "AudioAtNormalPriority" : "AudioAtRealTimeAboveTheWorker";
}

} // namespace

// A state load takes every slot and gives it back (what the controller does
// around applying a state); the part on the worker runs in every block. No
// process call may wait for the loading thread or for a worker that cannot
// run: the bound is generous, the failure it guards against is a stall of
// about a second (or for good at real-time priority).
TEST_P(MixerOnOneCore, StateLoadsNeverStallTheAudio)
{
    ShellRig rig(3, {}, PartParameterNames());
    rig.mMixer->SetActive(true);
    ASSERT_TRUE(rig.mMixer->HasWorker());
    rig.mSwitch.mUseWorker = true;

    OneCorePin pin;
    ASSERT_TRUE(pin.Ok());
    PacedAudioLoop audio(
        [&rig](int block) {
            EventList events;
            if (block % 16 == 0) events.NoteOn(block % 128, 48 + block % 24, 0.7f);
            if (block % 16 == 9) events.NoteOff(0, 48 + (block - 9) % 24);
            rig.Run(256, nullptr, &events);
        },
        2ms, GetParam());
    if (!audio.Start()) GTEST_SKIP() << "real-time scheduling not permitted here";

    std::atomic<bool> loadsDone{false};
    std::thread loader([&] {
        for (int load = 0; load < 12; ++load)
        {
            for (uint32_t s = 0; s < 3; ++s) rig.mMixer->SetSlotInUse(true, s);
            std::this_thread::sleep_for(3ms); // the values are applied meanwhile
            for (uint32_t s = 0; s < 3; ++s) rig.mMixer->SetSlotInUse(false, s);
            std::this_thread::sleep_for(30ms);
        }
        loadsDone = true;
    });
    audio.WatchUntil([&] { return loadsDone.load(); }, 3s);
    loader.join();

    std::printf("worst process call %lld us, worst lateness %lld us over %d blocks\n",
                static_cast<long long>(audio.WorstCall().count()), static_cast<long long>(audio.WorstLateness().count()),
                audio.Blocks());
    EXPECT_FALSE(audio.Stalled());
    EXPECT_LT(audio.WorstLateness(), 200ms);
    EXPECT_GT(audio.Blocks(), 50);
    EXPECT_TRUE(rig.mMixer->HasWorker()); // loads that keep the engines keep the worker
}

INSTANTIATE_TEST_SUITE_P(Priorities, MixerOnOneCore,
                         testing::Values(AudioPriority::kNormal, AudioPriority::kRealTimeAboveWorker), PriorityName);
