#pragma once
// Runs the engines of the processor slots once per host block on the audio
// thread (part 2 possibly on a worker thread), fades and folds their outputs
// into the host outputs, and owns the slot lock protocol through which other
// threads exchange engines while audio runs.

#include "QuarvinProcessor/ProcessorInterface.h"
#include "QuarvinProcessor/ZeroPagedArray.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace Quarvin
{
class PerfCounterSet;
}

namespace Quarvin::WrapperLib
{

class PlugInsManager;
class PlugInHandler;
class ProcessDataManager;

// The controller's per-slot switch state, passed to the mixer every block.
struct SSlotSwitchState
{
    int32_t mMode = 0;
    int32_t mSwitchState[3] = {0, 0, 0};
    float mGain[3] = {1.f, 1.f, 1.f};
    int32_t mRamp[3] = {0, 0, 0};
    float mShortRampStep = 200.f / 44100.f;
    float mLongRampStep = 0.5f / 44100.f;
    bool mUseWorker = false;
    bool mPromote = false;
    bool mActiveUsable[3] = {false, false, false};
    uint8_t mHeldNotes[128];
    int32_t mHeldNoteCount = 0;

    SSlotSwitchState() { ClearHeldNotes(); }
    void ClearHeldNotes()
    {
        for (auto& n : mHeldNotes) n = 255;
        mHeldNoteCount = 0;
    }
};

// Multiplies sample j of the buffer by clamp(gain - j * step, 0, 1).
void ApplyGainRamp(float* buffer, uint32_t count, float step, float gain);

class PlugInsMixer
{
public:
    static constexpr uint32_t kMaxBlock = 4096;

    // The mixer's timing measures, in this order.
    enum PerfMeasure : int
    {
        kMeasureProcess,
        kMeasureSlot0,
        kMeasureSlot1,
        kMeasureSlot2,
        kMeasurePendingSlot0,
        kMeasurePendingSlot1,
        kMeasurePendingSlot2,
        kMeasureAudioWait,
        kMeasureCallback,
        kMeasureSlot1Wait,
        kMeasureSlot2Wait,
        kMeasureSlot1Sleep,
        kMeasureSlot2Sleep,
        kMeasureCount,
    };

    struct SMixerRecord
    {
        uint32_t mSlotId = 0;
        bool mUsePending = false;
        // The block handed to the worker: kJobIdle, kJobPosted, kJobRunning
        // or kJobStop. Waits and wakes go through the word itself, no lock.
        std::atomic<uint32_t> mJob{0};
        bool mActive = false;
        // The engine call of this block succeeded (written by whoever ran it).
        bool mRendered = false;
        Processor::SProcessData mProcessData;
        PlugInHandler* mHandler = nullptr;
    };

    PlugInsMixer(PlugInsManager& manager, ProcessDataManager& processData);
    ~PlugInsMixer();
    PlugInsMixer(const PlugInsMixer&) = delete;
    PlugInsMixer& operator=(const PlugInsMixer&) = delete;

