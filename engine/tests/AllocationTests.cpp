// Counts heap allocations made by the audio path. Replaces the global
// allocation functions of this executable only.

#include "EngineShellRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
thread_local bool tCounting = false;
std::atomic<long> gAllocations{0};

void* Allocate(std::size_t size)
{
    if (tCounting) ++gAllocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (tCounting) ++gAllocations;
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    if (tCounting) ++gAllocations;
    return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

using namespace EngineTest;

TEST(AudioPath, AllocatesNothingWithNotesParametersAndASlotChange)
{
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

    gAllocations = 0;
    tCounting = true;
    for (int b = 0; b < 300; ++b)
    {
        if (b == 150) rig.RequestSwitch(1);
        rig.Run(sizes[b % 6], &changes[b], &events[b]);
    }
    tCounting = false;
    EXPECT_EQ(gAllocations.load(), 0);
    EXPECT_EQ(rig.mSwitch.mSwitchState[1], 0); // the switch went through
    EXPECT_GT(Rms(rig.mHost.mLeft.data(), 333), 0.0);
}
