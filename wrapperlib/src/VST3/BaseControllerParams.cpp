// Parameter creation, actions creation and lookups of the controller.
#include "VST3/BaseController.h"

#include "VST3/ControllerTables.h"
#include "VST3/SlotValueSends.h"
#include "Params/DisplayStream.h"

#include "CLog.h"
#include "CTiming.h"
#include "LogAssert.h"
#include "LogLines.h"
#include "NumberText.h"
#include "PathUtils.h"
#include "PopulatedPages.h"
#include "Resources.h"
#include "xml_tools.h"

#include "Params/Preferences.h"
#include "Preset/PresetTables.h"
#include "QuarvinProcessor/PlugInsManager.h"
#include "QuarvinProcessor/ProcessDataManager.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>

using namespace Steinberg;

namespace Quarvin::WrapperLib
{

namespace
{
const char* const kGetFloatOnData = "GetFloat called on a ParamValue containing data.";

// Gives a data default as 0. Callers choose whether that deserves a log line: the VST parameter
// list asks for one, while internal parameters, which may hold data, pass false.
float DefaultFloatOf(const ParamDescriptor& d, bool logData)
{
    if (d.mDefaultValue.IsFloat())
        return d.mDefaultValue.GetFloat();
    if (logData)
        CLog::Log("internal", CLog::kError, kGetFloatOnData);
    return 0.f;
}

// Where a table holds the parameters the controller knows by name (internal
// ones with their flag), -1 where it has none: the same for every instance, so looked up once per table
// (tables live as long as the process and their names never change).
struct NamedParamIndices
{
    // In all three arrays position i belongs to name i of the matching name list, so an absent
    // name must keep its place as -1 rather than be skipped.
    std::array<int64_t, kSpecialParamNames.size()> mSpecial;
    std::array<int64_t, kReservedVstParamNames.size()> mReservedVst;
    std::array<int64_t, kReservedInternalParamNames.size()> mReservedInternal;
};

// The first call for a table resolves the names, and later calls only look up its serial. The
// returned reference stays good after the lock is released, because map nodes do not move and no
// entry is erased here.
const NamedParamIndices& NamedParamIndicesOf(const InstrumentParamDesc& table)
{
    // Allocated once and never deleted, so neither the lock nor the map is destroyed at process
    // exit while another thread or a late destructor might still use it.
    static std::mutex* lock = new std::mutex;
    // Keyed by the table's serial: a table read again may take a freed one's address.
    static auto* known = new std::map<uint64_t, NamedParamIndices>;
    std::lock_guard<std::mutex> guard(*lock);
    // A new entry is filled while the lock is still held, so a second instance asking for the same
    // table waits and then finds it complete.
    const auto [entry, made] = known->try_emplace(table.GetSerial());
    if (made)
    {
        const auto resolve = [&table](const char* name) -> int64_t {
            // A name list may have null places. They resolve to -1 like a name the table does not
            // know.
            if (name == nullptr)
                return -1;
            const auto index = table.GetParamIndex(name);
            return index ? static_cast<int64_t>(*index) : -1;
        };
        for (size_t i = 0; i < kSpecialParamNames.size(); ++i)
            entry->second.mSpecial[i] = resolve(kSpecialParamNames[i]);
        for (size_t i = 0; i < kReservedVstParamNames.size(); ++i)
            entry->second.mReservedVst[i] = resolve(kReservedVstParamNames[i]);
        for (size_t i = 0; i < kReservedInternalParamNames.size(); ++i)
            entry->second.mReservedInternal[i] = resolve(kReservedInternalParamNames[i]);
    }
    return entry->second;
}
} // namespace

// ---------------------------------------------------------------------------
// Creation

bool BaseController::CreateAndAddAllParameters(uint32_t slot, std::optional<int32_t> tableIndex)
{
    // The slot number is checked before anything is cleared, so a refused call leaves the
    // parameters and mappings as they were.
    if (slot > 2)
    {
        CLog::Log("internal", CLog::kError, SourceBaseName(__FILE__), ":", __LINE__, " [ CreateAndAddAllParameters ] ",
                  "Bad slot id ", slot);
        return false;
    }
    // Rebuilds the slot from its table in a fixed order: mappings cleared, internal parameters,
    // MIDI CC helpers, VST parameters, named ids, then the mappings again. Clearing comes first
    // because the lists the old rows were set up from are emptied below, and InitializeSlot needs
    // the new lists in place.
    mParamMappingMgr.ClearSlot(slot);
    // Only a part's table is chosen here. Without an index the part gets -1, and a negative index
    // means below that the slot has no descriptors and ends up with empty lists.
    if (slot != 0)
        mParamDescProxy.SetInstrumentIndexForSlot(slot, tableIndex.value_or(-1));
    const int32_t proxyIndex = mParamDescProxy.GetSlotDescriptorsIndex(slot);
    bool hasDescriptors = proxyIndex >= 0;
    if (hasDescriptors)
    {
        // A trial access: if the table cannot be had, the slot is treated as one without
        // descriptors, so the later uses of this table need no handling of their own.
        try
        {
            mParamDescProxy.GetInstrumentParamDesc(slot);
        }
        catch (const std::exception&)
        {
            hasDescriptors = false;
        }
    }

    ControllerSlot& s = mSlots[slot];
    s.mInternalParameters.clear();
    if (hasDescriptors)
    {
        CTiming timing("Add internal params", CLog::kNotice, true);
        // One parameter is made for each descriptor, in table order and without gaps. The lookups
        // depend on this, since they take the index held in an id as the position in this list.
        const ParamDescRange range = mParamDescProxy.GetInternalParamRange(slot);
        // Hundreds, written next: their pages in one call rather than a fault each.
        ReserveResident(s.mInternalParameters, range.size());
        uint32_t id = range.mFirstId;
        for (const ParamDescriptor& d : range)
        {
            const auto& items = d.GetItems();
            InternalParam& p = s.mInternalParameters.emplace_back(id, d.mDisplayName, d.mIsList, &items, d.mUnit,
                                                                  DefaultFloatOf(d, false), DescriptorTexts{});
            // The mapping manager indexes its rows by what these hold.
            if (d.mMappingFlags & kMappingParam)
                p.CountValueChanges();
            // The constructor above could take only a float, which is 0 for a data default. This
            // call stores the default itself, data included.
            p.SetValue(d.mDefaultValue, kOriginInternal, kNotifyNever);
            ++id;
        }
    }

    // Attached before the VST list is built, because both the count and the loop below ask where
    // the helpers begin. A main slot without descriptors detaches them.
    if (slot == 0)
        mMidiCCHelpers.Attach(hasDescriptors ? SharedMidiCCHelpers::ForTable(mParamDescProxy.GetInstrumentParamDesc(0))
                                             : nullptr);
    s.mVstParameters.clear();
    if (hasDescriptors)
    {
        CTiming timing("Add vst params", CLog::kNotice, true);
        const ParamDescRange range = mParamDescProxy.GetVstParamRange(slot);
        // The main slot's list stops at the shared MIDI CC helpers.
        size_t count = range.size();
        // The count only sizes the reservation; the break in the loop is what ends the list. With
        // 300 descriptors from id 0 and helpers starting at id 200, min(300, 200 - 0) reserves
        // 200. Testing that the helpers do not start before the range keeps the unsigned
        // subtraction from wrapping.
        if (const SharedMidiCCHelpers* helpers = slot == 0 ? mMidiCCHelpers.GetShared() : nullptr;
            helpers != nullptr && helpers->GetFirstId() >= range.mFirstId)
            count = std::min<size_t>(count, helpers->GetFirstId() - range.mFirstId);
        ReserveResident(s.mVstParameters, count);
        uint32_t id = range.mFirstId;
        for (const ParamDescriptor& d : range)
        {
            if (slot == 0 && mMidiCCHelpers.Contains(id))
                break; // the tail of the list: shared by the process
            // As with the internal list, the position must equal the id's index within the slot,
            // because GetHostParameterObject indexes the list directly.
            s.mVstParameters.emplace_back(id, d.mIsList, d.mDisplayName, d.mUnit, static_cast<int32_t>(d.mVstFlags),
                                          DefaultFloatOf(d, true), &d.GetItems(), d.mVstUnitId, d.mMapping,
                                          DescriptorTexts{});
            ++id;
        }
    }

    // Part reset: the main-slot parameters that belong to this part go back
    // to their defaults when the part changes after initialization.
    if (mIsInitialized.load() && !mApplyingPresetData.load())
    {
        // The reset is a best effort: if the main table cannot be read, the exception ends it and
        // the slot is still completed below.
        try
        {
            // The slot is at most 2 here, so the prefix is five characters long, such as "Part1",
            // which is the length compared below. A shorter name simply does not match.
            const std::string prefix = "Part" + std::to_string(slot);
            for (const auto& [paramId, d] : mParamDescProxy.GetInstrumentParamDesc(0).GetMappingRoleParams())
            {
                // Only parameters that are both mappable and assignable and have exactly one
                // mapping are reset; others with the same prefix keep their values.
                if ((d->mMappingFlags & kMappable) == 0 || (d->mMappingFlags & kMapAssignable) == 0 ||
                    d->mNbMapping != 1 || d->mName.compare(0, 5, prefix) != 0)
                    continue;
                BaseParameter* p = FindParameter(paramId);
                if (p == nullptr)
                    continue;
                p->SetValue(d->mDefaultValue, kOriginPreset, kNotifyAlways);
            }
        }
        catch (const std::exception&)
        {
        }
    }

    if (!hasDescriptors)
    {
        // Without a table the named ids must not go on pointing at parameters that were just
        // removed, so they are reset before the forwarding and the followers are updated.
        mSpecialParamIds.ResetSlot(slot);
        UpdatePartForwarding(slot);
        UpdateShownValueFollowers(slot);
    }
    else
    {
        const NamedParamIndices& named = NamedParamIndicesOf(mParamDescProxy.GetInstrumentParamDesc(slot));
        // Turns an index within the table into an id of this controller: index 7 in slot 2 becomes
        // 2 * kParamIdsPerSlot + 7. An absent name stays -1, which the getters test for.
        const auto globalId = [slot](int64_t index) {
            return index < 0 ? -1 : static_cast<int32_t>(slot * kParamIdsPerSlot + static_cast<uint32_t>(index));
        };
        for (size_t i = 0; i < named.mSpecial.size(); ++i)
            mSpecialParamIds.mSpecial[slot][i] = globalId(named.mSpecial[i]);
        for (size_t i = 0; i < named.mReservedVst.size(); ++i)
            mSpecialParamIds.mReservedVst[slot][i] = globalId(named.mReservedVst[i]);
        for (size_t i = 0; i < named.mReservedInternal.size(); ++i)
            mSpecialParamIds.mReservedInternal[slot][i] = globalId(named.mReservedInternal[i]);
    }

    if (hasDescriptors)
    {
        // A faulty mapping description leaves the slot without macros, never the instance.
        try
        {
            // The configuration is loaded by the main slot's instrument even when a part is being
            // set up. The part's own instrument only enters through MappingInstrumentOf in the
            // next call.
            mParamMappingMgr.LoadConfig(mPresetManager.get(), mSlots[0].mInstrumentId);
            mParamMappingMgr.InitializeSlot(slot, MappingInstrumentOf(slot));
        }
        catch (const std::exception& e)
        {
            CLog::Log("parameters", CLog::kError, "Macros of slot ", slot, " not set up: ", e.what());
        }
    }
    // True means that the slot number was accepted. A slot without descriptors, or one whose
    // macros failed, also ends here.
    return true;
}

int32_t BaseController::MappingInstrumentOf(uint32_t slot) const
{
    // A part's macros are those of the description it plays: the catalogue
    // row of its name when there is one (the instrument's own parts play its
    // id under names of their own), else the instrument it holds.
    if (slot == 0 || slot >= kNbProcessorSlots || mSlots[slot].mInstrumentId == 0)
        return slot < kNbProcessorSlots ? mSlots[slot].mInstrumentId : 0;
    const int32_t described = JuceQuarvinLib::GetInstrumentIndexFromDisplayName(mSlots[slot].mInstrumentName);
    return described != 0 ? described : mSlots[slot].mInstrumentId;
}

namespace
{
// What a host may automate of a part: not hidden, read-only or a program
// change, and part of the sound (the controller pass-throughs and meters are
// not saved in the state).
bool IsMusicalPartParameter(const ParamDescriptor& d)
{
    constexpr uint32_t kNotForHost = kVstIsReadOnly | kVstIsHidden | kVstIsProgramChange;
    // One of the excluded bits is enough to refuse a parameter, even if it is also marked as
    // automatable. Entries without a name are left out too.
    return (d.mVstFlags & kVstCanAutomate) != 0 && (d.mVstFlags & kNotForHost) == 0 && d.HasFlag(kSavedInState) &&
           !d.mName.empty();
}
} // namespace

// Rebuilds what the host sees beyond the main slot's own list: some internal settings and the
// parameters of the parts. The slots must have been created first, since part ids are checked
// against their lists. Both results are filled in rising id order, which the binary searches in
// FindPublishedSetting and FindPublishedPart require.
void BaseController::PublishExtraHostParameters()
{
    mPublishedPartParams.clear();
    mPublishedSettingParams.clear();
    // Cleared first, so a main table without a bypass parameter leaves no id from an earlier one.
    mBypassParamId.store(kInvalidParamId);
    if (mParamDescProxy.GetSlotDescriptorsIndex(0) >= 0)
    {
        const ParamDescRange vst = mParamDescProxy.GetVstParamRange(0);
        uint32_t vstId = vst.mFirstId;
        for (const ParamDescriptor& d : vst)
        {
            // The first bypass parameter with a float default is taken. Its starting state is on
            // only above one half: a default of 1 gives on, 0.5 gives off.
            if ((d.mVstFlags & kVstIsBypass) != 0 && d.mDefaultValue.IsFloat())
            {
                mBypassParamId.store(vstId);
                mBypassOn.store(d.mDefaultValue.GetFloat() > 0.5f);
                break;
            }
            ++vstId;
        }

        const ParamDescRange range = mParamDescProxy.GetInternalParamRange(0);
        uint32_t id = range.mFirstId;
        for (const ParamDescriptor& d : range)
        {
            // The id advances before the tests, so a descriptor that is passed over still uses up
            // its number and the ones after it keep their right ids.
            const uint32_t internalId = id++;
            if (!d.mHostVisible || !d.mDefaultValue.IsFloat())
                continue;
            // The host's copy formats values; the internal parameter holds them.
            const uint32_t hostId = kFirstPublishedSettingId + GetIndexFromParamId(internalId);
            // The copy is offered as automatable whatever flags the descriptor has, and it goes in
            // unit 0, the root unit of VST3.
            mPublishedSettingParams.emplace_back(hostId, d.mIsList, d.mDisplayName, d.mUnit, kVstCanAutomate,
                                                 DefaultFloatOf(d, false), &d.GetItems(), 0, d.mMapping,
                                                 DescriptorTexts{});
        }
    }
    for (uint32_t slot = 1; slot < kNbProcessorSlots; ++slot)
    {
        const int32_t table = mParamDescProxy.GetSlotDescriptorsIndex(slot);
        if (mSlots[slot].mInstrumentId == 0 || table < 0)
            continue;
        const ParamDescRange range = mParamDescProxy.GetVstParamRange(slot);
        uint32_t id = range.mFirstId;
        for (const ParamDescriptor& d : range)
        {
            // Advanced for every descriptor, published or not, so that ids stay in step with table
            // positions.
            const uint32_t paramId = id++;
            // Ids rise within a part and from part to part.
            if (IsMusicalPartParameter(d) && paramId - range.mFirstId < mSlots[slot].mVstParameters.size())
                mPublishedPartParams.push_back({paramId, table});
        }
    }
}

// Reads the process-wide table array by the index in the entry, not by what the slot plays now.
// The remainder strips the slot from the id: 2 * kParamIdsPerSlot + 7 gives position 7. A table or
// position that does not exist gives null.
const ParamDescriptor* BaseController::PublishedDescriptor(const PublishedPartParam& published) const
{
    InstrumentParamDescArray* array = InstrumentParamDescArray::GetInstance();
    if (published.mTable < 0 || static_cast<size_t>(published.mTable) >= array->GetNbInstrumentParamDesc())
        return nullptr;
    const auto& descriptors = (*array)[static_cast<size_t>(published.mTable)].mVstParamDescriptors;
    const uint32_t index = published.mId % kParamIdsPerSlot;
    return index < descriptors.size() ? &descriptors[index] : nullptr;
}

// Published ids stay in the list when a part changes its instrument, so the descriptor is looked
// up again in the table the part uses now. Null means that the id is unused at present: the part
// is empty, its table is shorter, or that position is not something a host may automate.
const ParamDescriptor* BaseController::CurrentPartDescriptor(const PublishedPartParam& published) const
{
    const uint32_t part = published.mId / kParamIdsPerSlot;
    if (part == 0 || part >= kNbProcessorSlots || mSlots[part].mInstrumentId == 0)
        return nullptr;
    const ParamDescriptor* d =
        PublishedDescriptor(PublishedPartParam{published.mId, mParamDescProxy.GetSlotDescriptorsIndex(part)});
    return d != nullptr && IsMusicalPartParameter(*d) ? d : nullptr;
}

Vst::ParameterInfo BaseController::PublishedPartInfo(const PublishedPartParam& published) const
{
    // "Part N " before each name; an id the part's instrument does not use
    // says so and takes no automation.
    const uint32_t part = published.mId / kParamIdsPerSlot;
    const std::string prefix = "Part " + std::to_string(part) + " ";
    if (const ParamDescriptor* d = CurrentPartDescriptor(published))
        return MakeHostInfo(published.mId, prefix, d->mDisplayName, d->mUnit, d->GetItems().size(),
                            DefaultFloatOf(*d, false), static_cast<int32_t>(d->mVstFlags), d->mVstUnitId);
    // The entry is kept under its id with a placeholder title, so the positions and the number of
    // parameters the host knows do not shift when a part changes.
    return MakeHostInfo(published.mId, prefix, kUnusedPartParameterTitle, {}, 0, 0.0,
                        static_cast<int32_t>(kVstIsReadOnly), 0);
}

// Packs title, units, step count, flags and default value of the part's published parameters into
// one string. Two such strings can then be compared to see whether a load changed anything the
// host displays.
std::u16string BaseController::PartHostDescription(uint32_t part) const
{
    std::u16string text;
    for (const PublishedPartParam& published : mPublishedPartParams)
    {
        if (published.mId / kParamIdsPerSlot != part)
            continue;
        const Vst::ParameterInfo info = PublishedPartInfo(published);
        // The fields are appended up to their terminating zero, so leftover characters behind it
        // cannot make two equal descriptions differ.
        for (const Vst::String128* field : {&info.title, &info.units})
            text.append(reinterpret_cast<const char16_t*>(*field));
        // The numbers by their bits: no text formatting, no locale.
        uint64_t bits = 0;
        std::memcpy(&bits, &info.defaultNormalizedValue, sizeof bits);
        // Each number becomes four 16-bit units, lowest first. A default of 1.0 has the bits
        // 0x3FF0000000000000 and gives 0, 0, 0, 0x3FF0. Going through uint32_t first keeps a
        // negative step count from filling the upper half with sign bits.
        for (const uint64_t value : {static_cast<uint64_t>(static_cast<uint32_t>(info.stepCount)),
                                     static_cast<uint64_t>(static_cast<uint32_t>(info.flags)), bits})
            for (int shift = 0; shift < 64; shift += 16)
                text.push_back(static_cast<char16_t>((value >> shift) & 0xFFFFu));
    }
    return text;
}

// The caller takes PartHostDescription before the load and hands it in here afterwards. The new
// description is only built once the controller is initialized and a host handler is present, and
// an unchanged one spares the host a restart.
void BaseController::TellHostPartTitlesChanged(uint32_t part, const std::u16string& before)
{
    // Loads run on the message thread, where the host may be asked to restart.
    if (!mIsInitialized.load() || componentHandler == nullptr || PartHostDescription(part) == before)
        return;
    componentHandler->restartComponent(Vst::kParamTitlesChanged);
}

// A binary search, valid only while the list is in rising id order. lower_bound gives the first id
// not below the wanted one, so equality still has to be tested.
const BaseController::PublishedPartParam* BaseController::FindPublishedPart(uint32_t id) const
{
    const auto found = std::lower_bound(mPublishedPartParams.begin(), mPublishedPartParams.end(), id,
                                        [](const PublishedPartParam& p, uint32_t wanted) { return p.mId < wanted; });
    return found != mPublishedPartParams.end() && found->mId == id ? &*found : nullptr;
}

VstParam* BaseController::LivePartParam(const PublishedPartParam& published)
{
    // What the part's instrument has at that id, as the host is told.
    return CurrentPartDescriptor(published) != nullptr ? GetHostParameterObject(published.mId) : nullptr;
}

// The same search over the settings, whose host ids rise because they are published in table
// order.
const VstParam* BaseController::FindPublishedSetting(uint32_t hostId) const
{
    const auto found = std::lower_bound(mPublishedSettingParams.begin(), mPublishedSettingParams.end(), hostId,
                                        [](const VstParam& p, uint32_t wanted) { return p.GetId() < wanted; });
    return found != mPublishedSettingParams.end() && found->GetId() == hostId ? &*found : nullptr;
}

// Part parameters are published under their own ids, while a main-slot setting has a separate host
// id. A VST parameter of the main slot is in neither extra list and gives no value.
std::optional<uint32_t> BaseController::PublishedHostId(uint32_t id) const
{
    if (FindPublishedPart(id) != nullptr)
        return id;
    // The same sum as in PublishExtraHostParameters: internal index 12 gives
    // kFirstPublishedSettingId + 12. The search then tells whether that setting was really
    // published.
    if (IsInternalParamId(id) && GetSlotFromParamId(id) == 0)
        if (const uint32_t hostId = kFirstPublishedSettingId + GetIndexFromParamId(id); FindPublishedSetting(hostId))
            return hostId;
    return std::nullopt;
}

// Goes through the values stored in the slot's preferences and applies each as an edit. For the
// main slot before initialization ends, the engine is also told at once, together with the targets
// the value is forwarded to.
void BaseController::ApplySavedValuesToSlot(uint32_t slot)
{
    if (slot >= kNbProcessorSlots || (slot != 0 && mSlots[slot].mInstrumentId == 0))
        return;
    const InstrumentParamDesc* table = mParamDescProxy.FindTable(slot);
    if (!table)
        return;
    // Before initialization ends edits do not travel to the engine, and the
    // audio thread is not processing yet: the main engine is told directly,
    // and so are the parts' engines of the copies the parts play.
    const bool toEngine = slot == 0 && !mIsInitialized.load();
    // Collected over the whole loop, so that an absent main engine is logged once and not for each
    // stored value. A part without an engine is passed over silently.
    bool handlerMissing = false;
    // Sends what the parameter holds now, not the stored value, so PerformEdit has to come first.
    // Parameters without an engine id have nothing to send.
    const auto tellEngine = [&](uint32_t id) {
        const ParamDescriptor& d = GetParamDescriptor(id);
        BaseParameter* p = FindParameterQuiet(id);
        if (d.mEngineParamId == kUnsetIndex || p == nullptr)
            return;
        const uint32_t engineSlot = GetSlotFromParamId(id);
        PlugInHandler* handler = mPlugInsManager ? mPlugInsManager->GetActiveHandler(engineSlot) : nullptr;
        if (handler == nullptr)
        {
            handlerMissing = handlerMissing || engineSlot == 0;
            return;
        }
        const ParamValue value = p->GetValue();
        if (value.IsFloat())
        {
            // In the engine's own values, as the slot's binding sends them.
            Processor::ParameterPacket packet;
            // When no packet can be made from the value, nothing is sent and the engine keeps what
            // it has.
            if (handler->CreateParameterPacket(d, packet, value.GetFloat()))
                handler->SetParameterValue(d.mEngineParamId, packet.mValue);
        }
        else
        {
            // SetData takes the size by address, hence the local variable.
            uint32_t size = value.GetSize();
            handler->SetData(d.mEngineParamId, value.GetData(), &size);
        }
    };
    std::vector<int32_t> targets;
    mSlots[slot].mPreferences->ForEachStoredValue(*table, [&](uint32_t tableId, const ParamValue& value) {
        // Stored values carry ids relative to the table, so the slot is added: table id 7 in slot
        // 1 is kParamIdsPerSlot + 7.
        const uint32_t id = slot * kParamIdsPerSlot + tableId;
        PerformEdit(kOriginInternal, id, value);
        if (!toEngine)
            return;
        tellEngine(id);
        GetForwardTargets(id, targets);
        for (int32_t target : targets)
            tellEngine(static_cast<uint32_t>(target));
    });
    if (handlerMissing)
        CLog::Log("process", CLog::kError, "invalid processor slot id");
}

// Stores one parameter when an id is given, otherwise those the table marks for the preferences
// file, and then saves. An empty part or a slot out of range is refused without touching the
// preferences.
bool BaseController::SaveParamValueForSlot(uint32_t slot, std::optional<uint32_t> paramId)
{
    if (slot >= kNbProcessorSlots || (slot != 0 && mSlots[slot].mInstrumentId == 0))
        return false;
    Preferences& prefs = *mSlots[slot].mPreferences;
    // With optimize set, a float parameter flagged kOptimizeSave is left out while it equals its
    // default: default 0.5 and value 0.5 stores nothing, value 0.7 is stored. A single parameter
    // asked for by id is written even at its default.
    auto store = [&](uint32_t id, const ParamDescriptor& d, bool optimize) {
        // A stream parameter holds an address of this process.
        if (d.mIsStream)
            return;
        BaseParameter* p = GetParamInterface(id);
        if (d.mDefaultValue.IsFloat())
        {
            const float value = p != nullptr ? p->GetValue().GetFloat() : -1.f;
            // An unordered compare: a NaN is never stored.
            if (optimize && d.HasFlag(kOptimizeSave) && !(value < d.mDefaultValue.GetFloat() ||
                                                         value > d.mDefaultValue.GetFloat()))
                return;
            prefs.SetParamValue(d.mName, value);
        }
        else if (p != nullptr)
        {
            const ParamValue& v = p->GetValue();
            prefs.SetParamData(d.mName, v.GetData(), v.GetSize());
        }
    };
    if (paramId)
        store(*paramId, GetParamDescriptor(*paramId), false);
    else
    {
        // If the slot's table cannot be read, the walk ends there and the preferences are still
        // saved with what they hold.
        try
        {
            // The table holds the slot's own ids: a part's value is read from the part.
            for (const auto& [tableId, d] : mParamDescProxy.GetInstrumentParamDesc(slot).GetPrefFileParams())
                store(slot * kParamIdsPerSlot + tableId, *d, true);
        }
        catch (const std::exception&)
        {
        }
    }
    return prefs.Save();
}

// The switches of the parts live in the main slot under consecutive ids, so the id is computed
// from the first one: part 1 uses first, part 2 uses first + 1. The main slot has no switch, and
// nothing happens when the table lacks them.
void BaseController::SetSlotActiveParam(uint32_t slotNumber, int32_t active)
{
    const int32_t first = mSpecialParamIds.mSpecial[0][kSpecialSlotActive1];
    if (first == -1 || slotNumber == 0)
        return;
    CLog::Log("audio_engine", CLog::kNotice, "[Controller] set param SlotActive to ", active, " on slot ",
              slotNumber);
    PerformEdit(kOriginInternal, static_cast<uint32_t>(first) + slotNumber - 1,
                ParamValue(active != 0 ? 1.f : 0.f));
}

namespace
{
// One count for the process, shared by the controllers in it.
std::atomic<uint64_t> gSlotValueSends{0};
} // namespace

// Counts slots that were really bound, not those skipped as unchanged. Relaxed order is enough
// because no other data is read on the strength of this number.
uint64_t SlotValueSendCount() noexcept
{
    return gSlotValueSends.load(std::memory_order_relaxed);
}

// Binds the values of one slot, or of all slots when given slot 0, to their engines. A slot whose
// last send still holds is skipped unless unchangedToo is set. Without a plug-ins manager there is
// nothing to send, and that counts as success.
bool BaseController::SendSlotValuesToEngines(uint32_t slot, bool unchangedToo)
{
    if (!mPlugInsManager)
        return true;
    bool result = true;
    const uint32_t first = slot == 0 ? 0 : slot;
    const uint32_t last = slot == 0 ? kNbProcessorSlots - 1 : slot;
    // The bit is part of what is remembered for each slot, so a send made while a preset is
    // applied does not count as the same send once that is over.
    const uint32_t flagBit = mApplyingPresetData.load() ? 0 : 1;
    // A slot's new engine learns which of its display streams are read: the
    // displays stay registered across the switch and do not come again.
    auto tellNewEngineOfReaders = [this](uint32_t s) {
        const InstrumentParamDesc& table = mParamDescProxy.GetInstrumentParamDesc(s);
        for (uint32_t k = 0; k < table.GetNbInternalParams(); ++k)
        {
            if (!IsDisplayStream(table.mInternalParamDescriptors[k])) continue;
            const uint32_t id = MakeParamId(s, k, true);
            const BaseParameter* p = FindParameter(id);
            // Only streams that have a listener are reported; the new engine is told nothing about
            // the others.
            if (p && p->GetListenerCount() != 0) TellDisplayReaders(id, true);
        }
    };
    for (uint32_t s = first; s <= last && s < kNbProcessorSlots; ++s)
    {
        SlotValuesSent& sent = mSlotValuesSent[s];
        if (mSlots[s].mInstrumentId == 0)
        {
            // Forgotten when the part is empty, so the next instrument loaded there gets a full
            // send.
            sent.mValid = false;
            continue;
        }
        const void* handler = mPlugInsManager->GetActiveHandler(s);
        // Skipping needs everything to match: the write count, the engine, the instrument and the
        // flag. If the count was 40 at the last send and is still 40, nothing was written in
        // between; at 41 the slot is sent again.
        if (!unchangedToo && sent.mValid && sent.mValueWrites == BaseParameter::ValueWrites(s) &&
            sent.mHandler == handler && sent.mInstrumentId == mSlots[s].mInstrumentId && sent.mFlagBit == flagBit)
            continue;
        // Counted before sending: a value changed while sending makes the next send go through.
        const uint64_t writes = BaseParameter::ValueWrites(s);
        // Worked out before the record is overwritten below, because it compares with the engine
        // of the last send. A record that is not valid counts as a new engine as well.
        const bool newEngine = handler != nullptr && (!sent.mValid || sent.mHandler != handler);
        const bool bound = mPlugInsManager->BindVst3AndEngineParameters(s, flagBit);
        gSlotValueSends.fetch_add(1, std::memory_order_relaxed);
        if (mProcessDataManager)
            mProcessDataManager->InitSlotValueCache(s);
        if (newEngine)
            tellNewEngineOfReaders(s);
        // The record is only valid when the binding succeeded and an engine was there, so a failed
        // send is tried again by the next call.
        sent = SlotValuesSent{bound && handler != nullptr, writes, handler, mSlots[s].mInstrumentId, flagBit};
        // One failed slot makes the whole result false, but the remaining slots are still sent.
        result = bound && result;
    }
    return result;
}

// The returned function holds this controller's address and must not outlive it. Names are looked
// up at each call, so it follows a change of the slot's table.
std::function<uint32_t(const std::string&)> BaseController::GetFunParamNameToId(uint32_t slot)
{
    return [this, slot](const std::string& name) -> uint32_t {
        uint32_t index = 0;
        if (slot >= kNbProcessorSlots || !mParamDescProxy.FindParamIndex(slot, name, index))
            return kInvalidParamId;
        return slot * kParamIdsPerSlot + index;
    };
}

// ---------------------------------------------------------------------------
// Lookup

VstParam* BaseController::GetHostParameterObject(uint32_t id)
{
    // Internal ids are refused first: they carry a flag, so the division below would not yield
    // their slot.
    if (IsInternalParamId(id))
        return nullptr;
    const uint32_t slot = id / kParamIdsPerSlot;
    if (slot >= kNbProcessorSlots)
        return nullptr;
    const uint32_t index = id - slot * kParamIdsPerSlot;
    auto& list = mSlots[slot].mVstParameters;
    // The main slot's list ends where the MIDI CC helpers begin, so a helper's id is beyond the
    // end and gives null here.
    return index < list.size() ? &list[index] : nullptr;
}

// The id alone tells the kind: below kParamIdsPerSlot the main slot, from kFirstPublishedSettingId
// on the settings, and in between the parts. A part id only answers if it was published and its
// instrument uses it now.
VstParam* BaseController::HostVstParam(uint32_t id)
{
    if (id < kParamIdsPerSlot)
        return GetHostParameterObject(id);
    if (id >= kFirstPublishedSettingId)
        return FindPublishedSetting(id);
    const PublishedPartParam* published = FindPublishedPart(id);
    return published != nullptr ? LivePartParam(*published) : nullptr;
}

// The helpers are asked first because HostVstParam would take their ids for main-slot ones and
// find nothing. This is the common lookup of the text and plain value conversions below.
const VstParam* BaseController::FormattingParam(uint32_t id)
{
    return mMidiCCHelpers.Contains(id) ? &mMidiCCHelpers.GetShared()->At(id) : HostVstParam(id);
}

// Fixes the order in which the host sees parameters: main slot, MIDI CC helpers, settings, parts.
// Each group passed lowers the index by its size, so with 100 main parameters index 103 becomes 3
// among the helpers. At most one pointer of the result is set, and neither for an index out of
// range.
BaseController::HostListEntry BaseController::HostListAt(int32 index) const
{
    if (index < 0)
        return {};
    auto i = static_cast<size_t>(index);
    const auto& main = mSlots[0].mVstParameters;
    if (i < main.size())
        return {&main[i], nullptr};
    i -= main.size();
    if (const SharedMidiCCHelpers* helpers = mMidiCCHelpers.GetShared())
    {
        if (i < kNbMidiCCHelpers)
            return {&helpers->At(helpers->GetFirstId() + static_cast<uint32_t>(i)), nullptr};
        i -= kNbMidiCCHelpers;
    }
    if (i < mPublishedSettingParams.size())
        return {&mPublishedSettingParams[i], nullptr};
    i -= mPublishedSettingParams.size();
    if (i < mPublishedPartParams.size())
        return {nullptr, &mPublishedPartParams[i]};
    return {};
}

Steinberg::int32 PLUGIN_API BaseController::getParameterCount()
{
    // Must add up the same groups that HostListAt walks through, or the last indices would be
    // unreachable or empty.
    const size_t count = mSlots[0].mVstParameters.size() + (mMidiCCHelpers.GetShared() ? kNbMidiCCHelpers : 0) +
                         mPublishedSettingParams.size() + mPublishedPartParams.size();
    return static_cast<int32>(count);
}

// A part's description is made afresh on each request, since it depends on the instrument the part
// plays at that moment.
tresult PLUGIN_API BaseController::getParameterInfo(int32 paramIndex, Vst::ParameterInfo& info)
{
    const HostListEntry entry = HostListAt(paramIndex);
    if (entry.mParam != nullptr)
    {
        info = entry.mParam->getInfo();
        return kResultTrue;
    }
    if (entry.mPart == nullptr)
        return kResultFalse;
    info = PublishedPartInfo(*entry.mPart);
    return kResultTrue;
}

// Uses the same walk as getParameterInfo, so position i here is the parameter the host gets for
// index i.
void BaseController::GetHostParameterIds(std::vector<Vst::ParamID>& ids)
{
    const int32 count = getParameterCount();
    ids.clear();
    ids.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int32 i = 0; i < count; ++i)
    {
        const HostListEntry entry = HostListAt(i);
        if (entry.mParam != nullptr)
            ids.push_back(entry.mParam->GetId());
        else if (entry.mPart != nullptr)
            ids.push_back(entry.mPart->mId);
    }
}