    bool Process(Steinberg::Vst::ProcessData& host, SSlotSwitchState& sw);
    void ProcessParametersOnly(Steinberg::Vst::IParameterChanges* changes);
    void SetSampleRate(float rate, std::optional<int32_t> fixedBlockSize = std::nullopt);
    // Makes the first `samples` floats of every channel resident, so that
    // blocks up to that size take no first-touch page fault on the audio
    // thread. While not processing.
    void PrepareBuffers(int32_t samples);
    void SetActive(bool active);
    void SetSlotInUse(bool lock, uint32_t slot);
    void ReleaseSlot(uint32_t slot);
    void SetCpuParamId(int32_t id) { mCpuParamId = id; }
    float GetSampleRate() const { return mSampleRate; }
    float GetCpuLoad() const { return mCpuLoad; }
    bool IsActive() const { return mActive; }
    bool HasWorker() const { return mWorkerThread[2].joinable(); }
    // Blocks of part 2 the worker thread has rendered since the mixer was made.
    uint64_t GetWorkerBlocks() const { return mWorkerBlocks.load(std::memory_order_relaxed); }
    const SMixerRecord& GetRecord(uint32_t r) const { return mRecords[r]; }

private:
    bool ProcessBlock(Steinberg::Vst::ProcessData& host, SSlotSwitchState& sw);
    void SetUpQuarvinProcessData(uint32_t r, Steinberg::Vst::ProcessData& host, uint32_t slotCount,
                                 SSlotSwitchState& sw);
    // Inlined into the block: each runs for every slot every block.
    [[gnu::always_inline]] inline bool AcquireSlot(uint32_t r, uint32_t slot, bool pending,
                                                   Steinberg::Vst::ProcessData& host, uint32_t slotCount,
                                                   SSlotSwitchState& sw);
    [[gnu::always_inline]] inline void RunRecord(uint32_t r, Steinberg::Vst::ProcessData& host, SSlotSwitchState& sw,
                                                 bool engineCall);
    void FadeRecord(uint32_t r, SSlotSwitchState& sw);
    [[gnu::always_inline]] inline bool CoversPartBuffer(const SMixerRecord& rec) const;
    void ClearPartBuffer(uint32_t part, uint32_t samples);
    void UnlockSlots();
    bool ProbeActive(uint32_t slot);
    bool HandlerReady(PlugInHandler* h) const;
    bool WorkerWanted() const;
    void WakeRecord(uint32_t r);
    // True when the worker ran the record's engine; false when it had not
    // begun and the caller takes the block back.
    bool FinishHandover(uint32_t r);
    void StartWorkerThread();
    void StopWorker();
    void WorkerThreadMain(uint32_t r);
    // Block period as the reference of the block's measures, when n changed.
    void UpdateTimingReferences(uint32_t n);
    // Measure of a record's engine call; -1 (nothing) unless logging is on.
    int EngineMeasure(const SMixerRecord& rec) const;

    ProcessDataManager& mProcessDataManager;
    PlugInsManager& mPlugInsManager;
    // The part, discard and sink channels, kMaxBlock floats each, on fresh
    // zero pages: blocks of the host's size touch only the front of each.
    static constexpr uint32_t kBufferChannels = 8;
    ZeroPagedArray<float> mBufferPages;
    float* mPartBuffers[3][2];
    float* mDiscardBuffer;
    float* mSinkBuffer; // host output channels that have no buffer
    uint32_t mPreparedSamples = 0;
    float* mOutputTables[4][2];
    float* mInputTables[4][4];
    float* mSideChainTables[4][2];
    float mCpuLoad = 0.f;
    float mCpuSampleCount = 0.f;
    float mSampleRate = 44100.f;
    int32_t mCpuParamId = -1;
    float mReportedCpuLoad = 0.f;
    int32_t mSnapshotPeriod = 1320;
    int32_t mSnapshotCounter = 0;
    bool mSnapshotDue[3] = {false, false, false};
    bool mActive = false;
    std::atomic<bool> mWorkerStop[3];
    std::atomic<bool> mWorkerRunning{false};
    std::atomic<bool> mHandoverInProgress{false};
    std::atomic<uint64_t> mWorkerBlocks{0};
    std::thread mWorkerThread[3];
    // Starting and stopping the worker come from the host and message threads.
    std::recursive_mutex mWorkerControl;
    SMixerRecord mRecords[4];
    // The "process" measure feeds the load meter; the others are taken only
    // while performance logging is on.
    std::unique_ptr<PerfCounterSet> mPerfCounters;
    bool mPerfLogging = false;
    uint32_t mTimedBlockLength = 0; // what the references were set for; 0 none
    // The host's lists of this block, asked once for every slot: the
    // parameter changes only when they hold any.
    Steinberg::Vst::IParameterChanges* mBlockChanges = nullptr;
    int32_t mBlockEventCount = 0;
};

} // namespace Quarvin::WrapperLib
