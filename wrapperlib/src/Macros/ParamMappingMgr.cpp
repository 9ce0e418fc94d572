// The manager's tables: life, the mapping configuration, slot
// initialisation, lookups and queries, and the audio snapshot.
#include "Macros/ParamMappingMgr.h"

#include "CException.h"
#include "CLog.h"
#include "CTiming.h"
#include "NumberText.h"
#include "Interfaces/IParamManager.h"
#include "Params/ParameterDescriptors.h"
#include "Resources.h"
#include "SharedXmlFile.h"
#include "math/ExpressionEvaluator.h"
#include "math/SaturatingCast.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>

#include <unistd.h>

namespace Quarvin::WrapperLib
{

namespace
{
// Instruments whose mapping is read from every instrument's own file as well as the main one.
// LoadConfig adds no macro families for them, which is why their shared key carries a macro count
// of 0.
constexpr std::array<int32_t, 3> kMultiInstruments = {1, 50, 60};

bool IsMultiInstrument(int32_t instrument)
{
    return std::find(kMultiInstruments.begin(), kMultiInstruments.end(), instrument) != kMultiInstruments.end();
}

// Decimal number of the trailing digits, 0 without any.
int64_t TrailingNumber(const std::string& name)
{
    // "Env12" leaves the stem "Env" and gives 12. A name without trailing digits is as long as its
    // stem and gives 0.
    const std::string stem = StripTrailingDigits(name);
    if (stem.size() == name.size() || stem == name)
        return 0;
    const std::string digits = name.substr(stem.size());
    try
    {
        return std::stoll(digits);
    }
    catch (const std::exception&)
    {
        // std::stoll throws when the digits exceed 64 bits; such a name then counts as having no
        // number.
        return 0;
    }
}
} // namespace

std::shared_ptr<const MappingConfig> ParamMappingMgr::EmptyConfig()
{
    // One object for the whole process. Its address matters: LoadConfig compares mConfig with it
    // to tell a first load from a later one, so a separately made empty config would not do in its
    // place.
    static const auto empty = std::make_shared<const MappingConfig>();
    return empty;
}

namespace
{
// Configs already read in this process, for other instances to reuse. mConfigs is touched only
// with mLock held, and is searched from front to back.
struct SharedConfigs
{
    std::mutex mLock;
    std::vector<std::pair<ParamMappingMgr::SharedConfigKey, std::shared_ptr<const MappingConfig>>> mConfigs;
};
SharedConfigs& GetSharedConfigs()
{
    // A function-local static is built on first use, and C++ makes that safe when several
    // instances start at once.
    static SharedConfigs shared;
    return shared;
}
} // namespace

// Hands out a shared_ptr taken under the lock, so the caller's config stays alive even if
// StoreSharedConfig drops the entry right after.
std::shared_ptr<const MappingConfig> ParamMappingMgr::FindSharedConfig(const SharedConfigKey& key)
{
    SharedConfigs& shared = GetSharedConfigs();
    std::lock_guard lock(shared.mLock);
    // The whole key has to match, its documents included: an entry made from an older document of
    // the same path is not returned.
    for (const auto& [known, config] : shared.mConfigs)
        if (known == key)
            return config;
    return nullptr;
}

// Adds the config after removing entries for the same resources, instrument and macro count.
// Managers that still hold a removed config keep it alive through their own pointer.
void ParamMappingMgr::StoreSharedConfig(SharedConfigKey key, std::shared_ptr<const MappingConfig> config)
{
    SharedConfigs& shared = GetSharedConfigs();
    std::lock_guard lock(shared.mLock);
    // A file read again replaces what its older text gave.
    std::erase_if(shared.mConfigs, [&](const auto& entry) {
        // The documents are left out of this comparison on purpose. With them in it, the entry
        // made from the older text would not match and would stay in the list.
        return entry.first.mResources == key.mResources && entry.first.mInstrument == key.mInstrument &&
               entry.first.mMacroCount == key.mMacroCount;
    });
    shared.mConfigs.emplace_back(std::move(key), std::move(config));
}

namespace
{
// A mappable that names the slot, as a slot's group table reads it.
struct SSlotSource
{
    uint32_t mKey = 0;
    // Points into the config that the prototype holds in mConfig. It is compared by address, which
    // is meaningful only while both sides use that same config object.
    const SMappingFamily* mFamily = nullptr;
    uint64_t mCount = 0;
    std::string mName;
};
// A slot's group table before the slot takes the main slot's hardware rows:
// worked out from the slot's descriptor table (its roles never change), the
// shared config and the mappables that name the slot, the same for every
// instance that has those. Immutable once stored.
struct SSlotGroupsPrototype
{
    // Keeps alive the families that mSources points to, besides telling which config the groups
    // came from.
    std::shared_ptr<const MappingConfig> mConfig;
    // Serial of the slot's descriptor table. Together with mSlot it says which parameters the ids
    // in mGroups stand for.
    uint64_t mTable = 0;
    uint32_t mSlot = 0;
    // In the order InitializeSlot visits them. The order is part of the match, since the first
    // mappable that covers a row becomes its source.
    std::vector<SSlotSource> mSources;
    // The envelope parameters whose item counts sized the envelopes, with them.
    std::vector<std::pair<int32_t, uint32_t>> mItemCounts;
    // Stored before the hardware rows are borrowed from slot 0 and before the lists are padded, as
    // both steps are done again for each instance.
    std::map<std::string, SMappingGroup> mGroups;
};
struct SlotGroupsPrototypes
{
    std::mutex mLock;
    // Oldest first: InitializeSlot appends new prototypes and erases the front one when the list
    // is full.
    std::vector<std::shared_ptr<const SSlotGroupsPrototype>> mKnown;
};
// Three slots of a few instruments: more are instances unlike the others.
constexpr size_t kMaxSlotPrototypes = 24;
SlotGroupsPrototypes& GetSlotGroupsPrototypes()
{
    static SlotGroupsPrototypes prototypes;
    return prototypes;
}
} // namespace

// Drops the process's own references. An InitializeSlot running at the same time works on its own
// copy of the list, so the prototypes it looks at stay valid.
void ParamMappingMgr::ForgetSlotPrototypes()
{
    SlotGroupsPrototypes& prototypes = GetSlotGroupsPrototypes();
    std::lock_guard lock(prototypes.mLock);
    prototypes.mKnown.clear();
}

// Turns a number or formula from the mapping file into a float. Empty text gives defaultValue;
// text that can't be evaluated is logged and gives -1, the value ResolveDestinationConditions
// takes as "not given".
float EvaluateMappingFormula(const std::string& text, const std::map<std::string, double>& constants,
                             float defaultValue)
{
    if (text.empty())
        return defaultValue;
    try
    {
        // Without constants the text is read as a plain number, and the expression evaluator is
        // not involved.
        if (constants.empty())
        {
            size_t used = 0;
            const float value = ReadFloat(text, &used);
            // Nothing was consumed, so there is no number at all. The throw goes to the handler
            // below, which logs the text and returns -1.
            if (used == 0)
                throw std::invalid_argument("stof");
            return value;
        }
        return static_cast<float>(ExpressionEvaluator::evaluate(text, constants));
    }
    catch (const std::exception&)
    {
        CLog::Log("parameters", CLog::kError, "Invalid formula ", text);
        return -1.f;
    }
}

// Loads nothing: the families come with LoadConfig and each slot's groups with InitializeSlot, in
// that order.
ParamMappingMgr::ParamMappingMgr(IParamManager* paramManager, JuceQuarvinLib::MidiConfigManager* midiConfig,
                                 InstrumentParamDescProxy* proxy)
    : mParamManager(paramManager), mMidiConfigManager(midiConfig), mDescProxy(proxy)
{
    mBaseValues.reserve(100);
    // Each record carries its own index, for code that walks the records by reference and still
    // needs the slot, as MacroRowMayHold does.
    for (uint32_t s = 0; s < kNbProcessorSlots; ++s)
        mSlots[s].mSlot = static_cast<int32_t>(s);
}

ParamMappingMgr::~ParamMappingMgr() = default;

// ---------------------------------------------------------------------------
// Parameter access

BaseParameter* ParamMappingMgr::Param(int32_t id) const
{
    // Only -1 means "no parameter". Other negative values are real ids with the top bit set, so a
    // test for id < 0 would lose them.
    if (id == -1 || mParamManager == nullptr)
        return nullptr;
    return mParamManager->GetParamInterface(static_cast<uint32_t>(id));
}

float ParamMappingMgr::FloatOf(int32_t id) const
{
    BaseParameter* p = Param(id);
    // A missing parameter reads as 0, which a caller can't tell from a parameter whose value is 0.
    return p ? p->GetValue().GetFloat() : 0.f;
}

namespace
{
// The id a holder's four bytes name; -1 for none.
int32_t HeldBy(BaseParameter* p)
{
    if (p == nullptr)
        return -1;
    const ParamValue& value = p->GetValue();
    // A mapping holder stores its id as raw bytes, not as a float. Another kind of value, or one
    // shorter than four bytes, counts as unmapped.
    if (!value.IsData() || value.GetSize() < 4)
        return -1;
    int32_t result = -1;
    // Copied rather than read through a cast pointer, as the data need not be aligned for an
    // int32_t.
    std::memcpy(&result, value.GetData(), 4);
    return result;
}
} // namespace

int32_t ParamMappingMgr::IntOf(int32_t id) const
{
    return HeldBy(Param(id));
}

void ParamMappingMgr::SetFloat(int32_t origin, int32_t id, float value)
{
    if (id == -1 || mParamManager == nullptr)
        return;
    // The mapping's own bookkeeping writes nothing that does not change;
    // other origins are written again on purpose (they reach the engine).
    if (origin == kOriginMappingUpdate)
        if (BaseParameter* p = Param(id); p && p->GetValue() == value)
            return;
    mParamManager->performEdit(static_cast<ParamChangeOrigin>(origin), static_cast<uint32_t>(id), ParamValue(value));
}

// Writes an id into a holder. When the destination index or the macro rows were up to date before
// the write, they are patched afterwards instead of being left for a full refresh.
void ParamMappingMgr::SetInt(int32_t origin, int32_t id, int32_t value)
{
    if (id == -1 || mParamManager == nullptr)
        return;
    // Taken before the edit. KeepIndexesAfterWrite compares it with the count after the edit to
    // see whether exactly one counted change happened.
    const uint64_t changesBefore = BaseParameter::CountedValueChanges();
    // An index that was already stale can't be patched: changes it has not seen would be hidden
    // once its count is moved on.
    const bool indexCurrent = mDestinationsIndexed && mIndexedChanges == changesBefore;
    const bool macroRowsCurrent = mMacroRowsListed && mMacroRowsCounted && mMacroRowsChanges == changesBefore;
    // The old value is read only when an index may be patched; otherwise the -1 is not used.
    const int32_t before = indexCurrent || macroRowsCurrent ? IntOf(id) : -1;
    mParamManager->performEdit(static_cast<ParamChangeOrigin>(origin), static_cast<uint32_t>(id),
                               ParamValue(&value, 4));
    MarkChanged();
    if (indexCurrent || macroRowsCurrent)
        KeepIndexesAfterWrite(id, before, changesBefore, indexCurrent, macroRowsCurrent);
}

// Tells whether another row of macros 1 to count, in any slot, holds the destination. True can
// also mean "not known", when some holder's changes are not counted, so the caller must still
// check the rows; false is definite. Here macro counts from 0.
bool ParamMappingMgr::MacroRowMayHold(uint32_t count, int32_t destination, const SMappingGroup& group, size_t row,
                                      int32_t macro)
{
    if (!mMacroRowsListed || mMacroRowsCount != count)
    {
        // Unlisted until whole, should a row's read throw.
        mMacroRowsListed = false;
        // Read first: a change made while reading makes the next check read again.
        mMacroRowsChanges = BaseParameter::CountedValueChanges();
        mMacroRows.clear();
        mMacroRowsCounted = true;
        // Two passes: the first makes missing groups and counts the rows, the second lists them.
        // The names are kept so that each one is built once.
        std::vector<std::string> names;
        names.reserve(count);
        size_t rows = 0;
        for (uint32_t n = 1; n <= count; ++n)
        {
            names.push_back(MacroGroupName(static_cast<int64_t>(n)));
            for (SSlotMappings& R : mSlots)
                // Made when missing, as the scan of each row made them.
                rows += R.mGroups[names.back()].mMappingParamIds.size();
        }
        mMacroRows.reserve(rows);
        for (SSlotMappings& R : mSlots)
            for (uint32_t n = 1; n <= count; ++n)
            {
                // Can't miss, since the pass above made this group in every slot. The address
                // stays good while the group stays in its map, which lets the listed rows point to
                // it.
                const SMappingGroup& other = R.mGroups.find(names[n - 1])->second;
                for (size_t j = 0; j < other.mMappingParamIds.size(); ++j)
                {
                    const int32_t holder = other.mMappingParamIds[j];
                    BaseParameter* p = Param(holder);
                    // A single uncounted holder makes the whole list unreliable, because its value
                    // can change without moving the count that is compared below.
                    if (p && !p->CountsValueChanges())
                        mMacroRowsCounted = false;
                    // The family slot and the row slot are both the record's slot, so a held 5 in
                    // slot 2 is listed as 5 + 2 * kParamIdsPerSlot.
                    mMacroRows.push_back({holder, DestinationOf(HeldBy(p), R.mSlot, R.mSlot), &other,
                                          static_cast<uint32_t>(j), static_cast<int32_t>(n - 1), R.mSlot});
                }
            }
        mMacroRowsCount = count;
        mMacroRowsListed = true;
    }
    else if (mMacroRowsChanges != BaseParameter::CountedValueChanges())
    {
        // The rows are the same and only the held values may have moved, so the list is kept and
        // its destinations are read again. The count is taken first for the same reason as above.
        mMacroRowsChanges = BaseParameter::CountedValueChanges();
        for (SMacroRow& listed : mMacroRows)
            listed.full = DestinationOf(IntOf(listed.holder), listed.slot, listed.slot);
    }
    // A holder whose changes are not counted can change unseen.
    if (!mMacroRowsCounted)
        return true;
    // Destinations found are ids, never -1: an empty row matches none.
    for (const SMacroRow& listed : mMacroRows)
        if (listed.full == destination && !(listed.row == row && (listed.group == &group || listed.macro == macro)))
            return true;
    // Reached only when every holder is counted and no row but the asked one matched. The asked
    // row is left out in its own group, and so is the row of the same index in the same macro's
    // group of another slot.
    return false;
}

// The result points into the proxy's table and is null for an invalid id, an id the proxy throws
// on, or an entry with an empty name. Callers can pass -1 without checking.
const ParamDescriptor* ParamMappingMgr::Descriptor(int32_t id) const
{
    if (id == -1 || mDescProxy == nullptr || !IsValidSlotParamId(static_cast<uint32_t>(id)))
        return nullptr;
    try
    {
        const ParamDescriptor& d = mDescProxy->GetDescriptor(static_cast<uint32_t>(id));
        return d.mName.empty() ? nullptr : &d;
    }
    catch (const std::exception&)
    {
        return nullptr;
    }
}

bool ParamMappingMgr::IsSource(int32_t id) const
{
    const ParamDescriptor* d = Descriptor(id);
    return d != nullptr && (d->mMappingFlags & kMappable) != 0;
}

// Gives -1 for "no parameter" and for ids outside the slots' ranges. Callers test for a negative
// slot before they use it as an index.
int32_t ParamMappingMgr::SlotOf(int32_t id) const
{
    if (id == -1 || !IsValidSlotParamId(static_cast<uint32_t>(id)))
        return -1;
    return static_cast<int32_t>(GetSlotFromParamId(static_cast<uint32_t>(id)));
}

BaseParameter* ParamMappingMgr::Internal(uint32_t role) const
{
    // Null without a host. Listen and ItemCountOf accept null, so the result can be passed
    // straight to them.
    return mHost ? mHost->GetInternalParameter(role, 0) : nullptr;
}

BaseParameter* ParamMappingMgr::Controller(uint32_t index) const
{
    return mHost ? mHost->GetControllerParameter(index, 0) : nullptr;
}

uint32_t ParamMappingMgr::ItemCountOf(const BaseParameter* p) const
{
    // The cast is there only because GetItemCount is not a const method.
    return p ? const_cast<BaseParameter*>(p)->GetItemCount() : 0;
}

// Turns a normalised value into an item index from 0. With 4 items, 0.5 gives 2, while 1.0 gives 4
// and is clamped to 3. A missing parameter or one without items gives 0.
int32_t ParamMappingMgr::DiscreteIndex(int32_t id) const
{
    BaseParameter* p = Param(id);
    const uint32_t n = ItemCountOf(p);
    if (p == nullptr || n < 1)
        return 0;
    return std::clamp(SaturatingCast<int32_t>(p->GetValue().GetFloat() * static_cast<float>(n)), 0,
                      static_cast<int32_t>(n) - 1);
}

// Macro number (from 1) of "Macro Edited"; 0 without the parameter.
int32_t ParamMappingMgr::EditedMacroNumber() const
{
    BaseParameter* p = Internal(kRoleMacroEdited);
    if (p == nullptr)
        return 0;
    const uint32_t n = ItemCountOf(p);
    // A parameter that exists but has no items still counts as showing macro 1; 0 is kept for the
    // missing parameter.
    if (n < 1)
        return 1;
    // Same scaling as DiscreteIndex, then one more: with 8 items, 0.0 gives macro 1, and 1.0 gives
    // 8, clamped to 7, so macro 8.
    return std::clamp(SaturatingCast<int32_t>(p->GetValue().GetFloat() * static_cast<float>(n)), 0,
                      static_cast<int32_t>(n) - 1) +
           1;
}

// Turns what a holder stores into a full parameter id. A family of any slot stores full ids; the
// others store ids relative to a slot, which is the family's own or, for a family of the current
// slot, the row's. SetMapping does the reverse.
int32_t ParamMappingMgr::DestinationOf(int32_t holderValue, int32_t familySlot, int32_t rowSlot) const
{
    if (holderValue == -1)
        return -1;
    const int32_t slot = familySlot == kFamilySlotCurrent ? rowSlot : familySlot;
    if (slot == kFamilySlotAny)
        return holderValue;
    // Added as unsigned, where wrapping is defined; ids with the top bit set would overflow an
    // int32_t.
    return static_cast<int32_t>(static_cast<uint32_t>(holderValue) +
                                static_cast<uint32_t>(slot) * kParamIdsPerSlot);
}

// Searches the slots from 0 up. The pointer leads into the slot's map and is good only until
// InitMappableParameters or Terminate clears it.
const SMappableParam* ParamMappingMgr::FindMappable(uint32_t id, uint32_t* slotOut) const
{
    for (uint32_t s = 0; s < kNbProcessorSlots; ++s)
    {
        auto it = mSlots[s].mMappables.find(id);
        if (it != mSlots[s].mMappables.end())
        {
            if (slotOut)
                *slotOut = s;
            return &it->second;
        }
    }
    return nullptr;
}

void ParamMappingMgr::Listen(BaseParameter* p, bool on)
{
    // Null is accepted so that the result of a lookup can be passed without a check.
    if (p == nullptr)
        return;
    if (on)
        p->AddListener(this);
    else
        p->RemoveListener(this);
}

// ---------------------------------------------------------------------------
// Life

bool ParamMappingMgr::InitMacroParameters(uint32_t slot)
{
    // at() throws for a slot out of range, before any list is touched.
    SSlotMappings& record = mSlots.at(slot);
    record.mMacroParamIds.clear();
    record.mMacroNameParamIds.clear();
    record.mMacroNames.clear();
    // Each pair holds an index within the slot, so slot * kParamIdsPerSlot is added to make the
    // id.
    const auto& params = mDescProxy->GetInstrumentParamDesc(slot).GetMappingRoleParams();
    // A mappable that can drive two or more destinations is a macro; one with a single mapping is
    // a plain control.
    for (const auto& [index, d] : params)
        if ((d->mMappingFlags & kMappable) && d->mNbMapping >= 2)
            record.mMacroParamIds.push_back(static_cast<int32_t>(slot * kParamIdsPerSlot + index));
    // Names are tied to macros by position only: the third name parameter found names the third
    // macro.
    for (const auto& [index, d] : params)
        if (d->mMappingFlags & kMacroNameParam)
            record.mMacroNameParamIds.push_back(static_cast<int32_t>(slot * kParamIdsPerSlot + index));
    // An instrument without any name parameter is not an error. Every macro gets -1, so the sizes
    // agree below.
    if (record.mMacroNameParamIds.empty())
        record.mMacroNameParamIds.assign(record.mMacroParamIds.size(), -1);
    bool result = record.mMacroNameParamIds.size() == record.mMacroParamIds.size();
    if (!result)
    {
        CLog::Log("parameters", CLog::kError, "There is ", record.mMacroParamIds.size(),
                  " macro parameters, but there is ", record.mMacroNameParamIds.size(),
                  " parameters to give the name of these macros. These numbers should be equal.");
        // The two lists are read by the same index, so they must end up equally long: missing
        // names become -1 and surplus ones are cut.
        record.mMacroNameParamIds.resize(record.mMacroParamIds.size(), -1);
    }
    record.mMacroNames.resize(record.mMacroParamIds.size());

    const uint32_t edited = ItemCountOf(Internal(kRoleMacroEdited));
    // Taken from the current slot. InitializeSlot makes the slot it fills the current one before
    // calling this.
    const size_t macros = mSlots[mCurrentSlot].mMacroParamIds.size();
    // A part without macros of its own leaves the main slot's macro panel as it is.
    if (edited != macros && (slot == 0 || macros != 0))
    {
        CLog::Log("parameters", CLog::kError, "The parameter ", "Macro Edited", " has ", edited,
                  " macros, but there are actually ", macros, " macro parameters defined in the XML.\n",
                  "[LOG] ## (A macro is a param with mappable=\"1\" and nb_mapping=\"X\", X > 1)");
        // The macro lists filled above stay in place; the caller only learns that the item count
        // and the macros disagree.
        return false;
    }
    return result;
}

void ParamMappingMgr::InitMappableParameters(uint32_t slot)
{
    SSlotMappings& record = mSlots.at(slot);
    // Emptied first, as the entries point at families of the config. They have to be made again
    // whenever mConfig is replaced.
    record.mMappables.clear();
    record.mMappableWidgets.clear();
    for (const auto& [index, d] : mDescProxy->GetInstrumentParamDesc(slot).GetMappingRoleParams())
    {
        if ((d->mMappingFlags & kMappable) == 0)
            continue;
        const uint32_t id = index + slot * kParamIdsPerSlot;
        // The family's name is the mapping parameter's name without its trailing digits, so
        // numbered parameters of one kind share a family.
        const std::string familyName = StripTrailingDigits(d->mMappingParamName);
        const SMappingFamily* family = mConfig->FindFamily(familyName);
        if (family == nullptr)
        {
            CLog::Log("parameters", CLog::kError, "Couldn't find parameter ", familyName,
                      " in the list of mapped parameters.");
            // A mappable without a family can't be resolved, so it is left out of the map and the
            // others go on.
            continue;
        }
        // A mappable of slot 0 may act for another slot, as its descriptor says, where a negative
        // slot means whichever is current. Those of the part slots act for their own slot.
        record.mMappables[id] = SMappableParam{family, d->mName, d->mMappingParamName, d->mNbMapping,
                                               slot == 0 ? d->mMappedSlot : static_cast<int32_t>(slot)};
        // Makes an empty widget list, so that each mappable has one.
        record.mMappableWidgets[id];
    }
    // Legal content (a part instrument usually has none), so no error.
    if (record.mMappables.empty())
        CLog::Log("parameters", CLog::kInfo, "InitMappableParameters : Couldn't find any mappable parameters.");
    MarkChanged();
}

// Stops listening and drops the cached base value. The id stays in the watched sets: the caller
// has to erase it there, which also lets ClearSlot control its own iterator.
void ParamMappingMgr::ReleaseWatched(uint32_t id)
{
    Listen(Param(static_cast<int32_t>(id)), false);
    auto it = std::find_if(mBaseValues.begin(), mBaseValues.end(),
                           [id](const auto& pair) { return pair.first == static_cast<int32_t>(id); });
    if (it != mBaseValues.end())
        mBaseValues.erase(it);
}

// Takes a slot's groups, macros and watched destinations away, along with other slots' ties to it.
// The mappables stay: Terminate or the next InitMappableParameters clears them.
bool ParamMappingMgr::ClearSlot(uint32_t slot, bool clearIncomingMappings)
{
    // There is nothing to clear in a slot that doesn't exist, so this counts as done.
    if (slot >= kNbProcessorSlots)
        return true;
    SSlotMappings& record = mSlots[slot];
    // A panel showing this part goes back to the main slot before the part's ids disappear.
    if ((slot == 1 || slot == 2) && mPanel != nullptr && mSelectedSlot < kNbProcessorSlots &&
        mSlots[mSelectedSlot].mSlot == static_cast<int32_t>(slot))
    {
        SMappingGroup main;
        // Binds no more rows than the panel can show, nor more than the group has sources.
        if (GetMainSlotEditedMacroGroup(main))
            BindPanelRows(main, std::min(main.mSourceIds.size(), mPanel->GetRowCount()));
        BindPanelMacros(mSlots[mSelectedSlot]);
    }
    for (auto& [id, widgets] : record.mMappableWidgets)
        for (IMappedWidget* widget : widgets)
        {
            // The text names a mapping that is about to go, so it is emptied while the widget
            // lists still exist.
            widget->SetMappingText({});
            widget->RepaintMapping();
        }
    for (uint32_t id : record.mWatchedDestinations)
    {
        ReleaseWatched(id);
        // ListenToDestination adds a listener only when an id is new to the slot's set. An id left
        // in another set would look watched although its listener has just been removed.
        for (uint32_t other = 0; other < kNbProcessorSlots; ++other)
            if (other != slot)
                mSlots[other].mWatchedDestinations.erase(id);
    }
    record.mWatchedDestinations.clear();
    record.mGroups.clear();
    // The destination index and the macro rows point into the groups just cleared, so they can't
    // be used any more.
    ForgetDestinations();
    record.mMacroParamIds.clear();
    record.mMacroNameParamIds.clear();
    record.mMacroNames.clear();

    // Mappings of other slots that point into this one lose their destination.
    for (SSlotMappings& other : mSlots)
    {
        // Terminate passes false, so tearing the manager down edits no mapping parameter.
        if (clearIncomingMappings)
            for (auto& [name, group] : other.mGroups)
                for (int32_t holder : group.mMappingParamIds)
                {
                    const int32_t value = IntOf(holder);
                    if (value != -1 && SlotOf(value) == static_cast<int32_t>(slot))
                        SetInt(2, holder, -1);
                }
        // The ids above were those this slot watched; here go the ids inside this slot that other
        // slots watch. erase returns the next iterator, so the loop advances only when nothing was
        // erased.
        for (auto it = other.mWatchedDestinations.begin(); it != other.mWatchedDestinations.end();)
        {
            if (SlotOf(static_cast<int32_t>(*it)) == static_cast<int32_t>(slot))
            {
                ReleaseWatched(*it);
                it = other.mWatchedDestinations.erase(it);
            }
            else
                ++it;
        }
    }
    MarkChanged();
    // The audio side reads a snapshot of its own, so it goes on seeing the old rows until a new
    // one is published.
    PublishSnapshot();
    return true;
}

// Adds or removes the manager as listener of the parameters that steer mapping. Both directions
// run through the same list, so what LoadConfig adds Terminate removes.
void ParamMappingMgr::RegisterControlListeners(bool on)
{
    Listen(Controller(kControllerMidiAssign), on);
    Listen(Controller(kControllerMidiControllerName), on);
    for (uint32_t role : {kRoleMapAssignModeOn, kRoleMapControllerTab, kRoleMacroEdited, kRoleCurrentMapAssignTarget})
        Listen(Internal(role), on);
    // The three tab selectors have consecutive ids, so only the first is asked of the host.
    if (BaseParameter* first = Internal(kRoleControllerTabSelect1))
        for (uint32_t k = 0; k < 3; ++k)
            Listen(Param(static_cast<int32_t>(first->GetId() + k)), on);
}

// Undoes LoadConfig and InitializeSlot. mConfig itself is kept, and a later LoadConfig adds the
// files' contents to it.
void ParamMappingMgr::Terminate()
{
    // Comes before the widget lists are cleared below, since ClearSlot goes through them to empty
    // the mapping texts.
    for (uint32_t slot = 0; slot < kNbProcessorSlots; ++slot)
        ClearSlot(slot, false);
    // The mappables point into the shared config, which the next initialize
    // may replace: none may outlive it.
    for (SSlotMappings& record : mSlots)
    {
        record.mMappables.clear();
        record.mMappableWidgets.clear();
    }
    RegisterControlListeners(false);
    mPresetManager = nullptr;
    // Lets LoadConfig run again; while the flag is set it returns at once.
    mConfigLoaded = false;
    mReady = false;
}

// Reads the mapping files into mConfig, or takes a config another instance already made from the
// same documents, then fills slot 0's mappables. It must run before InitializeSlot, which relies
// on both. A missing main file is not an error.
bool ParamMappingMgr::LoadConfig(JuceQuarvinLib::IPresetManager* presetManager, int32_t instrumentId,
                                 const std::string& folder)
{
    // Repeated calls do nothing until Terminate clears the flag, and their arguments are ignored.
    if (mConfigLoaded)
        return true;
    mConfigLoaded = true;
    // The index holds slots taken from the families of the old config.
    ForgetDestinations();
    mPresetManager = presetManager;
    mSlots[0].mInstrument = instrumentId;
    for (uint32_t s = 0; s < kNbProcessorSlots; ++s)
        mSlots[s].mSlot = static_cast<int32_t>(s);
    // Needed before any file is read: the number of macros goes into the shared key and decides
    // which macro families are added.
    InitMacroParameters(0);

    std::string resources = folder.empty() ? Resources::GetInstance()->GetResourcesFolder() : folder;
    // Messages name these files: one separator, whether the folder ends with one or not.
    if (resources.empty() || resources.back() != '/')
        resources += '/';
    const std::string mainPath = resources + "mapping.pref.xml";
    bool result = true;
    // Asked of every instance: whether it can be read, without opening it.
    if (access(mainPath.c_str(), R_OK) != 0)
        CLog::Log("parameters", CLog::kInfo, "ParamMappingMgr [ LoadConfig ] ", " No param mapping file : ", mainPath);
    else
    {
        // A config loaded before (a host that terminated and initializes
        // again) gets the files' contents added, as it always did.
        const bool first = mConfig == EmptyConfig();
        // Declared outside the try, so that the handlers can still keep what was read before a
        // failure.
        std::shared_ptr<MappingConfig> fresh;
        try
        {
            // Read once per process: the mapping readers only read the document.
            const auto open = [](const std::string& path,
                                 std::shared_ptr<const xml_tools::XmlFileDocument>& document) {
                // The document is handed back to the caller because the returned node belongs to
                // it and is valid only as long as it lives.
                document = xml_tools::LoadSharedXmlFile(path);
                if (!document || document->document.first_node("rootnode") == nullptr)
                    THROW_CEXCEPTION("Error on opening mapping XML file : " + path);
                return document->document.first_node("rootnode");
            };
            const auto instrumentPath = [&](int32_t i) {
                const std::string name = mInstrumentNames.mNameFromIndex ? mInstrumentNames.mNameFromIndex(i)
                                                                         : std::string();
                return resources + name + "/resources/mapping.pref.xml";
            };
            // What the config is read from: the same documents, instrument
            // and macros give the same config.
            SharedConfigKey key{resources, instrumentId,
                                IsMultiInstrument(instrumentId) ? 0 : mSlots[mCurrentSlot].mMacroParamIds.size(), {}};
            // A config built on top of an earlier one depends on more than the key says, so only a
            // first load can be shared.
            bool shareable = first && mCatalogueNames;
            const auto addDocument = [&](const std::string& path) {
                auto document = xml_tools::LoadSharedXmlFile(path);
                // A document that can't be used turns sharing off instead of failing here. The
                // normal reading below then meets the same file and reports the error.
                shareable = shareable && document && document->document.first_node("rootnode") != nullptr;
                key.mDocuments.push_back(std::move(document));
            };
            // The instruments' documents go into the key in index order, with the main one last,
            // so equal sets of files give equal keys. Unreadable files are left out, as the
            // reading below skips them too.
            if (shareable && IsMultiInstrument(instrumentId))
                for (int32_t i = 0; i < kNbInstruments; ++i)
                    if (const std::string path = instrumentPath(i); access(path.c_str(), R_OK) == 0)
                        addDocument(path);
            if (shareable)
                addDocument(mainPath);
            // A hit skips all the reading below. Without sharing the lookup is not made at all.
            if (std::shared_ptr<const MappingConfig> shared = shareable ? FindSharedConfig(key) : nullptr)
            {
                mConfig = std::move(shared);
                mConfigShared = true;
            }
            else
            {
                // Works on a copy: the present config may be shared with other instances and is
                // const.
                fresh = std::make_shared<MappingConfig>(*mConfig);
                MappingConfig& config = *fresh;
                if (IsMultiInstrument(instrumentId))
                    for (int32_t i = 0; i < kNbInstruments; ++i)
                    {
                        const std::string path = instrumentPath(i);
                        // An instrument without a mapping file is normal and just adds no macros.
                        if (access(path.c_str(), R_OK) != 0)
                            continue;
                        std::shared_ptr<const xml_tools::XmlFileDocument> document;
                        const xml_tools::Node* root = open(path, document);
                        ReadDefaultMacros(root->first_node("defaultmappingmacro"), config, i, mInstrumentNames);
                        // Remembers which file each default macro came from. The main file's path
                        // is given later, and only to macros whose file is still empty.
                        for (SDefaultMacro& macro : config.mInstrumentMacros[static_cast<size_t>(i)])
                            macro.mFile = path;
                    }
                std::shared_ptr<const xml_tools::XmlFileDocument> document;
                const xml_tools::Node* root = open(mainPath, document);
                // Reads the families themselves; without them nothing could be mapped, so a
                // failure goes to the handler below.
                if (!LoadMappedParams(root, {}, 0, config, instrumentId, mInstrumentNames))
                    THROW_CEXCEPTION("Load mapped parameter failed on file : " + mainPath);
                for (auto& macros : config.mInstrumentMacros)
                    for (SDefaultMacro& macro : macros)
                        if (macro.mFile.empty())
                            macro.mFile = mainPath;
                // Every macro needs a family named like its group, or its rows would be skipped
                // when destinations are indexed and published.
                if (!IsMultiInstrument(instrumentId))
                    for (size_t n = 1; n <= mSlots[mCurrentSlot].mMacroParamIds.size(); ++n)
                    {
                        // A macro family the file lists (with the destinations
                        // its selectors offer) is the macro's own.
                        const std::string name = MacroGroupName(static_cast<int64_t>(n));
                        auto listed = std::find_if(config.mFamilies.begin(), config.mFamilies.end(),
                                                   [&](const SMappingFamily& family) { return family.mName == name; });
                        if (listed != config.mFamilies.end())
                        {
                            // Macros are numbered from 1 and mIndex counts from 0: macro 3 gets
                            // index 2.
                            listed->mIndex = static_cast<int32_t>(n - 1);
                            continue;
                        }
                        // Macros can drive parameters of any slot, so their holders store full
                        // ids, which DestinationOf returns unchanged.
                        config.mFamilies.emplace_back(MacroGroupName(static_cast<int64_t>(n)),
                                                      MappingPageType::kSingle, kFamilySlotAny, false,
                                                      std::vector<std::string>(3));
                        config.mFamilies.back().mIndex = static_cast<int32_t>(n - 1);
                        config.mFamilies.back().mPages.resize(1);
                    }
                // Has to follow the last change to mFamilies, so that the macro families added
                // above are covered too.
                config.HashFamilies();
                mConfig = fresh;
                // InitializeSlot keeps and reuses group tables only for a shared config, since the
                // match goes by the config's address.
                mConfigShared = shareable;
                if (shareable)
                    StoreSharedConfig(std::move(key), mConfig);
            }
        }
        catch (const std::exception& e)
        {
            CLog::Log("parameters", CLog::kError, "[XML] Error on parse mapping file ", mainPath, " : ", e.what());
            // What was read before the error is still used, but as this instance's own: a partial
            // config must not reach others. Without a fresh copy the earlier config stays.
            if (fresh)
            {
                mConfig = fresh;
                mConfigShared = false;
            }
            result = false;
        }
        catch (...)
        {
            CLog::Log("parameters", CLog::kError, "[XML] Error on parse mapping file ", mainPath);
            if (fresh)
            {
                mConfig = fresh;
                mConfigShared = false;
            }
            result = false;
        }
    }
    // Runs even when reading failed. It needs the final mConfig, because each mappable keeps a
    // pointer to its family.
    InitMappableParameters(0);
    RegisterControlListeners(true);
    PublishIfDirty();
    return result;
}

// Builds a slot's group table, which ties each mapping parameter to its source, amount, envelope
// and value parameters. The table is copied from a prototype when an equal slot was built before.
// LoadConfig must have run, since the families and slot 0's mappables come from it.
bool ParamMappingMgr::InitializeSlot(uint32_t slot, int32_t instrument)
{
    CTiming timing("ParamMappingMgr::InitializeSlot", CLog::kDebug, true);
    if (slot > 2)
        return false;
    // Instrument 0 asked of slot 0 is taken as 6. For the other slots 0 means that the slot is
    // empty, which is handled just below.
    const int32_t effective = (slot == 0 && instrument == 0) ? 6 : instrument;
    // Set before anything else: InitMacroParameters counts the current slot's macros, and
    // mappables with a negative slot resolve to it.
    mCurrentSlot = slot;
    SSlotMappings& record = mSlots[slot];
    record.mGroups.clear();
    ForgetDestinations();
    MarkChanged();
    if (effective == 0)
    {
        record.mInstrument = 0;
        // The groups are gone, so the audio side must stop seeing the old instrument's rows.
        PublishSnapshot();
        return true;
    }
    bool result = true;
    // Slot 0 had its macros and mappables made by LoadConfig.
    if (slot != 0)
    {
        result = InitMacroParameters(slot);
        InitMappableParameters(slot);
    }

    const InstrumentParamDesc& table = mDescProxy->GetInstrumentParamDesc(slot);
    const auto& roles = table.GetMappingRoleParams();
    // The mappables that name the slot, in lookup order; false when the
    // visit stops early.
    const auto forEachSource = [&](const auto& visit) {
        for (uint32_t s = 0; s < kNbProcessorSlots; ++s)
            for (const auto& [key, entry] : mSlots[s].mMappables)
            {
                // A negative slot means the current one, which is this slot here, so such a
                // mappable is always among its sources.
                const int32_t entrySlot = entry.mSlot < 0 ? static_cast<int32_t>(mCurrentSlot) : entry.mSlot;
                if (entrySlot == static_cast<int32_t>(slot) && !visit(key, entry))
                    return false;
            }
        return true;
    };
    // Keys are ids of their own slot: the mappable found by key is the one visited.
    const auto madeFromThis = [&](const SSlotGroupsPrototype& known) {
        // The cheap checks come first. Equal config addresses also make the family pointers below
        // comparable.
        if (known.mConfig != mConfig || known.mTable != table.GetSerial() || known.mSlot != slot)
            return false;
        size_t n = 0;
        const bool same = forEachSource([&](uint32_t key, const SMappableParam& entry) {
            // This slot has more sources than the prototype, so it can't be the same.
            if (n >= known.mSources.size())
                return false;
            const SSlotSource& source = known.mSources[n++];
            return source.mKey == key && source.mFamily == entry.mFamily && source.mCount == entry.mNbMapping &&
                   source.mName == entry.mMappingParamName;
        });
        // A differing n means the prototype has sources left over that this slot lacks.
        if (!same || n != known.mSources.size())
            return false;
        // Item counts come from this instance's parameters, not from the descriptor table, and
        // they set how many points each envelope takes.
        return std::all_of(known.mItemCounts.begin(), known.mItemCounts.end(),
                           [&](const auto& read) { return ItemCountOf(Param(read.first)) == read.second; });
    };
    std::shared_ptr<const SSlotGroupsPrototype> prototype;
    if (mConfigShared)
    {
        std::vector<std::shared_ptr<const SSlotGroupsPrototype>> known;
        {
            SlotGroupsPrototypes& prototypes = GetSlotGroupsPrototypes();
            std::lock_guard lock(prototypes.mLock);
            // Copies only the pointers, so that comparing, which asks the parameter manager, runs
            // without the lock held.
            known = prototypes.mKnown;
        }
        for (const auto& candidate : known)
            if (madeFromThis(*candidate))
            {
                prototype = candidate;
                break;
            }
    }
    if (prototype)
    {
        // A full copy: the steps at the end change it for this instance, and the prototype must
        // stay as stored.
        record.mGroups = prototype->mGroups;
        // Whatever manager holds them, their changes reach the destination index.
        for (const auto& [name, group] : record.mGroups)
            for (const int32_t id : group.mMappingParamIds)
                if (BaseParameter* holder = Param(id))
                    holder->CountValueChanges();
    }
    else
    {
        // What each group's envelope size was read from, kept so that a later instance can be
        // checked against it.
        std::vector<std::pair<int32_t, uint32_t>> itemCounts;
        // The slot's mappables, in lookup order, each name's stem and number
        // worked out once instead of once per mapping parameter.
        struct SourceCandidate
        {
            uint32_t key;
            // Points at the string in the mappable's own entry, which stays put because no
            // mappable is added or removed in this function from here on.
            const std::string* name;
            std::string stem;
            int64_t first;
            uint64_t count;
        };
        std::vector<SourceCandidate> candidates;
        forEachSource([&](uint32_t key, const SMappableParam& entry) {
            // Only a mappable with several mappings covers a run of numbered parameters; a single
            // one is matched by its full name.
            const bool family = entry.mNbMapping >= 2;
            candidates.push_back({key, &entry.mMappingParamName,
                                  family ? StripTrailingDigits(entry.mMappingParamName) : std::string(),
                                  family ? TrailingNumber(entry.mMappingParamName) : 0, entry.mNbMapping});
            return true;
        });

        // A family's parameters come one after another: the group of the one
        // before is asked for first.
        std::string lastStem;
        // References into a std::map stay valid when other groups are added, so the last group can
        // be kept across iterations.
        SMappingGroup* lastGroup = nullptr;
        const SMappingFamily* lastFamily = nullptr;
        SMappingGroup* lastFamilyGroup = nullptr;
        const std::string* lastOwnerName = nullptr;
        const SMappableParam* lastOwner = nullptr;
        // A group's role lists hold one id per mapping row: sized for its rows
        // at their first id instead of growing one reallocation at a time.
        const auto addRole = [](std::vector<int32_t>& ids, const SMappingGroup& group, int32_t id) {
            if (ids.empty())
                ids.reserve(std::max<size_t>(group.mMappingParamIds.size(), 1));
            ids.push_back(id);
        };
        // Walks the table once, in order. The order carries meaning: rows, role lists and envelope
        // points are matched by position alone.
        for (size_t r = 0; r < roles.size(); ++r)
        {
            const uint32_t index = roles[r].first;
            const ParamDescriptor* d = roles[r].second;
            const int32_t id = static_cast<int32_t>(slot * kParamIdsPerSlot + index);
            if (d->mMappingFlags & kMappingParam)
            {
                std::string stem = StripTrailingDigits(d->mName);
                // The null check matters for the first parameter: an empty stem would equal the
                // initial lastStem although no group has been found yet.
                if (lastGroup == nullptr || stem != lastStem)
                {
                    lastGroup = &record.mGroups[stem];
                    // Its rows follow one another: sized for them at once.
                    size_t rows = 1;
                    // Looks ahead to the end of the run with this stem. It only sizes the lists;
                    // each row is still added by its own iteration.
                    while (r + rows < roles.size() && (roles[r + rows].second->mMappingFlags & kMappingParam) &&
                           StripTrailingDigits(roles[r + rows].second->mName) == stem)
                        ++rows;
                    lastGroup->mMappingParamIds.reserve(lastGroup->mMappingParamIds.size() + rows);
                    lastGroup->mSourceIds.reserve(lastGroup->mSourceIds.size() + rows);
                    lastStem = std::move(stem);
                }
                const std::string& stemName = lastStem;
                SMappingGroup& group = *lastGroup;
                group.mMappingParamIds.push_back(id);
                // Whatever manager holds it, its changes reach the destination index.
                if (BaseParameter* holder = Param(id))
                    holder->CountValueChanges();
                const int64_t number = TrailingNumber(d->mName);
                int32_t source = -1;
                for (const SourceCandidate& candidate : candidates)
                {
                    bool covers = *candidate.name == d->mName;
                    // A candidate numbered 3 with 4 mappings covers the numbers 3 to 6: 6 - 3 is
                    // below 4, while 7 - 3 is not. The first candidate that covers the number
                    // wins.
                    if (!covers && candidate.count >= 2 && candidate.stem == stemName)
                        covers = number >= candidate.first &&
                                 number - candidate.first < static_cast<int64_t>(candidate.count);
                    if (covers)
                    {
                        source = static_cast<int32_t>(candidate.key);
                        break;
                    }
                }
                // Added even when no source was found, as -1: mSourceIds and mMappingParamIds are
                // read by the same index.
                group.mSourceIds.push_back(source);
                continue;
            }
            if ((d->mMappingFlags & (kMappingAmountParam | kMappingAmountEnvParam | kMappingBaseValueParam |
                                     kMappingTotalValueParam | kMappingMinValueParam | kMappingMaxValueParam)) == 0)
                continue;
            // The first of the slot's mappables by that name, as FindMappableIdByName finds it: the
            // candidates are those mappables, in its order. A mappable's roles come one after
            // another: its lookup is kept for the next.
            const std::string& ownerName = d->mMappableParamName;
            if (lastOwnerName == nullptr || *lastOwnerName != ownerName)
            {
                const auto owner =
                    std::find_if(candidates.begin(), candidates.end(),
                                 [&](const SourceCandidate& candidate) { return *candidate.name == ownerName; });
                lastOwnerName = &ownerName;
                // Looked up by the candidate's key, so the entry is the very mappable whose name
                // matched. No owner gives null, and the role is skipped below.
                lastOwner = owner == candidates.end() ? nullptr : FindMappable(owner->key);
            }
            const SMappableParam* entry = lastOwner;
            if (entry == nullptr || entry->mFamily == nullptr)
                continue;
            if (entry->mFamily != lastFamily)
            {
                // The group goes by the family's name, which is also the stem of its mapping
                // parameters, so roles and rows meet in the same group.
                lastFamilyGroup = &record.mGroups[entry->mFamily->mName];
                lastFamily = entry->mFamily;
            }
            SMappingGroup& group = *lastFamilyGroup;
            // A parameter takes one role only: when several flags are set, the first in this chain
            // counts.
            if (d->mMappingFlags & kMappingAmountParam)
                addRole(group.mAmountIds, group, id);
            else if (d->mMappingFlags & kMappingAmountEnvParam)
            {
                if (group.mEnvelopes.empty())
                {
                    // The group's first envelope parameter sets the number of points for all of
                    // its envelopes.
                    group.mEnvelopeSteps = ItemCountOf(Param(id));
                    itemCounts.emplace_back(id, static_cast<uint32_t>(group.mEnvelopeSteps));
                }
                // Envelopes follow one another in the table without a marker between them; a full
                // one means that this parameter begins the next.
                if (group.mEnvelopes.empty() || group.mEnvelopes.back().IsFull())
                {
                    SMappingEnvelope envelope;
                    envelope.mSteps = group.mEnvelopeSteps;
                    group.mEnvelopes.push_back(envelope);
                    // Its points follow: room for them at once, as many as the
                    // roles left can give.
                    const size_t points = static_cast<size_t>(std::min<uint64_t>(envelope.mSteps, roles.size() - r));
                    group.mEnvelopes.back().mXIds.reserve(points);
                    group.mEnvelopes.back().mYIds.reserve(points);
                }
                SMappingEnvelope& envelope = group.mEnvelopes.back();
                ++envelope.mFilled;
                // An envelope's parameters come as selector, then all X, then all Y. With 16 steps
                // the first id is the selector, the next 16 are X and the 16 after them Y.
                if (envelope.mSelectorId == -1)
                    envelope.mSelectorId = id;
                else if (envelope.mXIds.size() < envelope.mSteps)
                    envelope.mXIds.push_back(id);
                else if (envelope.mYIds.size() < envelope.mSteps)
                    envelope.mYIds.push_back(id);
            }
            else if (d->mMappingFlags & kMappingBaseValueParam)
                addRole(group.mBaseValueIds, group, id);
            else if (d->mMappingFlags & kMappingTotalValueParam)
                addRole(group.mTotalValueIds, group, id);
            else if (d->mMappingFlags & kMappingMinValueParam)
                addRole(group.mMinValueIds, group, id);
            else
                addRole(group.mMaxValueIds, group, id);
        }
        if (mConfigShared)
        {
            // Made here, before the hardware rows and the padding, because those hardware ids come
            // from this instance's slot 0.
            auto made = std::make_shared<SSlotGroupsPrototype>();
            made->mConfig = mConfig;
            made->mTable = table.GetSerial();
            made->mSlot = slot;
            forEachSource([&](uint32_t key, const SMappableParam& entry) {
                made->mSources.push_back({key, entry.mFamily, entry.mNbMapping, entry.mMappingParamName});
                return true;
            });
            made->mItemCounts = std::move(itemCounts);
            made->mGroups = record.mGroups;
            SlotGroupsPrototypes& prototypes = GetSlotGroupsPrototypes();
            std::lock_guard lock(prototypes.mLock);
            // A config read again from a changed file replaces the tables the older one gave.
            std::erase_if(prototypes.mKnown, [&](const auto& known) {
                return known->mTable == made->mTable && known->mSlot == slot && known->mConfig != mConfig;
            });
            // At the limit the oldest prototype goes. Slots already built from it have their own
            // copy of the groups.
            if (prototypes.mKnown.size() >= kMaxSlotPrototypes)
                prototypes.mKnown.erase(prototypes.mKnown.begin());
            prototypes.mKnown.push_back(std::move(made));
        }
    }

    if (slot != 0)
    {
        // The part slots have no hardware value parameters of their own in use: they take the
        // total, minimum and maximum ids of slot 0. Indexing makes the group where it is missing.
        const SMappingGroup& shared = mSlots[0].mGroups[kHardwareMappedGroup];
        SMappingGroup& own = record.mGroups[kHardwareMappedGroup];
        own.mTotalValueIds = shared.mTotalValueIds;
        own.mMinValueIds = shared.mMinValueIds;
        own.mMaxValueIds = shared.mMaxValueIds;
    }
    for (auto& [name, group] : record.mGroups)
    {
        // Each mapping needs one amount and one envelope. With unequal counts, matching by
        // position would join an amount to another row's envelope.
        if (group.mAmountIds.size() != group.mEnvelopes.size())
            THROW_CEXCEPTION("Inconsistency between macro amount and envelopes size");
        const size_t n = group.mMappingParamIds.size();
        // Pads the lists to one entry per mapping row: 3 rows with 2 amounts get -1 for the third.
        // The minimum and maximum lists are not padded, so their readers check the size.
        group.mAmountIds.resize(n, -1);
        group.mEnvelopes.resize(n);
        group.mBaseValueIds.resize(n, -1);
        group.mTotalValueIds.resize(n, -1);
    }
    // Set only once the groups are complete; GetCurrentMappingPage uses it as the page of
    // per-instrument families.
    record.mInstrument = effective;
    ForgetDestinations();
    PublishSnapshot();
    return result;
}

// ---------------------------------------------------------------------------
// Lookups

bool ParamMappingMgr::FindMappableIdByName(const std::string& name, uint32_t& id, int32_t slot) const
{
    // Compares the mapping parameter's name, not the mappable's own name as
    // GetMappedDestinationByName does. The lowest slot wins, and id is left alone when nothing is
    // found.
    for (const SSlotMappings& record : mSlots)
        for (const auto& [key, entry] : record.mMappables)
        {
            const int32_t entrySlot = entry.mSlot < 0 ? static_cast<int32_t>(mCurrentSlot) : entry.mSlot;
            if (entrySlot == slot && entry.mMappingParamName == name)
            {
                id = key;
                return true;
            }
        }
    return false;
}

void ParamMappingMgr::SetMapping(uint32_t mappingParamId, int32_t familySlot, int32_t destination)
{
    int32_t stored = destination;
    // "None", full ids and ids of slot 0 are stored as they are; only other slots need the offset
    // taken off.
    if (destination != -1 && familySlot != kFamilySlotAny && familySlot != 0)
    {
        const int32_t slot = SlotOf(destination);
        // An id of slot 0 is accepted too, as it already has the relative form. An id of a third
        // slot would come back from DestinationOf as another parameter, so it is refused.
        if (slot < 0 || (slot != 0 && slot != familySlot))
        {
            CLog::Log("parameters", CLog::kError, "Can't set mapping: paramid ", destination,
                      " doesn't belong to slot ", familySlot);
            return;
        }
        // For slot 2, 2 * kParamIdsPerSlot + 5 is stored as 5, and DestinationOf adds the same
        // offset back.
        stored = static_cast<int32_t>(static_cast<uint32_t>(destination) -
                                      static_cast<uint32_t>(slot) * kParamIdsPerSlot);
    }
    SetInt(2, static_cast<int32_t>(mappingParamId), stored);
}

// Gives the index of the page a family shows now: one page for all, one per instrument number, or
// one per slot.
uint32_t ParamMappingMgr::GetCurrentMappingPage(MappingPageType type) const
{
    switch (type)
    {
        case MappingPageType::kSingle: return 0;
        case MappingPageType::kPerInstrument: return static_cast<uint32_t>(mSlots[mCurrentSlot].mInstrument);
        case MappingPageType::kPerSlot: return mCurrentSlot;
    }
    // Reached only by a type outside the cases above; it throws, since no page index would be
    // right.
    const std::string text = "unknown param mapping type" + std::to_string(static_cast<int32_t>(type));
    CLog::Log("parameters", CLog::kError, "ParamMappingMgr [ GetCurrentMappingPage ] ", text);
    throw std::out_of_range(text);
}

void ParamMappingMgr::ResolveDestinationConditions(SResolvedDestination& out,
                                                   const SDestinationDefinition& definition, int32_t slot)
{
    // The definition's own name and range hold unless a condition below replaces them.
    out.mName = definition.mName;
    out.mRange = definition.mRange;
    // Looks a name up in the slot's table. A failure is logged and leaves id as it was.
    const auto find = [&](const std::string& name, int32_t& id) {
        uint32_t found = 0;
        if (slot < 0 || slot > 2 || !mDescProxy->FindParamId(static_cast<uint32_t>(slot), name, found))
        {
            CLog::Log("parameters", CLog::kError, "ParamMappingMgr: Can't find parameter '", name, "' in slot ", slot);
            return false;
        }
        id = static_cast<int32_t>(found);
        return true;
    };
    // -1 marks an attribute the condition doesn't use, so a condition can't test for -1 itself.
    const auto given = [](float v) { return v != -1.f; };
    // Conditions are tried in order, and the first that holds decides. One with an else part
    // decides either way, so nothing after it is tried.
    for (const SDestinationCondition& c : definition.mConditions)
    {
        bool holds = true;
        // "1" stands for a condition that holds without any parameter, fit for a last fallback.
        if (c.mIf != "1")
        {
            int32_t first = -1;
            if (!find(c.mIf, first))
                return;
            const float value = FloatOf(first);
            const float index = static_cast<float>(DiscreteIndex(first));
            // Only one test applies, the first given in this order. The greater and less tests
            // include their bound, so a limit of 0.5 is met by 0.5.
            if (c.mSampleActive)
            {
                // A sample counts as active when the parameter is an audio sample object and the
                // first byte of its data is not zero.
                const ParamDescriptor* d = Descriptor(first);
                BaseParameter* p = Param(first);
                holds = d && d->HasFlag(kAudioSampleObject) && p && p->GetValue().IsData() &&
                        p->GetValue().GetSize() > 0 && p->GetValue().GetData()[0] != 0;
            }
            else if (given(c.mDiscreteValue))
                holds = index == c.mDiscreteValue;
            else if (given(c.mNotDiscreteValue))
                holds = index != c.mNotDiscreteValue;
            else if (given(c.mValue))
                holds = value == c.mValue;
            else if (given(c.mGreaterThan))
                holds = value >= c.mGreaterThan;
            else if (given(c.mLessThan))
                holds = value <= c.mLessThan;

            int32_t second = -1;
            // An unknown second parameter is logged and its test dropped; the first test alone
            // then decides.
            if (!c.mAndIf.empty() && find(c.mAndIf, second))
            {
                const float v2 = FloatOf(second);
                const float i2 = static_cast<float>(DiscreteIndex(second));
                if (given(c.mAndGreaterThan))
                    holds = holds && v2 >= c.mAndGreaterThan;
                else if (given(c.mAndLessThan))
                    holds = holds && v2 <= c.mAndLessThan;
                else if (given(c.mAndDiscreteValue))
                    holds = holds && i2 == c.mAndDiscreteValue;
                else if (given(c.mAndNotDiscreteValue))
                    holds = holds && i2 != c.mAndNotDiscreteValue;
                else if (given(c.mAndValue))
                    holds = holds && v2 == c.mAndValue;
                else if (given(c.mAndNotValue))
                    holds = holds && v2 != c.mAndNotValue;

                int32_t third = -1;
                // Reached only when the second parameter was named and found. It has no greater or
                // less test.
                if (!c.mAnd2If.empty() && find(c.mAnd2If, third))
                {
                    const float v3 = FloatOf(third);
                    const float i3 = static_cast<float>(DiscreteIndex(third));
                    if (given(c.mAnd2DiscreteValue))
                        holds = holds && i3 == c.mAnd2DiscreteValue;
                    else if (given(c.mAnd2NotDiscreteValue))
                        holds = holds && i3 != c.mAnd2NotDiscreteValue;
                    else if (given(c.mAnd2Value))
                        holds = holds && v3 == c.mAnd2Value;
                    else if (given(c.mAnd2NotValue))
                        holds = holds && v3 != c.mAnd2NotValue;
                }
            }
        }
        if (holds)
        {
            out.mName = c.mParam;
            out.mRange = c.mRange;
            return;
        }
        // The alternative parameter takes the same range as the main one.
        if (!c.mElseParam.empty())
        {
            out.mName = c.mElseParam;
            out.mRange = c.mRange;
            return;
        }
    }
}

// ---------------------------------------------------------------------------
// Queries

bool ParamMappingMgr::ResolveDestination(uint32_t source, const SMappableParam& entry, int32_t& destination,
                                         int64_t n)
{
    // n counts from 0 and must be below the number of mappings the mappable declares.
    if (n < 0 || static_cast<uint64_t>(n) >= entry.mNbMapping || entry.mFamily == nullptr)
        return false;
    const int32_t rowSlot = entry.mSlot < 0 ? static_cast<int32_t>(mCurrentSlot) : entry.mSlot;
    if (rowSlot < 0 || rowSlot > 2)
        return false;
    const auto& groups = mSlots[static_cast<size_t>(rowSlot)].mGroups;
    auto it = groups.find(entry.mFamily->mName);
    if (it == groups.end())
        return false;
    const SMappingGroup& group = it->second;
    // Counts the rows of this source alone. With sources {7, 9, 7}, n = 1 for source 7 is the
    // third row.
    int64_t count = 0;
    for (size_t i = 0; i < group.mSourceIds.size() && i < group.mMappingParamIds.size(); ++i)
    {
        if (group.mSourceIds[i] != static_cast<int32_t>(source))
            continue;
        if (count++ != n)
            continue;
        // destination is written here even when the row is empty: it is then -1 and the result
        // false. The earlier exits leave it untouched.
        destination = DestinationOf(IntOf(group.mMappingParamIds[i]), entry.mFamily->mSlot, rowSlot);
        return destination != -1;
    }
    return false;
}

bool ParamMappingMgr::GetMappedDestination(uint32_t source, int32_t& destination, int64_t n)
{
    if (mCurrentSlot > 2)
        return false;
    const SMappableParam* entry = FindMappable(source);
    return entry != nullptr && ResolveDestination(source, *entry, destination, n);
}

bool ParamMappingMgr::GetUniqueMappedDestination(uint32_t source, int32_t& destination)
{
    if (mCurrentSlot > 2)
        return false;
    const SMappableParam* entry = FindMappable(source);
    // A mappable with several mappings is a macro and has no single destination, so it gives false
    // even when just one of its rows is set.
    if (entry == nullptr || entry->mNbMapping >= 2)
        return false;
    return ResolveDestination(source, *entry, destination, 0);
}

bool ParamMappingMgr::GetUniqueMappedDestination(uint32_t source, uint32_t& destination)
{
    int32_t found = -1;
    if (!GetUniqueMappedDestination(source, found))
        return false;
    // Written only on success, unlike the signed overload, which may leave -1 behind.
    destination = static_cast<uint32_t>(found);
    return true;
}

std::vector<uint32_t> ParamMappingMgr::GetMappedParamsForDestination(uint32_t destination)
{
    std::vector<uint32_t> result;
    const int32_t slot = SlotOf(static_cast<int32_t>(destination));
    if (slot < 0)
        return result;
    // Only mappables in the destination's own slot are searched. A mappable with two rows on the
    // same destination appears twice.
    for (const auto& [id, entry] : mSlots[static_cast<size_t>(slot)].mMappables)
        for (uint64_t n = 0; n < entry.mNbMapping; ++n)
        {
            int32_t found = -1;
            if (GetMappedDestination(id, found, static_cast<int64_t>(n)) &&
                found == static_cast<int32_t>(destination))
                result.push_back(id);
        }
    return result;
}

// Lists every mapping row of every slot with its resolved destination, so that a query for one
// destination needs no family lookups. The rows point into the groups, so ForgetDestinations must
// follow any change to those.
void ParamMappingMgr::IndexDestinations()
{
    // Read first: a change made while indexing makes the next query index again.
    mIndexedChanges = BaseParameter::CountedValueChanges();
    mRowsByDestination.clear();
    size_t rows = 0;
    for (const SSlotMappings& record : mSlots)
        for (const auto& [name, group] : record.mGroups)
            rows += group.mMappingParamIds.size();
    mRowsByDestination.reserve(rows);
    for (uint32_t s = 0; s < kNbProcessorSlots; ++s)
        for (const auto& [name, group] : mSlots[s].mGroups)
        {
            // A group without mapping parameters maps nothing: its family is not looked up.
            if (group.mMappingParamIds.empty())
                continue;
            const SMappingFamily* family = mConfig->FindFamily(name, group.mFamilyHint);
            if (family == nullptr)
            {
                CLog::Log("parameters", CLog::kDebug, "ParamMappingMgr [ GetAllMappablesAndAmountsForMapped ] ",
                          "Can't find mapping family ", name);
                continue;
            }
            // Rows without a destination are listed too, as -1. A later refresh can then fill them
            // in without building the index again.
            for (size_t i = 0; i < group.mMappingParamIds.size(); ++i)
                mRowsByDestination.push_back(
                    {DestinationOf(IntOf(group.mMappingParamIds[i]), family->mSlot, static_cast<int32_t>(s)),
                     static_cast<uint32_t>(i), &group, s, family->mType == MappingPageType::kPerSlot,
                     group.mMappingParamIds[i], family->mSlot});
        }
    mDestinationsIndexed = true;
}

// Reads the held ids again, for one holder or, without a value, for all.
void ParamMappingMgr::RefreshDestinations(std::optional<int32_t> holder)
{
    // The groups are those indexed (any change to them forgets the index):
    // only what their mapping parameters hold has moved. Holders are mostly
    // internal ids, negative as int32_t: none is taken for "all".
    for (SDestinationRow& row : mRowsByDestination)
        if (!holder || row.holder == *holder)
            row.destination = DestinationOf(IntOf(row.holder), row.familySlot, static_cast<int32_t>(row.slot));
}

void ParamMappingMgr::KeepIndexesAfterWrite(int32_t holder, int32_t before, uint64_t changesBefore, bool index,
                                            bool macroRows)
{
    // Loading default macros writes one holder before each lookup: reading
    // every row again each time made the loads quadratic. The count is asked
    // first: most writes are not the one change counted, and need no lookup.
    if (BaseParameter::CountedValueChanges() != changesBefore + 1)
        return;
    // When this holder isn't counted, the one change seen came from another parameter, and the
    // index would miss it.
    const BaseParameter* p = Param(holder);
    if (p == nullptr || !p->CountsValueChanges())
        return;
    const int32_t now = IntOf(holder);
    // The holder is unchanged, so the counted change was someone else's. The index stays behind
    // the count, and the next query refreshes it.
    if (now == before)
        return;
    // Asked again after the edit, as the edit may have led to the index being dropped in the
    // meantime.
    if (index && mDestinationsIndexed)
    {
        // Its rows hold what was just read.
        for (SDestinationRow& row : mRowsByDestination)
            if (row.holder == holder)
                row.destination = DestinationOf(now, row.familySlot, static_cast<int32_t>(row.slot));
        // Set to the one change handled here, not to the present count, so that any later change
        // is still noticed.
        mIndexedChanges = changesBefore + 1;
    }
    if (macroRows && mMacroRowsListed)
    {
        for (SMacroRow& row : mMacroRows)
            if (row.holder == holder)
                row.full = DestinationOf(now, row.slot, row.slot);
        mMacroRowsChanges = changesBefore + 1;
    }
}

// Adds to out a record for each row that drives the destination; out is not cleared first.
void ParamMappingMgr::GetAllMappablesAndAmountsForMapped(uint32_t destination, std::vector<SMappingRecord>& out)
{
    if (!mDestinationsIndexed)
        IndexDestinations();
    else if (mIndexedChanges != BaseParameter::CountedValueChanges())
    {
        // Only held values changed, so reading them again is enough and the rows can stay.
        mIndexedChanges = BaseParameter::CountedValueChanges();
        RefreshDestinations(std::nullopt);
    }
    const int32_t wanted = static_cast<int32_t>(destination);
    for (auto it = mRowsByDestination.begin(); it != mRowsByDestination.end(); ++it)
    {
        if (it->destination != wanted)
            continue;
        const SMappingGroup& group = *it->group;
        const size_t i = it->row;
        const int32_t source = i < group.mSourceIds.size() ? group.mSourceIds[i] : -1;
        // Families with a page per slot show only what concerns the selected slot. Their source
        // must be a mappable of slot 0, so a row with source -1 is dropped here.
        if (it->perSlot)
        {
            auto entry = mSlots[0].mMappables.find(static_cast<uint32_t>(source));
            if (entry == mSlots[0].mMappables.end())
                continue;
            const int32_t entrySlot = entry->second.mSlot < 0 ? static_cast<int32_t>(it->slot) : entry->second.mSlot;
            if (entrySlot != static_cast<int32_t>(mSelectedSlot))
                continue;
        }
        // Lists may be shorter than the rows, the minimum and maximum ones above all; a missing
        // entry becomes -1.
        const auto at = [&](const std::vector<int32_t>& list) { return i < list.size() ? list[i] : -1; };
        SMappingRecord record;
        record.mSourceId = source;
        record.mBaseValueId = at(group.mBaseValueIds);
        record.mTotalValueId = at(group.mTotalValueIds);
        record.mMinValueId = at(group.mMinValueIds);
        record.mMaxValueId = at(group.mMaxValueIds);
        record.mAmountId = at(group.mAmountIds);
        if (i < group.mEnvelopes.size())
            record.mEnvelope = group.mEnvelopes[i];
        out.push_back(std::move(record));
    }
}

bool ParamMappingMgr::GetMappedDestinationByName(const std::string& name, int32_t& destination, int64_t n)
{
    for (const SSlotMappings& record : mSlots)
        for (const auto& [id, entry] : record.mMappables)
        {
            const int32_t entrySlot = entry.mSlot < 0 ? static_cast<int32_t>(mCurrentSlot) : entry.mSlot;
            // Only mappables that act for slot 0 count. The first with the name decides, even when
            // it has no destination.
            if (entry.mName == name && entrySlot == 0)
                return GetMappedDestination(id, destination, n);
        }
    return false;
}

bool ParamMappingMgr::GetMappingRecord(uint32_t source, int64_t n, int32_t& mappingParamId, SMappingRecord& record)
{
    if (mCurrentSlot > 2)
        return false;
    const int32_t slot = SlotOf(static_cast<int32_t>(source));
    if (slot < 0)
        return false;
    // The mappable comes from the source's own slot, but its rows are read from the current slot's
    // group below.
    auto it = mSlots[static_cast<size_t>(slot)].mMappables.find(source);
    if (it == mSlots[static_cast<size_t>(slot)].mMappables.end() || n < 0 ||
        static_cast<uint64_t>(n) >= it->second.mNbMapping || it->second.mFamily == nullptr)
        return false;
    const auto& groups = mSlots[mCurrentSlot].mGroups;
    auto group = groups.find(it->second.mFamily->mName);
    if (group == groups.end())
        return false;
    const SMappingGroup& g = group->second;
    int64_t count = 0;
    for (size_t i = 0; i < g.mSourceIds.size() && i < g.mMappingParamIds.size(); ++i)
    {
        // The count moves only on rows of this source, because the right side of || is not
        // evaluated when the ids differ.
        if (g.mSourceIds[i] != static_cast<int32_t>(source) || count++ != n)
            continue;
        mappingParamId = g.mMappingParamIds[i];
        record = SMappingRecord{};
        record.mSourceId = static_cast<int32_t>(source);
        // A row without an amount entry is still a mapping: the record then holds only its source.
        if (i >= g.mAmountIds.size())
            return true;
        const auto at = [&](const std::vector<int32_t>& list) { return i < list.size() ? list[i] : -1; };
        record.mBaseValueId = at(g.mBaseValueIds);
        record.mTotalValueId = at(g.mTotalValueIds);
        record.mMinValueId = at(g.mMinValueIds);
        record.mMaxValueId = at(g.mMaxValueIds);
        record.mAmountId = at(g.mAmountIds);
        if (!g.mEnvelopes.empty())
        {
            if (i >= g.mEnvelopes.size())
                return false;
            record.mEnvelope = g.mEnvelopes[i];
        }
        return true;
    }
    return false;
}

bool ParamMappingMgr::IsMappedToMacro(uint32_t id)
{
    const int32_t slot = SlotOf(static_cast<int32_t>(id));
    // Only the first mapping is looked at, and only for an id that is itself mappable.
    if (slot < 0 || mSlots[static_cast<size_t>(slot)].mMappables.count(id) == 0)
        return false;
    int32_t destination = -1;
    if (!GetMappedDestination(id, destination, 0))
        return false;
    const ParamDescriptor* d = Descriptor(destination);
    return d != nullptr && d->mNbMapping > 1;
}

bool ParamMappingMgr::IsMappedToContinuous(uint32_t id)
{
    const int32_t slot = SlotOf(static_cast<int32_t>(id));
    if (slot < 0 || mSlots[static_cast<size_t>(slot)].mMappables.count(id) == 0)
        return false;
    int32_t destination = -1;
    // Without a mapping the answer depends on the view: yes while the main slot is selected, no
    // for a part.
    if (!GetMappedDestination(id, destination, 0))
        return mSelectedSlot == 0;
    return !IsSource(destination);
}

// Follows a control's mapping until it reaches a macro and gives its number from 1: a control
// mapped to the slot's second macro gives 2. The id itself may already be a macro.
bool ParamMappingMgr::GetMacroNumber(uint32_t id, int32_t& number)
{
    // Chains of mapped controls are short; the bound keeps a bad one finite.
    for (uint32_t depth = 0; depth < kMaxPredictionDepth; ++depth)
    {
        const int32_t slot = SlotOf(static_cast<int32_t>(id));
        if (slot < 0)
            return false;
        const auto& macros = mSlots[static_cast<size_t>(slot)].mMacroParamIds;
        auto it = std::find(macros.begin(), macros.end(), static_cast<int32_t>(id));
        if (it != macros.end())
        {
            number = static_cast<int32_t>(it - macros.begin()) + 1;
            return true;
        }
        int32_t next = -1;
        // The chain ends at an unmapped control or at one with several mappings, as there is no
        // single way on.
        if (!GetUniqueMappedDestination(id, next))
            return false;
        id = static_cast<uint32_t>(next);
    }
    return false;
}

bool ParamMappingMgr::IsCurrentMappedParamMacroLike()
{
    // Without a target there is nothing to restrict, so the answer is the same as for a macro.
    if (mMapAssignTargetId == -1)
        return true;
    const SMappableParam* entry = FindMappable(static_cast<uint32_t>(mMapAssignTargetId));
    if (entry && entry->mNbMapping >= 2)
        return true;
    return IsMappedToMacro(static_cast<uint32_t>(mMapAssignTargetId));
}

void ParamMappingMgr::ListenToDestination(int32_t id)
{
    if (id == -1 || mCurrentSlot > 2)
        return;
    BaseParameter* p = Param(id);
    // Thrown before the id enters the set, so the watched sets hold only ids whose parameter was
    // found.
    if (p == nullptr)
        throw std::out_of_range("ParamInterface " + std::to_string(static_cast<uint32_t>(id)) + " not found");
    // insert tells whether the id is new to the slot, so asking twice adds the listener once.
    if (mSlots[mCurrentSlot].mWatchedDestinations.insert(static_cast<uint32_t>(id)).second)
        p->AddListener(this);
}

// ---------------------------------------------------------------------------
// Audio snapshot

ParamMappingMgr::SetUpHold::~SetUpHold()
{
    try
    {
        // Holds can be nested: only the last one to end publishes, and only if a publish was asked
        // for meanwhile. Many changes during set-up thus cost one snapshot.
        if (--mManager.mSetUpHeld == 0 && mManager.mSnapshotDirty)
            mManager.PublishSnapshot();
    }
    catch (const std::exception& e)
    {
        CLog::Log("internal", CLog::kError, "mapping snapshot not published: ", e.what());
    }
    catch (...)
    {
        // Nothing may leave a destructor: an exception here would end the process, so it is logged
        // instead.
        CLog::Log("internal", CLog::kError, "mapping snapshot not published");
    }
}

// Builds a complete, self-contained picture of the mappings for the audio side, which then needs
// none of the manager's maps. During a SetUpHold it only notes that one is due.
void ParamMappingMgr::PublishSnapshot()
{
    if (mSetUpHeld > 0)
    {
        mSnapshotDirty = true;
        return;
    }
    mSnapshotDirty = false;
    auto snapshot = std::make_unique<MappingSnapshot>();
    for (uint32_t s = 0; s < kNbProcessorSlots; ++s)
    {
        for (const auto& [name, group] : mSlots[s].mGroups)
        {
            const SMappingFamily* family = mConfig->FindFamily(name);
            if (family == nullptr)
                continue;
            for (size_t i = 0; i < group.mMappingParamIds.size(); ++i)
            {
                MappingSnapshot::Row row;
                row.mSource = i < group.mSourceIds.size() ? group.mSourceIds[i] : -1;
                row.mDestination =
                    DestinationOf(IntOf(group.mMappingParamIds[i]), family->mSlot, static_cast<int32_t>(s));
                // Rows without a destination have nothing to compute and are left out, so row
                // numbers in the snapshot differ from those in the group.
                if (row.mDestination == -1)
                    continue;
                row.mAmount = i < group.mAmountIds.size() ? group.mAmountIds[i] : -1;
                if (i < group.mEnvelopes.size())
                {
                    row.mSelector = group.mEnvelopes[i].mSelectorId;
                    row.mXIds = group.mEnvelopes[i].mXIds;
                    row.mYIds = group.mEnvelopes[i].mYIds;
                }
                BaseParameter* destination = Param(row.mDestination);
                // Noted here so that the audio side need not ask the parameter what kind it is.
                row.mTwoStateDestination = destination && destination->IsList() && ItemCountOf(destination) == 2;
                snapshot->mRows.push_back(std::move(row));
            }
        }
        for (const auto& [id, entry] : mSlots[s].mMappables)
        {
            MappingSnapshot::Source source;
            source.mId = id;
            // Bounds the list against a very large mapping count; mappings from the 257th on are
            // not visible to the audio side.
            for (uint64_t n = 0; n < entry.mNbMapping && n < 256; ++n)
            {
                int32_t destination = -1;
                // An unmapped entry stays as -1, so the position in the list remains the mapping
                // number that GetMappedDestinationAudio is asked for.
                source.mDestinations.push_back(
                    ResolveDestination(id, entry, destination, static_cast<int64_t>(n)) ? destination : -1);
            }
            snapshot->mSources.push_back(std::move(source));
        }
    }
    // Sorted by id, which std::unique needs: it removes only neighbours that are equal.
    std::sort(snapshot->mSources.begin(), snapshot->mSources.end(),
              [](const auto& a, const auto& b) { return a.mId < b.mId; });
    snapshot->mSources.erase(std::unique(snapshot->mSources.begin(), snapshot->mSources.end(),
                                         [](const auto& a, const auto& b) { return a.mId == b.mId; }),
                             snapshot->mSources.end());
    for (const auto& [id, value] : mBaseValues)
        snapshot->mBaseValues.emplace_back(static_cast<uint32_t>(id), value);
    mHardwareSelect.store(mSlots[0].mSelectHeld || mSlots[1].mSelectHeld || mSlots[2].mSelectHeld);
    mMainSelect.store(mSlots[0].mSelectHeld);
    // Comes last and hands over the finished snapshot, so a reader gets either the old one or the
    // new one whole.
    mSnapshots.Publish(std::move(snapshot));
}

bool ParamMappingMgr::GetMappedDestinationAudio(uint32_t source, int32_t& destination, int32_t n) const noexcept
{
    // The reader holds the snapshot while it is in scope; entry points into it and must not be
    // used afterwards.
    MappingSnapshotPublisher::Reader snapshot(mSnapshots);
    const MappingSnapshot::Source* entry = snapshot->FindSource(source);
    if (entry == nullptr || n < 0 || static_cast<size_t>(n) >= entry->mDestinations.size())
        return false;
    // Written even when the mapping is empty, as -1 with a false result.
    destination = entry->mDestinations[static_cast<size_t>(n)];
    return destination != -1;
}

void ParamMappingMgr::ComputeMappedValues(uint32_t source, float value,
                                          std::vector<std::pair<int32_t, float>>& out) noexcept
{
    // Without a way to read values on the audio side there is nothing to predict from, and out is
    // left as it came.
    if (!mAudioReader)
        return;
    MappingSnapshotPublisher::Reader snapshot(mSnapshots);
    // mScratch is a member reused from call to call, so two calls must not run at the same time.
    PredictDestinationValues(*snapshot, source, value, mAudioReader, out, mScratch);
}

} // namespace Quarvin::WrapperLib
