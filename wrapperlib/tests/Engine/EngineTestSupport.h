/*
 * Stands in for the engine on one side of the host code and for the plug-in host and controller on
 * the other. A test scripts a double through its public fields, runs blocks and then reads what
 * the double recorded. Host input goes from the parameter and event lists through the host block's
 * process data, and engine results come back as audio, output lists and controller edits. The
 * interface objects are not reference counted, so whoever creates them must keep them alive for
 * the whole run. Two small signal measurements at the end judge rendered audio.
 */
#pragma once
// Doubles shared by the engine host tests: a scriptable engine processor and
// factory, host-side parameter changes and event lists, a controller double
// and a small stereo host buffer.

#include "Interfaces/IEngineHostController.h"
#include "Params/ParameterDescriptors.h"
#include "QuarvinProcessor/ProcessorInterface.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace EngineTest
{
namespace P = Quarvin::Processor;
namespace W = Quarvin::WrapperLib;
namespace Vst = Steinberg::Vst;

// Lifetime stays with the C++ owner: release never deletes, so these doubles can be locals or
// vector elements. A query for another interface fails and nulls the result pointer.
#define ENGINE_TEST_NO_REFCOUNT                                                              \
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override \
    {                                                                                        \
        *obj = nullptr;                                                                      \
        return Steinberg::kNoInterface;                                                      \
    }                                                                                        \
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }                             \
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

// What a fake engine saw in one fixed block.
struct BlockRecord
{
    // Holds parameter sets made since the last BeginBlock, in call order, with the id offset
    // already taken off.
    std::vector<P::SParameterEvent> mParams;
    std::vector<P::SMidiEvent> mMidi;
    uint32_t mLength = 0;
    bool mFeedbackGiven = false;
};

