#pragma once
// Memory whose pages are made resident in one system call. Creating an
// instance writes hundreds of kilobytes of fresh memory; taking its pages one
// first-touch fault at a time costs the kernel many times more (each fault is
// a trap, on a virtual machine an exit too) than asking for them at once.

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

namespace Quarvin
{

// Makes the pages under [data, data + bytes) resident and writable, contents
// unchanged. False when the kernel cannot (before Linux 5.14): the pages then
// come on first touch as usual.
inline bool PopulatePages(void* data, std::size_t bytes) noexcept
{
#ifdef MADV_POPULATE_WRITE
    if (data == nullptr || bytes == 0)
        return true;
    constexpr std::uintptr_t kPage = 4096;
    const auto begin = reinterpret_cast<std::uintptr_t>(data) & ~(kPage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes + kPage - 1) & ~(kPage - 1);
    return madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE) == 0;
#else
    (void)data;
    (void)bytes;
    return false;
#endif
}

// Room for n elements in a vector about to be filled, its pages resident.
template <typename Vector>
void ReserveResident(Vector& vector, std::size_t n)
{
    vector.reserve(n);
    PopulatePages(vector.data(), n * sizeof(typename Vector::value_type));
}

} // namespace Quarvin
