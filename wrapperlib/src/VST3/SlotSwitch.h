#pragma once
// Per-slot hand-over words between the thread that loads a slot and the
// audio thread.

#include <array>
#include <atomic>
#include <cstdint>

namespace Quarvin::WrapperLib
{

inline constexpr uint32_t kNbSwitchSlots = 3;

struct SlotSwitchState
{
    // 0 idle, 1 fade-out requested or running, 2 faded out.
    std::atomic<int32_t> mFadeState{0};
    // 0 none, 1 requested, 2 carried out by the audio thread, 3 releasable.
    std::atomic<int32_t> mSwitchRequest{0};
    int32_t mPreviousInstrumentId = 0;
    int32_t mCurrentInstrumentId = 0;
    int32_t mRequestedInstrumentId = 0;
};

} // namespace Quarvin::WrapperLib
