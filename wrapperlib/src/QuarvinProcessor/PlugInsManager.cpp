/*
 * Keeps engine instances behind a few slots: it loads their factories from shared libraries, fills
 * active and pending slots, reuses released engines through a cache and binds host parameters to
 * engine ids. The order is Init, LoadPlugInsFactories, PutProcessorInstanceInSlot (or
 * PreparePendingSlot with CommitPendingSlot), then BindVst3AndEngineParameters. An engine travels
 * as one Plugin entry, moved between slot, pending slot and cache, with one holder at a time. The
 * audio side tries a lock word once and gives up, while other threads wait. Snapshots carry engine
 * values back, in a working and a published copy.
 */
#include "QuarvinProcessor/PlugInsManager.h"

#include "CTiming.h"
#include "Interfaces/IEngineHostController.h"
#include "Params/ParameterDescriptors.h"
#include "QuarvinProcessor/EngineLog.h"
#include "QuarvinProcessor/ProcessorDescriptors.h"
#include "Resources.h"
#include "SharedLibrary.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <future>
#include <sstream>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace Quarvin::WrapperLib
{
using namespace Quarvin::Processor;

namespace
{
void SleepOneMs() { std::this_thread::sleep_for(std::chrono::nanoseconds(1000000)); }

// Blocks until the word is free, sleeping between tries, so it must not run on the audio thread.
// The waiting flag goes up first: TryLockFromAudio refuses while it is set, so an audio thread
// that takes the lock block after block cannot keep this caller out.
void LockFromThread(std::atomic<uint32_t>& word, std::atomic<uint8_t>& waiting)
{
    waiting.store(1);
    uint32_t expected = PlugInsManager::kFree;
    while (!word.compare_exchange_strong(expected, PlugInsManager::kOther))
    {
        // A failed exchange writes the value it found into expected. Without this reset the next
        // try would succeed against the holder's own value and steal the lock.
        expected = PlugInsManager::kFree;
        SleepOneMs();
    }
    waiting.store(0);
}

// One attempt and no waiting. A false result means the caller has to do without the slot for this
// block.
bool TryLockFromAudio(std::atomic<uint32_t>& word, const std::atomic<uint8_t>& waiting)
{
    if (waiting.load() != 0) return false;
    uint32_t expected = PlugInsManager::kFree;
    return word.compare_exchange_strong(expected, PlugInsManager::kAudio);
}

// Takes the words of all slots in ascending order. Callers that share this order cannot deadlock
// on each other, each holding a word the other needs. The value only tells holders apart; zero is
// free.
void LockSnapshotsSpinning(std::atomic<uint32_t>* words, uint32_t value)
{
    for (uint32_t s = 0; s < PlugInsManager::kMaxSlots; ++s)
    {
        uint32_t expected = 0;
        while (!words[s].compare_exchange_strong(expected, value))
        {
            expected = 0;
            std::this_thread::yield();
        }
    }
}

void UnlockSnapshots(std::atomic<uint32_t>* words)
{
    for (uint32_t s = 0; s < PlugInsManager::kMaxSlots; ++s) words[s].store(0);
}

const char* const kInstrumentNames[] = {"none", "Solvane X3"};

// Same entries on both sides: only the values travel (no new vectors).
void CopyValues(const std::vector<SnapshotEntry>& from, std::vector<SnapshotEntry>& to)
{
    // Copying by index is right only while both lists hold the same parameters in the same order,
    // which the rebuild in BindVst3AndEngineParameters sets up. With different lengths the whole
    // list is copied, ids included.
    if (from.size() != to.size())
    {
        to = from;
        return;
    }
    for (std::size_t i = 0; i < from.size(); ++i)
        to[i].mValue = from[i].mValue;
}

// Folds in one byte at a time, so the result depends on the order of the bytes as well as on their
// values. With size 0 nothing is read and the start value comes back, so two empty blocks compare
// equal.
uint64_t HashBytes(const uint8_t* bytes, uint64_t size) noexcept
{
    uint64_t hash = 14695981039346656037ull;
    for (uint64_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}
} // namespace

// Leaves the source looking like an empty slot. That matters beyond the handler: CountInstances
// goes by mProcessorId alone, so a stale id would count an engine that has moved elsewhere. The
// self check keeps an entry from wiping its own fields.
PlugInsManager::Plugin& PlugInsManager::Plugin::operator=(Plugin&& other) noexcept
{
    if (this == &other) return *this;
    mHandler = std::move(other.mHandler);
    mProcessorId = other.mProcessorId;
    mNeedsBinding = other.mNeedsBinding;
    mSetUpSampleRate = other.mSetUpSampleRate;
    mFixedBlockSize = other.mFixedBlockSize;
    other.mProcessorId = -1;
    other.mNeedsBinding = true;
    other.mSetUpSampleRate = 0.f;
    other.mFixedBlockSize.reset();
    return *this;
}

PlugInsManager::PlugInsManager()
{
    for (uint32_t s = 0; s < kMaxSlots; ++s)
    {
        mActiveLocks[s].store(0);
        mActiveWaiting[s].store(0);
        mPendingLocks[s].store(0);
        mPendingWaiting[s].store(0);
        mSnapshotLocks[s].store(0);
    }
    // A default rate only. Until SetProcessSetup sets mProcessSetupGiven, SetUpPluginSlot does not
    // pass a rate to any engine.
    mProcessSetup.mSampleRate = 44100.f;
}

// Tears down in order of dependence: handlers first, wherever they are held, then the factories
// that made them, and last the libraries that contain the code of both. Unloading a library
// earlier would leave the remaining calls pointing into unmapped code.
PlugInsManager::~PlugInsManager()
{
    // Keep the audio thread away from every slot for good.
    for (uint32_t s = 0; s < kMaxSlots; ++s)
        if (mActiveLocks[s].load() != kOther) LockFromThread(mActiveLocks[s], mActiveWaiting[s]);
    // An exception leaving a destructor ends the program, so it stops here.
    try
    {
        for (auto it = mPluginSlots.rbegin(); it != mPluginSlots.rend(); ++it) it->mHandler.reset();
        mCacheOrder.clear();
        for (auto& p : mPendingSlots) p.mHandler.reset();
        for (auto& [id, pair] : mPlugInFactories)
        {
            if (pair.mProcessor) pair.mProcessor->Release();
            if (pair.mPreProcessor) pair.mPreProcessor->Release();
        }
        mPlugInFactories.clear();
        for (auto it = mLibraries.rbegin(); it != mLibraries.rend(); ++it) it->reset();
    }
    catch (...)
    {
    }
}

// Has to come before Init to take effect there: Init fills mProcessors from ProcessorDescriptors
// unless a table was given.
void PlugInsManager::SetProcessorTable(std::vector<SEngineProcessorDesc> table)
{
    mProcessors = std::move(table);
    mProcessorTableGiven = true;
}

// Resets slots, lock words and snapshots for the current processor table and checks that table. It
// loads nothing; LoadPlugInsFactories comes next, and clearing mFactoriesLoaded is what lets that
// call do its work again.
bool PlugInsManager::Init(IEngineHostController* controller)
{
    mController = controller;
    mFactoriesLoaded = false;
    if (!mProcessorTableGiven)
    {
        mProcessors.clear();
        for (const ProcessorDescriptor& d : ProcessorDescriptors::GetInstance()->GetDescriptors())
            mProcessors.push_back(SEngineProcessorDesc{d.mType, d.mProcessorInstanceName, d.mProcessorId, d.mIsMain});
    }
    // One processor gets one slot; any other count, 2 or 5 alike, gets three.
    const uint32_t count = mProcessors.size() == 1 ? 1 : 3;
    mPluginSlots.resize(count);
    mPendingSlots.resize(count);
    mSnapshots.resize(count);
    mPublishedSnapshots.resize(count);
    for (auto* table : {&mPluginSlots, &mPendingSlots})
        for (Plugin& p : *table)
        {
            p.mHandler.reset();
            p.mProcessorId = -1;
            p.mNeedsBinding = true;
        }
    for (uint32_t s = 0; s < kMaxSlots; ++s)
    {
        mActiveLocks[s].store(0);
        mSnapshotLocks[s].store(0);
    }
    for (size_t i = 0; i < mProcessors.size(); ++i)
    {
        const SEngineProcessorDesc& d = mProcessors[i];
        // An id must equal its position in the table, because GetInstanceName indexes mProcessors
        // by id and LoadPlugInsFactories registers factories under the index.
        if (d.mInstanceName.empty() || d.mProcessorId != int32_t(i))
        {
            CLog::Log("description", CLog::kError, "one of the processor is bad");
            return false;
        }
        // Ids inside the table already differ at this point, each being its own index, so this
        // catches an id that has factories registered from before.
        if (mPlugInFactories.count(d.mProcessorId))
        {
            std::ostringstream text;
            for (size_t k = 0; k < mProcessors.size(); ++k)
                text << "ProcessorDescriptor idx" << k << " Type:" << mProcessors[k].mType
                     << " Name:" << mProcessors[k].mInstanceName << " Id:" << mProcessors[k].mProcessorId << "\n";
            CLog::Log("description", CLog::kError, "twice the same ", "\n", "[LOG] ## ", "desc.mProcessorId", " = ",
                      d.mProcessorId, "\n", "[LOG] ## ", "desc.mProcessorInstanceName", " = ", d.mInstanceName,
                      " ProcessorDescriptor state:\n ", text.str());
            return false;
        }
    }
    return true;
}

// Searches for the type as written and then without a leading "./". The length test makes sure
// that something remains after the prefix: "./a" is tried again as "a", a bare "./" is not.
bool PlugInsManager::LookupLibrary(const std::string& type, std::string& path) const
{
    Resources* resources = Resources::GetInstance();
    path.clear();
    if (resources->FindFile(type, path, true)) return true;
    if (type.size() > 2 && type.compare(0, 2, "./") == 0)
    {
        path.clear();
        if (resources->FindFile(type.substr(2), path, true)) return true;
    }
    return false;
}

// Loads a library for each processor, registers its factories and puts a main processor into slot
// 0 as soon as it is loaded. One failure does not stop the loop: the others still load and the
// result turns false.
bool PlugInsManager::LoadPlugInsFactories()
{
    if (mFactoriesLoaded)
    {
        CLog::Log("internal", CLog::kError, "Plugins already loaded, no need to reload");
        return true;
    }
    // Surplus libraries go from the back, last loaded first; resize then only adds empty places.
    const size_t n = mProcessors.size();
    while (mLibraries.size() > n) mLibraries.pop_back();
    mLibraries.resize(n);
    bool result = true;
    // The processors share libraries: one that loaded here is not looked up
    // and checked again for the next processor of this same set-up.
    std::vector<std::pair<std::string, std::string>> loadedTypes;
    for (size_t i = 0; i < n; ++i)
    {
        const SEngineProcessorDesc d = mProcessors[i];
        bool loaded = false;
        try
        {
            std::string path;
            const auto known = std::find_if(loadedTypes.begin(), loadedTypes.end(),
                                            [&d](const auto& entry) { return entry.first == d.mType; });
            const bool seen = known != loadedTypes.end();
            if (seen)
                path = known->second;
            if (d.mType.empty())
                loaded = false;
            else if (!seen && !LookupLibrary(d.mType, path))
            {
                const std::string shown =
                    d.mType.size() > 2 && d.mType.compare(0, 2, "./") == 0 ? d.mType.substr(2) : d.mType;
                CLog::Log("process", CLog::kError, "unable to find lib: ", shown);
            }
            else
            {
                CLog::Log("process", CLog::kNotice, "Loading PlugIn ", path, "...");
                // Each processor owns a SharedLibrary object even when several use the same path;
                // what is shared through loadedTypes is only the lookup.
                mLibraries[i] = std::make_unique<SharedLibrary>();
                SFactoryPair pair = PlugInHandler::LoadPlugIn(*mLibraries[i], path, seen);
                SetFactories(int32_t(i), pair);
                // The pre-processor is optional, so only the processor factory decides whether
                // loading worked.
                loaded = pair.mProcessor != nullptr;
                // Recorded only after a success, so a type that failed is looked up afresh for the
                // next processor that names it.
                if (loaded && !seen)
                    loadedTypes.emplace_back(d.mType, path);
            }
        }
        catch (...)
        {
            CLog::Log("process", CLog::kError, "ERROR : exception caught");
            loaded = false;
        }
        if (!loaded)
        {
            CLog::Log("internal", CLog::kError, "could not load the engine ", "\n", "[LOG] ## ",
                      "processor_name.c_str()", " = ", d.mInstanceName);
            result = false;
            continue;
        }
        // The 6 has no entry in kInstrumentNames, so the timing text carries no name, and it is
        // not the 16 that forces version 1.
        if (d.mIsMain && !PutProcessorInstanceInSlot(int32_t(i), 0, 6)) result = false;
    }
    // Set even when some processor failed, so a further call returns early until Init clears it.
    // The cache is filled after this because creating its engines needs the registered factories.
    mFactoriesLoaded = true;
    ApplyCacheConfig();
    return result;
}

// The manager holds the factories from here on and releases them in its destructor. A replaced
// factory is released only if the pointer differs; registering the same pair again must not drop
// the reference still in use.
void PlugInsManager::SetFactories(int32_t processorId, SFactoryPair factories)
{
    auto it = mPlugInFactories.find(processorId);
    if (it != mPlugInFactories.end())
    {
        if (it->second.mProcessor && it->second.mProcessor != factories.mProcessor) it->second.mProcessor->Release();
        if (it->second.mPreProcessor && it->second.mPreProcessor != factories.mPreProcessor)
            it->second.mPreProcessor->Release();
    }
    mPlugInFactories[processorId] = factories;
}

// Fills slot s with processor p from the cheapest source: the engine already there, then a cached
// one, then a new one. p == -1 empties the slot. k selects the name in the timing text, and 16
// creates the engine as version 1.
bool PlugInsManager::PutProcessorInstanceInSlot(int32_t p, uint32_t s, int32_t k)
{
    CTiming timing(std::string("PutProcessorInstanceInSlot ") +
                       (k >= 0 && k < int32_t(std::size(kInstrumentNames)) ? kInstrumentNames[k] : ""),
                   2, true);
    if (s >= kMaxSlots)
    {
        CLog::Log("process", CLog::kError, "invalid processor slot id:", s);
        return false;
    }
    if (!mController) return false;
    if (s >= GetSlotCount())
    {
        CLog::Log("process", CLog::kError, "invalid processor slot id:", s, " (mPluginSlots Size:", GetSlotCount(), ")");
        return false;
    }
    Plugin& e = mPluginSlots[s];
    if (e.mHandler)
    {
        // The right engine is already in place, so it keeps its state and only a changed sample
        // rate or block size reaches it.
        if (e.mProcessorId == p) return SetUpPluginSlot(e);
        // Moved out before recycling, so that the counts in RecycleHandler no longer see this
        // engine in the slot.
        Plugin old(std::move(e));
        RecycleHandler(std::move(old));
    }
    if (p == -1)
    {
        e.mProcessorId = -1;
        return true;
    }
    // The search starts at the oldest entry. The erase invalidates the iterator, hence the
    // immediate return.
    for (auto it = mCacheOrder.begin(); it != mCacheOrder.end(); ++it)
        if (it->mEntry.mProcessorId == p)
        {
            e = std::move(it->mEntry);
            mCacheOrder.erase(it);
            return SetUpPluginSlot(e);
        }
    uint32_t present = 0;
    for (auto* table : {&mPluginSlots, &mPendingSlots})
        for (const Plugin& q : *table) present += q.mHandler ? 1 : 0;
    // mMaxCachedEngines limits engines in slots and cache together. With a limit of 4, two in
    // slots and two cached, 4 >= 4 evicts one, and the new engine brings the total back to 4. A
    // limit of 0 skips this.
    if (mCacheConfig.mMaxCachedEngines > 0 && present + mCacheOrder.size() >= mCacheConfig.mMaxCachedEngines)
        EvictOneFromCache();
    return CreateHandler(e, p, k == 16);
}

// Builds and initialises a handler in e. A failed Initialize leaves the handler in the entry, and
// the id is set on every path; RecycleHandler and ApplyCacheConfig therefore ask IsInitialized
// before they keep an engine. ApplyCacheConfig runs this on several threads at once, so it may
// write to e but only read the manager's members.
bool PlugInsManager::CreateHandler(Plugin& e, int32_t p, bool forceVersion1)
{
    e.mProcessorId = p;
    auto it = mPlugInFactories.find(p);
    if (it == mPlugInFactories.end())
    {
        CLog::Log("process", CLog::kError, "invalid processorid ", p, " for mPlugInFactories");
        return false;
    }
    if (!it->second.mProcessor)
    {
        CLog::Log("process", CLog::kError, "invalid handler ", p, " for mPlugInFactories");
        return false;
    }
    // The length is capped at 256, so a name that fills its field without a terminating zero is
    // not read past that point.
    std::string name(it->second.mProcessor->mName, strnlen(it->second.mProcessor->mName, 256));
    e.mHandler = MakePlugInHandler(name, it->second);
    if (e.mHandler->Initialize(forceVersion1))
    {
        e.mNeedsBinding = true;
        return SetUpPluginSlot(e);
    }
    CLog::Log("internal", CLog::kError, "could not init the engine ", name);
    return false;
}

// Brings an engine up to the current process setup, sending only what differs from what the entry
// remembers. Calling it again with nothing changed costs no engine setup, which is why each path
// that places an engine can simply end here. An empty slot forgets its values and counts as
// success.
bool PlugInsManager::SetUpPluginSlot(Plugin& e)
{
    if (!e.mHandler)
    {
        e.mSetUpSampleRate = 0.f;
        e.mFixedBlockSize.reset();
        return true;
    }
    e.mHandler->PrepareFeedback(mFeedbackSamples);
    bool ok = true;
    if (mProcessSetupGiven && e.mSetUpSampleRate != mProcessSetup.mSampleRate)
    {
        if (e.mHandler->SetUpProcessing(&mProcessSetup))
            e.mSetUpSampleRate = mProcessSetup.mSampleRate;
        else
        {
            ENGINE_LOG_AT("init", CLog::kError, "SetUpPluginSlot", "error when setting processor::setup on plug in handler ",
                          e.mHandler->GetName());
            // Rate 0 stands for not set up, so the next call sees a difference and tries again.
            e.mSetUpSampleRate = 0.f;
            ok = false;
        }
    }
    std::optional<uint32_t> wanted;
    if (mProcessSetup.mFixedBlockSize.mPresent) wanted = mProcessSetup.mFixedBlockSize.mValue;
    // No value means no fixed size. Going from 256 to none also differs and is sent, with mPresent
    // 0; none against none sends nothing.
    if (e.mFixedBlockSize != wanted)
    {
        if (e.mHandler->SetFixedBlockSize(mProcessSetup.mFixedBlockSize))
            e.mFixedBlockSize = wanted;
        else
        {
            ENGINE_LOG_AT("init", CLog::kError, "SetUpPluginSlot", "error when setting processor::setup on plug in handler ",
                          e.mHandler->GetName());
            e.mFixedBlockSize.reset();
            ok = false;
        }
    }
    return ok;
}

// Exchanges two entries by moves, without an engine call, so the change itself is short. The
// former engine ends up in the pending slot, where ReleasePendingEntry collects it. There is no
// range check and no lock here: slot must be below GetSlotCount, and the caller keeps other
// threads away.
void PlugInsManager::CommitPendingSlot(uint32_t slot)
{
    std::swap(mPluginSlots[slot], mPendingSlots[slot]);
}

// Readies an engine beside the active one, to be brought in by CommitPendingSlot. A leftover
// pending engine is recycled first and may be the very one found in the cache below. The total
// limit is not checked here; RecycleHandler weighs it when an engine is given back.
bool PlugInsManager::PreparePendingSlot(uint32_t slot, int32_t processorId)
{
    if (slot >= GetSlotCount()) return false;
    Plugin& e = mPendingSlots[slot];
    if (e.mHandler) RecycleHandler(std::move(e));
    for (auto it = mCacheOrder.begin(); it != mCacheOrder.end(); ++it)
        if (it->mEntry.mProcessorId == processorId)
        {
            e = std::move(it->mEntry);
            mCacheOrder.erase(it);
            return SetUpPluginSlot(e);
        }
    return CreateHandler(e, processorId, false);
}

void PlugInsManager::ReleasePendingEntry(uint32_t slot)
{
    if (slot >= GetSlotCount() || !mPendingSlots[slot].mHandler) return;
    Plugin old(std::move(mPendingSlots[slot]));
    RecycleHandler(std::move(old));
}

PlugInHandler* PlugInsManager::GetActiveHandler(uint32_t slot) const
{
    return slot < mPluginSlots.size() ? mPluginSlots[slot].mHandler.get() : nullptr;
}

PlugInHandler* PlugInsManager::GetPendingHandler(uint32_t slot) const
{
    return slot < mPendingSlots.size() ? mPendingSlots[slot].mHandler.get() : nullptr;
}

int32_t PlugInsManager::GetActiveProcessorId(uint32_t slot) const
{
    return slot < mPluginSlots.size() ? mPluginSlots[slot].mProcessorId : -1;
}

// The flag drops when BindSlotParameters starts, so ready means that binding was attempted, not
// that each parameter was found.
bool PlugInsManager::IsSlotReady(uint32_t slot) const
{
    return slot < mPluginSlots.size() && mPluginSlots[slot].mHandler && !mPluginSlots[slot].mNeedsBinding;
}

// Applies the setup to active and pending engines only. Cached ones keep their old values and
// catch up through SetUpPluginSlot when they are taken out.
void PlugInsManager::SetProcessSetup(float sampleRate, std::optional<uint32_t> fixedBlockSize)
{
    mProcessSetup.mSampleRate = sampleRate;
    mProcessSetup.mFixedBlockSize.mPresent = fixedBlockSize ? 1 : 0;
    mProcessSetup.mFixedBlockSize.mValue = fixedBlockSize.value_or(0);
    mProcessSetupGiven = true;
    for (Plugin& p : mPluginSlots) SetUpPluginSlot(p);
    for (Plugin& p : mPendingSlots) SetUpPluginSlot(p);
}

void PlugInsManager::PrepareFeedback(uint32_t samples)
{
    // The size only grows: after 512, a request for 256 still prepares 512. New engines get the
    // same size from SetUpPluginSlot.
    mFeedbackSamples = std::max(mFeedbackSamples, samples);
    for (auto* table : {&mPluginSlots, &mPendingSlots})
        for (Plugin& p : *table)
            if (p.mHandler) p.mHandler->PrepareFeedback(mFeedbackSamples);
    for (CacheItem& item : mCacheOrder)
        if (item.mEntry.mHandler) item.mEntry.mHandler->PrepareFeedback(mFeedbackSamples);
}

// Out of range reads as not locked, so the audio side may ask for any slot. The waiting variants
// below index the arrays directly and need slot below kMaxSlots.
bool PlugInsManager::TryLockActiveFromAudio(uint32_t slot)
{
    return slot < kMaxSlots && TryLockFromAudio(mActiveLocks[slot], mActiveWaiting[slot]);
}

bool PlugInsManager::TryLockPendingFromAudio(uint32_t slot)
{
    return slot < kMaxSlots && TryLockFromAudio(mPendingLocks[slot], mPendingWaiting[slot]);
}

void PlugInsManager::LockActiveFromThread(uint32_t slot) { LockFromThread(mActiveLocks[slot], mActiveWaiting[slot]); }

void PlugInsManager::LockPendingFromThread(uint32_t slot) { LockFromThread(mPendingLocks[slot], mPendingWaiting[slot]); }

// Takes the word of one slot, whereas the other users take all of them, so it fails for as long as
// a rebuild or a publication is running.
bool PlugInsManager::TryLockSnapshotFromAudio(uint32_t slot)
{
    uint32_t expected = 0;
    return slot < kMaxSlots && mSnapshotLocks[slot].compare_exchange_strong(expected, 1);
}

// --- engine cache ----------------------------------------------------------

int32_t PlugInsManager::GetMainProcessorId() const
{
    for (const auto& d : mProcessors)
        if (d.mIsMain) return d.mProcessorId;
    CLog::Log("description", CLog::kError, "ProcessorDescriptors: main processor not found.");
    return -1;
}

std::string PlugInsManager::GetInstanceName(int32_t processorId) const
{
    if (processorId >= 0 && size_t(processorId) < mProcessors.size()) return mProcessors[processorId].mInstanceName;
    CLog::Log("description", CLog::kError, "parameter not found");
    return {};
}

void PlugInsManager::SetCacheConfig(const EngineCacheConfig& config)
{
    mCacheConfig.mLimits = config.mLimits;
    mCacheConfig.mMaxCachedEngines = config.mMaxCachedEngines;
    // Before the factories exist the limits are only stored; LoadPlugInsFactories applies them at
    // its end.
    if (mFactoriesLoaded) ApplyCacheConfig();
}

uint32_t PlugInsManager::CountCached(int32_t p) const
{
    uint32_t n = 0;
    for (const auto& item : mCacheOrder) n += item.mEntry.mProcessorId == p ? 1 : 0;
    return n;
}

// Counts the cache and both slot tables by id. An engine that has been moved into a local variable
// is not included, which RecycleHandler relies on.
uint32_t PlugInsManager::CountInstances(int32_t p) const
{
    uint32_t n = CountCached(p);
    for (const auto* table : {&mPluginSlots, &mPendingSlots})
        for (const Plugin& e : *table) n += e.mProcessorId == p ? 1 : 0;
    return n;
}

void PlugInsManager::RemoveCacheItem(std::deque<CacheItem>::iterator it)
{
    // The entry leaves the deque before its engine is destroyed, at the end of this scope, so the
    // cache never lists a half-destroyed engine.
    Plugin dead(std::move(it->mEntry));
    mCacheOrder.erase(it);
}

void PlugInsManager::InsertInCache(Plugin&& entry)
{
    mCacheOrder.push_back(CacheItem{++mCacheSerial, std::move(entry)});
}

// Fits the cache to its limits in three steps: trim each processor to its maximum, trim the whole
// to the total, then create engines up to each minimum as far as the total allows. A total of 0
// empties the cache and ends there.
void PlugInsManager::ApplyCacheConfig()
{
    const uint32_t total = mCacheConfig.mMaxCachedEngines;
    if (total == 0)
    {
        mCacheOrder.clear();
        return;
    }
    for (auto& [p, limits] : mCacheConfig.mLimits)
    {
        limits.mMinCount = std::min(limits.mMinCount, limits.mMaxCount);
        uint32_t active = 0;
        for (const Plugin& e : mPluginSlots) active += e.mProcessorId == p ? 1 : 0;
        uint32_t cached = CountCached(p);
        // Removes the oldest first. With a maximum of 3, one active and four cached, two cached
        // engines go. Active ones are never touched, so the loop also ends when the cache has none
        // left.
        while (active + cached > limits.mMaxCount && cached > 0)
        {
            auto it = std::find_if(mCacheOrder.begin(), mCacheOrder.end(),
                                   [p = p](const CacheItem& c) { return c.mEntry.mProcessorId == p; });
            RemoveCacheItem(it);
            --cached;
        }
    }
    uint32_t activeEngines = 0;
    for (const Plugin& e : mPluginSlots) activeEngines += e.mHandler ? 1 : 0;
    while (!mCacheOrder.empty() && activeEngines + mCacheOrder.size() > total) RemoveCacheItem(mCacheOrder.begin());

    CLog::Log("init", CLog::kNotice, "Initializing audio engine cache...");
    std::vector<std::future<Plugin>> tasks;
    for (auto& [p, limits] : mCacheConfig.mLimits)
    {
        limits.mMinCount = std::min(limits.mMinCount, limits.mMaxCount);
        // Signed on purpose, since both figures can fall below zero and then nothing is created.
        // With a minimum of 3 and one instance, 2 are missing; with a total of 8, three active and
        // four cached, there is room for 1, so one is created. Tasks already started count as
        // taken room.
        const int64_t missing = int64_t(limits.mMinCount) - int64_t(CountInstances(p));
        const int64_t room = int64_t(total) - int64_t(activeEngines + mCacheOrder.size() + tasks.size());
        const int64_t create = std::min(missing, room);
        for (int64_t i = 0; i < create; ++i)
        {
            const int32_t processor = p;
            // Each task builds its engine in an entry of its own and leaves mCacheOrder alone.
            // Only the calling thread inserts, after get() has waited for the result, so the cache
            // needs no lock and its order follows the order of launch.
            tasks.push_back(std::async(std::launch::async, [this, processor] {
                Plugin entry;
                if (!CreateHandler(entry, processor, false))
                    CLog::Log("init", CLog::kError, "Failed to create processor for ", GetInstanceName(processor));
                return entry;
            }));
        }
    }
    CTiming timing("Create " + std::to_string(tasks.size()) + " engines in cache", 2, true);
    for (auto& task : tasks)
    {
        Plugin entry = task.get();
        // A failed engine is no use to anyone: drop it instead of caching it.
        if (entry.mHandler && entry.mHandler->IsInitialized())
            InsertInCache(std::move(entry));
    }
}

// Decides what becomes of an engine that left its slot. Returning without an insert destroys it,
// as e goes out of scope. The main processor's engine is kept even with a full cache or a total of
// 0; others need a free place under their own maximum and under the total.
void PlugInsManager::RecycleHandler(Plugin&& entry)
{
    Plugin e(std::move(entry));
    if (!e.mHandler || !e.mHandler->IsInitialized()) return; // a dead engine is destroyed
    const int32_t p = e.mProcessorId;
    const uint32_t have = CountInstances(p);
    uint32_t used = uint32_t(mCacheOrder.size());
    for (const auto* table : {&mPluginSlots, &mPendingSlots})
        for (const Plugin& q : *table) used += q.mHandler ? 1 : 0;
    const int32_t main = GetMainProcessorId();
    const uint32_t total = mCacheConfig.mMaxCachedEngines;
    const bool isMain = p == main;
    bool keep = isMain;
    if (!keep && total != 0)
    {
        auto it = mCacheConfig.mLimits.find(p);
        const uint32_t maxCount = it == mCacheConfig.mLimits.end() ? 0 : it->second.mMaxCount;
        // have leaves this engine out. With a maximum of 2 and one other instance, 1 < 2 keeps it;
        // with two others it goes. A processor without limits has a maximum of 0 and is not kept.
        keep = have < maxCount;
    }
    if (!keep) return;
    if (used < total)
    {
        InsertInCache(std::move(e));
        return;
    }
    // At the total, an older engine has to make way. If none may go, the main engine goes in
    // regardless and any other is dropped.
    const bool evicted = EvictOneFromCache();
    if (isMain || evicted) InsertInCache(std::move(e));
}

// Removes the oldest cached engine whose processor stays at or above its minimum without it. Slots
// count too: with a minimum of 1, one engine in a slot and one cached make 2 > 1, so the cached
// one may go. Without limits the minimum is 0.
bool PlugInsManager::EvictOneFromCache()
{
    for (auto it = mCacheOrder.begin(); it != mCacheOrder.end(); ++it)
    {
        const int32_t k = it->mEntry.mProcessorId;
        auto lim = mCacheConfig.mLimits.find(k);
        const uint32_t minCount = lim == mCacheConfig.mLimits.end() ? 0 : lim->second.mMinCount;
        if (CountInstances(k) > minCount)
        {
            RemoveCacheItem(it);
            return true;
        }
    }
    return false;
}

// --- parameter binding ------------------------------------------------------

bool PlugInsManager::InitBindingParamId(uint32_t g, uint32_t s, uint32_t i, const ParamDescriptor& d,
                                        InstrumentParamDesc& table)
{
    if (s >= GetSlotCount())
    {
        CLog::Log("parameters", CLog::kError, "InitBindingParamId: slot id out of range: ", s);
        return false;
    }
    Plugin& e = mPluginSlots[s];
    if (!e.mHandler || e.mProcessorId != int32_t(d.mProcessorId)) return true;
    // Noted before the test for transmission, so a stream parameter that is not sent to the engine
    // is still registered.
    if (d.mIsStream) table.AddStreamParamId(i);
    if (!d.mTransmittedToProcessor) return true;
    if (d.mProcessorParamName.empty())
    {
        CLog::Log("parameters", CLog::kError, "the parameter ", d.mName,
                  " did not provide processor_paramname informations and can't be connected");
        return true;
    }
    // Compared as a view: the lengths first, for every parameter bound.
    if (std::string_view(d.mProcessorParamName) == std::string_view("PresetLoading"))
    {
        // BindVst3AndEngineParameters drives this one itself, as a bracket around the whole load,
        // so it must not be sent like an ordinary value.
        table.SetShouldBeSentToEngine(i, false);
        return true;
    }
    uint32_t engineId = 0;
    if (!e.mHandler->FindParamIdByName(d.mProcessorParamName, engineId))
    {
        if (table.IsQuarvinMandatoryParameter(i))
        {
            table.SetShouldBeSentToEngine(i, false);
            return true;
        }
        CLog::Log("parameters", CLog::kError, "param ", d.mProcessorParamName, " not found in the engine ",
                  e.mHandler->GetName(), ". Meaning VST not recognized");
        return false;
    }
    if (!table.SetDescriptorPlugInsBinding(i, engineId))
    {
        CLog::Log("internal", CLog::kError, "could not set bindinginfo of the descriptor ");
        return false;
    }
    // Read back from the table because SendBoundValue takes the engine id from the descriptor,
    // where the call above has just put it.
    return SendBoundValue(g, *e.mHandler, table.GetDescriptor(i));
}

// Sends the controller's value, or the default where there is none. The type of the default picks
// the route: a float is converted through a packet, anything else goes as a block of bytes. A
// parameter ignored on load counts as success without being sent.
bool PlugInsManager::SendBoundValue(uint32_t g, PlugInHandler& handler, const ParamDescriptor& d)
{
    const uint32_t engineId = d.mEngineParamId;
    if (d.mDefaultValue.IsFloat())
    {
        float value = d.mDefaultValue.GetFloat();
        if (mController)
        {
            ParamValue current;
            bool changed = false;
            // A controller value of another type cannot take this route and becomes 0 here;
            // BindVst3AndEngineParameters notices the mismatch and sends the real value
            // afterwards.
            if (mController->GetParamValue(g, current, changed))
                value = current.IsFloat() ? current.GetFloat() : 0.f;
        }
        if (d.HasFlag(kIgnoreOnLoad)) return true;
        ParameterPacket packet;
        if (!handler.CreateParameterPacket(d, packet, value) || !handler.SetParameterValue(engineId, packet.mValue))
        {
            CLog::Log("parameters", CLog::kWarning, "set parameter failed for param ", d.mName, " param id ", g);
            return false;
        }
        return true;
    }
    // The default (a block of data, at times large) is copied only where the
    // controller holds no value to send instead.
    ParamValue data;
    bool changed = false;
    if (!mController || !mController->GetParamValue(g, data, changed))
        data = d.mDefaultValue;
    if (d.HasFlag(kIgnoreOnLoad)) return true;
    uint32_t size = uint32_t(data.GetSize());
    if (!handler.SetData(engineId, data.GetData(), &size))
    {
        CLog::Log("parameters", CLog::kWarning, "set parameter data failed for param ", d.mName, " param id ", g);
        return false;
    }
    return true;
}

// Resolves the names of a slot's parameters to engine ids, once per engine placed there. The flag
// is cleared before the work, so a failed binding is not repeated by the next call.
bool PlugInsManager::BindSlotParameters(uint32_t s)
{
    if (!mController || !mController->GetDescriptorProxy()) return false;
    InstrumentParamDesc& table = mController->GetDescriptorProxy()->GetInstrumentParamDesc(s);
    if (s >= GetSlotCount() || !mPluginSlots[s].mNeedsBinding) return true;
    mPluginSlots[s].mNeedsBinding = false;
    const Plugin& e = mPluginSlots[s];
    const std::shared_ptr<const void> engineTables =
        e.mHandler ? e.mHandler->GetParamTables() : std::shared_ptr<const void>();
    // Another instance bound this table to the same engine tables: the
    // names were resolved then, only the values are this instance's.
    if (table.IsBoundTo(engineTables, e.mProcessorId))
    {
        bool result = true;
        const auto send = [&](const ParamDescriptor& d, uint32_t g) {
            // An unset id marks a parameter that the earlier binding did not connect, so there is
            // nowhere to send it.
            if (int32_t(d.mProcessorId) == e.mProcessorId && d.mTransmittedToProcessor && d.mEngineParamId != kUnsetIndex)
                result &= SendBoundValue(g, *e.mHandler, d);
        };
        for (uint32_t k = 0; k < table.GetNbInternalParams(); ++k)
            send(table.mInternalParamDescriptors[k], MakeParamId(s, k, true));
        for (uint32_t k = 0; k < table.GetNbVstParams(); ++k)
            send(table.mVstParamDescriptors[k], MakeParamId(s, k, false));
        return result;
    }
    // The names are resolved again below, rewriting the table's engine ids:
    // until that succeeds the table is bound to nothing, or a failed binding
    // would leave other instances sending with ids of other tables.
    table.NoteBoundTo({}, -1);
    bool result = true;
    for (uint32_t k = 0; k < table.GetNbInternalParams(); ++k)
    {
        const uint32_t local = kInternalParamFlag + k;
        // The &= evaluates its right side even after a failure, so one bad parameter does not keep
        // the rest from being bound.
        result &= InitBindingParamId(MakeParamId(s, k, true), s, local, table.mInternalParamDescriptors[k], table);
    }
    for (uint32_t k = 0; k < table.GetNbVstParams(); ++k)
        result &= InitBindingParamId(MakeParamId(s, k, false), s, k, table.mVstParamDescriptors[k], table);
    // Only a complete binding is noted; it is what lets another instance take the short path
    // above.
    if (result && engineTables)
        table.NoteBoundTo(engineTables, e.mProcessorId);
    return result;
}

void PlugInsManager::SilenceEngine(uint32_t s, PlugInHandler& h)
{
    const InstrumentParamDescProxy* proxy = mController ? mController->GetDescriptorProxy() : nullptr;
    if (!proxy || s >= GetSlotCount() || proxy->GetSlotDescriptorsIndex(s) < 0) return;
    InstrumentParamDesc& table = proxy->GetInstrumentParamDesc(s);
    if (auto index = table.GetParamIndex("VST3_CtrlAllSoundsOff"))
    {
        uint32_t id = 0;
        if (h.FindParamIdByName(table.GetDescriptor(*index).mProcessorParamName, id))
        {
            // A pulse: 1 triggers it, and the 0 that follows leaves the parameter at rest, ready
            // for the next trigger.
            h.SetParameterValue(id, 1.f);
            h.SetParameterValue(id, 0.f);
        }
    }
}

// Brings the engine in slot s in line with the controller. The order matters: signal preset
// loading, silence, bind names, rebuild the snapshot if the processor changed, send the remaining
// values, end preset loading, reset, and run one silent block. b is a bit position in mFlags and
// must be below 64. An empty slot is a success.
bool PlugInsManager::BindVst3AndEngineParameters(uint32_t s, uint32_t b)
{
    if (s >= GetSlotCount() || !mPluginSlots[s].mHandler) return true;
    PlugInHandler& h = *mPluginSlots[s].mHandler;
    const InstrumentParamDescProxy* proxy = mController ? mController->GetDescriptorProxy() : nullptr;
    if (!proxy) return false;
    InstrumentParamDesc& table = proxy->GetInstrumentParamDesc(s);

    uint32_t presetLoadingEngineId = 0;
    bool presetLoadingSent = false;
    const int32_t presetLoading = mController->GetReservedParamId(s, EngineReservedParam::kPresetLoading);
    if (presetLoading != -1)
    {
        const ParamDescriptor& d = proxy->GetDescriptor(uint32_t(presetLoading));
        if (h.FindParamIdByName(d.mProcessorParamName, presetLoadingEngineId))
        {
            h.SetParameterValue(presetLoadingEngineId, 1.f);
            presetLoadingSent = true;
        }
    }
    SilenceEngine(s, h);

    // A slot bound just now was sent every value its binding found, from
    // the same source: the pass below does not send those again.
    const bool bindingDue = mPluginSlots[s].mNeedsBinding;
    const int32_t boundProcessor = mPluginSlots[s].mProcessorId;
    bool result = BindSlotParameters(s);
    const bool freshlyBound = bindingDue && !mPluginSlots[s].mNeedsBinding;

    const int32_t processor = mPluginSlots[s].mProcessorId;
    const bool rebuild = processor != mPublishedSnapshots[s].mProcessorId;
    // What the snapshot records, and in which of its lists. A part's
    // read-only meter (the LFO's moving dot) is not published to the host,
    // so only the editor reads it: taken in while the slot's editor shows,
    // and an idle instance wakes nothing. The main slot's meters are host
    // parameters and always follow.
    const auto recorded = [](const ParamDescriptor& d) {
        return d.mEngineListener && d.mEngineParamId != kUnsetIndex;
    };
    // Picks the display list for what need not be saved. An unsaved read-only host parameter goes
    // there in slot 1 but stays in mValues in slot 0; an unsaved internal one goes there in any
    // slot; one saved in any of the three ways never does.
    const auto forDisplay = [s](const ParamDescriptor& d, uint32_t g) {
        const bool keepInState = d.HasFlag(kSavedInState) || d.HasFlag(kSavedInPreset) || d.HasFlag(kSavedInPrefFile);
        const bool partMeter = s != 0 && (d.mVstFlags & kVstIsReadOnly) != 0;
        return !keepInState && (IsInternalParamId(g) || partMeter);
    };
    if (rebuild)
    {
        // Held until the matching unlock further down, because both copies are cleared and
        // refilled in between. The function must not be left early on that stretch: the words
        // would stay taken and neither side would reach the snapshots again.
        LockSnapshotsSpinning(mSnapshotLocks, 1);
        for (auto* side : {&mSnapshots[s], &mPublishedSnapshots[s]})
        {
            side->mValues.clear();
            side->mDisplayValues.clear();
            side->mProcessorId = processor;
        }
        // Sized before filling: growing the lists copied every value held so far.
        size_t kept = 0, shown = 0;
        // Has to apply the same tests as handle below, or the reserved sizes would not match what
        // is filled in.
        auto count = [&](const ParamDescriptor& d, uint32_t g) {
            if (recorded(d))
                ++(forDisplay(d, g) ? shown : kept);
        };
        for (uint32_t k = 0; k < table.GetNbInternalParams(); ++k)
            count(table.mInternalParamDescriptors[k], MakeParamId(s, k, true));
        for (uint32_t k = 0; k < table.GetNbVstParams(); ++k)
            count(table.mVstParamDescriptors[k], MakeParamId(s, k, false));
        mSnapshots[s].mValues.reserve(kept);
        mSnapshots[s].mDisplayValues.reserve(shown);
    }

    // Does both jobs for one parameter, recording it for a rebuild and sending it to the engine,
    // so the controller is asked once.
    auto handle = [&](const ParamDescriptor& d, uint32_t local, uint32_t g) {
        const bool bound = d.mEngineParamId != kUnsetIndex;
        // With b = 2 the mask is 4: a parameter with mFlags 6 is sent, one with mFlags 1 is not.
        const bool send = d.mTransmittedToProcessor && !d.HasFlag(kIgnoreOnLoad) && (d.mFlags & (1ull << b)) != 0 && bound;
        const bool record = rebuild && recorded(d);
        if (!send && !record) return;
        ParamValue value;
        bool changed = false;
        if (!mController->GetParamValue(g, value, changed))
            value = d.mDefaultValue;
        auto& list = forDisplay(d, g) ? mSnapshots[s].mDisplayValues : mSnapshots[s].mValues;
        // What the binding sent: the same value through the same call.
        const bool sentByBinding = freshlyBound && int32_t(d.mProcessorId) == boundProcessor &&
                                   d.mDefaultValue.IsFloat() == value.IsFloat();
        if (value.IsFloat())
        {
            if (record) list.push_back(SnapshotEntry{local, d.mEngineParamId, value});
            // With kOptimizeLoad an unchanged float is left out, unless mSmoothTransition asks for
            // it. Data blocks below have no such shortcut.
            if (send && !sentByBinding && (!d.HasFlag(kOptimizeLoad) || changed || mSmoothTransition))
            {
                ParameterPacket packet;
                if (h.CreateParameterPacket(d, packet, value.GetFloat())) h.SetParameterValue(d.mEngineParamId, packet.mValue);
            }
        }
        else
        {
            if (record) list.push_back(SnapshotEntry{local, d.mEngineParamId, value});
            if (send && !sentByBinding)
            {
                uint32_t size = uint32_t(value.GetSize());
                h.SetData(d.mEngineParamId, value.GetData(), &size);
            }
        }
    };
    for (uint32_t k = 0; k < table.GetNbInternalParams(); ++k)
        handle(table.mInternalParamDescriptors[k], kInternalParamFlag + k, MakeParamId(s, k, true));
    for (uint32_t k = 0; k < table.GetNbVstParams(); ++k)
        handle(table.mVstParamDescriptors[k], k, MakeParamId(s, k, false));

    if (rebuild)
    {
        // Both copies now list the same parameters in the same order, which is what CopyValues
        // needs to move values alone.
        mPublishedSnapshots[s].mValues = mSnapshots[s].mValues;
        mPublishedSnapshots[s].mDisplayValues = mSnapshots[s].mDisplayValues;
        mPublishedSnapshots[s].mProcessorId = mSnapshots[s].mProcessorId;
        UnlockSnapshots(mSnapshotLocks);
    }
    // Comes after the last value, so the engine sees the whole load inside one bracket, and Reset
    // then starts from the final values.
    if (presetLoadingSent) h.SetParameterValue(presetLoadingEngineId, 0.f);
    h.Reset();
    if (result)
        CLog::Log("parameters", CLog::kNotice, "[XML] Binding between vst3 and engine parameters OK");
    else
        CLog::Log("parameters", CLog::kNotice, "[XML] Binding between vst3 and engine parameters FAILED for slot ", s);
    if (h.IsInitialized()) SendSilentBlock(h);
    return result;
}

// Runs one block of zeros, in the engine's own block length, directly on the processor. It
// bypasses the handler's Process, and the output is not used.
void PlugInsManager::SendSilentBlock(PlugInHandler& h)
{
    const SProcessorInfo info = *h.GetInfo();
    const uint32_t counts[3] = {info.mInputNumber, info.mOutputNumber, info.mFeedbackNumber};
    for (int k = 0; k < 3; ++k)
    {
        // Buffers grow to the largest engine met and do not shrink: after one with 8 outputs, an
        // engine with 2 finds 8 and is told 2 through the counts below.
        if (mWarmUpBuffers[k].size() < counts[k]) mWarmUpBuffers[k].resize(counts[k]);
        mWarmUpPointers[k].resize(mWarmUpBuffers[k].size());
        for (size_t c = 0; c < mWarmUpBuffers[k].size(); ++c)
        {
            // Zeroed on every call since an earlier engine may have written here. The assign can
            // reallocate, so the pointer is taken after it.
            mWarmUpBuffers[k][c].assign(info.mBlockSize, 0.f);
            mWarmUpPointers[k][c] = mWarmUpBuffers[k][c].data();
        }
    }
    SProcessData data;
    data.mTime.mOffline = 1;
    data.mTime.mSampleRate = mProcessSetup.mSampleRate;
    data.mTime.mTempo = 120.f;
    data.mTime.mPlaying = 0;
    data.mTimeV3.mOffline = 1;
    data.mTimeV3.mSampleRate = mProcessSetup.mSampleRate;
    data.mTimeV3.mTempo = 120.f;
    data.mTimeV3.mPosition = 0.f;
    data.mInputs = mWarmUpPointers[0].empty() ? nullptr : mWarmUpPointers[0].data();
    data.mInputNumber = info.mInputNumber;
    data.mOutputs = mWarmUpPointers[1].empty() ? nullptr : mWarmUpPointers[1].data();
    data.mOutputNumber = info.mOutputNumber;
    data.mFeedback = mWarmUpPointers[2].empty() ? nullptr : mWarmUpPointers[2].data();
    data.mFeedbackNumber = info.mFeedbackNumber;
    data.mBlockLength = info.mBlockSize;
    if (h.GetProcessor()) h.GetProcessor()->Process(&data);
}

// Publishes the working values if a refresh is flagged and returns the published copy. The locks
// are already released on return, so the contents hold only until the next call or the next
// rebuild.
std::vector<SlotParamSnapshot>& PlugInsManager::GetParamSnapshots()
{
    if (mSnapshotReady.load())
    {
        LockSnapshotsSpinning(mSnapshotLocks, 2);
        // Copied, not swapped: the audio side keeps the latest values, so a
        // refresh that changes nothing publishes nothing.
        for (std::size_t s = 0; s < mSnapshots.size() && s < mPublishedSnapshots.size(); ++s)
        {
            CopyValues(mSnapshots[s].mValues, mPublishedSnapshots[s].mValues);
            CopyValues(mSnapshots[s].mDisplayValues, mPublishedSnapshots[s].mDisplayValues);
        }
        // Cleared while the locks are still held, so the flag goes down together with the copy it
        // announced.
        mSnapshotReady.store(false);
        UnlockSnapshots(mSnapshotLocks);
    }
    return mPublishedSnapshots;
}

// Reads the engine's current values into the working copy and tells whether any differed. It takes
// no lock and does not set mSnapshotReady: GetParamSnapshots copies these lists under the snapshot
// locks, so the caller has to hold this slot's word.
bool PlugInsManager::RefreshSnapshot(uint32_t slot, bool withDisplayValues)
{
    PlugInHandler* h = GetActiveHandler(slot);
    if (!h || slot >= mSnapshots.size()) return false;
    bool changed = false;
    auto refresh = [h, &changed](std::vector<SnapshotEntry>& list) {
        for (SnapshotEntry& entry : list)
        {
            if (entry.mValue.IsFloat())
            {
                float v = 0.f;
                // The value is stored as the engine returns it; no conversion to the host's range
                // happens here.
                if (h->GetParameterValue(entry.mEngineParamId, &v) && !(entry.mValue == v))
                {
                    entry.mValue.SetFloat(v);
                    changed = true;
                }
            }
            else
            {
                // the engine writes into the value's own bytes: compared by size and hash
                const uint64_t oldSize = entry.mValue.GetSize();
                // Taken before the call, because GetData overwrites these same bytes and nothing
                // would be left to compare with.
                const uint64_t oldHash = HashBytes(entry.mValue.GetData(), oldSize);
                uint32_t size = uint32_t(entry.mValue.GetCapacity());
                uint8_t* buffer = entry.mValue.GetData();
                // size goes in as the room available and comes back as the engine's figure. One
                // larger than the capacity is not accepted, as the buffer cannot hold that many
                // bytes.
                if (h->GetData(entry.mEngineParamId, buffer, &size) && size <= entry.mValue.GetCapacity())
                {
                    entry.mValue.SetData(buffer, size);
                    changed = changed || size != oldSize || HashBytes(buffer, size) != oldHash;
                }
            }
        }
    };
    refresh(mSnapshots[slot].mValues);
    // Without this the display list keeps its old values, and changes in it do not count towards
    // the result.
    if (withDisplayValues) refresh(mSnapshots[slot].mDisplayValues);
    return changed;
}

} // namespace Quarvin::WrapperLib
