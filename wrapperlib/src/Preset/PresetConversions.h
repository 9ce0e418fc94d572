#pragma once
// Bringing a preset that was just read up to date: the classification of
// older identities, and parameter values whose meaning changed between
// instrument versions.

#include "Preset/PresetData.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

// Old type, characteristics and tags become type, subtype and characteristic groups.
bool ConvertPresetTypeNames(PresetDataId& id);
void AddToMultiMap(const std::string& text, const std::string& key,
                   std::map<std::string, std::vector<std::string>>& map);

// Removes the values describing macros (part 0: the preset itself).
bool RemoveMacrosParameters(PresetData& preset, uint32_t part, bool keepAssigned, uint32_t macro, bool oneMacro);

// Migrates the values of one part (0 the preset itself). Throws
// std::out_of_range for a part the preset lacks or a required value missing.
bool MigratePresetParameterNames(PresetData& preset, uint32_t part);

// Renumbers "__Mapped__" destinations inside [first, last] to internal ones.
void RemapMappedParamRange(PresetData& preset, uint32_t first, uint32_t last);
void MappingInternal(PresetData& preset, const std::string& prefix, const std::string& macro,
                     const std::vector<uint32_t>& oldIndices, uint32_t newBase);

// Every reader of a preset runs this after the archive: type names of the
// identity, migration of the preset, type names of each part, migration of each part.
bool ConvertPresetNames(PresetData& preset);
inline void BringPresetUpToDate(PresetData& preset)
{
    ConvertPresetNames(preset);
}

}  // namespace Quarvin::JuceQuarvinLib