// Engine double: parameters 0..n-1 named "p<i>", output channel 0 carries a
// running sample counter (so delays can be measured), channel 1 copies input 0.
class FakeProcessor final : public P::IProcessor_V4
{
public:
    // The defaults describe a version 4 engine with four parameters, two outputs, no inputs and
    // blocks of 64 samples.
    explicit FakeProcessor(uint32_t version = 4, uint32_t params = 4, uint32_t blockSize = 64, uint32_t inputs = 0)
    {
        mEngineInfo.mParameterNumber = params;
        mEngineInfo.mOutputNumber = 2;
        mEngineInfo.mInputNumber = inputs;
        mEngineInfo.mBlockSize = blockSize;
        mEngineInfo.mInterfaceVersion = version;
        mEngineInfo.mBlockMidiOutput = 1;
        mValues.assign(params, 0.f);
        // GetInfo serves every version, but only from version 4 on is the info also written to the
        // object. It must come after the fields above are filled in.
        if (version >= 4) P::WriteInfoToObject(this, version, mEngineInfo);
        for (uint32_t i = 0; i < params; ++i) mNames.push_back("p" + std::to_string(i));
    }
    const P::SProcessorInfo* GetInfo() override { return &mEngineInfo; }
    bool Process(P::SProcessData* d) override
    {
        // Counts calls that bypass the fixed-block entry. These render sound but add nothing to
        // mBlocks.
        ++mDirectProcessCalls;
        return Render(d);
    }
    bool SetUpProcessing(const P::SProcessSetup* setup) override
    {
        mSetUpRates.push_back(setup->mSampleRate);
        return true;
    }
    bool Init(P::IProcessorHandler* h) override
    {
        mHandler = h;
        return mInitResult;
    }
    bool Terminate() override { return true; }
    bool GetParameterValue(uint32_t id, float* v) override
    {
        // An id below the offset wraps round to a huge unsigned number, so the single check below
        // refuses it too. With offset 100 and four parameters, id 102 becomes index 2, while id 99
        // becomes 4294967295 and fails.
        id -= mIdOffset;
        if (id >= mValues.size()) return false;
        *v = mValues[id];
        return true;
    }
    bool SetParameterValue(uint32_t id, float v) override
    {
        id -= mIdOffset;
        if (id >= mValues.size()) return false;
        mValues[id] = v;
        // Unlike the block record, this count is not cleared by BeginBlock, so it also shows sets
        // made between blocks.
        ++mValueSets[id];
        mCurrent.mParams.push_back({id, 0, v});
        return true;
    }
    bool GetData(uint32_t, void*, uint32_t*) override { return false; }
    bool SetData(uint32_t id, const void* data, uint32_t* size) override
    {
        // Copies by length, so zero bytes inside the data survive and the caller may free its
        // buffer afterwards. Any id is accepted, and it is stored as given, without taking off
        // mIdOffset.
        mData.emplace_back(id, std::string(static_cast<const char*>(data), *size));
        return true;
    }
    bool GetParameterInfo(uint32_t index, uint32_t* id, P::SParameterInfo* info) override
    {
        if (index >= mNames.size()) return false;
        *id = mIdOffset + index;
        std::strncpy(info->mName, mNames[index].c_str(), 255);
        info->mValuesNb = mValuesNb;
        return true;
    }
    // The object must come from new. A test's raw pointer to it dangles once the host has released
    // the engine.
    void Release() override { delete this; }
    void ProcessMidiEvent(const P::SMidiEvent* e) override { mCurrent.mMidi.push_back(*e); }
    // Starts a fresh record. Parameters and MIDI events that arrive between this call and
    // ProcessBlock belong to that block; whatever came earlier without a ProcessBlock is dropped
    // from the record, though mValues keeps its effect.
    void BeginBlock() override { mCurrent = BlockRecord{}; }
    void EndParameterChanges() override {}
    // Hands out a pointer into the test's own vector, so the vector must not change while the host
    // reads the list.
    bool GetOutputParameterValues(P::SParameterEvent** list, uint32_t* count) override
    {
        *list = mOutParams.data();
        *count = uint32_t(mOutParams.size());
        return true;
    }
    // Nothing here empties the list: the same items are reported at every call until the test
    // clears mOutData. The items point at the test's bytes, which must therefore outlive the
    // block.
    bool GetOutputDataValues(P::SDataItem** list, uint32_t* count) override
    {
        *list = mOutData.data();
        *count = uint32_t(mOutData.size());
        return true;
    }
    bool GetOutputEvents(P::SMidiEvent** list, uint32_t* count) override
    {
        *list = nullptr;
        *count = 0;
        return false;
    }
    uint32_t GetBlockSize(const P::SProcessSetup*) override { return mEngineInfo.mBlockSize; }
    // Both block entries share one path, so records look the same whichever one the host calls.
    bool ProcessBlock_V3(P::SProcessData* d) override { return ProcessBlock(d); }
    bool ProcessBlock(P::SProcessData* d) override
    {
        // Sleeping before the record is stored means a block still in progress is not yet visible
        // in mBlocks.
        if (mBlockDelay.count() > 0) std::this_thread::sleep_for(mBlockDelay);
        mCurrent.mLength = d->mBlockLength;
        mCurrent.mFeedbackGiven = d->mFeedback != nullptr;
        // Stores a copy, taken once length and feedback are filled in, so the record is complete
        // before any sound is rendered.
        mBlocks.push_back(mCurrent);
        return Render(d);
    }
    // Reports one block of delay, for example 64 samples for the default block size.
    uint32_t GetLatency() override { return mEngineInfo.mBlockSize; }

    bool Render(P::SProcessData* d)
    {
        for (uint32_t i = 0; i < d->mBlockLength; ++i)
        {
            // The counter starts at 1, so a zero in the output means silence and not the first
            // sample. Two blocks of 64 give 1 to 64 and then 65 to 128; if the host's sample 64
            // carries a 1, the path delays by 64. A float holds these whole numbers exactly up to
            // 16777216.
            if (d->mOutputNumber > 0 && d->mOutputs[0])
                d->mOutputs[0][i] = mLevel >= 0.f ? mLevel : float(mCounter + i + 1);
            // Without a usable input the channel is written with zeros, so no stale samples remain
            // in the buffer.
            if (d->mOutputNumber > 1 && d->mOutputs[1])
                d->mOutputs[1][i] = d->mInputNumber > 0 && d->mInputs && d->mInputs[0] ? d->mInputs[0][i] : 0.f;
        }
        // Advances even while mLevel overrides the output, so the count goes on from the true
        // position when the override ends.
        mCounter += d->mBlockLength;
        return true;
    }

