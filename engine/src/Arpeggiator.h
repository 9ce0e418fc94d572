#pragma once
// The part's arpeggiator: while its mode is not Off, the keys held are not
// played as they come but one after the other, in the mode's order over the
// chosen octaves, one per step of the rate (a note value of the host's
// tempo, 120 BPM without one). Each note lasts the gate's share of its step,
// even steps start late by the swing's share of a step, and a step that the
// 16-step pattern turns off is a rest (the note waits for the next step).
// The first key pressed from none starts the steps at its own sample; the
// last key released, or the mode going Off, releases the note at once.
// It works on a block's event list: the keys go in, the notes to play come
// out at their samples. Audio thread: nothing here allocates, locks or
// throws; the settings may arrive on any thread.

#include "ListItem.h"
#include "NoteMessage.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

namespace Solvane::Engine
{

enum ArpParamId : uint32_t
{
    kArpMode,
    kArpRate,
    kArpOctaves,
    kArpGate,
    kArpSwing,
    kArpParamCount
};

enum class ArpMode : int
{
    Off,
    Up,
    Down,
    UpDown,
    Random
};

struct ArpParamRange
{
    const char* mName;
    float mMin;
    float mMax;
    float mDefault; // normalized
    uint32_t mItems;
};

// Gate and swing arrive normalized through their controls' curves: the gate
// is 5 + 95 v^2 %, the swing 75 (1 - (1 - v)^2) %.
inline constexpr ArpParamRange kArpParamRanges[kArpParamCount] = {
    {"arp_mode", 0, 4, 0, 5},
    {"arp_rate", 0, 5, 0.6f, 6},
    {"arp_octaves", 1, 4, 0, 4},
    {"arp_gate", 5, 100, 0.68825f, 0},
    {"arp_swing", 0, 75, 0, 0},
};

inline constexpr int kArpPatternSteps = 16;
inline constexpr int kArpMaxKeys = 32;
inline constexpr int kArpRates = 6;
// Quarter notes per step of 1/4, 1/8, 1/8T, 1/16, 1/16T, 1/32.
inline constexpr double kArpRateBeats[kArpRates] = {1.0, 0.5, 1.0 / 3.0, 0.25, 1.0 / 6.0, 0.125};

class Arpeggiator
{
public:
    void SetSampleRate(double rate) noexcept
    {
        if (std::isfinite(rate) && rate > 0.0) mSampleRate = rate;
    }

    bool SetParameter(uint32_t id, float normalized) noexcept
    {
        if (id >= kArpParamCount) return false;
        // Not a number keeps the last value; the rest is held to range.
        if (std::isnan(normalized)) return true;
        mNorm[id].store(std::clamp(normalized, 0.f, 1.f), std::memory_order_relaxed);
        return true;
    }

    bool GetParameter(uint32_t id, float& normalized) const noexcept
    {
        if (id >= kArpParamCount) return false;
        normalized = mNorm[id].load(std::memory_order_relaxed);
        return true;
    }

    // One byte per step, non-zero for on; missing steps are on.
    void SetPattern(const void* data, uint32_t size) noexcept
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        uint32_t mask = 0;
        for (uint32_t step = 0; step < uint32_t(kArpPatternSteps); ++step)
            if (!bytes || step >= size || bytes[step] != 0) mask |= 1u << step;
        mPattern.store(mask, std::memory_order_relaxed);
    }

