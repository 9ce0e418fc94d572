#pragma once
// The part's shaper: each sample's magnitude goes through a response curve,
// one quadratic Bezier segment from (0, start) through the bend point to
// (1, end); the sign is kept and magnitudes above 1 scale with the end. The
// default curve (0, bend at the middle, 1) is the identity and is skipped.
// Silence stays silence: below kSilence the level fades linearly to 0, so a
// raised start lifts quiet sound but gives no offset when nothing plays.
// Audio thread: nothing here allocates, locks or throws.

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Solvane::Engine
{

// Parameters of the shaper, listed after the vector mix's.
enum ShaperParamId : uint32_t
{
    kShaperStart,
    kShaperBendX,
    kShaperBendY,
    kShaperEnd,
    kShaperParamCount
};

struct ShaperParamRange
{
    const char* mName;
    float mDefault; // normalized, 0..1 plain
};

inline constexpr ShaperParamRange kShaperParamRanges[kShaperParamCount] = {
    {"shape_start", 0.f},
    {"shape_bend_x", 0.5f},
    {"shape_bend_y", 0.5f},
    {"shape_end", 1.f},
};

class Shaper
{
public:
    // -100 dB.
    static constexpr float kSilence = 1e-5f;

    Shaper()
    {
        for (uint32_t i = 0; i < kShaperParamCount; ++i)
            mNorm[i] = kShaperParamRanges[i].mDefault;
    }

    bool SetParameter(uint32_t id, float normalized) noexcept
    {
        if (id >= kShaperParamCount || !std::isfinite(normalized)) return false;
        mNorm[id] = std::clamp(normalized, 0.f, 1.f);
        return true;
    }

    bool GetParameter(uint32_t id, float& normalized) const noexcept
    {
        if (id >= kShaperParamCount) return false;
        normalized = mNorm[id];
        return true;
    }

    bool IsIdentity() const noexcept
    {
        return mNorm[kShaperStart] == 0.f && mNorm[kShaperBendX] == 0.5f && mNorm[kShaperBendY] == 0.5f &&
               mNorm[kShaperEnd] == 1.f;
    }

    // The curve's level at input x (0..1).
    float Curve(float x) const noexcept
    {
        const float bx = mNorm[kShaperBendX];
        // x(t) = (1 - 2 bx) t^2 + 2 bx t: solved for t in 0..1.
        const float a = 1.f - 2.f * bx;
        float t = 0.f;
        if (std::fabs(a) < 1e-6f)
            t = bx > 0.f ? x / (2.f * bx) : x;
        else
            t = (-2.f * bx + std::sqrt(std::max(0.f, 4.f * bx * bx + 4.f * a * x))) / (2.f * a);
        t = std::clamp(t, 0.f, 1.f);
        const float u = 1.f - t;
        return u * u * mNorm[kShaperStart] + 2.f * u * t * mNorm[kShaperBendY] + t * t * mNorm[kShaperEnd];
    }

    void Apply(float* left, float* right, int n) noexcept
    {
        if (IsIdentity() || n <= 0) return;
        const float silenceLevel = Curve(kSilence);
        for (float* channel : {left, right})
        {
            if (!channel) continue;
            for (int i = 0; i < n; ++i)
            {
                const float s = channel[i];
                const float magnitude = std::fabs(s);
                float shaped = magnitude * mNorm[kShaperEnd];
                if (magnitude < kSilence)
                    shaped = silenceLevel * (magnitude / kSilence);
                else if (magnitude <= 1.f)
                    shaped = Curve(magnitude);
                channel[i] = std::copysign(shaped, s);
            }
        }
    }

private:
    float mNorm[kShaperParamCount];
};

} // namespace Solvane::Engine
