#pragma once
// The part's multi-segment envelope: up to 8 points (time 0..1 of the
// envelope's length, level 0..1) joined by bent segments, with a sustain
// point that holds until the note is released or, with the loop on, a loop
// from the loop start back to it. Per voice only the play position moves;
// the shape is read from the parameters at control rate.

#include <algorithm>
#include <cmath>

namespace Solvane::Engine
{

inline constexpr int kMsegMaxPoints = 8;
inline constexpr float kMsegMaxBend = 10.f;

struct MsegShape
{
    const float* pairs = nullptr;  // time, level of each point
    const float* curves = nullptr; // 0..1 per segment, 0.5 straight
    float lastPoint = 0.f;         // index of the last point in use
    float sustain = 0.f;
    float loopStart = 0.f;
    bool loop = false;

    static int Index(float plain, int low, int high)
    {
        const float v = std::isfinite(plain) ? std::clamp(plain, float(low), float(high)) : float(low);
        return int(v);
    }
    static float Unit(float v) { return std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : 0.f; }
    int Last() const { return Index(lastPoint, 1, kMsegMaxPoints - 1); }
    // The first and the last point never sustain.
    int Sustain() const { return Last() >= 2 ? Index(sustain, 1, Last() - 1) : -1; }
    int LoopStart() const { return Sustain() > 0 ? Index(loopStart, 0, Sustain() - 1) : 0; }
    // Times never go back: each is at least its predecessor's.
    float Time(int i) const
    {
        float t = 0.f;
        for (int k = 1; k <= i; ++k) t = std::max(t, Unit(pairs[2 * k]));
        return t;
    }
    float Level(int i) const { return Unit(pairs[2 * i + 1]); }

    // The level at a position (0..1 of the length).
    float At(float position) const
    {
        const int last = Last();
        float t0 = 0.f;
        for (int i = 0; i < last; ++i)
        {
            const float t1 = Time(i + 1);
            if (position < t1)
            {
                const float y0 = Level(i), y1 = Level(i + 1);
                if (t1 <= t0) return y1;
                const float u = std::clamp((position - t0) / (t1 - t0), 0.f, 1.f);
                const float bend = Unit(curves[i]) * 2.f * kMsegMaxBend - kMsegMaxBend;
                if (std::fabs(bend) < 1e-4f) return y0 + (y1 - y0) * u;
                if (bend < 0.f) return y0 + (y1 - y0) * std::expm1(bend * u) / std::expm1(bend);
                return y1 + (y0 - y1) * std::expm1(-bend * (1.f - u)) / std::expm1(-bend);
            }
            t0 = t1;
        }
        return Level(last);
    }

    // The point that ends the segment holding a position (0 before the
    // first segment's start, never past the last point), and the share of
    // that segment already played.
    void Locate(float position, int& point, float& share) const
    {
        const int last = Last();
        float t0 = 0.f;
        for (int i = 1; i <= last; ++i)
        {
            const float t1 = Time(i);
            if (position < t1 || i == last)
            {
                point = i;
                share = t1 > t0 ? std::clamp((position - t0) / (t1 - t0), 0.f, 1.f) : 1.f;
                return;
            }
            t0 = t1;
        }
        point = 0;
        share = 0.f;
    }

    // Moves a play position on by step (a fraction of the length).
    float Advance(float position, float step, bool released) const
    {
        if (!std::isfinite(position)) position = 0.f;
        if (std::isfinite(step) && step > 0.f) position += step;
        const int s = Sustain();
        if (released || s < 0) return std::min(position, 1.f);
        const float hold = Time(s);
        if (position < hold) return position;
        if (!loop) return hold;
        const float start = Time(LoopStart());
        const float span = hold - start;
        return span > 0.f ? start + std::fmod(position - start, span) : hold;
    }
};

} // namespace Solvane::Engine
