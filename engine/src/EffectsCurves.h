#pragma once
// The EQ's and the filter's level at every column of the effects page's
// response view, as the chain runs them, for the view to draw: the view
// sends its width in columns, the columns spread 20 Hz .. 20 kHz on a log
// axis, and a new pair of curves goes out at most every kPeriod samples and
// only when it differs from the last one sent.
// Audio thread: nothing here allocates, locks or throws; the width arrives on
// any thread.

#include "EffectsChain.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace Solvane::Engine
{

class EffectsCurves
{
public:
    static constexpr uint32_t kMaxColumns = 2048;
    static constexpr float kMinHz = 20.f;
    static constexpr float kMaxHz = 20000.f;
    static constexpr uint32_t kPeriod = 1024;

    // The width as the view sends it: normalized over 0 .. kMaxColumns.
    void SetWidth(float normalized) noexcept
    {
        if (!std::isfinite(normalized)) return;
        mColumns.store(uint32_t(std::lround(std::clamp(normalized, 0.f, 1.f) * float(kMaxColumns))));
    }
    uint32_t Columns() const noexcept { return mColumns.load(); }

    // Whether a view reads the curves (the shell's one-byte note); read until told otherwise.
    void SetRead(bool read) noexcept { mRead.store(read); }

    void SetSampleRate(float sampleRate) noexcept
    {
        if (sampleRate > 0.f && std::isfinite(sampleRate)) mRate = sampleRate;
        mLaidOut = 0;
    }

    // After a block of n samples: works out the curves when due; true when a new pair is ready.
    bool Advance(EffectsChain& chain, int n) noexcept
    {
        mClock += uint32_t(std::max(n, 0));
        const uint32_t columns = std::min(mColumns.load(), kMaxColumns);
        if (mClock < kPeriod || columns < 2 || !mRead.load()) return false;
        mClock = 0;
        if (columns != mLaidOut) LayOut(columns);
        chain.Responses(mPhi, int(columns), mNextEq, mNextFilter, nullptr);
        const std::size_t bytes = sizeof(float) * columns;
        if (columns == mSent && std::memcmp(mNextEq, mEq, bytes) == 0 && std::memcmp(mNextFilter, mFilter, bytes) == 0)
            return false;
        std::memcpy(mEq, mNextEq, bytes);
        std::memcpy(mFilter, mNextFilter, bytes);
        mSent = columns;
        return true;
    }

    // The pair last made ready, in dB, Sent() values each.
    const float* Eq() const noexcept { return mEq; }
    const float* Filter() const noexcept { return mFilter; }
    uint32_t Sent() const noexcept { return mSent; }
    // Column i's frequency.
    static float ColumnHz(uint32_t i, uint32_t columns) noexcept
    {
        return kMinHz * std::pow(kMaxHz / kMinHz, float(i) / float(std::max(columns, 2u) - 1));
    }

private:
    void LayOut(uint32_t columns) noexcept
    {
        for (uint32_t i = 0; i < columns; ++i)
            mPhi[i] = EffectsChain::PhiOf(std::min(ColumnHz(i, columns), 0.5f * mRate), mRate);
        mLaidOut = columns;
        mSent = 0;
    }

    std::atomic<uint32_t> mColumns{0};
    std::atomic<bool> mRead{true};
    float mRate = 44100.f;
    uint32_t mLaidOut = 0;
    uint32_t mSent = 0;
    uint32_t mClock = 0;
    // Written before they are read (LayOut, Responses, the copy that sets
    // mSent): left unset, the pages stay untouched until a view asks.
    float mPhi[kMaxColumns];
    float mNextEq[kMaxColumns];
    float mNextFilter[kMaxColumns];
    float mEq[kMaxColumns];
    float mFilter[kMaxColumns];
};

}  // namespace Solvane::Engine