tresult PLUGIN_API BaseController::getParamStringByValue(Vst::ParamID id, Vst::ParamValue valueNormalized,
                                                         Vst::String128 string)
{
    if (const VstParam* p = FormattingParam(id))
    {
        p->toString(valueNormalized, string);
        return kResultTrue;
    }
    // A published part id the part's instrument does not use: the bare value.
    if (FindPublishedPart(id) == nullptr)
        return kResultFalse;
    // The array type is named for the size because the argument itself is only a pointer, whose
    // sizeof would be that of an address.
    std::memset(string, 0, sizeof(Vst::String128));
    Utf8ToUtf16(FormatFixed(valueNormalized, 4), string, std::size(Vst::String128{}));
    return kResultTrue;
}

tresult PLUGIN_API BaseController::getParamValueByString(Vst::ParamID id, Vst::TChar* string,
                                                         Vst::ParamValue& valueNormalized)
{
    // An id without a live parameter gives a plain failure, also for a published part id that is
    // unused, although such an id can still be turned into text.
    const VstParam* p = FormattingParam(id);
    return p != nullptr && p->fromString(string, valueNormalized) ? kResultTrue : kResultFalse;
}

Vst::ParamValue PLUGIN_API BaseController::normalizedParamToPlain(Vst::ParamID id, Vst::ParamValue valueNormalized)
{
    // For an unknown id the value goes back unchanged. plainParamToNormalized does the same, so
    // the two still undo each other.
    const VstParam* p = FormattingParam(id);
    return p != nullptr ? p->toPlain(valueNormalized) : valueNormalized;
}

