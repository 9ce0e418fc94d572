// The host's process call with the slot switch machinery, the processing
// set-up calls, and the engine host's view of the controller.
#include "VST3/BaseController.h"

#include "VST3/BaseControllerMessageListener.h"
#include "VST3/ControllerTables.h"

#include "CLog.h"
#include "LogAssert.h"

#include "QuarvinProcessor/PlugInsManager.h"
#include "QuarvinProcessor/PlugInsMixer.h"
#include "QuarvinProcessor/ProcessDataManager.h"

#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

using namespace Steinberg;

namespace Quarvin::WrapperLib
{

namespace
{
// Zeroes the 32-bit buffers of each output bus and flags its channels as silent. Buses or channels
// with a null pointer are skipped, and a call without outputs or samples changes nothing.
void SilenceOutputs(Vst::ProcessData& data)
{
    if (data.outputs == nullptr || data.numSamples <= 0)
        return;
    for (int32 bus = 0; bus < data.numOutputs; ++bus)
    {
        Vst::AudioBusBuffers& b = data.outputs[bus];
        if (b.channelBuffers32 == nullptr)
            continue;
        for (int32 ch = 0; ch < b.numChannels; ++ch)
            if (b.channelBuffers32[ch] != nullptr)
                std::memset(b.channelBuffers32[ch], 0, sizeof(float) * static_cast<size_t>(data.numSamples));
        // One flag bit per channel: two channels give (1 << 2) - 1 = 3. Shifting a 64-bit value by
        // 64 is undefined in C++, so buses of 64 channels or more take the all-ones value instead.
        b.silenceFlags = (b.numChannels >= 64) ? ~uint64(0) : ((uint64(1) << b.numChannels) - 1);
    }
}
} // namespace

// The steps of a block below are inlined into it: each runs every block.
tresult PLUGIN_API BaseController::process(Vst::ProcessData& data)
{
    // Whatever this call logs goes through the logger's audio queue.
    CLog::ScopedAudioThread audioThread;
    mProcessThread.store(juce::Thread::getCurrentThreadId(), std::memory_order_relaxed);
    // No exception may leave through the plug-in interface into the host, so the whole block runs
    // inside this try and a failure becomes kResultFalse.
    try
    {
        // the drain makes the preset browser after the first block; an
        // instance is still being made until then (a slow host takes long
        // between creation and the first block), so the quiet wait
        // counts from it too
        if (!mProcessCalled.load(std::memory_order_relaxed) && !mProcessCalled.exchange(true) && mProcessDataManager)
        {
            NoteInstanceStarting();
            mProcessDataManager->RequestDrain();
        }
        // Read before the early returns below, so a bypass change is kept even when the call
        // carries no audio or the block ends up silent.
        ReadBypassChanges(data.inputParameterChanges);
        if (data.numSamples < 1 || data.numOutputs < 1)
        {
            // A VST3 host may call with no samples or no outputs just to deliver parameter
            // changes. They still have to reach the engines, but no fade or switch moves on.
            if (data.inputParameterChanges != nullptr && mPlugInsMixer)
                mPlugInsMixer->ProcessParametersOnly(data.inputParameterChanges);
            return kResultOk;
        }
        // Without engines there is nothing to play: the host still gets silence.
        if (!mPlugInsMixer || !mPlugInsManager || mApplyingState.load())
        {
            SilenceOutputs(data);
            return kResultOk;
        }
        // Copied once so that the whole block runs with the same setting, even if the message
        // thread changes mMultiCore meanwhile.
        mSwitch.mUseWorker = mMultiCore.load();

        const uint32_t slotCount = std::min<uint32_t>(mPlugInsManager->GetSlotCount(), kNbProcessorSlots);
        if (mPlugInsManager->GetSmoothTransition())
            RunSwitchRequests(slotCount);
        else
            mSwitch.mMode = 0;

        // Fades requested by the loading thread.
        for (uint32_t k = 0; k < kNbProcessorSlots; ++k)
        {
            // The fade state is 0 for none, 1 for fading out and 2 for faded out. State 0 drops
            // any ramp; state 1 starts the short ramp from full gain, but only if no ramp is
            // running, so a fade under way keeps its gain. State 2 leaves the ramp as it is.
            const int32_t fade = mSwitchStates[k].mFadeState.load();
            if (fade == 0)
                mSwitch.mRamp[k] = 0;
            else if (fade == 1 && mSwitch.mRamp[k] == 0)
            {
                mSwitch.mGain[k] = 1.f;
                mSwitch.mRamp[k] = 1;
            }
        }

        // The mixer works with the gains as they stand at the start of the block; AdvanceSlotFades
        // then moves them on for the next one.
        const bool processed = mPlugInsMixer->Process(data, mSwitch);
        AdvanceSlotFades(data.numSamples);
        if (!processed || !mIsInitialized.load())
            SilenceOutputs(data);
        // Comes last because it scales the finished output, whether that was mixed or silenced.
        ApplyBypassFade(data);
        return kResultOk;
    }
    catch (...)
    {
        CLog::Log("internal", CLog::kError, "assert fail  => false\nat file : ", SourceBaseName(__FILE__), " +",
                  __LINE__, "\nUnknown error in BaseController process");
        return kResultFalse;
    }
}

// Gathers the block's bypass changes with their sample offsets for ApplyBypassFade. The state
// before the changes is kept in mBypassOnAtBlockStart, since the fade needs it for the samples
// ahead of the first point.
[[gnu::always_inline]] inline void BaseController::ReadBypassChanges(Vst::IParameterChanges* changes)
{
    mBypassPointCount = 0;
    mBypassOnAtBlockStart = mBypassOn.load();
    const uint32_t bypassId = mBypassParamId.load();
    if (changes == nullptr || bypassId == kInvalidParamId)
        return;
    const int32 count = changes->getParameterCount();
    for (int32 i = 0; i < count; ++i)
    {
        Vst::IParamValueQueue* queue = changes->getParameterData(i);
        if (queue == nullptr || queue->getParameterId() != bypassId)
            continue;
        const int32 points = queue->getPointCount();
        for (int32 p = 0; p < points; ++p)
        {
            int32 offset = 0;
            Vst::ParamValue value = 0.;
            // Unreadable points and NaN or infinite values are dropped, leaving the bypass as the
            // earlier points set it.
            if (queue->getPoint(p, offset, value) != kResultOk || !std::isfinite(value))
                continue;
            // When the array is full, further points overwrite its last entry. Intermediate
            // changes are lost, but the final state of the block stays right.
            const size_t at = std::min(mBypassPointCount, mBypassPoints.size() - 1);
            // A host's points come in order; one out of order starts where the last did.
            const int32 from = at > 0 ? mBypassPoints[at - 1].mOffset : 0;
            // Offsets never decrease, which ApplyBypassFade relies on when it walks the points
            // once. After a point at 64, one at 10 is stored at 64. A value of exactly 0.5 means
            // bypass off.
            mBypassPoints[at] = BypassPoint{std::max(from, offset), value > 0.5};
            mBypassPointCount = at + 1;
        }
    }
    // The last point decides the state with which the next block starts.
    if (mBypassPointCount > 0)
        mBypassOn.store(mBypassPoints[mBypassPointCount - 1].mOn);
}

// Scales the output by a gain that moves linearly towards 0 when bypassed and towards 1 otherwise.
// The gain is carried from block to block in mBypassGain, so a fade can span several short blocks.
[[gnu::always_inline]] inline void BaseController::ApplyBypassFade(Vst::ProcessData& data)
{
    if (data.outputs == nullptr || data.numSamples <= 0)
        return;
    const float startTarget = mBypassOnAtBlockStart ? 0.f : 1.f;
    // With no change and the gain already at its target there is nothing to fade: the output is
    // silenced or left alone. The exact float comparison works because the ramp is clamped with
    // min and max and so lands precisely on 0 or 1.
    if (mBypassPointCount == 0 && mBypassGain == startTarget)
    {
        if (startTarget == 0.f)
            SilenceOutputs(data);
        return;
    }
    // A few milliseconds each way: a cut would click.
    constexpr double kFadeSeconds = 0.005;
    const double rate = processSetup.sampleRate > 0. && std::isfinite(processSetup.sampleRate)
                            ? processSetup.sampleRate
                            : 44100.;
    // At 48000 Hz the fade takes 0.005 * 48000 = 240 samples, so the step is 1/240. The inner max
    // keeps the step at 1 or less for very low rates.
    const float step = static_cast<float>(1. / std::max(1., kFadeSeconds * rate));
    const auto next = [step](float g, float target) {
        return target > g ? std::min(target, g + step) : std::max(target, g - step);
    };
    // If no channel has a buffer, the gain keeps its old value and the fade waits for a block that
    // has one.
    float end = mBypassGain;
    for (int32 bus = 0; bus < data.numOutputs; ++bus)
    {
        Vst::AudioBusBuffers& b = data.outputs[bus];
        if (b.channelBuffers32 == nullptr)
            continue;
        for (int32 ch = 0; ch < b.numChannels; ++ch)
        {
            float* samples = b.channelBuffers32[ch];
            if (samples == nullptr)
                continue;
            // Each channel replays the same ramp from the same starting gain, so all channels stay
            // level with each other. That is why mBypassGain is written only after the loops.
            float g = mBypassGain;
            float target = startTarget;
            size_t point = 0;
            for (int32 n = 0; n < data.numSamples; ++n)
            {
                // Each change moves the fade from its own sample on.
                for (; point < mBypassPointCount && mBypassPoints[point].mOffset <= n; ++point)
                    target = mBypassPoints[point].mOn ? 0.f : 1.f;
                g = next(g, target);
                samples[n] *= g;
            }
            end = g;
        }
        // The faded samples may be audible, so flags set earlier in the block no longer hold.
        b.silenceFlags = 0;
    }
    mBypassGain = end;
}

// Swaps the slot's pending engine in and moves the instrument ids on: current becomes previous,
// requested becomes current. On false neither the engines nor the ids have changed.
bool BaseController::CommitSlotFromAudio(uint32_t slot)
{
    // Never wait here: a lock held or wanted by another thread defers the
    // commit to a later block. The swap changes both positions, so it needs
    // the active lock as well as the pending one.
    const bool activeHeld = mPlugInsManager->mActiveLocks[slot].load() == PlugInsManager::kAudio;
    if (!activeHeld && !mPlugInsManager->TryLockActiveFromAudio(slot))
        return false;
    bool committed = true;
    // If the audio side already holds the pending lock, it is used and stays held. Otherwise it is
    // taken only when no other thread waits for it, and given back straight after the swap.
    if (mPlugInsManager->IsPendingSlotHeldByAudio(slot))
        mPlugInsManager->CommitPendingSlot(slot);
    else if (mPlugInsManager->mPendingWaiting[slot].load() == 0 && mPlugInsManager->TryLockPendingFromAudio(slot))
    {
        mPlugInsManager->CommitPendingSlot(slot);
        mPlugInsManager->UnlockPending(slot);
    }
    else
        committed = false;
    // Only a lock taken in this call is released; one that the audio side held on entry still
    // belongs to whoever took it.
    if (!activeHeld)
        mPlugInsManager->UnlockActive(slot);
    if (!committed)
        return false;
    SlotSwitchState& st = mSwitchStates[slot];
    st.mPreviousInstrumentId = st.mCurrentInstrumentId;
    st.mCurrentInstrumentId = st.mRequestedInstrumentId;
    return true;
}

// Takes up switch requests at the start of a block. A request goes from 1 (wanted) to 2 (taken
// here), to 3 (releasable, set by AdvanceSlotFades) and back to 0 in ReleaseSwitchedSlots.
[[gnu::always_inline]] inline void BaseController::RunSwitchRequests(uint32_t slotCount)
{
    for (uint32_t h = 0; h < slotCount; ++h)
    {
        if (mSwitchStates[h].mSwitchRequest.load() != 1)
            continue;
        // A slot mixed since its last switch fades out before the next one.
        for (uint32_t k = 0; k < kNbProcessorSlots; ++k)
        {
            if (mSwitch.mSwitchState[k] != 2)
                continue;
            // A slot on another ramp is moved to the short one from its present gain; only a slot
            // with no ramp starts at 1. Resetting the gain of a running fade would make the level
            // jump.
            if (mSwitch.mRamp[k] != 1)
            {
                mSwitchStates[k].mFadeState.exchange(1);
                if (mSwitch.mRamp[k] == 0)
                    mSwitch.mGain[k] = 1.f;
                mSwitch.mRamp[k] = 1;
            }
            // The requests stay at 1, so they are looked at again in the next block. Once the fade
            // reaches zero, AdvanceSlotFades sets the slot's switch state to 0 and the request can
            // go ahead.
            return;
        }
        const uint32_t first = h;
        // A request on slot 0 covers all slots, a request on a part only itself: with three slots,
        // h = 0 gives 0 to 2 and h = 1 gives 1 to 1.
        const uint32_t last = h == 0 ? slotCount - 1 : h;
        if (mSwitch.mSwitchState[h] != 0)
        {
            // A switch is already under way here, so only the current id is replaced. The previous
            // id stays as it was before that switch.
            for (uint32_t k = first; k <= last; ++k)
                mSwitchStates[k].mCurrentInstrumentId = mSwitchStates[k].mRequestedInstrumentId;
        }
        else
            for (uint32_t k = first; k <= last; ++k)
                CommitSlotFromAudio(k);

        uint32_t previousCount = 0, currentCount = 0;
        for (const SlotSwitchState& st : mSwitchStates)
        {
            previousCount += st.mPreviousInstrumentId != 0 ? 1u : 0u;
            currentCount += st.mCurrentInstrumentId != 0 ? 1u : 0u;
        }
        // Mode 2 needs fewer than three instruments both before and after the switch. Two before
        // and three after gives mode 1. The counts run over all slots, including those this
        // request does not touch.
        mSwitch.mMode = previousCount < 3 && currentCount < 3 ? 2 : 1;

        for (uint32_t k = first; k <= last; ++k)
        {
            mSwitchStates[k].mSwitchRequest.exchange(2);
            mSwitch.mSwitchState[k] = 1;
            if (mSwitch.mMode != 2 || !mProcessDataManager)
                continue;
            // A part's switch copies that part's own held notes. A switch of everything copies
            // those of slot 0, and only if a part had an instrument before.
            if (h != 0)
                CopyHeldNotes(h);
            else if (k != 0 && mSwitchStates[k].mPreviousInstrumentId != 0)
                CopyHeldNotes(0);
        }
    }
}

// There is one held-notes buffer for all slots, so a later copy replaces an earlier one. The
// caller must have checked mProcessDataManager, and the source must hold at least as many bytes as
// mHeldNotes.
void BaseController::CopyHeldNotes(uint32_t fromSlot)
{
    int32_t count = 0;
    const uint8_t* notes = mProcessDataManager->GetHeldNotes(fromSlot, count);
    std::memcpy(mSwitch.mHeldNotes, notes, sizeof(mSwitch.mHeldNotes));
    mSwitch.mHeldNoteCount = count;
}

[[gnu::always_inline]] inline void BaseController::AdvanceSlotFades(int32 numSamples)
{
    for (uint32_t h = 0; h < kNbProcessorSlots; ++h)
    {
        SlotSwitchState& st = mSwitchStates[h];
        // A ramp that is running while the state is not 1 sets the state to 1, so that the steps
        // below carry it on.
        if (st.mFadeState.load() != 1 && mSwitch.mRamp[h] != 0)
            st.mFadeState.exchange(1);
        if (st.mFadeState.load() != 1)
            continue;
        const float rate = mSwitch.mRamp[h] == 1 ? mSwitch.mShortRampStep : mSwitch.mLongRampStep;
        // The gain falls by one step per sample, applied for the block as a whole. At 48000 Hz the
        // short ramp loses 200 / 48000 * 64, about 0.27, per 64 samples and reaches zero in the
        // fourth block; the clamp stops it from going negative.
        mSwitch.mGain[h] = std::max(mSwitch.mGain[h] - rate * static_cast<float>(numSamples), 0.f);
        if (mSwitch.mGain[h] > 0.f)
            continue;
        st.mFadeState.exchange(2);
        // In mode 0 no switch follows the fade: it rests at state 2 until ClearSlotFade or a new
        // fade changes it.
        if (mSwitch.mMode == 0)
            continue;
        // The replaced engine becomes releasable unless a request still needs it.
        const bool mainWaiting = mSwitchStates[0].mSwitchRequest.load() == 1;
        const uint32_t first = h == 0 ? 0 : h;
        const uint32_t last = h == 0 ? kNbProcessorSlots - 1 : h;
        // Writing 3 over a request of 1 would lose a switch that has not been taken yet. A waiting
        // request on slot 0 holds back every slot, because it will switch them all.
        const bool waiting = mainWaiting || (h != 0 && st.mSwitchRequest.load() == 1);
        for (uint32_t k = first; k <= last; ++k)
        {
            mSwitch.mSwitchState[k] = 0;
            mSwitch.mRamp[k] = 0;
            if (!waiting)
                mSwitchStates[k].mSwitchRequest.exchange(3);
        }
    }
}

tresult PLUGIN_API BaseController::setupProcessing(Vst::ProcessSetup& setup)
{
    CLog::Log("init", CLog::kNotice, SourceBaseName(__FILE__), ":", __LINE__, " [ setupProcessing ] ");
    tresult result = kResultOk;
    // An unsupported sample size is reported in the result and leaves processSetup as it was, but
    // the rates and buffers below are still set from the new setup.
    if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue)
    {
        CLog::Log("init", CLog::kError, "AudioEffect::setupProcessing failed ");
        result = kResultFalse;
    }
    else
        processSetup = setup;

