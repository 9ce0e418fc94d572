#pragma once
// Files are outside input: a few bytes can ask for endless loops, billions of
// records or includes that fan out without end. One budget per load bounds
// what every reader of that load may do, so a hostile file fails with a clear
// message instead of hanging or exhausting memory.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Quarvin
{

class ReadBudget
{
public:
    struct Limits
    {
        // Loop passes and records together; far above any real instrument.
        uint64_t work = 2'000'000;
        // Files opened through includes, in all.
        uint32_t includes = 512;
        // Includes open at once (an include inside an include ...).
        uint32_t includeDepth = 32;
    };

    ReadBudget() = default;
    explicit ReadBudget(Limits limits) : mLimits(limits) {}

    // Takes count passes or records; throws CException naming what when the
    // load would go beyond its limit.
    void Spend(uint64_t count, std::string_view what);
    uint64_t Spent() const { return mSpent; }
    const Limits& GetLimits() const { return mLimits; }

    // A file included by the current one. Throws when the file is already
    // open (a cycle, reported at the file that closes it), or beyond the
    // fan-out or depth limits. Each successful Enter is paired with Leave.
    void EnterInclude(const std::string& file, std::string_view from);
    void LeaveInclude();
    const std::vector<std::string>& OpenIncludes() const { return mOpen; }

    // Enter on construction, Leave on destruction.
    class IncludeScope
    {
    public:
        IncludeScope(ReadBudget& budget, const std::string& file, std::string_view from);
        ~IncludeScope();
        IncludeScope(const IncludeScope&) = delete;
        IncludeScope& operator=(const IncludeScope&) = delete;

    private:
        ReadBudget& mBudget;
    };

private:
    Limits mLimits;
    uint64_t mSpent = 0;
    uint32_t mIncluded = 0;
    std::vector<std::string> mOpen;
};

// A count read from a file (evaluated to a double): finite, whole after
// truncation, and within 0..max. Throws CException "what: ..." otherwise.
uint64_t CheckedCount(double value, uint64_t max, std::string_view what);

// An integer written in decimal with nothing around it ("12", "-3"); throws
// CException naming what for anything else, including values beyond int64.
int64_t ReadWholeInteger(std::string_view text, std::string_view what);

// Text for a message: at most maxChars characters, with "..." and the full
// length when cut.
std::string CutForMessage(std::string_view text, std::size_t maxChars = 120);

} // namespace Quarvin
