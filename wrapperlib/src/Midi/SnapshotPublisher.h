#pragma once
// Hands immutable snapshots from one writer thread to real-time readers.
// Readers never wait and never allocate: each claims one of a few hazard
// slots that keep the snapshot it reads alive; the writer frees a replaced
// snapshot only once no slot names it.

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace Quarvin::WrapperLib
{

template <class T>
class SnapshotPublisher
{
public:
    static constexpr size_t kMaxReaders = 8;

    explicit SnapshotPublisher(std::unique_ptr<T> first) : mCurrent(first.release()) {}
    SnapshotPublisher(const SnapshotPublisher&) = delete;
    SnapshotPublisher& operator=(const SnapshotPublisher&) = delete;
    ~SnapshotPublisher()
    {
        delete mCurrent.load();
        for (T* retired : mRetired)
            delete retired;
    }

    // Writer side (may allocate and lock).
    void Publish(std::unique_ptr<T> next)
    {
        std::lock_guard<std::mutex> lock(mWriterMutex);
        mRetired.push_back(mCurrent.exchange(next.release()));
        std::vector<T*> kept;
        for (T* retired : mRetired)
        {
            bool inUse = false;
            for (const auto& hazard : mHazards)
                inUse = inUse || hazard.load() == retired;
            if (inUse)
                kept.push_back(retired);
            else
                delete retired;
        }
        mRetired.swap(kept);
    }

    // The latest snapshot for the writer's own reads.
    const T& Latest() const { return *mCurrent.load(); }

    // Reader side: no lock, no allocation.
    class Reader
    {
    public:
        Reader(const Reader&) = delete;
        Reader& operator=(const Reader&) = delete;
        ~Reader()
        {
            if (mSlot != nullptr)
                mSlot->store(nullptr);
        }
        // Null only when every slot is taken.
        const T* Get() const noexcept { return mSnapshot; }

    private:
        friend class SnapshotPublisher;
        Reader(std::atomic<T*>* slot, const T* snapshot) noexcept : mSlot(slot), mSnapshot(snapshot) {}
        std::atomic<T*>* mSlot;
        const T* mSnapshot;
    };

    Reader Read() const noexcept
    {
        for (auto& hazard : mHazards)
        {
            T* snapshot = mCurrent.load();
            T* expected = nullptr;
            if (!hazard.compare_exchange_strong(expected, snapshot))
                continue;
            // Confirm that the claimed snapshot is still current after the claim.
            for (T* now = mCurrent.load(); now != snapshot; now = mCurrent.load())
            {
                snapshot = now;
                hazard.store(snapshot);
            }
            return Reader(&hazard, snapshot);
        }
        return Reader(nullptr, nullptr);
    }

private:
    std::atomic<T*> mCurrent;
    mutable std::array<std::atomic<T*>, kMaxReaders> mHazards{};
    std::mutex mWriterMutex;
    std::vector<T*> mRetired;
};

} // namespace Quarvin::WrapperLib
