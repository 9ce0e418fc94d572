// Sixteen instances in one process, as a project loads them: each reaches
// its first block, plays a note of its own, and closes, through each entry;
// an idle instance leaves its threads asleep. Labelled for the sanitizer
// builds.
#include "InstanceDriver.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace InstanceDriver;

namespace
{

constexpr size_t kInstances = 16;

class ManyInstances : public ::testing::TestWithParam<Entry>
{
};

TEST_P(ManyInstances, EachPlaysItsOwnNoteAndCloses)
{
    std::vector<std::unique_ptr<Running>> running;
    for (size_t i = 0; i < kInstances; ++i)
    {
        running.push_back(Start(GetParam()));
        ASSERT_TRUE(running.back()->Ok()) << "instance " << i;
    }
    // Only the instances with even index get a note: the others stay silent,
    // so no instance renders another's voices.
    std::vector<float> peaks(kInstances, 0.f);
    for (int block = 0; block < 40; ++block)
        for (size_t i = 0; i < kInstances; ++i)
        {
            const bool playing = i % 2 == 0;
            const float peak = running[i]->Play(playing && block == 0, playing && block == 30);
            peaks[i] = std::max(peaks[i], peak);
        }
    for (size_t i = 0; i < kInstances; ++i)
    {
        if (i % 2 == 0)
            EXPECT_GT(peaks[i], 1e-4f) << "instance " << i;
        else
            EXPECT_EQ(peaks[i], 0.f) << "instance " << i;
    }
    // Closed in an order other than creation, as a host closing a project may.
    for (size_t i = 0; i < kInstances; i += 2)
        running[i].reset();
    running.clear();
}

INSTANTIATE_TEST_SUITE_P(Entries, ManyInstances, ::testing::Values(Entry::Vst3, Entry::Vst2),
                         [](const ::testing::TestParamInfo<Entry>& info) { return EntryName(info.param); });

} // namespace

namespace
{

// Wake-ups (voluntary context switches) of every thread but the caller's,
// by thread.
std::map<std::string, long> WakeUpsByThread()
{
    std::map<std::string, long> wakes;
    const std::string self = std::to_string(gettid());
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    {
        if (task.path().filename() == self)
            continue;
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        std::ifstream status(task.path() / "status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                wakes[name + " " + task.path().filename().string()] = std::stol(line.substr(line.find(':') + 1));
    }
    return wakes;
}

// Silent blocks at the pace of real audio.
void PlaySilence(Running& instance, std::chrono::milliseconds length)
{
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(kBlockSize / kSampleRate));
    const auto end = std::chrono::steady_clock::now() + length;
    for (auto next = std::chrono::steady_clock::now(); next < end; std::this_thread::sleep_until(next))
    {
        instance.Play(false, false);
        next += period;
    }
}

class IdleInstance : public ::testing::TestWithParam<Entry>
{
};

// No editor, no notes: between blocks the plug-in's threads (its message
// thread, JUCE's timer thread, its workers) have nothing to do and sleep.
// Counted as wake-ups per second of audio played.
TEST_P(IdleInstance, ItsThreadsSleepBetweenSilentBlocks)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' own threads wake on their own";
#endif
    std::unique_ptr<Running> instance = Start(GetParam());
    ASSERT_TRUE(instance->Ok());
    // The deferred set-ups (the preset browser, its database) come and go
    // first; under load they take longer.
    const auto total = [](const std::map<std::string, long>& wakes) {
        long sum = 0;
        for (const auto& [thread, count] : wakes)
            sum += count;
        return sum;
    };
    for (int window = 0; window < 15; ++window)
    {
        const long start = total(WakeUpsByThread());
        PlaySilence(*instance, std::chrono::milliseconds(1000));
        if (total(WakeUpsByThread()) - start <= 1)
            break;
    }
    const auto before = WakeUpsByThread();
    const auto start = std::chrono::steady_clock::now();
    PlaySilence(*instance, std::chrono::milliseconds(3000));
    const std::chrono::duration<double> played = std::chrono::steady_clock::now() - start;
    long woke = 0;
    std::string detail;
    for (const auto& [thread, count] : WakeUpsByThread())
    {
        const auto it = before.find(thread);
        const long times = count - (it == before.end() ? 0 : it->second);
        woke += times;
        if (times > 0)
            detail += thread + ": " + std::to_string(times) + "\n";
    }
    EXPECT_LE(double(woke) / played.count(), 2.0) << detail;
}

INSTANTIATE_TEST_SUITE_P(Entries, IdleInstance, ::testing::Values(Entry::Vst3, Entry::Vst2),
                         [](const ::testing::TestParamInfo<Entry>& info) { return EntryName(info.param); });

} // namespace