    // The warning is sent once, then armed again by a rate of 96000 or less. Going from 192000 to
    // 176400 gives no second warning; going through 48000 does.
    if (setup.sampleRate > 96000.)
    {
        if (mSampleRateWarningArmed && mMessageListener)
        {
            mSampleRateWarningArmed = false;
            mMessageListener->Deliver(BaseControllerMessageListener::kSampleRateWarning, 3, -1, ParamValue(0.f));
        }
    }
    else
    {
        mSampleRateWarningArmed = true;
        mSampleRateInRange.store(true);
    }

    if (mPlugInsMixer)
    {
        // Only the standalone host gets a fixed block size, and only from 1 to 4095 samples: 512
        // is passed on, 8192 leaves the option empty.
        std::optional<int32_t> fixedBlock;
        if (mHostName == "Standalone Quarvin" && setup.maxSamplesPerBlock >= 1 && setup.maxSamplesPerBlock <= 4095)
            fixedBlock = setup.maxSamplesPerBlock;
        mPlugInsMixer->SetSampleRate(static_cast<float>(setup.sampleRate), fixedBlock);
        mPlugInsMixer->PrepareBuffers(setup.maxSamplesPerBlock);
    }
    else
        CLog::Log("init", CLog::kError, "No plugin mixer at this stage ");
    if (mProcessDataManager)
    {
        mProcessDataManager->SetSampleRate(static_cast<float>(setup.sampleRate));
        for (uint32_t slot = 0; slot < kNbProcessorSlots; ++slot)
        {
            // Caught for each slot, so that one slot failing to bind does not keep the others from
            // being bound.
            try
            {
                BindSlotStreams(slot);
            }
            catch (const std::exception& e)
            {
                CLog::Log("parameters", CLog::kError, "streams of slot ", slot, " not bound: ", e.what());
            }
        }
    }
    const double rate = setup.sampleRate > 0. ? setup.sampleRate : 44100.;
    // Steps per sample that take the gain from 1 to 0 in 1/200 s, or 5 ms, on the short ramp and
    // in 2 s on the long one.
    mSwitch.mShortRampStep = static_cast<float>(200. * (1. / rate));
    mSwitch.mLongRampStep = static_cast<float>(0.5 * (1. / rate));
    return result;
}

