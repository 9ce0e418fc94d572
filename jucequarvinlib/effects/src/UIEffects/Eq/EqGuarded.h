#pragma once
// The EQ screens run each event handler, timer and slot through this: a
// failure is logged under the screen's and the handler's names and goes no
// further (never into the host's message loop).

#include "CLog.h"

#include <exception>
#include <string>

namespace Quarvin::JuceQuarvinLib::Effects
{

template <typename F>
void Guarded(const char* screen, const char* handler, F&& body) noexcept
{
    try
    {
        body();
    }
    catch (const std::exception& e)
    {
        try
        {
            CLog::Log("gui", CLog::kError, std::string(screen) + " [ " + handler + " ] ", e.what());
        }
        catch (...)
        {
        }
    }
    // Anything else too: the handler is noexcept.
    catch (...)
    {
        try
        {
            CLog::Log("gui", CLog::kError, std::string(screen) + " [ " + handler + " ] ", "unknown error");
        }
        catch (...)
        {
        }
    }
}

} // namespace Quarvin::JuceQuarvinLib::Effects
