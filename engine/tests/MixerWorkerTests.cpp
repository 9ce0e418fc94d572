#include "EngineShellRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace EngineTest;

namespace
{
std::vector<float> Play(ShellRig& rig, bool useWorker, int blocks)
{
    rig.mSwitch.mUseWorker = useWorker;
    std::vector<float> out;
    for (int b = 0; b < blocks; ++b)
    {
        EventList events;
        if (b % 8 == 0) events.NoteOn(b % 64, 48 + b % 24, 0.7f);
        if (b % 8 == 5) events.NoteOff(3, 48 + (b - 5) % 24);
        EXPECT_TRUE(rig.Run(256, nullptr, &events));
        out.insert(out.end(), rig.mHost.mLeft.begin(), rig.mHost.mLeft.begin() + 256);
    }
    return out;
}
} // namespace

// The second part rendered on the worker thread sounds exactly as on the audio thread.
TEST(MixerWorker, Part2OnTheWorkerGivesTheSameOutput)
{
    ShellRig alone(3, {}, PartParameterNames());
    alone.mMixer->SetActive(true);
    ShellRig parallel(3, {}, PartParameterNames());
    parallel.mMixer->SetActive(true);
    ASSERT_TRUE(parallel.mMixer->HasWorker());
    const auto a = Play(alone, false, 120);
    const auto b = Play(parallel, true, 120);
    EXPECT_EQ(a, b);
    EXPECT_GT(Rms(a.data(), a.size()), 0.001);
    parallel.mMixer->SetActive(false);
    EXPECT_FALSE(parallel.mMixer->HasWorker());
}

// Another thread takes slot 2 while audio runs: the audio thread never waits
// for it, slot 2 is skipped, and the worker stays up for when it comes back.
TEST(MixerWorker, SlotTakenByAnotherThreadWhileAudioRuns)
{
    ShellRig rig(3, {}, PartParameterNames());
    rig.mMixer->SetActive(true);
    rig.mSwitch.mUseWorker = true;
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread audio([&] {
        while (!stop.load())
        {
            EventList events;
            if (blocks.load() % 4 == 0) events.NoteOn(0, 60, 0.5f);
            rig.Run(128, nullptr, &events);
            ++blocks;
        }
    });
    // True once the audio thread has finished `count` more blocks (a slow
    // machine or a sanitizer gets two seconds).
    auto advances = [&](int count) {
        const int target = blocks.load() + count;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (blocks.load() < target && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        return blocks.load() >= target;
    };
    for (int round = 0; round < 5; ++round)
    {
        rig.mMixer->SetSlotInUse(true, 2);
        EXPECT_TRUE(rig.mMixer->HasWorker()) << "round " << round;
        // Blocks go on while the slot is held: a waiting audio thread stalls here.
        EXPECT_TRUE(advances(3)) << "round " << round;
        rig.mMixer->SetSlotInUse(false, 2);
        EXPECT_TRUE(rig.mMixer->HasWorker()) << "round " << round;
        EXPECT_TRUE(advances(3)) << "round " << round;
    }
    stop = true;
    audio.join();
}

// A value sent straight to an idle engine waits for a slot held by the audio thread.
TEST(MixerWorker, DirectEngineCallWaitsForTheSlotLock)
{
    ShellRig rig(1, {}, PartParameterNames());
    const uint32_t id = rig.ParamId(0, "osc2_level");
    W::PlugInHandler* handler = rig.mManager.GetActiveHandler(0);
    uint32_t engineId = 0;
    ASSERT_TRUE(handler->FindParamIdByName("osc2_level", engineId));
    ASSERT_TRUE(rig.mManager.TryLockActiveFromAudio(0)); // a process call is starting
    std::atomic<bool> done{false};
    std::thread message([&] {
        const float v = 0.125f;
        EXPECT_TRUE(rig.mProcessData->PushParamDataFromProcessorNotify(id, &v, 4, rig.mManager));
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(done.load());
    float value = 0.f;
    ASSERT_TRUE(handler->GetParameterValue(engineId, &value));
    EXPECT_NE(value, 0.125f);
    rig.mManager.UnlockActive(0);
    message.join();
    ASSERT_TRUE(handler->GetParameterValue(engineId, &value));
    EXPECT_FLOAT_EQ(value, 0.125f);
}
