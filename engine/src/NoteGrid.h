#pragma once
// The part's note grid: twelve rows (B4 at the top down to C4) of sixteen
// steps, each cell holding the length in steps of a note that starts there
// (0 for none) and, in a second block, its velocity (0..1). While it is on,
// the grid plays itself at its rate over its length, from step 1 when it is
// switched on, through the part's own voices. The playing step, the
// fraction of it played and whether it runs are reported as parameters.
// The blocks may arrive on any thread: each cell is its own atomic, so a
// block half-written for one step is all the harm.
// Audio thread: nothing here allocates, locks or throws.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace Solvane::Engine
{

inline constexpr int kRollRows = 12;
inline constexpr int kRollSteps = 16;
inline constexpr int kRollCells = kRollRows * kRollSteps;
// Row 0's key; each row below is a semitone lower.
inline constexpr int kRollTopNote = 71;

// Parameters of the note grid, listed after the tremolo's.
enum RollParamId : uint32_t
{
    kRollOn,
    kRollRate,
    kRollLength,
    kRollNotes,
    kRollVelocities,
    kRollRunning,
    kRollStep,
    kRollInStep,
    kRollParamCount
};

struct RollParamRange
{
    const char* mName;
    float mMin;
    float mMax;
    float mDefault; // normalized
    uint32_t mItems;
};

inline constexpr RollParamRange kRollParamRanges[kRollParamCount] = {
    {"roll_on", 0, 1, 0, 2},
    {"roll_rate", 1, 32, 7.f / 31.f, 0},
    {"roll_length", 1, 16, 1, 0},
    {"roll_notes", 0, 1, 0, 0},
    {"roll_velocities", 0, 1, 0, 0},
    {"roll_running", 0, 1, 0, 0},
    {"roll_step", 0, 1, 0, 0},
    {"roll_in_step", 0, 1, 0, 0},
};

class NoteGrid
{
public:
    NoteGrid()
    {
        for (uint32_t i = 0; i < kRollParamCount; ++i)
            mNorm[i] = kRollParamRanges[i].mDefault;
    }

    void SetSampleRate(float rate) noexcept { mRate = rate > 0.f && std::isfinite(rate) ? rate : 44100.f; }

    bool SetParameter(uint32_t id, float normalized) noexcept
    {
        if (id >= kRollParamCount || !std::isfinite(normalized)) return false;
        // The reports are ours; the blocks come as data.
        if (id >= kRollNotes) return true;
        mNorm[id] = std::clamp(normalized, 0.f, 1.f);
        return true;
    }

    bool GetParameter(uint32_t id, float& normalized) const noexcept
    {
        if (id >= kRollParamCount) return false;
        switch (id)
        {
        case kRollRunning: normalized = mRunning ? 1.f : 0.f; break;
        case kRollStep: normalized = float(mStep) / float(kRollSteps - 1); break;
        case kRollInStep: normalized = float(std::clamp(mPhase, 0.0, 1.0)); break;
        default: normalized = mNorm[id]; break;
        }
        return true;
    }

    // A block of floats for the notes or the velocities (size in bytes);
    // cells beyond it stay, NaN reads as 0.
    bool SetData(uint32_t id, const void* data, uint32_t size) noexcept
    {
        if (id != kRollNotes && id != kRollVelocities) return false;
        if (!data) return true;
        std::atomic<float>* cells = id == kRollNotes ? mNotes : mVelocities;
        const float most = id == kRollNotes ? float(kRollSteps) : 1.f;
        const int count = std::min<int>(kRollCells, int(size / sizeof(float)));
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (int i = 0; i < count; ++i)
        {
            float v = 0.f;
            std::memcpy(&v, bytes + size_t(i) * sizeof(float), sizeof(float));
            cells[i].store(std::isfinite(v) ? std::clamp(v, 0.f, most) : 0.f, std::memory_order_relaxed);
        }
        return true;
    }

    bool On() const noexcept { return mNorm[kRollOn] >= 0.5f; }
    bool Running() const noexcept { return mRunning; }
    int Step() const noexcept { return mStep; }
    int Length() const noexcept
    {
        return std::clamp(int(std::lround(1.f + mNorm[kRollLength] * float(kRollSteps - 1))), 1, kRollSteps);
    }
    float StepsPerSecond() const noexcept
    {
        return kRollParamRanges[kRollRate].mMin +
               mNorm[kRollRate] * (kRollParamRanges[kRollRate].mMax - kRollParamRanges[kRollRate].mMin);
    }

    // Plays n samples' worth of the grid: send(status, key, velocity) for
    // every note that starts or ends in them, at their start.
    template <class Send>
    void Advance(int n, Send&& send) noexcept
    {
        if (!On())
        {
            if (mRunning) Stop(send);
            return;
        }
        if (!mRunning)
        {
            mRunning = true;
            mStep = 0;
            mPhase = 0.0;
            StartStep(send);
        }
        if (n <= 0) return;
        const double advance = double(StepsPerSecond()) * double(n) / double(mRate);
        mPhase += advance;
        for (int r = 0; r < kRollRows; ++r)
            if (mRemaining[r] > 0.0)
            {
                mRemaining[r] -= advance;
                if (mRemaining[r] <= 0.0) NoteOff(r, send);
            }
        while (mPhase >= 1.0)
        {
            mPhase -= 1.0;
            mStep = mStep + 1 >= Length() ? 0 : mStep + 1;
            StartStep(send);
        }
    }

    // Voices were reset elsewhere: nothing of ours sounds any more.
    void Forget() noexcept
    {
        for (double& remaining : mRemaining) remaining = 0.0;
    }

private:
    template <class Send>
    void StartStep(Send& send) noexcept
    {
        for (int r = 0; r < kRollRows; ++r)
        {
            const float length = mNotes[r * kRollSteps + mStep].load(std::memory_order_relaxed);
            if (!(length > 0.f)) continue;
            if (mRemaining[r] > 0.0) NoteOff(r, send);
            const float v = mVelocities[r * kRollSteps + mStep].load(std::memory_order_relaxed);
            const int velocity = std::clamp(int(std::lround(v * 127.f)), 1, 127);
            send(uint8_t(0x90), uint8_t(kRollTopNote - r), uint8_t(velocity));
            // A short gap before the next note of the row.
            mRemaining[r] = double(length) * 0.9 - mPhase;
            if (mRemaining[r] <= 0.0) mRemaining[r] = 1e-9;
        }
    }

    template <class Send>
    void NoteOff(int row, Send& send) noexcept
    {
        mRemaining[row] = 0.0;
        send(uint8_t(0x80), uint8_t(kRollTopNote - row), uint8_t(0));
    }

    template <class Send>
    void Stop(Send& send) noexcept
    {
        for (int r = 0; r < kRollRows; ++r)
            if (mRemaining[r] > 0.0) NoteOff(r, send);
        mRunning = false;
        mStep = 0;
        mPhase = 0.0;
    }

    float mNorm[kRollParamCount];
    float mRate = 44100.f;
    double mPhase = 0.0;
    int mStep = 0;
    bool mRunning = false;
    double mRemaining[kRollRows] = {};
    std::atomic<float> mNotes[kRollCells] = {};
    std::atomic<float> mVelocities[kRollCells] = {};
};

} // namespace Solvane::Engine
