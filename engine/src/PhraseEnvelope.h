#pragma once
// The part's phrase envelope: from the first note that starts from silence
// the part's level goes from its start level through three timed stages to
// its sustain level, holds it while any key is down, and when the last key
// is released goes to its end level in the release time (or the other
// release time, by the release mode). Off, the sound is untouched.
// Audio thread: nothing here allocates, locks or throws.

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Solvane::Engine
{

// Parameters of the phrase envelope, after the shaper's: the switch, then
// in the editor's order the start level, three (time, level) stages (the
// third level is the sustain), the release time, the end level, the other
// release time and the release mode.
enum PhraseParamId : uint32_t
{
    kPhraseOn,
    kPhraseStart,
    kPhraseTime1, kPhraseLevel1, kPhraseTime2, kPhraseLevel2, kPhraseTime3, kPhraseSustain,
    kPhraseRelease, kPhraseEnd, kPhraseReleaseAlt, kPhraseReleaseMode,
    kPhraseParamCount
};

struct PhraseParamRange
{
    const char* mName;
    float mDefault; // normalized
    uint32_t mItems;
};

inline constexpr PhraseParamRange kPhraseParamRanges[kPhraseParamCount] = {
    {"penv_on", 0.f, 2},
    {"penv_start", 0.f, 0},
    {"penv_t1", 0.2f, 0}, {"penv_l1", 1.f, 0},
    {"penv_t2", 0.3f, 0}, {"penv_l2", 0.5f, 0},
    {"penv_t3", 0.4f, 0}, {"penv_sustain", 0.8f, 0},
    {"penv_release", 0.4f, 0}, {"penv_end", 0.f, 0},
    {"penv_release_alt", 0.8f, 0}, {"penv_release_mode", 0.f, 2},
};

class PhraseEnvelope
{
public:
    // Times: normalized 0..1 onto 5 ms .. 10 s, logarithmic.
    static float Seconds(float normalized) noexcept { return 0.005f * std::pow(2000.f, normalized); }

    PhraseEnvelope()
    {
        for (uint32_t i = 0; i < kPhraseParamCount; ++i)
            mNorm[i] = kPhraseParamRanges[i].mDefault;
    }

    void SetSampleRate(float rate) noexcept { mRate = rate > 0.f && std::isfinite(rate) ? rate : 44100.f; }

    bool SetParameter(uint32_t id, float normalized) noexcept
    {
        if (id >= kPhraseParamCount || !std::isfinite(normalized)) return false;
        mNorm[id] = std::clamp(normalized, 0.f, 1.f);
        return true;
    }

    bool GetParameter(uint32_t id, float& normalized) const noexcept
    {
        if (id >= kPhraseParamCount) return false;
        normalized = mNorm[id];
        return true;
    }

    bool On() const noexcept { return mNorm[kPhraseOn] >= 0.5f; }
    float Level() const noexcept { return mLevel; }

    void Restart() noexcept
    {
        mStage = 1;
        mFrom = mLevel = mNorm[kPhraseStart];
        mPosition = 0.f;
    }

    // The last key went up.
    void Release() noexcept
    {
        if (mStage == 0 || mStage >= 5) return;
        mStage = 5;
        mFrom = mLevel;
        mPosition = 0.f;
    }

    void Apply(float* left, float* right, int n) noexcept
    {
        if (!On() || n <= 0) return;
        for (int i = 0; i < n; ++i)
        {
            Step();
            left[i] *= mLevel;
            if (right) right[i] *= mLevel;
        }
    }

private:
    void Step() noexcept
    {
        float target = 0.f;
        float time = 0.f;
        switch (mStage)
        {
        case 1: target = mNorm[kPhraseLevel1], time = mNorm[kPhraseTime1]; break;
        case 2: target = mNorm[kPhraseLevel2], time = mNorm[kPhraseTime2]; break;
        case 3: target = mNorm[kPhraseSustain], time = mNorm[kPhraseTime3]; break;
        case 4: mLevel = mNorm[kPhraseSustain]; return;
        case 5:
            target = mNorm[kPhraseEnd];
            time = mNorm[kPhraseReleaseMode] >= 0.5f ? mNorm[kPhraseReleaseAlt] : mNorm[kPhraseRelease];
            break;
        case 6: mLevel = mNorm[kPhraseEnd]; return;
        default: mLevel = mNorm[kPhraseStart]; return;
        }
        mPosition += 1.f / (Seconds(time) * mRate);
        if (mPosition >= 1.f)
        {
            mLevel = target;
            mFrom = target;
            mPosition = 0.f;
            ++mStage;
            return;
        }
        mLevel = mFrom + (target - mFrom) * mPosition;
    }

    float mNorm[kPhraseParamCount];
    float mRate = 44100.f;
    int mStage = 0; // 0 before the first note, 1..3 stages, 4 sustain, 5 release, 6 end
    float mFrom = 0.f;
    float mLevel = 0.f;
    float mPosition = 0.f;
};

} // namespace Solvane::Engine
