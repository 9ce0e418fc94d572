/*
 * Holds one load to its limits by keeping running totals and throwing CException before a total is
 * changed. Spend charges loop passes and records against the work limit, while the include calls
 * keep both a stack of open files and a count of files ever entered. The free functions below
 * check numbers and shorten text from the same input without touching a budget.
 */
#include "ReadBudget.h"

#include "CException.h"
#include "NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Quarvin
{

void ReadBudget::Spend(uint64_t count, std::string_view what)
{
    // Compares with what is left instead of adding, since mSpent + count could wrap. With a limit
    // of 10 and 8 spent, 2 more pass and 3 throw.
    if (count > mLimits.work - std::min(mSpent, mLimits.work))
        throw CException(std::string(what) + ": too much to read (" + std::to_string(count) + " more after " +
                             std::to_string(mSpent) + ", limit " + std::to_string(mLimits.work) + ")",
                         "ReadBudget", __LINE__);
    mSpent += count;
}

void ReadBudget::EnterInclude(const std::string& file, std::string_view from)
{
    const std::string where = from.empty() ? std::string() : " (included from " + std::string(from) + ")";
    if (std::find(mOpen.begin(), mOpen.end(), file) != mOpen.end())
        throw CException("Include cycle: " + file + " is already open" + where, "ReadBudget", __LINE__);
    if (mOpen.size() >= mLimits.includeDepth)
        throw CException("Includes nested deeper than " + std::to_string(mLimits.includeDepth) + " at " + file + where,
                         "ReadBudget", __LINE__);
    if (mIncluded >= mLimits.includes)
        throw CException("More than " + std::to_string(mLimits.includes) + " includes in one load at " + file + where,
                         "ReadBudget", __LINE__);
    // LeaveInclude shrinks mOpen but never this count, so files included one after another still
    // use up the fan-out limit.
    ++mIncluded;
    mOpen.push_back(file);
}

void ReadBudget::LeaveInclude()
{
    if (!mOpen.empty())
        mOpen.pop_back();
}

ReadBudget::IncludeScope::IncludeScope(ReadBudget& budget, const std::string& file, std::string_view from)
    : mBudget(budget)
{
    // If this throws, the destructor does not run, so no other file's entry is popped.
    mBudget.EnterInclude(file, from);
}

ReadBudget::IncludeScope::~IncludeScope()
{
    mBudget.LeaveInclude();
}

uint64_t CheckedCount(double value, uint64_t max, std::string_view what)
{
    const double truncated = std::trunc(value);
    // Written as negated tests so that NaN, which fails both comparisons, is refused too. A value
    // of 3.9 counts as 3.
    if (!(truncated >= 0.0) || !(truncated <= static_cast<double>(max)))
        throw CException(std::string(what) + ": count out of range: " + FormatGeneral(value, 17) + " (0 to " +
                             std::to_string(max) + ")",
                         "CheckedCount", __LINE__);
    return static_cast<uint64_t>(truncated);
}

int64_t ReadWholeInteger(std::string_view text, std::string_view what)
{
    int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto parsed = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it cannot use, so "12x" parses as 12 and only the
    // end check refuses it.
    if (text.empty() || parsed.ec != std::errc() || parsed.ptr != end)
        throw CException(std::string(what) + ": not a whole number: \"" + CutForMessage(text) + "\"",
                         "ReadWholeInteger", __LINE__);
    return value;
}

std::string CutForMessage(std::string_view text, std::size_t maxChars)
{
    if (text.size() <= maxChars)
        return std::string(text);
    return std::string(text.substr(0, maxChars)) + "... (" + std::to_string(text.size()) + " characters)";
}

} // namespace Quarvin
