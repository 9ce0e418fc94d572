/*
 * Holds one host block's parameter points and events in storage taken at construction, behind the
 * VST3 interfaces a processor reads. Adding a value finds or opens the parameter's queue, and the
 * queue writes into its own slice of two arrays shared by the whole changes list. Clearing just
 * resets a count, so queues and their slices are used again in the next block. Sub-block events
 * are a view on the host block's list, so that list must stay unchanged while a selection is being
 * read.
 */
#include "VST3/VST2/Vst2HostBuffers.h"

#include <algorithm>

namespace Quarvin::WrapperLib::Vst2
{
using namespace Steinberg;
using namespace Steinberg::Vst;
using ParamValue = Steinberg::Vst::ParamValue;
using ParamID = Steinberg::Vst::ParamID;

namespace
{
// Answers for the object's own interface and FUnknown, and nulls the result for anything else. No
// reference is added, because the owners of these objects decide how long they live.
template <typename Interface>
tresult QueryOwnInterface(Interface* self, const TUID iid, void** obj)
{
    if (FUnknownPrivate::iidEqual(iid, Interface::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid))
    {
        *obj = self;
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}
} // namespace

void HostParamValueQueue::SetStorage(int32* offsets, ParamValue* values)
{
    mOffsets = offsets;
    mValues = values;
}

void HostParamValueQueue::Reset(ParamID id)
{
    mId = id;
    mCount = 0;
}

tresult PLUGIN_API HostParamValueQueue::getPoint(int32 index, int32& sampleOffset, ParamValue& value)
{
    if (index < 0 || index >= mCount)
        return kInvalidArgument;
    sampleOffset = mOffsets[index];
    value = mValues[index];
    return kResultOk;
}

tresult PLUGIN_API HostParamValueQueue::addPoint(int32 sampleOffset, ParamValue value, int32& index)
{
    // Points stay ordered by offset; a point at an existing offset replaces it.
    int32 position = mCount;
    // The search runs from the back, so points arriving in time order cost one comparison. With
    // offsets 0, 32, 64 and a new 32, position stops at 2 and entry 1 is replaced.
    while (position > 0 && mOffsets[position - 1] > sampleOffset)
        --position;
    if (position > 0 && mOffsets[position - 1] == sampleOffset)
    {
        mValues[position - 1] = value;
        index = position - 1;
        return kResultOk;
    }
    if (mCount >= kMaxPoints)
    {
        // Full: keep the latest value on the last point.
        mValues[mCount - 1] = value;
        index = mCount - 1;
        return kResultOk;
    }
    // Shifts from the end downwards, so no entry is overwritten before it has been moved.
    for (int32 i = mCount; i > position; --i)
    {
        mOffsets[i] = mOffsets[i - 1];
        mValues[i] = mValues[i - 1];
    }
    mOffsets[position] = sampleOffset;
    mValues[position] = value;
    ++mCount;
    index = position;
    return kResultOk;
}

tresult PLUGIN_API HostParamValueQueue::queryInterface(const TUID iid, void** obj)
{
    return QueryOwnInterface<IParamValueQueue>(this, iid, obj);
}

// The default of 1024 parameters gives 1024 * 64 = 65536 points. A negative maximum counts as
// zero, and then no queue can be added. mValues takes its size from mOffsets, which must therefore
// stay declared first.
HostParameterChanges::HostParameterChanges(int32 maxParameters)
    : mOffsets(static_cast<std::size_t>(std::max<int32>(maxParameters, 0)) * HostParamValueQueue::kMaxPoints),
      mValues(mOffsets.size())
{
    mQueues.reserve(MaxQueues());
}

bool HostParameterChanges::Add(ParamID id, int32 sampleOffset, ParamValue value)
{
    int32 index = 0;
    IParamValueQueue* queue = addParameterData(id, index);
    if (queue == nullptr)
        return false;
    int32 pointIndex = 0;
    return queue->addPoint(sampleOffset, value, pointIndex) == kResultOk;
}

IParamValueQueue* PLUGIN_API HostParameterChanges::getParameterData(int32 index)
{
    if (index < 0 || index >= mCount)
        return nullptr;
    return &mQueues[static_cast<std::size_t>(index)];
}

// Returns the parameter's existing queue if the block already has one, otherwise the next free
// slot, or null when the slots are used up.
IParamValueQueue* PLUGIN_API HostParameterChanges::addParameterData(const ParamID& id, int32& index)
{
    for (int32 i = 0; i < mCount; ++i)
    {
        if (mQueues[static_cast<std::size_t>(i)].getParameterId() == id)
        {
            index = i;
            return &mQueues[static_cast<std::size_t>(i)];
        }
    }
    const auto next = static_cast<std::size_t>(mCount);
    if (next >= MaxQueues())
        return nullptr;
    if (next == mQueues.size())
    {
        // Within the reserved capacity: never reallocates.
        mQueues.emplace_back();
        // Slot n owns points n * 64 to n * 64 + 63, so slot 2 gets 128 to 191. The slice stays
        // with the slot after Clear, and just the id and count are reset.
        mQueues.back().SetStorage(&mOffsets[next * HostParamValueQueue::kMaxPoints],
                                  &mValues[next * HostParamValueQueue::kMaxPoints]);
    }
    index = mCount++;
    HostParamValueQueue& queue = mQueues[next];
    queue.Reset(id);
    return &queue;
}

tresult PLUGIN_API HostParameterChanges::queryInterface(const TUID iid, void** obj)
{
    return QueryOwnInterface<IParameterChanges>(this, iid, obj);
}

HostEventList::HostEventList(int32 capacity) : mEvents(static_cast<std::size_t>(capacity))
{
}

tresult PLUGIN_API HostEventList::getEvent(int32 index, Event& e)
{
    if (index < 0 || index >= mCount)
        return kInvalidArgument;
    e = mEvents[static_cast<std::size_t>(index)];
    return kResultOk;
}

// A full list refuses the event and stays as it was, since growing would allocate.
tresult PLUGIN_API HostEventList::addEvent(Event& e)
{
    if (static_cast<std::size_t>(mCount) >= mEvents.size())
        return kOutOfMemory;
    mEvents[static_cast<std::size_t>(mCount++)] = e;
    return kResultOk;
}

tresult PLUGIN_API HostEventList::queryInterface(const TUID iid, void** obj)
{
    return QueryOwnInterface<IEventList>(this, iid, obj);
}

HostBlockEvents::HostBlockEvents(const HostEventList& source)
    : mSource(source), mPicked(static_cast<std::size_t>(source.Capacity()))
{
}

void HostBlockEvents::Select(int32 start, int32 frames, int32 totalFrames)
{
    mStart = start;
    mFrames = std::max<int32>(frames, 1);
    mTotalFrames = std::max<int32>(totalFrames, 1);
    const bool lastBlock = start + frames >= totalFrames;
    mEvery = start <= 0 && lastBlock;
    if (mEvery)
    {
        mCount = mSource.Count();
        return;
    }
    mCount = 0;
    for (int32 i = 0; i < mSource.Count() && static_cast<std::size_t>(mCount) < mPicked.size(); ++i)
    {
        // With 1000 frames cut at 512, an event at 1200 is clamped to 999 and picked by the second
        // sub-block, which starts at 512.
        const int32 offset = std::clamp<int32>(mSource.At(i).sampleOffset, 0, mTotalFrames - 1);
        if (offset < start || (offset >= start + frames && !lastBlock))
            continue;
        mPicked[static_cast<std::size_t>(mCount++)] = i;
    }
}

tresult PLUGIN_API HostBlockEvents::getEvent(int32 index, Event& e)
{
    if (index < 0 || index >= mCount)
        return kInvalidArgument;
    e = mSource.At(mEvery ? index : mPicked[static_cast<std::size_t>(index)]);
    const int32 offset = std::clamp<int32>(e.sampleOffset, 0, mTotalFrames - 1);
    // Makes the offset relative to the sub-block: 999 - 512 = 487, the last of its 488 samples.
    e.sampleOffset = std::min(offset - mStart, mFrames - 1);
    return kResultOk;
}

tresult PLUGIN_API HostBlockEvents::queryInterface(const TUID iid, void** obj)
{
    return QueryOwnInterface<IEventList>(this, iid, obj);
}
} // namespace Quarvin::WrapperLib::Vst2