tresult PLUGIN_API BaseController::setActive(TBool state)
{
    // Inactive, no process call comes: values for the engines go to them at once.
    if (!state)
        ResetProcessCalled();
    if (!mPlugInsMixer)
        return kResultOk;
    mPlugInsMixer->SetActive(state != 0);
    if (!state)
    {
        // No block will come to finish a fade or a switch, so both are ended here: ramps and gains
        // return to rest and the requests become releasable at once.
        for (uint32_t k = 0; k < kNbProcessorSlots; ++k)
        {
            mSwitch.mSwitchState[k] = 0;
            mSwitch.mRamp[k] = 0;
            mSwitch.mGain[k] = 1.f;
            mSwitchStates[k].mFadeState.exchange(0);
            mSwitchStates[k].mSwitchRequest.exchange(3);
        }
    }
    return kResultOk;
}

tresult PLUGIN_API BaseController::setProcessing(TBool state)
{
    if (!state && IsAAXWrapper() && mPanicParamIndex != -1)
    {
        // The parameter is set to 1 and then back to 0, so that it is ready to be raised again.
        PerformEdit(kOriginInternal, static_cast<uint32_t>(mPanicParamIndex), ParamValue(1.f));
        PerformEdit(kOriginInternal, static_cast<uint32_t>(mPanicParamIndex), ParamValue(0.f));
    }
    // No block follows until processing starts again: what is sent to the
    // engines and the slot switches no longer wait for one.
    if (!state)
        ResetProcessCalled();
    return kResultOk;
}

