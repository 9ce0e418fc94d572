/*
 * Replaces the global operator new and delete so that an allocation raises one shared total when
 * the calling thread has a Scope alive.
 */
#include "CountingAllocator.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local bool tCounting = false;
// Never goes back to zero, so a caller compares the total before and after.
std::atomic<long> gAllocations{0};

void* Allocate(std::size_t size)
{
    if (tCounting)
        ++gAllocations;
    // malloc may return null for size 0, which operator new must not, so one byte is asked for.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
} // namespace

namespace AllocCount
{
Scope::Scope() noexcept { tCounting = true; }
Scope::~Scope() { tCounting = false; }
long Total() noexcept { return gAllocations.load(); }
} // namespace AllocCount

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (tCounting)
        ++gAllocations;
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    if (tCounting)
        ++gAllocations;
    return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
