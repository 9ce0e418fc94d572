#pragma once
// Bounded multi-producer single-consumer ring: any number of threads push
// (the audio thread among them) without lock or allocation; one thread at a
// time pops. Each cell carries a sequence number telling whose turn it is.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace Quarvin::WrapperLib
{

template <typename T, size_t Capacity>
class MpscQueue
{
    static_assert(Capacity >= 2 && (Capacity & (Capacity - 1)) == 0, "a power of two");
    static_assert(std::is_trivially_copyable_v<T>);

public:
    static constexpr size_t kCapacity = Capacity;

    MpscQueue() noexcept
    {
        for (size_t i = 0; i < Capacity; ++i)
            mCells[i].mSequence.store(i, std::memory_order_relaxed);
    }
    MpscQueue(const MpscQueue&) = delete;
    MpscQueue& operator=(const MpscQueue&) = delete;

    // False when full: the item is not stored.
    bool Push(const T& item) noexcept
    {
        size_t pos = mWrite.load(std::memory_order_relaxed);
        for (;;)
        {
            Cell& cell = mCells[pos & (Capacity - 1)];
            const size_t sequence = cell.mSequence.load(std::memory_order_acquire);
            const auto lag = static_cast<std::ptrdiff_t>(sequence - pos);
            if (lag == 0)
            {
                if (mWrite.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed))
                {
                    cell.mItem = item;
                    cell.mSequence.store(pos + 1, std::memory_order_release);
                    return true;
                }
            }
            else if (lag < 0)
                return false;
            else
                pos = mWrite.load(std::memory_order_relaxed);
        }
    }

    // The consumer's side. False when empty (or when the oldest push has
    // taken its place but not yet written: it comes on the next call).
    bool Pop(T& item) noexcept
    {
        const size_t pos = mRead.load(std::memory_order_relaxed);
        Cell& cell = mCells[pos & (Capacity - 1)];
        if (cell.mSequence.load(std::memory_order_acquire) != pos + 1)
            return false;
        item = cell.mItem;
        cell.mSequence.store(pos + Capacity, std::memory_order_release);
        mRead.store(pos + 1, std::memory_order_relaxed);
        return true;
    }

private:
    struct Cell
    {
        std::atomic<size_t> mSequence{0};
        T mItem{};
    };
    std::array<Cell, Capacity> mCells;
    std::atomic<size_t> mWrite{0};
    std::atomic<size_t> mRead{0};
};

} // namespace Quarvin::WrapperLib