    P::SProcessorInfo mEngineInfo;
    std::vector<std::string> mNames;
    std::vector<float> mValues;
    std::map<uint32_t, int> mValueSets; // sets of each parameter, any time
    std::vector<BlockRecord> mBlocks;
    BlockRecord mCurrent;
    std::vector<std::pair<uint32_t, std::string>> mData;
    std::vector<P::SParameterEvent> mOutParams;
    std::vector<P::SDataItem> mOutData;
    uint64_t mCounter = 0;
    float mLevel = -1.f; // when not negative, channel 0 carries this constant instead of the counter
    // Shifts the ids the host sees away from the indices, to catch code that confuses the two.
    uint32_t mIdOffset = 0;
    uint32_t mValuesNb = 0;
    int mDirectProcessCalls = 0;
    std::chrono::microseconds mBlockDelay{0}; // time each fixed block takes
    // When false, Init reports failure, but the handler has been stored by then.
    bool mInitResult = true;
    std::vector<float> mSetUpRates; // every set-up's rate, in order
};

class FakeFactory final : public P::IProcessorFactory
{
public:
    explicit FakeFactory(std::function<FakeProcessor*()> make = {}) : mMake(std::move(make))
    {
        std::strcpy(mName, "Fake Engine");
    }
    P::IProcessor* CreateProcessor() override
    {
        // Each call makes a new engine that the caller must release. The factory keeps only a
        // pointer to the latest one, which does not keep it alive.
        mLast = mMake ? mMake() : new FakeProcessor();
        return mLast;
    }
    void Release() override { delete this; }
    std::function<FakeProcessor*()> mMake;
    FakeProcessor* mLast = nullptr;
};

// One parameter's automation within a block, as pairs of sample offset and value. Points come back
// in the order given, without sorting, so a test lists them by rising offset.
class ParamQueue final : public Vst::IParamValueQueue
{
public:
    ParamQueue(Vst::ParamID id, std::vector<std::pair<int32_t, double>> points) : mId(id), mPoints(std::move(points)) {}
    Vst::ParamID PLUGIN_API getParameterId() override { return mId; }
    Steinberg::int32 PLUGIN_API getPointCount() override { return Steinberg::int32(mPoints.size()); }
    Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 i, Steinberg::int32& offset, Vst::ParamValue& v) override
    {
        if (i < 0 || size_t(i) >= mPoints.size()) return Steinberg::kResultFalse;
        offset = mPoints[i].first;
        v = mPoints[i].second;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32, Vst::ParamValue, Steinberg::int32&) override
    {
        // The points are fixed at construction; the host side can only read them.
        return Steinberg::kResultFalse;
    }
    ENGINE_TEST_NO_REFCOUNT
    Vst::ParamID mId;
    std::vector<std::pair<int32_t, double>> mPoints;
};

class ParamChanges final : public Vst::IParameterChanges
{
public:
    void Add(Vst::ParamID id, std::vector<std::pair<int32_t, double>> points) { mQueues.emplace_back(id, std::move(points)); }
    Steinberg::int32 PLUGIN_API getParameterCount() override { return Steinberg::int32(mQueues.size()); }
    // The index must be below getParameterCount. The pointer leads into the vector, so a later Add
    // may invalidate it; add every queue before the block runs.
    Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 i) override { return &mQueues[size_t(i)]; }
    Vst::IParamValueQueue* PLUGIN_API addParameterData(const Vst::ParamID&, Steinberg::int32&) override { return nullptr; }
    ENGINE_TEST_NO_REFCOUNT
    std::vector<ParamQueue> mQueues;
};