    // The first four bytes, least significant first (missing ones 0). With
    // 0 the random order runs on from phrase to phrase; with any other seed
    // each phrase starts it again from the seed, so it plays the same run.
    void SetSeed(const void* data, uint32_t size) noexcept
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        uint32_t seed = 0;
        for (uint32_t i = 0; bytes && i < 4 && i < size; ++i)
            seed |= uint32_t(bytes[i]) << (8 * i);
        mSeed.store(seed, std::memory_order_relaxed);
    }

    ArpMode Mode() const noexcept { return ArpMode(Item(kArpMode)); }
    int Octaves() const noexcept { return 1 + Item(kArpOctaves); }
    // Shares of a step.
    double Gate() const noexcept
    {
        const double v = mNorm[kArpGate].load(std::memory_order_relaxed);
        return (5.0 + 95.0 * v * v) / 100.0;
    }
    double Swing() const noexcept
    {
        const double v = 1.0 - mNorm[kArpSwing].load(std::memory_order_relaxed);
        return 0.75 * (1.0 - v * v);
    }
    double StepSamples(float tempo) const noexcept
    {
        const double bpm = std::isfinite(tempo) && tempo > 0.f ? std::clamp(double(tempo), 20.0, 999.0) : 120.0;
        return mSampleRate * 60.0 / bpm * kArpRateBeats[Item(kArpRate)];
    }

    // Turns a block's events (in offset order) into what the voices play.
    // Event is any type with an int mOffset and uint8_t mBytes[3] or more.
    // Returns the number written to out (at most capacity; the rest is lost).
    template <class Event>
    uint32_t Process(const Event* in, uint32_t count, int samples, float tempo, Event* out,
                     uint32_t capacity) noexcept
    {
        Output<Event> o{out, capacity};
        const ArpMode mode = Mode();
        mStep = StepSamples(tempo);
        if (mode != mLastMode) SwitchMode(mode, o);
        const int last = samples > 0 ? samples - 1 : 0;
        for (uint32_t i = 0; in && i < count; ++i)
        {
            const int at = std::clamp(int(in[i].mOffset), 0, last);
            Advance(at, o);
            Handle(in[i], at, o);
        }
        Advance(std::max(samples, 0), o);
        mClock += std::max(samples, 0);
        return o.mCount;
    }

    // Forgets the keys and the note without sending anything.
    void Reset() noexcept
    {
        mKeyCount = 0;
        mRunning = false;
        mSounding = -1;
        std::fill(std::begin(mPassed), std::end(mPassed), false);
    }

    int HeldKeys() const noexcept { return mKeyCount; }

    // The note the order gives at position index, for the held keys (public
    // for the tests of the orders).
    int NoteAt(uint32_t index) noexcept
    {
        const int octaves = Octaves();
        const int length = mKeyCount * octaves;
        if (length <= 0) return -1;
        int p = 0;
        switch (Mode())
        {
        case ArpMode::Down: p = length - 1 - int(index % uint32_t(length)); break;
        case ArpMode::UpDown:
            if (length > 1)
            {
                const int cycle = 2 * length - 2;
                const int q = int(index % uint32_t(cycle));
                p = q < length ? q : cycle - q;
            }
            break;
        case ArpMode::Random:
            mRandom = mRandom * 1664525u + 1013904223u;
            p = int((mRandom >> 8) % uint32_t(length));
            break;
        default: p = int(index % uint32_t(length)); break;
        }
        int note = mKeys[p % mKeyCount] + 12 * (p / mKeyCount);
        while (note > 127) note -= 12;
        return note;
    }

