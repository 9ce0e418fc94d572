#pragma once
// The fixed tables of the preset unit: the instrument catalogue, variations,
// the type and characteristic vocabularies, the legacy conversion tables and
// the parameter migration rules. Built once, read-only afterwards.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

inline constexpr int32_t kInstrumentCount = 77;
inline constexpr int32_t kOwnInstrumentId = 6;
inline constexpr int32_t kHostInstrumentId = 60;
// The demo's part instrument on its second engine (FM synthesis).
inline constexpr int32_t kFmInstrumentId = 7;
// The demo's two part descriptions ("Solvane X3 Part1", "Solvane X3 Part2"):
// the parts play the instrument's own id, and each description is an
// instrument of its own for its macros (the mapping file's default list).
inline constexpr int32_t kFirstOwnPartInstrumentId = 8;
inline constexpr int32_t kSecondOwnPartInstrumentId = 10;
// The organ, whose part page keeps room below its tone hall.
inline constexpr int32_t kOrganInstrumentId = 11;
// The line's older sibling on the same voice, whose part page keeps its older
// form. The two siblings take ids no part, conversion, migration or check
// table has rows for: those rules belong to other instruments.
inline constexpr int32_t kFirstLegacyInstrumentId = 39;
// The line's second older sibling: its part strip shows no preset name.
inline constexpr int32_t kSecondLegacyInstrumentId = 48;
inline constexpr int32_t kEffectKind = 5;

struct InstrumentEntry
{
    std::string mName;
    int32_t mVersion = 0;
    std::string mQualifier;
    int32_t mKind = 0;
    // The name shown to the user ("Solvane X3").
    std::string mDisplayName;
    // The product's part of its web page addresses ("solvane-x3").
    std::string mWebName;
};

// 77 rows indexed by instrument id.
const std::array<InstrumentEntry, kInstrumentCount>& InstrumentCatalogue();
// The row of an id, or null outside 0 to 76.
const InstrumentEntry* FindInstrument(int64_t id);
// The lowest id (1 to 76) whose name, or display name, equals the text; 0
// (no instrument) when none does.
int32_t GetInstrumentIndexFromName(const std::string& name);
int32_t GetInstrumentIndexFromDisplayName(const std::string& displayName);
bool IsMultiPartHost(int32_t instrumentId);
bool IsEffectInstrument(int32_t instrumentId);

struct InstrumentVariation
{
    std::string mParameterName;
    std::vector<std::string> mNames;
    bool mListedSeparately = false;
};
const std::map<int32_t, InstrumentVariation>& InstrumentVariationTable();

using TypeTree = std::map<std::string, std::vector<std::string>>;
const TypeTree& InstrumentTypeTable();
const TypeTree& FxTypeTable();
const std::vector<std::string>& InstrumentTypeOrder();
const TypeTree& InstrumentCharacteristicVocabulary();
const TypeTree& FxCharacteristicVocabulary();
// The type whose subtype list holds the name, in key order; empty and false when none.
std::pair<std::string, bool> GetTypeOfSubtype(const std::string& subtype);
const std::vector<std::string>& GetFactoryBankNames(uint32_t instrumentId);

inline constexpr const char* kFactoryBank = "Factory";
inline constexpr const char* kUserBank = "User";
inline constexpr const char* kFactoryEditFolder = "FactoryEdit";
inline constexpr const char* kModifiedMark = "*";

const std::map<std::string, std::string>& LegacyTypeMap();
const std::map<std::string, std::map<std::string, std::string>>& SubtypeByCharacteristic();
const std::map<std::string, std::string>& LegacyCharacteristicMap();
const std::map<std::string, std::string>& CharacteristicCorrections();
const std::vector<std::pair<uint32_t, uint32_t>>& SupersededInstrumentMap();
const std::map<std::string, std::pair<int32_t, int32_t>>& HostFxSelectorDefaults();
// The subtype that names the keyboard of instrument 23.
inline constexpr const char* kInstrument23Subtype = "Stage EP";

// Instruments whose presets the sound-design check looks at for sample files.
inline constexpr std::array<int32_t, 10> kSampleCheckedInstruments = {15, 22, 26, 35, 52, 53, 60, 67, 69, 71};
inline constexpr int32_t kSampleMissingCheck = 22;

// Texts of the preset checks by code (31 has none).
const std::map<int32_t, std::string>& PresetCheckMessages();
// Throws std::out_of_range for a code without a text.
const std::string& PresetCheckMessage(int32_t code);

