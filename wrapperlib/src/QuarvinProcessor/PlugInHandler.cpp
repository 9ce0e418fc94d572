/*
 * Hosts an audio engine behind a versioned interface: loads its library, creates its processor,
 * reads its parameters into lookup tables and runs it block by block. Initialize must succeed
 * before anything is processed or forwarded, and SetUpProcessing then settles the engine's block
 * size. Process passes host blocks straight to old engines and through a rebufferizer to newer
 * ones, which calls back into RunEngineBlock. MultiPlugInHandler adds a second processor that runs
 * ahead of the main one and shares its id space, with ids shifted by mParamIdBase. Parameter
 * tables are shared between handlers through a process-wide list guarded by a mutex.
 */
#include "QuarvinProcessor/PlugInHandler.h"

#include "QuarvinProcessor/EngineLog.h"
#include "Params/ParameterDescriptors.h"
#include "SharedLibrary.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>

#include <unistd.h>

namespace Quarvin::WrapperLib
{
using namespace Quarvin::Processor;

namespace
{
// Flushes denormals while an engine block runs; restores the caller's mode
// also when the engine throws.
struct ScopedFlushDenormals
{
    unsigned mSaved;
    // Bit 15 of the SSE control register flushes denormal results to zero and bit 6 reads denormal
    // inputs as zero. Or-ing them in leaves the caller's rounding mode and exception masks as they
    // were.
    ScopedFlushDenormals() : mSaved(_mm_getcsr()) { _mm_setcsr(mSaved | 0x8040u); }
    ~ScopedFlushDenormals() { _mm_setcsr(mSaved); }
};

// Travels through the rebufferizer as a void pointer and is unpacked in RunEngineBlock. It lives
// on the stack of ProcessRebufferized, so it must not be kept beyond that call.
struct BlockContext
{
    IProcessor* mProcessor;
    bool mUseProcessBlock;
};

// The rebufferizer's way to ask for a parameter's current value. The context must have been an
// IProcessor pointer when it became void, as the cast back goes to exactly that type. A refused id
// reads as 0.
float ReadEngineValue(void* context, uint32_t id)
{
    float value = 0.f;
    if (!static_cast<IProcessor*>(context)->GetParameterValue(id, &value)) return 0.f;
    return value;
}

// Inlined into the whole-block call; the split blocks call it through its address.
[[gnu::always_inline]] inline bool RunEngineBlock(void* context, SProcessData* block)
{
    auto* ctx = static_cast<BlockContext*>(context);
    auto* p = static_cast<IProcessor_V4*>(ctx->mProcessor);
    ScopedFlushDenormals ftz;
    // The order is what the engine sees: block start, parameter changes, the end of those changes,
    // MIDI events and only then audio, so notes of this block already meet its new parameter
    // values.
    p->BeginBlock();
    for (uint32_t i = 0; i < block->mParamEventNumber; ++i)
        p->SetParameterValue(block->mParamEvents[i].mId, block->mParamEvents[i].mValue);
    p->EndParameterChanges();
    for (uint32_t i = 0; i < block->mMidiEventNumber; ++i) p->ProcessMidiEvent(&block->mMidiEvents[i]);
    return ctx->mUseProcessBlock ? p->ProcessBlock(block) : p->ProcessBlock_V3(block);
}

const char* const kDetail = "\n[LOG] ## ";

using ParamTables = PlugInHandler::ParamTables;
using ReportedList = std::vector<std::pair<uint32_t, SParameterInfo>>;

// Stands in wherever a handler has no parameters, so mTables is never null and lookups need no
// check for it.
const std::shared_ptr<const ParamTables>& EmptyTables()
{
    static const std::shared_ptr<const ParamTables> empty = std::make_shared<ParamTables>();
    return empty;
}

// The parameters an engine reported, in order, and the tables made of them.
// Every instance of a project asks the same engines the same questions: a
// handler whose engine answers exactly the same shares the tables.
struct ReportedParams
{
    std::string mEngine;
    ReportedList mReported;
    std::shared_ptr<const ParamTables> mTables;
};

// Guards the list of ReportedByEngine; FindReported and KeepReported hold it for their whole run.
// Entries are const and shared, so one that was found may be read after the lock is gone, even if
// it has been dropped from the list meanwhile.
std::mutex& ReportedMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<std::shared_ptr<const ReportedParams>>& ReportedByEngine()
{
    static std::vector<std::shared_ptr<const ReportedParams>> reported;
    return reported;
}

// The count is part of the key for a reason: InitializeProcessor indexes the found list with the
// new engine's parameter indices and relies on both having the same length.
std::shared_ptr<const ReportedParams> FindReported(const std::string& engine, size_t count)
{
    const std::lock_guard<std::mutex> lock(ReportedMutex());
    for (const auto& r : ReportedByEngine())
        if (r->mEngine == engine && r->mReported.size() == count) return r;
    return nullptr;
}

// Replaces an entry with the same engine name and parameter count, so the latest answers win. With
// 16 entries kept, a 17th pushes out the oldest; handlers that use its tables keep them alive
// through their own pointer.
void KeepReported(std::shared_ptr<const ReportedParams> reported)
{
    constexpr size_t kMaxEngines = 16;
    const std::lock_guard<std::mutex> lock(ReportedMutex());
    auto& list = ReportedByEngine();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const auto& r) {
                                  return r->mEngine == reported->mEngine &&
                                         r->mReported.size() == reported->mReported.size();
                              }),
               list.end());
    if (list.size() >= kMaxEngines) list.erase(list.begin());
    list.push_back(std::move(reported));
}

