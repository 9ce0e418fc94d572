#pragma once
// The part's key curve: a level for each of the 128 notes (0 silent, 1 full),
// written by the interface's note curve editor as a block of 128 floats.
// The block may arrive on any thread while the audio thread reads it: each
// note's level is its own atomic, so a curve half-written for one block is
// all the harm.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace Solvane::Engine
{

class KeyCurve
{
public:
    static constexpr int kNotes = 128;
    static constexpr uint32_t kBytes = uint32_t(kNotes * sizeof(float));

    KeyCurve() noexcept
    {
        for (auto& level : mLevels) level.store(1.f, std::memory_order_relaxed);
    }

    // A block of another size (an old or broken state) plays every note at
    // full level, and so does a level that is not a number; false then.
    bool Set(const void* data, uint32_t size) noexcept
    {
        const bool whole = data != nullptr && size == kBytes;
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (int note = 0; note < kNotes; ++note)
        {
            float level = 1.f;
            if (whole) std::memcpy(&level, bytes + size_t(note) * sizeof(float), sizeof(float));
            mLevels[note].store(std::isfinite(level) ? std::clamp(level, 0.f, 1.f) : 1.f, std::memory_order_relaxed);
        }
        return whole;
    }

    float Level(int note) const noexcept
    {
        return mLevels[std::clamp(note, 0, kNotes - 1)].load(std::memory_order_relaxed);
    }

private:
    std::atomic<float> mLevels[kNotes] = {};
};

} // namespace Solvane::Engine