tresult PLUGIN_API BaseController::setBusArrangements(Vst::SpeakerArrangement* inputs, int32 numIns,
                                                      Vst::SpeakerArrangement* outputs, int32 numOuts)
{
    // Speaker arrangements carry one bit per speaker, so a count of two accepts any pair and
    // refuses mono or surround. Only the first bus is checked, and having no bus is accepted.
    if (numIns != 0 && (inputs == nullptr || std::popcount(static_cast<uint64>(inputs[0])) != 2))
        return kResultFalse;
    if (numOuts != 0 && (outputs == nullptr || std::popcount(static_cast<uint64>(outputs[0])) != 2))
        return kResultFalse;
    return kResultOk;
}

uint32 PLUGIN_API BaseController::getLatencySamples()
{
    if (!mPlugInsManager)
        return 0;
    if (mPlugInsManager->GetSlotCount() == 0)
    {
        CLog::Log("process", CLog::kError, "invalid processor slot id");
        return 0;
    }
    PlugInHandler* handler = mPlugInsManager->GetActiveHandler(0);
    if (handler == nullptr)
        return 0;
    // The main engine takes the parts' outputs as its inputs: their delays add up.
    uint32 parts = 0;
    // The parts run side by side, so only the longest delay counts among them. A main engine with
    // 64 samples and parts with 128 and 256 give 64 + 256 = 320.
    for (uint32_t k = 1; k < mPlugInsManager->GetSlotCount() && k < kNbProcessorSlots; ++k)
        if (PlugInHandler* part = mPlugInsManager->GetActiveHandler(k); part != nullptr && part->IsInitialized())
            parts = std::max<uint32>(parts, part->GetLatency());
    return handler->GetLatency() + parts;
}