// Compares every byte, including whatever follows the terminator of the name. A difference without
// meaning costs only the sharing, since the caller then builds its own tables.
bool SameInfo(uint32_t idA, const SParameterInfo& a, uint32_t idB, const SParameterInfo& b)
{
    return idA == idB && std::memcmp(&a, &b, sizeof(SParameterInfo)) == 0;
}

// Adds what an engine reported to the tables, ids shifted by base; later
// duplicates win, as they always did.
void AddReported(ParamTables& tables, const ReportedList& reported, uint32_t base)
{
    tables.mInfos.reserve(tables.mInfos.size() + reported.size());
    tables.mIdsByName.reserve(tables.mIdsByName.size() + reported.size());
    for (size_t index = 0; index < reported.size(); ++index)
    {
        const uint32_t key = base + reported[index].first;
        const SParameterInfo& info = reported[index].second;
        // Relies on the terminator that InitializeProcessor forces into the last byte of every
        // name.
        std::string name(info.mName);
        auto byName = tables.mIdsByName.find(name);
        if (byName != tables.mIdsByName.end())
        {
            // When a second processor is added to the tables of the first, a name used by both
            // leads to the second one's shifted id from here on.
            byName->second = key;
            CLog::Log("process", CLog::kError, "Duplicate param name: ", name, ", idx: ", index, ", paramId:", key);
        }
        else
            tables.mIdsByName.emplace(std::move(name), key);
        auto byId = tables.mInfos.find(key);
        if (byId != tables.mInfos.end())
        {
            byId->second = info;
            CLog::Log("process", CLog::kError, "Duplicate param id: ", key, " for param: ", info.mName,
                      ", idx: ", index);
        }
        else
            tables.mInfos.emplace(key, info);
    }
}
} // namespace

// Copies only as much of the info as the engine's interface version defines: 12 bytes below
// version 2, 24 for versions 2 and 3, 28 for version 4 and 29 above that. The fields beyond keep
// their defaults instead of taking bytes the engine never filled. forceVersion1 limits any engine
// to the first 12.
void CopyProcessorInfo(const SProcessorInfo& from, SProcessorInfo& to, bool forceVersion1)
{
    to = SProcessorInfo{};
    size_t bytes = 12;
    if (!forceVersion1 && from.mInterfaceVersion >= 2)
        bytes = from.mInterfaceVersion <= 3 ? 24 : (from.mInterfaceVersion == 4 ? 28 : 29);
    std::memcpy(&to, &from, bytes);
}

// Only creates the processor. Init, the parameter tables and the feedback buffers wait for
// Initialize, which reports failure if there is no processor.
PlugInHandler::PlugInHandler(std::string name, IProcessorFactory* factory)
    : mName(std::move(name)), mTables(EmptyTables())
{
    if (factory) mProcessor = factory->CreateProcessor();
}

// Terminate comes before Release, and each has its own try, so that an exception from the first
// does not skip the second and none leaves the destructor. For a MultiPlugInHandler this runs
// after its own destructor, so Terminate here is the version of this class and deals with the main
// processor alone.
PlugInHandler::~PlugInHandler()
{
    try
    {
        if (mIsInitialized)
        {
            Terminate();
            CLog::Log("process", CLog::kInfo, "Dtor (call terminate) for plugins ", mName, "...");
        }
    }
    catch (...)
    {
    }
    try
    {
        if (mProcessor) mProcessor->Release();
    }
    catch (...)
    {
    }
    mProcessor = nullptr;
}

// Called by the engine, which receives this handler through Init. Severity 1 becomes a warning, 2
// an error and any other number a notice.
void PlugInHandler::Log(const char* text, int32_t severity)
{
    const int level = severity == 1 ? CLog::kWarning : (severity == 2 ? CLog::kError : CLog::kNotice);
    CLog::Log("external", level, text ? text : "");
}

// Writes to the current directory under the local time with blanks removed, such as
// ThuJan100:00:001970.dumplog. The name changes once a second and the file is truncated on
// opening, so a later dump within the same second replaces the earlier one.
void PlugInHandler::DumpData(const void* data, uint64_t size)
{
    std::time_t now = std::time(nullptr);
    std::string name = std::ctime(&now);
    name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return c == ' ' || c == '\n' || c == '\r'; }),
               name.end());
    name += ".dumplog";
    CLog::Log("external", CLog::kNotice, "Dump data in file ", name);
    std::ofstream file(name, std::ios::binary | std::ios::trunc);
    if (!file)
    {
        CLog::Log("external", CLog::kError, "File failed to open", name);
        return;
    }
    const auto* bytes = static_cast<const char*>(data);
    // Counts up to the first zero byte or to size, whichever comes first; null data leaves an
    // empty file.
    uint64_t n = 0;
    while (bytes && n < size && bytes[n] != 0) ++n;
    if (n) file.write(bytes, std::streamsize(n));
}