// Events are returned in the order they were added and are not sorted by offset.
class EventList final : public Vst::IEventList
{
public:
    void NoteOn(int32_t offset, int pitch, float velocity, int channel = 0)
    {
        // Zeroing first gives the fields not set below, such as the bus index, a defined value of
        // 0.
        Vst::Event e{};
        e.type = Vst::Event::kNoteOnEvent;
        e.sampleOffset = offset;
        e.noteOn.pitch = Steinberg::int16(pitch);
        e.noteOn.velocity = velocity;
        e.noteOn.channel = Steinberg::int16(channel);
        mEvents.push_back(e);
    }
    void NoteOff(int32_t offset, int pitch, int channel = 0)
    {
        Vst::Event e{};
        e.type = Vst::Event::kNoteOffEvent;
        e.sampleOffset = offset;
        e.noteOff.pitch = Steinberg::int16(pitch);
        e.noteOff.channel = Steinberg::int16(channel);
        mEvents.push_back(e);
    }
    Steinberg::int32 PLUGIN_API getEventCount() override { return Steinberg::int32(mEvents.size()); }
    Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 i, Vst::Event& e) override
    {
        if (i < 0 || size_t(i) >= mEvents.size()) return Steinberg::kResultFalse;
        e = mEvents[size_t(i)];
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API addEvent(Vst::Event& e) override
    {
        mEvents.push_back(e);
        return Steinberg::kResultOk;
    }
    ENGINE_TEST_NO_REFCOUNT
    std::vector<Vst::Event> mEvents;
};

// A stereo host block with buffers of up to 8192 samples.
struct HostBlock
{
    std::vector<float> mLeft = std::vector<float>(8192, 0.f), mRight = std::vector<float>(8192, 0.f);
    // Filled with the addresses of the two vectors' storage, so those vectors must not be resized
    // later.
    float* mChannels[2];
    Vst::AudioBusBuffers mBus{};
    Vst::ProcessContext mContext{};
    Vst::ProcessData mData{};

    // Links the members by address: mData points to mBus, mBus to mChannels, and mChannels to the
    // sample buffers. The object must stay where it was built, as a copy would still point into
    // the original.
    HostBlock()
    {
        mChannels[0] = mLeft.data();
        mChannels[1] = mRight.data();
        mBus.numChannels = 2;
        mBus.channelBuffers32 = mChannels;
        mContext.sampleRate = 48000;
        mContext.tempo = 120;
        mData.processMode = Vst::kRealtime;
        mData.symbolicSampleSize = Vst::kSample32;
        mData.numOutputs = 1;
        mData.outputs = &mBus;
        mData.processContext = &mContext;
    }
    // Call before each block. The count must not exceed the 8192 samples the buffers hold. Changes
    // and events are borrowed until the block is done, and leaving them out clears those of the
    // previous block.
    void Set(int32_t samples, Vst::IParameterChanges* changes = nullptr, Vst::IEventList* events = nullptr)
    {
        mData.numSamples = samples;
        mData.inputParameterChanges = changes;
        mData.inputEvents = events;
    }
};

// Controller double over a real descriptor proxy.
class FakeController : public W::IEngineHostController
{
public:
    const W::InstrumentParamDescProxy* GetDescriptorProxy() const override { return mProxy; }
    int32_t GetSlotDescriptorIndex(uint32_t slot) const override
    {
        return mProxy ? mProxy->GetSlotDescriptorsIndex(slot) : -1;
    }
    int32_t GetSpecialParamId(uint32_t slot, uint32_t role) const override
    {
        auto it = mSpecial.find({slot, role});
        return it == mSpecial.end() ? -1 : it->second;
    }
    bool GetParamFloat(uint32_t id, float& v) const override
    {
        auto it = mValues.find(id);
        if (it == mValues.end()) return false;
        v = it->second;
        return true;
    }
    bool GetParamValue(uint32_t id, W::ParamValue& v, bool& changed) const override
    {
        // No value is ever reported as changed, whatever a test writes to mValues between calls.
        changed = false;
        auto it = mValues.find(id);
        if (it == mValues.end()) return false;
        v = W::ParamValue(it->second);
        return true;
    }
    void PerformEngineEdit(uint32_t id, const W::ParamValue& v) override { mEdits.emplace_back(id, v); }
    void ApplyEngineReportedValues() override { ++mApplyCalls; }
    bool IsProcessing() const override { return mProcessing; }
    uint32_t GetParamItemCount(uint32_t id) const override
    {
        auto it = mItemCounts.find(id);
        return it == mItemCounts.end() ? 0 : it->second;
    }
    bool GetAssignedParam(int32_t controller, int32_t channel, int32_t& param, float& low, float& high,
                          bool& relative, int32_t& takeover) const override
    {
        auto it = mAssignments.find({controller, channel});
        // An unassigned controller leaves the output arguments untouched, so the caller may read
        // them only after true.
        if (it == mAssignments.end()) return false;
        param = it->second.mParam;
        low = it->second.mLow;
        high = it->second.mHigh;
        relative = it->second.mRelative;
        takeover = it->second.mTakeover;
        return true;
    }
    // No takeover arithmetic: the incoming value is taken as it is.
    bool ApplyTakeover(int32_t, int32_t, int32_t, int32_t mode, float& value, float incoming) override
    {
        mTakeoverModes.push_back(mode);
        // Mode 3 is the exception: value keeps what the caller passed in, yet the call still
        // succeeds. With value 0.2 and incoming 0.7, mode 3 leaves 0.2 and any other mode gives
        // 0.7.
        if (mode != 3) value = incoming;
        return true;
    }
    bool IsSlotGuiVisible(uint32_t) const override { return mGuiVisible; }
    // The middle argument is dropped, so tests can check only the id and the value.
    void SendToMidiOutput(uint32_t id, int32_t, float value) override { mMidiOutput.emplace_back(id, value); }
    bool ForwardKeyStatesToMidiOutput() const override { return mForwardKeyStates; }
    void WakeMidiOutput() override { ++mMidiOutputWakes; }