Vst::ParamValue PLUGIN_API BaseController::plainParamToNormalized(Vst::ParamID id, Vst::ParamValue plainValue)
{
    const VstParam* p = FormattingParam(id);
    return p != nullptr ? p->toNormalized(plainValue) : plainValue;
}

// The helper objects are shared by the process, so a value for one goes through this controller's
// own mMidiCCHelpers. Another id is looked up in the slot's VST list, and an unknown one is
// ignored.
void BaseController::SetMidiCCHelperValue(uint32_t id, double value)
{
    if (mMidiCCHelpers.Contains(id))
        mMidiCCHelpers.Set(id, value);
    else if (VstParam* helper = GetHostParameterObject(id))
        helper->setNormalized(value);
}

// The same search as FindParameter without the log line, for callers to whom an absent parameter
// is an ordinary case, such as ApplySavedValuesToSlot.
BaseParameter* BaseController::FindParameterQuiet(uint32_t id)
{
    if (!IsInternalParamId(id))
    {
        if (VstParam* p = GetHostParameterObject(id))
            return p;
        return nullptr;
    }
    const uint32_t slot = GetSlotFromParamId(id);
    if (slot >= kNbProcessorSlots)
        return nullptr;
    const uint32_t index = GetIndexFromParamId(id);
    auto& list = mSlots[slot].mInternalParameters;
    return index < list.size() ? &list[index] : nullptr;
}

