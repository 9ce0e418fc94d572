#pragma once
// The performance settings both parts share that change the keys before the
// part plays them: a transpose (-24..24 semitones) and a velocity curve
// (Soft, Linear, Hard; Custom leaves the velocity to the part's own curve),
// and the reference pitch the part tunes its notes to (A4 at 415..466 Hz).
// A note-off goes to the note its note-on played, whatever the transpose
// became in between; a note moved past 0..127 is not played.
// Audio thread: nothing here allocates, locks or throws.

#include "ListItem.h"
#include "NoteMessage.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

namespace Solvane::Engine
{

inline constexpr int kPlayTransposeItems = 49;
inline constexpr int kPlayVelocityCurves = 4;
inline constexpr float kReferencePitchMin = 415.f;
inline constexpr float kReferencePitchMax = 466.f;
inline constexpr float kReferencePitchDefault = 440.f;

enum class PlayVelocityCurve : int
{
    Soft,
    Linear,
    Hard,
    Custom
};

class PlayInput
{
public:
    PlayInput() noexcept { Reset(); }

    // Not a number keeps the last value; the rest is held to range.
    void SetTranspose(float normalized) noexcept
    {
        if (!std::isnan(normalized)) mTranspose.store(std::clamp(normalized, 0.f, 1.f), std::memory_order_relaxed);
    }
    void SetVelocityCurve(float normalized) noexcept
    {
        if (!std::isnan(normalized)) mCurve.store(std::clamp(normalized, 0.f, 1.f), std::memory_order_relaxed);
    }
    void SetReferencePitch(float normalized) noexcept
    {
        if (!std::isnan(normalized)) mReference.store(std::clamp(normalized, 0.f, 1.f), std::memory_order_relaxed);
    }
    float Transpose() const noexcept { return mTranspose.load(std::memory_order_relaxed); }
    float ReferencePitch() const noexcept { return mReference.load(std::memory_order_relaxed); }
    // The frequency of A4 (MIDI note 69).
    float ReferenceHz() const noexcept
    {
        return kReferencePitchMin + ReferencePitch() * (kReferencePitchMax - kReferencePitchMin);
    }
    float VelocityCurve() const noexcept { return mCurve.load(std::memory_order_relaxed); }

    int Semitones() const noexcept
    {
        return ListItem(Transpose(), kPlayTransposeItems) - (kPlayTransposeItems - 1) / 2;
    }
    PlayVelocityCurve Curve() const noexcept
    {
        return PlayVelocityCurve(ListItem(VelocityCurve(), kPlayVelocityCurves));
    }

    // Changes one event in place; false when it is not to be played.
    bool Apply(uint8_t* bytes) noexcept
    {
        const NoteMessage message = ReadNoteMessage(bytes);
        const int key = message.mKey;
        if (message.mOn)
        {
            const int note = key + Semitones();
            if (note < 0 || note > 127)
            {
                mPlayed[key] = -1;
                return false;
            }
            mPlayed[key] = int8_t(note);
            bytes[1] = uint8_t(note);
            bytes[2] = ShapeVelocity(bytes[2]);
            return true;
        }
        if (message.mOff)
        {
            const int note = mPlayed[key];
            mPlayed[key] = -1;
            if (note < 0) return false;
            bytes[1] = uint8_t(note);
            return true;
        }
        return true;
    }

    uint8_t ShapeVelocity(uint8_t velocity) const noexcept
    {
        const double v = std::clamp(double(velocity), 1.0, 127.0) / 127.0;
        double shaped = v;
        switch (Curve())
        {
        case PlayVelocityCurve::Soft: shaped = std::sqrt(v); break;
        case PlayVelocityCurve::Hard: shaped = v * v; break;
        default: break;
        }
        return uint8_t(std::clamp(std::lround(shaped * 127.0), 1L, 127L));
    }

    void Reset() noexcept
    {
        for (int8_t& note : mPlayed) note = -1;
    }

private:
    std::atomic<float> mTranspose{0.5f};
    std::atomic<float> mCurve{1.f / 3.f};
    std::atomic<float> mReference{(kReferencePitchDefault - kReferencePitchMin) /
                                  (kReferencePitchMax - kReferencePitchMin)};
    int8_t mPlayed[128];
};

} // namespace Solvane::Engine