void PlugInHandler::Reset()
{
    mRebufferizer.Reset();
}

bool PlugInHandler::Initialize(bool forceVersion1)
{
    if (!mProcessor)
    {
        CLog::Log("process", CLog::kError, "Processor has not been initialized");
        return false;
    }
    return InitializeProcessor(mProcessor, mRebufferizer, forceVersion1, true);
}

// Runs once for the main processor with clearMaps set, and once more without it for a second
// processor, whose parameters are added to the tables. mIsInitialized is set only at the very end,
// so a failed first call leaves it as it was, while a failed second call leaves the true of the
// first one for the caller to undo.
bool PlugInHandler::InitializeProcessor(IProcessor* processor, Rebufferizer& rebufferizer, bool forceVersion1,
                                        bool clearMaps)
{
    if (!processor->Init(this))
    {
        CLog::Log("process", CLog::kError, "Processor init failed");
        return false;
    }
    uint32_t base = 0;
    if (clearMaps)
        mTables = EmptyTables();
    else
        // The second processor's ids start above every id of the first one.
        for (const auto& entry : mTables->mInfos) base = std::max(base, entry.first + 1);
    // If the highest id of the first processor is 41, the base becomes 42 and the second one's id
    // 3 is known outside as 45. For the main processor the base is 0.
    mParamIdBase = base;

    const SProcessorInfo engineInfo = *processor->GetInfo();
    // Compared with what the same engine reported before while it agrees;
    // from the first difference on, kept in a list of its own.
    const std::shared_ptr<const ReportedParams> known =
        clearMaps ? FindReported(mName, engineInfo.mParameterNumber) : nullptr;
    bool same = known != nullptr;
    // The count is the engine's word: reserved only up to a sane size.
    const size_t expected = std::min<size_t>(engineInfo.mParameterNumber, 65536);
    ReportedList reported;
    if (!same) reported.reserve(expected);
    SParameterInfo info;
    for (uint32_t index = 0; index < engineInfo.mParameterNumber; ++index)
    {
        // Cleared for each parameter, so that bytes the engine leaves untouched do not carry over
        // from the previous one and spoil the comparison.
        info = SParameterInfo{};
        uint32_t id = 0xFFFFFFFFu;
        if (!processor->GetParameterInfo(index, &id, &info))
        {
            CLog::Log("process", CLog::kError, "ERROR : Processor Parameters info can not be accessed for idx ", index);
            return false;
        }
        // The engine fills this buffer itself; the forced terminator bounds each later use of the
        // name as a string.
        info.mName[sizeof(info.mName) - 1] = 0;
        if (same)
        {
            // In range because FindReported matched the count. While all answers agree nothing is
            // stored, and the loop ends with the known tables reusable as they are.
            const auto& before = known->mReported[index];
            if (SameInfo(id, info, before.first, before.second)) continue;
            same = false;
            reported.reserve(expected);
            // Everything before this index was equal, so it is taken from the known list: a first
            // difference at index 5 copies entries 0 to 4, and the new answer follows as the
            // sixth.
            reported.assign(known->mReported.begin(), known->mReported.begin() + index);
        }
        reported.emplace_back(id, info);
    }
    if (same)
        mTables = known->mTables;
    else
    {
        // Tables may be in use by other handlers and are never changed once shared, so the second
        // processor's parameters go into a copy.
        auto tables = clearMaps ? std::make_shared<ParamTables>() : std::make_shared<ParamTables>(*mTables);
        tables->mInfos.max_load_factor(1.0f);
        tables->mIdsByName.max_load_factor(1.0f);
        AddReported(*tables, reported, base);
        mTables = tables;
        // Only the main processor's answers are kept for others. The tables of a second call also
        // hold the first processor's parameters and would not fit an engine on its own.
        if (clearMaps)
        {
            auto keep = std::make_shared<ReportedParams>();
            keep->mEngine = mName;
            keep->mReported = std::move(reported);
            keep->mTables = mTables;
            KeepReported(std::move(keep));
        }
    }
    // An engine without parameters is logged but still accepted.
    if (engineInfo.mParameterNumber == 0)
    {
        CLog::Log("process", CLog::kError, "assert fail  => inProcessor.GetInfo().mParameterNumber != 0\nat file : ",
                  Quarvin::SourceBaseName(__FILE__), " +", __LINE__);
        CLog::Log("process", CLog::kError, "ERROR : inProcessor.GetInfo().mParameterNumber empty !");
    }

    CopyProcessorInfo(engineInfo, mInfo, forceVersion1);

    // One zeroed block for every stream.
    mFeedbackStore.Allocate(size_t(mInfo.mFeedbackNumber) * kFeedbackLength);
    mFeedbackTouched = 0;
    mFeedbackPointers.resize(mInfo.mFeedbackNumber);
    // Stream i starts at i times kFeedbackLength within the one block, so the pointers hold only
    // until the store is allocated again.
    for (uint32_t i = 0; i < mInfo.mFeedbackNumber; ++i)
        mFeedbackPointers[i] = mFeedbackStore.data() + size_t(i) * kFeedbackLength;

    // Engines below version 2 never get a rebufferizer; Process hands them the host's block
    // directly.
    if (mInfo.mInterfaceVersion > 1 && !rebufferizer.Init(mInfo))
    {
        CLog::Log("process", CLog::kError, "Rebufferizer init failed");
        return false;
    }
    mIsInitialized = true;
    return true;
}