BaseParameter* BaseController::FindParameter(uint32_t id)
{
    if (!IsInternalParamId(id))
    {
        if (VstParam* p = GetHostParameterObject(id))
            return p;
    }
    else
    {
        const uint32_t slot = GetSlotFromParamId(id);
        if (slot < kNbProcessorSlots)
        {
            const uint32_t index = GetIndexFromParamId(id);
            auto& list = mSlots[slot].mInternalParameters;
            if (index < list.size())
                return &list[index];
        }
    }
    // The sizes logged are those of the main slot, whichever slot the id belongs to.
    LogParamNotFound(id, mSlots[0].mInternalParameters.size(), mSlots[0].mVstParameters.size());
    return nullptr;
}

BaseParameter* BaseController::GetParamInterface(uint32_t id)
{
    return FindParameter(id);
}

// For callers that cannot go on without the parameter. FindParameter has already logged the miss,
// so a failure leaves two entries before the exception.
BaseParameter& BaseController::GetParameter(uint32_t id)
{
    if (BaseParameter* p = FindParameter(id))
        return *p;
    CLog::Log("internal", CLog::kError, "paraminterface is null ", "\n[LOG] ## inParamId = ", id,
              "\n[LOG] ## InternalParamIds::IsInternalParam(inParamId) = ", IsInternalParamId(id) ? 1 : 0);
    throw std::out_of_range("ParamInterface " + std::to_string(id) + " not found");
}

