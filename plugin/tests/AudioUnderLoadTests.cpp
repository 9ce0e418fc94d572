// The bundle on one core: the host's audio thread, the plug-in's threads and
// a thread that restores state share it, as in a container with one core or
// a host with many plug-ins on a loaded machine.

#include "OneCoreRig.h"
#include "TestHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

using namespace TestHost;
using namespace EngineTest;
using namespace std::chrono_literals;

// A state restored every few blocks from another thread: no process call
// waits for the restore. The bound is generous; the failure it guards
// against is a stall of about a second per restore.
TEST(AudioUnderLoad, StateRestoresNeverStallTheAudio)
{
    Instance instance(256);
    ASSERT_TRUE(instance.Ok());
    const std::vector<char> state = instance.GetState();
    ASSERT_FALSE(state.empty());

    OneCorePin pin;
    ASSERT_TRUE(pin.Ok());
    PacedAudioLoop audio(
        [&instance](int block) {
            Events events;
            if (block % 16 == 0)
                events.NoteOn(static_cast<int16>(48 + block % 24), 0.7f);
            instance.Process(256, &events);
        },
        3ms, AudioPriority::kNormal);
    ASSERT_TRUE(audio.Start());

    std::atomic<bool> restoresDone{false};
    std::thread host([&] {
        for (int restore = 0; restore < 10; ++restore)
        {
            EXPECT_EQ(instance.SetState(state), kResultOk);
            std::this_thread::sleep_for(60ms);
        }
        restoresDone = true;
    });
    audio.WatchUntil([&] { return restoresDone.load(); }, 3s);
    host.join();

    std::printf("worst process call %lld us, worst lateness %lld us over %d blocks\n",
                static_cast<long long>(audio.WorstCall().count()), static_cast<long long>(audio.WorstLateness().count()),
                audio.Blocks());
    EXPECT_FALSE(audio.Stalled());
    EXPECT_LT(audio.WorstLateness(), 200ms);
    EXPECT_GT(audio.Blocks(), 50);
}
