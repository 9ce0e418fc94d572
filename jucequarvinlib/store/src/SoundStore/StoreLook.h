#pragma once
// Small helpers the store views share.

#include "CLog.h"

#include <exception>

namespace Quarvin::JuceQuarvinLib::SoundStore::Look
{

// Handlers never let an exception reach the host: it is logged.
template <typename F>
void Guarded(const char* what, F&& f)
{
    try
    {
        f();
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "[SoundStore] ", what, ": ", e.what());
    }
}

} // namespace Quarvin::JuceQuarvinLib::SoundStore::Look