// ---- Parameter migration rules, each selected by an instrument id.

// Values on an old grid of `mFrom` steps move to the same step of `mTo`.
struct GridRule
{
    int32_t mInstrument;
    const char* mName;
    int32_t mFrom;
    int32_t mTo;
};

// value = clamp(scale * value + offset, 0, 1) for presets whose own version
// lies in [mMinVersion, mMaxVersion] (an empty minimum: no lower bound).
// A missing value reads as 0 and is added, unless mIfPresent.
struct AffineRule
{
    int32_t mInstrument;
    const char* mMinVersion;
    const char* mMaxVersion;
    const char* mName;
    float mScale;
    float mOffset;
    bool mIfPresent;
};

// A value moves to a new name when the preset's own version is below (strictly) or at or below the given one.
struct RenameRule
{
    std::vector<int32_t> mInstruments;
    const char* mVersion;
    bool mStrictlyBelow;
    std::vector<std::pair<std::string, std::string>> mFloatRenames;
    std::vector<std::pair<std::string, std::string>> mStringRenames;
};

// A value tested against a set of values.
using ValueSetTest = std::pair<std::string, std::vector<float>>;

// Factory presets: when every condition holds, the values are set. Rules of
// one instrument that share a non-zero chain form an if / else-if chain: only
// the first of them whose conditions hold applies.
struct ConditionalRule
{
    int32_t mInstrument;
    std::vector<std::pair<std::string, float>> mWhen;
    std::vector<std::pair<std::string, float>> mSet;
    int32_t mChain = 0;
    // The value is one of the set / none of the set.
    std::vector<ValueSetTest> mWhenOneOf = {};
    std::vector<ValueSetTest> mWhenNoneOf = {};
};

// A name numbered by slot: prefix + slot number + suffix.
struct SlotName
{
    const char* mPrefix;
    const char* mSuffix;
};

// Factory presets: a modulation route over numbered slots. Unless a blocker
// holds or some slot already forms the route, the free slot (the lowest or
// the highest whose source has the free value) gets the route's values.
struct RouteRule
{
    int32_t mInstrument;
    int32_t mSlots;
    SlotName mSource;
    SlotName mAmount;
    SlotName mDestination;
    // A slot forms the route with this source and destination.
    float mRouteSource;
    float mRouteDestination;
    // Any of these values leaves the preset alone.
    std::vector<std::pair<std::string, float>> mBlockers;
    // Any slot source with this value leaves the preset alone (NaN: none).
    float mSlotSourceBlocker;
    float mFreeSource;
    bool mFreeFromTop;
    float mSetSource;
    float mSetAmount;
    float mSetDestination;
};

// Factory presets outside the exempt pack: an idle step sequencer gets a
// keyboard-transpose route on the first output whose amounts are all neutral.
struct SequencerRule
{
    int32_t mInstrument;
    const char* mExemptPack;
    // Amount of source s on output o: prefix + s + middle + o + suffix.
    const char* mAmountPrefix;
    const char* mAmountMiddle;
    const char* mAmountSuffix;
    int32_t mSources;
    int32_t mOutputs;
    SlotName mStep;
    int32_t mSteps;
    float mNeutral;
    const char* mTransposeSwitch;
    float mTransposeOn;
    // Destination of output o is numbered o + 1.
    SlotName mDestination;
    float mTransposeDestination;
    int32_t mRouteSource;
    float mRouteAmount;
};

struct MappedRangeRule
{
    int32_t mInstrument;
    const char* mMaxVersion;
    uint32_t mFirst;
    uint32_t mLast;
};

struct MacroInternalRule
{
    int32_t mInstrument;
    const char* mMaxVersion;
    std::string mMacro;
    std::vector<uint32_t> mOldIndices;
    uint32_t mNewBase;
};

struct MigrationRules
{
    std::vector<GridRule> mGrids;
    std::vector<AffineRule> mAffines;
    // The curve change of step 2: instrument, version, value name.
    std::vector<AffineRule> mCurves;
    std::vector<RenameRule> mRenames;
    std::vector<ConditionalRule> mConditionals;
    std::vector<RouteRule> mRoutes;
    std::vector<SequencerRule> mSequencers;
    std::vector<MappedRangeRule> mMappedRanges;
    std::vector<MacroInternalRule> mMacroInternals;
    // Host effect mix: part versions from .. to.
    const char* mFxMixFrom;
    const char* mFxMixTo;
};
const MigrationRules& PresetMigrationRules();

}  // namespace Quarvin::JuceQuarvinLib
