#pragma once
// The part's tremolo: a low-frequency shape (sine, triangle, rising saw,
// falling saw or square) that lowers the part's output level by up to its
// depth. The first note after silence starts the shape at its phase, so the
// phase chooses where in the period every phrase begins.
// Audio thread: nothing here allocates, locks or throws.

#include "ListItem.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Solvane::Engine
{

// Parameters of the tremolo, listed after the step gate's.
enum TremoloParamId : uint32_t
{
    kTremoloWave,
    kTremoloPhase,
    kTremoloRate,
    kTremoloDepth,
    kTremoloParamCount
};

enum class TremoloShape : int
{
    Sine,
    Triangle,
    RisingSaw,
    FallingSaw,
    Square,
};
inline constexpr int kTremoloShapes = 5;

struct TremoloParamRange
{
    const char* mName;
    float mMin;
    float mMax;
    float mDefault; // normalized
    uint32_t mItems;
};

inline constexpr TremoloParamRange kTremoloParamRanges[kTremoloParamCount] = {
    {"trem_wave", 0, 4, 0, kTremoloShapes},
    {"trem_phase", 0, 1, 0, 0},
    {"trem_rate", 0.1f, 20, 4.9f / 19.9f, 0},
    {"trem_depth", 0, 1, 0, 0},
};

// One period's value at phase 0..1, from -1 to 1.
inline float TremoloValue(TremoloShape shape, float phase) noexcept
{
    switch (shape)
    {
    case TremoloShape::Sine: return std::sin(6.2831855f * phase);
    case TremoloShape::Triangle: return phase < 0.5f ? 4.f * phase - 1.f : 3.f - 4.f * phase;
    case TremoloShape::RisingSaw: return 2.f * phase - 1.f;
    case TremoloShape::FallingSaw: return 1.f - 2.f * phase;
    case TremoloShape::Square: return phase < 0.5f ? 1.f : -1.f;
    }
    return 0.f;
}

class Tremolo
{
public:
    Tremolo()
    {
        for (uint32_t i = 0; i < kTremoloParamCount; ++i)
            mNorm[i] = kTremoloParamRanges[i].mDefault;
    }

    void SetSampleRate(float rate) noexcept
    {
        mRate = rate > 0.f && std::isfinite(rate) ? rate : 44100.f;
        // About 1 ms of glide: the square's edges do not click.
        mSmooth = 1.f - std::exp(-1.f / (0.001f * mRate));
    }

    bool SetParameter(uint32_t id, float normalized) noexcept
    {
        if (id >= kTremoloParamCount || !std::isfinite(normalized)) return false;
        mNorm[id] = std::clamp(normalized, 0.f, 1.f);
        return true;
    }

    bool GetParameter(uint32_t id, float& normalized) const noexcept
    {
        if (id >= kTremoloParamCount) return false;
        normalized = mNorm[id];
        return true;
    }

    TremoloShape Shape() const noexcept
    {
        return TremoloShape(ListItem(mNorm[kTremoloWave], kTremoloShapes));
    }
    float Depth() const noexcept { return mNorm[kTremoloDepth]; }
    float Hertz() const noexcept
    {
        const auto& range = kTremoloParamRanges[kTremoloRate];
        return range.mMin + mNorm[kTremoloRate] * (range.mMax - range.mMin);
    }

    // The shape starts again at its phase.
    void Restart() noexcept
    {
        mPhase = double(mNorm[kTremoloPhase]);
        mGain = Target();
    }

    // Scales n samples of the part's output.
    void Apply(float* left, float* right, int n) noexcept
    {
        if (Depth() <= 0.f || n <= 0) return;
        const double advance = double(Hertz()) / double(mRate);
        for (int i = 0; i < n; ++i)
        {
            mGain += (Target() - mGain) * mSmooth;
            left[i] *= mGain;
            if (right) right[i] *= mGain;
            mPhase += advance;
            if (mPhase >= 1.0) mPhase -= 1.0;
        }
    }

private:
    // Full level at the shape's top, 1 - depth at its bottom.
    float Target() const noexcept
    {
        const float value = TremoloValue(Shape(), float(mPhase));
        return 1.f - Depth() * 0.5f * (1.f - value);
    }

    float mNorm[kTremoloParamCount];
    float mRate = 44100.f;
    float mSmooth = 0.02f;
    float mGain = 1.f;
    double mPhase = 0.0;
};

} // namespace Solvane::Engine