// ---------------------------------------------------------------------------
// Slot switch requests (message thread)

void BaseController::SetSlotFadeOut(uint32_t slot)
{
    if (slot < kNbProcessorSlots)
        mSwitchStates[slot].mFadeState.exchange(1);
}

void BaseController::ClearSlotFade(uint32_t slot)
{
    if (slot < kNbProcessorSlots)
        mSwitchStates[slot].mFadeState.exchange(0);
}

int32_t BaseController::GetSlotFadeState(uint32_t slot) const
{
    return slot < kNbProcessorSlots ? mSwitchStates[slot].mFadeState.load() : 0;
}

void BaseController::ShiftInstrumentIds(int32_t id0, int32_t id1, int32_t id2)
{
    // The array holds three ids, so kNbProcessorSlots must not grow beyond three without changing
    // this method and RequestSwitchAll.
    const int32_t ids[3] = {id0, id1, id2};
    for (uint32_t k = 0; k < kNbProcessorSlots; ++k)
        ShiftSlotInstrumentId(k, ids[k]);
}

void BaseController::ShiftSlotInstrumentId(uint32_t slot, int32_t id)
{
    if (slot >= kNbProcessorSlots)
        return;
    mSwitchStates[slot].mPreviousInstrumentId = mSwitchStates[slot].mCurrentInstrumentId;
    mSwitchStates[slot].mCurrentInstrumentId = id;
}

