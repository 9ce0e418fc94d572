#pragma once
// The part's step sequencer: sixteen step levels played in turn at a rate
// in steps per second, each the gain of the part's sound while its step
// lasts (a rhythmic gate). The first note after silence starts the pattern
// at step 1. The playing step is reported as a parameter for the interface.
// Audio thread: nothing here allocates, locks or throws.

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Solvane::Engine
{

inline constexpr int kGateSteps = 16;

// Parameters of the sequencer, listed after the sample source's.
enum GateParamId : uint32_t
{
    kGateOn,
    kGateRate,
    kGateLength,
    kGateStep1,
    kGateStepLast = kGateStep1 + kGateSteps - 1,
    kGatePosition,
    kGateParamCount
};

struct GateParamRange
{
    const char* mName;
    float mMin;
    float mMax;
    float mDefault; // normalized
    uint32_t mItems;
};

inline constexpr GateParamRange kGateParamRanges[kGateParamCount] = {
    {"seq_on", 0, 1, 0, 2},
    {"seq_rate", 1, 32, 7.f / 31.f, 0},
    {"seq_length", 1, 16, 1, 0},
    {"seq_step_1", 0, 1, 1, 0},  {"seq_step_2", 0, 1, 1, 0},  {"seq_step_3", 0, 1, 1, 0},
    {"seq_step_4", 0, 1, 1, 0},  {"seq_step_5", 0, 1, 1, 0},  {"seq_step_6", 0, 1, 1, 0},
    {"seq_step_7", 0, 1, 1, 0},  {"seq_step_8", 0, 1, 1, 0},  {"seq_step_9", 0, 1, 1, 0},
    {"seq_step_10", 0, 1, 1, 0}, {"seq_step_11", 0, 1, 1, 0}, {"seq_step_12", 0, 1, 1, 0},
    {"seq_step_13", 0, 1, 1, 0}, {"seq_step_14", 0, 1, 1, 0}, {"seq_step_15", 0, 1, 1, 0},
    {"seq_step_16", 0, 1, 1, 0},
    {"seq_position", 0, 1, 0, 0},
};

class StepGate
{
public:
    StepGate()
    {
        for (uint32_t i = 0; i < kGateParamCount; ++i)
            mNorm[i] = kGateParamRanges[i].mDefault;
    }

    void SetSampleRate(float rate) noexcept
    {
        mRate = rate > 0.f && std::isfinite(rate) ? rate : 44100.f;
        // About 2 ms to reach a new level: no clicks at the step edges.
        mSmooth = 1.f - std::exp(-1.f / (0.002f * mRate));
    }

    bool SetParameter(uint32_t id, float normalized) noexcept
    {
        if (id >= kGateParamCount || !std::isfinite(normalized)) return false;
        // The shell writes every parameter once; the report stays ours.
        if (id == kGatePosition) return true;
        const bool wasOn = On();
        mNorm[id] = std::clamp(normalized, 0.f, 1.f);
        if (!wasOn && On()) Restart();
        return true;
    }

    bool GetParameter(uint32_t id, float& normalized) const noexcept
    {
        if (id >= kGateParamCount) return false;
        normalized = id == kGatePosition ? (float(mStep) + 0.5f) / float(kGateSteps) : mNorm[id];
        return true;
    }

    bool On() const noexcept { return mNorm[kGateOn] >= 0.5f; }
    int Step() const noexcept { return mStep; }
    int Length() const noexcept
    {
        return std::clamp(int(std::lround(1.f + mNorm[kGateLength] * float(kGateSteps - 1))), 1, kGateSteps);
    }
    float StepsPerSecond() const noexcept
    {
        return kGateParamRanges[kGateRate].mMin +
               mNorm[kGateRate] * (kGateParamRanges[kGateRate].mMax - kGateParamRanges[kGateRate].mMin);
    }

    // The pattern starts again at step 1.
    void Restart() noexcept
    {
        mStep = 0;
        mPhase = 0.0;
        mGain = mNorm[kGateStep1];
    }

    // Scales n samples of the part's output by the playing step's level.
    void Apply(float* left, float* right, int n) noexcept
    {
        if (!On() || n <= 0) return;
        const double advance = double(StepsPerSecond()) / double(mRate);
        const int length = Length();
        for (int i = 0; i < n; ++i)
        {
            const float target = mNorm[kGateStep1 + uint32_t(mStep)];
            mGain += (target - mGain) * mSmooth;
            left[i] *= mGain;
            if (right) right[i] *= mGain;
            mPhase += advance;
            if (mPhase >= 1.0)
            {
                mPhase -= 1.0;
                mStep = mStep + 1 >= length ? 0 : mStep + 1;
            }
        }
    }

private:
    float mNorm[kGateParamCount];
    float mRate = 44100.f;
    float mSmooth = 0.01f;
    float mGain = 1.f;
    double mPhase = 0.0;
    int mStep = 0;
};

} // namespace Solvane::Engine
