/*
 * Moves values between a PresetData and the live parameters by walking the descriptor tables and
 * building one key per parameter. The Select methods of the header set mMask and mOrigin together:
 * the mask decides which parameters a walk visits, the origin tags the edits and decides whether
 * reset values apply. ApplyPresetData first brings stored values to the current version, then
 * sends them to the controller through ApplyParameter; GetPresetData goes the other way through
 * StoreParameter. The methods that take a single parameter id find its descriptor with
 * FindDescriptor and do not look at the mask.
 */
#include "Preset/PresetParamWrapper.h"

#include "CLog.h"
#include "Interfaces/IParamManager.h"
#include "Params/BaseParameter.h"
#include "Params/ParameterDescriptors.h"

#include "Preset/PresetInstruments.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace Quarvin::WrapperLib
{

using JuceQuarvinLib::PresetData;

namespace
{
// Null means the base converter serves. The object is not owned, so it has to stay alive until
// another one, or null, is installed.
VersionedPresetConverter* gInstalledConverter = nullptr;

// The version text a slot's values were saved with; empty reads as 0.0.0.
std::string PresetVersionText(const PresetData& preset, uint32_t slot)
{
    // Slot 0 is the preset itself and part slot N is mChildren[N - 1]. Handling 0 first keeps the
    // subtraction below from wrapping around.
    if (slot == 0)
        return preset.mId.mInstrumentVersion;
    if (slot - 1 < preset.mChildren.size())
        return preset.mChildren[slot - 1].mInstrumentVersion;
    return {};
}
} // namespace

VersionedPresetConverter& VersionedPresetConverter::Get()
{
    // The installed pointer is looked at on each call, so Install takes effect from the next
    // conversion on, and the base object remains available for when null is installed.
    static VersionedPresetConverter base;
    return gInstalledConverter != nullptr ? *gInstalledConverter : base;
}

void VersionedPresetConverter::Install(VersionedPresetConverter* converter)
{
    gInstalledConverter = converter;
}

// Both arguments are kept as references, so the controller and the descriptor tables must outlive
// this object.
PresetParamWrapper::PresetParamWrapper(IParamManager& controller, const InstrumentParamDescProxy& descriptors)
    : mController(controller), mDescriptors(descriptors)
{
}

std::string PresetParamWrapper::PresetKey(uint32_t slot, const std::string& name)
{
    // "Cutoff" stays "Cutoff" for slot 0 and becomes "_Slot2_Cutoff" for slot 2. An empty name
    // gives the bare prefix, which ApplyPresetData searches for and RunPresetConverter hands on.
    return slot == 0 ? name : "_Slot" + std::to_string(slot) + "_" + name;
}

namespace
{
// The key of PresetKey without a new string per parameter: a main-slot key
// is the name itself, a part's is written into the caller's buffer, whose
// prefix stays while the same slot's parameters follow one another.
struct PresetKeyBuffer
{
    uint32_t slot = 0;
    std::size_t prefix = 0;
    std::string text;
};

// The result refers either to name or to the buffer's text, so it holds only until the next call
// with the same buffer.
const std::string& PresetKeyIn(uint32_t slot, const std::string& name, PresetKeyBuffer& buffer)
{
    if (slot == 0)
        return name;
    // A prefix length of 0 marks a buffer not used yet, since a written prefix has at least the
    // characters of "_Slot".
    if (buffer.prefix == 0 || buffer.slot != slot)
    {
        buffer.text.assign("_Slot");
        buffer.text += std::to_string(slot);
        buffer.text += '_';
        buffer.prefix = buffer.text.size();
        buffer.slot = slot;
    }
    // Cuts off the previous parameter's name and keeps the prefix: after "_Slot1_Cutoff" the text
    // goes back to its first 7 characters, "_Slot1_", before the next name is added.
    buffer.text.resize(buffer.prefix);
    buffer.text += name;
    return buffer.text;
}

// A sorted map holds a key starting with prefix when its first key not
// below the prefix does.
template <typename Map>
bool HoldsKeyWithPrefix(const Map& values, const std::string& prefix)
{
    const auto first = values.lower_bound(prefix);
    return first != values.end() && first->first.compare(0, prefix.size(), prefix) == 0;
}
} // namespace

// All bits of the mask must be set in the descriptor. A mask of 0 would satisfy that test for any
// descriptor, so it is refused first: a cleared filter lets nothing through.
bool PresetParamWrapper::Passes(const ParamDescriptor& descriptor) const
{
    return mMask != 0 && (descriptor.mFlags & mMask) == mMask;
}

// Asked when saving as well as when loading: outside the state filter, StoreParameter leaves a
// float with this flag out of the preset.
bool PresetParamWrapper::ResetsOnLoad(const ParamDescriptor& descriptor) const
{
    constexpr int32_t kHostStateOrigin = 1;  // SelectStateFilter
    return descriptor.HasFlag(kResetOnLoad) && mOrigin != kHostStateOrigin;
}

// Slot 0 stands for the whole instrument and expands to the slots that have a descriptor table,
// itself included if it has one. Another slot is returned unchecked, which is why callers test its
// table index again.
std::vector<uint32_t> PresetParamWrapper::SlotList(uint32_t slot) const
{
    std::vector<uint32_t> slots;
    if (slot != 0)
    {
        slots.push_back(slot);
        return slots;
    }
    for (uint32_t s = 0; s < kNbProcessorSlots; ++s)
        if (mDescriptors.GetSlotDescriptorsIndex(s) >= 0)
            slots.push_back(s);
    return slots;
}

template <typename Visit>
void PresetParamWrapper::ForEachFilteredParameter(uint32_t slot, Visit visit)
{
    // The same answer Passes would give for each descriptor, without walking the tables.
    if (mMask == 0)
        return;
    for (const uint32_t s : SlotList(slot))
    {
        if (mDescriptors.GetSlotDescriptorsIndex(s) < 0)
            continue;
        for (const ParamDescRange& range : {mDescriptors.GetInternalParamRange(s), mDescriptors.GetVstParamRange(s)})
        {
            uint32_t id = range.mFirstId;
            for (const ParamDescriptor& descriptor : range)
            {
                // Stream parameters hold addresses of this process: never stored nor restored.
                if (Passes(descriptor) && !descriptor.mIsStream)
                    visit(s, id, descriptor);
                // Advances for skipped descriptors too, because a parameter's id is its table's
                // first id plus its position in the table.
                ++id;
            }
        }
    }
}

std::vector<uint32_t> PresetParamWrapper::GetParameterIds(uint32_t slot)
{
    std::vector<uint32_t> ids;
    // Counts the descriptors before filtering, so the reserved size is an upper bound and the list
    // does not grow while it is filled.
    std::size_t capacity = 0;
    for (const uint32_t s : SlotList(slot))
        if (s < kNbProcessorSlots && mDescriptors.GetSlotDescriptorsIndex(s) >= 0)
            capacity += mDescriptors.GetInternalParamRange(s).size() + mDescriptors.GetVstParamRange(s).size();
    ids.reserve(capacity);
    ForEachFilteredParameter(slot, [&ids](uint32_t, uint32_t id, const ParamDescriptor&) { ids.push_back(id); });
    return ids;
}

bool PresetParamWrapper::ApplyPresetData(PresetData& preset, uint32_t slot)
{
    const int32_t instrument = preset.mId.mInstrumentId;
    // For these instruments a preset in single mode is applied to the whole instrument, whichever
    // slot was asked for.
    if ((instrument == 1 || instrument == 50 || instrument == 60) && preset.mId.mMode == 0)
        slot = 0;
    if (ConversionGateOpen(preset, slot))
    {
        for (const uint32_t s : SlotList(slot))
        {
            if (mDescriptors.GetSlotDescriptorsIndex(s) < 0)
                continue;
            // The filter mask plays no part here: any descriptor with versioned mappings has its
            // stored value converted, even one the walk below will not visit.
            for (const ParamDescRange& range :
                 {mDescriptors.GetInternalParamRange(s), mDescriptors.GetVstParamRange(s)})
                for (const ParamDescriptor& descriptor : range)
                    if (!descriptor.mVersionedMappings.empty())
                        ConvertVersionedValue(preset, descriptor, PresetKey(s, descriptor.mName), s);
        }
        RunPresetConverter(preset, slot);
        // Comes after the table conversion, which picks its mapping from the version text the
        // preset was saved with. Stamping earlier would make old values read as current ones.
        JuceQuarvinLib::StampInstrumentVersions(*this, preset);
    }
    // A slot no key of the preset can belong to (the parts of a sound saved
    // without them, as the default one) takes every default without a key
    // built and looked up per parameter.
    std::array<bool, kNbProcessorSlots> keyless{};
    // Main-slot keys have no prefix to search for, so slot 0 counts as keyless only when both maps
    // are empty. The underscore closing a part's prefix keeps slot 1 from matching keys of a slot
    // 10.
    for (uint32_t s = 0; s < kNbProcessorSlots; ++s)
        keyless[s] = s == 0 ? preset.mValues.empty() && preset.mStringValues.empty()
                            : !HoldsKeyWithPrefix(preset.mValues, PresetKey(s, {})) &&
                                  !HoldsKeyWithPrefix(preset.mStringValues, PresetKey(s, {}));
    PresetKeyBuffer key;
    ForEachFilteredParameter(slot, [&](uint32_t s, uint32_t id, const ParamDescriptor& descriptor) {
        const bool none = s < kNbProcessorSlots && keyless[s];
        ApplyParameter(preset, id, descriptor, none ? nullptr : &PresetKeyIn(s, descriptor.mName, key));
    });
    // A value that could not be converted is only logged, and the converter's own result is not
    // looked at, so callers cannot learn of either from this return.
    return true;
}

// A parameter without a stored value gets its default, so values of the previous sound do not
// linger in the parameters a load visits. Floats and data live in separate maps, and the type of
// the descriptor's default decides which one is searched.
void PresetParamWrapper::ApplyParameter(const PresetData& preset, uint32_t id, const ParamDescriptor& descriptor,
                                        const std::string* key)
{
    // Without a live parameter this gives -1, which no normalised value equals, so the edit is
    // still sent.
    const auto currentFloat = [this, id]() {
        BaseParameter* parameter = mController.GetParamInterface(id);
        return parameter != nullptr ? parameter->GetValue().GetFloat() : -1.f;
    };
    // Thousands per load: most are only stored, the controller says which.
    const auto edit = [this, id, &descriptor](const ParamValue& value) {
        if (!mController.StoreLoadedValue(mOrigin, id, descriptor, value))
            mController.performEdit(mOrigin, id, value);
    };
    const bool skipUnchanged = descriptor.HasFlag(kOptimizeLoad);
    const ParamValue& defaultValue = descriptor.mDefaultValue;

    if (defaultValue.IsFloat())
    {
        const auto found = key != nullptr ? preset.mValues.find(*key) : preset.mValues.end();
        if (found != preset.mValues.end())
        {
            float value = found->second;
            // The reset value replaces only a value the preset holds; when the key is absent, the
            // default below is used instead.
            if (ResetsOnLoad(descriptor))
                value = descriptor.mResetValueNorm;
            if (skipUnchanged && currentFloat() == value)
                return;
            edit(ParamValue(value));
            return;
        }
        if (skipUnchanged && currentFloat() == defaultValue.GetFloat())
            return;
        edit(defaultValue);
        return;
    }

    // The size of the default value is the length the data must have, unless the descriptor allows
    // a variable size. Data is sent even when unchanged, as kOptimizeLoad is consulted for floats
    // only.
    const uint64_t expected = defaultValue.GetSize();
    const auto found = key != nullptr ? preset.mStringValues.find(*key) : preset.mStringValues.end();
    if (found == preset.mStringValues.end())
    {
        edit(defaultValue);
        return;
    }
    const std::string& bytes = found->second;
    // StoreParameter writes an empty string when the live value holds no data. It is passed on as
    // a null pointer together with the expected size.
    if (bytes.empty())
    {
        edit(ParamValue(nullptr, expected));
        return;
    }
    if (bytes.size() == expected || descriptor.HasFlag(kVariableSize))
    {
        edit(ParamValue(bytes.data(), bytes.size()));
        return;
    }
    // A null key cannot get here, since its search result is end() and the default has been
    // applied above; reading *key is therefore valid.
    if (bytes.size() > expected)
        CLog::Log("preset", CLog::kError, "Data size too big for parameter ", *key, " in preset: ", preset.mId.mName,
                  ", in bank: ", preset.mId.mPackName, ", expected:", expected, ", received: ", bytes.size());
    else
        CLog::Log("preset", CLog::kWarning, "Unexpected data size for parameter ", *key,
                  " in preset: ", preset.mId.mName, ", in bank: ", preset.mId.mPackName, ", expected:", expected,
                  ", received: ", bytes.size());
    // A wrong length is logged but still loaded: with 8 bytes expected, 5 stored bytes get three
    // zero bytes appended, and 12 lose their last four.
    std::string fitted = bytes;
    fitted.resize(static_cast<std::size_t>(expected), '\0');
    edit(ParamValue(fitted.data(), expected));
}

// Fills the two value maps only. Identity and children keep their initial state, so the caller has
// to supply them.
PresetData PresetParamWrapper::GetPresetData(uint32_t slot)
{
    PresetData preset;
    PresetKeyBuffer key;
    ForEachFilteredParameter(slot, [&](uint32_t s, uint32_t id, const ParamDescriptor& descriptor) {
        StoreParameter(preset, id, descriptor, PresetKeyIn(s, descriptor.mName, key));
    });
    return preset;
}

// Either writes the entry or erases it. The erasing matters when the preset already holds values,
// as it may in StoreParameterInPreset, where an outdated entry would otherwise survive.
void PresetParamWrapper::StoreParameter(PresetData& preset, uint32_t id, const ParamDescriptor& descriptor,
                                        const std::string& key)
{
    BaseParameter* parameter = mController.GetParamInterface(id);
    // Without a live parameter, an entry already in the preset stays as it is.
    if (parameter == nullptr)
        return;
    const ParamValue& value = parameter->GetValue();
    const ParamValue& defaultValue = descriptor.mDefaultValue;
    // Macro-only values wait for an edited mapping; asked only of them.
    const bool leftForMacros =
        descriptor.HasFlag(kSavedInPresetIfUserChangeMacro) && !(mMappingEdited && mMappingEdited());

    if (defaultValue.IsFloat())
    {
        const float number = value.GetFloat();
        // A value left out comes back as the descriptor's default on load, so changing a default
        // also changes what presets saved without the value will load.
        if ((descriptor.HasFlag(kOptimizeSave) && number == defaultValue.GetFloat()) ||
            ResetsOnLoad(descriptor) || leftForMacros)
            preset.mValues.erase(key);
        else
            preset.mValues[key] = number;
        return;
    }
    const uint8_t* data = value.IsData() ? value.GetData() : nullptr;
    const std::string bytes = data ? std::string(reinterpret_cast<const char*>(data), value.GetSize()) : std::string();
    // The sizes are compared first, so memcmp reads equally many bytes from both sides.
    const bool isDefault = defaultValue.GetSize() == bytes.size() &&
                           std::memcmp(defaultValue.GetData(), bytes.data(), bytes.size()) == 0;
    // The reset flag is not consulted for data, neither here nor in ApplyParameter.
    if ((descriptor.HasFlag(kOptimizeSave) && isDefault) || leftForMacros)
        preset.mStringValues.erase(key);
    else
        preset.mStringValues[key] = bytes;
}

// Finds the descriptor by its offset instead of searching: in a table whose first id is 100 and
// which has 3 entries, 102 is the third descriptor and 103 gives null. Null also answers a slot
// that is out of range or has no table, so callers must test the result.
const ParamDescriptor* PresetParamWrapper::FindDescriptor(uint32_t id) const
{
    const uint32_t slot = GetSlotFromParamId(id);
    if (slot >= kNbProcessorSlots || mDescriptors.GetSlotDescriptorsIndex(slot) < 0)
        return nullptr;
    const ParamDescRange range =
        IsInternalParamId(id) ? mDescriptors.GetInternalParamRange(slot) : mDescriptors.GetVstParamRange(slot);
    if (id < range.mFirstId || id >= range.mFirstId + range.size())
        return nullptr;
    return range.begin() + (id - range.mFirstId);
}

std::string PresetParamWrapper::GetInstrumentVersion(int32_t instrumentId)
{
    if (instrumentId == 0)
        return {};
    // A version set for the instrument wins over the source. The source's answer is not kept, so
    // it is asked again on each call.
    const auto found = mVersions.find(instrumentId);
    if (found != mVersions.end())
        return found->second;
    return mVersionSource ? mVersionSource(instrumentId) : std::string();
}

void PresetParamWrapper::RemoveFilteredParameters(PresetData& preset, uint32_t slot)
{
    // With a mask of 0 no descriptor passes, and the loop would erase the value of each one; a
    // cleared filter therefore leaves the preset alone.
    if (mMask == 0 || slot >= kNbProcessorSlots || mDescriptors.GetSlotDescriptorsIndex(slot) < 0)
        return;
    // Plain names: a part slot's prefixed keys stay as they are.
    for (const ParamDescRange& range : {mDescriptors.GetInternalParamRange(slot), mDescriptors.GetVstParamRange(slot)})
        for (const ParamDescriptor& descriptor : range)
        {
            if (Passes(descriptor))
                continue;
            if (descriptor.mDefaultValue.IsFloat())
                preset.mValues.erase(descriptor.mName);
            else
                preset.mStringValues.erase(descriptor.mName);
        }
}

std::string PresetParamWrapper::GetParameterName(uint32_t id)
{
    const ParamDescriptor* descriptor = FindDescriptor(id);
    return descriptor ? descriptor->mName : std::string();
}

// The filter mask is not consulted, but the selected origin still matters, because StoreParameter
// asks ResetsOnLoad.
void PresetParamWrapper::StoreParameterInPreset(PresetData& preset, uint32_t id)
{
    // Logs an id whose slot is out of range.
    if (uint32_t slot = 0; !mDescriptors.GetSlotIdFromParamId(id, slot))
        return;
    const ParamDescriptor* descriptor = FindDescriptor(id);
    if (descriptor == nullptr || descriptor->mIsStream)
        return;
    StoreParameter(preset, id, *descriptor, PresetKey(GetSlotFromParamId(id), descriptor->mName));
}

// Works on live parameters and involves no preset: values are read from the controller and given
// back to it as edits. PrepareGroupCopy is meant to be called first, so that these edits carry the
// internal origin.
bool PresetParamWrapper::GetPresetDataForSlot(int32_t sourceGroup, int32_t destinationGroup, uint32_t part)
{
    struct OriginBack
    {
        int32_t& origin;
        int32_t& before;
        // Runs on each way out, the early refusal included, so the origin set by PrepareGroupCopy
        // lasts for one call. A saved origin of -1 means nothing was prepared, and mOrigin stays.
        ~OriginBack()
        {
            if (before >= 0)
                origin = before;
            before = -1;
        }
    } back{mOrigin, mOriginBeforeGroupCopy};
    if (sourceGroup < 0 || destinationGroup < 0 || sourceGroup == destinationGroup || part == 0 ||
        part >= kNbProcessorSlots || mDescriptors.GetSlotDescriptorsIndex(part) < 0)
        return false;
    // Groups count from 0 in the arguments and from 1 in the names: copying 0 to 1 takes
    // "VoiceGroup1_Cutoff" to "VoiceGroup2_Cutoff". The closing underscore keeps group 1 from
    // matching "VoiceGroup10_".
    const std::string from = "VoiceGroup" + std::to_string(sourceGroup + 1) + "_";
    const std::string to = "VoiceGroup" + std::to_string(destinationGroup + 1) + "_";
    bool copied = false;
    for (const ParamDescRange& range : {mDescriptors.GetInternalParamRange(part), mDescriptors.GetVstParamRange(part)})
    {
        uint32_t id = range.mFirstId;
        for (const ParamDescriptor& descriptor : range)
        {
            // Taken and advanced before the tests below, so that a skipped descriptor still uses
            // up its id.
            const uint32_t sourceId = id++;
            if (descriptor.mIsStream || descriptor.mName.compare(0, from.size(), from) != 0)
                continue;
            uint32_t destinationId = 0;
            // A setting the destination group lacks is passed over and the others are still
            // copied.
            if (!mDescriptors.FindParamId(part, to + descriptor.mName.substr(from.size()), destinationId))
                continue;
            BaseParameter* source = mController.GetParamInterface(sourceId);
            if (source == nullptr)
                continue;
            mController.performEdit(mOrigin, destinationId, source->GetValue());
            copied = true;
        }
    }
    return copied;
}

// The value is used as it stands. For a preset of an older version, ConvertVersionedParameter has
// to run before this; a missing value sends the default.
void PresetParamWrapper::ApplyParameterFromPreset(const PresetData& preset, uint32_t id)
{
    const ParamDescriptor* descriptor = FindDescriptor(id);
    if (descriptor == nullptr || descriptor->mIsStream)
        return;
    const std::string key = PresetKey(GetSlotFromParamId(id), descriptor->mName);
    ApplyParameter(preset, id, *descriptor, &key);
}

std::string PresetParamWrapper::GetParameterSecondName(uint32_t id)
{
    const ParamDescriptor* descriptor = FindDescriptor(id);
    return descriptor ? descriptor->mSecondName : std::string();
}

int32_t PresetParamWrapper::GetParameterPart(uint32_t id)
{
    const ParamDescriptor* descriptor = FindDescriptor(id);
    if (descriptor == nullptr)
        return 0;
    // A part number in the descriptor wins over anything derived from the slot. 0 means none was
    // given.
    if (descriptor->mPartNumber != 0)
        return descriptor->mPartNumber;
    // Where the parts are processor slots, a part slot's parameters belong to
    // the part it plays and the main slot's to none, so that a part's reset
    // or copy never reaches the master section or the other part.
    const uint32_t slot = GetSlotFromParamId(id);
    // Parts count from 0 here while part slots count from 1, so slot 2 gives part 1.
    if (slot >= 1)
        return static_cast<int32_t>(slot) - 1;
    for (uint32_t partSlot = 1; partSlot < kNbProcessorSlots; ++partSlot)
        if (mDescriptors.GetSlotDescriptorsIndex(partSlot) >= 0)
            return -1;
    return 0;
}

// Also open for a slot without an entry in mChildren, whose version text is then empty and reads
// as 0.0.0.
bool PresetParamWrapper::ConversionGateOpen(const PresetData& preset, uint32_t slot) const
{
    // A part that holds a stored preset of its own converts; an empty one does not.
    if (slot == 0 || preset.mChildren.size() < slot)
        return true;
    const JuceQuarvinLib::PresetDataId& part = preset.mChildren[slot - 1];
    return !part.mName.empty() && !part.mPackName.empty();
}

// The version stamp is left untouched, so a second call on the same preset would read the
// converted value through the old mapping again. Call it once per parameter.
void PresetParamWrapper::ConvertVersionedParameter(PresetData& preset, uint32_t id)
{
    const ParamDescriptor* descriptor = FindDescriptor(id);
    if (descriptor == nullptr || descriptor->mVersionedMappings.empty())
        return;
    const uint32_t slot = GetSlotFromParamId(id);
    ConvertVersionedValue(preset, *descriptor, PresetKey(slot, descriptor->mName), slot);
}

void PresetParamWrapper::ConvertVersionedValue(PresetData& preset, const ParamDescriptor& descriptor,
                                               const std::string& key, uint32_t slot)
{
    const auto found = preset.mValues.find(key);
    if (found == preset.mValues.end())
        return;
    // A reference into the map, so each assignment to it below changes the preset directly.
    float& stored = found->second;
    if (ResetsOnLoad(descriptor))
        stored = descriptor.mResetValueNorm;
    const std::string versionText = PresetVersionText(preset, slot);
    const InstrumentVersion version = InstrumentVersion::FromString(versionText);
    const auto& entries = descriptor.mVersionedMappings;
    // The last entry not newer than the preset says what the value meant.
    const VersionedMapping* meant = nullptr;
    // Relies on the entries running from oldest to newest: with entries for 1.0, 2.0 and 3.0, a
    // preset of 2.5 takes the one for 2.0. Entries with an empty item list are passed over, as
    // there would be no last item to limit the index to.
    for (const VersionedMapping& entry : entries)
        if (!(version < entry.mVersion) && (entry.mItemList == nullptr || !entry.mItemList->mItems.empty()))
            meant = &entry;
    // The preset is older than each usable entry; its value stays as stored.
    if (meant == nullptr)
    {
        CLog::Log("preset", CLog::kError, "Preset [", preset.mId.mName, "] was saved with version '",
                  versionText.empty() ? std::string("0.0.0") : versionText,
                  "', which is not found in versionned descriptor for param ", descriptor.mName);
        return;
    }
    const VersionedMapping& current = entries.back();
    if (current.mItemList != nullptr)
    {
        if (meant->mItemList == nullptr)
            return;
        const std::vector<std::string>& oldItems = meant->mItemList->mItems;
        const std::vector<std::string>& items = current.mItemList->mItems;
        // With four old items a stored 0.5 gives floor(4 * 0.5) = 2, the third item; if that item
        // is now fourth of five, 3 / 4 = 0.75 is stored. A stored 1 gives 4 and is limited to 3.
        // The cap at 1e9 keeps the cast within the range of size_t.
        const double scaled = std::floor(static_cast<double>(oldItems.size()) * static_cast<double>(stored));
        // NaN and values below 0 read as the first item, those beyond 1 as the last.
        const std::size_t index =
            scaled >= 0.0 ? std::min(static_cast<std::size_t>(std::min(scaled, 1e9)), oldItems.size() - 1) : 0;
        const std::string& item = oldItems[index];
        // Items are matched by their text, so a renamed item counts as gone and the value falls
        // back to the default.
        const auto position = std::find(items.begin(), items.end(), item);
        if (position == items.end())
        {
            CLog::Log("preset", CLog::kError, "This preset [", preset.mId.mName, "] Had value [", item,
                      "] for parameter [", descriptor.mName, "] which does not exist anymore.");
            stored = descriptor.mDefaultValue.GetFloat();
            return;
        }
        const std::size_t k = static_cast<std::size_t>(position - items.begin());
        // A list of one item would divide by zero; its only position is 0.
        stored = items.size() > 1 ? static_cast<float>(k) / static_cast<float>(items.size() - 1) : 0.f;
        return;
    }
    // A value that changed between an item list and a numeric range has no common meaning to go
    // through, so it is left as stored, as it is above in the opposite case.
    if (meant->mItemList != nullptr || meant->mMapping.mMappingPtr == nullptr ||
        current.mMapping.mMappingPtr == nullptr)
        return;
    // Goes through the real value: if both mappings are linear, from 0..10 to 0..20, a stored 0.5
    // means 5 and becomes 0.25. NaN is read as position 0.
    const float real = meant->mMapping.PositionToValue(std::isnan(stored) ? 0.f : stored);
    const auto& now = current.mMapping;
    // std::clamp needs its lower bound first, and a mapping may run downwards with mMin above
    // mMax. A real value outside the new range moves to the nearer end.
    stored = now.ValueToPosition(std::clamp(real, std::min(now.mMin, now.mMax), std::max(now.mMin, now.mMax)));
}

bool PresetParamWrapper::RunPresetConverter(PresetData& preset, uint32_t slot)
{
    // The converter is called even for a slot without a table; it then gets two empty ranges.
    const bool hasTable = slot < kNbProcessorSlots && mDescriptors.GetSlotDescriptorsIndex(slot) >= 0;
    VersionedPresetConverter::Context context{mDescriptors,
                                              hasTable ? mDescriptors.GetInternalParamRange(slot) : ParamDescRange{},
                                              hasTable ? mDescriptors.GetVstParamRange(slot) : ParamDescRange{},
                                              PresetKey(slot, ""),
                                              slot,
                                              preset,
                                              nullptr};
    // For a part slot beyond the children mId stays null, which a converter has to test before
    // using it.
    if (slot == 0)
        context.mId = &preset.mId;
    else if (slot - 1 < preset.mChildren.size())
        context.mId = &preset.mChildren[slot - 1];
    return VersionedPresetConverter::Get().Convert(context);
}

}  // namespace Quarvin::WrapperLib
