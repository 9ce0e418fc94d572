#pragma once
// Owns what ties the shell to its engines: the engine libraries and their
// factories, the processor slots (an active and a pending entry each), the
// engine cache, the parameter snapshots and the slot lock words shared with
// the audio thread.

#include "QuarvinProcessor/PlugInHandler.h"
#include "QuarvinProcessor/ProcessorInterface.h"
#include "Params/ParamValue.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Quarvin
{
class SharedLibrary;
}

namespace Quarvin::WrapperLib
{

class IEngineHostController;
class InstrumentParamDesc;
struct ParamDescriptor;

struct EngineCacheLimits
{
    uint32_t mMinCount = 0;
    uint32_t mMaxCount = 0;
};

struct EngineCacheConfig
{
    std::unordered_map<int32_t, EngineCacheLimits> mLimits;
    uint32_t mMaxCachedEngines = 0;
    bool mSmoothTransition = false;
};

struct SnapshotEntry
{
    uint32_t mLocalIndex = 0;
    uint32_t mEngineParamId = 0;
    ParamValue mValue;
};

struct SlotParamSnapshot
{
    std::vector<SnapshotEntry> mValues;
    std::vector<SnapshotEntry> mDisplayValues;
    int32_t mProcessorId = -1;
};

// One processor the engine manager loads (what the processor contents declare).
struct SEngineProcessorDesc
{
    std::string mType;         // library file name, relative to the resource folders
    std::string mInstanceName;
    int32_t mProcessorId = -1;
    bool mIsMain = false;
};

class PlugInsManager
{
public:
    static constexpr uint32_t kMaxSlots = 3;

    enum LockValue : uint32_t { kFree = 0, kAudio = 1, kOther = 2 };

    struct Plugin
    {
        std::unique_ptr<PlugInHandler> mHandler;
        int32_t mProcessorId = -1;
        bool mNeedsBinding = true;
        float mSetUpSampleRate = 0.f;
        std::optional<uint32_t> mFixedBlockSize;

        Plugin() = default;
        Plugin(Plugin&& other) noexcept { *this = std::move(other); }
        Plugin& operator=(Plugin&& other) noexcept;
        Plugin(const Plugin&) = delete;
        Plugin& operator=(const Plugin&) = delete;
    };

    PlugInsManager();
    ~PlugInsManager();
    PlugInsManager(const PlugInsManager&) = delete;
    PlugInsManager& operator=(const PlugInsManager&) = delete;

    // The processors come from the process-wide processor descriptors unless
    // given here (tests, tools).
    void SetProcessorTable(std::vector<SEngineProcessorDesc> table);
    const std::vector<SEngineProcessorDesc>& GetProcessorTable() const { return mProcessors; }

    bool Init(IEngineHostController* controller);
    bool LoadPlugInsFactories();
    // Installs factories directly (an engine linked in, or a test double); owned afterwards.
    void SetFactories(int32_t processorId, SFactoryPair factories);

    bool PutProcessorInstanceInSlot(int32_t processorId, uint32_t slot, int32_t instrumentId);
    bool CreateHandler(Plugin& entry, int32_t processorId, bool forceVersion1);
    bool SetUpPluginSlot(Plugin& entry);
    void CommitPendingSlot(uint32_t slot);
    // Moves an entry into the pending position of a slot (the message thread
    // holds the slot's pending lock meanwhile).
    bool PreparePendingSlot(uint32_t slot, int32_t processorId);
    void ReleasePendingEntry(uint32_t slot);

    uint32_t GetSlotCount() const { return uint32_t(mPluginSlots.size()); }
    PlugInHandler* GetActiveHandler(uint32_t slot) const;
    PlugInHandler* GetPendingHandler(uint32_t slot) const;
    int32_t GetActiveProcessorId(uint32_t slot) const;
    bool IsSlotReady(uint32_t slot) const;
    bool IsPendingSlotHeldByAudio(uint32_t slot) const { return slot < kMaxSlots && mPendingLocks[slot].load() == kAudio; }

    void SetSmoothTransition(bool on) { mSmoothTransition = on; }
    bool GetSmoothTransition() const { return mSmoothTransition; }

    // Mixer: stores the host's set-up and re-runs the set-up of every entry.
    // Until the first call, entries are made without a rate: the host gives
    // one before processing, so an engine is set up once, at the host's rate.
    void SetProcessSetup(float sampleRate, std::optional<uint32_t> fixedBlockSize);
    bool HasProcessSetup() const { return mProcessSetupGiven; }
    // Message thread, while no block runs: every engine present or made
    // later gets the front of its feedback streams resident for blocks of
    // up to samples frames.
    void PrepareFeedback(uint32_t samples);
    const Processor::SProcessSetup& GetProcessSetup() const { return mProcessSetup; }

