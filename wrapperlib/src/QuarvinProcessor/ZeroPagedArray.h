#pragma once
// A fixed number of elements on fresh anonymous pages. The kernel gives such
// pages resident memory only when they are first written, so a capacity
// sized for the worst block (thousands of events) costs an instance nothing
// until it is used. The elements start as zero bytes: only for types whose
// objects those bytes already are (trivially copyable and destructible).

#include "PopulatedPages.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

namespace Quarvin::WrapperLib
{

// One mapping that several zero-paged arrays of an object are cut from: a
// system call for all of them rather than one each. Each array starts on a
// page of its own, so that what touches one array's pages touches no other's.
class ZeroPages
{
public:
    static constexpr size_t kPage = 4096;
    template <typename T>
    static constexpr size_t BytesFor(size_t count)
    {
        return (count * sizeof(T) + kPage - 1) / kPage * kPage;
    }

    ZeroPages() = default;
    explicit ZeroPages(size_t bytes) { Map(bytes); }
    ~ZeroPages() { Unmap(); }
    ZeroPages(const ZeroPages&) = delete;
    ZeroPages& operator=(const ZeroPages&) = delete;

    // Replaces the mapping with bytes of zero pages; throws std::bad_alloc.
    // The arrays cut from the old one must be released first.
    void Map(size_t bytes)
    {
        Unmap();
        if (bytes == 0)
            return;
        void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED)
            throw std::bad_alloc();
#ifdef MADV_NOHUGEPAGE
        // Where huge pages are always on, a first touch would make 2 MB
        // resident: the separate mappings this replaces were each too small
        // for one.
        if (bytes >= (size_t(2) << 20))
            (void)madvise(pages, bytes, MADV_NOHUGEPAGE);
#endif
        mBase = static_cast<unsigned char*>(pages);
        mSize = bytes;
        mUsed = 0;
    }
    void Unmap() noexcept
    {
        if (mBase != nullptr)
            munmap(mBase, mSize);
        mBase = nullptr;
        mSize = mUsed = 0;
    }

    // The next count elements; throws std::bad_alloc past the mapping's end.
    template <typename T>
    T* Take(size_t count)
    {
        static_assert(alignof(T) <= kPage);
        const size_t bytes = BytesFor<T>(count);
        if (mBase == nullptr || bytes > mSize - mUsed)
            throw std::bad_alloc();
        T* at = reinterpret_cast<T*>(mBase + mUsed);
        mUsed += bytes;
        return at;
    }

private:
    unsigned char* mBase = nullptr;
    size_t mSize = 0;
    size_t mUsed = 0;
};

template <typename T>
class ZeroPagedArray
{
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    ZeroPagedArray() = default;
    explicit ZeroPagedArray(size_t count) { Allocate(count); }
    // Elements cut from pages, which must outlive them.
    ZeroPagedArray(ZeroPages& pages, size_t count) { Allocate(pages, count); }
    ~ZeroPagedArray() { Release(); }
    ZeroPagedArray(ZeroPagedArray&& other) noexcept
        : mData(std::exchange(other.mData, nullptr)), mSize(std::exchange(other.mSize, 0)),
          mOwned(std::exchange(other.mOwned, false))
    {
    }
    ZeroPagedArray& operator=(ZeroPagedArray&& other) noexcept
    {
        if (this != &other)
        {
            Release();
            mData = std::exchange(other.mData, nullptr);
            mSize = std::exchange(other.mSize, 0);
            mOwned = std::exchange(other.mOwned, false);
        }
        return *this;
    }

    // Replaces the elements with count zeroed ones; throws std::bad_alloc.
    void Allocate(size_t count)
    {
        Release();
        if (count == 0)
            return;
        void* pages = mmap(nullptr, count * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED)
            throw std::bad_alloc();
        mData = static_cast<T*>(pages);
        mSize = count;
        mOwned = true;
    }
    // Replaces the elements with count zeroed ones of pages, never written
    // before; throws std::bad_alloc.
    void Allocate(ZeroPages& pages, size_t count)
    {
        Release();
        if (count == 0)
            return;
        mData = pages.Take<T>(count);
        mSize = count;
    }
    void Release() noexcept
    {
        if (mData != nullptr && mOwned)
            munmap(mData, mSize * sizeof(T));
        mData = nullptr;
        mSize = 0;
        mOwned = false;
    }

    // Makes [from, to) of every stride-long run resident, so that later
    // writes there (on the audio thread) take no page fault. The range was
    // never written: it reads as zero either way.
    void TouchRuns(size_t stride, size_t from, size_t to) noexcept
    {
        if (to <= from)
            return;
        for (size_t run = 0; stride > 0 && run + stride <= mSize; run += stride)
        {
            // A span on one or two pages (a block of a channel) is written:
            // a system call per run costs more than the faults it saves.
            // Longer spans get their pages in one call; where the kernel
            // cannot, writing the zeros touches them.
            const auto first = reinterpret_cast<std::uintptr_t>(mData + run + from) / ZeroPages::kPage;
            const auto last = (reinterpret_cast<std::uintptr_t>(mData + run + to) - 1) / ZeroPages::kPage;
            if (last - first >= 2 && PopulatePages(mData + run + from, (to - from) * sizeof(T)))
                continue;
            std::fill(mData + run + from, mData + run + to, T{});
        }
    }

    // Makes every page resident and writable, contents unchanged, so that
    // the audio thread's writes take no first-touch fault. The kernel fills
    // the pages in one call; without that call each page's first byte is
    // written back, which must not run beside another thread's writes.
    void TouchPages() noexcept
    {
        if (mData == nullptr || PopulatePages(mData, mSize * sizeof(T)))
            return;
        auto* bytes = reinterpret_cast<volatile unsigned char*>(mData);
        for (size_t at = 0; at < mSize * sizeof(T); at += ZeroPages::kPage)
            bytes[at] = bytes[at];
    }

    T* data() noexcept { return mData; }
    const T* data() const noexcept { return mData; }
    size_t size() const noexcept { return mSize; }
    bool empty() const noexcept { return mSize == 0; }
    T& operator[](size_t i) noexcept { return mData[i]; }
    const T& operator[](size_t i) const noexcept { return mData[i]; }

private:
    T* mData = nullptr;
    size_t mSize = 0;
    bool mOwned = false; // its own mapping, not one cut from ZeroPages
};

} // namespace Quarvin::WrapperLib
