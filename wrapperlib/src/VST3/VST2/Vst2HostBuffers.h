#pragma once
// Host-side VST3 containers of fixed capacity for the VST 2.4 adapter: all
// memory is taken at construction, nothing allocates on the audio thread.
// Points and events live on fresh pages: an instance pays resident memory
// only for what its blocks use.

#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include "QuarvinProcessor/ParamValueTransfer.h"
#include "QuarvinProcessor/ZeroPagedArray.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

namespace Quarvin::WrapperLib::Vst2
{
using WrapperLib::ParamValueTransfer;

// One parameter's points within a block.
class HostParamValueQueue final : public Steinberg::Vst::IParamValueQueue
{
public:
    static constexpr Steinberg::int32 kMaxPoints = 64;

    // Room for kMaxPoints points, owned by the changes list.
    void SetStorage(Steinberg::int32* offsets, Steinberg::Vst::ParamValue* values);
    void Reset(Steinberg::Vst::ParamID id);

    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return mId; }
    Steinberg::int32 PLUGIN_API getPointCount() override { return mCount; }
    Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                           Steinberg::Vst::ParamValue& value) override;
    Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value,
                                           Steinberg::int32& index) override;

    // Owned by the changes list; reference counting is a no-op.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    Steinberg::Vst::ParamID mId = 0;
    Steinberg::int32 mCount = 0;
    Steinberg::int32* mOffsets = nullptr;
    Steinberg::Vst::ParamValue* mValues = nullptr;
};

class HostParameterChanges final : public Steinberg::Vst::IParameterChanges
{
public:
    explicit HostParameterChanges(Steinberg::int32 maxParameters = 1024);

    void Clear() { mCount = 0; }
    // Adds a point at the given offset, or replaces the value when the last
    // point of that parameter has the same offset.
    bool Add(Steinberg::Vst::ParamID id, Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value);

    Steinberg::int32 PLUGIN_API getParameterCount() override { return mCount; }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID& id,
                                                                  Steinberg::int32& index) override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    ZeroPagedArray<Steinberg::int32> mOffsets;
    ZeroPagedArray<Steinberg::Vst::ParamValue> mValues;
    // Room for every queue is reserved at construction; a queue is made the
    // first time a block needs that many (no allocation, no page touched
    // before). Points and queues are not made resident at set-up: all of
    // them would map 0.8 MB per instance, while a block touches only the
    // pages of the parameters that really change, once each.
    std::vector<HostParamValueQueue> mQueues;
    std::size_t MaxQueues() const { return mOffsets.size() / HostParamValueQueue::kMaxPoints; }
    Steinberg::int32 mCount = 0;
};

class HostEventList final : public Steinberg::Vst::IEventList
{
public:
    explicit HostEventList(Steinberg::int32 capacity = 2048);

    void Clear() { mCount = 0; }
    // Off the audio thread, while no block runs: every event's page resident.
    void MakeResident() noexcept { mEvents.TouchPages(); }

    Steinberg::int32 Count() const { return mCount; }
    Steinberg::int32 Capacity() const { return static_cast<Steinberg::int32>(mEvents.size()); }
    const Steinberg::Vst::Event& At(Steinberg::int32 index) const { return mEvents[static_cast<std::size_t>(index)]; }

    Steinberg::int32 PLUGIN_API getEventCount() override { return mCount; }
    Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 index, Steinberg::Vst::Event& e) override;
    Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event& e) override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    ZeroPagedArray<Steinberg::Vst::Event> mEvents;
    Steinberg::int32 mCount = 0;
};

// The events of one sub-block of a host block, read in place from the host
// block's list: offsets outside the host block go to its first or last
// sample, then into the sub-block; the last sub-block also takes the events
// after it. Only the picked indices are kept (a copy of the events would be
// another 24 resident pages per instance).
class HostBlockEvents final : public Steinberg::Vst::IEventList
{
public:
    explicit HostBlockEvents(const HostEventList& source);

    void Select(Steinberg::int32 start, Steinberg::int32 frames, Steinberg::int32 totalFrames);
    // Off the audio thread, while no block runs.
    void MakeResident() noexcept { mPicked.TouchPages(); }

    Steinberg::int32 PLUGIN_API getEventCount() override { return mCount; }
    Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 index, Steinberg::Vst::Event& e) override;
    // A processor adds nothing to its input.
    Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event&) override { return Steinberg::kResultFalse; }

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    const HostEventList& mSource;
    ZeroPagedArray<Steinberg::int32> mPicked;
    Steinberg::int32 mCount = 0;
    Steinberg::int32 mStart = 0;
    Steinberg::int32 mFrames = 1;
    Steinberg::int32 mTotalFrames = 1;
    // One sub-block: every event in its order, no index needed.
    bool mEvery = true;
};
} // namespace Quarvin::WrapperLib::Vst2
