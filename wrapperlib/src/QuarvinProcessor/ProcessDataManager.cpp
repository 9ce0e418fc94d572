/*
 * Carries audio, MIDI, parameters and data blocks between the host, the controller and the engines
 * of the slots. Before an engine call, bus set-up, MIDI routing and SetUpHostParams fill an
 * SProcessData from the host's block; after it, TearDownBlockOutput turns what the engine gave
 * back into queue entries, host events and key states. The message thread empties those queues in
 * timerCallback and frees the memory the audio side has finished with, while
 * PushParamDataFromProcessorNotify sends edits the other way, through input queues or by a direct
 * engine call. Both sides share the cached value tables, which can be replaced while they are
 * read. SetUp has to supply the controller before parameters can be resolved, and
 * InitSlotValueCache has to run for a slot before its values are cached.
 */
#include "QuarvinProcessor/ProcessDataManager.h"

#include "PopulatedPages.h"

#include "Interfaces/IEngineHostController.h"
#include "Params/ParameterDescriptors.h"
#include "QuarvinProcessor/EngineLog.h"
#include "QuarvinProcessor/PlugInHandler.h"
#include "QuarvinProcessor/PlugInsManager.h"

#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace Quarvin::WrapperLib
{
namespace Proc = Quarvin::Processor;
namespace Vst = Steinberg::Vst;

namespace
{
// Marks a key as not held. It lies outside the MIDI notes 0 to 127 and is a single byte value, so
// a memset can fill the whole held-note table with it.
constexpr uint32_t kNoteNone = 255;
const char* const kWrongThread =
    "This function be called from the audio thread, OR the audio thread ID is wrong which means another functions has "
    "been called from the wrong thread";

// Tells whether a value goes to an engine. All three conditions are needed, and even then the
// engine's own id may still be unset, which SetUpHostParams checks separately. A parameter that
// fails here may still reach an engine through its linked parameter.
bool IsConnected(const ParamDescriptor& d)
{
    return d.mProcessorId != kUnsetIndex && !d.mProcessorParamName.empty() && d.mTransmittedToProcessor;
}

// The type of the default value decides how an edit travels: a float becomes a small parameter
// event, anything else a data block with its own memory.
bool IsFloatParam(const ParamDescriptor& d) { return d.mDefaultValue.IsFloat(); }

// Returns null for a missing controller, a missing proxy or an id outside the slots. The slot
// lookup serves purely as the range check before GetDescriptor, and the slot it finds is
// discarded.
const ParamDescriptor* FindDescriptor(const IEngineHostController* controller, uint32_t id)
{
    if (!controller) return nullptr;
    const InstrumentParamDescProxy* proxy = controller->GetDescriptorProxy();
    if (!proxy) return nullptr;
    uint32_t slot = 0;
    if (!proxy->GetSlotIdFromParamId(id, slot)) return nullptr;
    return &proxy->GetDescriptor(id);
}
} // namespace

SProcessQueues::SProcessQueues() = default;

ProcessDataManager::ProcessDataManager() : mQueues(std::make_unique<SProcessQueues>())
{
    // SetUpHostParams fills these lists on the audio thread. Taking their capacity here means that
    // appending within it does not allocate there.
    mPointScratch.reserve(kMaxMappedPoints);
    mMappedValues.reserve(kMaxMappedPairs);
    mMappedScratch.reserve(kMaxMappedPairs);
    // Written whole here: its pages in one call rather than a fault each.
    ReserveResident(mMappedByPoint, kMaxMappedPoints * kMaxMappedPairs);
    // The table is addressed by index, not appended to, so it needs its full size and not just the
    // capacity. Each point has a row of kMaxMappedPairs values.
    mMappedByPoint.resize(kMaxMappedPoints * kMaxMappedPairs);
    mForwardTargets.reserve(100);
    // An id of 0xFFFFFFFF means that the key has no new state to report. TearDownBlockOutput
    // relies on finding the table in this condition at the start of a block.
    for (auto& k : mKeyStates) k = Proc::SParameterEvent{0xFFFFFFFFu, 0, 0.f};
    std::memset(mHeldNotes, kNoteNone, sizeof(mHeldNotes));
    mDrainTimer.StartOnDemand(kDrainPeriodMs);
}

ProcessDataManager::~ProcessDataManager()
{
    // Clearing the queues can throw a logic_error from the arena checks. An exception that left a
    // destructor would end the process, so it is swallowed here.
    try
    {
        CLog::Log("exit", CLog::kDebug, "In : ProcessDataManager ~ProcessDataManager");
        // The timer goes first, because timerCallback pops and frees from the same queues that are
        // emptied next.
        mDrainTimer.Stop();
        for (uint32_t i = 0; i < 4; ++i) ClearSlotQueues(i, true);
        CLog::Log("exit", CLog::kDebug, "Out : ProcessDataManager ~ProcessDataManager");
    }
    catch (...)
    {
    }
}

void ProcessDataManager::SetUp(IEngineHostController* controller)
{
    if (mController) ENGINE_LOG_AT("internal", CLog::kError, "SetUp", "second call to this function processDataManager::SetUp should not happen");
    // The pointer is stored before the flag is raised, so a thread that reads the flag as true
    // also finds the controller. A second call is logged and still replaces the pointer.
    mController = controller;
    mIsSetUp.exchange(true);
}

// Empties the queues of one index and frees the memory their items own. Without clearMidi the
// waiting MIDI events stay for the next engine. It pops output messages itself, so it must not
// overlap timerCallback on the same index: the arena accepts releases in order only.
void ProcessDataManager::ClearSlotQueues(uint32_t index, bool clearMidi)
{
    if (index >= 4) return;
    auto& q = mQueues->mIndex[index];
    Proc::SDataItem item;
    while (q.mMessageInputQueue.Pop(item)) std::free(item.mData);
    while (q.mRetiredDataQueue.Pop(item)) std::free(item.mData);
    // Parameter events are plain values and own nothing, so popping them is enough.
    Proc::SParameterEvent p;
    while (q.mParamInputQueue.Pop(p)) {}
    while (q.mDeferredParamQueue.Pop(p)) {}
    if (clearMidi)
    {
        Proc::SMidiEvent m;
        while (q.mMidiInputQueue.Pop(m)) {}
        while (q.mDeferredMidiQueue.Pop(m)) {}
    }
    // Each message is released before the next is popped. The arena's read position moves on
    // release, and PopOutputMessage throws when it finds a message that is not at that position.
    SOutputMessage message;
    while (PopOutputMessage(index, message)) ReleaseOutputMessage(index, message);
    while (q.mParamOutputQueue.Pop(p)) {}
}

namespace
{
// Counts an access to the value tables for as long as it runs.
class ValueAccess
{
public:
    // The count has to rise before the table's address is loaded. With sequentially consistent
    // operations, a replacing thread then either sees the count and waits, or the reader already
    // gets the new table.
    explicit ValueAccess(std::atomic<uint32_t>& count) noexcept : mCount(count) { mCount.fetch_add(1); }
    ~ValueAccess() { mCount.fetch_sub(1); }
    ValueAccess(const ValueAccess&) = delete;
    ValueAccess& operator=(const ValueAccess&) = delete;

private:
    std::atomic<uint32_t>& mCount;
};

// The engine parameter that the message area writes the hovered parameter's
// id into, asking for its description.
constexpr const char* kDescribeRequestName = "describe_request";
// The engine parameter its answer comes back in: the text, the text's NUL,
// then the request answered, as the engine was asked (four bytes of a float).
constexpr const char* kDescribeAnswerName = "describe_answer";

// Packs the bits of both floats into one word, so that a single atomic store publishes a matching
// pair. The shell's value takes the upper half: 1.0 and 2.0 give 0x3F80000040000000.
uint64_t DescribeRequestPair(float shell, float engine)
{
    uint32_t bits[2];
    std::memcpy(&bits[0], &shell, 4);
    std::memcpy(&bits[1], &engine, 4);
    return (uint64_t(bits[0]) << 32) | bits[1];
}

// Takes one float back out of a pair, bit for bit, so a comparison with a value that was sent
// needs no tolerance.
float PairHalf(uint64_t pair, bool shell)
{
    const uint32_t bits = shell ? uint32_t(pair >> 32) : uint32_t(pair);
    float value = 0.f;
    std::memcpy(&value, &bits, 4);
    return value;
}

// The request names the hovered parameter by the shell's id; the engine
// knows its parameters by its own ids. A parameter of the requesting slot
// that the engine knows is asked about by the engine's id; any other by its
// section (the slot in the millions), which the engine describes as a whole.
float EngineDescribeRequest(const InstrumentParamDescProxy& proxy, uint32_t requestSlot, float hovered)
{
    // The test is written as a negation so that a NaN fails it too. Converting a NaN, a negative
    // number or one beyond 32 bits to uint32_t would be undefined; such values are passed on
    // unchanged.
    if (!(hovered >= 0.f && hovered < 4294967296.f)) return hovered;
    const auto id = static_cast<uint32_t>(hovered);
    uint32_t slot = 0;
    // Above 2^24 the float has lost the id's last digits: only the section is left.
    if (id < (1u << 24) && proxy.GetSlotIdFromParamId(id, slot) && slot == requestSlot)
    {
        // An unset engine id, or one of a million or more, falls through to the section number
        // below. For example, a hovered 2000042 that is not matched here becomes 2000042 / 1000000
        // * 1000000 + 999999 = 2999999.
        const ParamDescriptor& d = proxy.GetDescriptor(id);
        if (d.mTransmittedToProcessor && d.mEngineParamId != kUnsetIndex && d.mEngineParamId < 1000000u)
            return static_cast<float>(d.mEngineParamId);
    }
    // Without the internal flag the section's last id stays below 2^24, where
    // the float holds it exactly.
    return static_cast<float>((id & 0x7FFFFFFFu) / 1000000u * 1000000u + 999999u);
}
} // namespace

// Replaces both value tables of a slot, kind 0 for VST parameters and kind 1 for internal ones,
// while other threads may be using them. A new table is filled completely, then published by one
// atomic store, and the old one is freed when no access is left. Without a controller or an
// instrument in the slot nothing changes, the all-off indices included.
void ProcessDataManager::InitSlotValueCache(uint32_t slot)
{
    if (!mController || slot >= 3 || mController->GetSlotDescriptorIndex(slot) < 0) return;
    const InstrumentParamDescProxy* proxy = mController->GetDescriptorProxy();
    if (!proxy) return;
    // Ids hold an index below kParamIdsPerSlot: a larger count is no slot's.
    const uint32_t counts[2] = {std::min(proxy->GetNbVstParams(slot), kParamIdsPerSlot),
                                std::min(proxy->GetNbInternalParams(slot), kParamIdsPerSlot)};
    // Declared outside the loop so that the old tables outlive it and are still there for readers
    // during the wait below.
    std::unique_ptr<ValueTable> retired[2];
    for (uint32_t kind = 0; kind < 2; ++kind)
    {
        auto table = std::make_unique<ValueTable>(counts[kind]);
        // The old values go in first, so an entry that the controller's store leaves alone keeps
        // what was cached. When the sizes differ, just the common front is copied.
        if (const ValueTable* old = mOwnedValues[slot][kind].get())
            for (uint32_t i = 0; i < std::min(old->mSize, table->mSize); ++i)
                table->mValues[i].store(old->mValues[i].load(std::memory_order_relaxed), std::memory_order_relaxed);
        mController->StoreParamFloats(slot, kind == 1, table->mValues.get(), table->mSize);
        mLastValues[slot][kind].store(table.get());
        // The old table is set aside and not freed yet: a reader may have loaded its address just
        // before the store above.
        retired[kind] = std::move(mOwnedValues[slot][kind]);
        mOwnedValues[slot][kind] = std::move(table);
    }
    // An access that began before the swap may still hold the old address;
    // one that begins after it reads the new one.
    while (mValueAccesses.load() != 0) std::this_thread::yield();
    retired[0].reset();
    retired[1].reset();

    // The all-off parameters belong to slot 0 and are found by name once here, so that the audio
    // thread compares plain indices. A parameter that the descriptors lack is stored as -1.
    const auto soundsOff = proxy->GetParamIndex(0, "VST3_CtrlAllSoundsOff");
    const auto notesOff = proxy->GetParamIndex(0, "VST3_CtrlAllNotesOff");
    mAllSoundsOffIndex.store(soundsOff ? int32_t(*soundsOff) : -1);
    mAllNotesOffIndex.store(notesOff ? int32_t(*notesOff) : -1);
    // Entry 0 belongs to slot 1 and entry 1 to slot 2, so readers index with the slot minus one.
    // Within an entry, position 0 is the all-notes-off and position 1 the all-sounds-off.
    for (uint32_t part = 0; part < 2; ++part)
    {
        const std::string prefix = "OnlySlot" + std::to_string(part + 1) + "_";
        const auto partNotes = proxy->GetParamIndex(0, prefix + "VST3_CtrlAllNotesOff");
        const auto partSounds = proxy->GetParamIndex(0, prefix + "VST3_CtrlAllSoundsOff");
        mPartAllOffIndex[part][0].store(partNotes ? int32_t(*partNotes) : -1);
        mPartAllOffIndex[part][1].store(partSounds ? int32_t(*partSounds) : -1);
    }
}

// Notes that the keys of a slot end in this block, keeping the earliest offset: marks at 200, 64
// and 300 leave 64. A negative offset counts as 0. TearDownBlockOutput takes the mark and clears
// it.
void ProcessDataManager::MarkKeysOff(uint32_t index, int32_t offset) noexcept
{
    if (index > 2) return;
    if (!mKeysOffPending[index].load(std::memory_order_relaxed) ||
        offset < mKeysOffOffset[index].load(std::memory_order_relaxed))
        mKeysOffOffset[index].store(std::max(offset, 0), std::memory_order_relaxed);
    mKeysOffPending[index].store(true, std::memory_order_relaxed);
}

bool ProcessDataManager::PassAllOffsToReplacedEngine(Vst::IParameterChanges* changes, Proc::SProcessData& d,
                                                     uint32_t slot, bool keys)
{
    // Turns the host's all-off parameter changes into MIDI controller messages in the engine's
    // event list. The result is true once at least one message was inserted. With keys set, the
    // keys are marked as ended too, for a block in which no active engine does so.
    if (!changes || slot > 2 || !d.mMidiEvents) return false;
    // The main all-offs reach every slot, a part's own its part only.
    const int32_t notes = mAllNotesOffIndex.load(), sounds = mAllSoundsOffIndex.load();
    const int32_t partNotes = slot > 0 ? mPartAllOffIndex[slot - 1][0].load() : -1;
    const int32_t partSounds = slot > 0 ? mPartAllOffIndex[slot - 1][1].load() : -1;
    bool passed = false;
    const int32_t queues = changes->getParameterCount();
    for (int32_t qi = 0; qi < queues; ++qi)
    {
        Vst::IParamValueQueue* queue = changes->getParameterData(qi);
        if (!queue) continue;
        const uint32_t id = queue->getParameterId();
        // The all-off parameters are VST parameters of slot 0, the parts' own ones included, so
        // changes to other parameters are skipped before the index is compared.
        if (IsInternalParamId(id) || GetSlotFromParamId(id) != 0) continue;
        const auto index = int32_t(GetIndexFromParamId(id));
        if (index < 0) continue;
        const bool main = index == notes || index == sounds;
        const bool allNotes = index == notes || index == partNotes;
        if (!allNotes && index != sounds && index != partSounds) continue;
        // These are the standard MIDI channel mode messages: 123 is all notes off and 120 is all
        // sound off.
        const uint8_t controller = allNotes ? 123 : 120;
        // A part's engine hears on the part's channel.
        int32_t channel = 0;
        const uint32_t role = slot == 1 ? kRoleSlot1MidiChannel : kRoleSlot2MidiChannel;
        // A return of 0 means that the channel parameter does not exist or has no steps, and
        // channel 0 is then used. For slot 0 the lookup is skipped and the role computed above has
        // no effect.
        if (slot > 0 && GetSpecialParamStep(channel, role, false) == 0) channel = 0;
        const int32_t points = queue->getPointCount();
        for (int32_t pi = 0; pi < points && d.mMidiEventNumber < SProcessQueues::kMidiStore; ++pi)
        {
            int32_t offset = 0;
            Vst::ParamValue value = 0;
            // The point is read for its offset. Its value is not examined, so each readable point
            // counts as an all-off.
            if (queue->getPoint(pi, offset, value) != Steinberg::kResultOk) continue;
            Proc::SMidiEvent e;
            // The channel setting counts from 1, and the status byte from 0: setting 5 gives 0xB4,
            // and setting 0, which stands for no particular channel, gives 0xB0.
            e.mBytes[0] = uint8_t(0xB0 + (channel > 0 ? channel - 1 : 0));
            e.mBytes[1] = controller;
            e.mBytes[2] = 0;
            e.mOffset = std::max(offset, 0);
            e.mSize = 3;
            // In offset order, before what comes at its own offset: a note
            // struck there sounds after it, as its key shows.
            uint32_t at = d.mMidiEventNumber;
            // Shifts later events up by one to open a gap; the bound in the loop over the points
            // guarantees the free entry this needs. With offsets 0, 64, 64, 128 and a new event at
            // 64, three events move and the new one lands at index 1.
            for (; at > 0 && d.mMidiEvents[at - 1].mOffset >= e.mOffset; --at)
                d.mMidiEvents[at] = d.mMidiEvents[at - 1];
            d.mMidiEvents[at] = e;
            ++d.mMidiEventNumber;
            passed = true;
            if (!keys) continue;
            // A main all-off seen by slot 0 ends the keys of both parts as well, because the main
            // keyboard covers them. In the other cases just the slot's own keys are marked.
            if (main && slot == 0)
                for (uint32_t k = 0; k <= 2; ++k) MarkKeysOff(k, e.mOffset);
            else
                MarkKeysOff(slot, e.mOffset);
        }
    }
    return passed;
}

// Stores a value for slots 0 to 2. A higher slot, a table not yet made or an index beyond the
// table drops the value without a report.
void ProcessDataManager::SetCachedValue(uint32_t id, float value)
{
    const uint32_t slot = GetSlotFromParamId(id);
    const uint32_t index = GetIndexFromParamId(id);
    if (slot >= 3) return;
    // This must stand before the load of the table's address. The other way round,
    // InitSlotValueCache could read a count of zero and free the table between the load and its
    // use.
    const ValueAccess access(mValueAccesses);
    const ValueTable* table = mLastValues[slot][IsInternalParamId(id) ? 1 : 0].load();
    if (table && index < table->mSize) table->mValues[index].store(value, std::memory_order_relaxed);
}

// Returns 0 for an id that has no entry, which a caller cannot tell from a cached 0.
float ProcessDataManager::GetCachedValue(uint32_t id) const
{
    const uint32_t slot = GetSlotFromParamId(id);
    const uint32_t index = GetIndexFromParamId(id);
    if (slot >= 3) return 0.f;
    const ValueAccess access(mValueAccesses);
    const ValueTable* table = mLastValues[slot][IsInternalParamId(id) ? 1 : 0].load();
    return table && index < table->mSize ? table->mValues[index].load(std::memory_order_relaxed) : 0.f;
}

// Hands out the live table, not a copy. Entry k holds the note that was sent for key k, or 255
// when the key is up. The index is not checked, so the caller has to keep it within the table.
const uint8_t* ProcessDataManager::GetHeldNotes(uint32_t index, int32_t& count) const
{
    count = mHeldNoteCount[index];
    return mHeldNotes[index];
}

void ProcessDataManager::AddParameterPacketOnOutputQueue(uint32_t index, const Proc::SParameterEvent& packet)
{
    if (index >= 4) return;
    if (!mQueues->mIndex[index].mParamOutputQueue.Push(packet))
        ENGINE_LOG_AT("parameters", CLog::kError, "AddParameterPacketOnOutputQueue",
                      "No more space available in the parameter output queue");
    // The drain is requested even when the push failed, since emptying the queue is what makes
    // room again.
    RequestDrain();
}

// --- message arena ----------------------------------------------------------

bool ProcessDataManager::ArenaAllocate(uint32_t index, uint64_t s, uint8_t*& block)
{
    // The arena is a ring in which each message is one contiguous block. This side moves the write
    // position and ReleaseOutputMessage the read position. Equal positions mean that it is empty.
    SMessageArena& a = mQueues->mIndex[index].mMessageArena;
    if (s > SMessageArena::kMaxMessage) return false;
    const uint64_t w = a.mWrite;
    const uint64_t r = a.mRead.load();
    uint64_t start = 0;
    if (w >= r)
    {
        // A block may start at kLastStart at the latest; past that the writer goes back to the
        // front. The strict comparisons with r keep the write position from catching up with the
        // read position, which would look empty. With r at 100, a wrapped block of 60 bytes fits,
        // but a further one of 40 is refused because 60 + 40 is not below 100.
        if (w <= SMessageArena::kLastStart)
            start = w;
        else if (s < r)
            start = 0;
        else
            return false;
    }
    else
    {
        if (w <= SMessageArena::kLastStart && w + s < r)
            start = w;
        else
            return false;
    }
    // The write position may end beyond kLastStart. It is not wrapped here: the next allocation
    // does that, and the reading side applies the same test to its own position, so both agree on
    // where the following block starts.
    a.mWrite = start + s;
    block = a.mBytes.data() + start;
    return true;
}

// Takes the oldest output message. The caller must hand it to ReleaseOutputMessage before popping
// again; an arena message found anywhere but at the read position means that an earlier one is
// still held, and throws. The message has left the queue by then.
bool ProcessDataManager::PopOutputMessage(uint32_t index, SOutputMessage& message)
{
    auto& q = mQueues->mIndex[index];
    if (!q.mMessageOutputQueue.Pop(message)) return false;
    if (message.mInArena)
    {
        const uint64_t r = q.mMessageArena.mRead.load();
        // A read position beyond kLastStart stands for the front of the buffer, mirroring the wrap
        // in ArenaAllocate.
        const uint8_t* expected = q.mMessageArena.mBytes.data() + (r > SMessageArena::kLastStart ? 0 : r);
        if (message.mData != expected) throw std::logic_error("forgot to free");
    }
    return true;
}

// Gives the memory of a popped message back, to the arena or to the heap. The message is reset at
// the end, so releasing the same object again finds a null pointer and throws.
void ProcessDataManager::ReleaseOutputMessage(uint32_t index, SOutputMessage& message)
{
    if (!message.mData) throw std::logic_error("invalid free");
    SMessageArena& a = mQueues->mIndex[index].mMessageArena;
    if (message.mInArena)
    {
        const uint64_t r = a.mRead.load();
        const uint8_t* base = a.mBytes.data();
        uint64_t next = 0;
        if (r <= SMessageArena::kLastStart)
        {
            if (message.mData != base + r) throw std::logic_error("double free");
            next = r + message.mSize;
        }
        else
        {
            // Here the block was wrapped to the front, so the new read position is simply its
            // size: a block of 60 bytes leaves the position at 60.
            if (message.mData != base) throw std::logic_error("double free");
            next = message.mSize;
        }
        // From this store on the writer may reuse the bytes, so nothing may read the message
        // afterwards.
        a.mRead.exchange(next);
    }
    else
        std::free(message.mData);
    message = SOutputMessage{};
}

// --- host data to engine ----------------------------------------------------

void ProcessDataManager::SetUpAudioBuses(const Vst::ProcessData& host, Proc::SProcessData& d,
                                         const PlugInHandler* handler, uint32_t slot)
{
    // On entry these two counts are what the engine can take; on return they hold what this block
    // really has. They are saved first because the fields are overwritten below. The channel
    // tables receive the host's pointers, so no samples are copied.
    const uint32_t inputCapacity = d.mInputNumber;
    const uint32_t sideChainCapacity = d.mSideChainNumber;
    d.mBlockLength = uint32_t(std::max(host.numSamples, 0));
    d.mOutputNumber = host.numOutputs > 0 && host.outputs ? uint32_t(host.outputs[0].numChannels) : 0;
    d.mFeedbackNumber = handler ? handler->GetInfo()->mFeedbackNumber : 0;

    uint32_t sideChain = 0;
    if (host.numInputs <= 0 || !host.inputs)
    {
        d.mInputNumber = 0;
        sideChain = 0;
    }
    else if (sideChainCapacity != 0 && inputCapacity == 0)
    {
        // An engine with a side chain but no main input gets the host's first bus as its side
        // chain.
        d.mInputNumber = 0;
        sideChain = uint32_t(host.inputs[0].numChannels);
    }
    else
    {
        d.mInputNumber = uint32_t(host.inputs[0].numChannels);
        sideChain = host.numInputs > 1 ? uint32_t(host.inputs[1].numChannels) : 0;
    }
    // The host may offer more side-chain channels than the engine takes.
    sideChain = std::min(sideChain, sideChainCapacity);

    if (host.numOutputs <= 0 || !host.outputs)
    {
        ENGINE_LOG_AT("process", CLog::kInfo, "SetUpAudio", "no output bus ...");
    }
    else
    {
        if (d.mInputNumber > 2)
        {
            ENGINE_LOG_AT("process", CLog::kInfo, "SetUpAudio", "nb of channels not supported: ", d.mInputNumber);
            // The channel table holds two host channels; more would read past it.
            d.mInputNumber = 2;
        }
        if (d.mInputNumber == 0)
            d.mInputs = nullptr;
        else if (d.mInputs)
        {
            float** from = host.inputs[0].channelBuffers32;
            // A host may pass a bus without a channel table. Its entries become null and, as the
            // first channel is then missing, the whole input is reported as absent.
            for (uint32_t c = 0; c < d.mInputNumber; ++c) d.mInputs[c] = from ? from[c] : nullptr;
            if (!from || !from[0])
            {
                d.mInputNumber = 0;
                d.mInputs = nullptr;
            }
        }

        if (d.mOutputNumber > 2)
        {
            ENGINE_LOG_AT("process", CLog::kInfo, "SetUpAudio", "nb of channels not supported: ", d.mOutputNumber);
            // The engine writes through a two-entry table.
            d.mOutputNumber = 2;
        }
        const uint32_t outs = d.mOutputNumber;
        if (outs > 0 && d.mOutputs)
        {
            // A missing table leaves no pointer of an earlier block behind.
            float** to = host.outputs[0].channelBuffers32;
            for (uint32_t c = 0; c < outs; ++c) d.mOutputs[c] = to ? to[c] : nullptr;
        }
        else if (outs == 0)
            ENGINE_LOG_AT("process", CLog::kInfo, "SetUpAudio", "nb of channels not supported: ", outs);

        if (sideChain > 2)
        {
            ENGINE_LOG_AT("process", CLog::kInfo, "SetUpAudio", "nb of aux channels not supported: ", sideChain);
            sideChain = 2;
        }
        if (sideChain == 0)
            d.mSideChain = nullptr;
        else
        {
            // The same choice of bus as in the branches above: bus 0 for an engine that has just a
            // side chain, otherwise bus 1.
            const int32_t bus = (inputCapacity != 0 || sideChainCapacity == 0) ? 1 : 0;
            // The bus, its table, its first channel and the engine's own table all have to exist.
            // If one is missing the side chain is switched off for this block, so that no pointers
            // of an earlier block are used.
            const bool ok = bus < host.numInputs && host.inputs[bus].numChannels > 0 &&
                            host.inputs[bus].channelBuffers32 && host.inputs[bus].channelBuffers32[0] && d.mSideChain;
            if (ok)
            {
                sideChain = std::min<uint32_t>(sideChain, uint32_t(host.inputs[bus].numChannels));
                for (uint32_t c = 0; c < sideChain; ++c) d.mSideChain[c] = host.inputs[bus].channelBuffers32[c];
            }
            else
            {
                sideChain = 0;
                d.mSideChain = nullptr;
            }
        }
    }
    d.mSideChainNumber = sideChain;
    SetUpFeedback(d, handler, slot);
}

// Reads a special parameter of slot 0 as a whole step by multiplying its 0 to 1 value with the
// number of items and cutting the fraction: 0.5 of 17 items is step 8. Centred, half the range is
// subtracted, so 0.5 of 25 items gives 12 - 12 = 0 and 1.0 gives 12. A return of 0 can mean that
// the parameter is missing; step is then untouched, so callers set a default first.
uint32_t ProcessDataManager::GetSpecialParamStep(int32_t& step, uint32_t role, bool centred)
{
    if (role >= kNbSpecialRoles || !mController) return 0;
    const int32_t id = mController->GetSpecialParamId(0, role);
    if (id == -1) return 0;
    const int64_t count = mController->GetParamItemCount(uint32_t(id));
    float v = -1.f;
    if (!mController->GetParamFloat(uint32_t(id), v)) v = -1.f;
    if (count < 1)
        step = 0;
    else
    {
        const double product = double(v) * double(count);
        // The range is tested before the conversion, because converting an out-of-range double or
        // a NaN to an integer is undefined. A value that could not be read is -1 and ends at step
        // 0 through the clamp.
        const int64_t s = (product >= -2147483648.0 && product < 2147483648.0) ? int64_t(product) : 0;
        step = int32_t(std::clamp<int64_t>(s, 0, count - 1));
    }
    if (centred)
    {
        const int32_t half = int32_t((count - 1) / 2);
        step -= half;
        return uint32_t(half);
    }
    return uint32_t(count);
}

// Passes one event to a slot's engine list and keeps the table of held keys. Slot 0 takes events
// unchanged; slots 1 and 2 filter them by channel and key range and transpose the notes. The
// result is true for a note-on that was accepted. In mode 1 a note-on is reported this way but not
// sent.
bool ProcessDataManager::ProcessMidiEventInSlots(uint32_t slot, Proc::SProcessData& d, const Proc::SMidiEvent& ev,
                                                 bool fromQueue, int32_t mode)
{
    const uint8_t status = ev.mBytes[0];
    const uint8_t note = ev.mBytes[1] & 0x7F;
    const bool noteOn = (status & 0xF0) == 0x90 && ev.mBytes[2] > 0;
    const bool noteClass = status >= 0x80 && status <= 0x9F;
    auto append = [&d](const Proc::SMidiEvent& e) {
        // The list has 1024 entries, and an event beyond them is dropped. The held-note tables are
        // updated before this call, so they do not depend on whether there was room.
        if (d.mMidiEvents && d.mMidiEventNumber <= 1023) d.mMidiEvents[d.mMidiEventNumber++] = e;
    };

    if (slot == 0)
    {
        uint8_t& held = mHeldNotes[0][note];
        if (noteOn)
        {
            // Striking a key that is already held does not count it twice. The count therefore
            // stays equal to the number of entries that are not 255, which the note-off branch
            // relies on too.
            if (held == kNoteNone) ++mHeldNoteCount[0];
            held = note;
            if (mode == 1) return true;
        }
        else if (noteClass && held != kNoteNone)
        {
            held = kNoteNone;
            --mHeldNoteCount[0];
        }
        append(ev);
        return noteOn;
    }
    if (slot > 2) return false;

    // With a smooth transition a slot without an instrument still accepts events. Otherwise they
    // are refused here.
    const bool smooth = mManager && mManager->GetSmoothTransition();
    if ((!mController || mController->GetSlotDescriptorIndex(slot) < 0) && !smooth)
    {
        ENGINE_LOG_AT("parameters", CLog::kDebug, "ProcessMidiEventInSlots", "No instrument on slot ", slot,
                      ", can't process midi events.");
        return false;
    }
    const bool one = slot == 1;
    // These defaults stay in force when the matching parameter does not exist: no channel filter,
    // the full key range and no transposition.
    int32_t channel = 0, low = 0, high = 127, transpose = 0, octave = 0;
    if (GetSpecialParamStep(channel, one ? kRoleSlot1MidiChannel : kRoleSlot2MidiChannel, false) == 0) channel = 0;
    if (GetSpecialParamStep(low, one ? kRoleSlot1LowNote : kRoleSlot2LowNote, false) == 0) low = 0;
    if (GetSpecialParamStep(high, one ? kRoleSlot1HighNote : kRoleSlot2HighNote, false) == 0) high = 127;
    if (mController && mController->GetSpecialParamId(0, one ? kRoleSlot1Transpose : kRoleSlot2Transpose) != -1)
        GetSpecialParamStep(transpose, one ? kRoleSlot1Transpose : kRoleSlot2Transpose, true);
    if (mController && mController->GetSpecialParamId(0, one ? kRoleSlot1TransposeOctave : kRoleSlot2TransposeOctave) != -1)
        GetSpecialParamStep(octave, one ? kRoleSlot1TransposeOctave : kRoleSlot2TransposeOctave, true);

    if (mController && mController->IsSlot0SelectedFromHardware()) return false;
    // The range applies to note-ons only. A note-off must get through even if the range was
    // changed while the key was down, or the note would hang.
    if (noteOn && (note < low || note > high)) return false;
    // An event from the queue has no channel of its own, so it takes the part's: a setting of 5
    // gives channel 4 on the wire. A host event keeps its channel and has to match the setting,
    // unless that is 0.
    const int32_t ch = fromQueue ? (channel > 0 ? channel - 1 : 0) : (status & 0x0F);
    if (channel != 0 && ch != channel - 1) return false;

    // A result below zero wraps to a large byte and is refused by the test against 128: key 5
    // moved down by 12 gives -7, which becomes 249.
    int32_t target = uint8_t(note + transpose + 12 * octave);
    uint8_t& held = mHeldNotes[slot][note];
    if (noteClass && !noteOn)
    {
        if (held != kNoteNone)
        {
            // The release goes to the note recorded when the key was struck. If key 60 sounded as
            // 72 and the transposition has since returned to 0, the note-off is still sent for 72.
            // For a key that is not recorded, the freshly computed note is used.
            target = held;
            held = kNoteNone;
            --mHeldNoteCount[slot];
        }
    }
    else if (noteOn && mode != 1)
    {
        if (held == kNoteNone) ++mHeldNoteCount[slot];
        held = uint8_t(target);
    }
    if (target >= 128) return false;

    Proc::SMidiEvent out = ev;
    if (noteOn)
    {
        if (mode == 1) return true;
        out.mBytes[0] = uint8_t(0x90 + ch);
    }
    else if (noteClass)
        out.mBytes[0] = uint8_t(0x80 + ch);
    out.mBytes[1] = uint8_t(target);
    out.mBytes[3] = 0;
    append(out);
    return noteOn;
}

// Converts a host event into a MIDI packet of three bytes. The caller has to check valid: the
// packet is also returned for events that are not converted, and then carries no message.
// Velocities and pressures are clamped to 0 to 1 and cut to a whole number, so 0.5 becomes 63.
Proc::SMidiEvent ProcessDataManager::SteinbergToQuarvinMIDIPacket(const Vst::Event& e, bool& valid)
{
    Proc::SMidiEvent p;
    p.mOffset = e.sampleOffset;
    p.mSize = 3;
    valid = false;
    switch (e.type)
    {
    case Vst::Event::kNoteOnEvent:
        p.mBytes[0] = uint8_t(0x90 + (e.noteOn.channel & 0x0F));
        p.mBytes[1] = uint8_t(e.noteOn.pitch & 0x7F);
        p.mBytes[2] = uint8_t(std::clamp(e.noteOn.velocity, 0.f, 1.f) * 127.0f);
        CLog::Log("midi", CLog::kNotice, "SteinbergToQuarvinMIDIPacket", " send note ON ", int(p.mBytes[1]), " vel ",
                  int(p.mBytes[2]));
        valid = true;
        break;
    case Vst::Event::kNoteOffEvent:
        p.mBytes[0] = uint8_t(0x80 + (e.noteOff.channel & 0x0F));
        p.mBytes[1] = uint8_t(e.noteOff.pitch & 0x7F);
        p.mBytes[2] = uint8_t(std::clamp(e.noteOff.velocity, 0.f, 1.f) * 127.0f);
        CLog::Log("midi", CLog::kNotice, "SteinbergToQuarvinMIDIPacket", " send note OFF");
        valid = true;
        break;
    case Vst::Event::kPolyPressureEvent:
        p.mBytes[0] = uint8_t(0xA0 + (e.polyPressure.channel & 0x0F));
        p.mBytes[1] = uint8_t(e.polyPressure.pitch & 0x7F);
        p.mBytes[2] = uint8_t(std::clamp(e.polyPressure.pressure, 0.f, 1.f) * 127.0f);
        valid = true;
        break;
    case Vst::Event::kDataEvent:
    {
        // Missing bytes count as 0 here. The first byte selects nothing but the log text; valid
        // stays false for a data event whichever branch is taken.
        const uint8_t first = e.data.bytes && e.data.size > 0 ? e.data.bytes[0] : 0;
        if (e.data.type == Vst::DataEvent::kMidiSysEx || first >= 0xF0)
            CLog::Log("midi", CLog::kNotice, "Receive Sysex Data : ignored");
        else if (first >= 0xA0 && first <= 0xAF)
            CLog::Log("midi", CLog::kNotice, "Receive Polyphonic aftertouch event : ignored");
        else if (first >= 0xB0 && first <= 0xBF)
            CLog::Log("midi", CLog::kNotice, "Receive CC event : ignored");
        else if (first >= 0xC0 && first <= 0xCF)
            CLog::Log("midi", CLog::kNotice, "Receive Program change event : already processed in processor");
        else if (first >= 0xD0 && first <= 0xDF)
            CLog::Log("midi", CLog::kNotice, "Receive Channel Aftertouch event : ignored");
        else if (first >= 0xE0 && first <= 0xEF)
            CLog::Log("midi", CLog::kNotice, "Receive Pitchbend event : ignored");
        else
            CLog::Log("midi", CLog::kNotice, "SteinbergToQuarvinMIDIPacket", "send data event not implemented");
        break;
    }
    default:
        ENGINE_LOG_AT("midi", CLog::kInfo, "SteinbergToQuarvinMIDIPacket",
                      "This case is not handled here, steinberg event type is ", e.type);
        break;
    }
    return p;
}

// --- host parameter changes -------------------------------------------------

bool ProcessDataManager::IsSlotUsable(uint32_t id) const
{
    // An id beyond the slots is refused (and logged) by the descriptor lookup.
    const uint32_t slot = GetSlotFromParamId(id);
    // A slot of 32 or more is answered first because shifting a 32-bit value that far is
    // undefined. The mask is restricted while SetUpHostParams runs and has all bits set again when
    // it ends.
    return slot >= 32 || (mUsableSlots & (1u << slot)) != 0;
}

// Null means either an unknown id or a slot that is not held at the moment. The descriptor may be
// rewritten once its slot is let go, so it must not be kept beyond the hold.
const ParamDescriptor* ProcessDataManager::UsableDescriptor(uint32_t id) const
{
    return IsSlotUsable(id) ? FindDescriptor(mController, id) : nullptr;
}

bool ProcessDataManager::SetUpHostParams(Vst::IParameterChanges* changes, Proc::SProcessData& d, uint32_t s,
                                         PlugInsManager& manager)
{
    auto& q = mQueues->mIndex[s];
    // A host hands over a list every block, mostly empty: then no other
    // slot is held and nothing is looked up.
    if (changes->getParameterCount() <= 0) return true;

    // Walks the host's changes for slot s. A change made through a MIDI controller is first
    // resolved to the parameter assigned to it; its points are sent, then forwarded and finally
    // mapped to further parameters. An unknown parameter or one without an engine id makes the
    // result false, but the remaining changes are still handled.
    bool result = true;
    const bool haveController = mController != nullptr;
    const bool forwarding = haveController && !mController->IsHardwareSlotSelected();
    const InstrumentParamDescProxy* proxy = haveController ? mController->GetDescriptorProxy() : nullptr;
    if (!proxy) return true;
    // Forwarded and mapped values reach other parts: their descriptors and
    // engines are read only while their slots are held here, since a part
    // load on the message thread rewrites them while it holds its slot. A
    // part that cannot be held now gets nothing this block; its load sends
    // every value again.
    struct PartHolds
    {
        PlugInsManager& mManager;
        uint32_t& mUsable;
        // Records just the slots that were locked here. Those the block already held stay locked
        // when this object goes.
        uint32_t mTaken = 0;
        ~PartHolds()
        {
            // Runs on each way out of the method, so neither a lock nor the restricted mask can
            // outlast it.
            for (uint32_t k = 0; k < PlugInsManager::kMaxSlots; ++k)
                if (mTaken & (1u << k)) mManager.UnlockActive(k);
            mUsable = ~0u;
        }
    } holds{manager, mUsableSlots};
    // Slot s counts as usable without being locked here, so the caller has to hold it already.
    mUsableSlots = 1u << s;
    for (uint32_t k = 0; k < std::min(manager.GetSlotCount(), PlugInsManager::kMaxSlots); ++k)
    {
        if (k == s) continue;
        // Held by this block already: only the audio thread takes a slot for
        // the audio side while set-ups run (the worker runs engine calls only).
        if (manager.mActiveLocks[k].load() == PlugInsManager::kAudio)
            mUsableSlots |= 1u << k;
        else if (manager.TryLockActiveFromAudio(k))
        {
            holds.mTaken |= 1u << k;
            mUsableSlots |= 1u << k;
        }
    }
    const uint32_t first = proxy->GetFirstMIDICCHelperVstIndex(0);
    const bool offline = d.mTime.mOffline != 0;

    const int32_t queueCount = changes->getParameterCount();
    for (int32_t qi = 0; qi < queueCount; ++qi)
    {
        Vst::IParamValueQueue* queue = changes->getParameterData(qi);
        if (!queue || queue->getPointCount() <= 0) continue;
        const uint32_t h = queue->getParameterId();
        // Published settings live in the controller alone.
        if (!IsInternalParamId(h) && h >= kFirstPublishedSettingId) continue;
        const bool isHelper = mIsSetUp.load() && !IsInternalParamId(h) && GetSlotFromParamId(h) == 0 &&
                              InstrumentParamDescProxy::IsMidiCCHelperIndex(first, GetIndexFromParamId(h));
        int32_t assigned = -1, ccNumber = 0, ccChannel = 0, takeover = 0;
        float low = 0.f, high = 1.f;
        bool relative = false;
        if (isHelper)
        {
            // The helper parameters lie in one run, with 130 numbers for each channel. Helper 267
            // is number 267 % 130 = 7 on channel 267 / 130 = 2.
            const uint32_t k = GetIndexFromParamId(h) - first;
            ccNumber = int32_t(k % 130);
            ccChannel = int32_t(k / 130);
            if (!mController->GetAssignedParam(ccNumber, ccChannel, assigned, low, high, relative, takeover) ||
                assigned < 0)
                continue;
            // When rendering offline, takeover modes 1 and 2 are handled as mode 0.
            if (offline && (takeover == 1 || takeover == 2)) takeover = 0;
        }
        // From here on t is the parameter that really changes: the assigned one for a controller
        // helper, the host's own otherwise.
        const uint32_t t = isHelper ? uint32_t(assigned) : h;
        if (!IsSlotUsable(t)) continue;
        const ParamDescriptor* desc = UsableDescriptor(t);
        if (!desc || desc->mName.empty())
        {
            ENGINE_LOG_AT("process", CLog::kError, "SetUpParams", "error paramid unknown");
            result = false;
            continue;
        }
        if (IsConnected(*desc))
        {
            if (s >= manager.GetSlotCount())
            {
                CLog::Log("process", CLog::kError, "invalid processor slot id");
                continue;
            }
            // The same host list is offered to each slot. A slot picks the parameters of the
            // engine that is active in it and leaves the others to their own slot.
            if (int32_t(desc->mProcessorId) != manager.GetActiveProcessorId(s)) continue;
            if (desc->mEngineParamId == kUnsetIndex)
            {
                ENGINE_LOG_AT("process", CLog::kError, "SetUpParams", "can't forward parameter ", desc->mName,
                              " as it was not connected to a processor param");
                result = false;
                continue;
            }
        }
        else if (s != 0 && desc->mProcessorId == kUnsetIndex)
            continue;

        mPointScratch.clear();
        mForwardTargets.clear();
        if (forwarding) mController->GetForwardTargets(t, mForwardTargets);
        // The points are kept aside only if a mapping or a forward target needs them. Points
        // beyond kMaxMappedPoints still reach the parameter itself but are neither forwarded nor
        // mapped.
        const bool collect = (desc->mMappingFlags & kMappable) != 0 || !mForwardTargets.empty();

        const int32_t points = queue->getPointCount();
        for (int32_t pi = 0; pi < points; ++pi)
        {
            int32_t offset = 0;
            Vst::ParamValue value = 0;
            if (queue->getPoint(pi, offset, value) != Steinberg::kResultOk)
            {
                ENGINE_LOG_AT("process", CLog::kError, "SetUpParams", "error when reading event");
                continue;
            }
            float v = float(value);
            if (isHelper)
            {
                const float raw = v;
                // The controller's travel is scaled to the assigned range: with low 0.2 and high
                // 0.6 a position of 0.5 becomes 0.4.
                v = low + (high - low) * v;
                if (takeover == 3)
                    mController->ApplyTakeover(1, ccNumber, ccChannel, 3, v, v);
                // A relative controller sends movements around its centre, 64 / 127 or 0.503937,
                // which leaves the value alone. With a range of 0 to 1 and a cached 0.4, a raw 65
                // / 127 moves it to about 0.4079. The bounds are ordered first because an
                // assignment may run downwards and std::clamp needs the lower one first.
                if (relative)
                    v = std::clamp(GetCachedValue(t) + (raw - 0.503937f) * (high - low), std::min(low, high),
                                   std::max(low, high));
                else if (takeover != 3)
                {
                    // The current value goes in as c and the value to use is read back from it.
                    // When the takeover refuses the movement, the point is dropped and nothing is
                    // sent or cached.
                    float c = GetCachedValue(t);
                    if (!mController->ApplyTakeover(1, ccNumber, ccChannel, takeover, c, v)) continue;
                    v = c;
                }
            }
            // A part's own all-off ends the keys of that part alone. Part 0 is slot 1, hence the
            // added one.
            if (GetSlotFromParamId(t) == 0 && !IsInternalParamId(t))
                for (uint32_t part = 0; part < 2; ++part)
                    if (int32_t(GetIndexFromParamId(t)) == mPartAllOffIndex[part][0].load() ||
                        int32_t(GetIndexFromParamId(t)) == mPartAllOffIndex[part][1].load())
                        MarkKeysOff(part + 1, offset);
            if (int32_t(GetIndexFromParamId(t)) == mAllNotesOffIndex.load() ||
                int32_t(GetIndexFromParamId(t)) == mAllSoundsOffIndex.load())
            {
                if (GetSlotFromParamId(t) == 0 && !IsInternalParamId(t))
                {
                    // A main all-off is sent as a pulse: 1 here and 0 through the common lines
                    // below, both at the same offset. A host point of 0.7 at offset 32 thus
                    // becomes 1 and then 0 at 32. The collected points get the same pair, so
                    // forwarded parameters see the pulse as well.
                    for (uint32_t k = 0; k <= 2; ++k) MarkKeysOff(k, offset);
                    if (collect && mPointScratch.size() < kMaxMappedPoints) mPointScratch.emplace_back(1.f, offset);
                    AddParameterPacketOnAudioEngineQueue(d, manager, t, offset, false, 1.f);
                    v = 0.f;
                }
            }
            if (collect && mPointScratch.size() < kMaxMappedPoints) mPointScratch.emplace_back(v, offset);
            AddParameterPacketOnAudioEngineQueue(d, manager, t, offset, false, v);
        }

        if (mPointScratch.empty()) continue;
        // A held hardware slot-select stops the forwarding only: the mapping runs.
        if (forwarding)
            for (int32_t target : mForwardTargets)
                for (const auto& [value, offset] : mPointScratch)
                    AddParameterPacketOnAudioEngineQueue(d, manager, uint32_t(target), offset, true, value);

        if ((desc->mMappingFlags & kMappable) && ((desc->mMappingFlags & kMapAssignable) || isHelper))
        {
            // The first point fixes which destinations are served. Later points can change the
            // values of these destinations but not add new ones.
            mMappedValues.clear();
            mController->ComputeMappedValues(t, mPointScratch.front().first, mMappedValues);
            // A part's destination that maps on in turn keeps its value as the
            // last one sent, sent now or not: its own mapping starts from it.
            for (const auto& [dest, value] : mMappedValues)
            {
                // Internal ids have the top bit set: only -1 names nothing.
                if (dest == -1 || GetSlotFromParamId(uint32_t(dest)) < 1) continue;
                const ParamDescriptor* dd = UsableDescriptor(uint32_t(dest));
                if (dd && (dd->mMappingFlags & kMappable) && dd->mNbMapping >= 2) SetCachedValue(uint32_t(dest), value);
            }
            const size_t pairs = std::min(mMappedValues.size(), kMaxMappedPairs);
            // The mapping is dropped as a whole if it might not fit, so that destinations are not
            // left half updated. With 16380 events stored, 3 destinations at 2 points need 6
            // entries where 4 are free, and are ignored.
            if (16384 - d.mParamEventNumber < pairs * mPointScratch.size())
            {
                ENGINE_LOG_AT("process", CLog::kError, "SetUpParams",
                              "too many param messages in input, overflow, mappable param ", desc->mName, " ignored");
                continue;
            }
            // What each destination becomes at each later point, computed once
            // per point; the events still go out destination by destination.
            const size_t points = mPointScratch.size();
            for (size_t pi = 1; pi < points; ++pi)
            {
                mMappedScratch.clear();
                mController->ComputeMappedValues(t, mPointScratch[pi].first, mMappedScratch);
                for (size_t k = 0; k < pairs; ++k)
                {
                    // A destination missing from a later point's result keeps the value of the
                    // first point. If it is listed more than once, the last entry wins.
                    float v = mMappedValues[k].second;
                    for (const auto& [d2, v2] : mMappedScratch)
                        if (d2 == mMappedValues[k].first) v = v2;
                    // Row pi holds the values of point pi. Row 0 stays unused, since the first
                    // point's values are in mMappedValues.
                    mMappedByPoint[pi * kMaxMappedPairs + k] = v;
                }
            }
            for (size_t k = 0; k < pairs; ++k)
            {
                const int32_t dest = mMappedValues[k].first;
                // Another slot's destination is that slot's engine's, never
                // this one's: the controller sends it there.
                if (dest == -1 || GetSlotFromParamId(uint32_t(dest)) != s) continue;
                PlugInHandler* handler = manager.GetActiveHandler(s);
                for (size_t pi = 0; pi < points; ++pi)
                {
                    float v = pi == 0 ? mMappedValues[k].second : mMappedByPoint[pi * kMaxMappedPairs + k];
                    uint32_t used = uint32_t(dest);
                    const ParamDescriptor* dd = UsableDescriptor(used);
                    if (!dd) continue;
                    if (!IsConnected(*dd))
                    {
                        // A destination without an engine connection passes its value to its
                        // linked parameter, inverted: 0.3 arrives there as 0.7. One link is
                        // followed here, unlike in AddParameterPacketOnAudioEngineQueue.
                        if (dd->mLinkedParamId == -1 || GetSlotFromParamId(used) != s) continue;
                        used = uint32_t(dd->mLinkedParamId);
                        v = 1.f - v;
                        dd = UsableDescriptor(used);
                        if (!dd) continue;
                    }
                    // The value is cached before the packet is made, so the cache follows the
                    // mapping even when the engine takes no packet.
                    SetCachedValue(used, v);
                    Proc::ParameterPacket packet;
                    // This writes to the slot's store with the count of d as the index, while
                    // AddParameterPacketOnAudioEngineQueue writes through d.mParamEvents. Both use
                    // one count, so d.mParamEvents has to point to this store.
                    if (handler && handler->CreateParameterPacket(*dd, packet, v) && d.mParamEventNumber < 16384)
                        q.mParamEventStore[d.mParamEventNumber++] =
                            Proc::SParameterEvent{dd->mEngineParamId, mPointScratch[pi].second, packet.mValue};
                }
            }
        }
    }
    return result;
}

void ProcessDataManager::AddParameterPacketOnAudioEngineQueue(Proc::SProcessData& d, PlugInsManager& manager,
                                                              uint32_t id, int32_t offset, bool deferred, float v,
                                                              uint32_t depth)
{
    // Caches a value and sends it to the engine that owns the parameter or, for one without a
    // connection, on to its linked parameter. A descriptor is found only with a controller
    // present, which is why mController is used below without a test.
    const ParamDescriptor* desc = UsableDescriptor(id);
    if (!desc) return;
    SetCachedValue(id, v);
    // A parameter with a single mapping also updates the cached value of its destination. The
    // bounds keep out internal ids, which are negative as an int32_t, and ids beyond the three
    // slots that have tables.
    if ((desc->mMappingFlags & kMappable) && desc->mNbMapping == 1)
    {
        int32_t dest = -1;
        if (mController->GetMappedDestination(id, dest, 0) && dest >= 0 && dest < 3000000)
            SetCachedValue(uint32_t(dest), v);
    }
    if (IsConnected(*desc))
    {
        if (d.mParamEventNumber >= 16384)
        {
            ENGINE_LOG_AT("process", CLog::kError, "AddParameterPacketOnAudioEngineQueue",
                          "too many param messages in input, overflow, param ", desc->mName, " ignored");
            return;
        }
        const uint32_t slot = GetSlotFromParamId(id);
        PlugInHandler* handler = slot < manager.GetSlotCount() ? manager.GetActiveHandler(slot) : nullptr;
        Proc::ParameterPacket packet;
        if (handler && handler->CreateParameterPacket(*desc, packet, v))
        {
            const Proc::SParameterEvent ev{desc->mEngineParamId, offset, packet.mValue};
            // A forwarded value may belong to another slot than d does, so it goes into the
            // deferred queue of its own slot instead of the list being filled.
            if (deferred)
                mQueues->mIndex[slot].mDeferredParamQueue.Push(ev);
            else if (d.mParamEvents)
                d.mParamEvents[d.mParamEventNumber++] = ev;
        }
        else
            CLog::Log("parameters", CLog::kError, "Failed to CreateParameterPacket for param : ", desc->mName);
        return;
    }
    if (desc->mLinkedParamId != -1)
    {
        // Links may form a cycle: follow a bounded number of them.
        if (depth >= kMaxLinkDepth)
        {
            ENGINE_LOG_AT("parameters", CLog::kError, "AddParameterPacketOnAudioEngineQueue",
                          "parameter link cycle, value dropped for param ", desc->mName);
            return;
        }
        // Each link inverts the value: 0.25 reaches the first linked parameter as 0.75 and, if
        // that one is linked on in turn, the next as 0.25 again.
        AddParameterPacketOnAudioEngineQueue(d, manager, uint32_t(desc->mLinkedParamId), offset, deferred, 1.f - v,
                                             depth + 1);
    }
}

// --- engine output to host --------------------------------------------------

void ProcessDataManager::TearDownBlockOutput(Proc::SProcessData& d, const Vst::ProcessData& host, uint32_t a,
                                             PlugInsManager& manager, bool activePosition)
{
    if (a >= 4)
    {
        ENGINE_LOG_AT("process", CLog::kError, "TearDownQuarvinProcessData", kWrongThread);
        return;
    }
    // The steps below run in order: data blocks, parameter values, used input data, feedback, MIDI
    // for the host and key states. Without activePosition the engine is one being replaced: its
    // data, values and feedback are discarded, but its input memory is still retired and its notes
    // still count.
    auto& q = mQueues->mIndex[a];
    // Most blocks give nothing back: the lookups below wait for an item.
    const bool engineOutput = (d.mOutData && d.mOutDataNumber > 0) || (d.mOutParams && d.mOutParamNumber > 0);
    // Stays null when there is nothing to translate or the engine is not the active one. The loops
    // below test it and then send nothing.
    const InstrumentParamDescProxy* proxy =
        activePosition && engineOutput && mController ? mController->GetDescriptorProxy() : nullptr;
    bool sentToMidiOutput = false;

    if (activePosition && engineOutput)
    {
        uint32_t c = d.mOutData ? d.mOutDataNumber : 0;
        if (c > kMaxOutputItems)
        {
            // Take what the engine's list holds up to our limit; report the rest.
            ENGINE_LOG_AT("process", CLog::kError, "TearDownQuarvinProcessData", "overflow too many output messages, ",
                          c - kMaxOutputItems, " dropped");
            c = kMaxOutputItems;
        }
        for (uint32_t i = 0; i < c && proxy; ++i)
        {
            const Proc::SDataItem& item = d.mOutData[i];
            uint32_t h = 0;
            if (!proxy->GetParamIdFromEngineId(a, item.mId, h))
            {
                ENGINE_LOG_AT("parameters", CLog::kError, "TearDownQuarvinProcessData",
                              "Audio Engine parameter not found on processor (ProcessorParamId =", item.mId, ")");
                continue;
            }
            // The queue is checked before memory is taken from the arena. A block allocated
            // without a queued message would never be released, and the read position would no
            // longer match the messages that follow.
            if (q.mMessageOutputQueue.Size() >= q.mMessageOutputQueue.kCapacity) continue;
            SOutputMessage message;
            message.mParamId = h;
            message.mSize = item.mSize;
            uint8_t* block = nullptr;
            if (item.mSize <= SMessageArena::kMaxMessage && ArenaAllocate(a, item.mSize, block))
            {
                if (item.mSize) std::memcpy(block, item.mData, item.mSize);
                message.mInArena = true;
                message.mData = block;
            }
            else
            {
                // When the arena has no room, a message that may be lost is dropped here; the
                // others take heap memory, which timerCallback frees later.
                if (proxy->GetDescriptor(h).mCanLoseMessageFromProcessor) continue;
                // An empty message still gets one byte, because ReleaseOutputMessage treats a null
                // pointer as an error.
                message.mData = std::malloc(item.mSize ? item.mSize : 1);
                if (!message.mData) continue;
                if (item.mSize) std::memcpy(message.mData, item.mData, item.mSize);
                message.mInArena = false;
            }
            q.mMessageOutputQueue.Push(message);
            RequestDrain();
        }
        d.mOutDataNumber = 0;

        // Once the value queue has overflowed, the slot's values are skipped until timerCallback
        // has emptied the queue and cleared the flag. This also keeps the error from being logged
        // again in each block.
        if (!mOutputOverflow[a] && d.mOutParams && proxy)
        {
            PlugInHandler* handler = a < manager.GetSlotCount() ? manager.GetActiveHandler(a) : nullptr;
            for (uint32_t i = 0; i < d.mOutParamNumber; ++i)
            {
                const Proc::SParameterEvent& value = d.mOutParams[i];
                uint32_t h = 0;
                if (!proxy->GetParamIdFromEngineId(a, value.mId, h))
                {
                    ENGINE_LOG_AT("parameters", CLog::kError, "TearDownQuarvinProcessData",
                                  "Audio Engine parameter not found on processor (ProcessorParamId =", value.mId, ")");
                    continue;
                }
                const ParamDescriptor& desc = proxy->GetDescriptor(h);
                float v = value.mValue;
                // Engine values use the engine's scale and have to be converted for the
                // controller. Without a handler the raw value is passed on.
                if (handler)
                    v = handler->ScaleIProcessorValueToParam(desc, value.mValue);
                else
                    CLog::Log("process", CLog::kError, "invalid processor slot id");
                RequestDrain();
                if (!q.mParamOutputQueue.Push(Proc::SParameterEvent{h, value.mOffset, v}))
                {
                    ENGINE_LOG_AT("parameters", CLog::kError, "AddParameterPacketOnOutputQueue",
                                  "No more space available in the parameter output queue");
                    mOutputOverflow[a] = true;
                    break;
                }
                if (desc.HasFlag(kRealTimeMidi) && mController)
                {
                    mController->SendToMidiOutput(h, value.mOffset, v);
                    sentToMidiOutput = true;
                }
            }
        }
        d.mOutParamNumber = 0;
    }
    else
    {
        d.mOutDataNumber = 0;
        d.mOutParamNumber = 0;
    }

    if (d.mDataItems && d.mDataItemNumber > 0)
    {
        // The engine has finished with these input blocks. Their heap memory is handed to the
        // message thread, which frees it in timerCallback, so the audio thread does not call free.
        for (uint32_t i = 0; i < d.mDataItemNumber; ++i) q.mRetiredDataQueue.Push(d.mDataItems[i]);
        RequestDrain();
    }
    d.mDataItemNumber = 0;
    d.mDataItems = nullptr;

    if (activePosition && d.mFeedbackNumber > 0 && d.mFeedback)
    {
        // Streams beyond the published count have no holder yet: skipped.
        const uint32_t streams = std::min(q.mFeedbackStreams.Size(), d.mFeedbackNumber);
        for (uint32_t i = 0; i < streams; ++i)
            if (d.mFeedback[i])
                if (SpinLockedFloatBuffer* holder = q.mFeedbackStreams.Get(i))
                    holder->TryAppend(d.mFeedback[i], d.mBlockLength);
    }

    if (host.outputEvents && mSendMidiToHost && d.mOutMidiEventNumber > 0 && d.mOutMidiEvents)
        for (uint32_t i = 0; i < d.mOutMidiEventNumber; ++i)
        {
            const Proc::SMidiEvent& m = d.mOutMidiEvents[i];
            const uint8_t kind = m.mBytes[0] & 0xF0;
            // Note messages are the only kind passed to the host here.
            if (kind != 0x80 && kind != 0x90) continue;
            Vst::Event e{};
            e.busIndex = 0;
            e.sampleOffset = m.mOffset;
            // By MIDI convention a note-on with velocity 0 is a release, so it falls to the other
            // branch: the bytes 0x90, 60, 0 become a note-off for 60.
            if (kind == 0x90 && m.mBytes[2] != 0)
            {
                e.type = Vst::Event::kNoteOnEvent;
                e.noteOn.channel = m.mBytes[0] & 0x0F;
                e.noteOn.pitch = m.mBytes[1];
                e.noteOn.velocity = float(m.mBytes[2]) * (1.f / 127.f);
            }
            else
            {
                e.type = Vst::Event::kNoteOffEvent;
                e.noteOff.channel = m.mBytes[0] & 0x0F;
                e.noteOff.pitch = m.mBytes[1];
                e.noteOff.velocity = float(m.mBytes[2]) * (1.f / 127.f);
            }
            host.outputEvents->addEvent(e);
        }

    // Only a block with notes has key states to report: most blocks skip the
    // controller's lookups.
    const auto hasNote = [](const Proc::SMidiEvent* list, uint32_t n) {
        for (uint32_t i = 0; list && i < n; ++i)
            if (list[i].mBytes[0] >= 0x80 && list[i].mBytes[0] <= 0x9F) return true;
        return false;
    };
    const auto isAllOff = [](const Proc::SMidiEvent& e) {
        return (e.mBytes[0] & 0xF0) == 0xB0 && (e.mBytes[1] == 120 || e.mBytes[1] == 123);
    };
    // Where in each list an all-off came: a note at the same offset before it
    // in its list is still ended by it.
    uint32_t allOffAt[2] = {UINT32_MAX, UINT32_MAX};
    // The engine's own notes come first and the notes it was given second. They are scanned in
    // this order, so for a key found in both lists the given notes decide the state.
    const Proc::SMidiEvent* lists[2] = {d.mOutMidiEvents, d.mMidiEvents};
    const uint32_t sizes[2] = {d.mOutMidiEventNumber, d.mMidiEventNumber};
    // The all-offs in a replaced engine's list were passed to it, and marked
    // the keys there when no active engine of the slot had them.
    for (uint32_t l = 0; a <= 2 && l < (activePosition ? 2u : 1u); ++l)
        for (uint32_t i = 0; lists[l] && i < sizes[l]; ++i)
            if (isAllOff(lists[l][i]))
            {
                if (allOffAt[l] == UINT32_MAX) allOffAt[l] = i;
                MarkKeysOff(a, lists[l][i].mOffset);
            }
    // The exchange takes the mark and clears it in one step, even if no keyboard parameters exist,
    // so that it cannot end keys in a later block.
    const bool keysOff = a <= 2 && mKeysOffPending[a].exchange(false, std::memory_order_relaxed);
    const int32_t keysOffOffset = keysOff ? mKeysOffOffset[a].load(std::memory_order_relaxed) : 0;
    if (a <= 2 && mController &&
        (keysOff || hasNote(d.mOutMidiEvents, d.mOutMidiEventNumber) || hasNote(d.mMidiEvents, d.mMidiEventNumber)))
    {
        // The 128 keys have consecutive parameter ids starting at this one. A part also shows its
        // keys on the main keyboard of slot 0; for slot 0 itself the 0 merely passes the test
        // below.
        const int32_t base = mController->GetSpecialParamId(a, kRoleKeyboardNote1);
        const int32_t main = a > 0 ? mController->GetSpecialParamId(0, kRoleKeyboardNote1) : 0;
        if (base != -1 && main != -1)
        {
            // mKeyStates is all unset between blocks: only a block with notes
            // walks the keys, and that walk leaves them unset again.
            bool anyNote = false;
            // Keys a note-on after the all-off holds again.
            bool heldAfter[128] = {};
            auto scan = [&](uint32_t l) {
                const Proc::SMidiEvent* list = lists[l];
                for (uint32_t i = 0; list && i < sizes[l]; ++i)
                {
                    const uint8_t st = list[i].mBytes[0];
                    if (st < 0x80 || st > 0x9F) continue;
                    anyNote = true;
                    uint32_t key = list[i].mBytes[1] & 0x7F;
                    if (a > 0)
                        for (uint32_t k = 0; k < 128; ++k)
                            if (mHeldNotes[a][k] != kNoteNone && mHeldNotes[a][k] == key)
                            {
                                key = k;
                                break;
                            }
                    const bool on = (st & 0xF0) == 0x90 && list[i].mBytes[2] > 0;
                    // With an all-off at offset 64, a note-on at 10 is ended and one at 100 is
                    // not. At 64 itself the order in the list decides, as far as that list holds
                    // an all-off at all.
                    const bool ended = keysOff && (list[i].mOffset < keysOffOffset ||
                                                   (list[i].mOffset == keysOffOffset && allOffAt[l] != UINT32_MAX &&
                                                    i < allOffAt[l]));
                    heldAfter[key] = on && !ended;
                    // A later event for the same key overwrites the earlier one, so a key gets one
                    // state per block, reported at offset 0.
                    mKeyStates[key] = Proc::SParameterEvent{uint32_t(base) + key, 0,
                                                            on && !ended ? float(list[i].mBytes[2]) / 127.f : 0.f};
                }
            };
            scan(0);
            scan(1);
            if (keysOff)
            {
                // Every note before the all-off ended: what is still lit goes
                // dark, and only keys struck after it count as held.
                for (uint32_t key = 0; key < 128; ++key)
                    if (mLitKeys[a][key] && mKeyStates[key].mId == 0xFFFFFFFFu)
                    {
                        mKeyStates[key] = Proc::SParameterEvent{uint32_t(base) + key, 0, 0.f};
                        anyNote = true;
                    }
                int32_t held = 0;
                for (uint32_t key = 0; key < 128; ++key)
                {
                    // The count is taken anew from the table instead of being decremented, so it
                    // matches the entries however many keys the all-off ended.
                    if (!heldAfter[key]) mHeldNotes[a][key] = kNoteNone;
                    if (mHeldNotes[a][key] != kNoteNone) ++held;
                }
                mHeldNoteCount[a] = held;
            }
            for (uint32_t key = 0; anyNote && key < 128; ++key)
            {
                const Proc::SParameterEvent k = mKeyStates[key];
                if (k.mId == 0xFFFFFFFFu) continue;
                // Restores the unset mark as the entry is used, which leaves the table ready for
                // the next block.
                mKeyStates[key].mId = 0xFFFFFFFFu;
                mLitKeys[a][key] = k.mValue > 0.f;
                AddParameterPacketOnOutputQueue(a, k);
                if (mController->ForwardKeyStatesToMidiOutput())
                {
                    mController->SendToMidiOutput(k.mId, 0, k.mValue);
                    sentToMidiOutput = true;
                }
                if (a > 0) AddParameterPacketOnOutputQueue(a, Proc::SParameterEvent{uint32_t(main) + key, 0, k.mValue});
            }
        }
    }
    // Only this step fills the MIDI output's queue: a block that sent nothing
    // has no one to wake.
    if (sentToMidiOutput && mController) mController->WakeMidiOutput();
}

// --- message thread ---------------------------------------------------------

void ProcessDataManager::timerCallback()
{
    if (!mIsSetUp.load()) ENGINE_LOG_AT("message", CLog::kError, "timerCallback", "you need to call setup first");
    ENGINE_LOG_AT("message", CLog::kDebug, "timerCallback", "run ProcessDataManager::timerCallback");
    if (!mController) return;
    // Each slot has its own try block, so a failure in one does not keep the others from being
    // served. The limits on the loops bound the time one run takes on the message thread; what is
    // left over asks for another run at the end.
    for (uint32_t index = 0; index < 3; ++index)
    {
        auto& q = mQueues->mIndex[index];
        try
        {
            Proc::SDataItem retired;
            for (int i = 0; i < 4098 && q.mRetiredDataQueue.Pop(retired); ++i) std::free(retired.mData);

            // The count runs from 512 down to 0, which allows 513 messages. Reaching -1 is how the
            // code below recognises that the limit was hit.
            int budget = 512;
            bool stop = false;
            SOutputMessage message;
            while (!stop && budget >= 0 && PopOutputMessage(index, message))
            {
                // Releases the message at the end of each pass, also when the edit throws. Without
                // it the next pop would find the arena's read position unmoved and throw. Its own
                // exceptions are caught because a destructor must not let them out.
                struct Release
                {
                    ProcessDataManager* mSelf;
                    uint32_t mIndex;
                    SOutputMessage& mMessage;
                    ~Release() { try { mSelf->ReleaseOutputMessage(mIndex, mMessage); } catch (...) {} }
                } release{this, index, message};
                if (mIsSetUp.load())
                {
                    ParamValue value(message.mData, message.mSize);
                    // A description that answers an outdated request is dropped here; the message
                    // is still released.
                    if (NameDescribeRequest(index, message.mParamId, value))
                        mController->PerformEngineEdit(message.mParamId, value);
                }
                else
                    stop = true;
                --budget;
            }
            if (budget < 0)
                CLog::Log("message", CLog::kError, "assert fail  => nb_messages_max >= 0\nat file : ",
                          Quarvin::SourceBaseName(__FILE__), " +", __LINE__,
                          " [ timerCallback ] too many messages pushed on mMessageOutputQueue by audioengine");

            Proc::SParameterEvent value;
            for (int i = 0; i < 514 && q.mParamOutputQueue.Pop(value); ++i)
            {
                if (!mIsSetUp.load()) break;
                mController->PerformEngineEdit(value.mId, ParamValue(value.mValue));
            }
            // The queue has been drained, so TearDownBlockOutput may push values again. After an
            // exception the flag stays set until a later run succeeds.
            mOutputOverflow[index] = false;
        }
        catch (...)
        {
            ENGINE_LOG_AT("message", CLog::kError, "timerCallback",
                          "ProcessDataManager::timerCallback working quit unexpectedly");
        }
    }
    if (mIsSetUp.load()) mController->ApplyEngineReportedValues();
    if (mIsSetUp.load())
    {
        try
        {
            mController->RunDeferredWork();
        }
        catch (...)
        {
            ENGINE_LOG_AT("message", CLog::kError, "timerCallback", "deferred work failed");
        }
    }
    // What this run had to leave (a budget reached, values held back while
    // a preset loads) asks for the next run.
    bool left = mManager != nullptr && mManager->mSnapshotReady.load();
    for (uint32_t index = 0; index < 3 && !left; ++index)
    {
        const auto& q = mQueues->mIndex[index];
        left = !q.mMessageOutputQueue.IsEmpty() || !q.mParamOutputQueue.IsEmpty() || !q.mRetiredDataQueue.IsEmpty();
    }
    if (left) RequestDrain();
}

// Puts the shell's parameter id back into a description that the engine answered under its own id.
// The result is false just for an answer to an outdated request; messages of another kind, or
// without a request number, come back true and unchanged.
bool ProcessDataManager::NameDescribeRequest(uint32_t index, uint32_t id, ParamValue& answer) const
{
    const InstrumentParamDescProxy* proxy = mController->GetDescriptorProxy();
    if (!proxy || index >= 4 || proxy->GetDescriptor(id).mProcessorParamName != kDescribeAnswerName) return true;
    uint8_t* bytes = answer.GetData();
    const uint64_t size = answer.GetSize();
    // The request number is the last four bytes, right after the NUL. For the text Gain the size
    // is 4 + 1 + 4 = 9 and the NUL is at 4, so 9 - 4 = 5 confirms the layout.
    const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(bytes, 0, size_t(size)));
    // An engine that names no request: its answer goes as it came.
    if (!nul || uint64_t(bytes + size - nul) != 5) return true;
    float asked = 0.f;
    std::memcpy(&asked, nul + 1, 4);
    // Only the last request is answered for its own: the message area has
    // asked for another parameter since the others.
    const uint64_t last = mLastDescribeRequest[index].load();
    // The number came back as it was sent, so the comparison can be exact. Written as a negation,
    // it also drops a NaN, which equals nothing.
    if (!(asked == PairHalf(last, false))) return false;
    const float shell = PairHalf(last, true);
    std::memcpy(bytes + (size - 4), &shell, 4);
    return true;
}

