#pragma once

#include "CLog.h"
#include "LogAssert.h"

#include <cstddef>
#include <cstdint>
#include <exception>

// The fixed log lines of the plug-in object's host callbacks.
#define LOG_HOST_CALLBACK_IN(operation)                                                              \
    ::CLog::Log("init", ::CLog::kDebug, "In : ", ::Quarvin::SourceBaseName(__FILE__), ":", __LINE__, \
                " [ ", (operation), " ] ")
#define LOG_HOST_CALLBACK_OUT(operation)                                                              \
    ::CLog::Log("init", ::CLog::kDebug, "Out : ", ::Quarvin::SourceBaseName(__FILE__), ":", __LINE__, \
                " [ ", (operation), " ] ")
#define LOG_STATE_CALLBACK(operation)                                                                       \
    ::CLog::Log("state", ::CLog::kInfo, ::Quarvin::SourceBaseName(__FILE__), ":", __LINE__, " [ ", (operation), \
                " ] ")

namespace Quarvin
{

// "could not terminate with exception : <what>", or "could not terminate"
// when the failure is not a std::exception (pass nullptr).
void LogTerminateFailure(const std::exception* failure);

// The five-line report of a parameter id that names no parameter.
void LogParamNotFound(uint32_t paramId, std::size_t internalParameterCount, std::size_t hostParameterCount);

}  // namespace Quarvin
