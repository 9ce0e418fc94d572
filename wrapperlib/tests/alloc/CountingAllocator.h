#pragma once
// This executable's global allocation functions count the allocations of
// the threads that ask for it.

#include <atomic>

namespace AllocCount
{
// Counts on the calling thread while alive.
class Scope
{
public:
    Scope() noexcept;
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};
long Total() noexcept;
} // namespace AllocCount