BaseParameter& BaseController::GetParamInterfaceOrThrow(uint32_t id)
{
    return GetParameter(id);
}

// An unknown index, a bad slot or a name the table lacks gives null without logging. Only an id
// that is known but has no parameter reaches the log through FindParameter.
BaseParameter* BaseController::GetSpecialParam(uint32_t index, uint32_t slot)
{
    if (index >= kNbSpecialParams || slot >= kNbProcessorSlots)
        return nullptr;
    const int32_t id = mSpecialParamIds.mSpecial[slot][index];
    return id == -1 ? nullptr : FindParameter(static_cast<uint32_t>(id));
}

// Fails in two ways: logic_error when the slot's table has no such name or the arguments are out
// of range, and out_of_range from GetParameter when the id is known but no parameter stands behind
// it.
BaseParameter& BaseController::GetReservedInternalParam(uint32_t index, uint32_t slot)
{
    if (index < kNbReservedInternalParamIds && slot < kNbProcessorSlots)
    {
        const int32_t id = mSpecialParamIds.mReservedInternal[slot][index];
        if (id != -1)
            return GetParameter(static_cast<uint32_t>(id));
    }
    // The name list may have null places, and adding a null pointer to a string is undefined, so
    // the message then uses an empty name.
    const char* name = index < kReservedInternalParamNames.size() && kReservedInternalParamNames[index] != nullptr
                           ? kReservedInternalParamNames[index]
                           : "";
    throw std::logic_error(std::string("ParamInterface for reserved internal ") + name + " not found");
}

