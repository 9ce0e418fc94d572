#pragma once
// A display sample stream: a single-producer single-consumer float ring of
// 0.2 s at the sample rate it was sized for, behind a spin flag that only
// the resizing takes (the audio thread writes without it while the host does
// not process resizes).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

namespace Quarvin::WrapperLib
{

class FloatRing
{
public:
    explicit FloatRing(uint32_t size) : mSize(size + 1), mData(new float[size + 1]()) {}

    uint32_t FreeSpace() const
    {
        const uint64_t w = mWrite.load(std::memory_order_relaxed);
        const uint64_t r = mRead.load(std::memory_order_acquire);
        return uint32_t((r + mSize - w - 1) % mSize);
    }

    void Write(const float* samples, uint32_t n)
    {
        uint64_t w = mWrite.load(std::memory_order_relaxed);
        for (uint32_t i = 0; i < n; ++i)
        {
            mData[w] = samples[i];
            w = (w + 1) % mSize;
        }
        mWrite.store(w, std::memory_order_release);
    }

    uint32_t Read(float* out, uint32_t capacity)
    {
        uint64_t r = mRead.load(std::memory_order_relaxed);
        const uint64_t w = mWrite.load(std::memory_order_acquire);
        uint32_t n = 0;
        while (r != w && n < capacity)
        {
            out[n++] = mData[r];
            r = (r + 1) % mSize;
        }
        mRead.store(r, std::memory_order_release);
        return n;
    }

private:
    alignas(64) std::atomic<uint64_t> mWrite{0};
    alignas(64) std::atomic<uint64_t> mRead{0};
    uint32_t mSize;
    std::unique_ptr<float[]> mData;
};

struct SpinLockedFloatBuffer
{
    std::atomic_flag mSpin = ATOMIC_FLAG_INIT;
    std::unique_ptr<FloatRing> mRing;
    float mSampleRate = 0.f;

    void SetLength(float rate)
    {
        if (rate == mSampleRate) return;
        mSampleRate = rate;
        while (mSpin.test_and_set(std::memory_order_acquire)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::unique_ptr<FloatRing> old = std::move(mRing);
        const int size = int(rate * 0.2f);
        if (size > 0) mRing = std::make_unique<FloatRing>(uint32_t(size));
        mSpin.clear(std::memory_order_release);
    }
};

} // namespace Quarvin::WrapperLib