private:
    template <class Event>
    struct Output
    {
        Event* mList;
        uint32_t mCapacity;
        uint32_t mCount = 0;
        void Add(int offset, uint8_t status, uint8_t key, uint8_t velocity) noexcept
        {
            if (!mList || mCount >= mCapacity) return;
            Event& e = mList[mCount++];
            e = Event{};
            e.mOffset = offset;
            e.mBytes[0] = status;
            e.mBytes[1] = key;
            e.mBytes[2] = velocity;
        }
        void Pass(const Event& event, int offset) noexcept
        {
            if (!mList || mCount >= mCapacity) return;
            mList[mCount] = event;
            mList[mCount++].mOffset = offset;
        }
    };

    int Item(ArpParamId id) const noexcept
    {
        return ListItem(mNorm[id].load(std::memory_order_relaxed), int(kArpParamRanges[id].mItems));
    }

    // Off to on: the keys sounding straight stop and the steps take them
    // over; on to off: the note stops and the keys held sound straight.
    template <class Event>
    void SwitchMode(ArpMode mode, Output<Event>& o) noexcept
    {
        const bool wasOff = mLastMode == ArpMode::Off;
        mLastMode = mode;
        if (wasOff == (mode == ArpMode::Off)) return;
        if (mode == ArpMode::Off)
        {
            ReleaseNote(0, o);
            mRunning = false;
            for (int k = 0; k < mKeyCount; ++k)
            {
                o.Add(0, 0x90, uint8_t(mKeys[k]), mVelocities[k]);
                mPassed[mKeys[k]] = true;
            }
            return;
        }
        for (int key = 0; key < 128; ++key)
            if (mPassed[key])
            {
                o.Add(0, 0x80, uint8_t(key), 0);
                mPassed[key] = false;
            }
        if (mKeyCount > 0) Start(mClock);
    }

    void Start(int64_t at) noexcept
    {
        mRunning = true;
        mGridAt = double(at);
        mStepIndex = 0;
        mNoteIndex = 0;
        if (const uint32_t seed = mSeed.load(std::memory_order_relaxed); seed != 0) mRandom = seed;
    }

    double Onset(uint32_t step, double gridAt) const noexcept
    {
        return gridAt + ((step & 1u) ? Swing() * mStep : 0.0);
    }

    // The sample nearest a time.
    static int64_t SampleOf(double time) noexcept { return int64_t(std::llround(time)); }

    // Plays the releases and steps that fall before offset `until`.
    template <class Event>
    void Advance(int until, Output<Event>& o) noexcept
    {
        const int64_t end = mClock + until;
        for (;;)
        {
            const int64_t release = mSounding >= 0 ? SampleOf(mReleaseAt) : INT64_MAX;
            const int64_t step = mRunning ? SampleOf(Onset(mStepIndex, mGridAt)) : INT64_MAX;
            const int64_t next = std::min(release, step);
            if (next >= end) return;
            const int offset = int(std::max<int64_t>(next - mClock, 0));
            if (release <= step) ReleaseNote(offset, o);
            else PlayStep(offset, o);
        }
    }

    template <class Event>
    void PlayStep(int offset, Output<Event>& o) noexcept
    {
        ReleaseNote(offset, o);
        const double onset = Onset(mStepIndex, mGridAt);
        const double next = Onset(mStepIndex + 1, mGridAt + mStep);
        if ((mPattern.load(std::memory_order_relaxed) >> (mStepIndex % kArpPatternSteps)) & 1u)
        {
            const int note = NoteAt(mNoteIndex++);
            if (note >= 0)
            {
                o.Add(offset, 0x90, uint8_t(note), VelocityOf(note));
                mSounding = note;
                mReleaseAt = onset + std::max(1.0, std::min(Gate() * mStep, next - onset));
            }
        }
        ++mStepIndex;
        mGridAt += mStep;
    }

    // The velocity of the key the note comes from (the latest pressed).
    uint8_t VelocityOf(int note) const noexcept
    {
        for (int k = 0; k < mKeyCount; ++k)
            if ((note - mKeys[k]) % 12 == 0 && note >= mKeys[k]) return mVelocities[k];
        return mKeyCount > 0 ? mVelocities[0] : 100;
    }

    template <class Event>
    void ReleaseNote(int offset, Output<Event>& o) noexcept
    {
        if (mSounding < 0) return;
        o.Add(offset, 0x80, uint8_t(mSounding), 0);
        mSounding = -1;
    }

    template <class Event>
    void Handle(const Event& e, int at, Output<Event>& o) noexcept
    {
        const NoteMessage message = ReadNoteMessage(e.mBytes);
        const int key = message.mKey;
        if (message.mOn)
        {
            const bool first = mKeyCount == 0;
            AddKey(key, e.mBytes[2]);
            if (mLastMode == ArpMode::Off)
            {
                mPassed[key] = true;
                o.Pass(e, at);
            }
            else if (first && mKeyCount > 0)
                Start(mClock + at);
            return;
        }
        if (message.mOff)
        {
            RemoveKey(key);
            if (mPassed[key])
            {
                mPassed[key] = false;
                o.Pass(e, at);
            }
            if (mKeyCount == 0 && mRunning)
            {
                ReleaseNote(at, o);
                mRunning = false;
            }
            return;
        }
        if (message.mAllOff)
        {
            ReleaseNote(at, o);
            Reset();
        }
        o.Pass(e, at);
    }

    // Keys kept in ascending order; a key pressed again takes its new velocity.
    void AddKey(int key, uint8_t velocity) noexcept
    {
        int k = 0;
        while (k < mKeyCount && mKeys[k] < key) ++k;
        if (k < mKeyCount && mKeys[k] == key)
        {
            mVelocities[k] = velocity;
            return;
        }
        if (mKeyCount >= kArpMaxKeys) return;
        for (int j = mKeyCount; j > k; --j)
        {
            mKeys[j] = mKeys[j - 1];
            mVelocities[j] = mVelocities[j - 1];
        }
        mKeys[k] = key;
        mVelocities[k] = velocity;
        ++mKeyCount;
    }

    void RemoveKey(int key) noexcept
    {
        for (int k = 0; k < mKeyCount; ++k)
            if (mKeys[k] == key)
            {
                for (int j = k; j + 1 < mKeyCount; ++j)
                {
                    mKeys[j] = mKeys[j + 1];
                    mVelocities[j] = mVelocities[j + 1];
                }
                --mKeyCount;
                return;
            }
    }

    std::atomic<float> mNorm[kArpParamCount] = {kArpParamRanges[0].mDefault, kArpParamRanges[1].mDefault,
                                                kArpParamRanges[2].mDefault, kArpParamRanges[3].mDefault,
                                                kArpParamRanges[4].mDefault};
    std::atomic<uint32_t> mPattern{0xFFFFu};
    double mSampleRate = 44100.0;
    double mStep = 22050.0 * 0.25;
    ArpMode mLastMode = ArpMode::Off;
    int mKeys[kArpMaxKeys] = {};
    uint8_t mVelocities[kArpMaxKeys] = {};
    int mKeyCount = 0;
    bool mPassed[128] = {};
    bool mRunning = false;
    int64_t mClock = 0;
    double mGridAt = 0.0;
    uint32_t mStepIndex = 0;
    uint32_t mNoteIndex = 0;
    int mSounding = -1;
    double mReleaseAt = 0.0;
    uint32_t mRandom = 22222u;
    std::atomic<uint32_t> mSeed{0};
};

} // namespace Solvane::Engine
