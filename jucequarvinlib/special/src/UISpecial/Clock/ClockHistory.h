#pragma once
// The live clock's recent hand angles, newest first, kept continuous across
// the wrap from one turn to the next so that the trail never spans the face.

#include <cstddef>
#include <deque>

namespace Quarvin::JuceQuarvinLib::Special
{

class ClockHistory
{
public:
    static constexpr std::size_t kMaxAngles = 16;
    static constexpr float kTurn = 6.2831855f;

    // A value of 0..1 (one turn); NaN and infinities read as 0.
    void Push(float value);
    const std::deque<float>& Angles() const { return mAngles; }
    bool Empty() const { return mAngles.empty(); }
    // The trail's alpha for segment i of n angles (i = 1 .. n - 1).
    static int TrailAlpha(int alpha, int i, int n);

private:
    std::deque<float> mAngles;
};

}  // namespace Quarvin::JuceQuarvinLib::Special
