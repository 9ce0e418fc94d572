#pragma once
// Single-producer single-consumer ring of fixed capacity, with one entry
// always left empty. Never allocates after construction, never blocks.
// Large rings live on zero pages: memory comes as the ring is first filled,
// and a rarely used ring of thousands of entries costs almost nothing.

#include "QuarvinProcessor/ZeroPagedArray.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace Quarvin::WrapperLib
{

template <typename T, size_t Capacity>
class SpscQueue
{
public:
    static constexpr size_t kCapacity = Capacity;

    SpscQueue()
    {
        if constexpr (kOnZeroPages)
            mEntries.Allocate(Capacity + 1);
    }

    bool Push(const T& item)
    {
        const uint64_t w = mWrite.load(std::memory_order_relaxed);
        const uint64_t next = (w + 1) % (Capacity + 1);
        if (next == mRead.load(std::memory_order_acquire)) return false;
        mEntries[w] = item;
        mWrite.store(next, std::memory_order_release);
        return true;
    }

    bool Pop(T& item)
    {
        const uint64_t r = mRead.load(std::memory_order_relaxed);
        if (r == mWrite.load(std::memory_order_acquire)) return false;
        item = mEntries[r];
        mRead.store((r + 1) % (Capacity + 1), std::memory_order_release);
        return true;
    }

    bool IsEmpty() const { return mRead.load(std::memory_order_acquire) == mWrite.load(std::memory_order_acquire); }

    size_t Size() const
    {
        const uint64_t w = mWrite.load(std::memory_order_acquire);
        const uint64_t r = mRead.load(std::memory_order_acquire);
        return size_t((w + Capacity + 1 - r) % (Capacity + 1));
    }

private:
    alignas(64) std::atomic<uint64_t> mWrite{0};
    alignas(64) std::atomic<uint64_t> mRead{0};
    static constexpr bool kOnZeroPages = sizeof(T) * (Capacity + 1) >= 65536;
    alignas(64) std::conditional_t<kOnZeroPages, ZeroPagedArray<T>, std::array<T, Capacity + 1>> mEntries{};
};

} // namespace Quarvin::WrapperLib
