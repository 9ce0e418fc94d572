// Counts heap allocations made by the audio path, on every thread (the mixer
// renders a part on its worker) and through malloc as well as new. Replaces
// the C allocation functions of this executable only (glibc keeps its own
// under __libc_*); operator new goes through malloc.

#include "EngineShellRig.h"
#include "engine/src/EffectsChain.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include <dlfcn.h>
#include <pthread.h>
#include <cstdlib>
#include <new>
#include <thread>

namespace
{
std::atomic<bool> gCounting{false};
// Counts this thread's allocations only, for code beside threads that may allocate.
thread_local bool tCounting = false;
std::atomic<long> gAllocations{0};
// Mutex locks taken by the thread that switched this on (the audio thread).
thread_local bool tCountingLocks = false;
long tLocks = 0;
} // namespace

// The sanitizers own malloc: there the count is left out (the test carries
// the notsan label and only builds).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kCounting = false;
#else
constexpr bool kCounting = true;

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace
{
void Count()
{
    if (gCounting.load(std::memory_order_relaxed) || tCounting)
        gAllocations.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

extern "C" {
void* malloc(size_t size)
{
    Count();
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size)
{
    Count();
    return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size)
{
    Count();
    return __libc_realloc(p, size);
}
void* memalign(size_t alignment, size_t size)
{
    Count();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size)
{
    Count();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size)
{
    Count();
    void* p = __libc_memalign(alignment, size);
    if (!p)
        return ENOMEM;
    *out = p;
    return 0;
}
void free(void* p)
{
    __libc_free(p);
}

// std::mutex and every condition wait come through here.
int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    using Lock = int (*)(pthread_mutex_t*);
    static const Lock real = reinterpret_cast<Lock>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
    if (tCountingLocks)
        ++tLocks;
    return real(mutex);
}
}
#endif

namespace
{
void* Allocate(std::size_t size)
{
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

using namespace EngineTest;

// The count sees what the audio path could do: malloc and new, on a thread
// other than the one that switched counting on.
TEST(AudioPath, CounterSeesMallocAndNewOnAnyThread)
{
    if (!kCounting)
        GTEST_SKIP() << "allocations are not counted under a sanitizer";
    static void* volatile sink = nullptr; // keeps the compiler from dropping the pairs
    std::atomic<int> step{0};
    std::thread other([&] {
        while (step.load() == 0) std::this_thread::yield();
        sink = std::malloc(24);
        std::free(sink);
        int* number = new int(3);
        sink = number;
        delete number;
        step = 2;
    });
    gAllocations = 0;
    gCounting = true;
    step = 1;
    while (step.load() != 2) std::this_thread::yield();
    gCounting = false;
    other.join();
    EXPECT_EQ(gAllocations.load(), 2);
}

// The audio thread hands part 2 to the mixer's worker and back without a
// lock; the counter sees std::mutex.
TEST(AudioPath, AllocatesNothingAndLocksNothingWithNotesParametersAndASlotChange)
{
    if (!kCounting)
        GTEST_SKIP() << "allocations are not counted under a sanitizer";
    ShellRig rig(3, {}, PartParameterNames());
    rig.mMixer->SetActive(true);
    rig.mSwitch.mUseWorker = true;
    // Everything the blocks below use is built beforehand.
    rig.mManager.LockPendingFromThread(1);
    ASSERT_TRUE(rig.mManager.PreparePendingSlot(1, 1));
    rig.mManager.UnlockPending(1);
    std::vector<EventList> events(300);
    std::vector<ParamChanges> changes(300);
    for (int b = 0; b < 300; ++b)
    {
        if (b % 5 == 0) events[b].NoteOn(b % 17, 40 + b % 40, 0.8f);
        if (b % 5 == 3) events[b].NoteOff(1, 40 + (b - 3) % 40);
        changes[b].Add(rig.ParamId(1, "filter_cutoff"), {{0, 0.3 + 0.001 * b}, {10, 0.5}});
        changes[b].Add(rig.ParamId(2, "lfo_to_pitch"), {{3, 0.01 * (b % 10)}});
    }
    const int32_t sizes[] = {1, 17, 256, 4096, 64, 333};
    ASSERT_TRUE(rig.Run(256)); // first block outside: lazy one-time set-ups of the system

    {
        std::mutex probe;
        tCountingLocks = true;
        probe.lock();
        tCountingLocks = false;
        probe.unlock();
        ASSERT_EQ(tLocks, 1);
        tLocks = 0;
    }
    ASSERT_TRUE(rig.mMixer->HasWorker());
    gAllocations = 0;
    gCounting = true;
    tCountingLocks = true;
    for (int b = 0; b < 300; ++b)
    {
        if (b == 150) rig.RequestSwitch(1);
        rig.Run(sizes[b % 6], &changes[b], &events[b]);
    }
    tCountingLocks = false;
    gCounting = false;
    EXPECT_EQ(gAllocations.load(), 0);
    EXPECT_EQ(tLocks, 0);
    EXPECT_EQ(rig.mSwitch.mSwitchState[1], 0); // the switch went through
    EXPECT_GT(Rms(rig.mHost.mLeft.data(), 333), 0.0);
}

// The sample source: paths arrive and samples are swapped in while the audio
// thread renders notes; the file is read by the engine's loader thread.
TEST(AudioPath, SampleSourceAllocatesNothingWhenPathsChange)
{
    if (!kCounting)
        GTEST_SKIP() << "allocations are not counted under a sanitizer";
    namespace P = Quarvin::Processor;
    void* library = dlopen(EngineFile(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr);
    auto* factory = reinterpret_cast<P::GetFactoryFunction>(dlsym(library, "GetProcessorFactory"))();
    P::IProcessor* processor = factory->CreateProcessor();
    ASSERT_TRUE(processor->Init(nullptr));
    P::SProcessSetup setup;
    setup.mSampleRate = 48000.f;
    processor->SetUpProcessing(&setup);
    uint32_t pathId = ~0u;
    for (uint32_t i = 0; i < processor->GetInfo()->mParameterNumber; ++i)
    {
        uint32_t id = 0;
        P::SParameterInfo info;
        if (!processor->GetParameterInfo(i, &id, &info)) continue;
        const std::string name = info.mName;
        if (name == "sample_path") pathId = id;
        if (name == "osc1_level" || name == "osc2_level") processor->SetParameterValue(id, 0.f); // samples only
    }
    ASSERT_NE(pathId, ~0u);
    const std::string folder = std::string(SOLVANE_RESOURCES_DIR) + "/Samples/Solvane/Factory/";
    const std::string paths[] = {folder + "sine_c4.wav", folder + "saw_c4.wav", folder + "pluck_c4.wav"};

    std::vector<float> left(256), right(256);
    float* outputs[2] = {left.data(), right.data()};
    P::SMidiEvent on;
    on.mBytes[0] = 0x90;
    on.mBytes[1] = 60;
    on.mBytes[2] = 100;
    P::SProcessData data;
    data.mOutputs = outputs;
    data.mOutputNumber = 2;
    data.mBlockLength = 256;
    data.mMidiEvents = &on;
    processor->Process(&data); // first block outside: lazy one-time set-ups

    double energy = 0.0;
    gAllocations = 0;
    for (int b = 0; b < 400; ++b)
    {
        tCounting = true;
        if (b % 50 == 0)
        {
            uint32_t size = uint32_t(paths[(b / 50) % 3].size());
            processor->SetData(pathId, paths[(b / 50) % 3].data(), &size);
        }
        data.mMidiEventNumber = b % 10 == 0 ? 1 : 0;
        processor->Process(&data);
        tCounting = false;
        for (float v : left) energy += double(v) * v;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    EXPECT_EQ(gAllocations.load(), 0);
    EXPECT_GT(energy, 0.0) << "the samples played";
    processor->Release();
    factory->Release();
}

// The effects chain with the comb gliding and the stomps side by side, the
// comb and the board switched off and on (their lines cleared): the comb's
// lines are made with the rate, nothing while blocks run.
TEST(AudioPath, TheCombAndTheStompsCablesAllocateNothing)
{
    if (!kCounting)
        GTEST_SKIP() << "allocations are not counted under a sanitizer";
    using namespace Solvane::Engine;
    EffectsChain chain;
    chain.SetSampleRate(48000.f);
    std::vector<float> left(4096, 0.1f), right(4096, -0.1f);
    const int sizes[] = {1, 17, 256, 4096, 64, 333};
    gAllocations = 0;
    gCounting = true;
    for (int b = 0; b < 60; ++b)
    {
        chain.SetParameter(kFxCombOn, b % 20 < 15 ? 1.f : 0.f);
        chain.SetParameter(kFxBoardOn, b % 7 == 3 ? 0.f : 1.f);
        chain.SetParameter(kFxCombFreq, 0.01f * float(b));
        chain.SetParameter(kFxCombFeedFwd, float(b / 30));
        chain.SetParameter(kFxStomp1, 0.5f);
        chain.SetParameter(kFxStomp2, 1.f);
        chain.SetParameter(kFxStomp2In, float(b % 3) / 2.f);
        chain.Process(left.data(), right.data(), sizes[b % 6]);
    }
    gCounting = false;
    EXPECT_EQ(gAllocations.load(), 0);
}

// The arpeggiator: keys, mode changes and a new step pattern while it plays.
TEST(AudioPath, ArpeggiatorAllocatesNothing)
{
    if (!kCounting)
        GTEST_SKIP() << "allocations are not counted under a sanitizer";
    namespace P = Quarvin::Processor;
    void* library = dlopen(EngineFile(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr);
    auto* factory = reinterpret_cast<P::GetFactoryFunction>(dlsym(library, "GetProcessorFactory"))();
    P::IProcessor* processor = factory->CreateProcessor();
    ASSERT_TRUE(processor->Init(nullptr));
    P::SProcessSetup setup;
    setup.mSampleRate = 48000.f;
    processor->SetUpProcessing(&setup);
    uint32_t modeId = ~0u, rateId = ~0u, patternId = ~0u;
    for (uint32_t i = 0; i < processor->GetInfo()->mParameterNumber; ++i)
    {
        uint32_t id = 0;
        P::SParameterInfo info;
        if (!processor->GetParameterInfo(i, &id, &info)) continue;
        const std::string name = info.mName;
        modeId = name == "arp_mode" ? id : modeId;
        rateId = name == "arp_rate" ? id : rateId;
        patternId = name == "arp_pattern" ? id : patternId;
    }
    ASSERT_NE(modeId, ~0u);
    ASSERT_NE(rateId, ~0u);
    ASSERT_NE(patternId, ~0u);
    processor->SetParameterValue(rateId, 1.f); // 1/32

    std::vector<float> left(256), right(256);
    float* outputs[2] = {left.data(), right.data()};
    P::SMidiEvent keys[3];
    for (int k = 0; k < 3; ++k)
    {
        keys[k].mBytes[0] = 0x90;
        keys[k].mBytes[1] = uint8_t(60 + 4 * k);
        keys[k].mBytes[2] = 100;
        keys[k].mOffset = 17 * k;
    }
    P::SProcessData data;
    data.mOutputs = outputs;
    data.mOutputNumber = 2;
    data.mBlockLength = 256;
    data.mMidiEvents = keys;
    processor->Process(&data);

    const uint8_t pattern[16] = {1, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 0, 1};
    double energy = 0.0;
    gAllocations = 0;
    for (int b = 0; b < 400; ++b)
    {
        tCounting = true;
        processor->SetParameterValue(modeId, float((b / 40) % 5) / 4.f);
        if (b % 60 == 0)
        {
            uint32_t size = sizeof(pattern);
            processor->SetData(patternId, pattern, &size);
        }
        // The keys go up and down again now and then.
        const bool up = b % 50 == 25;
        for (P::SMidiEvent& key : keys) key.mBytes[2] = up ? 0 : 100;
        data.mMidiEventNumber = up || b % 50 == 30 ? 3 : 0;
        processor->Process(&data);
        tCounting = false;
        for (float v : left) energy += double(v) * v;
    }
    EXPECT_EQ(gAllocations.load(), 0);
    EXPECT_GT(energy, 0.0);
    processor->Release();
    factory->Release();
}