// mFeedbackTouched is a high-water mark of samples per stream, reset by InitializeProcessor. After
// a call with 512, one with 256 returns at once, and one with 1024 asks only for the part from 512
// on. Requests beyond kFeedbackLength are cut to it.
void PlugInHandler::PrepareFeedback(uint32_t samples) noexcept
{
    samples = std::min(samples, kFeedbackLength);
    if (samples <= mFeedbackTouched || mFeedbackStore.empty()) return;
    mFeedbackStore.TouchRuns(kFeedbackLength, mFeedbackTouched, samples);
    mFeedbackTouched = samples;
}

// A handler with a single processor has nothing to run ahead of it, so there is never a result;
// MultiPlugInHandler does the real work.
bool PlugInHandler::PreProcess(SProcessData*)
{
    return false;
}

// Goes through the handler the processor itself holds, which may be null, and arrives in Log as an
// error because of severity 2.
void PlugInHandler::SendToEngineHandler(IProcessor* processor, const char* text)
{
    if (processor->mHandler) processor->mHandler->Log(text, 2);
}

// Inlined into the two process calls: one call less per block.
[[gnu::always_inline]] inline bool PlugInHandler::ProcessRebufferized(IProcessor* processor, Rebufferizer& rebufferizer,
                                                                     SProcessData* data, bool useProcessBlock)
{
    // With a fixed size set, a block of any other length is refused before the engine is touched:
    // fixed at 512, a block of 256 returns false. Without one, every length is accepted and left
    // to the rebufferizer.
    const auto fixed = rebufferizer.GetFixedBlockSize();
    if (fixed && data->mBlockLength != *fixed)
    {
        CLog::Log("process", CLog::kError, "Standalone error: called setUpProcessing with a buffer size of ", *fixed,
                  ", but called process with a buffer size of ", data->mBlockLength, ".");
        return false;
    }
    // The output checks run before data items or events are passed on, so a refused block leaves
    // the engine's state as it was.
    if (!data->mOutputs)
    {
        SendToEngineHandler(processor, "Ctor failed or no output channel");
        return false;
    }
    for (uint32_t i = 0; i < data->mOutputNumber; ++i)
        if (!data->mOutputs[i])
        {
            char text[128];
            std::snprintf(text, sizeof(text), "Output channel %u empty (%u should have been allocated)", i,
                          data->mOutputNumber);
            SendToEngineHandler(processor, text);
            return false;
        }

    // Data items are delivered once per host block, ahead of all engine blocks cut from it.
    // SetData takes the size by pointer, hence the local copy, which keeps the caller's item
    // unchanged.
    for (uint32_t i = 0; data->mDataItems && i < data->mDataItemNumber; ++i)
    {
        const SDataItem& item = data->mDataItems[i];
        uint32_t size = uint32_t(item.mSize);
        processor->SetData(item.mId, item.mData, &size);
    }

    BlockContext ctx{processor, useProcessBlock};
    // The rebufferizer gets two callbacks with two contexts: the bare processor for reading values
    // and ctx for running a block. Its result is held back until the engine's outputs have been
    // collected.
    const bool result = rebufferizer.Process(*data, processor, &ReadEngineValue, &ctx, &RunEngineBlock);

    auto* v2 = static_cast<IProcessor_V2*>(processor);
    // Here and below only the engine's pointer and count are handed on; nothing is copied. When
    // the engine answers false, the fields in data keep what the caller put there.
    SParameterEvent* params = nullptr;
    uint32_t count = 0;
    if (v2->GetOutputParameterValues(&params, &count))
    {
        data->mOutParams = params;
        data->mOutParamNumber = count;
    }
    SDataItem* items = nullptr;
    count = 0;
    if (v2->GetOutputDataValues(&items, &count))
    {
        data->mOutData = items;
        data->mOutDataNumber = count;
    }
    // Output events are fetched only if the engine's info leaves this flag at 0; otherwise the
    // event fields of data stay untouched.
    if (rebufferizer.GetInfo().mBlockMidiOutput == 0)
    {
        SMidiEvent* events = nullptr;
        count = 0;
        if (v2->GetOutputEvents(&events, &count))
        {
            data->mOutMidiEvents = events;
            data->mOutMidiEventNumber = count;
        }
    }
    return result;
}

