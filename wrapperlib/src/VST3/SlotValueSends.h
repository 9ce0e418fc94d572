#pragma once
// How many times, in this process, a slot's values went to its engine in
// full. Start-up is meant to send each loaded slot once; tests count it.

#include <cstdint>

namespace Quarvin::WrapperLib
{

uint64_t SlotValueSendCount() noexcept;

} // namespace Quarvin::WrapperLib
