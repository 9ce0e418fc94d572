#pragma once
// Event handlers, timers and slots of the specialised controls run a body through this, so a failure
// is logged and never reaches the host's message loop.
#include "CLog.h"

#include <exception>
#include <string>

namespace Quarvin::JuceQuarvinLib::Special
{
template <typename F>
bool Guarded(const char* widget, const std::string& name, const char* what, F&& body) noexcept
{
    try
    {
        body();
        return true;
    }
    catch (const std::exception& e)
    {
        try
        {
            CLog::Log("gui", CLog::kError, widget, " ", name, " ", what, ": ", e.what());
        }
        catch (...)
        {
        }
    }
    catch (...)
    {
        try
        {
            CLog::Log("gui", CLog::kError, widget, " ", name, " ", what, ": unknown failure");
        }
        catch (...)
        {
        }
    }
    return false;
}
}  // namespace Quarvin::JuceQuarvinLib::Special