// Below version 3 the engine's own Process takes the host block whole. Version 3 is rebuffered and
// run through ProcessBlock_V3, and from version 4 on through ProcessBlock.
bool PlugInHandler::Process(SProcessData* data)
{
    if (!mIsInitialized || !mProcessor || !data) return false;
    if (mInfo.mInterfaceVersion < 3) return mProcessor->Process(data);
    return ProcessRebufferized(mProcessor, mRebufferizer, data, mInfo.mInterfaceVersion >= 4);
}

bool PlugInHandler::SetUpProcessing(const SProcessSetup* setup)
{
    if (!mIsInitialized || !mProcessor || !setup)
    {
        CLog::Log("init", CLog::kError, "PlugInHandler : audio engine not yet initialized");
        return false;
    }
    if (mInfo.mInterfaceVersion >= 2)
    {
        auto* v2 = static_cast<IProcessor_V2*>(mProcessor);
        // The engine may choose another block size for each setup, so it is asked first and the
        // rebufferizer is set before the engine gets the setup itself. From version 4 on the
        // answer is also stored in mInfo and written back to the processor.
        const uint32_t size = v2->GetBlockSize(setup);
        if (mInfo.mInterfaceVersion >= 4)
        {
            mInfo.mBlockSize = size;
            WriteInfoToObject(mProcessor, mInfo.mInterfaceVersion, mInfo);
        }
        // kMaxBlockSize itself is already refused; the largest size accepted is one less.
        if (size >= kMaxBlockSize)
        {
            CLog::Log("process", CLog::kError, "New buffer size (", size, ") is bigger than max allowed (",
                      kMaxBlockSize, ")");
            return false;
        }
        mRebufferizer.SetBlockSize(size);
        CLog::Log("process", CLog::kNotice, "Changed rebufferized buffer size to ", size, " samples");
    }
    CLog::Log("process", CLog::kNotice, "SetUpProcessing to audio engine, samplerate=", setup->mSampleRate);
    return mProcessor->SetUpProcessing(setup);
}

// Turns the plain struct into an optional; an absent size lifts the restriction that
// ProcessRebufferized checks.
bool PlugInHandler::SetFixedBlockSize(SOptionalBlockSize size)
{
    std::optional<uint32_t> value;
    if (size.mPresent) value = size.mValue;
    return mRebufferizer.SetFixedBlockSize(value);
}

bool PlugInHandler::Terminate()
{
    if (!mIsInitialized)
    {
        CLog::Log("process", CLog::kError, "ERROR : Handler is not initialized, always call initialize first");
        return false;
    }
    // A rebufferizer that fails to stop is only logged. If the processor refuses, the handler
    // stays initialized with its tables in place, so Terminate can be called again.
    if (mInfo.mInterfaceVersion > 1 && !mRebufferizer.Terminate())
        CLog::Log("process", CLog::kError, "Rebufferizer Terminate failed");
    if (!mProcessor || !mProcessor->Terminate()) return false;
    // Drops only this handler's reference; the shared tables live on in the list and in other
    // handlers.
    mTables = EmptyTables();
    mIsInitialized = false;
    return true;
}

// Like the three forwarding methods after it, answers false without reaching the engine until
// Initialize has succeeded.
bool PlugInHandler::SetParameterValue(uint32_t id, float value)
{
    return mIsInitialized && mProcessor && mProcessor->SetParameterValue(id, value);
}

bool PlugInHandler::GetParameterValue(uint32_t id, float* value)
{
    return mIsInitialized && mProcessor && mProcessor->GetParameterValue(id, value);
}

bool PlugInHandler::SetData(uint32_t id, const void* data, uint32_t* size)
{
    return mIsInitialized && mProcessor && mProcessor->SetData(id, data, size);
}

bool PlugInHandler::GetData(uint32_t id, void* buffer, uint32_t* size)
{
    return mIsInitialized && mProcessor && mProcessor->GetData(id, buffer, size);
}

// The id includes the base of a second processor, so it can go straight to SetParameterValue of
// the same handler. On a miss id is left unchanged.
bool PlugInHandler::FindParamIdByName(std::string_view name, uint32_t& id) const
{
    const auto& byName = mTables->mIdsByName;
    auto it = byName.find(name);
    if (it == byName.end()) return false;
    id = it->second;
    return true;
}

// Only engines from version 4 on can be asked; for older ones the block size in mInfo serves as
// the latency.
uint32_t PlugInHandler::GetLatency()
{
    if (mProcessor && mInfo.mInterfaceVersion >= 4) return static_cast<IProcessor_V4*>(mProcessor)->GetLatency();
    return mInfo.mBlockSize;
}

