#pragma once
// The engine's large blocks are written whole when an instance is made. One
// madvise call gives all their pages at once; a first-touch fault per page
// costs the kernel far more.

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

namespace Solvane::Engine
{

inline void MakeResident(const void* block, std::size_t bytes) noexcept
{
#ifdef MADV_POPULATE_WRITE
    if (block == nullptr || bytes == 0) return;
    const std::uintptr_t page = 4096, at = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = at & ~(page - 1), last = (at + bytes + page - 1) & ~(page - 1);
    // Refused by kernels before 5.14: the pages then come on first touch.
    (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#else
    (void)block;
    (void)bytes;
#endif
}

}  // namespace Solvane::Engine
