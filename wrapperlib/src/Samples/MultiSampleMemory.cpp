/*
 * Holds decoded audio for the numbered path parameters, one slot each. The constructor fixes the
 * slots; after that a parameter change enters at UpdateViewFromModel, which finds the slot, loads
 * its file through LoadSampleData and tells that slot's listeners. Listeners, samples, paths and
 * parameter ids are parallel vectors under one slot index, which starts at 0 while the names start
 * at 1.
 */
#include "Samples/MultiSampleMemory.h"

#include "Samples/SampleFile.h"

#include "CException.h"

#include <algorithm>
#include <exception>

namespace Quarvin::JuceQuarvinLib
{

MultiSampleMemory::MultiSampleMemory(const std::string& title, Binding binding, int64_t memoryIndex,
                                     uint64_t maxDurationMs)
    : mTitle(title), mBinding(std::move(binding)), mMemoryIndex(memoryIndex), mMaxDurationMs(maxDurationMs)
{
    // "sample-path-" + k, k from 1 on, in binding order.
    uint64_t k = 1;
    // One pass, and k moves on only at a match, so order counts: "sample-path-2" followed by
    // "sample-path-1" gives a single slot, the one for "sample-path-1".
    for (const auto& [name, id] : mBinding.mParameters)
    {
        if (name != "sample-path-" + std::to_string(k))
            continue;
        // A binding without mIsData is refused like a parameter that is not data.
        if (!mBinding.mIsData || !mBinding.mIsData(id))
            THROW_CEXCEPTION("MultiSampleMemory : sample path parameters should all be data.");
        mPathParams.push_back(id);
        ++k;
    }
    mSlotCount = mPathParams.size();
    mListeners.resize(mSlotCount);
    mSamples.resize(mSlotCount);
    mPaths.resize(mSlotCount);
}

MultiSampleMemory::~MultiSampleMemory()
{
    // Each listener still sees mMemory during its callback. One added for all slots is in each set
    // and hears this once per slot. The loop walks the live sets, so the callback must neither
    // remove nor destroy a listener.
    for (auto& listeners : mListeners)
        for (Listener* listener : listeners)
        {
            listener->OnMemoryDeleted();
            listener->mMemory = nullptr;
        }
}

void MultiSampleMemory::AddListener(Listener* listener, uint64_t slot)
{
    if (slot == kAllSlots)
        for (auto& listeners : mListeners)
            listeners.insert(listener);
    else if (slot < mSlotCount)
        mListeners[slot].insert(listener);
}

void MultiSampleMemory::RemoveListener(Listener* listener, uint64_t slot)
{
    if (slot == kAllSlots)
        for (auto& listeners : mListeners)
            listeners.erase(listener);
    else if (slot < mSlotCount)
        mListeners[slot].erase(listener);
}

void MultiSampleMemory::Tell(uint64_t slot)
{
    // Iterating over a copy lets a callback add or remove listeners. One removed during the round
    // is still called, so it must live until the round ends.
    const std::set<Listener*> listeners = mListeners[slot];
    for (Listener* listener : listeners)
        if (listener->mSlotIndex == slot || listener->mSlotIndex == kAllSlots)
            listener->OnSampleChanged(slot);
}

void MultiSampleMemory::UpdateViewFromModel(int32_t paramId)
{
    const auto it = std::find(mPathParams.begin(), mPathParams.end(), paramId);
    if (it == mPathParams.end())
        return;
    const auto slot = static_cast<uint64_t>(it - mPathParams.begin());
    const std::string path = mBinding.mValueText ? mBinding.mValueText(paramId) : std::string();
    if (path.empty())
    {
        // Empty to empty is no change, so nobody is told.
        if (mPaths[slot].empty())
            return;
        mPaths[slot].clear();
        mSamples[slot] = Sample();
        Tell(slot);
        return;
    }
    // Stored before loading, so that after a failed load an empty path still counts as a change
    // and clears the slot.
    mPaths[slot] = path;
    std::string error;
    if (LoadSampleData(path, mSamples[slot], error, slot))
        Tell(slot);
    else if (!error.empty() && mBinding.mShowMessage)
        mBinding.mShowMessage("Error", error);
}

// Writes sample only once all checks have passed, so a false return leaves it as it was. A file
// that does not open or has no frames returns false with no error text, and the user sees no
// message.
bool MultiSampleMemory::LoadSampleData(const std::string& path, Sample& sample, std::string& error, uint64_t /*slot*/)
{
    try
    {
        WrapperLib::SampleFile file;
        if (!file.Open(path) || file.GetInfo().frames <= 0)
            return false;
        std::vector<float> first;
        std::vector<float> second;
        WrapperLib::ReadSampleFrames(file, first, second, mMaxDurationMs);
        const float rate = static_cast<float>(file.GetInfo().samplerate);
        // Milliseconds: 22050 frames at 44100 Hz are 22050 / 44.1 = 500. A rate of 0 gives 0 and
        // fails the minimum below.
        const double duration = rate > 0.f ? double(first.size()) / (0.001 * double(rate)) : 0.0;
        if (duration < double(mMinDurationMs))
        {
            error = path + " length is less than " + std::to_string(mMinDurationMs) + "ms.";
            return false;
        }
        const int32_t channels = file.GetInfo().channels;
        const uint64_t frames = first.size();
        if (channels == 2)
            sample = Sample{2, rate, frames, std::move(first), std::move(second)};
        else
            sample = Sample{1, rate, frames, std::move(first), {}};
        return true;
    }
    catch (const std::exception& e)
    {
        error = "The following error occured when trying to load the sample " + path + ": " + e.what();
    }
    catch (...)
    {
        error = "An unknown error occured when trying to load the sample " + path +
                ". It is possible that you are trying to load a file too heavy for your system.";
    }
    return false;
}

} // namespace Quarvin::JuceQuarvinLib