// Turns a host value from 0 to 1 into what the engine expects. For a list parameter v picks an
// item, the item names an engine value p, and p is scaled by the engine's count m. With 4 items, v
// = 0.5 picks item 2; if that maps to 5 of 8 engine values, the packet carries 5/7, about 0.714.
// False means the parameter is unknown or the handler not ready. A failed mapping still returns
// true, with the value -1.
bool PlugInHandler::CreateParameterPacket(const SParamConversion& desc, ParameterPacket& packet, float v)
{
    packet.mId = desc.mEngineParamId;
    packet.mOffset = 0;
    if (!mIsInitialized)
    {
        ENGINE_LOG_AT("internal", CLog::kError, "CreateParameterPacket", " The Pluginhandler is not initialized ");
        return false;
    }
    auto it = mTables->mInfos.find(desc.mEngineParamId);
    if (it == mTables->mInfos.end())
    {
        ENGINE_LOG_AT("internal", CLog::kError, "CreateParameterPacket", "processor param id ", desc.mEngineParamId,
                      " (", desc.mName, ") not found on audio engine");
        return false;
    }
    if (it->second.mName[0] == 0)
    {
        ENGINE_LOG_AT("process", CLog::kError, "CreateParameterPacket", "error paramid unknown");
        return false;
    }
    // Without an explicit table of engine values the host value passes through unscaled.
    if (!desc.mHasProcessorValues)
    {
        packet.mValue = v;
        return true;
    }

    const int64_t n = desc.mItemCount;
    // An engine that reports no number of values is taken to have as many as the list has items.
    const int64_t m = it->second.mValuesNb != 0 ? int64_t(it->second.mValuesNb) : n;
    int64_t index = 0;
    if (n >= 1)
    {
        const float scaled = float(n) * v;
        // Converting NaN or infinity to an integer is undefined, so such values pick item 0.
        index = std::isfinite(scaled) ? int64_t(scaled) : 0;
        // Needed for the top of the range: v = 1 with 4 items gives 4, one past the last item.
        index = std::clamp<int64_t>(index, 0, n - 1);
    }
    // The table of engine values may be shorter than the item list, or absent.
    if (index >= int64_t(desc.mProcessorValueCount) || !desc.mProcessorValues)
    {
        ENGINE_LOG_AT("parameters", CLog::kError, "ScaleParamValueToIProcessor", "wrong value to map", kDetail, "_tmp",
                      " = ", index, kDetail, "processor_values_size", " = ", desc.mProcessorValueCount);
        ENGINE_LOG_AT("parameters", CLog::kError, "CreateParameterPacket", "couldnot map");
        packet.mValue = -1.f;
        return true;
    }
    const int64_t p = desc.mProcessorValues[index];
    if (p < m)
    {
        // A single engine value would make the divisor 0.
        packet.mValue = m == 1 ? 0.f : float(p) / float(m - 1);
        return true;
    }
    ENGINE_LOG_AT("parameters", CLog::kError, "ScaleParamValueToIProcessor", "wrong value to map", kDetail,
                  "desc.mName", " = ", desc.mName, kDetail, "processor_values_size", " = ", desc.mProcessorValueCount,
                  kDetail, "_desc_value_mapped", " = ", p, kDetail, "paraminfo.mValuesNb", " = ",
                  it->second.mValuesNb);
    ENGINE_LOG_AT("parameters", CLog::kError, "CreateParameterPacket", "couldnot map");
    packet.mValue = -1.f;
    return true;
}

// The way back from CreateParameterPacket: e gives engine value k, and the first item that maps to
// k gives the host value. With the same 4 items and 8 values, e = 5/7 gives 5.71, so k = 5, item 2
// and the result 2/3. The host thus sees the item's own position, not the 0.5 it may have sent. An
// unknown parameter or an unmapped k gives 0.
float PlugInHandler::ScaleIProcessorValueToParam(const SParamConversion& desc, float e)
{
    if (!desc.mHasProcessorValues) return e;
    auto it = mTables->mInfos.find(desc.mEngineParamId);
    if (it == mTables->mInfos.end())
    {
        ENGINE_LOG_AT("internal", CLog::kError, "ScaleIProcessorValueToParam", "processor param id ",
                      desc.mEngineParamId, " (", desc.mName, ") not found on audio engine");
        return 0.f;
    }
    const int64_t n = desc.mItemCount;
    const int64_t m = it->second.mValuesNb != 0 ? int64_t(it->second.mValuesNb) : n;
    int64_t k = 0;
    if (m >= 1)
    {
        // Multiplying by m, although the packet divided by m - 1, still finds the right value: p *
        // m / (m - 1) stays below p + 1 for all but the top value, which the clamp brings back.
        const float scaled = float(m) * e;
        k = std::isfinite(scaled) ? int64_t(scaled) : 0;
        k = std::clamp<int64_t>(k, 0, m - 1);
    }
    // If several items share an engine value, the lowest item wins. The search stays within both
    // the table and the list.
    for (uint32_t i = 0; desc.mProcessorValues && i < desc.mProcessorValueCount && i < desc.mItemCount; ++i)
        if (desc.mProcessorValues[i] == k) return n == 1 ? 0.f : float(i) / float(n - 1);
    ENGINE_LOG_AT("parameters", CLog::kError, "ScaleIProcessorValueToParam", "wrong value to map", kDetail,
                  "inDesc.mName", " = ", desc.mName, kDetail, "processor_values_size", " = ",
                  desc.mProcessorValueCount, kDetail, "processor_int", " = ", k, kDetail, "info.mValuesNb", " = ",
                  it->second.mValuesNb, kDetail, "nb_processor_values", " = ", m);
    return 0.f;
}

