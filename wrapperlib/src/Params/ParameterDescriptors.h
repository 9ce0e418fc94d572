#pragma once

#include "CSingleton.h"
#include "Params/ParamValue.h"
#include "math/mapping/PotardMapping.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Quarvin::WrapperLib
{

// Bits of ParamDescriptor::mFlags.
enum ParamDescriptorFlag : uint64_t
{
    kSavedInState = 1ull << 0,
    kSavedInPreset = 1ull << 1,
    kSavedInPrefFile = 1ull << 2,
    kNotSetModified = 1ull << 3,
    kIgnoreOnLoad = 1ull << 4,
    kFileIndexer = 1ull << 5,
    kAudioSampleObject = 1ull << 6,
    kAudioSamplePath = 1ull << 7,
    kResetOnLoad = 1ull << 8,
    kVariableSize = 1ull << 9,
    kOptimizeSave = 1ull << 10,
    kOptimizeLoad = 1ull << 11,
    kHideOnMono = 1ull << 12,
    kHistoryIgnoreFromUI = 1ull << 13,
    kHistoryIgnoreFromProcessor = 1ull << 14,
    kSavedInPresetIfUserChangeMacro = 1ull << 15,
    kMidiAssignable = 1ull << 16,
    kRealTimeMidi = 1ull << 17,
};
inline constexpr uint64_t kDefaultDescriptorFlags = kSavedInState | kSavedInPreset | kMidiAssignable;
inline constexpr uint64_t kDescriptorFlagMask = (1ull << 18) - 1;

// Bits of ParamDescriptor::mMappingFlags (macro mapping roles).
enum ParamMappingFlag : uint64_t
{
    kMappable = 1ull << 0,
    kMapAssignable = 1ull << 1,
    kMappingParam = 1ull << 2,
    kMappingAmountParam = 1ull << 3,
    kMappingAmountEnvParam = 1ull << 4,
    kMappingBaseValueParam = 1ull << 5,
    kMappingTotalValueParam = 1ull << 6,
    kMappingMinValueParam = 1ull << 7,
    kMappingMaxValueParam = 1ull << 8,
    kMacroNameParam = 1ull << 9,
};
inline constexpr uint64_t kMappingRoleMask = (1ull << 10) - 1;

// VST3 parameter-info flags, as handed to the host.
enum VstParamFlag : uint32_t
{
    kVstCanAutomate = 1u << 0,
    kVstIsReadOnly = 1u << 1,
    kVstIsList = 1u << 3,
    kVstIsHidden = 1u << 4,
    kVstIsProgramChange = 1u << 15,
    kVstIsBypass = 1u << 16,
};

inline constexpr uint32_t kNbMidiCCHelpers = 16 * 130;
inline constexpr uint32_t kNbReservedVstParams = 81;
inline constexpr uint32_t kNbBuiltInInternalParams = 56;
inline constexpr uint32_t kUnsetIndex = 0xFFFFFFFFu;

// The discrete values of a list parameter.
struct ItemList
{
    std::vector<std::string> mItems;
    std::vector<int32_t> mProcessorValues;
    bool mAutomaticValues = true;

    // Appends the other list; both must carry automatic values.
    void Append(const ItemList& other);
};

struct InstrumentVersion
{
    int32_t mMajor = 0;
    int32_t mMinor = 0;
    int32_t mBugfix = 0;

    // "major.minor.bugfix", each the leading integer of its part; missing parts are 0.
    static InstrumentVersion FromString(const std::string& text);
    bool operator<(const InstrumentVersion& other) const
    {
        if (mMajor != other.mMajor)
            return mMajor < other.mMajor;
        if (mMinor != other.mMinor)
            return mMinor < other.mMinor;
        return mBugfix < other.mBugfix;
    }
    bool operator==(const InstrumentVersion& other) const = default;
};

struct VersionedMapping
{
    InstrumentVersion mVersion;
    ItemList* mItemList = nullptr;
    MappingTools::PotardMappingVariant mMapping;
};

// The fixed description of one parameter.
struct ParamDescriptor
{
    std::string mMidiPrefixName;
    uint64_t mMappingFlags = 0;
    std::string mMappingParamName;
    uint32_t mNbMapping = 1;
    int32_t mMappedSlot = -1;
    int32_t mMappingIndex = -1;
    std::string mMappableParamName;
    int32_t mLinkedParamId = -1;
    bool mIsList = false;
    float mRpnScaleFactor = 1.f;
    ItemList* mItemList = nullptr;
    std::vector<VersionedMapping> mVersionedMappings;
    ParamValue mDefaultValue{0.5f};
    bool mResetable = false;
    float mResetValueNorm = 0.5f;
    uint32_t mVstFlags = kVstCanAutomate;
    std::string mName;
    // Another name presets and hardware profiles may know the parameter by.
    std::string mSecondName;
    // The part (1, 2) a main-slot parameter belongs to; 0 for none.
    int32_t mPartNumber = 0;
    std::string mDisplayName;
    std::string mUnit;
    std::string mTextDescription;
    MappingTools::PotardMappingVariant mMapping;
    int32_t mSingleId = -1;
    int32_t mVstUnitId = 0;
    uint64_t mFlags = kDefaultDescriptorFlags;
    bool mEngineListener = false;
    bool mCanLoseMessageFromProcessor = false;
    bool mIsStream = false;
    int32_t mStreamId = 0;
    uint32_t mProcessorId = kUnsetIndex;
    std::string mProcessorParamName;
    uint32_t mEngineParamId = kUnsetIndex;
    bool mTransmittedToProcessor = true;
    // An internal parameter of the main slot that the host lists as well.
    bool mHostVisible = false;
    // The text the engine writes for the parameter's value on request
    // ("TOOLTIP_UPDATE"/"TOOLTIP_TEXT" of its slot); -1 for none.
    int32_t mEngineTextIndex = -1;

    bool HasFlag(uint64_t flag) const { return (mFlags & flag) != 0; }
    void SetFlag(uint64_t flag, bool on) { mFlags = on ? (mFlags | flag) : (mFlags & ~flag); }
    bool HasMappingRole() const { return (mMappingFlags & kMappingRoleMask) != 0; }
    // The item texts, empty without a list.
    const std::vector<std::string>& GetItems() const;
};

// The descriptor table of one instrument description.
class InstrumentParamDesc
{
public:
    InstrumentParamDesc() = default;
    InstrumentParamDesc(const InstrumentParamDesc&) = delete;
    InstrumentParamDesc& operator=(const InstrumentParamDesc&) = delete;

    void Reserve(size_t nbVst, size_t nbInternal);
    uint32_t AddVstParamDescriptor(const ParamDescriptor& descriptor);
    uint32_t AddVstParamDescriptor(ParamDescriptor&& descriptor);
    uint32_t AddInternalParamDescriptor(const ParamDescriptor& descriptor);
    uint32_t AddInternalParamDescriptor(ParamDescriptor&& descriptor);

    uint32_t GetNbVstParams() const { return static_cast<uint32_t>(mVstParamDescriptors.size()); }
    uint32_t GetNbInternalParams() const { return static_cast<uint32_t>(mInternalParamDescriptors.size()); }

    // Never throws: an id out of range logs and gives the default descriptor.
    const ParamDescriptor& GetDescriptor(uint32_t tableId) const;
    ParamDescriptor& GetDescriptorForQuarvinMandatoryParameter(uint32_t tableId);
    std::optional<uint32_t> GetParamIndex(const std::string& name) const;

    ItemList* AddItemList();
    void AddCustomMapping(const std::string& name, std::unique_ptr<MappingTools::IPotardMappingCustom> mapping);
    MappingTools::IPotardMappingCustom* GetCustomMapping(const std::string& name) const;

    void SetFirstMIDICCHelper() { mFirstMIDIHelper = GetNbVstParams(); }
    uint32_t GetFirstMIDICCHelper() const { return mFirstMIDIHelper; }
    void SetReservedParam(const std::string& name, int32_t controllerNumber);
    void SetMidiControllerParam(const std::string& name, int32_t channel, int32_t controllerNumber);
    int32_t GetReservedControllerNumber(uint32_t vstIndex, int32_t& controllerNumber) const;

    bool SetDescriptorPlugInsBinding(uint32_t tableId, uint32_t engineParamId);
    bool SetShouldBeSentToEngine(uint32_t tableId, bool value);
    bool IsQuarvinMandatoryParameter(uint32_t tableId) const;
    void AddStreamParamId(uint32_t tableId) { mStreamParamIds.insert(tableId); }
    static void ClearMidiAssignable(std::vector<ParamDescriptor>& descriptors);
    // Unique in the process: a later table may take a freed table's address.
    uint64_t GetSerial() const noexcept { return mSerial; }
    // The engine parameter tables (and processor) whose names every
    // descriptor of this table was last bound to without a failure: binding
    // the table again to the same tables finds each engine id in place.
    void NoteBoundTo(const std::shared_ptr<const void>& engineTables, int32_t processorId);
    bool IsBoundTo(const std::shared_ptr<const void>& engineTables, int32_t processorId) const;

    void SetContentsVersion(uint8_t major, uint8_t minor, uint8_t bugfix)
    {
        mContentsVersionMajor = major;
        mContentsVersionMinor = minor;
        mContentsVersionBugfix = bugfix;
    }
    void SetInstrumentVersionGenerated(const std::string& text) { mInstrumentVersionGenerated = text; }
    const std::string& GetInstrumentVersionGenerated() const { return mInstrumentVersionGenerated; }

    const std::vector<std::pair<uint32_t, ParamDescriptor*>>& GetMappingRoleParams() const { return mMappingRoleParams; }
    const std::vector<std::pair<uint32_t, ParamDescriptor*>>& GetPrefFileParams() const { return mPrefFileParams; }
    const std::vector<ParamDescriptor*>& GetVersionedMappingParams() const { return mVersionedMappingParams; }
    const std::set<uint32_t>& GetStreamParamIds() const { return mStreamParamIds; }

    std::vector<ParamDescriptor> mVstParamDescriptors;
    std::map<int32_t, uint32_t> mReservedParamIds;
    std::map<std::pair<int32_t, int32_t>, uint32_t> mMidiControllerParams;
    std::vector<ParamDescriptor> mInternalParamDescriptors;
    std::vector<std::pair<uint32_t, ParamDescriptor*>> mMappingRoleParams;
    std::vector<std::pair<uint32_t, ParamDescriptor*>> mPrefFileParams;
    std::vector<ParamDescriptor*> mVersionedMappingParams;
    std::set<uint32_t> mStreamParamIds;
    std::vector<std::unique_ptr<ItemList>> mItemListStore;
    std::unordered_map<std::string, std::unique_ptr<MappingTools::IPotardMappingCustom>> mCustomMappings;
    std::string mInstrumentVersionGenerated;
    ParamDescriptor mDefaultDescriptor;
    uint32_t mFirstMIDIHelper = kUnsetIndex;
    uint8_t mContentsVersionMajor = 0;
    uint8_t mContentsVersionMinor = 0;
    uint8_t mContentsVersionBugfix = 0;
    std::unordered_map<std::string, uint32_t> mNameToId;
    std::map<uint32_t, uint32_t> mEngineIdToParamId;

private:
    template <class D>
    uint32_t Add(std::vector<ParamDescriptor>& list, uint32_t tableId, D&& descriptor);

    static uint64_t NextSerial() noexcept
    {
        static std::atomic<uint64_t> next{1};
        return next.fetch_add(1, std::memory_order_relaxed);
    }
    const uint64_t mSerial = NextSerial();
    mutable std::mutex mBindingLock;
    std::weak_ptr<const void> mBoundEngineTables;
    int32_t mBoundProcessorId = -1;
    size_t mBoundDescriptorCount = 0;
};

// Every descriptor table of the process, one per instrument description;
// tables are only ever added.
class InstrumentParamDescArray : public CSingleton<InstrumentParamDescArray>
{
public:
    InstrumentParamDescArray() = default;
    ~InstrumentParamDescArray() override = default;

    // One table per description file a process reads.
    static constexpr size_t kMaxTables = 1024;
    // False (logged) beyond kMaxTables.
    bool Resize(size_t count);
    size_t GetNbInstrumentParamDesc() const { return mCount.load(); }
    InstrumentParamDesc& operator[](size_t index) { return *mTables[index]; }
    InstrumentParamDesc& At(size_t index)
    {
        if (index >= mCount.load())
            throw std::out_of_range("no such instrument description");
        return *mTables[index];
    }

private:
    std::array<std::unique_ptr<InstrumentParamDesc>, kMaxTables> mTables;
    std::atomic<size_t> mCount{0};
    std::mutex mResizeMutex;
};

// A slot's descriptors with their global ids.
struct ParamDescRange
{
    const ParamDescriptor* mBegin = nullptr;
    uint32_t mFirstId = 0;
    const ParamDescriptor* mEnd = nullptr;
    uint32_t mEndId = 0;
    size_t size() const { return static_cast<size_t>(mEnd - mBegin); }
    const ParamDescriptor* begin() const { return mBegin; }
    const ParamDescriptor* end() const { return mEnd; }
};

// The first descriptor of the range with that second name (an empty text
// finds the first without one); null when none.
const ParamDescriptor* FindBySecondName(const ParamDescRange& range, const std::string& secondName);

// One controller's view of the tables: slot to table, global id to
// descriptor, name or engine id to global id.
class InstrumentParamDescProxy
{
public:
    explicit InstrumentParamDescProxy(uint32_t nbSlots = kNbProcessorSlots);

    bool SetInstrumentIndexForSlot(uint32_t slot, int32_t tableIndex);
    int32_t GetSlotDescriptorsIndex(uint32_t slot) const;
    // Throws std::out_of_range for a slot out of range or without table.
    InstrumentParamDesc& GetInstrumentParamDesc(uint32_t slot) const;
    bool GetSlotIdFromParamId(uint32_t globalId, uint32_t& outSlot) const;
    uint32_t GetNbSlots() const { return static_cast<uint32_t>(mSlotToDescriptorsIndex.size()); }

    uint32_t GetNbVstParams(uint32_t slot) const;
    uint32_t GetNbInternalParams(uint32_t slot) const;
    ParamDescRange GetVstParamRange(uint32_t slot) const;
    ParamDescRange GetInternalParamRange(uint32_t slot) const;

    const ParamDescriptor& GetDescriptor(uint32_t slot, uint32_t tableId) const;
    const ParamDescriptor& GetDescriptor(uint32_t globalId) const;
    bool IsParamIndexOutOfRange(uint32_t slot, uint32_t index, bool internal) const;
    bool GetParamIdFromIndex(uint32_t slot, uint32_t index, bool internal, uint32_t& outGlobalId) const;
    void SetParamMapping(uint32_t globalId, const MappingTools::PotardMappingVariant& mapping);
    void SetParamUnit(uint32_t globalId, const std::string& unit);
    void SetLinkedParamId(uint32_t globalId, int32_t linkedGlobalId);

    bool FindParamIndex(uint32_t slot, const std::string& name, uint32_t& outTableId) const;
    std::optional<uint32_t> GetParamIndex(uint32_t slot, const std::string& name) const;
    bool FindParamId(uint32_t slot, const std::string& name, uint32_t& outGlobalId) const;
    std::optional<uint32_t> GetParamId(uint32_t slot, const std::string& name) const;
    bool GetParamIdFromName(const std::string& name, uint32_t& outGlobalId) const;
    bool GetParamIdFromEngineId(uint32_t slot, uint32_t engineParamId, uint32_t& outGlobalId) const;

    int32_t GetReservedParamId(uint32_t slot, int32_t controllerNumber, uint32_t& outTableId) const;
    int32_t FindMidiControllerParam(uint32_t slot, int32_t channel, int32_t controllerNumber, uint32_t& outTableId) const;
    uint32_t GetFirstMIDICCHelperVstIndex(uint32_t slot) const;
    static bool IsMidiCCHelperIndex(uint32_t firstHelperIndex, uint32_t index)
    {
        return firstHelperIndex <= index && static_cast<uint64_t>(index) < static_cast<uint64_t>(firstHelperIndex) + kNbMidiCCHelpers;
    }
    // The slot's table, null when the slot has none.
    InstrumentParamDesc* FindTable(uint32_t slot) const;

private:
    ParamDescriptor* FindMutableDescriptor(uint32_t globalId);

    std::vector<int32_t> mSlotToDescriptorsIndex;
    ParamDescriptor mDefaultDescriptor;
};

// Per-slot float values addressed by global id.
class SlotParamValues
{
public:
    explicit SlotParamValues(uint32_t nbSlots = kNbProcessorSlots) : mVst(nbSlots), mInternal(nbSlots) {}
    void Resize(uint32_t slot, size_t nbVst, size_t nbInternal)
    {
        mVst.at(slot).assign(nbVst, 0.f);
        mInternal.at(slot).assign(nbInternal, 0.f);
    }
    float GetValue(uint32_t globalId) const { return List(globalId).at(GetIndexFromParamId(globalId)); }
    void SetValue(uint32_t globalId, float value)
    {
        const_cast<std::vector<float>&>(List(globalId)).at(GetIndexFromParamId(globalId)) = value;
    }

private:
    const std::vector<float>& List(uint32_t globalId) const
    {
        const uint32_t slot = GetSlotFromParamId(globalId);
        return IsInternalParamId(globalId) ? mInternal.at(slot) : mVst.at(slot);
    }
    std::vector<std::vector<float>> mVst;
    std::vector<std::vector<float>> mInternal;
};

} // namespace Quarvin::WrapperLib
