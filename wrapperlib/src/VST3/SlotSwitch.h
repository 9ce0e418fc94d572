#pragma once
// Per-slot hand-over words between the thread that loads a slot and the
// audio thread, and the record the process call hands to the slot mixer.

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

struct SlotMixInfo
{
    uint32_t mSwitchMode = 0;
    std::array<int32_t, kNbSwitchSlots> mSwitched{};
    std::array<float, kNbSwitchSlots> mGain{};
    std::array<int32_t, kNbSwitchSlots> mFading{};
    float mFadeRate = 200.f / 44100.f;
    float mSlowFadeRate = 0.5f / 44100.f;
    bool mReservedFlag = false;
    // Owned by the mixer.
    bool mSwitchMixed = false;
    std::array<bool, kNbSwitchSlots> mProcessed{};
    std::array<uint8_t, 128> mHeldNotes{};
    int32_t mHeldNoteCount = 0;
    // The "MultiCore" setting: the mixer may run a part on its worker.
    bool mUseWorker = false;
};

} // namespace Quarvin::WrapperLib