// Copies no table: mProcessorValues points into the descriptor's item list, which must outlive the
// result. A list with automatic values counts as having no engine values, so both scaling methods
// pass its values through.
SParamConversion MakeConversion(const ParamDescriptor& desc)
{
    SParamConversion c;
    c.mEngineParamId = desc.mEngineParamId;
    c.mName = desc.mName;
    if (desc.mItemList)
    {
        c.mItemCount = uint32_t(desc.mItemList->mItems.size());
        c.mHasProcessorValues = !desc.mItemList->mAutomaticValues;
        c.mProcessorValues = desc.mItemList->mProcessorValues.data();
        c.mProcessorValueCount = uint32_t(desc.mItemList->mProcessorValues.size());
    }
    return c;
}

bool PlugInHandler::CreateParameterPacket(const ParamDescriptor& desc, ParameterPacket& packet, float v)
{
    return CreateParameterPacket(MakeConversion(desc), packet, v);
}

float PlugInHandler::ScaleIProcessorValueToParam(const ParamDescriptor& desc, float e)
{
    return ScaleIProcessorValueToParam(MakeConversion(desc), e);
}

// Any failure, exceptions included, is logged and gives an empty pair. The factories are objects
// of the loaded library, so it has to stay loaded while they or processors made from them are in
// use. A library already held is unloaded first. Pass readable as true when the path has been
// checked before, which skips the access test.
SFactoryPair PlugInHandler::LoadPlugIn(SharedLibrary& library, const std::string& path, bool readable)
{
    try
    {
        if (library.IsLoaded()) library.UnloadSharedLibrary();
        CLog::Log("process", CLog::kNotice, "Loading PlugIn ", path, "...");
        // Whether it can be read, without opening it for a read nobody makes.
        if (!readable && access(path.c_str(), R_OK) != 0)
        {
            CLog::Log("process", CLog::kError, "Library not found - Path = ", path);
            return {};
        }
        if (!library.LoadLib(path.c_str(), false))
        {
            CLog::Log("process", CLog::kError, "Library not loaded - Path = ", path, " Error : ", library.GetLastError());
            return {};
        }
        CLog::Log("process", CLog::kInfo, "Loaded.");
        auto getFactory = reinterpret_cast<GetFactoryFunction>(library.GetSharedLibraryFunction("GetProcessorFactory", false));
        // This entry point is optional. Its absence is no error and leads to a plain handler in
        // MakePlugInHandler.
        auto getPreFactory =
            reinterpret_cast<GetFactoryFunction>(library.GetSharedLibraryFunction("GetPreProcessorFactory", false));
        if (!getFactory)
        {
            CLog::Log("process", CLog::kError, "Factory Create Error : ", library.GetLastError());
            return {};
        }
        CLog::Log("process", CLog::kInfo, "Factory Create Ptr found.");
        SFactoryPair pair;
        if (getPreFactory) pair.mPreProcessor = getPreFactory();
        pair.mProcessor = getFactory();
        if (!pair.mProcessor)
        {
            CLog::Log("process", CLog::kError, "ERROR : Factory could not be created");
            // The pre-processor factory was created first and would otherwise be lost with the
            // pair.
            if (pair.mPreProcessor) pair.mPreProcessor->Release();
            return {};
        }
        // The library fills these texts; the terminators have to be in place before the log lines
        // read them as strings.
        pair.mProcessor->mVersion[255] = pair.mProcessor->mVendor[255] = pair.mProcessor->mName[255] = 0;
        CLog::Log("process", CLog::kInfo, "Factory loaded");
        CLog::Log("process", CLog::kInfo, " -- Version : ", pair.mProcessor->mVersion);
        CLog::Log("process", CLog::kInfo, " -- Vendor  : ", pair.mProcessor->mVendor);
        CLog::Log("process", CLog::kInfo, " -- Name    : ", pair.mProcessor->mName);
        return pair;
    }
    catch (...)
    {
        CLog::Log("process", CLog::kError, "ERROR : exception caught");
        return {};
    }
}

// ---------------------------------------------------------------------------

MultiPlugInHandler::MultiPlugInHandler(std::string name, SFactoryPair factories)
    : PlugInHandler(std::move(name), factories.mProcessor)
{
    if (factories.mPreProcessor) mPreProcessor = factories.mPreProcessor->CreateProcessor();
}

// Cares for the second processor only. The base destructor follows and terminates and releases the
// main one.
MultiPlugInHandler::~MultiPlugInHandler()
{
    try
    {
        mPreRebufferizer.Terminate();
        if (mPreProcessor) mPreProcessor->Release();
    }
    catch (...)
    {
    }
    mPreProcessor = nullptr;
}

void MultiPlugInHandler::Reset()
{
    mRebufferizer.Reset();
    mPreRebufferizer.Reset();
}

