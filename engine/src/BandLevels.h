#pragma once
// The mixed output's level in eight octave bands (62.5 Hz to 8 kHz), for the
// display: each band is a band-pass state-variable filter whose mean square
// over a block, in dB from -60 to 0, rises at once and falls over about
// 300 ms. Reported by the mixing slot after every block.
// Audio thread: nothing here allocates, locks or throws.

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Solvane::Engine
{

inline constexpr uint32_t kBandCount = 8;

struct BandParamRange
{
    const char* mName;
};

inline constexpr BandParamRange kBandParamRanges[kBandCount] = {
    {"output_band_1"}, {"output_band_2"}, {"output_band_3"}, {"output_band_4"},
    {"output_band_5"}, {"output_band_6"}, {"output_band_7"}, {"output_band_8"},
};

class BandLevels
{
public:
    static constexpr float kLowestCentre = 62.5f;
    static constexpr float kFloorDb = -60.f;
    static constexpr float kFallSeconds = 0.3f;
    static constexpr float kRestLevel = 1.f / 256.f;

    void SetSampleRate(float sampleRate) noexcept
    {
        if (!(sampleRate > 0.f) || !std::isfinite(sampleRate)) return;
        mSampleRate = sampleRate;
        for (uint32_t b = 0; b < kBandCount; ++b)
        {
            // Octave bands: Q about 1.4; centres kept below Nyquist.
            const float centre = std::min(kLowestCentre * float(1u << b), 0.45f * sampleRate);
            const float g = std::tan(3.14159265f * centre / sampleRate);
            const float k = 1.f / 1.414f;
            mG[b] = g;
            mK[b] = k;
            mA1[b] = 1.f / (1.f + g * (g + k));
            mIc1[b] = mIc2[b] = 0.f;
        }
    }

    // mono: n samples of the mixed output.
    void Process(const float* left, const float* right, int n) noexcept
    {
        if (n <= 0) return;
        float sums[kBandCount] = {};
        for (int i = 0; i < n; ++i)
        {
            const float x = 0.5f * (left[i] + right[i]);
            // The eight bands side by side, one array per coefficient: the
            // compiler runs them as vectors, each band with its own operations.
            for (uint32_t b = 0; b < kBandCount; ++b)
            {
                // Band-pass output of a trapezoidal state-variable filter.
                const float v1 = mA1[b] * (mIc1[b] + mG[b] * (x - mIc2[b]));
                const float v2 = mIc2[b] + mG[b] * v1;
                mIc1[b] = 2.f * v1 - mIc1[b];
                mIc2[b] = 2.f * v2 - mIc2[b];
                sums[b] += v1 * v1;
            }
        }
        const float fall = std::exp(-float(n) / (kFallSeconds * mSampleRate));
        for (uint32_t b = 0; b < kBandCount; ++b)
        {
            // The band-pass peaks at 1/k: scaled back so a full-scale sine reads 0 dB.
            const float meanSquare = sums[b] / float(n) * 2.f * mK[b] * mK[b];
            const float db = meanSquare > 1e-12f ? 10.f * std::log10(meanSquare) : kFloorDb;
            const float level = std::clamp((db - kFloorDb) / -kFloorDb, 0.f, 1.f);
            mLevels[b] = std::isfinite(level) ? std::max(level, mLevels[b] * fall) : 0.f;
            // A level that can no longer be seen rests at 0, so the display stops repainting.
            if (mLevels[b] < kRestLevel) mLevels[b] = 0.f;
            if (!std::isfinite(mIc1[b]) || !std::isfinite(mIc2[b])) mIc1[b] = mIc2[b] = 0.f;
        }
    }

    bool GetParameter(uint32_t id, float& normalized) const noexcept
    {
        if (id >= kBandCount) return false;
        normalized = mLevels[id];
        return true;
    }

    float Level(uint32_t band) const noexcept { return band < kBandCount ? mLevels[band] : 0.f; }

private:
    float mSampleRate = 44100.f;
    alignas(32) float mG[kBandCount] = {};
    alignas(32) float mK[kBandCount] = {1.f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f};
    alignas(32) float mA1[kBandCount] = {1.f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f};
    alignas(32) float mIc1[kBandCount] = {};
    alignas(32) float mIc2[kBandCount] = {};
    float mLevels[kBandCount] = {};
};

} // namespace Solvane::Engine