BaseParameter& BaseController::GetReservedVstParam(uint32_t index, uint32_t slot)
{
    if (index < kNbReservedVstParamIds && slot < kNbProcessorSlots)
    {
        const int32_t id = mSpecialParamIds.mReservedVst[slot][index];
        if (id != -1)
            return GetParameter(static_cast<uint32_t>(id));
    }
    const char* name = index < kReservedVstParamNames.size() ? kReservedVstParamNames[index] : "";
    throw std::logic_error(std::string("ParamInterface for reserved vst ") + name + " not found");
}

// Lets a caller test first, since GetReservedInternalParam throws where this gives false. It looks
// only at the id, not at the parameter itself.
bool BaseController::HasReservedInternalParam(uint32_t index, uint32_t slot) const
{
    return index < kNbReservedInternalParamIds && slot < kNbProcessorSlots &&
           mSpecialParamIds.mReservedInternal[slot][index] != -1;
}

bool BaseController::HasReservedVstParam(uint32_t index, uint32_t slot) const
{
    return index < kNbReservedVstParamIds && slot < kNbProcessorSlots &&
           mSpecialParamIds.mReservedVst[slot][index] != -1;
}

// Turns the internal -1 into an empty optional, so callers cannot take it for a huge unsigned id.
std::optional<uint32_t> BaseController::GetSpecialParamIdEntry(uint32_t index, uint32_t slot) const
{
    if (index >= kNbSpecialParams || slot >= kNbProcessorSlots || mSpecialParamIds.mSpecial[slot][index] == -1)
        return std::nullopt;
    return static_cast<uint32_t>(mSpecialParamIds.mSpecial[slot][index]);
}

