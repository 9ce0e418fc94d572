#pragma once
// The one object through which values, data blocks and MIDI travel between
// the message thread, the audio thread and the engines: the stores behind
// the engines' input lists, the lock-free queues both ways, the output
// message arena and the display streams. Its timer drains the engines'
// output on the message thread at most every 20 ms, and only once something
// was queued for it (an on-demand MessageThreadTimer: an idle instance
// wakes nothing).

#include "Interfaces/FeedbackStreamTable.h"
#include "Interfaces/SpinLockedFloatBuffer.h"
#include "Params/ParamValue.h"
#include "QuarvinProcessor/PlugInHandler.h"
#include "QuarvinProcessor/ProcessorInterface.h"
#include "QuarvinProcessor/SpscQueue.h"
#include "QuarvinProcessor/ZeroPagedArray.h"
#include "VST3/MessageThread.h"

#include <juce_events/juce_events.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstevents.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Quarvin::WrapperLib
{

class IEngineHostController;
class PlugInsManager;
class PlugInHandler;
struct ParamDescriptor;

struct SOutputMessage
{
    uint32_t mParamId = 0;
    bool mInArena = false;
    uint64_t mSize = 0;
    void* mData = nullptr;
};

struct SMessageArena
{
    static constexpr uint64_t kSize = 40961;
    static constexpr uint64_t kLastStart = 32768;
    static constexpr uint64_t kMaxMessage = 8192;
    static constexpr size_t kZeroPageBytes = ZeroPages::BytesFor<uint8_t>(kSize);
    explicit SMessageArena(ZeroPages& pages) : mBytes(pages, kSize) {}
    // Resident only where messages have been written.
    ZeroPagedArray<uint8_t> mBytes;
    std::atomic<uint64_t> mRead{0};
    uint64_t mWrite = 0;
};

struct SProcessQueues
{
    static constexpr uint32_t kIndexes = 4;
    static constexpr uint32_t kParamStore = 16384;
    static constexpr uint32_t kDataStore = 4096;
    static constexpr uint32_t kMidiStore = 1024;
    static constexpr uint32_t kOutMidiStore = 256;

    struct PerIndex
    {
        using MessageInputQueue = SpscQueue<Processor::SDataItem, 4096>;
        using ParamInputQueue = SpscQueue<Processor::SParameterEvent, 16384>;
        using DeferredParamQueue = SpscQueue<Processor::SParameterEvent, 1792>;
        using MidiQueue = SpscQueue<Processor::SMidiEvent, 1024>;
        using MessageOutputQueue = SpscQueue<SOutputMessage, 512>;
        using ParamOutputQueue = SpscQueue<Processor::SParameterEvent, 512>;
        using RetiredDataQueue = SpscQueue<Processor::SDataItem, 4096>;
        // What the members below take of the pages they are made from.
        static constexpr size_t kZeroPageBytes =
            ZeroPages::BytesFor<Processor::SParameterEvent>(kParamStore) +
            ZeroPages::BytesFor<Processor::SDataItem>(kDataStore) +
            ZeroPages::BytesFor<Processor::SMidiEvent>(kMidiStore) +
            ZeroPages::BytesFor<Processor::SMidiEvent>(kOutMidiStore) + MessageInputQueue::kZeroPageBytes +
            ParamInputQueue::kZeroPageBytes + DeferredParamQueue::kZeroPageBytes + 2 * MidiQueue::kZeroPageBytes +
            MessageOutputQueue::kZeroPageBytes + SMessageArena::kZeroPageBytes + ParamOutputQueue::kZeroPageBytes +
            RetiredDataQueue::kZeroPageBytes;

        PerIndex(ZeroPages& pages)
            : mParamEventStore(pages, kParamStore), mDataItemStore(pages, kDataStore),
              mMidiEventStore(pages, kMidiStore), mOutMidiEventStore(pages, kOutMidiStore),
              mMessageInputQueue(pages), mParamInputQueue(pages), mDeferredParamQueue(pages),
              mMidiInputQueue(pages), mDeferredMidiQueue(pages), mMessageOutputQueue(pages), mMessageArena(pages),
              mParamOutputQueue(pages), mRetiredDataQueue(pages)
        {
        }

        // A block's lists, filled from the start: memory only for what a
        // block has held.
        ZeroPagedArray<Processor::SParameterEvent> mParamEventStore;
        ZeroPagedArray<Processor::SDataItem> mDataItemStore;
        ZeroPagedArray<Processor::SMidiEvent> mMidiEventStore;
        ZeroPagedArray<Processor::SMidiEvent> mOutMidiEventStore;
        MessageInputQueue mMessageInputQueue;
        ParamInputQueue mParamInputQueue;
        DeferredParamQueue mDeferredParamQueue;
        MidiQueue mMidiInputQueue;
        MidiQueue mDeferredMidiQueue;
        MessageOutputQueue mMessageOutputQueue;
        SMessageArena mMessageArena;
        ParamOutputQueue mParamOutputQueue;
        RetiredDataQueue mRetiredDataQueue;
        FeedbackStreamTable mFeedbackStreams;
    };
    // Every index's zero-paged stores and rings on one mapping (declared
    // first: it outlives them).
    ZeroPages mPages{kIndexes * PerIndex::kZeroPageBytes};
    PerIndex mIndex[kIndexes]{{mPages}, {mPages}, {mPages}, {mPages}};

    SProcessQueues();
};

class ProcessDataManager
{
public:
    static constexpr uint32_t kMaxLinkDepth = 8;
    static constexpr uint32_t kMaxOutputItems = 256;

    ProcessDataManager();
    virtual ~ProcessDataManager();
    ProcessDataManager(const ProcessDataManager&) = delete;
    ProcessDataManager& operator=(const ProcessDataManager&) = delete;

    // The drain, message thread.
    void timerCallback();
    virtual uint32_t GetSpecialParamStep(int32_t& step, uint32_t role, bool centred);

    void SetUp(IEngineHostController* controller);
    // Ends the message-thread drain; waits for a drain that is running.
    void StopDrain() { mDrainTimer.Stop(); }
    // Any thread, the audio thread included: the drain runs soon (within
    // kDrainPeriodMs of its last run).
    void RequestDrain() noexcept { mDrainTimer.Poke(); }
    bool IsDrainRequested() const noexcept { return mDrainTimer.IsPoked(); }
    static constexpr int kDrainPeriodMs = 20;
    bool IsSetUp() const { return mIsSetUp.load(); }
    void SetPlugInsManager(PlugInsManager* manager) { mManager = manager; }

    void ClearSlotQueues(uint32_t index, bool clearMidi);
    void InitSlotValueCache(uint32_t slot);
    void SetCachedValue(uint32_t id, float value);
    float GetCachedValue(uint32_t id) const;
    const uint8_t* GetHeldNotes(uint32_t index, int32_t& count) const;

    // Audio thread.
    void AddParameterPacketOnOutputQueue(uint32_t index, const Processor::SParameterEvent& packet);
    bool ArenaAllocate(uint32_t index, uint64_t size, uint8_t*& block);
    // The engine gets feedback buffers only while a display reads one of
    // the slot's streams.
    // An instrument's usual host, no input bus and one or two output
    // channels, is set up inline; any other layout in SetUpAudioBuses.
    [[gnu::always_inline]] void SetUpAudio(const Steinberg::Vst::ProcessData& host, Processor::SProcessData& d,
                                           const PlugInHandler* handler, uint32_t slot)
    {
        const uint32_t outs = host.numOutputs > 0 && host.outputs ? uint32_t(host.outputs[0].numChannels) : 0;
        if ((host.numInputs > 0 && host.inputs) || (outs != 1 && outs != 2))
        {
            SetUpAudioBuses(host, d, handler, slot);
            return;
        }
        d.mBlockLength = uint32_t(std::max(host.numSamples, 0));
        d.mOutputNumber = outs;
        d.mFeedbackNumber = handler ? handler->GetInfo()->mFeedbackNumber : 0;
        d.mInputNumber = 0;
        d.mInputs = nullptr;
        if (d.mOutputs)
        {
            float* const* to = host.outputs[0].channelBuffers32;
            d.mOutputs[0] = to ? to[0] : nullptr;
            if (outs == 2) d.mOutputs[1] = to ? to[1] : nullptr;
        }
        d.mSideChain = nullptr;
        d.mSideChainNumber = 0;
        SetUpFeedback(d, handler, slot);
    }
    void SetUpAudioBuses(const Steinberg::Vst::ProcessData& host, Processor::SProcessData& d,
                         const PlugInHandler* handler, uint32_t slot);
    bool ProcessMidiEventInSlots(uint32_t slot, Processor::SProcessData& d, const Processor::SMidiEvent& event,
                                 bool fromQueue, int32_t mode);
    // The values queued for the slot, then the host's changes.
    // Inlined into the block set-up: every slot takes it every block.
    [[gnu::always_inline]] bool SetUpParams(Steinberg::Vst::IParameterChanges* changes, Processor::SProcessData& d,
                                            uint32_t slot, PlugInsManager& manager)
    {
        if (slot >= SProcessQueues::kIndexes) return false;
        TakeQueuedParams(d, mQueues->mIndex[slot]);
        return changes == nullptr || SetUpHostParams(changes, d, slot, manager);
    }
    void AddParameterPacketOnAudioEngineQueue(Processor::SProcessData& d, PlugInsManager& manager, uint32_t id,
                                              int32_t offset, bool deferred, float value, uint32_t depth = 0);
    // Audio. The engines a preset change replaced hear no host change while
    // they play on: an all-notes-off or all-sounds-off among the block's
    // changes that reaches the slot goes into the engine's MIDI list as its
    // controller. With keys, no active engine of the slot runs this block,
    // and the keys it reaches are let go. True when one was passed.
    bool PassAllOffsToReplacedEngine(Steinberg::Vst::IParameterChanges* changes, Processor::SProcessData& d,
                                     uint32_t slot, bool keys);
    void TearDownQuarvinProcessData(Processor::SProcessData& d, const Steinberg::Vst::ProcessData& host,
                                    uint32_t slot, PlugInsManager& manager, bool activePosition)
    {
        // Most blocks hand nothing back and carried no data; keys to let go
        // after an all-notes-off are output too.
        if (slot < SProcessQueues::kIndexes && !HasBlockOutput(d, activePosition) &&
            !mKeysOffPending[slot].load(std::memory_order_relaxed))
        {
            d.mOutDataNumber = d.mOutParamNumber = d.mDataItemNumber = 0;
            d.mDataItems = nullptr;
            return;
        }
        TearDownBlockOutput(d, host, slot, manager, activePosition);
    }
    Processor::SMidiEvent SteinbergToQuarvinMIDIPacket(const Steinberg::Vst::Event& event, bool& valid);

    // Message thread.
    bool PopOutputMessage(uint32_t index, SOutputMessage& message);
    void ReleaseOutputMessage(uint32_t index, SOutputMessage& message);
    bool PushParamDataFromProcessorNotify(uint32_t id, const void* data, uint64_t size, PlugInsManager& manager);
    void SetSampleRate(float rate);
    // The host's rate once processing was set up, 0 before: streams made
    // earlier get their rings only then, so they are not made twice.
    float GetStreamRate() const { return mStreamRate; }
    void SetFeedbackStreamCount(uint32_t index, uint32_t count, float rate);
    bool GetFeedbackStream(uint32_t index, uint32_t channel, SpinLockedFloatBuffer*& buffer);

    SProcessQueues::PerIndex& GetQueues(uint32_t index) { return mQueues->mIndex[index]; }
    bool IsOutputOverflow(uint32_t index) const { return mOutputOverflow[index]; }
    void SetSendMidiToHost(bool on) { mSendMidiToHost = on; }
    bool SendsMidiToHost() const { return mSendMidiToHost; }
    IEngineHostController* GetController() const { return mController; }

    // Held notes per index (key -> note given to the engine, 255 = not held).
    uint8_t mHeldNotes[4][128];
    int32_t mHeldNoteCount[4] = {0, 0, 0, 0};

private:
    std::atomic<bool> mIsSetUp{false};
    IEngineHostController* mController = nullptr;
    PlugInsManager* mManager = nullptr;
    juce::ScopedJuceInitialiser_GUI mJuceInit;
    std::unique_ptr<SProcessQueues> mQueues;
    MessageThreadTimer mDrainTimer{[this] { timerCallback(); }};
    std::atomic<bool> mOutputOverflow[4] = {false, false, false, false}; // set by audio, cleared by the drain
    // The description request last sent to each index's engine, as the
    // message area wrote it (high half) and as the engine was asked (low
    // half), float bits; all ones (NaN) before any. Written by the edit's
    // thread, read by the drain.
    std::atomic<uint64_t> mLastDescribeRequest[4] = {~0ull, ~0ull, ~0ull, ~0ull};
    // The drain's step for a description answer that names its request: it
    // goes on naming the request as the message area wrote it, or, when
    // another request went out since, not at all (false).
    bool NameDescribeRequest(uint32_t index, uint32_t id, ParamValue& answer) const;
    std::vector<std::pair<float, int32_t>> mPointScratch;
    std::vector<std::pair<int32_t, float>> mMappedValues;
    std::vector<std::pair<int32_t, float>> mMappedScratch;
    // Points of one parameter in a block, and destinations one source drives.
    static constexpr size_t kMaxMappedPoints = 128;
    static constexpr size_t kMaxMappedPairs = 100;
    // The destinations' values at each point: [point * kMaxMappedPairs + pair].
    std::vector<float> mMappedByPoint;
    std::vector<int32_t> mForwardTargets;
    // Audio thread: the slots whose descriptors and engines a set-up may
    // read now (bit per slot).
    uint32_t mUsableSlots = ~0u;
    static void TakeQueuedParams(Processor::SProcessData& d, SProcessQueues::PerIndex& q) noexcept
    {
        d.mDataItems = q.mDataItemStore.data();
        if (d.mDataItemNumber <= SProcessQueues::kDataStore - 1)
        {
            Processor::SDataItem item;
            while (d.mDataItemNumber < SProcessQueues::kDataStore && q.mMessageInputQueue.Pop(item))
                q.mDataItemStore[d.mDataItemNumber++] = item;
        }
        d.mParamEvents = q.mParamEventStore.data();
        if (d.mParamEventNumber <= SProcessQueues::kParamStore - 1)
        {
            Processor::SParameterEvent p;
            while (d.mParamEventNumber < SProcessQueues::kParamStore && q.mParamInputQueue.Pop(p))
                q.mParamEventStore[d.mParamEventNumber++] = p;
            while (d.mParamEventNumber < SProcessQueues::kParamStore && q.mDeferredParamQueue.Pop(p))
                q.mParamEventStore[d.mParamEventNumber++] = p;
        }
    }
    bool SetUpHostParams(Steinberg::Vst::IParameterChanges* changes, Processor::SProcessData& d, uint32_t s,
                         PlugInsManager& manager);
    static bool HasBlockOutput(const Processor::SProcessData& d, bool activePosition) noexcept
    {
        // One test of all the counts for the usual block that has none.
        if ((d.mOutDataNumber | d.mOutParamNumber | d.mDataItemNumber | d.mOutMidiEventNumber | d.mMidiEventNumber) ==
                0 &&
            !(activePosition && d.mFeedbackNumber > 0 && d.mFeedback))
            return false;
        return (d.mOutData && d.mOutDataNumber > 0) || (d.mOutParams && d.mOutParamNumber > 0) ||
               (d.mDataItems && d.mDataItemNumber > 0) || (activePosition && d.mFeedbackNumber > 0 && d.mFeedback) ||
               (d.mOutMidiEvents && d.mOutMidiEventNumber > 0) || (d.mMidiEvents && d.mMidiEventNumber > 0);
    }
    void TearDownBlockOutput(Processor::SProcessData& d, const Steinberg::Vst::ProcessData& host, uint32_t slot,
                             PlugInsManager& manager, bool activePosition);
    void SetUpFeedback(Processor::SProcessData& d, const PlugInHandler* handler, uint32_t slot) noexcept
    {
        // The count stays the engine's own; without a reader the buffers stay away.
        const bool read = slot < SProcessQueues::kIndexes && mQueues->mIndex[slot].mFeedbackStreams.AnyReader();
        d.mFeedback = d.mFeedbackNumber && handler && read ? const_cast<PlugInHandler*>(handler)->GetFeedbackBuffers()
                                                           : nullptr;
    }
    bool IsSlotUsable(uint32_t id) const;
    const ParamDescriptor* UsableDescriptor(uint32_t id) const;
    // The last value sent of each parameter, [slot][0 host, 1 internal]. A
    // part load builds its slot's tables anew on the message thread while the
    // audio thread runs the main slot, which writes the parts' forwarded and
    // mapped targets: a table is published whole, and the one it replaces is
    // freed once no access that may have read the old address is running.
    struct ValueTable
    {
        explicit ValueTable(uint32_t size) : mSize(size), mValues(new std::atomic<float>[size]()) {}
        const uint32_t mSize;
        const std::unique_ptr<std::atomic<float>[]> mValues;
    };
    std::atomic<ValueTable*> mLastValues[3][2] = {};
    std::unique_ptr<ValueTable> mOwnedValues[3][2];
    mutable std::atomic<uint32_t> mValueAccesses{0};
    std::atomic<int32_t> mAllSoundsOffIndex{-1};
    std::atomic<int32_t> mAllNotesOffIndex{-1};
    // The part-only twins of both, for parts 1 and 2 (a part's own channel).
    std::atomic<int32_t> mPartAllOffIndex[2][2] = {{-1, -1}, {-1, -1}};
    bool mSendMidiToHost = true;
    float mStreamRate = 0.f;
    Processor::SParameterEvent mKeyStates[128];
    // Keys each index last reported lit, and whether an all-notes-off or
    // all-sounds-off reached it: that ends every note without a note-off,
    // so the lit keys are let go by hand.
    bool mLitKeys[4][128] = {};
    std::atomic<bool> mKeysOffPending[4] = {};
    // Sample offset of the first all-off of the block: notes from there on
    // belong to what plays after it.
    std::atomic<int32_t> mKeysOffOffset[4] = {};
    void MarkKeysOff(uint32_t index, int32_t offset) noexcept;
};

} // namespace Quarvin::WrapperLib
