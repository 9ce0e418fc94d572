/*
 * Renders one host block through up to three engine slots: slots 1 and 2 play into private part
 * buffers, and the engine of slot 0 takes those as inputs and writes the host's outputs. Four
 * records carry the engine calls, so that one slot at a time can run its active and its pending
 * engine side by side in a crossfade, with slot 0 free to do so as well. ProcessBlock locks the
 * slots, wires the records, runs the parts before the main engine and unlocks at the end.
 * SSlotSwitchState carries ramps, held notes and switch states from block to block. Record 2 may
 * be run by a worker thread.
 */
#include "QuarvinProcessor/PlugInsMixer.h"

#include "Interfaces/IEngineHostController.h"
#include "QuarvinProcessor/EngineLog.h"
#include "QuarvinProcessor/PlugInHandler.h"
#include "QuarvinProcessor/PlugInsManager.h"
#include "QuarvinProcessor/ProcessDataManager.h"

#include "PerfLogger.h"

#include <pthread.h>
#include <sched.h>
#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <utility>
#include <system_error>
#include <string>
#include <vector>

namespace Quarvin::WrapperLib
{
namespace Proc = Quarvin::Processor;
namespace Vst = Steinberg::Vst;

namespace
{
// EngineMeasure computes a position in this list from the slot number, so slot0 to slot2 must stay
// in a row, followed directly by their three primed twins for the pending engines.
const std::vector<std::string> kMeasureNames = {"process", "slot0", "slot1", "slot2", "slot0'",
                                                  "slot1'", "slot2'", "audio wait", "callback", "slot1 wait",
                                                  "slot2 wait", "slot1 sleep", "slot2 sleep"};

// Adds four samples per round and finishes one by one. With n = 10 the first loop covers samples 0
// to 7 and the second covers 8 and 9; with n = 0 neither loop runs.
void AddInto(float* to, const float* from, uint32_t n)
{
    uint32_t i = 0;
    for (; i + 4 <= n; i += 4)
    {
        to[i] += from[i];
        to[i + 1] += from[i + 1];
        to[i + 2] += from[i + 2];
        to[i + 3] += from[i + 3];
    }
    for (; i < n; ++i) to[i] += from[i];
}
} // namespace

// Scales sample j by gain - j * step, held within 0 and 1. With gain 1 and step 0.25 the factors
// are 1, 0.75, 0.5, 0.25, 0 and then 0 to the end of the buffer. The gain comes by value, so the
// ramp's stored gain does not move here and has to be advanced between blocks by the owner of the
// switch state.
void ApplyGainRamp(float* buffer, uint32_t count, float step, float gain)
{
    if (!buffer || count == 0) return;
    // Written as a negated comparison so that a NaN gain also ends in silence instead of spreading
    // into the samples.
    if (!(gain > 0.f))
    {
        std::memset(buffer, 0, sizeof(float) * count);
        return;
    }
    for (uint32_t j = 0; j < count; ++j) buffer[j] *= std::clamp(gain - float(j) * step, 0.f, 1.f);
}

PlugInsMixer::PlugInsMixer(PlugInsManager& manager, ProcessDataManager& processData)
    : mProcessDataManager(processData), mPlugInsManager(manager), mBufferPages(kBufferChannels * size_t(kMaxBlock))
{
    // One allocation is cut into runs of kMaxBlock floats: the two channels of each part, then the
    // discard buffer, then the sink. kBufferChannels must count them all, or the sink would reach
    // past the end.
    float* next = mBufferPages.data();
    for (auto& part : mPartBuffers)
        for (auto& channel : part)
            channel = std::exchange(next, next + kMaxBlock);
    mDiscardBuffer = std::exchange(next, next + kMaxBlock);
    mSinkBuffer = next;
    // The pointer tables start out on the discard buffer, so an entry that no later set-up has
    // touched still points at real memory of kMaxBlock samples.
    for (uint32_t r = 0; r < 4; ++r)
    {
        for (auto& p : mOutputTables[r]) p = mDiscardBuffer;
        for (auto& p : mInputTables[r]) p = mDiscardBuffer;
        for (auto& p : mSideChainTables[r]) p = mDiscardBuffer;
        Proc::SProcessData& d = mRecords[r].mProcessData;
        d.mTime.mSampleRate = d.mTimeV3.mSampleRate = 44100.f;
        d.mTime.mTempo = d.mTimeV3.mTempo = 120.f;
    }
    for (auto& stop : mWorkerStop) stop.store(false);
    mPerfCounters = PerfCounterSet::Create(kMeasureNames, PerfCounterSet::kMicroseconds);
    mPerfLogging = mPerfCounters->IsEnabled();
}

PlugInsMixer::~PlugInsMixer()
{
    try
    {
        // SetActive stops the worker only when the mixer was active and has at least two slots, so
        // StopWorker is called again for the remaining cases; a second call finds no thread to
        // join. Exceptions are swallowed because one leaving a destructor would end the process.
        SetActive(false);
        StopWorker();
    }
    catch (...)
    {
    }
}

bool PlugInsMixer::HandlerReady(PlugInHandler* h) const { return h && h->IsInitialized(); }

// Tells whether the active position is out of the hands of other threads. A word already at kAudio
// counts as usable; a free word is taken and given back at once, so the probe leaves no lock
// behind. It says nothing about an engine being present, only about the lock.
bool PlugInsMixer::ProbeActive(uint32_t slot)
{
    if (mPlugInsManager.mActiveLocks[slot].load() == PlugInsManager::kAudio) return true;
    if (mPlugInsManager.TryLockActiveFromAudio(slot))
    {
        mPlugInsManager.UnlockActive(slot);
        return true;
    }
    return false;
}

namespace
{
// A block the main slot did not render must not leave stale samples behind.
void SilenceHostOutputs(Vst::ProcessData& host)
{
    if (!host.outputs || host.numSamples <= 0) return;
    for (int32_t b = 0; b < host.numOutputs; ++b)
        for (int32_t c = 0; c < host.outputs[b].numChannels; ++c)
            if (host.outputs[b].channelBuffers32 && host.outputs[b].channelBuffers32[c])
                std::memset(host.outputs[b].channelBuffers32[c], 0, sizeof(float) * size_t(host.numSamples));
}
} // namespace

// A block that fails for any reason reported by ProcessBlock, an oversized one included, is turned
// into silence over the host's full sample count. A thrown exception passes through without this
// step.
bool PlugInsMixer::Process(Vst::ProcessData& host, SSlotSwitchState& sw)
{
    const bool result = ProcessBlock(host, sw);
    if (!result) SilenceHostOutputs(host);
    return result;
}

bool PlugInsMixer::ProcessBlock(Vst::ProcessData& host, SSlotSwitchState& sw)
{
    IEngineHostController* controller = mProcessDataManager.GetController();
    // The load is measured only while its meter can be seen or performance logging is on.
    const bool metered = mCpuParamId != -1 && controller && controller->IsSlotGuiVisible(0);
    const bool timed = metered || mPerfLogging;
    const uint32_t n = uint32_t(std::max(host.numSamples, 0));
    // Part, discard and sink buffers hold kMaxBlock samples per channel. A longer block is refused
    // here, before any slot is locked, so there is nothing to release on this path.
    if (n > kMaxBlock)
    {
        CLog::Log("process", CLog::kError, "PlugInsMixer : the requested buffer period is too high : ", n);
        return false;
    }
    UpdateTimingReferences(n);
    Vst::IParameterChanges* changes = host.inputParameterChanges;
    mBlockChanges = changes && changes->getParameterCount() > 0 ? changes : nullptr;
    mBlockEventCount = host.inputEvents ? host.inputEvents->getEventCount() : 0;
    if (mPerfLogging)
    {
        // Stopping and restarting the same counter at each block makes it measure the time from
        // one call to the next, not the work inside a call.
        mPerfCounters->Stop(kMeasureCallback);
        mPerfCounters->Start(kMeasureCallback);
    }
    if (timed)
        mPerfCounters->Start(kMeasureProcess);

    const bool offline = host.processMode == Vst::kOffline;
    if (host.processContext && controller)
    {
        // The flag turns a level into an edge: the takeover state is reset once when playback or
        // an offline render begins, and the flag is rearmed by the first block that is neither
        // playing nor offline.
        bool& flag = controller->TakeoverResetFlag();
        const bool playing = (host.processContext->state & Vst::ProcessContext::kPlaying) != 0;
        if (!flag && (offline || playing))
        {
            controller->ResetTakeoverState();
            flag = true;
        }
        else if (flag && !playing && !offline)
            flag = false;
    }
    if (!offline)
    {
        // Counts frames until the parameter snapshots are due again. At 48000 Hz the period is
        // 1440 frames: blocks of 512 bring the counter to 512, 1024 and 1536, so the third marks
        // the slots due and leaves 96. Keeping the remainder holds the average rate steady, and
        // the loop copes with blocks longer than one period.
        mSnapshotCounter += int32_t(n);
        if (mSnapshotCounter > mSnapshotPeriod)
        {
            for (bool& due : mSnapshotDue) due = true;
            do
                mSnapshotCounter -= mSnapshotPeriod;
            while (mSnapshotCounter > mSnapshotPeriod);
        }
    }

    const uint32_t slotCount = mPlugInsManager.GetSlotCount();

    bool result = true;
    bool reachedParts = false;
    try
    {
        // Slot 0: record 0 runs the active position, record 3 the pending one.
        SMixerRecord& r0 = mRecords[0];
        // Records 0 and 3 are not cleared here: this relies on UnlockSlots having reset mActive at
        // the end of the previous block.
        SMixerRecord& r3 = mRecords[3];
        r0.mSlotId = 0;
        r0.mUsePending = false;
        r3.mSlotId = 0;
        r3.mUsePending = true;
        if (slotCount == 0)
        {
            result = false;
        }
        else
        {
            // In state 1 the pending position still plays alone, so the active one is merely
            // probed. In states 0 and 2 it is locked for the whole block and plays through record
            // 0.
            if (sw.mSwitchState[0] == 1)
                sw.mActiveUsable[0] = ProbeActive(0);
            else
            {
                if (mPlugInsManager.TryLockActiveFromAudio(0))
                {
                    r0.mHandler = mPlugInsManager.GetActiveHandler(0);
                    r0.mActive = HandlerReady(r0.mHandler);
                    // UnlockSlots frees only what belongs to an active record, so a lock taken for
                    // a slot without an initialized engine has to be given back on the spot.
                    if (!r0.mActive) mPlugInsManager.UnlockActive(0);
                }
                sw.mActiveUsable[0] = r0.mActive;
                if (r0.mActive) SetUpQuarvinProcessData(0, host, slotCount, sw);
            }
            // Record 0 must be set up before this, because in a crossfade record 3 copies its
            // note-offs from the events gathered for record 0.
            if (sw.mSwitchState[0] != 0 && mPlugInsManager.TryLockPendingFromAudio(0))
            {
                r3.mHandler = mPlugInsManager.GetPendingHandler(0);
                r3.mActive = HandlerReady(r3.mHandler);
                if (r3.mActive)
                    SetUpQuarvinProcessData(3, host, slotCount, sw);
                else
                    mPlugInsManager.UnlockPending(0);
            }
            // Without a switch the active engine is required. During a switch one of the two
            // engines is enough, so the block fails only when neither could be taken.
            if (sw.mSwitchState[0] == 0 && !r0.mActive)
                result = false;
            else if (sw.mSwitchState[0] != 0 && !r0.mActive && !r3.mActive)
                result = false;
        }

        if (result)
        {
            reachedParts = true;
            if (slotCount >= 2)
            {
                SMixerRecord& r1 = mRecords[1];
                SMixerRecord& r2 = mRecords[2];
                // A crossfading part slot needs both part records, so the other part slot is not
                // played in such a block. The incoming engine is acquired first, since the
                // outgoing one reads its events. For slot 1 the outgoing engine lands in part
                // buffer 0 and the incoming one in part buffer 1; for slot 2 it is the other way
                // round, which keeps the outgoing engine on the slot's usual record.
                if (sw.mSwitchState[1] == 2)
                {
                    r1.mSlotId = 1, r1.mUsePending = true;
                    r2.mSlotId = 1, r2.mUsePending = false;
                    AcquireSlot(2, 1, false, host, slotCount, sw);
                    AcquireSlot(1, 1, true, host, slotCount, sw);
                }
                else if (sw.mSwitchState[2] == 2)
                {
                    r1.mSlotId = 2, r1.mUsePending = false;
                    r2.mSlotId = 2, r2.mUsePending = true;
                    AcquireSlot(1, 2, false, host, slotCount, sw);
                    AcquireSlot(2, 2, true, host, slotCount, sw);
                }
                else
                {
                    r1.mSlotId = 1, r1.mUsePending = sw.mSwitchState[1] != 0;
                    r2.mSlotId = 2, r2.mUsePending = sw.mSwitchState[2] != 0;
                    AcquireSlot(1, 1, r1.mUsePending, host, slotCount, sw);
                    AcquireSlot(2, 2, r2.mUsePending, host, slotCount, sw);
                }

                // A part's buffer not rendered over whole gives the main engine silence.
                const bool covered[2] = {CoversPartBuffer(r1), CoversPartBuffer(r2)};
                // Part p belongs to record p + 1. Engines known to overwrite the whole buffer skip
                // this clearing; if their call then fails, the second clearing after the calls
                // makes up for it.
                for (uint32_t p = 0; p < 2; ++p)
                    if (!covered[p]) ClearPartBuffer(p, n);

                bool handover = false;
                // The flag is raised before mWorkerRunning is read, while StopWorker lowers
                // mWorkerRunning before it reads the flag. With these sequentially consistent
                // accesses at least one side sees the other, so a block is not posted to a thread
                // that is being stopped. Swapping the two steps would open that gap.
                if (sw.mUseWorker && r1.mActive && r2.mActive)
                {
                    // A stopping thread waits for a hand-over already under way.
                    mHandoverInProgress.store(true);
                    handover = mWorkerRunning.load();
                    if (!handover) mHandoverInProgress.store(false);
                }
                if (handover)
                {
                    // Record 1 is finished, fade included, before record 2 is posted. If its
                    // engine throws, the job word is still idle and no worker holds a block whose
                    // slots are about to be unlocked.
                    RunRecord(1, host, sw, true);
                    PerfScopedMeasure wait(mPerfLogging ? mPerfCounters.get() : nullptr, kMeasureAudioWait);
                    const bool byWorker = FinishHandover(2);
                    wait.Stop();
                    mHandoverInProgress.store(false);
                    // The engine is called here only if the worker did not take the block; the
                    // tear-down and the fade run on the audio thread in both cases.
                    RunRecord(2, host, sw, !byWorker);
                }
                else
                {
                    if (r1.mActive) RunRecord(1, host, sw, true);
                    if (r2.mActive) RunRecord(2, host, sw, true);
                }
                for (uint32_t p = 0; p < 2; ++p)
                    if (covered[p] && !mRecords[p + 1].mRendered) ClearPartBuffer(p, n);

                // Both engines of a crossfading part are summed into the buffer that the main
                // engine's inputs point at: part 0 for slot 1, part 1 for slot 2. When slot 0
                // crossfades too, the buffers stay apart, so that the old main engine hears the
                // old part engine and the new one hears the new.
                if (sw.mSwitchState[0] != 2)
                {
                    if (sw.mSwitchState[1] == 2)
                    {
                        AddInto(mPartBuffers[0][0], mPartBuffers[1][0], n);
                        AddInto(mPartBuffers[0][1], mPartBuffers[1][1], n);
                    }
                    else if (sw.mSwitchState[2] == 2)
                    {
                        AddInto(mPartBuffers[1][0], mPartBuffers[0][0], n);
                        AddInto(mPartBuffers[1][1], mPartBuffers[0][1], n);
                    }
                }
            }

            if (r0.mActive) RunRecord(0, host, sw, true);
            if (r3.mActive) RunRecord(3, host, sw, true);
            // While slot 0 crossfades, its outgoing engine renders into the third part buffer.
            // Mixing it in after record 0 has run keeps the incoming engine from overwriting it in
            // the host's channels.
            if (sw.mSwitchState[0] == 2 && host.numOutputs > 0 && host.outputs && host.outputs[0].channelBuffers32)
                for (int32_t c = 0; c < host.outputs[0].numChannels && c < 2; ++c)
                    if (host.outputs[0].channelBuffers32[c])
                        AddInto(host.outputs[0].channelBuffers32[c], mPartBuffers[2][c], n);

            // The search goes by the record's slot, because a part crossfade gives a slot another
            // record than usual. Only active positions are read. A slot that is not playing, or
            // whose snapshot lock is busy, stays due and is tried again in the next block.
            for (uint32_t r = 0; (mSnapshotDue[0] || mSnapshotDue[1] || mSnapshotDue[2]) && r < 4; ++r)
            {
                SMixerRecord& rec = mRecords[r];
                const uint32_t slot = rec.mSlotId;
                if (!rec.mActive || rec.mUsePending || slot >= 3 || !mSnapshotDue[slot]) continue;
                if (!mPlugInsManager.GetActiveHandler(slot) || !mPlugInsManager.TryLockSnapshotFromAudio(slot)) continue;
                const bool changed =
                    mPlugInsManager.RefreshSnapshot(slot, controller && controller->IsSlotGuiVisible(slot));
                if (changed) mPlugInsManager.mSnapshotReady.store(true);
                mPlugInsManager.UnlockSnapshot(slot);
                // The drain is requested after the lock is released, so the request does not go
                // out while this thread still holds the snapshot.
                if (changed) mProcessDataManager.RequestDrain();
                mSnapshotDue[slot] = false;
            }
        }
    }
    catch (...)
    {
        // A throw before the wake leaves the worker idle: let StopWorker proceed.
        mHandoverInProgress.store(false);
        UnlockSlots();
        throw;
    }

    // The change from state 1 to state 2 waits until the block is done, so locking, buffer routing
    // and event handling see the same states throughout. If the block failed before the parts, the
    // request stays set for a later one.
    if (sw.mPromote && reachedParts)
    {
        for (int32_t& state : sw.mSwitchState)
            if (state == 1) state = 2;
        sw.mPromote = false;
    }
    UnlockSlots();

    const int64_t duration = timed ? mPerfCounters->Stop(kMeasureProcess) : 0;
    if (timed && n > 0)
    {
        // Load is the time spent divided by the time the block lasts: 2 ms for 480 frames at 48000
        // Hz, which last 10 ms, gives 0.2. Starting from 0, one such block moves the smoothed
        // value to 0.02. A report goes out after half a second of audio, here after 50 blocks.
        const float load = float(double(duration) * 1e-9 * mSampleRate / n);
        mCpuLoad = 0.1f * load + 0.9f * mCpuLoad;
        mCpuSampleCount += float(n);
        if (mCpuSampleCount >= 0.5f * mSampleRate)
        {
            mCpuSampleCount = 0.f;
            mReportedCpuLoad = mCpuLoad;
            if (metered)
                mProcessDataManager.AddParameterPacketOnOutputQueue(
                    0, Proc::SParameterEvent{uint32_t(mCpuParamId), 0, mReportedCpuLoad});
        }
    }
    return result;
}

// Locks one position of a slot for record r and sets up its call. The record is cleared first, so
// a failed lock leaves it inactive and unrendered. A held lock is released by UnlockSlots at the
// end of the block, or right here when the engine is not ready.
bool PlugInsMixer::AcquireSlot(uint32_t r, uint32_t slot, bool pending, Vst::ProcessData& host, uint32_t slotCount,
                               SSlotSwitchState& sw)
{
    SMixerRecord& rec = mRecords[r];
    rec.mActive = false;
    rec.mRendered = false;
    // This must be stored before SetUpQuarvinProcessData runs, which uses it to decide whether the
    // replaced engine may start holding events back.
    if (pending) sw.mActiveUsable[slot] = ProbeActive(slot);
    const bool locked = pending ? mPlugInsManager.TryLockPendingFromAudio(slot) : mPlugInsManager.TryLockActiveFromAudio(slot);
    if (slot >= slotCount) CLog::Log("process", CLog::kError, "invalid processor slot id");
    if (locked)
    {
        rec.mHandler = pending ? mPlugInsManager.GetPendingHandler(slot) : mPlugInsManager.GetActiveHandler(slot);
        rec.mActive = HandlerReady(rec.mHandler);
        if (!rec.mActive) pending ? mPlugInsManager.UnlockPending(slot) : mPlugInsManager.UnlockActive(slot);
    }
    if (!pending) sw.mActiveUsable[slot] = rec.mActive;
    if (pending && !rec.mActive)
    {
        // With no outgoing engine there is nothing to fade, so the slot's ramp is put straight at
        // its end: short ramp, gain 0.
        sw.mRamp[slot] = 1;
        sw.mGain[slot] = 0.f;
    }
    if (rec.mActive) SetUpQuarvinProcessData(r, host, slotCount, sw);
    return rec.mActive;
}

bool PlugInsMixer::CoversPartBuffer(const SMixerRecord& rec) const
{
    // Only a rebufferized engine's successful call is known to write every
    // sample of both channels; the result is checked after the call.
    return rec.mActive && rec.mHandler && rec.mHandler->GetInfo()->mInterfaceVersion >= 3;
}

void PlugInsMixer::ClearPartBuffer(uint32_t part, uint32_t samples)
{
    if (samples == 0) return;
    std::memset(mPartBuffers[part][0], 0, sizeof(float) * samples);
    std::memset(mPartBuffers[part][1], 0, sizeof(float) * samples);
}

// Completes a record on the audio thread: the engine call if still needed, then the tear-down and
// the fade. The fade comes last because it scales the samples the engine has just written.
void PlugInsMixer::RunRecord(uint32_t r, Vst::ProcessData& host, SSlotSwitchState& sw, bool engineCall)
{
    SMixerRecord& rec = mRecords[r];
    if (engineCall && mPerfLogging)
    {
        PerfScopedMeasure measure(mPerfCounters.get(), EngineMeasure(rec));
        rec.mRendered = rec.mHandler->Process(&rec.mProcessData);
    }
    else if (engineCall)
        rec.mRendered = rec.mHandler->Process(&rec.mProcessData);
    mProcessDataManager.TearDownQuarvinProcessData(rec.mProcessData, host, rec.mSlotId, mPlugInsManager,
                                                   !rec.mUsePending);
    // Most blocks ramp no slot.
    if (rec.mSlotId < 3 && sw.mRamp[rec.mSlotId] != 0) FadeRecord(r, sw);
}

void PlugInsMixer::UpdateTimingReferences(uint32_t n)
{
    // The references depend on block length and rate, so they are recomputed only on a change;
    // SetSampleRate zeroes the stored length to force that. 480 frames at 48000 Hz give 10000
    // microseconds, passed on as 10000000.
    if (n == mTimedBlockLength || !(mSampleRate > 0.f)) return;
    mTimedBlockLength = n;
    const int64_t periodUs = int64_t(double(n) * 1e6 / double(mSampleRate));
    for (int m = kMeasureProcess; m <= kMeasureAudioWait; ++m) mPerfCounters->SetReference(m, periodUs * 1000);
}

int PlugInsMixer::EngineMeasure(const SMixerRecord& rec) const
{
    if (!mPerfLogging || rec.mSlotId >= 3) return -1;
    // Pending engines are counted three places after active ones: slot 1 gives kMeasureSlot0 + 1
    // when active and kMeasureSlot0 + 4 when pending.
    return int(kMeasureSlot0 + rec.mSlotId + (rec.mUsePending ? 3 : 0));
}

void PlugInsMixer::FadeRecord(uint32_t r, SSlotSwitchState& sw)
{
    SMixerRecord& rec = mRecords[r];
    const uint32_t s = rec.mSlotId;
    // In mode 0 whichever engine plays the slot is faded. In the other modes only the pending
    // position is, so an incoming engine enters at full level.
    if (s >= 3 || sw.mRamp[s] == 0 || !(sw.mMode == 0 || rec.mUsePending)) return;
    const float step = sw.mRamp[s] == 1 ? sw.mShortRampStep : sw.mLongRampStep;
    const Proc::SProcessData& d = rec.mProcessData;
    for (uint32_t c = 0; d.mOutputs && c < d.mOutputNumber && c < 2; ++c)
        ApplyGainRamp(d.mOutputs[c], d.mBlockLength, step, sw.mGain[s]);
}

void PlugInsMixer::UnlockSlots()
{
    // The exchange succeeds only from kAudio, so a word that another thread owns is left alone.
    // Clearing mActive makes a second call harmless and gives the next block a clean start.
    static constexpr uint32_t kOrder[4] = {1, 2, 3, 0};
    for (uint32_t r : kOrder)
    {
        SMixerRecord& rec = mRecords[r];
        if (rec.mActive)
        {
            auto& word = rec.mUsePending ? mPlugInsManager.mPendingLocks[rec.mSlotId]
                                         : mPlugInsManager.mActiveLocks[rec.mSlotId];
            uint32_t expected = PlugInsManager::kAudio;
            word.compare_exchange_strong(expected, PlugInsManager::kFree);
        }
        rec.mActive = false;
    }
}

// Fills the engine's call data for the block; the record must be active and hold its slot lock. It
// also drives the switch: the events seen here can start a ramp or ask for promotion. Ramps
// started here already apply to this block, since the fade runs after the engine call.
void PlugInsMixer::SetUpQuarvinProcessData(uint32_t r, Vst::ProcessData& host, uint32_t slotCount,
                                           SSlotSwitchState& sw)
{
    SMixerRecord& rec = mRecords[r];
    if (!rec.mActive) return;
    const uint32_t s = rec.mSlotId;
    Proc::SProcessData& d = rec.mProcessData;
    const Proc::SProcessorInfo& info = *rec.mHandler->GetInfo();
    const uint32_t version = info.mInterfaceVersion;

    d.mOutputs = mOutputTables[r];
    d.mOutputNumber = 2;
    d.mInputs = mInputTables[r];
    d.mInputNumber = info.mInputNumber;
    if (version >= 4)
    {
        d.mSideChain = mSideChainTables[r];
        d.mSideChainNumber = info.mSideChainNumber;
    }
    d.mBlockLength = uint32_t(std::max(host.numSamples, 0));

    if (host.processContext)
    {
        const Vst::ProcessContext& ctx = *host.processContext;
        const bool playing = (ctx.state & Vst::ProcessContext::kPlaying) != 0;
        const bool tempoValid = (ctx.state & Vst::ProcessContext::kTempoValid) != 0;
        const bool musicValid = (ctx.state & Vst::ProcessContext::kProjectTimeMusicValid) != 0;
        auto fill = [&](auto& t) {
            t.mSampleRate = float(ctx.sampleRate);
            t.mTempo = tempoValid ? float(ctx.tempo) : 120.f;
            t.mPlaying = playing ? 1 : 0;
        };
        if (version >= 3)
        {
            fill(d.mTimeV3);
            // Without a valid tempo or musical time the position is derived from the sample count,
            // in quarter notes: 96000 samples at 48000 Hz and tempo 120 give 96000 * 120 / (48000
            // * 60) = 4. A missing rate gives 0 instead of a division by zero.
            if (playing && (!tempoValid || !musicValid))
                d.mTimeV3.mPosition = d.mTimeV3.mSampleRate > 0.f
                                          ? float(double(ctx.projectTimeSamples) * d.mTimeV3.mTempo /
                                                  (double(d.mTimeV3.mSampleRate) * 60.0))
                                          : 0.f;
            else
                d.mTimeV3.mPosition = float(ctx.projectTimeMusic);
        }
        else
            fill(d.mTime);
    }
    const uint32_t offline = host.processMode == Vst::kOffline ? 1 : 0;
    if (version >= 3)
    {
        d.mTimeV3.mOffline = offline;
        // The shared leading bytes are copied last, once the offline flag is in, so both time
        // structures agree for engines of version 3 and up.
        std::memcpy(static_cast<void*>(&d.mTime), &d.mTimeV3, Proc::kTimeInfoSharedBytes);
    }
    else
        d.mTime.mOffline = offline;

    // MIDI mode of this record for the block.
    int32_t m = 0;
    // Chooses how a replaced engine treats events: 0 plays them as usual, 1 plays until an event
    // triggers the switch, 2 holds back everything while a ramp runs, and 3 waits for the held
    // notes to end. In state 1 it stays at 0 until both the main slot and its own slot are usable,
    // so the old sound goes on while the new engine is not available.
    if (rec.mUsePending && sw.mMode != 0)
    {
        const bool bothUsable = sw.mActiveUsable[0] && sw.mActiveUsable[s];
        if (sw.mSwitchState[s] == 1 && !bothUsable)
            m = 0;
        else if (sw.mMode == 1)
            m = (sw.mRamp[0] == 0 && sw.mRamp[s] == 0) ? 1 : 2;
        else
            m = sw.mSwitchState[s] == 1 ? 1 : 3;
    }
    int32_t z = m;
    auto& queues = mProcessDataManager.GetQueues(s);

    if (rec.mUsePending && sw.mSwitchState[s] == 2)
    {
        // The outgoing engine of a crossfade only hears the note-offs, and the
        // all-offs that the incoming one takes as parameters.
        d.mMidiEventNumber = d.mParamEventNumber = d.mDataItemNumber = 0;
        d.mOutParamNumber = d.mOutDataNumber = d.mOutMidiEventNumber = 0;
        mProcessDataManager.SetUpAudio(host, d, rec.mHandler, s);
        // The slot's own event store is in use by the incoming engine, which is the source of this
        // copy. The store at index 3 - s is taken instead: for slots 1 and 2 that is the other
        // part slot, which does not play in this block, and for slot 0 it is index 3.
        d.mMidiEvents = mProcessDataManager.GetQueues(3 - s).mMidiEventStore.data();
        d.mOutMidiEvents = mProcessDataManager.GetQueues(3 - s).mOutMidiEventStore.data();
        const Proc::SProcessData& f = s == 0 ? mRecords[0].mProcessData
                                             : (r == 1 ? mRecords[2].mProcessData : mRecords[1].mProcessData);
        for (uint32_t i = 0; f.mMidiEvents && i < f.mMidiEventNumber && d.mMidiEventNumber < 1024; ++i)
        {
            const Proc::SMidiEvent& e = f.mMidiEvents[i];
            const uint8_t kind = e.mBytes[0] & 0xF0;
            // A note-on with velocity 0 counts as a note-off: bytes 0x93, 60, 0 pass, while 0x93,
            // 60, 100 do not. The mask drops the channel.
            if (!(kind == 0x80 || (kind == 0x90 && e.mBytes[2] == 0))) continue;
            d.mMidiEvents[d.mMidiEventNumber++] = e;
            if (s != 0)
            {
                uint8_t& held = sw.mHeldNotes[e.mBytes[1] & 0x7F];
                // 255 marks a key that is not held. Checking it first means a repeated note-off
                // for the same key does not lower the count twice.
                if (held != 255)
                {
                    held = 255;
                    --sw.mHeldNoteCount;
                }
            }
        }
        if (mBlockChanges && mProcessDataManager.PassAllOffsToReplacedEngine(mBlockChanges, d, s, false) && s != 0)
            sw.ClearHeldNotes();
    }
    else
    {
        if (!mProcessDataManager.IsSetUp())
            ENGINE_LOG_AT("message", CLog::kError, "SetUpQuarvinProcessData", "you need to call setup first");
        d.mMidiEventNumber = d.mParamEventNumber = d.mDataItemNumber = 0;
        d.mOutParamNumber = d.mOutDataNumber = d.mOutMidiEventNumber = 0;
        mProcessDataManager.SetUpAudio(host, d, rec.mHandler, s);
        // Parameter changes go to the active position alone; the replaced engine keeps its values
        // apart from the all-offs passed on below.
        if (!rec.mUsePending) mProcessDataManager.SetUpParams(mBlockChanges, d, s, mPlugInsManager);
        d.mOutMidiEvents = queues.mOutMidiEventStore.data();
        d.mOutMidiEventNumber = 0;
        d.mMidiEvents = queues.mMidiEventStore.data();
        d.mMidiEventNumber = 0;

        z = m == 2 ? 2 : m;
        if (m != 2)
        {
            Proc::SMidiEvent ev;
            // z is tested before Pop, so once an event has triggered the switch the rest stays in
            // the queue instead of being taken out and lost.
            while (z != 2 && queues.mMidiInputQueue.Pop(ev))
                if (mProcessDataManager.ProcessMidiEventInSlots(s, d, ev, true, m) && m == 1)
                {
                    queues.mDeferredMidiQueue.Push(ev);
                    z = 2;
                }
            if (z != 2 && !queues.mDeferredMidiQueue.IsEmpty())
            {
                // Drain what was held back earlier, once, in order.
                size_t pending = queues.mDeferredMidiQueue.Size();
                while (pending-- > 0 && queues.mDeferredMidiQueue.Pop(ev))
                {
                    if (mProcessDataManager.ProcessMidiEventInSlots(s, d, ev, true, m) && m == 1)
                    {
                        queues.mDeferredMidiQueue.Push(ev);
                        z = 2;
                        break;
                    }
                }
            }
            if (z != 2 && m == 1) z = 1;
        }

        // A host hands over a list every block, mostly empty.
        if (int32_t count = mBlockEventCount; count > 0)
        {
            IEngineHostController* controller = mProcessDataManager.GetController();
            int32_t channelFilter = 0;
            if (controller)
            {
                const int32_t id = controller->GetReservedParamId(0, EngineReservedParam::kMidiChannel);
                float v = 0.f;
                // The normalized value becomes 0 for no filter or 1 to 16 for a channel: 0.1875
                // gives 3, which lets through events whose channel nibble is 2.
                if (id != -1 && controller->GetParamFloat(uint32_t(id), v)) channelFilter = int32_t(v * 16.f);
            }
            // Queued and deferred events already placed count against the 1024 entries: with 1000
            // taken, at most 24 host events are read.
            const int32_t room = 1024 - int32_t(d.mMidiEventNumber);
            if (count > room)
            {
                ENGINE_LOG_AT("process", CLog::kError, "SetUpMidi",
                              "too many midi messages in input, overflow, some message are ignored");
                count = room;
            }
            for (int32_t i = 0; i < count; ++i)
            {
                Vst::Event e{};
                if (host.inputEvents->getEvent(i, e) != Steinberg::kResultOk)
                {
                    ENGINE_LOG_AT("process", CLog::kError, "SetUpMidi", "error when reading event");
                    continue;
                }
                bool valid = false;
                const Proc::SMidiEvent packet = mProcessDataManager.SteinbergToQuarvinMIDIPacket(e, valid);
                if (!valid) continue;
                if (channelFilter != 0 && channelFilter - 1 != (packet.mBytes[0] & 0x0F))
                    continue;
                // From the triggering event on, everything goes to the deferred queue, so the new
                // engine can later receive that note and what followed it.
                if (z == 2)
                    queues.mDeferredMidiQueue.Push(packet);
                else if (mProcessDataManager.ProcessMidiEventInSlots(s, d, packet, false, z) && z == 1)
                {
                    queues.mDeferredMidiQueue.Push(packet);
                    z = 2;
                }
            }
        }
        // Waiting for the next note, the replaced engine plays alone. After
        // an all-off it has nothing to ring: the wait ends as at a note, and
        // the new engines play and report again.
        if (rec.mUsePending && mBlockChanges &&
            mProcessDataManager.PassAllOffsToReplacedEngine(mBlockChanges, d, s, true))
        {
            if (s != 0) sw.ClearHeldNotes();
            if (m == 1) z = 2;
        }
    }

    // Record r renders into part buffer r - 1. Record 3 does so only in a crossfade; while it
    // plays alone it writes to the host's channels like record 0.
    if (r != 0 && (r != 3 || sw.mSwitchState[0] == 2))
    {
        d.mOutputs[0] = mPartBuffers[r - 1][0];
        d.mOutputs[1] = mPartBuffers[r - 1][1];
        d.mOutputNumber = 2;
    }
    else
    {
        // Host channels without a buffer: the engine still renders, into the sink.
        for (uint32_t c = 0; c < 2; ++c)
            if (c >= d.mOutputNumber || !d.mOutputs[c]) d.mOutputs[c] = mSinkBuffer;
    }

    // Gives the main engine a stereo pair per part slot, so three slots make four inputs. Only
    // pointers are set here; the parts fill the buffers later in the block, before records 0 and 3
    // run.
    if (slotCount >= 2 && s == 0)
    {
        d.mInputs = mInputTables[r];
        d.mInputNumber = 2 * (slotCount - 1);
        float** in = mInputTables[r];
        auto setPair = [&](uint32_t first, float* l, float* rr) {
            in[first] = l;
            in[first + 1] = rr;
        };
        float* p0[2] = {mPartBuffers[0][0], mPartBuffers[0][1]};
        float* p1[2] = {mPartBuffers[1][0], mPartBuffers[1][1]};
        float* dis = mDiscardBuffer;
        const int32_t s0 = sw.mSwitchState[0], s1 = sw.mSwitchState[1], s2 = sw.mSwitchState[2];
        const bool rec0 = r == 0;
        // With slot 0 crossfading, a part buffer goes to just one of the two main engines and the
        // other takes the discard buffer in its place, so the sum of both outputs does not carry a
        // part twice. A crossfade of one part alone uses that slot's pair and discards the other.
        if (sw.mMode == 0 || (s0 != 2 && s1 != 2 && s2 != 2))
        {
            setPair(0, p0[0], p0[1]);
            setPair(2, p1[0], p1[1]);
        }
        else if (s0 == 2 && s1 == 2)
        {
            if (rec0) setPair(0, p1[0], p1[1]); else setPair(0, p0[0], p0[1]);
            setPair(2, dis, dis);
        }
        else if (s0 == 2 && s2 == 2)
        {
            setPair(0, dis, dis);
            if (rec0) setPair(2, p0[0], p0[1]); else setPair(2, p1[0], p1[1]);
        }
        else if (s0 == 2 && s1 == 1)
        {
            if (rec0) setPair(0, dis, dis); else setPair(0, p0[0], p0[1]);
            if (rec0) setPair(2, p1[0], p1[1]); else setPair(2, dis, dis);
        }
        else if (s0 == 2 && s1 == 0)
        {
            if (rec0) setPair(0, p0[0], p0[1]); else setPair(0, dis, dis);
            if (rec0) setPair(2, dis, dis); else setPair(2, p1[0], p1[1]);
        }
        else if (s1 == 2)
        {
            setPair(0, p0[0], p0[1]);
            setPair(2, dis, dis);
        }
        else
        {
            setPair(0, dis, dis);
            setPair(2, p1[0], p1[1]);
        }
    }

    if (m == 1 && z == 2)
    {
        // A part starts its own fade only while slot 0 is not switching.
        const bool free = s == 0 || (sw.mSwitchState[s] != 0 && sw.mSwitchState[0] == 0);
        if (sw.mMode == 2)
            sw.mPromote = true;
        else if (sw.mMode == 1 && free)
        {
            // A fresh ramp starts from full gain. A long ramp already under way is turned into a
            // short one and keeps its gain, since jumping back to 1 would be heard as a step.
            if (sw.mRamp[s] == 0)
            {
                sw.mRamp[s] = 1;
                sw.mGain[s] = 1.f;
            }
            else if (sw.mRamp[s] == 2)
                sw.mRamp[s] = 1;
        }
    }
    else if (m == 3 && sw.mMode == 2)
    {
        int32_t held = 0;
        // Part slots count the notes still held in the switch state, lowered as note-offs are
        // copied above; slot 0 uses the count of the process data manager. The long fade begins
        // once the count reaches 0, and a part waits further while slot 0 is in its own crossfade.
        if (s > 0 && rec.mUsePending)
            held = sw.mHeldNoteCount;
        else
            held = mProcessDataManager.mHeldNoteCount[s];
        if (held == 0)
        {
            if (s == 0 && sw.mRamp[0] == 0)
            {
                sw.mRamp[0] = 2;
                sw.mGain[0] = 1.f;
            }
            else if (s > 0 && sw.mSwitchState[0] != 2 && sw.mRamp[s] == 0)
            {
                sw.mRamp[s] = 2;
                sw.mGain[s] = 1.f;
            }
        }
    }
}

// Delivers parameter and data changes without rendering. Record s serves as scratch space for slot
// s, and its event counts are zeroed afterwards so the values are not handed out twice. A slot
// held by another thread is skipped without waiting.
void PlugInsMixer::ProcessParametersOnly(Vst::IParameterChanges* changes)
{
    for (uint32_t s = 0; s < mPlugInsManager.GetSlotCount() && s < 3; ++s)
    {
        if (!mPlugInsManager.TryLockActiveFromAudio(s)) continue;
        PlugInHandler* h = mPlugInsManager.GetActiveHandler(s);
        // A throw must not leave the slot held: its waiters would spin for good.
        try
        {
            if (HandlerReady(h))
            {
                Proc::SProcessData& d = mRecords[s].mProcessData;
                d.mParamEventNumber = 0;
                d.mDataItemNumber = 0;
                mProcessDataManager.SetUpParams(changes, d, s, mPlugInsManager);
                for (uint32_t i = 0; i < d.mParamEventNumber; ++i)
                    h->SetParameterValue(d.mParamEvents[i].mId, d.mParamEvents[i].mValue);
                d.mParamEventNumber = 0;
                for (uint32_t i = 0; i < d.mDataItemNumber; ++i)
                {
                    uint32_t size = uint32_t(d.mDataItems[i].mSize);
                    h->SetData(d.mDataItems[i].mId, d.mDataItems[i].mData, &size);
                    // The bytes are freed on the message thread.
                    mProcessDataManager.GetQueues(s).mRetiredDataQueue.Push(d.mDataItems[i]);
                    mProcessDataManager.RequestDrain();
                }
                d.mDataItemNumber = 0;
            }
        }
        catch (...)
        {
            mPlugInsManager.UnlockActive(s);
            throw;
        }
        mPlugInsManager.UnlockActive(s);
    }
}

// The new set-up reaches the engines before they are reset, so the reset happens at the new rate.
// No slot lock is taken, so this belongs where no block is running.
void PlugInsMixer::SetSampleRate(float rate, std::optional<int32_t> fixedBlockSize)
{
    CLog::Log("init", CLog::kNotice, "PlugInsMixer : set sample rate to ", std::to_string(rate));
    mSampleRate = rate;
    std::optional<uint32_t> fixed;
    if (fixedBlockSize) fixed = uint32_t(*fixedBlockSize);
    mPlugInsManager.SetProcessSetup(rate, fixed);
    for (uint32_t s = 0; s < mPlugInsManager.GetSlotCount(); ++s)
        if (PlugInHandler* h = mPlugInsManager.GetActiveHandler(s)) h->Reset();
    for (uint32_t s = 0; s < mPlugInsManager.GetSlotCount(); ++s)
        if (PlugInHandler* h = mPlugInsManager.GetPendingHandler(s)) h->Reset();
    mSnapshotPeriod = int32_t(rate * 0.03f);
    mSnapshotCounter = 0;
    mTimedBlockLength = 0;
}

// Grows the prepared part of the buffers and does not shrink it: after 256, a call with 1024
// covers frames 256 to 1023 of each run, and a later 512 has nothing to add. The feedback request
// goes out in any case, because the engines may have changed since.
void PlugInsMixer::PrepareBuffers(int32_t samples)
{
    const uint32_t wanted = std::min(uint32_t(std::max(samples, 0)), kMaxBlock);
    mPlugInsManager.PrepareFeedback(wanted);
    if (wanted <= mPreparedSamples) return;
    mBufferPages.TouchRuns(kMaxBlock, mPreparedSamples, wanted);
    mPreparedSamples = wanted;
}

// --- worker thread ------------------------------------------------------------
//
// The audio thread never waits on a lock: it posts record 2 in the record's
// job word and wakes the worker through the word (a futex, no mutex). It
// gives the worker a bounded spin to take the block; a worker that has not
// taken it by then (asleep, or on a busy core) loses it, and the audio thread
// runs the engine itself. Once the worker has taken the block its engine call
// is under way and the audio thread spins out that call only.

namespace
{
// The word moves from idle to posted by the audio thread, to running by the worker, and back to
// idle when the call ends. The audio thread can also move posted straight to idle. Both sides
// leave posted through a compare-exchange, so exactly one of them gets the engine call.
constexpr uint32_t kJobIdle = 0;
constexpr uint32_t kJobPosted = 1;
constexpr uint32_t kJobRunning = 2;
constexpr uint32_t kJobStop = 3;

// About 10 to 100 microseconds of polling: the usual time a worker on
// another core needs to take the block.
constexpr uint32_t kWorkerSpins = 2048;

inline void CpuRelax() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}
} // namespace

