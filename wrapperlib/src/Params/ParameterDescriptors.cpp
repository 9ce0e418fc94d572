/*
 * Keeps the parameter tables of instruments and resolves the ways a parameter is addressed: by
 * name, table id, global id, engine id or controller number. A table holds a VST list and an
 * internal list; a table id is the index in one of them, with bit 31 set for the internal one. The
 * tables sit in an array shared by the process, and a proxy maps its slots to indexes in that
 * array. Global ids are table ids plus slot * 1000000. Descriptors are added first, then bound to
 * engine ids; a change made through one proxy shows in others that map the same table.
 */
#include "Params/ParameterDescriptors.h"

#include "CException.h"
#include "CLog.h"
#include "LogAssert.h"

#include <cstdlib>
#include <stdexcept>

namespace Quarvin::WrapperLib
{

namespace
{
constexpr const char* kDescriptorsFile = "wrapperlib/src/Params/ParameterDescriptors";

// Reads the number that starts at the given position and stops at the first character that cannot
// belong to it, so "12b3" gives 12. Text without a number there, or a position past the end, gives
// 0.
int32_t LeadingInt(const std::string& text, size_t from)
{
    if (from >= text.size())
        return 0;
    return static_cast<int32_t>(std::strtol(text.c_str() + from, nullptr, 10));
}
} // namespace

// Both lists must have automatic values, because the other list's values are shifted to follow
// this one's: 0, 1, 2 followed by 0, 1 becomes 0, 1, 2, 3, 4. The check comes first, so a refused
// append changes nothing.
void ItemList::Append(const ItemList& other)
{
    if (!mAutomaticValues || !other.mAutomaticValues)
        throw CException("Can't use item_list with processor_value attributes when it's not the only node.",
                         "wrapperlib/src/QuarvinProcessor/ContentLoader", __LINE__);
    const auto offset = static_cast<int32_t>(mProcessorValues.size());
    mItems.insert(mItems.end(), other.mItems.begin(), other.mItems.end());
    for (int32_t value : other.mProcessorValues)
        mProcessorValues.push_back(value + offset);
}

// Parts that the text lacks keep their defaults: "2.5" sets major 2 and minor 5 only. "3.1.4-b"
// gives 3, 1 and 4, and anything after the third number is ignored.
InstrumentVersion InstrumentVersion::FromString(const std::string& text)
{
    InstrumentVersion version;
    version.mMajor = LeadingInt(text, 0);
    const size_t first = text.find('.');
    if (first != std::string::npos)
    {
        version.mMinor = LeadingInt(text, first + 1);
        const size_t second = text.find('.', first + 1);
        if (second != std::string::npos)
            version.mBugfix = LeadingInt(text, second + 1);
    }
    return version;
}

// Linear search in list order; the first match wins and a miss gives null. The result points into
// the table's own list, so it is valid only as long as that list does not grow.
const ParamDescriptor* FindBySecondName(const ParamDescRange& range, const std::string& secondName)
{
    for (const ParamDescriptor& descriptor : range)
        if (descriptor.mSecondName == secondName)
            return &descriptor;
    return nullptr;
}

const std::vector<std::string>& ParamDescriptor::GetItems() const
{
    // A reference is returned, so a parameter without an item list needs an empty vector that
    // outlives the call.
    static const std::vector<std::string> empty;
    return mItemList ? mItemList->mItems : empty;
}

// ---------------------------------------------------------------------------
// InstrumentParamDesc

void InstrumentParamDesc::Reserve(size_t nbVst, size_t nbInternal)
{
    // Call this before the first Add. The side lists keep pointers to descriptors, and with enough
    // room reserved no append moves the storage they point into.
    mVstParamDescriptors.reserve(nbVst);
    mInternalParamDescriptors.reserve(nbInternal);
    mNameToId.reserve(nbVst + nbInternal);
}

// Appends the descriptor and registers its name and its side list entries. The caller passes the
// id that matches the list's present size, so that id and index agree. VST and internal parameters
// share one name map, so a name must be unique across both lists. The name goes in first: a
// duplicate is then refused before the list is touched.
template <class D>
uint32_t InstrumentParamDesc::Add(std::vector<ParamDescriptor>& list, uint32_t tableId, D&& descriptor)
{
    const auto inserted = mNameToId.emplace(descriptor.mName, tableId);
    if (!inserted.second)
        throw CException(descriptor.mName + ": duplicate parameter name.", kDescriptorsFile, __LINE__);
    try
    {
        // Comparing the data pointer before and after the append tells whether the vector moved to
        // new storage. The first append to a list without storage counts as a move too.
        const ParamDescriptor* oldData = list.data();
        list.push_back(std::forward<D>(descriptor));
        if (oldData != list.data())
        {
            // The reader reserves first; should a list still grow, the side
            // lists must not keep pointers into the old storage.
            for (auto& entry : mMappingRoleParams)
                if (((entry.first & kInternalParamFlag) != 0) == ((tableId & kInternalParamFlag) != 0))
                    entry.second = &list[entry.first & ~kInternalParamFlag];
            for (auto& entry : mPrefFileParams)
                if (((entry.first & kInternalParamFlag) != 0) == ((tableId & kInternalParamFlag) != 0))
                    entry.second = &list[entry.first & ~kInternalParamFlag];
            // These entries are bare pointers without an id, so they cannot be redirected one by
            // one as above; the list is rebuilt from both tables. The descriptor just appended is
            // skipped because it is added further down and would otherwise appear twice.
            mVersionedMappingParams.clear();
            for (auto* table : {&mVstParamDescriptors, &mInternalParamDescriptors})
                for (auto& d : *table)
                    if (!d.mVersionedMappings.empty() && &d != &list.back())
                        mVersionedMappingParams.push_back(&d);
        }
    }
    catch (...)
    {
        // If the append throws, the name would otherwise stay registered for an id that has no
        // descriptor, and a later try with the same name would be refused as a duplicate.
        mNameToId.erase(inserted.first);
        throw;
    }
    // Taken after the append, so the pointers stored below refer to the storage the list has now.
    ParamDescriptor& added = list.back();
    if (added.HasMappingRole())
        mMappingRoleParams.emplace_back(tableId, &added);
    if (added.HasFlag(kSavedInPrefFile))
        mPrefFileParams.emplace_back(tableId, &added);
    if (!added.mVersionedMappings.empty())
        mVersionedMappingParams.push_back(&added);
    return tableId;
}

uint32_t InstrumentParamDesc::AddVstParamDescriptor(const ParamDescriptor& descriptor)
{
    // The size before the append is the new descriptor's index: the first gets id 0, the next 1.
    return Add(mVstParamDescriptors, GetNbVstParams(), descriptor);
}

uint32_t InstrumentParamDesc::AddVstParamDescriptor(ParamDescriptor&& descriptor)
{
    return Add(mVstParamDescriptors, GetNbVstParams(), std::move(descriptor));
}

uint32_t InstrumentParamDesc::AddInternalParamDescriptor(const ParamDescriptor& descriptor)
{
    // The first internal descriptor gets 0x80000000, the next 0x80000001.
    return Add(mInternalParamDescriptors, kInternalParamFlag | GetNbInternalParams(), descriptor);
}

uint32_t InstrumentParamDesc::AddInternalParamDescriptor(ParamDescriptor&& descriptor)
{
    return Add(mInternalParamDescriptors, kInternalParamFlag | GetNbInternalParams(), std::move(descriptor));
}

// Takes a table id, not a global one: no slot part is removed, so 1000005 is looked up as VST
// index 1000005. An id out of range is logged and yields the default descriptor, so callers always
// get a usable reference but cannot tell a miss from it.
const ParamDescriptor& InstrumentParamDesc::GetDescriptor(uint32_t inId) const
{
    if (IsInternalParamId(inId))
    {
        const uint32_t param_idx = inId & ~kInternalParamFlag;
        if (param_idx < mInternalParamDescriptors.size())
            return mInternalParamDescriptors[param_idx];
        if (CLog::IsEnabled("internal", CLog::kError))
            CLog::Log("internal", CLog::kError, SourceBaseName(__FILE__), ":", __LINE__,
                      " [ GetDescriptor ] out of range internal param idx ", "\n[LOG] ## param_idx = ", param_idx,
                      "\n[LOG] ## mInternalParamDescriptors.size() = ", mInternalParamDescriptors.size());
        return mDefaultDescriptor;
    }
    if (inId < mVstParamDescriptors.size())
        return mVstParamDescriptors[inId];
    if (CLog::IsEnabled("internal", CLog::kError))
        CLog::Log("internal", CLog::kError, SourceBaseName(__FILE__), ":", __LINE__,
                  " [ GetDescriptor ] out of range vst param id ", "\n[LOG] ## inId = ", inId,
                  "\n[LOG] ## mVstParamDescriptors.size() = ", mVstParamDescriptors.size());
    return mDefaultDescriptor;
}

// Gives write access to an entry. Unlike GetDescriptor it throws for an id out of range, so a
// caller never writes into the default descriptor.
ParamDescriptor& InstrumentParamDesc::GetDescriptorForQuarvinMandatoryParameter(uint32_t tableId)
{
    auto& list = IsInternalParamId(tableId) ? mInternalParamDescriptors : mVstParamDescriptors;
    const uint32_t index = tableId & ~kInternalParamFlag;
    if (index >= list.size())
        throw CException("GetDescriptorForQuarvinMandatoryParameter", kDescriptorsFile, __LINE__);
    return list[index];
}

// The result is a table id, so for an internal parameter it carries bit 31 and must be masked
// before it can index the list.
std::optional<uint32_t> InstrumentParamDesc::GetParamIndex(const std::string& name) const
{
    auto it = mNameToId.find(name);
    if (it == mNameToId.end())
        return std::nullopt;
    return it->second;
}

ItemList* InstrumentParamDesc::AddItemList()
{
    // The table owns the item list. Each one is allocated on its own, so the returned pointer
    // stays valid when the store grows.
    mItemListStore.push_back(std::make_unique<ItemList>());
    return mItemListStore.back().get();
}

// Takes ownership of the mapping. A name can be defined once; a second definition throws and
// leaves the first in place.
void InstrumentParamDesc::AddCustomMapping(const std::string& name,
                                           std::unique_ptr<MappingTools::IPotardMappingCustom> mapping)
{
    if (mCustomMappings.count(name) != 0)
        throw CException("Custom mapping '" + name + "' already defined", kDescriptorsFile, __LINE__);
    mCustomMappings.emplace(name, std::move(mapping));
}

// The table keeps ownership of the returned mapping; an unknown name gives null.
MappingTools::IPotardMappingCustom* InstrumentParamDesc::GetCustomMapping(const std::string& name) const
{
    auto it = mCustomMappings.find(name);
    return it == mCustomMappings.end() ? nullptr : it->second.get();
}

// Ties a controller number to a named parameter. An unknown name is ignored, so the parameter must
// have been added before this call. Calling again with the same number replaces the earlier
// parameter.
void InstrumentParamDesc::SetReservedParam(const std::string& name, int32_t controllerNumber)
{
    auto it = mNameToId.find(name);
    if (it == mNameToId.end())
        return;
    const uint32_t tableId = it->second;
    mReservedParamIds[controllerNumber] = tableId;
    if (!IsInternalParamId(tableId) && tableId < mVstParamDescriptors.size())
    {
        // A reserved VST parameter loses its host flags and can no longer be assigned to a MIDI
        // controller by the user. Internal parameters keep their flags.
        ParamDescriptor& descriptor = mVstParamDescriptors[tableId];
        descriptor.mVstFlags = 0;
        descriptor.SetFlag(kMidiAssignable, false);
    }
}

// The key is the pair of channel and controller number, so one controller can drive different
// parameters on different channels. A repeated pair takes the latest parameter, and an unknown
// name is ignored.
void InstrumentParamDesc::SetMidiControllerParam(const std::string& name, int32_t channel, int32_t controllerNumber)
{
    auto it = mNameToId.find(name);
    if (it != mNameToId.end())
        mMidiControllerParams[{channel, controllerNumber}] = it->second;
}

// Returns 0 when found and 1 when not, and leaves controllerNumber alone on a miss. The map is
// keyed by controller number, so this reverse lookup walks it; if several numbers name the same
// parameter, the first one met wins.
int32_t InstrumentParamDesc::GetReservedControllerNumber(uint32_t vstIndex, int32_t& controllerNumber) const
{
    for (const auto& [number, tableId] : mReservedParamIds)
    {
        if (tableId == vstIndex)
        {
            controllerNumber = number;
            return 0;
        }
    }
    CLog::Log("midi", CLog::kInfo,
              "BaseController::getMidiControllerAssignment : cannot found steinberg id for parameter", vstIndex);
    return 1;
}

// Links a table id and an engine id in both directions: the descriptor stores the engine id and
// the map leads back from it. If two parameters are bound to one engine id, both descriptors keep
// it, but the way back leads to the latest. False means the id was out of range and nothing
// changed.
bool InstrumentParamDesc::SetDescriptorPlugInsBinding(uint32_t inParamId, uint32_t engineParamId)
{
    const uint32_t param_index = inParamId & ~kInternalParamFlag;
    auto& list = IsInternalParamId(inParamId) ? mInternalParamDescriptors : mVstParamDescriptors;
    if (param_index >= list.size())
    {
        if (IsInternalParamId(inParamId))
            CLog::Log("parameters", CLog::kError, SourceBaseName(__FILE__), ":", __LINE__,
                      " [ SetDescriptorPlugInsBinding ] out of range internal param index ",
                      "\n[LOG] ## param_index = ", param_index);
        else
            CLog::Log("parameters", CLog::kError, SourceBaseName(__FILE__), ":", __LINE__,
                      " [ SetDescriptorPlugInsBinding ] out of range vst param index ", "\n[LOG] ## inParamId = ",
                      inParamId);
        return false;
    }
    // The tables are shared by every instance of the process: a binding
    // another instance made already is read, not written again, while that
    // instance's audio thread reads it.
    if (list[param_index].mEngineParamId != engineParamId)
        list[param_index].mEngineParamId = engineParamId;
    // The same rule holds for the map: it is looked up first and written only when the entry is
    // new or differs.
    const auto found = mEngineIdToParamId.find(engineParamId);
    if (found == mEngineIdToParamId.end())
        mEngineIdToParamId.emplace(engineParamId, inParamId);
    else if (found->second != inParamId)
        found->second = inParamId;
    return true;
}

// Remembers which engine tables and processor the bindings were made for, so that IsBoundTo can
// tell whether they still hold. Call it once the bindings are complete. The engine tables are held
// weakly and are not kept alive by this.
void InstrumentParamDesc::NoteBoundTo(const std::shared_ptr<const void>& engineTables, int32_t processorId)
{
    std::lock_guard<std::mutex> guard(mBindingLock);
    mBoundEngineTables = engineTables;
    mBoundProcessorId = processorId;
    // The count reveals later additions: bound with 10 VST and 4 internal descriptors it is 14,
    // and one more descriptor makes IsBoundTo return false, because the newcomer has no binding
    // yet.
    mBoundDescriptorCount = mVstParamDescriptors.size() + mInternalParamDescriptors.size();
}

// True only if the same engine tables, the same processor and an unchanged number of descriptors
// are seen again. When neither owner_before test holds, both pointers share one owner. Null engine
// tables are never bound.
bool InstrumentParamDesc::IsBoundTo(const std::shared_ptr<const void>& engineTables, int32_t processorId) const
{
    std::lock_guard<std::mutex> guard(mBindingLock);
    // An expired or other owner is other tables, even at the same address.
    return engineTables != nullptr && processorId == mBoundProcessorId &&
           mBoundDescriptorCount == mVstParamDescriptors.size() + mInternalParamDescriptors.size() &&
           !mBoundEngineTables.expired() && !mBoundEngineTables.owner_before(engineTables) &&
           !engineTables.owner_before(mBoundEngineTables);
}

// Takes a table id. The flag is written only when it differs, for the same reason as the engine id
// in SetDescriptorPlugInsBinding. The result says whether the id was in range, not whether the
// flag changed.
bool InstrumentParamDesc::SetShouldBeSentToEngine(uint32_t inParamId, bool value)
{
    const uint32_t param_index = inParamId & ~kInternalParamFlag;
    auto& list = IsInternalParamId(inParamId) ? mInternalParamDescriptors : mVstParamDescriptors;
    if (param_index >= list.size())
    {
        if (IsInternalParamId(inParamId))
            CLog::Log("parameters", CLog::kError, SourceBaseName(__FILE__), ":", __LINE__,
                      " [ SetShouldBeSentToEngine ] out of range internal param index ",
                      "\n[LOG] ## param_index = ", param_index);
        else
            CLog::Log("parameters", CLog::kError, SourceBaseName(__FILE__), ":", __LINE__,
                      " [ SetShouldBeSentToEngine ] out of range vst param index ", "\n[LOG] ## inParamId = ",
                      inParamId);
        return false;
    }
    if (list[param_index].mTransmittedToProcessor != value)
        list[param_index].mTransmittedToProcessor = value;
    return true;
}

// Recognizes the built-in parameters by position alone, so their place in the lists must be kept.
// Internal ones are the last kNbBuiltInInternalParams entries of their list. For VST ones the
// block ends where the MIDI helpers begin, or at the end of the list when there are none.
bool InstrumentParamDesc::IsQuarvinMandatoryParameter(uint32_t tableId) const
{
    const uint64_t index = tableId & ~kInternalParamFlag;
    if (IsInternalParamId(tableId))
    {
        const uint64_t count = mInternalParamDescriptors.size();
        // The count is compared first because the subtraction is unsigned: a list shorter than the
        // block would wrap to a huge number.
        return count >= kNbBuiltInInternalParams && index >= count - kNbBuiltInInternalParams;
    }
    const uint64_t n = mFirstMIDIHelper != kUnsetIndex ? mFirstMIDIHelper : mVstParamDescriptors.size();
    // If n were 90 and the reserved count 8, indexes from 82 on would pass.
    return n >= kNbReservedVstParams && index >= n - kNbReservedVstParams;
}

void InstrumentParamDesc::ClearMidiAssignable(std::vector<ParamDescriptor>& descriptors)
{
    // Written once: the tables are shared by every instance of the process.
    for (auto& descriptor : descriptors)
        if (descriptor.HasFlag(kMidiAssignable))
            descriptor.SetFlag(kMidiAssignable, false);
}

// ---------------------------------------------------------------------------
// InstrumentParamDescArray

bool InstrumentParamDescArray::Resize(size_t count)
{
    // A request above the fixed maximum is refused as a whole and no table is made.
    if (count > kMaxTables)
    {
        CLog::Log("description", CLog::kError, "too many instrument descriptions: ", count, " (max ", kMaxTables, ")");
        return false;
    }
    // Audio threads of other instances read the tables meanwhile: a table
    // is made before the count that shows it, and none ever moves. Loaders
    // of two files may grow the array at once: one at a time.
    const std::lock_guard<std::mutex> lock(mResizeMutex);
    // The array only grows: a count at or below the present one makes nothing and still returns
    // true.
    size_t made = mCount.load();
    for (; made < count; ++made)
        mTables[made] = std::make_unique<InstrumentParamDesc>();
    if (made > mCount.load())
        mCount.store(made);
    return true;
}

// ---------------------------------------------------------------------------
// InstrumentParamDescProxy

InstrumentParamDescProxy::InstrumentParamDescProxy(uint32_t nbSlots) : mSlotToDescriptorsIndex(nbSlots, -1)
{
    // Slot 0 maps to table 0 from the start, while the other slots begin at -1, which means empty.
    // If the process has no table yet, table 0 is made here, so slot 0 can be looked up before any
    // instrument is read.
    SetInstrumentIndexForSlot(0, 0);
    InstrumentParamDescArray* array = InstrumentParamDescArray::GetInstance();
    if (array->GetNbInstrumentParamDesc() == 0)
        array->Resize(1);
}

// The table index is stored without a check against the array. The lookups test it each time, so a
// slot may be mapped before its table exists, and a negative index empties the slot.
bool InstrumentParamDescProxy::SetInstrumentIndexForSlot(uint32_t inSlotId, int32_t tableIndex)
{
    if (inSlotId >= mSlotToDescriptorsIndex.size())
    {
        CLog::Log("internal", CLog::kError, SourceBaseName(__FILE__), ":", __LINE__,
                  " [ SetInstrumentIndexForSlot ] out of range slot id ", "\n[LOG] ## inSlotId = ", inSlotId,
                  "\n[LOG] ## mSlotToDescriptorsIndex.size() = ", mSlotToDescriptorsIndex.size());
        return false;
    }
    mSlotToDescriptorsIndex[inSlotId] = tableIndex;
    return true;
}

// An empty slot and a slot out of range both give -1.
int32_t InstrumentParamDescProxy::GetSlotDescriptorsIndex(uint32_t slot) const
{
    return slot < mSlotToDescriptorsIndex.size() ? mSlotToDescriptorsIndex[slot] : -1;
}

// Strict lookup for callers that cannot go on without a table: it logs and throws
// std::out_of_range both for an unknown slot and for an empty one. The reference stays valid when
// the array grows, because tables do not move.
InstrumentParamDesc& InstrumentParamDescProxy::GetInstrumentParamDesc(uint32_t inSlotId) const
{
    if (inSlotId >= mSlotToDescriptorsIndex.size())
    {
        CLog::Log("parameters", CLog::kError, SourceBaseName(__FILE__), ":", __LINE__,
                  " [ GetInstrumentParamDesc ] out of range slot id ", "\n[LOG] ## inSlotId = ", inSlotId,
                  "\n[LOG] ## mSlotToDescriptorsIndex.size() = ", mSlotToDescriptorsIndex.size());
        throw std::out_of_range("out of range slot id");
    }
    const int32_t index = mSlotToDescriptorsIndex[inSlotId];
    InstrumentParamDescArray* array = InstrumentParamDescArray::GetInstance();
    // A mapped index that names no table counts as an empty slot too.
    if (index < 0 || static_cast<size_t>(index) >= array->GetNbInstrumentParamDesc())
    {
        CLog::Log("parameters", CLog::kError, SourceBaseName(__FILE__), ":", __LINE__,
                  " [ GetInstrumentParamDesc ] slot ", inSlotId, " is not mapped to an InstrumentParamDesc");
        throw std::out_of_range("empty slot");
    }
    return (*array)[static_cast<size_t>(index)];
}

// Same tests as GetInstrumentParamDesc, but quiet: null instead of a log entry and an exception.
// It serves the queries for which an empty slot is an ordinary answer.
InstrumentParamDesc* InstrumentParamDescProxy::FindTable(uint32_t slot) const
{
    if (slot >= mSlotToDescriptorsIndex.size())
        return nullptr;
    const int32_t index = mSlotToDescriptorsIndex[slot];
    InstrumentParamDescArray* array = InstrumentParamDescArray::GetInstance();
    if (index < 0 || static_cast<size_t>(index) >= array->GetNbInstrumentParamDesc())
        return nullptr;
    return &(*array)[static_cast<size_t>(index)];
}

// Checks only that the slot number exists, not that the slot has a table or that the index lies
// within it. outSlotId is written even when the result is false.
bool InstrumentParamDescProxy::GetSlotIdFromParamId(uint32_t globalId, uint32_t& outSlotId) const
{
    outSlotId = GetSlotFromParamId(globalId);
    if (outSlotId < mSlotToDescriptorsIndex.size())
        return true;
    CLog::Log("internal", CLog::kError, SourceBaseName(__FILE__), ":", __LINE__,
              " [ GetSlotIdFromParamId ] out of range slot id ", "\n[LOG] ## outSlotId = ", outSlotId,
              "\n[LOG] ## mSlotToDescriptorsIndex.size() = ", mSlotToDescriptorsIndex.size());
    return false;
}

// An empty slot counts as having no parameters, so loops over it simply do not run.
uint32_t InstrumentParamDescProxy::GetNbVstParams(uint32_t slot) const
{
    const InstrumentParamDesc* table = FindTable(slot);
    return table ? table->GetNbVstParams() : 0;
}

uint32_t InstrumentParamDescProxy::GetNbInternalParams(uint32_t slot) const
{
    const InstrumentParamDesc* table = FindTable(slot);
    return table ? table->GetNbInternalParams() : 0;
}

// Pairs the descriptors with their global ids. Both ends are half-open: 20 parameters in slot 1
// have ids from 1000000 up to, but not including, 1000020. An empty slot throws, unlike the count
// queries. The pointers are valid until the list grows.
ParamDescRange InstrumentParamDescProxy::GetVstParamRange(uint32_t slot) const
{
    const InstrumentParamDesc& table = GetInstrumentParamDesc(slot);
    ParamDescRange range;
    range.mBegin = table.mVstParamDescriptors.data();
    range.mEnd = range.mBegin + table.mVstParamDescriptors.size();
    range.mFirstId = slot * kParamIdsPerSlot;
    range.mEndId = range.mFirstId + static_cast<uint32_t>(table.mVstParamDescriptors.size());
    return range;
}

ParamDescRange InstrumentParamDescProxy::GetInternalParamRange(uint32_t slot) const
{
    const InstrumentParamDesc& table = GetInstrumentParamDesc(slot);
    ParamDescRange range;
    range.mBegin = table.mInternalParamDescriptors.data();
    range.mEnd = range.mBegin + table.mInternalParamDescriptors.size();
    // The slot part stays far below bit 31, so setting the flag does not disturb it: slot 2 starts
    // at 0x80000000 + 2000000.
    range.mFirstId = (slot * kParamIdsPerSlot) | kInternalParamFlag;
    range.mEndId = range.mFirstId + static_cast<uint32_t>(table.mInternalParamDescriptors.size());
    return range;
}

// An empty slot gives the proxy's default descriptor, and an id out of range gives the table's, so
// neither case throws.
const ParamDescriptor& InstrumentParamDescProxy::GetDescriptor(uint32_t slot, uint32_t tableId) const
{
    const InstrumentParamDesc* table = FindTable(slot);
    return table ? table->GetDescriptor(tableId) : mDefaultDescriptor;
}

const ParamDescriptor& InstrumentParamDescProxy::GetDescriptor(uint32_t globalId) const
{
    const uint32_t slot = GetSlotFromParamId(globalId);
    // Only the slot part is subtracted and bit 31 stays: 0x80000000 + 1000007 is slot 1 and table
    // id 0x80000007, which selects the internal list.
    const uint32_t tableId = globalId - slot * kParamIdsPerSlot;
    return GetDescriptor(slot, tableId);
}

// Takes a plain index without bit 31; the flag is passed separately. A slot without a table counts
// as out of range, and the exception of the strict lookup ends here.
bool InstrumentParamDescProxy::IsParamIndexOutOfRange(uint32_t inSlotId, uint32_t inSlotParamIdx, bool internal) const
{
    const InstrumentParamDesc* table = nullptr;
    try
    {
        table = &GetInstrumentParamDesc(inSlotId);
    }
    catch (const std::out_of_range&)
    {
        return true;
    }
    const size_t count = internal ? table->mInternalParamDescriptors.size() : table->mVstParamDescriptors.size();
    if (inSlotParamIdx < count)
        return false;
    CLog::Log("parameters", CLog::kError, "InstrumentParamDescProxy: out of range ", internal ? "internal" : "vst",
              " param index ", "\n[LOG] ## inSlotParamIdx = ", inSlotParamIdx, "\n[LOG] ## inSlotId = ", inSlotId);
    return true;
}

// Builds a global id only for a parameter that exists. On failure the output becomes
// kInvalidParamId instead of keeping an old value.
bool InstrumentParamDescProxy::GetParamIdFromIndex(uint32_t slot, uint32_t index, bool internal,
                                                   uint32_t& outGlobalId) const
{
    if (IsParamIndexOutOfRange(slot, index, internal))
    {
        outGlobalId = kInvalidParamId;
        return false;
    }
    outGlobalId = MakeParamId(slot, index, internal);
    return true;
}

// Resolves a global id to its entry in the shared table, or null when the slot is empty or the
// index is past the end. The setters below rely on that null to ignore unknown ids.
ParamDescriptor* InstrumentParamDescProxy::FindMutableDescriptor(uint32_t globalId)
{
    const uint32_t slot = GetSlotFromParamId(globalId);
    InstrumentParamDesc* table = FindTable(slot);
    if (!table)
        return nullptr;
    const uint32_t index = GetIndexFromParamId(globalId);
    auto& list = IsInternalParamId(globalId) ? table->mInternalParamDescriptors : table->mVstParamDescriptors;
    return index < list.size() ? &list[index] : nullptr;
}

// The mapping belongs to the table, not to the slot: if two slots map the same table, both get it.
void InstrumentParamDescProxy::SetParamMapping(uint32_t globalId, const MappingTools::PotardMappingVariant& mapping)
{
    if (ParamDescriptor* descriptor = FindMutableDescriptor(globalId))
        descriptor->mMapping = mapping;
}

void InstrumentParamDescProxy::SetParamUnit(uint32_t globalId, const std::string& unit)
{
    if (ParamDescriptor* descriptor = FindMutableDescriptor(globalId))
        descriptor->mUnit = unit;
}

void InstrumentParamDescProxy::SetLinkedParamId(uint32_t globalId, int32_t linkedGlobalId)
{
    // The link is stored as a global id, slot part included, though the descriptor itself sits in
    // a table that does not know its slot.
    if (ParamDescriptor* descriptor = FindMutableDescriptor(globalId))
        descriptor->mLinkedParamId = linkedGlobalId;
}

// Finds the table id for a name; the output is left alone when the slot is empty or the name
// unknown.
bool InstrumentParamDescProxy::FindParamIndex(uint32_t slot, const std::string& name, uint32_t& outTableId) const
{
    const InstrumentParamDesc* table = FindTable(slot);
    if (!table)
        return false;
    auto found = table->GetParamIndex(name);
    if (!found)
        return false;
    outTableId = *found;
    return true;
}

std::optional<uint32_t> InstrumentParamDescProxy::GetParamIndex(uint32_t slot, const std::string& name) const
{
    uint32_t tableId = 0;
    if (FindParamIndex(slot, name, tableId))
        return tableId;
    return std::nullopt;
}

bool InstrumentParamDescProxy::FindParamId(uint32_t slot, const std::string& name, uint32_t& outGlobalId) const
{
    uint32_t tableId = 0;
    if (!FindParamIndex(slot, name, tableId))
        return false;
    // Adding works for internal ids too, since the slot part never reaches bit 31: table id
    // 0x80000005 in slot 2 becomes 0x80000005 + 2000000.
    outGlobalId = tableId + slot * kParamIdsPerSlot;
    return true;
}

std::optional<uint32_t> InstrumentParamDescProxy::GetParamId(uint32_t slot, const std::string& name) const
{
    uint32_t id = 0;
    if (FindParamId(slot, name, id))
        return id;
    return std::nullopt;
}

// Accepts a name with a slot prefix: "_Slot2_Volume" looks up "Volume" in slot 2. A name without
// the prefix is looked up in slot 0. A malformed prefix, as in "_SlotA", is no error either: the
// whole text is then searched as a name in slot 0.
bool InstrumentParamDescProxy::GetParamIdFromName(const std::string& name, uint32_t& outGlobalId) const
{
    static const std::string kPrefix = "_Slot";
    uint32_t slot = 0;
    std::string paramName = name;
    if (name.compare(0, kPrefix.size(), kPrefix) == 0)
    {
        const std::string rest = name.substr(kPrefix.size());
        // The name can come from outside (the command console): a number
        // that does not fit is no number, not an exception.
        try
        {
            size_t used = 0;
            const unsigned long number = std::stoul(rest, &used, 10);
            // unsigned long can be wider than 32 bits, so the number is checked before the cast;
            // otherwise 4294967296 would become slot 0. A number that fits but names no slot fails
            // in the lookup below.
            if (used < rest.size() && rest[used] == '_' && number <= 0xFFFFFFFFul)
            {
                slot = static_cast<uint32_t>(number);
                paramName = rest.substr(used + 1);
            }
        }
        catch (const std::logic_error&)
        {
        }
    }
    uint32_t tableId = 0;
    if (!FindParamIndex(slot, paramName, tableId))
        return false;
    outGlobalId = tableId + slot * kParamIdsPerSlot;
    return true;
}

// Goes back from an engine id to a global id through the map that SetDescriptorPlugInsBinding
// fills. An unknown engine id or an empty slot leaves the output alone.
bool InstrumentParamDescProxy::GetParamIdFromEngineId(uint32_t slot, uint32_t engineParamId,
                                                      uint32_t& outGlobalId) const
{
    const InstrumentParamDesc* table = FindTable(slot);
    if (!table)
        return false;
    auto it = table->mEngineIdToParamId.find(engineParamId);
    if (it == table->mEngineIdToParamId.end())
        return false;
    const uint32_t tableId = it->second;
    const bool internal = IsInternalParamId(tableId);
    const uint32_t globalId = tableId + slot * kParamIdsPerSlot;
    // The index is checked against the list before the id is handed out; an entry past the end
    // gives kInvalidParamId and false.
    const bool outOfRange = IsParamIndexOutOfRange(slot, tableId & ~kInternalParamFlag, internal);
    outGlobalId = outOfRange ? kInvalidParamId : globalId;
    return !outOfRange;
}

// The counterpart of GetReservedControllerNumber, with the same 0 for found and 1 for not found.
// It yields a table id, so the caller still has to add the slot part to get a global id. An empty
// slot returns 1 without logging.
int32_t InstrumentParamDescProxy::GetReservedParamId(uint32_t slot, int32_t controllerNumber,
                                                     uint32_t& outTableId) const
{
    const InstrumentParamDesc* table = FindTable(slot);
    if (!table)
        return 1;
    auto it = table->mReservedParamIds.find(controllerNumber);
    if (it != table->mReservedParamIds.end())
    {
        outTableId = it->second;
        return 0;
    }
    CLog::Log("midi", CLog::kInfo,
              "BaseController::getMidiControllerAssignment : VST reserved not defined in parameter for steinberg id",
              controllerNumber);
    return 1;
}

// Looks up the exact pair of channel and controller number, with no fallback to other channels. It
// too yields a table id and returns 0 when found, but a miss is not logged.
int32_t InstrumentParamDescProxy::FindMidiControllerParam(uint32_t slot, int32_t channel, int32_t controllerNumber,
                                                          uint32_t& outTableId) const
{
    const InstrumentParamDesc* table = FindTable(slot);
    if (!table)
        return 1;
    auto it = table->mMidiControllerParams.find({channel, controllerNumber});
    if (it == table->mMidiControllerParams.end())
        return 1;
    outTableId = it->second;
    return 0;
}

// An empty slot answers kUnsetIndex without complaint. In a slot that has a table the index is
// expected to be set, which the assertion checks.
uint32_t InstrumentParamDescProxy::GetFirstMIDICCHelperVstIndex(uint32_t slot) const
{
    const InstrumentParamDesc* table = FindTable(slot);
    if (!table)
        return kUnsetIndex;
    const uint32_t mFirstMIDIHelper = table->mFirstMIDIHelper;
    LOG_ASSERT("internal", mFirstMIDIHelper != static_cast<uint32_t>(~0),
               SourceBaseName(__FILE__) << ":" << __LINE__
                                        << " [ GetFirstMIDICCHelperVstIndex ] First midi helper index is not initialized ");
    return mFirstMIDIHelper;
}

} // namespace Quarvin::WrapperLib