void BaseController::RequestSwitchAll(int32_t id0, int32_t id1, int32_t id2)
{
    mSwitchStates[0].mRequestedInstrumentId = id0;
    mSwitchStates[1].mRequestedInstrumentId = id1;
    mSwitchStates[2].mRequestedInstrumentId = id2;
    // Raised only after the ids are stored, because the audio thread may take the request at once
    // and reads them then. Slot 0 alone is enough: RunSwitchRequests extends its request to all
    // slots.
    mSwitchStates[0].mSwitchRequest.exchange(1);
    if (mMessageListener)
        mMessageListener->ReleaseSlotsTimer().Start(10);
}

// Asks for a switch of one slot. For slot 0 the audio thread switches the parts too, each to the
// id last requested for it.
void BaseController::RequestSlotSwitch(uint32_t slot, int32_t id)
{
    if (slot >= kNbProcessorSlots)
        return;
    mSwitchStates[slot].mRequestedInstrumentId = id;
    mSwitchStates[slot].mSwitchRequest.exchange(1);
    if (mMessageListener)
        mMessageListener->ReleaseSlotsTimer().Start(10);
}

int32_t BaseController::GetSlotSwitchRequest(uint32_t slot) const
{
    return slot < kNbProcessorSlots ? mSwitchStates[slot].mSwitchRequest.load() : 0;
}

bool BaseController::WithdrawSlotSwitch(uint32_t slot)
{
    if (slot >= kNbProcessorSlots)
        return false;
    int32_t requested = 1;
    // Succeeds only while the request is still 1. The compare and exchange settles the race with
    // the audio thread: once it has taken the request, this returns false and the switch goes on.
    return mSwitchStates[slot].mSwitchRequest.compare_exchange_strong(requested, 0);
}

bool BaseController::ReleaseSwitchedSlots()
{
    bool pending = false;
    for (uint32_t k = 0; k < kNbProcessorSlots; ++k)
    {
        if (mSwitchStates[k].mSwitchRequest.load() == 3)
        {
            // The slot is released before its request returns to 0, so nobody reading the request
            // sees it idle while the old engine is still held.
            if (mPlugInsMixer)
                mPlugInsMixer->ReleaseSlot(k);
            mSwitchStates[k].mSwitchRequest.exchange(0);
        }
        pending = pending || mSwitchStates[k].mSwitchRequest.load() != 0;
    }
    return pending;
}

// The timer started with a request keeps running while any slot has a request other than 0, and is
// stopped here once all are done.
void BaseController::ReleaseFinishedSwitches()
{
    if (!ReleaseSwitchedSlots() && mMessageListener)
        mMessageListener->ReleaseSlotsTimer().Stop();
}