void PlugInsMixer::WakeRecord(uint32_t r)
{
    SMixerRecord& rec = mRecords[r];
    rec.mJob.store(kJobPosted);
    rec.mJob.notify_one();
}

// Returns true when the worker made the engine call and false when the caller has to. On return
// the job word is idle in both cases, so the record belongs to the audio thread again.
bool PlugInsMixer::FinishHandover(uint32_t r)
{
    SMixerRecord& rec = mRecords[r];
    WakeRecord(r);
    for (uint32_t i = 0; i < kWorkerSpins && rec.mJob.load() == kJobPosted; ++i) CpuRelax();
    uint32_t expected = kJobPosted;
    // Failure means the worker has taken the block or already finished it; in the latter case the
    // wait below ends at once. A stop value cannot turn up here, as StopWorker first waits for the
    // hand-over flag to drop.
    if (rec.mJob.compare_exchange_strong(expected, kJobIdle)) return false;
    while (rec.mJob.load() != kJobIdle) CpuRelax();
    return true;
}

void PlugInsMixer::WorkerThreadMain(uint32_t r)
{
    CLog::ScopedAudioThread audioThread;  // logs through the logger's audio queue
    SMixerRecord& rec = mRecords[r];
    // Real-time class when the system allows it; the default otherwise.
    sched_param param{};
    param.sched_priority = std::max(1, sched_get_priority_max(SCHED_FIFO) - 10);
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
    for (;;)
    {
        rec.mJob.wait(kJobIdle);
        uint32_t expected = kJobPosted;
        if (!rec.mJob.compare_exchange_strong(expected, kJobRunning))
        {
            // The failed exchange has stored the word's actual value in expected, which tells a
            // stop from a block that was withdrawn between the wake and this attempt.
            if (expected == kJobStop || mWorkerStop[r].load()) break;
            continue;  // the audio thread took the block back
        }
        if (rec.mActive && rec.mHandler)
        {
            try
            {
                PerfScopedMeasure measure(mPerfCounters.get(), EngineMeasure(rec));
                rec.mRendered = rec.mHandler->Process(&rec.mProcessData);
                mWorkerBlocks.fetch_add(1, std::memory_order_relaxed);
            }
            catch (...)
            {
                // The exception ends here so that the word still returns to idle; otherwise the
                // audio thread would spin forever. mRendered keeps the false set by AcquireSlot,
                // so the part's buffer is cleared.
                CLog::Log("process", CLog::kError, "exception in the mixer worker");
            }
        }
        // This store hands the record back, so it has to follow the last write to mRendered and
        // the engine data.
        rec.mJob.store(kJobIdle);
    }
}

