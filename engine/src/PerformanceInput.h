#pragma once
// The performance settings both parts share, as one block of ids after the
// part's own: the arpeggiator's settings, its step pattern (data), the
// transpose, the velocity curve, the reference pitch and the arpeggiator's
// random seed (data). Ids here are local to the block.
// Audio thread: nothing here allocates, locks or throws.

#include "Arpeggiator.h"
#include "PlayInput.h"

#include <cstdint>

namespace Solvane::Engine
{

struct PerformanceInput
{
    static constexpr uint32_t kPatternId = uint32_t(kArpParamCount);
    static constexpr uint32_t kTransposeId = kPatternId + 1;
    static constexpr uint32_t kVelocityId = kTransposeId + 1;
    static constexpr uint32_t kReferencePitchId = kVelocityId + 1;
    static constexpr uint32_t kSeedId = kReferencePitchId + 1;
    static constexpr uint32_t kCount = kSeedId + 1;

    Arpeggiator mArp;
    PlayInput mPlay;

    void Reset() noexcept
    {
        mArp.Reset();
        mPlay.Reset();
    }

    // False for the pattern and the seed (data) and ids past the block.
    bool GetParameter(uint32_t id, float& value) const noexcept
    {
        if (id == kTransposeId) value = mPlay.Transpose();
        else if (id == kVelocityId) value = mPlay.VelocityCurve();
        else if (id == kReferencePitchId) value = mPlay.ReferencePitch();
        else return mArp.GetParameter(id, value);
        return true;
    }

    bool SetParameter(uint32_t id, float value) noexcept
    {
        if (id == kTransposeId) mPlay.SetTranspose(value);
        else if (id == kVelocityId) mPlay.SetVelocityCurve(value);
        else if (id == kReferencePitchId) mPlay.SetReferencePitch(value);
        else return mArp.SetParameter(id, value);
        return true;
    }

    // False for any id but the pattern's and the seed's.
    bool SetData(uint32_t id, const void* data, const uint32_t* size) noexcept
    {
        const uint32_t bytes = data && size ? *size : 0;
        if (id == kPatternId) mArp.SetPattern(data, bytes);
        else if (id == kSeedId) mArp.SetSeed(data, bytes);
        else return false;
        return true;
    }

    bool Describe(uint32_t id, const char*& name, float& min, float& max, uint32_t& items) const noexcept
    {
        if (id >= kCount) return false;
        name = "arp_pattern";
        min = 0.f;
        max = 1.f;
        items = 0;
        if (id < kPatternId)
        {
            const ArpParamRange& param = kArpParamRanges[id];
            name = param.mName;
            min = param.mMin;
            max = param.mMax;
            items = param.mItems;
        }
        else if (id == kTransposeId)
        {
            name = "play_transpose";
            min = -24.f;
            max = 24.f;
            items = uint32_t(kPlayTransposeItems);
        }
        else if (id == kVelocityId)
        {
            name = "play_velocity_curve";
            max = 3.f;
            items = uint32_t(kPlayVelocityCurves);
        }
        else if (id == kReferencePitchId)
        {
            name = "reference_pitch";
            min = kReferencePitchMin;
            max = kReferencePitchMax;
        }
        else if (id == kSeedId)
            name = "arp_seed";
        return true;
    }

    // The keys go through the transpose and velocity curve (in place, the
    // dropped ones taken out), then the arpeggiator, which writes the notes
    // to play to out and returns their number.
    template <class Event>
    uint32_t Run(Event* events, uint32_t count, int samples, float tempo, Event* out, uint32_t capacity) noexcept
    {
        uint32_t kept = 0;
        for (uint32_t i = 0; i < count; ++i)
            if (mPlay.Apply(events[i].mBytes)) events[kept++] = events[i];
        return mArp.Process(events, kept, samples, tempo, out, capacity);
    }
};

} // namespace Solvane::Engine