void BaseController::SetSlotsLoading(bool loading, uint32_t slot)
{
    // The multi-core setting is taken over when a load of slot 0 ends, and process picks it up
    // with its next block.
    if (slot == 0 && !loading)
        if (BaseParameter* p = GetSpecialParam(kSpecialMultiCore, 0))
            mMultiCore.store(p->GetValue().GetFloat() > 0.5f);
    if (mPlugInsMixer && mPlugInsManager)
    {
        mPlugInsMixer->SetSlotInUse(loading, slot);
        // Slot 0 stands for the whole instrument, so the parts are held and let go together with
        // it.
        if (slot == 0)
            for (uint32_t k = 1; k < mPlugInsManager->GetSlotCount(); ++k)
                mPlugInsMixer->SetSlotInUse(loading, k);
    }
}

void BaseController::ForwardEngineValuesToController()
{
    ApplyEngineReportedValues();
}

// ---------------------------------------------------------------------------
// The engine host's view

int32_t BaseController::GetSlotDescriptorIndex(uint32_t slot) const
{
    return slot < mParamDescProxy.GetNbSlots() ? mParamDescProxy.GetSlotDescriptorsIndex(slot) : -1;
}

int32_t BaseController::GetSpecialParamId(uint32_t slot, uint32_t role) const
{
    if (slot >= kNbProcessorSlots || role >= kNbSpecialParams)
        return -1;
    return mSpecialParamIds.mSpecial[slot][role];
}

int32_t BaseController::GetReservedParamId(uint32_t slot, EngineReservedParam which) const
{
    if (slot >= kNbProcessorSlots)
        return -1;
    switch (which)
    {
        case EngineReservedParam::kMidiChannel:
            return mSpecialParamIds.mReservedInternal[slot][kReservedMidiChannel];
        case EngineReservedParam::kPresetLoading:
            return mSpecialParamIds.mSpecial[slot][kSpecialPresetLoading];
    }
    return -1;
}

bool BaseController::GetParamFloat(uint32_t id, float& value) const
{
    // The audio thread calls this: read the published value, never the value
    // object that the message thread writes.
    const BaseParameter* p = const_cast<BaseController*>(this)->FindParameterQuiet(id);
    if (p == nullptr)
        return false;
    const float published = p->GetPublishedFloat();
    // NaN means that there is no float value to read; the caller's value is then left untouched.
    if (std::isnan(published))
        return false;
    value = published;
    return true;
}

void BaseController::StoreParamFloats(uint32_t slot, bool internal, std::atomic<float>* values, uint32_t count) const
{
    // GetParamFloat of each, read in place: an id finds its slot list's entry or nothing.
    if (slot >= kNbProcessorSlots)
        return;
    // The position in the slot's list is also the position in the array. Entries without a float
    // value keep what the array held before, and the shorter of the two lengths limits the loop.
    const auto store = [values, count](const auto& list) {
        const size_t n = std::min<size_t>(count, list.size());
        for (size_t i = 0; i < n; ++i)
            if (const float published = list[i].GetPublishedFloat(); !std::isnan(published))
                values[i].store(published, std::memory_order_relaxed);
    };
    if (internal)
        store(mSlots[slot].mInternalParameters);
    else
        store(mSlots[slot].mVstParameters);
}

uint32_t BaseController::GetParamItemCount(uint32_t id) const
{
    const BaseParameter* p = const_cast<BaseController*>(this)->FindParameterQuiet(id);
    return p == nullptr ? 0 : p->GetItemCount();
}

// Reads the value object itself, unlike GetParamFloat, so it does not suit the audio thread.
bool BaseController::GetParamValue(uint32_t id, ParamValue& value, bool& changed) const
{
    BaseParameter* p = const_cast<BaseController*>(this)->FindParameterQuiet(id);
    if (p == nullptr)
        return false;
    value = p->GetValue();
    changed = p->HasPendingChange();
    return true;
}

void BaseController::PerformEngineEdit(uint32_t id, const ParamValue& value)
{
    PerformEdit(kOriginProcessor, id, value);
}

