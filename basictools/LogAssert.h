#pragma once

#include "CLog.h"

#include <sstream>
#include <string_view>

namespace Quarvin
{

// "dir/file.cpp" -> "file": the form log lines use for their origin.
constexpr std::string_view SourceBaseName(std::string_view path)
{
    const auto slash = path.find_last_of("/\\");
    if (slash != std::string_view::npos)
        path.remove_prefix(slash + 1);
    const auto dot = path.rfind('.');
    if (dot != std::string_view::npos && dot != 0)
        path = path.substr(0, dot);
    return path;
}

// Writes the CHECK_ASSERT report in category "internal" (when it admits
// errors), then hands over to CLog::CheckExcept, which may throw
// std::logic_error(conditionText) depending on the log configuration.
void CheckAssertFailed(std::string_view conditionText, const char* file, int line,
                       std::string_view message = {});

}  // namespace Quarvin

// Internal: apply a macro to every remaining argument.
#define QUARVIN_PP_PARENS ()
#define QUARVIN_PP_EXPAND(...) QUARVIN_PP_EXPAND3(QUARVIN_PP_EXPAND3(QUARVIN_PP_EXPAND3(QUARVIN_PP_EXPAND3(__VA_ARGS__))))
#define QUARVIN_PP_EXPAND3(...) QUARVIN_PP_EXPAND2(QUARVIN_PP_EXPAND2(QUARVIN_PP_EXPAND2(QUARVIN_PP_EXPAND2(__VA_ARGS__))))
#define QUARVIN_PP_EXPAND2(...) QUARVIN_PP_EXPAND1(QUARVIN_PP_EXPAND1(QUARVIN_PP_EXPAND1(QUARVIN_PP_EXPAND1(__VA_ARGS__))))
#define QUARVIN_PP_EXPAND1(...) __VA_ARGS__
#define QUARVIN_PP_FOR_EACH(macro, ...) __VA_OPT__(QUARVIN_PP_EXPAND(QUARVIN_PP_FOR_EACH_HELPER(macro, __VA_ARGS__)))
#define QUARVIN_PP_FOR_EACH_HELPER(macro, a1, ...) \
    macro(a1) __VA_OPT__(QUARVIN_PP_FOR_EACH_AGAIN QUARVIN_PP_PARENS(macro, __VA_ARGS__))
#define QUARVIN_PP_FOR_EACH_AGAIN() QUARVIN_PP_FOR_EACH_HELPER

#define QUARVIN_LOG_WATCH(value) quarvinAssertText_ << "\n[LOG] ## " << #value << " = " << (value);

// LOG_ASSERT(category, condition, message, watched values...): when the
// condition fails and the category admits errors, logs
//   assert fail  => <condition>\nat file : <base> +<line>\n<message>
// followed by "\n[LOG] ## <expr> = <value>" for each watched value.
// Never throws; the code goes on.
#define LOG_ASSERT(category, condition, message, ...)                                          \
    do                                                                                         \
    {                                                                                          \
        if (!(condition) && ::CLog::IsEnabled((category), ::CLog::kError))                     \
        {                                                                                      \
            std::ostringstream quarvinAssertText_;                                             \
            quarvinAssertText_ << "assert fail  => " << #condition << "\nat file : "           \
                               << ::Quarvin::SourceBaseName(__FILE__) << " +" << __LINE__      \
                               << "\n" << message;                                             \
            QUARVIN_PP_FOR_EACH(QUARVIN_LOG_WATCH, __VA_ARGS__)                                \
            ::CLog::Write((category), ::CLog::kError, quarvinAssertText_);                     \
        }                                                                                      \
    } while (0)

// CHECK_ASSERT(condition[, message]): the highest-severity check. On failure
// reports in category "internal" and lets CLog::CheckExcept decide whether
// to throw std::logic_error.
#define CHECK_ASSERT(condition, ...)                                                           \
    do                                                                                         \
    {                                                                                          \
        if (!(condition))                                                                      \
            ::Quarvin::CheckAssertFailed(#condition, __FILE__, __LINE__ __VA_OPT__(, ) __VA_ARGS__); \
    } while (0)

// The same report for a failure whose text is known only at run time, as in
// the catch blocks of host entry points: CHECK_ASSERT_TEXT(e.what()).
#define CHECK_ASSERT_TEXT(text, ...) \
    ::Quarvin::CheckAssertFailed((text), __FILE__, __LINE__ __VA_OPT__(, ) __VA_ARGS__)
