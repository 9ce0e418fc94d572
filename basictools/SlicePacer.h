#pragma once

#include <chrono>

namespace Quarvin
{

// Gives what waits on the message thread a rest after each slice of a long
// job run from a timer. A timer's next wait already counts the time its
// callback took, so a slice as long as the period would follow at once:
// the rest is counted here from the slice's end, and the timer's ticks in it
// return at once.
class SlicePacer
{
public:
    explicit SlicePacer(std::chrono::milliseconds rest) : mRest(rest) {}

    bool Resting() const { return Clock::now() < mRestUntil; }
    void SliceEnded() { mRestUntil = Clock::now() + mRest; }

private:
    using Clock = std::chrono::steady_clock;
    std::chrono::milliseconds mRest;
    Clock::time_point mRestUntil{};
};

}  // namespace Quarvin
