#pragma once
// The feedback streams of one processor slot. Holders are made once and live
// as long as the table: a slot that reports fewer streams only hides the
// rest, so neither the audio thread nor a display that holds a holder's
// address ever sees one freed. The count is published after the holders it
// covers exist. Holders make their rings on demand: a stream no display
// drains holds no ring, and the engine is spared writing it.

#include "Interfaces/SpinLockedFloatBuffer.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace Quarvin::WrapperLib
{

class FeedbackStreamTable
{
public:
    static constexpr uint32_t kMaxStreams = 32;

    // Message thread. Counts beyond kMaxStreams are cut; returns the count kept.
    uint32_t Resize(uint32_t count, float rate)
    {
        if (count > kMaxStreams) count = kMaxStreams;
        for (uint32_t i = 0; i < count; ++i)
        {
            if (!mHolders[i])
            {
                mHolders[i] = std::make_unique<SpinLockedFloatBuffer>();
                mHolders[i]->MakeOnDemand(&mReaders);
            }
            mHolders[i]->SetLength(rate);
        }
        mCount.store(count, std::memory_order_release);
        return count;
    }

    // Message thread: every holder, shown or hidden, follows the rate.
    void SetSampleRate(float rate)
    {
        for (auto& holder : mHolders)
            if (holder) holder->SetLength(rate);
    }

    uint32_t Size() const noexcept { return mCount.load(std::memory_order_acquire); }

    // Audio thread: whether a display reads any of the shown streams. With
    // no display reading any holder, one load answers.
    bool AnyReader() const noexcept
    {
        if (mReaders.load(std::memory_order_relaxed) == 0) return false;
        const uint32_t count = Size();
        for (uint32_t i = 0; i < count; ++i)
            if (mHolders[i]->HasReader()) return true;
        return false;
    }

    // Null beyond the count.
    SpinLockedFloatBuffer* Get(uint32_t index) const noexcept
    {
        return index < Size() ? mHolders[index].get() : nullptr;
    }

private:
    std::array<std::unique_ptr<SpinLockedFloatBuffer>, kMaxStreams> mHolders;
    std::atomic<uint32_t> mCount{0};
    // Holders being read, shown or hidden.
    std::atomic<uint32_t> mReaders{0};
};

} // namespace Quarvin::WrapperLib