bool MultiPlugInHandler::Initialize(bool forceVersion1)
{
    if (!mProcessor)
    {
        CLog::Log("process", CLog::kError, "Processor has not been initialized");
        return false;
    }
    // The main processor has to come first: its highest id decides the base above which the second
    // one's ids are placed.
    if (!InitializeProcessor(mProcessor, mRebufferizer, forceVersion1, true)) return false;
    if (!mPreProcessor)
    {
        CLog::Log("process", CLog::kError, "Processor has not been initialized");
        // The main processor is already running at this point and is stopped again, so a failed
        // Initialize leaves no half behind.
        PlugInHandler::Terminate();
        return false;
    }
    if (InitializeProcessor(mPreProcessor, mPreRebufferizer, forceVersion1, false)) return true;
    // Half an engine must not pass for a ready one.
    if (mIsInitialized) PlugInHandler::Terminate();
    return false;
}

bool MultiPlugInHandler::PreProcess(SProcessData* data)
{
    if (!mIsInitialized || !mPreProcessor || !data) return false;
    // Ids are shifted in the caller's own events: with base 42, id 45 becomes 3. The events must
    // therefore all belong to this processor, and the same data must not be passed in twice
    // without setting the ids anew.
    for (uint32_t i = 0; data->mParamEvents && i < data->mParamEventNumber; ++i)
        data->mParamEvents[i].mId -= mParamIdBase;
    return ProcessRebufferized(mPreProcessor, mPreRebufferizer, data, true);
}

bool MultiPlugInHandler::SetUpProcessing(const SProcessSetup* setup)
{
    if (!mPreProcessor || !setup || !mPreProcessor->SetUpProcessing(setup)) return false;
    // Has to run before the lines below, since for engines from version 4 on it updates
    // mInfo.mBlockSize, which the second rebufferizer then takes over.
    if (!PlugInHandler::SetUpProcessing(setup)) return false;
    if (mInfo.mBlockSize < kMaxBlockSize)
    {
        mPreRebufferizer.SetBlockSize(mInfo.mBlockSize);
        return true;
    }
    CLog::Log("process", CLog::kError, "New buffer size (", mInfo.mBlockSize, ") is bigger than max allowed (",
              kMaxBlockSize, ")");
    return false;
}

bool MultiPlugInHandler::SetFixedBlockSize(SOptionalBlockSize size)
{
    if (size.mPresent && size.mValue >= kMaxBlockSize)
    {
        mRebufferizer.SetFixedBlockSize(size.mValue);
        return false;
    }
    std::optional<uint32_t> value;
    if (size.mPresent) value = size.mValue;
    // Both get the same size, because each processor's blocks are checked against its own
    // rebufferizer.
    mRebufferizer.SetFixedBlockSize(value);
    mPreRebufferizer.SetFixedBlockSize(value);
    return true;
}

bool MultiPlugInHandler::Terminate()
{
    mPreRebufferizer.Terminate();
    // A refusal here leaves the main processor running and the handler initialized, so the call
    // can be repeated.
    if (mPreProcessor && !mPreProcessor->Terminate()) return false;
    return PlugInHandler::Terminate();
}

// Ids below the base belong to the main processor, the rest to the second one with the base taken
// off: with base 42, id 41 goes to the main processor and 42 becomes the second one's 0.
bool MultiPlugInHandler::SetParameterValue(uint32_t id, float value)
{
    if (id < mParamIdBase) return PlugInHandler::SetParameterValue(id, value);
    return mIsInitialized && mPreProcessor && mPreProcessor->SetParameterValue(id - mParamIdBase, value);
}

bool MultiPlugInHandler::GetParameterValue(uint32_t id, float* value)
{
    if (id < mParamIdBase) return PlugInHandler::GetParameterValue(id, value);
    return mIsInitialized && mPreProcessor && mPreProcessor->GetParameterValue(id - mParamIdBase, value);
}

// Data ids are split by the same base as parameter ids, although the base comes from the
// parameters alone.
bool MultiPlugInHandler::SetData(uint32_t id, const void* data, uint32_t* size)
{
    if (id < mParamIdBase) return PlugInHandler::SetData(id, data, size);
    return mIsInitialized && mPreProcessor && mPreProcessor->SetData(id - mParamIdBase, data, size);
}

bool MultiPlugInHandler::GetData(uint32_t id, void* buffer, uint32_t* size)
{
    if (id < mParamIdBase) return PlugInHandler::GetData(id, buffer, size);
    return mIsInitialized && mPreProcessor && mPreProcessor->GetData(id - mParamIdBase, buffer, size);
}

// A pre-processor factory alone decides the type; callers use both through the base class.
std::unique_ptr<PlugInHandler> MakePlugInHandler(std::string name, SFactoryPair factories)
{
    if (factories.mPreProcessor) return std::make_unique<MultiPlugInHandler>(std::move(name), factories);
    return std::make_unique<PlugInHandler>(std::move(name), factories.mProcessor);
}

} // namespace Quarvin::WrapperLib
