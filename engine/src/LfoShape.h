#pragma once
// The LFO's drawn shape: 48 steps from -1 to 1 over one cycle, written by
// the interface's curve editor as a block of floats. The block may arrive on
// any thread while the audio thread reads it: each step is its own atomic,
// so a shape half-written for one block is all the harm.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace Solvane::Engine
{

class LfoShape
{
public:
    static constexpr int kSteps = 48;

    // size in bytes; values beyond the block stay, NaN plays as 0.
    void Set(const void* data, uint32_t size) noexcept
    {
        if (!data) return;
        const int count = std::min<int>(kSteps, int(size / sizeof(float)));
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (int i = 0; i < count; ++i)
        {
            float v = 0.f;
            std::memcpy(&v, bytes + size_t(i) * sizeof(float), sizeof(float));
            mSteps[i].store(std::isfinite(v) ? std::clamp(v, -1.f, 1.f) : 0.f, std::memory_order_relaxed);
        }
    }

    float At(float phase) const noexcept
    {
        const float p = std::isfinite(phase) ? phase - std::floor(phase) : 0.f;
        const int index = std::clamp(int(p * float(kSteps)), 0, kSteps - 1);
        return mSteps[index].load(std::memory_order_relaxed);
    }

private:
    std::atomic<float> mSteps[kSteps] = {};
};

} // namespace Solvane::Engine
