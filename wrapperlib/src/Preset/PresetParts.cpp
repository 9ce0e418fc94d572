/*
 * Rewrites presets so that a sound can move between an instrument of its own and a part of the
 * host instrument. A part's values are told apart by a key prefix, so these conversions move
 * identities between mId, mChildren and mChildrenOfChildren and rename or drop keys through
 * RebuildValues. ConvertPresetToTonehallSlot and ConvertTonehallSlotToPluginSingle are opposites,
 * and for slot 2 they also shift mapping destinations up and back down. Requests are checked
 * before anything is changed, so a refused one leaves the preset as it was.
 */
#include "Preset/PresetParts.h"

#include "Preset/PresetTables.h"

#include "CLog.h"

#include <cstring>
#include <optional>

namespace Quarvin::JuceQuarvinLib
{

namespace
{

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// Uses the host instrument's naming, whatever instrument the preset itself belongs to.
std::string SlotPrefix(uint32_t slot)
{
    return GetPartName(slot, kHostInstrumentId).first;
}

// Every value of both maps goes through `rename`; an empty optional drops it.
template <typename Rename>
void RebuildValues(PresetData& preset, Rename rename)
{
    // New maps are filled because the keys of a std::map cannot be changed in place, and renamed
    // keys inserted during the loop could be visited again. If two names are renamed alike, the
    // later one in key order wins.
    std::map<std::string, float> values;
    std::map<std::string, std::string> strings;
    for (auto& [name, value] : preset.mValues)
        if (auto renamed = rename(name))
            values[*renamed] = value;
    for (auto& [name, text] : preset.mStringValues)
        if (auto renamed = rename(name))
            strings[*renamed] = std::move(text);
    preset.mValues = std::move(values);
    preset.mStringValues = std::move(strings);
}

void ShiftHwMappings(PresetData& preset, const std::string& prefix, int32_t shift)
{
    for (auto& [name, bytes] : preset.mStringValues)
    {
        if (!StartsWith(name, prefix) || !StartsWith(name.substr(prefix.size()), kHwMappedPrefix))
            continue;
        const int32_t destination = ReadDestination(bytes);
        // A destination of -1 stays as it is, and so do entries under four bytes, which also read
        // as -1. The sum is made unsigned because signed overflow would be undefined.
        if (destination != -1)
            bytes = WriteDestination(static_cast<int32_t>(static_cast<uint32_t>(destination) +
                                                          static_cast<uint32_t>(shift)));
    }
}

}  // namespace

std::string PresetDataId::ToString() const
{
    // Null for an id the catalogue does not hold; the text then has an empty instrument name.
    const InstrumentEntry* entry = FindInstrument(mInstrumentId);
    std::string text = "p : " + mName + " sd : " + mSoundDesigner + " pk : " + mPackName + " i : " +
                       (entry ? entry->mName : std::string()) + " " + std::to_string(mVariationIndex) + " t : " +
                       mType + " st : " + mSubtype + " m : " + (mMode == 0 ? "Single" : "Multi") + " c : [";
    for (const auto& [key, values] : mCharacteristics)
    {
        text += " [" + key + ", ";
        for (std::size_t i = 0; i < values.size(); ++i)
            text += (i ? ", " : "") + values[i];
        text += "] ";
    }
    text += std::string("] (") + (mIsFactory ? "Factory" : "User") + ")";
    return text;
}

// Gives the key prefix and the readable label of a part. Prefixes use the index as it is while
// several labels count from 1: part 0 of instrument 4 is "Patch0_" and "Patch 1". For 1, 50 and 60
// index 0 is the main slot, whose keys have no prefix. Two empty strings also answer an instrument
// not listed here.
std::pair<std::string, std::string> GetPartName(uint32_t partIndex, uint32_t instrumentId)
{
    const std::string n = std::to_string(partIndex);
    switch (instrumentId)
    {
        case 1:
        case 50:
        case 60:
            if (partIndex == 0)
                return {};
            return {"_Slot" + n + "_", "Part " + n};
        case 4:
            return {"Patch" + n + "_", "Patch " + std::to_string(partIndex + 1)};
        case 7:
            return {"PROG" + n + "_", partIndex == 0 ? "Upper" : "Lower"};
        case 13:
        case 26:
            return {"Voice" + n + "_", "Voice " + std::to_string(partIndex + 1)};
        default:
            return {};
    }
}

uint32_t GetPartCount(int32_t instrumentId)
{
    switch (instrumentId)
    {
        case 1:
        case 7:
        case 50:
        case 60:
            return 2;
        // The demo's own instrument plays two parts, whose values it keeps
        // under its own names (no part prefix to rewrite).
        case kOwnInstrumentId:
            return 2;
        case 13:
            return 12;
        case 26:
            return 10;
        default:
            return 0;
    }
}

// Reads the first four bytes with the lowest first, whatever the machine's byte order: 2C 01 00 00
// gives 300. Shorter data gives -1, the same result as four FF bytes.
int32_t ReadDestination(const std::string& bytes)
{
    if (bytes.size() < 4)
        return -1;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const uint32_t value = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
    int32_t result;
    std::memcpy(&result, &value, sizeof result);
    return result;
}

// The inverse of ReadDestination: 300 is written as 2C 01 00 00.
std::string WriteDestination(int32_t destination)
{
    uint32_t value;
    std::memcpy(&value, &destination, sizeof value);
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

bool ConvertPresetToTonehallSlot(PresetData& preset, uint32_t slot, int32_t partMode)
{
    if (slot == 0)
    {
        CLog::Log("preset", CLog::kInfo, " [ ConvertPresetToTonehallSlot ] ", "Cannot load a preset on slot 0 ",
                  preset.mId.ToString());
        return false;
    }
    // Slots 1 and 2 match the two children created below, so slot - 1 is a valid index from here
    // on.
    if (slot >= 3)
    {
        CLog::Log("preset", CLog::kError, " [ ConvertPresetToTonehallSlot ] ",
                  "Cannot convert on slot bigger than 2 (tonehall slots nb)", preset.mId.ToString());
        return false;
    }
    // Copied before the two vectors are refilled, since the sound's former identity and parts move
    // one level down. An instrument 7 sound put on slot 2 ends up in mChildren[1], its own parts
    // in mChildrenOfChildren[1].
    const PresetDataId identity = preset.mId;
    const std::vector<PresetDataId> parts = preset.mChildren;
    preset.mChildren.assign(2, PresetDataId());
    preset.mChildrenOfChildren.assign(2, {});
    preset.mChildren[slot - 1] = identity;
    preset.mChildrenOfChildren[slot - 1] = parts;
    if (slot == 1)
    {
        preset.mId.mInstrumentPart1 = identity.mInstrumentId;
        preset.mId.mInstrumentPart1VariationIdx = identity.mVariationIndex;
    }
    else
    {
        preset.mId.mInstrumentPart2 = identity.mInstrumentId;
        preset.mId.mInstrumentPart2VariationIdx = identity.mVariationIndex;
    }
    // Only the instrument, mode, version and part fields change; the preset keeps the name and
    // pack of the sound it was made from.
    preset.mId.mInstrumentId = kHostInstrumentId;
    preset.mId.mMode = partMode;
    preset.mId.mInstrumentVersion = std::to_string(InstrumentCatalogue()[kHostInstrumentId].mVersion);
    const std::string prefix = SlotPrefix(slot);
    RebuildValues(preset, [&](const std::string& name) { return std::optional<std::string>(prefix + name); });
    // Done after the renaming, because the mappings are looked up under their new, prefixed names.
    if (slot == 2)
        ShiftHwMappings(preset, prefix, kHostSlot2MappingShift);
    return true;
}

bool ConvertTonehallSlotToPluginSingle(PresetData& preset, uint32_t slot)
{
    // Built before any change, so the messages below describe the preset as it came in.
    const std::string text = preset.mId.ToString();
    if (slot == 0)
    {
        CLog::Log("preset", CLog::kInfo, " [ ConvertTonehallSlotToPluginSingle ] ",
                  "Cannot convert slot 0 (Not supported) - ", text);
        return false;
    }
    if (!IsMultiPartHost(preset.mId.mInstrumentId))
    {
        CLog::Log("preset", CLog::kError, " [ ConvertTonehallSlotToPluginSingle ] ", "Can convert ONLY toneHall - ",
                  text);
        return false;
    }
    // A single has its sound on slot 1 only.
    if (slot != 1 && preset.mId.mMode == 0)
    {
        CLog::Log("preset", CLog::kError, " [ ConvertTonehallSlotToPluginSingle ] ", "Cannot convert slot ", slot,
                  " as the current slot is a Single - ", text);
        return false;
    }
    if (preset.mChildren.size() < slot)
    {
        CLog::Log("preset", CLog::kError, " [ ConvertTonehallSlotToPluginSingle ] ", "Trying to extract slot ", slot,
                  " to single when preset only has ", preset.mChildren.size(), " children - ", text);
        return false;
    }
    // Must come before mChildren is replaced below, as the part's identity is read from it.
    preset.mId = PresetDataId(preset.mChildren[slot - 1]);
    std::vector<PresetDataId> group;
    if (preset.mChildrenOfChildren.size() >= slot)
        group = preset.mChildrenOfChildren[slot - 1];
    preset.mChildren = group;
    preset.mChildrenOfChildren.resize(preset.mChildren.size());
    const std::string prefix = SlotPrefix(slot);
    // Keeps the values of the extracted part and strips their prefix; those of the main slot and
    // of the other part are dropped.
    RebuildValues(preset, [&](const std::string& name) -> std::optional<std::string> {
        if (!StartsWith(name, prefix))
            return std::nullopt;
        return name.substr(prefix.size());
    });
    // The prefix is already gone, so the mappings are searched without one, and the negative shift
    // takes back what ConvertPresetToTonehallSlot added.
    if (slot == 2)
        ShiftHwMappings(preset, "", -kHostSlot2MappingShift);
    return true;
}

// Empties a part without renumbering: mChildren keeps its length, so the other part stays on its
// slot.
bool RemoveSlot(PresetData& preset, uint32_t slot)
{
    const std::string text = preset.mId.ToString();
    if (slot == 0)
    {
        CLog::Log("preset", CLog::kError, " [ RemoveSlot ] ", "This preset is a Single - cannot remove slot - ", text);
        return false;
    }
    if (!IsMultiPartHost(preset.mId.mInstrumentId))
    {
        CLog::Log("preset", CLog::kError, " [ RemoveSlot ] ", "Can remove slot ONLY on toneHall - ", text);
        return false;
    }
    if (preset.mChildren.size() < slot)
    {
        CLog::Log("preset", CLog::kError, " [ RemoveSlot ] ", "Trying to remove slot ", slot,
                  " when preset only has ", preset.mChildren.size(), " children - ", text);
        return false;
    }
    if (slot == 2)
    {
        preset.mId.mInstrumentPart2 = 0;
        // Here -1 stands for no variation, as 0 is an index of its own.
        preset.mId.mInstrumentPart2VariationIdx = -1;
    }
    else if (slot == 1)
    {
        preset.mId.mInstrumentPart1 = 0;
        preset.mId.mInstrumentPart1VariationIdx = -1;
    }
    preset.mChildren[slot - 1] = PresetDataId();
    if (preset.mChildrenOfChildren.size() >= slot)
        preset.mChildrenOfChildren[slot - 1].clear();
    const std::string prefix = "_Slot" + std::to_string(slot) + "_";
    // Drops the removed part's keys only; those of the main slot and the other part keep their
    // names.
    RebuildValues(preset, [&](const std::string& name) -> std::optional<std::string> {
        if (StartsWith(name, prefix))
            return std::nullopt;
        return name;
    });
    return true;
}

// Moves one part's values to another part's names. Parts count from -1 here, which is index 0 of
// GetPartName: for instrument 7, going from -1 to 0 turns "PROG0_Cutoff" into "PROG1_Cutoff".
// Values outside the source part are dropped, and the identities are not touched.
void ConvertPresetChildXToChildY(PresetData& preset, int32_t source, int32_t destination)
{
    if (source == destination)
    {
        CLog::Log("preset", CLog::kInfo, " [ ConvertPresetChildXToChildY ] ",
                  "Do not convert when src and dest are identical");
        return;
    }
    const auto instrument = static_cast<uint32_t>(preset.mId.mInstrumentId);
    // An empty prefix for index 0 refuses unknown instruments and also 1, 50 and 60, whose index 0
    // is the main slot. With an empty prefix, any key would count as the source part's.
    if (GetPartName(0, instrument).first.empty() || source < -1 || destination < -1)
    {
        CLog::Log("preset", CLog::kError, " [ ConvertPresetChildXToChildY ] ",
                  "Cannot convert slot when no instrument specified - ", preset.mId.ToString());
        return;
    }
    const std::string from = GetPartName(static_cast<uint32_t>(source + 1), instrument).first;
    const std::string to = GetPartName(static_cast<uint32_t>(destination + 1), instrument).first;
    RebuildValues(preset, [&](const std::string& name) -> std::optional<std::string> {
        if (!StartsWith(name, from))
            return std::nullopt;
        return to + name.substr(from.size());
    });
}

// The instrument on part 1 alone decides both selectors; one without an entry in the table gets 0
// for each.
bool SetDefaultFxSelectors(PresetData& preset)
{
    if (preset.mChildren.empty() || preset.mId.mInstrumentId != kHostInstrumentId)
        return false;
    const int32_t part1 = preset.mChildren[0].mInstrumentId;
    std::pair<int32_t, int32_t> selectors{0, 0};
    if (const InstrumentEntry* entry = FindInstrument(part1); entry != nullptr && part1 != 0)
    {
        const auto& table = HostFxSelectorDefaults();
        if (const auto found = table.find(entry->mName); found != table.end())
            selectors = found->second;
    }
    // Selector numbers are stored as twelfths, so 3 becomes 0.25 and 12 becomes about 1.
    const float twelfth = 1.f / 12.f;
    preset.mValues["FX1_SELECTOR"] = static_cast<float>(selectors.first) * twelfth;
    preset.mValues["FX2_SELECTOR"] = static_cast<float>(selectors.second) * twelfth;
    return true;
}

}  // namespace Quarvin::JuceQuarvinLib
