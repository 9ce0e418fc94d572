/*
 * Measures the time from construction to destruction by the wall clock and logs it in the
 * destructor; a GetElapsedTime call in between takes a reading and leaves the start as it was.
 */
#include "CTiming.h"

#include "CLog.h"

#include <chrono>

namespace Quarvin
{

namespace CTimingDetail
{
int64_t WallClockMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}
}  // namespace CTimingDetail

CTiming::CTiming(const std::string& name, int level, bool milliseconds)
    : mName(name), mLevel(level), mMilliseconds(milliseconds), mStartMicros(CTimingDetail::WallClockMicros())
{
}

CTiming::~CTiming()
{
    // A destructor is noexcept by default, so an exception from writing the line would end the
    // process if it got out.
    try
    {
        const int64_t elapsed = CTiming::GetElapsedTime();
        if (mLevel >= CLog::kInfo && mLevel <= CLog::kWarning)
            CLog::Log("timing", mLevel, mName, " : ", elapsed, " ", CTiming::GetUnitText());
    }
    catch (...)
    {
    }
}

int64_t CTiming::GetElapsedTime()
{
    mEndMicros = CTimingDetail::WallClockMicros();
    const int64_t micros = mEndMicros - mStartMicros;
    return mMilliseconds ? micros / 1000 : micros;
}

const char* CTiming::GetUnitText() const
{
    return mMilliseconds ? "ms" : "micros";
}

}  // namespace Quarvin
