#pragma once
// The part's key zone: only keys from its first to its last note sound in
// the part; over the fade-in width at the bottom of the zone and the
// fade-out width at its top the velocity rises (or falls) in steps towards
// the zone's outer key; and the root note is the key that plays middle C
// (60), the others following it. Notes arrive as normalized values of
// note / 127 and read as trunc(v x 128) within 0..127.
// Audio thread: nothing here allocates, locks or throws.

#include "NoteMessage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Solvane::Engine
{

// Parameters of the key zone, listed after the note grid's.
enum KeyZoneParamId : uint32_t
{
    kZoneFirst,
    kZoneLast,
    kZoneRoot,
    kZoneFadeLow,
    kZoneFadeHigh,
    kZoneParamCount
};

struct KeyZoneParamRange
{
    const char* mName;
    float mMin;
    float mMax;
    float mDefault; // normalized
    uint32_t mItems;
};

inline constexpr KeyZoneParamRange kKeyZoneParamRanges[kZoneParamCount] = {
    {"key_first", 0, 127, 0, 0},
    {"key_last", 0, 127, 1, 0},
    {"key_root", 0, 127, 60.f / 127.f, 0},
    {"key_fade_low", 0, 127, 0, 0},
    {"key_fade_high", 0, 127, 0, 0},
};

class KeyZone
{
public:
    KeyZone()
    {
        for (uint32_t i = 0; i < kZoneParamCount; ++i) mNorm[i] = kKeyZoneParamRanges[i].mDefault;
        for (int& played : mPlayed) played = -1;
    }

    bool SetParameter(uint32_t id, float normalized) noexcept
    {
        if (id >= kZoneParamCount || !std::isfinite(normalized)) return false;
        mNorm[id] = std::clamp(normalized, 0.f, 1.f);
        return true;
    }

    bool GetParameter(uint32_t id, float& normalized) const noexcept
    {
        if (id >= kZoneParamCount) return false;
        normalized = mNorm[id];
        return true;
    }

    static int NoteOf(float normalized) noexcept
    {
        return std::clamp(int(normalized * 128.f), 0, 127);
    }
    int First() const noexcept { return NoteOf(mNorm[kZoneFirst]); }
    int Last() const noexcept { return NoteOf(mNorm[kZoneLast]); }

    // The velocity scale of a key: 0 outside the zone, (steps in + 1) /
    // (width + 1) inside a fade, else 1.
    float Gain(int key) const noexcept
    {
        const int first = First(), last = Last();
        if (key < first || key > last) return 0.f;
        float gain = 1.f;
        const int low = NoteOf(mNorm[kZoneFadeLow]);
        const int high = NoteOf(mNorm[kZoneFadeHigh]);
        if (low > 0 && key < first + low) gain = std::min(gain, float(key - first + 1) / float(low + 1));
        if (high > 0 && key > last - high) gain = std::min(gain, float(last - key + 1) / float(high + 1));
        return gain;
    }

    // Rewrites a note event for the part; false when the part does not
    // play it. A note-off goes to the key its note-on played, whatever the
    // zone has become since.
    bool Apply(uint8_t bytes[3]) noexcept
    {
        const NoteMessage message = ReadNoteMessage(bytes);
        if (!message.mOn && !message.mOff) return true;
        const int key = message.mKey;
        if (message.mOn)
        {
            const float gain = Gain(key);
            if (gain <= 0.f) return false;
            const int played = std::clamp(key + 60 - NoteOf(mNorm[kZoneRoot]), 0, 127);
            bytes[1] = uint8_t(played);
            bytes[2] = uint8_t(std::clamp(int(std::lround(float(bytes[2]) * gain)), 1, 127));
            mPlayed[key] = played;
            return true;
        }
        if (mPlayed[key] < 0) return false;
        bytes[1] = uint8_t(mPlayed[key]);
        mPlayed[key] = -1;
        return true;
    }

    void Forget() noexcept
    {
        for (int& played : mPlayed) played = -1;
    }

private:
    float mNorm[kZoneParamCount];
    int mPlayed[128];
};

} // namespace Solvane::Engine
