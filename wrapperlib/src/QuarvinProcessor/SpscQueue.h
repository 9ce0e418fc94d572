#pragma once
// Single-producer single-consumer ring of fixed capacity, with one entry
// always left empty. Never allocates after construction, never blocks.
// Large rings live on zero pages: memory comes as the ring is first filled,
// and a rarely used ring of thousands of entries costs almost nothing.

#include "QuarvinProcessor/ZeroPagedArray.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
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
    // A large ring's entries cut from pages (which must outlive it); a small
    // ring keeps its own bytes.
    explicit SpscQueue(ZeroPages& pages)
    {
        if constexpr (kOnZeroPages)
            mEntries.Allocate(pages, Capacity + 1);
        else
            (void)pages;
    }

    bool Push(const T& item)
    {
        const uint64_t w = mWrite.load(std::memory_order_relaxed);
        const uint64_t next = (w + 1) % (Capacity + 1);
        if (next == mRead.load(std::memory_order_acquire)) return false;
        Store(w, item);
        mWrite.store(next, std::memory_order_release);
        return true;
    }

    bool Pop(T& item)
    {
        const uint64_t r = mRead.load(std::memory_order_relaxed);
        if (r == mWrite.load(std::memory_order_acquire)) return false;
        Load(r, item);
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
    // An entry is always written before it is read, so the small rings are
    // plain bytes: an instance makes several, and constructing every entry
    // up front was most of their cost.
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
    struct Bytes
    {
        alignas(T) unsigned char mBytes[sizeof(T) * (Capacity + 1)];
    };

    void Store(uint64_t index, const T& item)
    {
        if constexpr (kOnZeroPages)
            mEntries[index] = item;
        else
            std::memcpy(mEntries.mBytes + index * sizeof(T), &item, sizeof(T));
    }
    void Load(uint64_t index, T& item) const
    {
        if constexpr (kOnZeroPages)
            item = mEntries[index];
        else
            std::memcpy(&item, mEntries.mBytes + index * sizeof(T), sizeof(T));
    }

    static constexpr bool kOnZeroPages = sizeof(T) * (Capacity + 1) >= 65536;

public:
    // What the ring takes of the pages it is made from.
    static constexpr size_t kZeroPageBytes = kOnZeroPages ? ZeroPages::BytesFor<T>(Capacity + 1) : 0;

private:
    alignas(64) std::atomic<uint64_t> mWrite{0};
    alignas(64) std::atomic<uint64_t> mRead{0};
    alignas(64) std::conditional_t<kOnZeroPages, ZeroPagedArray<T>, Bytes> mEntries;
};

} // namespace Quarvin::WrapperLib