std::optional<uint32_t> BaseController::GetReservedInternalParamIdEntry(uint32_t index, uint32_t slot) const
{
    if (index >= kNbReservedInternalParamIds || slot >= kNbProcessorSlots ||
        mSpecialParamIds.mReservedInternal[slot][index] == -1)
        return std::nullopt;
    return static_cast<uint32_t>(mSpecialParamIds.mReservedInternal[slot][index]);
}

const ParamDescriptor& BaseController::GetParamDescriptor(uint32_t id) const
{
    return mParamDescProxy.GetDescriptor(id);
}

// The result is -1 when the parameter does not exist, which FindParameter has then logged.
float BaseController::GetParamValue(uint32_t id)
{
    BaseParameter* p = GetParamInterface(id);
    return p == nullptr ? -1.f : p->GetValue().GetFloat();
}

float BaseController::GetParamValueAndModified(uint32_t id, bool& modified)
{
    BaseParameter* p = GetParamInterface(id);
    if (p == nullptr)
        return -1.f;
    // Written only when the parameter exists; on the -1 path the caller's variable keeps its
    // value.
    modified = p->HasPendingChange();
    return p->GetValue().GetFloat();
}

bool BaseController::GetInternalParamData(uint32_t id, uint32_t& size, const uint8_t*& data)
{
    bool modified = false;
    return GetInternalParamData(id, size, data, modified);
}