void BaseController::ApplyEngineReportedValues()
{
    // Values the audio thread read back from the engines (the parameter
    // snapshots) become edits of the parameters they belong to.
    if (mPresetLoading.load() || !mPlugInsManager)
        return;
    std::vector<SlotParamSnapshot>& snapshots = mPlugInsManager->GetParamSnapshots();
    for (uint32_t slot = 0; slot < kNbProcessorSlots; ++slot)
    {
        if (GetSlotDescriptorIndex(slot) < 0)
            continue;
        if (slot >= mPlugInsManager->GetSlotCount())
        {
            CLog::Log("process", CLog::kError, "invalid processor slot id");
            continue;
        }
        PlugInHandler* handler = mPlugInsManager->GetActiveHandler(slot);
        if (handler == nullptr || slot >= snapshots.size())
            continue;
        for (const SnapshotEntry& entry : snapshots[slot].mValues)
            ForwardEngineValue(*handler, slot, entry.mLocalIndex, entry.mValue);
        // Display values only matter to an open view, so they cause no edits while the slot's
        // interface is hidden.
        if (IsSlotGuiVisible(slot))
            for (const SnapshotEntry& entry : snapshots[slot].mDisplayValues)
                ForwardEngineValue(*handler, slot, entry.mLocalIndex, entry.mValue);
    }
}

void BaseController::ForwardEngineValue(PlugInHandler& handler, uint32_t slot, uint32_t localIndex,
                                        const ParamValue& value)
{
    const bool internal = (localIndex & kInternalParamFlag) != 0;
    const uint32_t index = localIndex & ~kInternalParamFlag;
    if (mParamDescProxy.IsParamIndexOutOfRange(slot, index, internal))
    {
        CLog::Log("parameters", CLog::kError, "Can't send engine value to controller: param ", localIndex,
                  " doesn't exist in slot ", slot);
        return;
    }
    // The reverse of the split above: index 5 of slot 2 becomes 5 + 2 * kParamIdsPerSlot, with the
    // internal flag set on top where it applies.
    const uint32_t id = (index + slot * kParamIdsPerSlot) | (internal ? kInternalParamFlag : 0u);
    BaseParameter* parameter = FindParameterQuiet(id);
    if (parameter == nullptr)
        return;
    if (value.IsFloat())
    {
        // Converted to the parameter's own scale before comparing. An unchanged value ends there,
        // so a repeated snapshot does not make an edit each time.
        const float reported = handler.ScaleIProcessorValueToParam(mParamDescProxy.GetDescriptor(id), value.GetFloat());
        if (parameter->GetValue() == reported)
            return;
        PerformEdit(kOriginProcessor, id, ParamValue(reported));
        return;
    }
    if (parameter->GetValue() == value)
        return;
    PerformEdit(kOriginProcessor, id, value);
}

void BaseController::GetForwardTargets(uint32_t id, std::vector<int32_t>& targets) const
{
    targets.clear();
    // The sources are main-slot parameters: a part's edit, most of a
    // preset's, looks up nothing.
    if ((mForwardingSourceSlots.load(std::memory_order_acquire) & ForwardingSlotBit(id)) == 0)
        return;
    const auto [first, last] = mPartForwarding.equal_range(id);
    for (auto entry = first; entry != last; ++entry)
    {
        const PartForwarding& forwarding = entry->second;
        if (!forwarding.mValid.load(std::memory_order_acquire))
            continue;
        if (forwarding.mHasSwitch)
        {
            // A switch that can't be read counts as on: the value stays at -1, and only exactly 0
            // drops the target.
            float on = -1.f;
            if (!GetParamFloat(forwarding.mSwitchId, on))
                on = -1.f;
            if (on == 0.f)
                continue;
        }
        targets.push_back(forwarding.mTargetId.load(std::memory_order_relaxed));
    }
}

bool BaseController::GetAssignedParam(int32_t controller, int32_t channel, int32_t& param, float& low, float& high,
                                      bool& relative, int32_t& takeover) const
{
    // The class name is needed: without it the call would find this same method and recurse
    // without end. ApplyTakeover below has the same need.
    return IMidiAssignmentManager::GetAssignedParam(controller, channel, param, low, high, relative, takeover);
}

void BaseController::SendToMidiOutput(uint32_t id, int32_t offset, float value)
{
    // Values are dropped when no MIDI output is forwarding.
    if (mOutputMidiManager && mOutputMidiManager->IsMidiForward())
        mOutputMidiManager->AddParameterPacketOnAudioMidiOutputQueue(Processor::SParameterEvent{id, offset, value});
}

bool BaseController::ForwardKeyStatesToMidiOutput() const
{
    return mOutputMidiManager && mOutputMidiManager->IsMidiForward();
}

void BaseController::WakeMidiOutput()
{
    if (mOutputMidiManager)
        mOutputMidiManager->WakeSender();
}

bool BaseController::ApplyTakeover(int32_t table, int32_t controller, int32_t channel, int32_t mode, float& value,
                                   float incoming)
{
    return MidiConfigManager::ApplyTakeover(table, controller, channel, mode, value, incoming);
}

} // namespace Quarvin::WrapperLib