void PlugInsMixer::StartWorkerThread()
{
    std::lock_guard<std::recursive_mutex> control(mWorkerControl);
    // Assigning over a running thread object would terminate the process.
    if (mWorkerThread[2].joinable()) return;
    mWorkerStop[2].exchange(false);
    // A block posted before the worker first waits is still in the word.
    mRecords[2].mJob.store(kJobIdle);
    mWorkerThread[2] = std::thread([this] { WorkerThreadMain(2); });
    // Set last, so that blocks are offered to the worker only once its thread exists.
    mWorkerRunning.store(true);
}

// The order matters: refuse new hand-overs, wait out a running one, then overwrite the job word
// with the stop value. Writing it earlier could destroy a posted block. It does nothing harmful
// without a thread, and the control mutex is recursive because SetSlotInUse calls in while holding
// it.
void PlugInsMixer::StopWorker()
{
    std::lock_guard<std::recursive_mutex> control(mWorkerControl);
    mWorkerRunning.store(false);
    // A hand-over already under way ends within its block.
    for (uint32_t i = 0; mHandoverInProgress.load(); ++i)
    {
        if (i < 64)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    mWorkerStop[2].exchange(true);
    mWorkerStop[1].exchange(true);
    if (mWorkerThread[2].joinable())
    {
        SMixerRecord& rec = mRecords[2];
        rec.mJob.store(kJobStop);
        rec.mJob.notify_one();
        mWorkerThread[2].join();
        rec.mJob.store(kJobIdle);
    }
}

// The worker pays off only when both part records can be active: slot 2 has an engine, or slot 1
// has two for a crossfade and so fills both records.
bool PlugInsMixer::WorkerWanted() const
{
    const uint32_t slotCount = mPlugInsManager.GetSlotCount();
    const bool slot2Ready = slotCount > 2 && (HandlerReady(mPlugInsManager.GetActiveHandler(2)) ||
                                              HandlerReady(mPlugInsManager.GetPendingHandler(2)));
    const bool slot1Both = slotCount > 1 && HandlerReady(mPlugInsManager.GetActiveHandler(1)) &&
                           HandlerReady(mPlugInsManager.GetPendingHandler(1));
    return slot2Ready || slot1Both;
}

void PlugInsMixer::SetActive(bool active)
{
    // A host that starts without giving a rate gets the default one.
    if (active && !mPlugInsManager.HasProcessSetup())
        SetSampleRate(mSampleRate);
    const uint32_t slotCount = mPlugInsManager.GetSlotCount();
    if (slotCount >= 2)
    {
        if (active && !mActive)
        {
            const uint32_t slot = mRecords[2].mActive ? mRecords[2].mSlotId : 2;
            if (slot >= slotCount)
                CLog::Log("process", CLog::kError, "invalid processor slot id");
            else if (HandlerReady(mPlugInsManager.GetActiveHandler(slot)) ||
                     HandlerReady(mPlugInsManager.GetPendingHandler(slot)))
                StartWorkerThread();
        }
        else if (!active && mActive)
        {
            StopWorker();
            for (uint32_t s = 1; s < 3; ++s)
            {
                // The exchange frees a word left at kAudio, and leaves one held by a loading
                // thread to its owner.
                uint32_t expected = PlugInsManager::kAudio;
                mPlugInsManager.mActiveLocks[s].compare_exchange_strong(expected, PlugInsManager::kFree);
            }
            for (uint32_t s = 0; s < 3; ++s)
            {
                uint32_t expected = PlugInsManager::kAudio;
                mPlugInsManager.mPendingLocks[s].compare_exchange_strong(expected, PlugInsManager::kFree);
            }
            for (auto& rec : mRecords) rec.mActive = false;
        }
    }
    if (!active && mActive)
    {
        // The host's notes end with the processing: a key held when it
        // stopped must not sound on when it starts again.
        for (uint32_t s = 0; s < slotCount; ++s)
            for (PlugInHandler* h : {mPlugInsManager.GetActiveHandler(s), mPlugInsManager.GetPendingHandler(s)})
                if (HandlerReady(h)) mPlugInsManager.SilenceEngine(s, *h);
        if (mRecords[0].mActive)
        {
            mPlugInsManager.UnlockActive(0);
            mRecords[0].mActive = false;
        }
        mRecords[0].mProcessData.mBlockLength = 0;
        mTimedBlockLength = 0;
    }
    mActive = active;
}

// Locking waits until the audio thread lets go of the active position. Unlocking writes the word
// unconditionally, so it must pair with an earlier lock by the same caller.
void PlugInsMixer::SetSlotInUse(bool lock, uint32_t slot)
{
    if (slot >= PlugInsManager::kMaxSlots) return;
    if (lock)
    {
        // The worker stays: it sleeps while the audio thread skips the held
        // slot, and a load that keeps the engines needs no new thread.
        mPlugInsManager.LockActiveFromThread(slot);
        return;
    }
    if (mActive && (slot == 1 || slot == 2))
    {
        std::lock_guard<std::recursive_mutex> control(mWorkerControl);
        // The worker is brought in line with the engines before the slot is unlocked, so the audio
        // thread meets the new engine with the thread already decided.
        const bool wanted = WorkerWanted();
        const bool running = mWorkerThread[2].joinable();
        if (wanted && !running)
            StartWorkerThread();
        else if (!wanted && running && slot == 2)
            StopWorker();
    }
    mPlugInsManager.UnlockActive(slot);
}

void PlugInsMixer::ReleaseSlot(uint32_t slot)
{
    if (slot >= PlugInsManager::kMaxSlots) return;
    mPlugInsManager.LockPendingFromThread(slot);
    mPlugInsManager.ReleasePendingEntry(slot);
    mPlugInsManager.UnlockPending(slot);
    if (slot == 1 || slot == 2)
    {
        // Slot 2 counts as busy even without an engine while its lock is held or waited for, since
        // a load in progress may be about to need the worker.
        const bool slot2Busy = mPlugInsManager.GetPendingHandler(2) || mPlugInsManager.mActiveLocks[2].load() != 0 ||
                               mPlugInsManager.mActiveWaiting[2].load() != 0 || mPlugInsManager.GetActiveHandler(2);
        const bool slot1Both = mPlugInsManager.GetActiveHandler(1) && mPlugInsManager.GetPendingHandler(1);
        if (!slot2Busy && !slot1Both) StopWorker();
    }
}

} // namespace Quarvin::WrapperLib
