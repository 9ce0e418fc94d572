#pragma once
// Records of the macro and mapping subsystem: what the mapping files say
// (families, destinations, conditions, default macros, per-instrument data)
// and what the manager builds per slot from the parameter descriptors
// (groups of mapping parameters, envelopes, mappable sources).

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Quarvin::WrapperLib
{

// Instrument ids index a table of 77 entries; 0 means no instrument.
inline constexpr int32_t kNbInstruments = 77;
inline constexpr int32_t kMaxEnvelopeSteps = 31;

// Slot of a family's destinations.
inline constexpr int32_t kFamilySlotCurrent = -1; // the slot of the rows
inline constexpr int32_t kFamilySlotAny = -2;     // destinations are full ids

// Page types of a family.
enum class MappingPageType : int32_t
{
    kSingle = 0,        // one page
    kPerInstrument = 1, // 77 pages
    kPerSlot = 2,       // one page per slot id
};

// Range and envelope texts of a destination; evaluated when a slot loads.
struct SDestinationRange
{
    std::string mMin;
    std::string mMax;
    std::string mEnvYMin;
    std::string mEnvXMid;
    std::string mEnvYMid;
    std::string mEnvYMax;
    std::vector<std::string> mSteps;
};

// One conditional replacement of a destination. Numbers at -1 are tests
// that are not given.
struct SDestinationCondition
{
    std::string mIf;
    float mValue = -1.f;
    float mGreaterThan = -1.f;
    float mLessThan = -1.f;
    float mDiscreteValue = -1.f;
    float mNotDiscreteValue = -1.f;
    bool mSampleActive = false;
    std::string mParam;
    std::string mDisplayName;
    std::string mAndIf;
    float mAndDiscreteValue = -1.f;
    float mAndNotDiscreteValue = -1.f;
    float mAndValue = -1.f;
    float mAndNotValue = -1.f;
    float mAndGreaterThan = -1.f;
    float mAndLessThan = -1.f;
    std::string mAnd2If;
    float mAnd2Value = -1.f;
    float mAnd2NotValue = -1.f;
    float mAnd2DiscreteValue = -1.f;
    float mAnd2NotDiscreteValue = -1.f;
    std::string mElseParam;
    std::string mElseDisplayName;
    SDestinationRange mRange;
};

// One "dest" of a family page or of a default macro.
struct SDestinationDefinition
{
    std::string mName;
    std::string mDisplayName;
    bool mSelectable = true;
    SDestinationRange mRange;
    std::vector<SDestinationCondition> mConditions;
    std::vector<std::pair<std::string, std::string>> mLayouts; // (layout name, parameter name)
};

// A destination after its conditions were tested.
struct SResolvedDestination
{
    std::string mName;
    SDestinationRange mRange;
};

struct SParamLink
{
    std::string mName;
    std::string mLinkedParam;
    float mLinkedValue = 0.f;
    float mLinkedIfValue = -1.f;
    std::string mLinkedParam2;
    float mLinkedValue2 = 1.f;
    float mLinkedIfValue2 = -1.f;
};

struct SParamNameSource
{
    std::string mName;
    std::string mDisplayParamName;
};

struct SConditionalDisplayName
{
    std::string mParam;
    std::string mDisplayName;
    std::string mCondParam;
    int32_t mCondDiscreteValue = -1;
};

struct SInstrumentMappingData
{
    std::vector<SParamLink> mLinks;
    std::vector<SParamNameSource> mNameSources;
    std::vector<SConditionalDisplayName> mDisplayNames;
    std::vector<std::string> mBipolarParamNames;
};

struct SDefaultMacro
{
    std::vector<SDestinationDefinition> mDestinations;
    std::string mDefaultName;
    std::string mNameParam;
    std::string mFile; // the mapping file it came from, for messages
};

// A mapping family: the destinations a group of mappings may take.
struct SMappingFamily
{
    SMappingFamily() = default;
    SMappingFamily(std::string name, MappingPageType type, int32_t slot, bool useInstrumentData,
                   std::vector<std::string> prefixes)
        : mName(std::move(name)), mType(type), mUseInstrumentData(useInstrumentData),
          mSlotPrefixes(std::move(prefixes)), mSlot(slot)
    {
        mSlotPrefixes.resize(3);
    }

    std::string mName;
    MappingPageType mType = MappingPageType::kSingle;
    std::vector<std::vector<SDestinationDefinition>> mPages;
    bool mUseInstrumentData = true;
    std::vector<std::string> mSlotPrefixes = std::vector<std::string>(3);
    int32_t mIndex = -1; // default macro index of a macro family
    int32_t mSlot = kFamilySlotCurrent;
};

// What the mapping files hold, read once.
struct MappingConfig
{
    // A deque: the sources point at their family.
    std::deque<SMappingFamily> mFamilies;
    std::array<std::vector<SDefaultMacro>, kNbInstruments> mInstrumentMacros;
    std::array<SInstrumentMappingData, kNbInstruments> mInstrumentData;

    // Asked for every mapping group whenever a mapped value changes, and
    // many names differ only in their last character: names are compared
    // only where their hashes agree. Families are only ever added, never
    // renamed or removed, so the hashes are redone when the count changes.
    const SMappingFamily* FindFamily(const std::string& name) const
    {
        size_t unused = kNoFamily;
        return FindFamily(name, unused);
    }
    // The same, trying first where the name was found before (`hint`, which
    // it sets): an index stays valid whatever config a copied group meets.
    const SMappingFamily* FindFamily(const std::string& name, size_t& hint) const
    {
        if (hint < mFamilies.size() && mFamilies[hint].mName == name)
            return &mFamilies[hint];
        if (mHashedFamilies != mFamilies.size())
        {
            mFamilyHashes.clear();
            for (const SMappingFamily& family : mFamilies)
                mFamilyHashes.push_back(std::hash<std::string>{}(family.mName));
            mHashedFamilies = mFamilies.size();
        }
        const size_t hash = std::hash<std::string>{}(name);
        for (size_t i = 0; i < mFamilyHashes.size(); ++i)
            if (mFamilyHashes[i] == hash && mFamilies[i].mName == name)
            {
                hint = i;
                return &mFamilies[i];
            }
        return nullptr;
    }
    static constexpr size_t kNoFamily = static_cast<size_t>(-1);
    // Hashes the families now: a config read by several threads is never
    // written by a lookup afterwards.
    void HashFamilies() const
    {
        size_t unused = kNoFamily;
        FindFamily(std::string(), unused);
    }

private:
    mutable std::vector<size_t> mFamilyHashes;
    mutable size_t mHashedFamilies = 0;
};

// The parameters of one mapping's amount envelope: the selector (its
// discrete index is the number of active segments), then x and y points.
struct SMappingEnvelope
{
    int32_t mSelectorId = -1;
    std::vector<int32_t> mXIds;
    std::vector<int32_t> mYIds;
    int32_t mFilled = 0;
    uint64_t mSteps = 0;

    bool IsFull() const { return static_cast<uint64_t>(mFilled) == 2 * mSteps + 1; }
};

// The parallel id lists of one group; index i belongs to mapping i.
struct SMappingGroup
{
    std::vector<int32_t> mMappingParamIds;
    std::vector<int32_t> mSourceIds;
    std::vector<int32_t> mAmountIds;
    std::vector<int32_t> mBaseValueIds;
    std::vector<int32_t> mTotalValueIds;
    std::vector<int32_t> mMinValueIds;
    std::vector<int32_t> mMaxValueIds;
    std::vector<SMappingEnvelope> mEnvelopes;
    uint64_t mEnvelopeSteps = 0;
    std::set<std::string> mUnlistedDestinationNames;
    // Where the family of the group's name was last found in a config.
    mutable size_t mFamilyHint = static_cast<size_t>(-1);
};

// A parameter that drives mappings (macro or mapped control).
struct SMappableParam
{
    const SMappingFamily* mFamily = nullptr;
    std::string mName;
    std::string mMappingParamName;
    uint64_t mNbMapping = 1;
    int32_t mSlot = -1; // negative: the current slot
};

// One mapping seen from its source.
struct SMappingLink
{
    int32_t mSourceId = -1;
    int32_t mDestinationId = -1;
    int32_t mSecondDestinationId = -1;
    int32_t mPosition = 0;
};

// One mapping that drives a destination, with the parameters of its row.
struct SMappingRecord
{
    int32_t mSourceId = -1;
    float mSourceValue = -1.f; // -1: read the source's current value
    int32_t mBaseValueId = -1;
    int32_t mTotalValueId = -1;
    int32_t mMinValueId = -1;
    int32_t mMaxValueId = -1;
    int32_t mAmountId = -1;
    SMappingEnvelope mEnvelope;
};

class IMappedWidget;

// One destination a parameter selector offers: its menu group (0 main, 1 and
// 2 the parts), its parameter name and the text shown.
struct SSelectorItem
{
    int32_t mGroup = 0;
    std::string mName;
    std::string mText;
};

struct SSlotMappings
{
    int32_t mSlot = 0;
    int32_t mInstrument = 0;
    bool mSelectHeld = false;
    std::map<std::string, SMappingGroup> mGroups;
    std::vector<int32_t> mMacroParamIds;
    std::vector<int32_t> mMacroNameParamIds;
    std::vector<std::string> mMacroNames;
    std::unordered_map<uint32_t, SMappableParam> mMappables;
    std::map<uint32_t, std::vector<IMappedWidget*>> mMappableWidgets;
    std::set<uint32_t> mWatchedDestinations;
};

// Group names of the mapped and hardware-mapped controls.
inline constexpr const char* kMappedGroup = "__Mapped__";
inline constexpr const char* kHardwareMappedGroup = "__HW_Mapped__";

inline std::string MacroGroupName(int64_t macroNumber)
{
    return "Macro" + std::to_string(macroNumber) + "_Mapped";
}

// The name without its trailing decimal digits; a name made only of digits
// stays whole.
inline std::string StripTrailingDigits(const std::string& name)
{
    size_t end = name.size();
    while (end > 0 && name[end - 1] >= '0' && name[end - 1] <= '9')
        --end;
    return end == 0 ? name : name.substr(0, end);
}

} // namespace Quarvin::WrapperLib
