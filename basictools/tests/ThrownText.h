#pragma once

#include <exception>
#include <string>

// The message of what the call throws, or "<no throw>".
template <typename F>
std::string ThrownText(F&& f)
{
    try
    {
        f();
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    return "<no throw>";
}