bool BaseController::GetInternalParamData(uint32_t id, uint32_t& size, const uint8_t*& data, bool& modified)
{
    // The id is not tested for being internal: slot and index are taken out of it and applied to
    // the internal list, so callers with mixed ids should use GetParamData, which makes that
    // distinction.
    const uint32_t slot = GetSlotFromParamId(id);
    const uint32_t index = GetIndexFromParamId(id);
    if (slot < kNbProcessorSlots && index < mSlots[slot].mInternalParameters.size())
    {
        InternalParam& p = mSlots[slot].mInternalParameters[index];
        const ParamValue& v = p.GetValue();
        size = static_cast<uint32_t>(v.GetSize());
        // No copy is made here: the pointer leads to the bytes the value holds, so it should be
        // used at once and not kept across a change of the parameter.
        data = v.GetData();
        modified = p.HasPendingChange();
        return true;
    }
    size = 0;
    data = nullptr;
    modified = false;
    return false;
}

bool BaseController::GetParamData(uint32_t id, uint32_t& size, const uint8_t*& data)
{
    if (IsInternalParamId(id))
        return GetInternalParamData(id, size, data);
    BaseParameter* p = GetParamInterface(id);
    if (p == nullptr)
    {
        size = 0;
        data = nullptr;
        return false;
    }
    const ParamValue& v = p->GetValue();
    size = static_cast<uint32_t>(v.GetSize());
    data = v.GetData();
    return true;
}

bool BaseController::GetHostParamInfo(uint32_t id, bool& isList, uint32_t& itemCount, std::string& name)
{
    const VstParam* p = GetHostParameterObject(id);
    // This test also guards the line below: with no object in the slot's list, the id must belong
    // to the helpers, so GetShared can be dereferenced.
    if (p == nullptr && !mMidiCCHelpers.Contains(id))
        return false;
    const VstParam* vp = p != nullptr ? p : &mMidiCCHelpers.GetShared()->At(id);
    isList = vp->IsList();
    itemCount = static_cast<uint32_t>(vp->GetItems().size());
    name = vp->GetName();
    return true;
}

namespace
{
const ParamDescriptor& DescriptorByName(const InstrumentParamDescProxy& proxy, const std::string& name, bool& known)
{
    uint32_t id = kInvalidParamId;
    // An unknown name is passed on as kInvalidParamId, so the proxy decides which descriptor
    // stands for it, and known tells the caller which case it was.
    known = proxy.GetParamIdFromName(name, id);
    return known ? proxy.GetDescriptor(id) : proxy.GetDescriptor(kInvalidParamId);
}

bool FlagWithDefault(const InstrumentParamDescProxy& proxy, const std::string& name, uint64_t flag,
                     float* defaultValue)
{
    bool known = false;
    const ParamDescriptor& d = DescriptorByName(proxy, name, known);
    // The caller's variable is written only for a float default. With a data default it keeps its
    // value, so it should be set beforehand.
    if (defaultValue != nullptr && d.mDefaultValue.IsFloat())
        *defaultValue = d.mDefaultValue.GetFloat();
    return d.HasFlag(flag);
}
} // namespace

bool BaseController::IsKnownParamName(const std::string& name)
{
    uint32_t id = kInvalidParamId;
    return mParamDescProxy.GetParamIdFromName(name, id);
}

bool BaseController::IsOptimizeSave(const std::string& name, float* defaultValue)
{
    return FlagWithDefault(mParamDescProxy, name, kOptimizeSave, defaultValue);
}

bool BaseController::IsSavedInState(const std::string& name, float* defaultValue)
{
    return FlagWithDefault(mParamDescProxy, name, kSavedInState, defaultValue);
}

bool BaseController::IsSavedInPreset(const std::string& name, float* defaultValue)
{
    return FlagWithDefault(mParamDescProxy, name, kSavedInPreset, defaultValue);
}

bool BaseController::IsResetOnLoad(const std::string& name)
{
    return FlagWithDefault(mParamDescProxy, name, kResetOnLoad, nullptr);
}

void BaseController::SetParamDisplayName(uint32_t id, const std::string& text)
{
    BaseParameter* p = GetParamInterface(id);
    // Setting the name a parameter already has ends here, which also spares the host a needless
    // restart.
    if (p == nullptr || text == p->GetName())
        return;
    // An empty text brings back the name from the descriptor instead of leaving the parameter
    // nameless.
    p->SetName(text.empty() ? GetParamDescriptor(id).mDisplayName : text);
    // Only a VST parameter changes a title the host reads, and before initialization ends no
    // restart is asked for.
    if (!IsInternalParamId(id) && mIsInitialized.load() && componentHandler != nullptr)
        componentHandler->restartComponent(Vst::kParamTitlesChanged);
}

void BaseController::SetParamDefaultValue(uint32_t id, float value)
{
    // A missing parameter is reported, never dereferenced.
    BaseParameter* p = GetParamInterface(id);
    if (p == nullptr)
    {
        CLog::Log("internal", CLog::kError, "SetParamDefaultValue: no parameter with id ", id);
        return;
    }
    p->SetDefaultValue(value);
}

void BaseController::SetParamMapping(uint32_t id, const MappingTools::PotardMappingVariant& mapping)
{
    // Both places are updated: the live object converts values now, while the descriptor side is
    // told even when no object exists for the id.
    if (VstParam* p = GetHostParameterObject(id))
        p->SetMapping(mapping);
    mParamDescProxy.SetParamMapping(id, mapping);
}

void BaseController::SetParamUnits(uint32_t id, const std::string& text)
{
    BaseParameter* p = GetParamInterface(id);
    if (p == nullptr)
    {
        CLog::Log("internal", CLog::kError, "SetParamUnits: no parameter with id ", id);
        return;
    }
    p->SetUnits(text);
    // Reached only when the parameter exists, so the object and the descriptor change together or
    // not at all.
    mParamDescProxy.SetParamUnit(id, text);
}

// False only means a bad slot number. When no folder can be found or the file cannot be opened,
// the dump is dropped without a word and the result is still true.
bool BaseController::DumpParamNames(uint32_t slot)
{
    if (slot >= kNbProcessorSlots)
        return false;
    std::string folder = mDumpFolder;
    if (folder.empty() && !GetSpecialFolderPath(3, folder))
        return true;
    const std::string path = folder + "/" + (mSlots[slot].mInstrumentId == kOwnInstrumentId ? kOwnInstrumentName : "") +
                             "_ParamNames.txt";
    // Opening the stream this way empties an existing file, so each dump replaces the one before
    // it.
    std::ofstream out(path);
    if (!out)
        return true;
    for (const VstParam& p : mSlots[slot].mVstParameters)
        out << "[VST] " << p.GetName() << "\n";
    for (const InternalParam& p : mSlots[slot].mInternalParameters)
        out << "[Internal] " << p.GetName() << "\n";
    return true;
}

} // namespace Quarvin::WrapperLib