    // Borrowed, not owned. It must be set before the host code asks for descriptors, and until
    // then slots report index -1.
    W::InstrumentParamDescProxy* mProxy = nullptr;
    // The hardware controller's output: what the audio side sent it and how
    // often it was woken.
    bool mForwardKeyStates = false;
    std::vector<std::pair<uint32_t, float>> mMidiOutput;
    int mMidiOutputWakes = 0;
    // Keyed by slot and role; a missing pair reads as -1.
    std::map<std::pair<uint32_t, uint32_t>, int32_t> mSpecial;
    std::map<uint32_t, float> mValues;
    std::map<uint32_t, uint32_t> mItemCounts;
    struct Assignment
    {
        int32_t mParam = -1;
        float mLow = 0.f, mHigh = 1.f;
        bool mRelative = false;
        int32_t mTakeover = 0;
    };
    std::map<std::pair<int32_t, int32_t>, Assignment> mAssignments; // (controller, channel)
    std::vector<int32_t> mTakeoverModes;
    // Kept in order of arrival with repeats, so a test can count deliveries as well as check
    // values.
    std::vector<std::pair<uint32_t, W::ParamValue>> mEdits;
    int mApplyCalls = 0;
    bool mProcessing = false;
    bool mGuiVisible = false;
};

// Frequency of the strongest low partial, by zero crossings of a clean tone.
inline double MeasureFrequency(const float* x, size_t n, double rate)
{
    double first = -1, last = -1;
    int crossings = 0;
    for (size_t i = 1; i < n; ++i)
        if (x[i - 1] < 0.f && x[i] >= 0.f)
        {
            // Places the crossing between two samples by linear interpolation. Values of -1 at
            // sample 9 and 3 at sample 10 give 9 + 1/4 = 9.25. The divisor is positive because the
            // test above requires a rise from below zero.
            const double t = double(i - 1) + double(-x[i - 1]) / double(x[i] - x[i - 1]);
            if (first < 0) first = t;
            last = t;
            ++crossings;
        }
    // One crossing spans no full period; this also covers silence and empty input.
    if (crossings < 2) return 0.0;
    // The crossings bound one period fewer than their number. Five crossings from sample 10 to 410
    // at 48000 Hz span four periods of 100 samples, which gives 480 Hz.
    return rate * double(crossings - 1) / (last - first);
}

inline double Rms(const float* x, size_t n)
{
    double s = 0;
    for (size_t i = 0; i < n; ++i) s += double(x[i]) * x[i];
    // An empty range gives 0 instead of a division by zero. Samples 3 and 4 give the root of 25/2,
    // about 3.54.
    return n ? std::sqrt(s / double(n)) : 0.0;
}

} // namespace EngineTest
