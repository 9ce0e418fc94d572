#pragma once
// The part's vector mix: after the first note that starts from silence, a
// point travels through five (X, Y) points in the time set, a quarter of it
// per segment, and stays on the last. X places the part from left (0) to
// right (1) at equal power, Y opens its tone from dark (0, a 200 Hz low
// pass) to open (1, no filter). Off, the sound is untouched.
// Audio thread: nothing here allocates, locks or throws.

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Solvane::Engine
{

// Parameters of the vector mix, listed after the band levels: the switch,
// the time, then X and Y of each point.
enum VectorParamId : uint32_t
{
    kVectorOn,
    kVectorTime,
    kVectorX1, kVectorY1, kVectorX2, kVectorY2, kVectorX3, kVectorY3, kVectorX4, kVectorY4, kVectorX5, kVectorY5,
    kVectorParamCount
};
inline constexpr int kVectorPoints = 5;

struct VectorParamRange
{
    const char* mName;
    float mMin;
    float mMax;
    float mDefault; // normalized
    uint32_t mItems;
};

// The time maps like the shell's Exp(5.298317) from 0.05 to 10 s.
inline constexpr VectorParamRange kVectorParamRanges[kVectorParamCount] = {
    {"vec_on", 0, 1, 0, 2},
    {"vec_time", 0.05f, 10, 0.6f, 0},
    {"vec_x1", 0, 1, 0.5f, 0}, {"vec_y1", 0, 1, 1.0f, 0},
    {"vec_x2", 0, 1, 0.1f, 0}, {"vec_y2", 0, 1, 0.5f, 0},
    {"vec_x3", 0, 1, 0.9f, 0}, {"vec_y3", 0, 1, 0.2f, 0},
    {"vec_x4", 0, 1, 0.8f, 0}, {"vec_y4", 0, 1, 0.9f, 0},
    {"vec_x5", 0, 1, 0.5f, 0}, {"vec_y5", 0, 1, 1.0f, 0},
};

class VectorMix
{
public:
    static constexpr float kDarkHertz = 200.f;

    VectorMix()
    {
        for (uint32_t i = 0; i < kVectorParamCount; ++i)
            mNorm[i] = kVectorParamRanges[i].mDefault;
    }

    void SetSampleRate(float rate) noexcept { mRate = rate > 0.f && std::isfinite(rate) ? rate : 44100.f; }

    bool SetParameter(uint32_t id, float normalized) noexcept
    {
        if (id >= kVectorParamCount || !std::isfinite(normalized)) return false;
        mNorm[id] = std::clamp(normalized, 0.f, 1.f);
        return true;
    }

    bool GetParameter(uint32_t id, float& normalized) const noexcept
    {
        if (id >= kVectorParamCount) return false;
        normalized = mNorm[id];
        return true;
    }

    bool On() const noexcept { return mNorm[kVectorOn] >= 0.5f; }
    float Seconds() const noexcept
    {
        const auto& range = kVectorParamRanges[kVectorTime];
        return range.mMin * std::exp(mNorm[kVectorTime] * std::log(range.mMax / range.mMin));
    }

    // Where the travelling point is: 0 at the first point, 1 at the last.
    void Position(float travelled, float& x, float& y) const noexcept
    {
        const float scaled = std::clamp(travelled, 0.f, 1.f) * float(kVectorPoints - 1);
        const int segment = std::min(int(scaled), kVectorPoints - 2);
        const float f = scaled - float(segment);
        const float* from = &mNorm[kVectorX1 + 2 * segment];
        x = from[0] + (from[2] - from[0]) * f;
        y = from[1] + (from[3] - from[1]) * f;
    }

    void Restart() noexcept
    {
        mTravelled = 0.f;
        mLowL = mLowR = 0.f;
    }

    // Places and colours n samples of the part's output.
    void Apply(float* left, float* right, int n) noexcept
    {
        if (!On() || n <= 0) return;
        float x = 0.f, y = 0.f;
        Position(mTravelled, x, y);
        mTravelled = std::min(1.f, mTravelled + float(n) / (Seconds() * mRate));
        // Equal power, both sides at full level in the middle.
        const float angle = x * 1.5707964f;
        const float gainL = std::cos(angle) * 1.4142135f;
        const float gainR = std::sin(angle) * 1.4142135f;
        const bool open = y >= 0.999f;
        const float hertz = kDarkHertz * std::pow(100.f, y);
        const float keep = std::exp(-6.2831855f * std::min(hertz, 0.45f * mRate) / mRate);
        for (int i = 0; i < n; ++i)
        {
            const float inL = left[i];
            const float inR = right ? right[i] : inL;
            mLowL = (1.f - keep) * inL + keep * mLowL;
            mLowR = (1.f - keep) * inR + keep * mLowR;
            left[i] = (open ? inL : mLowL) * gainL;
            if (right) right[i] = (open ? inR : mLowR) * gainR;
        }
        if (!std::isfinite(mLowL) || !std::isfinite(mLowR)) mLowL = mLowR = 0.f;
    }

    float Travelled() const noexcept { return mTravelled; }

private:
    float mNorm[kVectorParamCount];
    float mRate = 44100.f;
    float mTravelled = 0.f;
    float mLowL = 0.f, mLowR = 0.f;
};

} // namespace Solvane::Engine
