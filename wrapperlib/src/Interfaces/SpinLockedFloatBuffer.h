#pragma once
// A display sample stream: a single-producer single-consumer float ring of
// 0.2 s at the sample rate it was sized for, behind a spin flag that the
// resizing and the readers wait for and the audio thread only tries.
// An on-demand stream makes its ring when a display first drains it, and
// tells the audio side whether a display is still reading: streams nobody
// shows cost neither memory nor per-block copies.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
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
    // The rate of the ring, or on demand the rate its first reader gets.
    float mSampleRate = 0.f;

    // Message thread, before the first SetLength. A table's holders share a
    // count of those being read, so that the audio side asks one word.
    void MakeOnDemand(std::atomic<uint32_t>* readers = nullptr)
    {
        mOnDemand = true;
        mReaders = readers;
    }

    // Rebuilds the ring for 0.2 s at the new rate. The rate is kept only
    // once the new ring exists; an allocation failure leaves the old ring
    // and rate in place and propagates. On demand, without a reader yet,
    // only the rate is kept.
    void SetLength(float rate)
    {
        if (!(rate < mSampleRate) && !(rate > mSampleRate)) return;
        const uint32_t size = RingSize(rate);
        if (mOnDemand && !mRing)
        {
            mSampleRate = rate;
            return;
        }
        Rebuild(size);
        mSampleRate = rate;
    }

    // Audio thread: appends what fits; skips the block while a resize or a
    // reader holds the flag. Never waits, never allocates. A full ring
    // means its reader has gone: HasReader turns false until the next drain.
    uint32_t TryAppend(const float* samples, uint32_t n) noexcept
    {
        if (mSpin.test_and_set(std::memory_order_acquire)) return 0;
        uint32_t written = 0;
        if (FloatRing* ring = mRing.get())
        {
            const uint32_t space = ring->FreeSpace();
            if (space == 0 && n > 0) SetReading(false);
            written = std::min(space, n);
            ring->Write(samples, written);
        }
        mSpin.clear(std::memory_order_release);
        return written;
    }

    // Audio thread: whether a display has drained the stream since it last
    // filled up.
    bool HasReader() const noexcept { return mReading.load(std::memory_order_relaxed); }

    // Reader side (message thread): drains up to capacity values. The first
    // drain of an on-demand stream makes its ring and returns nothing.
    uint32_t Drain(float* out, uint32_t capacity)
    {
        if (mOnDemand && !mRing && mSampleRate > 0.f)
        {
            try
            {
                Rebuild(RingSize(mSampleRate));
            }
            catch (const std::exception&)
            {
                return 0;
            }
        }
        Lock();
        const uint32_t n = mRing ? mRing->Read(out, capacity) : 0;
        if (mRing) SetReading(true);
        Unlock();
        return n;
    }

    void Lock()
    {
        while (mSpin.test_and_set(std::memory_order_acquire)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void Unlock() { mSpin.clear(std::memory_order_release); }

private:
    static uint32_t RingSize(float rate)
    {
        const float entries = rate * 0.2f;
        // Beyond the ring's index range (or infinite): refused like an allocation failure.
        if (!(entries < 4294967295.f)) throw std::length_error("SpinLockedFloatBuffer: ring too large");
        return entries > 0.f ? uint32_t(entries) : 0u;
    }

    void Rebuild(uint32_t size)
    {
        // Allocated before taking the flag, so the audio thread skips only
        // for the swap; a failure throws here with nothing changed.
        std::unique_ptr<FloatRing> ring = std::make_unique<FloatRing>(size);
        Lock();
        // The audio thread only appends while it holds the flag: once the
        // swap is done nobody can still be writing into the old ring.
        mRing.swap(ring);
        Unlock();
        // The old ring is freed here, outside the flag.
    }

    // Under the flag: one change at a time, from either side.
    void SetReading(bool reading) noexcept
    {
        if (mReading.exchange(reading, std::memory_order_relaxed) == reading || !mReaders) return;
        if (reading)
            mReaders->fetch_add(1, std::memory_order_relaxed);
        else
            mReaders->fetch_sub(1, std::memory_order_relaxed);
    }

    bool mOnDemand = false;
    std::atomic<bool> mReading{false};
    std::atomic<uint32_t>* mReaders = nullptr;
};

} // namespace Quarvin::WrapperLib
