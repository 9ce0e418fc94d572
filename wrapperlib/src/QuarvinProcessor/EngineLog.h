#pragma once
// Located log lines of the engine host: message, source file and line, and
// the method between " [ " and " ] ".

#include "CLog.h"
#include "LogAssert.h"

#define ENGINE_LOG_AT(category, level, method, ...)                                                      \
    ::CLog::Log((category), (level), __VA_ARGS__, " ", ::Quarvin::SourceBaseName(__FILE__), ":", __LINE__, \
                " [ ", (method), " ] ")