// Delivers an edit from the controller's side to the engine. Floats become parameter events, other
// values data blocks and keyboard parameters MIDI notes. The result is false if the parameter is
// unknown, the size does not fit, or the engine or queue did not take it; a parameter the engine
// has no interest in counts as delivered.
bool ProcessDataManager::PushParamDataFromProcessorNotify(uint32_t id, const void* data, uint64_t size,
                                                          PlugInsManager& manager)
{
    if (!mIsSetUp.load())
        ENGINE_LOG_AT("message", CLog::kError, "PushParamDataFromProcessorNotify",
                      "you need to call setup first to use the base processor ptr");
    const InstrumentParamDescProxy* proxy = mController ? mController->GetDescriptorProxy() : nullptr;
    uint32_t slot = 0;
    if (!proxy || !proxy->GetSlotIdFromParamId(id, slot))
    {
        CLog::Log("internal", CLog::kError, "out of range param id ", id, "\n[LOG] ## ", "slot_id", " = ", slot);
        return false;
    }
    const ParamDescriptor& desc = proxy->GetDescriptor(id);
    if (desc.mName.empty())
    {
        CLog::Log("internal", CLog::kError, "message could not be delivered because descriptor does not exist for param ", id);
        return false;
    }
    if (IsConnected(desc))
    {
        // The default value gives the largest size the engine expects. Larger data is refused
        // unless the parameter is declared variable in size; smaller data passes.
        if (size > desc.mDefaultValue.GetSize() && !desc.HasFlag(kVariableSize))
        {
            CLog::Log("internal", CLog::kError, "message and data size are not coherent for param ", desc.mName);
            return false;
        }
        if (slot > 3)
        {
            CLog::Log("process", CLog::kError, "Slot id not defined ", slot);
            return false;
        }
        PlugInHandler* handler = slot < manager.GetSlotCount() ? manager.GetActiveHandler(slot) : nullptr;
        auto& q = mQueues->mIndex[slot];
        // A direct call must not overlap a process call that is starting: hold the slot meanwhile.
        auto callDirect = [&](auto&& call) {
            if (slot >= PlugInsManager::kMaxSlots) return false;
            manager.LockActiveFromThread(slot);
            bool ok = false;
            try
            {
                // The handler is fetched again under the lock, since the engine may have been
                // exchanged after the first look.
                PlugInHandler* h = manager.GetActiveHandler(slot);
                ok = h && call(*h);
            }
            catch (...)
            {
                // Without this the slot would stay locked after an exception and be lost to the
                // audio thread.
                manager.UnlockActive(slot);
                throw;
            }
            manager.UnlockActive(slot);
            return ok;
        };
        if (IsFloatParam(desc))
        {
            float v = 0.f;
            // Missing or short data leaves the value at 0.
            if (data && size >= 4) std::memcpy(&v, data, 4);
            if (desc.mProcessorParamName == kDescribeRequestName)
            {
                const float shell = v;
                v = EngineDescribeRequest(*proxy, slot, v);
                // The pair is stored before the request leaves, so that the answer, which comes
                // back on another path, finds it. A newer request overwrites it, and answers to
                // older ones are then dropped by NameDescribeRequest.
                mLastDescribeRequest[slot].store(DescribeRequestPair(shell, v));
            }
            Proc::ParameterPacket packet;
            if (!handler || !handler->CreateParameterPacket(desc, packet, v))
            {
                ENGINE_LOG_AT("message", CLog::kError, "PushParamDataFromProcessorNotify",
                              " CreateParamPacket failed for param ", desc.mName);
                return false;
            }
            CLog::Log("parameters", CLog::kInfo, "Controller::pushToProcessQueue (", desc.mName, " = ", v, ")");
            // While processing is stopped, the engine is called directly under the slot lock
            // instead of leaving the value in a queue that the audio side reads.
            if (!mController->IsProcessing())
                return callDirect([&](PlugInHandler& h) { return h.SetParameterValue(desc.mEngineParamId, packet.mValue); });
            if (!q.mParamInputQueue.Push(Proc::SParameterEvent{desc.mEngineParamId, 0, packet.mValue}))
            {
                ENGINE_LOG_AT("message", CLog::kError, "PushParamDataFromProcessorNotify",
                              " Push failed in mParamInputQueue for param ", desc.mName);
                return false;
            }
            return true;
        }
        if (!mController->IsProcessing())
            return callDirect([&](PlugInHandler& h) {
                uint32_t n = uint32_t(size);
                return h.SetData(desc.mEngineParamId, data, &n);
            });
        // The caller's buffer is not kept beyond this call, so the queue gets its own copy.
        // Ownership goes with the item; if the push fails the copy is freed here. Asking for at
        // least one byte makes a null result mean a failed allocation.
        void* copy = std::malloc(size ? size : 1);
        if (!copy) return false;
        if (size) std::memcpy(copy, data, size);
        Proc::SDataItem item;
        item.mId = desc.mEngineParamId;
        item.mSize = size;
        item.mData = copy;
        if (!q.mMessageInputQueue.Push(item))
        {
            ENGINE_LOG_AT("message", CLog::kError, "PushParamDataFromProcessorNotify",
                          " Push failed in mMessageInputQueue for param ", desc.mName);
            std::free(copy);
            return false;
        }
        return true;
    }

    const int32_t k = slot <= 2 ? mController->GetSpecialParamId(slot, kRoleKeyboardNote1) : -1;
    if (k != -1 && id >= uint32_t(k) && id < uint32_t(k) + 128)
    {
        float v = 0.f;
        if (data && size >= 4) std::memcpy(&v, data, 4);
        // The fraction is cut, so a value below 1 / 127 gives velocity 0 and is sent as a
        // note-off, while 0.5 gives 63.
        const int velocity = int(v * 127.0f);
        Proc::SMidiEvent ev;
        ev.mBytes[0] = velocity != 0 ? 0x90 : 0x80;
        ev.mBytes[1] = uint8_t((id - uint32_t(k)) & 0x7F);
        ev.mBytes[2] = uint8_t(velocity & 0x7F);
        ev.mSize = 3;
        // A key on the main keyboard is offered to each index, where ProcessMidiEventInSlots can
        // apply the channel and range of the part. A part's own keyboard reaches just that part.
        if (slot == 0)
            for (auto& index : mQueues->mIndex) index.mMidiInputQueue.Push(ev);
        else
            mQueues->mIndex[slot].mMidiInputQueue.Push(ev);
        return true;
    }
    // Controller-side parameters (macro targets and names, part switches) have nothing to tell the engine.
    if (!desc.mTransmittedToProcessor)
        return true;
    CLog::Log("internal", CLog::kError, "this message is not handled yet for param ", desc.mName);
    return false;
}

void ProcessDataManager::SetSampleRate(float rate)
{
    mStreamRate = rate;
    for (auto& q : mQueues->mIndex) q.mFeedbackStreams.SetSampleRate(rate);
}

void ProcessDataManager::SetFeedbackStreamCount(uint32_t index, uint32_t count, float rate)
{
    if (index >= 4) return;
    // Resize reports how many streams it could provide. Fewer than asked for is logged, and
    // TearDownBlockOutput skips the streams without a holder.
    if (mQueues->mIndex[index].mFeedbackStreams.Resize(count, rate) < count)
        CLog::Log("param", CLog::kError, "Too many feedback streams in the engine: ", count);
}

// Lends the stream's buffer to the caller; it stays owned by the slot's streams. An index of 4 or
// more returns false without touching the buffer argument, and an unknown channel sets it to null.
bool ProcessDataManager::GetFeedbackStream(uint32_t index, uint32_t channel, SpinLockedFloatBuffer*& buffer)
{
    if (index >= 4) return false;
    buffer = mQueues->mIndex[index].mFeedbackStreams.Get(channel);
    return buffer != nullptr;
}

} // namespace Quarvin::WrapperLib