    // Engine cache.
    void SetCacheConfig(const EngineCacheConfig& config);
    void ApplyCacheConfig();
    void RecycleHandler(Plugin&& entry);
    bool EvictOneFromCache();
    void InsertInCache(Plugin&& entry);
    uint32_t CountInstances(int32_t processorId) const;
    size_t GetCacheSize() const { return mCacheOrder.size(); }
    uint32_t CountCached(int32_t processorId) const;

    // Parameter binding.
    bool InitBindingParamId(uint32_t globalId, uint32_t slot, uint32_t localIndex, const ParamDescriptor& desc,
                            InstrumentParamDesc& table);
    // The value half of InitBindingParamId, for a descriptor whose engine id is set.
    bool SendBoundValue(uint32_t globalId, PlugInHandler& handler, const ParamDescriptor& desc);
    bool BindSlotParameters(uint32_t slot);
    bool BindVst3AndEngineParameters(uint32_t slot, uint32_t selectorBit);
    // Stops every sound of one slot's engine at once (its all-sounds-off
    // parameter pulsed), when the slot's table and engine have one.
    void SilenceEngine(uint32_t slot, PlugInHandler& handler);
    std::vector<SlotParamSnapshot>& GetParamSnapshots();
    // Audio thread (mixer): refreshes the written side of one slot; true
    // when a value differs from the one read before.
    bool RefreshSnapshot(uint32_t slot, bool withDisplayValues);

    // Slot locks (protocol: audio thread takes 0 -> 1 once, others 0 -> 2 with 1 ms sleeps).
    bool TryLockActiveFromAudio(uint32_t slot);
    bool TryLockPendingFromAudio(uint32_t slot);
    void LockActiveFromThread(uint32_t slot);
    void LockPendingFromThread(uint32_t slot);
    void UnlockActive(uint32_t slot) { mActiveLocks[slot].exchange(kFree); }
    void UnlockPending(uint32_t slot) { mPendingLocks[slot].exchange(kFree); }
    bool TryLockSnapshotFromAudio(uint32_t slot);
    void UnlockSnapshot(uint32_t slot) { mSnapshotLocks[slot].exchange(0); }

    std::atomic<uint32_t> mActiveLocks[kMaxSlots];
    std::atomic<uint8_t> mActiveWaiting[kMaxSlots];
    std::atomic<uint32_t> mPendingLocks[kMaxSlots];
    std::atomic<uint8_t> mPendingWaiting[kMaxSlots];
    std::atomic<uint32_t> mSnapshotLocks[kMaxSlots];
    std::atomic<bool> mSnapshotReady{false};

private:
    struct CacheItem
    {
        uint64_t mSerial;
        Plugin mEntry;
    };
    void RemoveCacheItem(std::deque<CacheItem>::iterator it);
    int32_t GetMainProcessorId() const;
    std::string GetInstanceName(int32_t processorId) const;
    bool LookupLibrary(const std::string& type, std::string& path) const;
    void SendSilentBlock(PlugInHandler& handler);

    IEngineHostController* mController = nullptr;
    Processor::SProcessSetup mProcessSetup;
    bool mProcessSetupGiven = false;
    uint32_t mFeedbackSamples = 0;
    bool mFactoriesLoaded = false;
    bool mSmoothTransition = false;
    bool mProcessorTableGiven = false;
    std::vector<SEngineProcessorDesc> mProcessors;
    std::map<int32_t, SFactoryPair> mPlugInFactories;
    std::vector<std::unique_ptr<SharedLibrary>> mLibraries;
    std::vector<Plugin> mPluginSlots;
    std::vector<Plugin> mPendingSlots;
    // Cached engines in insertion order; entries of one processor are found by scanning.
    std::deque<CacheItem> mCacheOrder;
    uint64_t mCacheSerial = 0;
    EngineCacheConfig mCacheConfig;
    std::vector<SlotParamSnapshot> mSnapshots;
    std::vector<SlotParamSnapshot> mPublishedSnapshots;
    // Buffers of the silent block sent after binding.
    std::vector<std::vector<float>> mWarmUpBuffers[3];
    std::vector<float*> mWarmUpPointers[3];
};

} // namespace Quarvin::WrapperLib
