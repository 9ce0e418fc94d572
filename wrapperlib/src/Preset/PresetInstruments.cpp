/*
 * Derives the instrument fields of a preset and answers questions about them. Names and versions
 * come from the catalogue by id, variation indexes from parameter values, and the part fields of
 * multi-part hosts from the children. These fields in mId are copies, so they go stale when
 * mChildren or mValues change until the matching function runs again. Missing data is reported as
 * zero, -1, an empty string or false.
 */
#include "Preset/PresetInstruments.h"

#include "Preset/IPresetManager.h"
#include "Preset/PresetTables.h"

#include "CLog.h"
#include "math/SaturatingCast.h"

#include <algorithm>
#include <chrono>

namespace Quarvin::JuceQuarvinLib
{

namespace
{

// N variations: trunc(N * value), limited to 0..N-1; NaN gives 0.
int32_t VariationFromValue(std::size_t count, float value)
{
    // With no variations the upper bound below would be -1, under the lower one, which std::clamp
    // does not allow.
    if (count == 0)
        return 0;
    const float scaled = static_cast<float>(count) * value;
    // With four variations 0.5 gives 2 and 0.99 gives 3; 1.0 scales to 4 and is limited to 3, and
    // -0.5 scales to -2 and becomes 0.
    const int32_t index = SaturatingCast<int32_t>(scaled);
    return std::clamp<int32_t>(index, 0, static_cast<int32_t>(count) - 1);
}

void LogMissingSlot(uint32_t slot, std::size_t parts)
{
    CLog::Log("preset", CLog::kInfo, "Cannot get instrument on slot ", slot, " - only ", parts, " slots availables");
}

}  // namespace

std::string GetInstrumentNameFromId(int64_t id)
{
    const InstrumentEntry* entry = FindInstrument(id);
    // Id 0 has no name here even if the catalogue holds an entry for it, unlike in
    // GetInstrumentName.
    if (entry == nullptr || id == 0)
        return {};
    std::string name = entry->mName + entry->mQualifier;
    // The number appears from version 2 on: an entry "Foo" without qualifier gives "Foo" at
    // version 1 and "Foo3" at version 3. The three listed ids never carry it.
    if (id != 15 && id != 22 && id != 60 && entry->mVersion >= 2)
        name += std::to_string(entry->mVersion);
    return name;
}

std::string GetInstrumentName(int64_t id)
{
    const InstrumentEntry* entry = FindInstrument(id);
    return entry ? entry->mName : std::string();
}

int32_t GetInstrumentCatalogueVersion(int64_t id)
{
    const InstrumentEntry* entry = FindInstrument(id);
    return entry ? entry->mVersion : 0;
}

bool DeriveVariationIndex(PresetData& preset)
{
    PresetDataId& id = preset.mId;
    // Set before any lookup, so even a false return leaves 0 and not -1, and the index no longer
    // counts as unknown.
    id.mVariationIndex = 0;
    const auto& table = InstrumentVariationTable();
    const auto row = table.find(id.mInstrumentId);
    if (row == table.end())
    {
        if (id.mInstrumentId == 7)
            id.mMode = 0;
        return true;
    }
    const auto value = preset.mValues.find(row->second.mParameterName);
    if (value == preset.mValues.end())
        return false;
    id.mVariationIndex = VariationFromValue(row->second.mNames.size(), value->second);
    // For this instrument the mode follows the variation: 0 for the first one, 1 for any other.
    if (id.mInstrumentId == 7)
        id.mMode = id.mVariationIndex != 0 ? 1 : 0;
    return true;
}

bool UpdateVariationIndexForPart(PresetData& preset, uint32_t which)
{
    const auto& table = InstrumentVariationTable();
    if (table.empty())
        return true;
    // Values of which other than 1 and 2 mean the preset itself.
    const int32_t instrument = which == 1   ? preset.mId.mInstrumentPart1
                               : which == 2 ? preset.mId.mInstrumentPart2
                                            : preset.mId.mInstrumentId;
    const auto row = table.find(instrument);
    if (row == table.end())
        return true;
    // Part parameters carry a slot prefix: for part 2 the key is "_Slot2_" followed by the table's
    // name.
    const std::string name =
        (which == 1 || which == 2 ? "_Slot" + std::to_string(which) + "_" : std::string()) + row->second.mParameterName;
    const auto value = preset.mValues.find(name);
    // The index keeps its old value here, whereas DeriveVariationIndex resets it to 0.
    if (value == preset.mValues.end())
        return false;
    const int32_t index = VariationFromValue(row->second.mNames.size(), value->second);
    if (which == 1 || which == 2)
    {
        (which == 1 ? preset.mId.mInstrumentPart1VariationIdx : preset.mId.mInstrumentPart2VariationIdx) = index;
        // The child holds its own copy of the index and is kept in step with it; the size test
        // also guards the subscript.
        if (preset.mChildren.size() >= which)
            preset.mChildren[which - 1].mVariationIndex = index;
    }
    else
        preset.mId.mVariationIndex = index;
    return true;
}

void SetPartInstruments(PresetData& preset)
{
    PresetDataId& id = preset.mId;
    if (!IsMultiPartHost(id.mInstrumentId))
        return;
    const std::size_t parts = preset.mChildren.size();
    // A part with an unknown variation is recorded as 0, which leaves -1 in the id to mean that
    // the slot has no part.
    const auto variation = [](const PresetDataId& part) { return std::max(part.mVariationIndex, 0); };
    if (parts >= 1)
        id.mInstrumentPart1 = preset.mChildren[0].mInstrumentId;
    else
    {
        LogMissingSlot(1, parts);
        id.mInstrumentPart1 = 0;
    }
    if (parts >= 2)
        id.mInstrumentPart2 = preset.mChildren[1].mInstrumentId;
    else
    {
        LogMissingSlot(2, parts);
        id.mInstrumentPart2 = 0;
    }
    if (parts >= 1)
        id.mInstrumentPart1VariationIdx = variation(preset.mChildren[0]);
    else
    {
        LogMissingSlot(1, parts);
        id.mInstrumentPart1VariationIdx = -1;
    }
    if (parts >= 2)
        id.mInstrumentPart2VariationIdx = variation(preset.mChildren[1]);
    else
    {
        LogMissingSlot(2, parts);
        id.mInstrumentPart2VariationIdx = -1;
    }
}

int32_t GetDisplayInstrumentId(const PresetData& preset)
{
    const PresetDataId& id = preset.mId;
    if (!IsMultiPartHost(id.mInstrumentId))
        return id.mInstrumentId;
    // In mode 1 with both parts filled, neither part stands for the whole, so a separate id is
    // shown.
    if ((id.mInstrumentId == 60 || id.mInstrumentId == 1) && id.mMode == 1 && id.mInstrumentPart1 != 0 &&
        id.mInstrumentPart2 != 0)
        return kOwnInstrumentId;
    // The first filled part wins: parts 0 and 5 show 5.
    if (id.mInstrumentPart1 != 0)
        return id.mInstrumentPart1;
    if (id.mInstrumentPart2 != 0)
        return id.mInstrumentPart2;
    // Both part fields are zero here, so the children are asked, but only when two are present.
    if (preset.mChildren.size() < 2)
        return 0;
    return preset.mChildren[0].mInstrumentId != 0 ? preset.mChildren[0].mInstrumentId
                                                  : preset.mChildren[1].mInstrumentId;
}

int32_t GetMainInstrumentId(const PresetData& preset)
{
    const PresetDataId& id = preset.mId;
    // Mode 1 makes the host itself the main instrument; otherwise the first child is, provided
    // there are two.
    if (!IsMultiPartHost(id.mInstrumentId) || id.mMode == 1)
        return id.mInstrumentId;
    return preset.mChildren.size() >= 2 ? preset.mChildren[0].mInstrumentId : 0;
}

int32_t GetInstrumentOfSlot(const PresetData& preset, uint32_t slot)
{
    // Slot 0 is the preset itself and slot n is child n - 1, so slot 2 reads mChildren[1].
    if (slot == 0)
        return preset.mId.mInstrumentId;
    if (slot <= preset.mChildren.size())
        return preset.mChildren[slot - 1].mInstrumentId;
    LogMissingSlot(slot, preset.mChildren.size());
    return 0;
}

void StampInstrumentVersions(IPresetParamWrapper& wrapper, PresetData& preset)
{
    preset.mId.mInstrumentVersion = wrapper.GetInstrumentVersion(preset.mId.mInstrumentId);
    for (PresetDataId& part : preset.mChildren)
        part.mInstrumentVersion = wrapper.GetInstrumentVersion(part.mInstrumentId);
    for (auto& group : preset.mChildrenOfChildren)
        for (PresetDataId& part : group)
            part.mInstrumentVersion = wrapper.GetInstrumentVersion(part.mInstrumentId);
}

void StampHostVersions(int32_t instrumentId, PresetDataId& id)
{
    if (instrumentId != kHostInstrumentId)
        return;
    // The first version is written once and then kept, and only for factory presets; the last
    // version is overwritten on each call.
    if (id.mIsFactory && id.mHostVersionFirst.empty())
        id.mHostVersionFirst = kHostVersionText;
    id.mHostVersionLast = kHostVersionText;
}

std::unordered_map<std::string, std::string> PresetDataIdToKeyValueMap(const PresetDataId& id, bool modified)
{
    std::unordered_map<std::string, std::string> map = {
        {"preset_name", id.mName}, {"type_name", id.mType}, {"instrument_name", GetInstrumentName(id.mInstrumentId)}};
    // The key is absent, not "0", for an unmodified preset.
    if (modified)
        map["preset_modified"] = "1";
    return map;
}

uint64_t GetCurrentTimeInSeconds()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

void ConvertPresetToCurrentVersions(IPresetParamWrapper& wrapper, const std::vector<uint32_t>& ids,
                                    PresetData& preset, uint32_t part)
{
    // A child lacking a name or a pack name counts as unfilled, and nothing is converted or
    // stamped. Part 0 and parts beyond the children skip this test and go on.
    if (part != 0 && part <= preset.mChildren.size() &&
        (preset.mChildren[part - 1].mName.empty() || preset.mChildren[part - 1].mPackName.empty()))
        return;
    for (const uint32_t id : ids)
        wrapper.ConvertVersionedParameter(preset, id);
    wrapper.RunPresetConverter(preset, part);
    // Stamped last: until then the preset still carries its stored versions, which would be lost
    // to the conversion steps if this ran first.
    StampInstrumentVersions(wrapper, preset);
}

std::vector<uint32_t> GetParameterIdsOfPart(IPresetParamWrapper& wrapper, int32_t part, uint32_t slot)
{
    std::vector<uint32_t> ids;
    // The slot selects the list of ids and the part filters it; the order of the list is kept.
    for (const uint32_t id : wrapper.GetParameterIds(slot))
        if (wrapper.GetParameterPart(id) == part)
            ids.push_back(id);
    return ids;
}

}  // namespace Quarvin::JuceQuarvinLib
