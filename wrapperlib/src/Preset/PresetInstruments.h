#pragma once
// Which instrument a preset plays, its variation, and the version stamps.

#include "Preset/PresetData.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class IPresetParamWrapper;

inline constexpr const char* kHostVersionText = "3.9.1.1843";

// Folder name of an instrument: name, qualifier and version (from 2 on).
std::string GetInstrumentNameFromId(int64_t id);
std::string GetInstrumentName(int64_t id);
int32_t GetInstrumentCatalogueVersion(int64_t id);

// The variation index from the selector value; false when the preset lacks it.
bool DeriveVariationIndex(PresetData& preset);
// which: 0 the preset, 1 part 1, 2 part 2.
bool UpdateVariationIndexForPart(PresetData& preset, uint32_t which);
void SetPartInstruments(PresetData& preset);
int32_t GetDisplayInstrumentId(const PresetData& preset);
int32_t GetMainInstrumentId(const PresetData& preset);
int32_t GetInstrumentOfSlot(const PresetData& preset, uint32_t slot);
void StampInstrumentVersions(IPresetParamWrapper& wrapper, PresetData& preset);
void StampHostVersions(int32_t instrumentId, PresetDataId& id);
std::unordered_map<std::string, std::string> PresetDataIdToKeyValueMap(const PresetDataId& id, bool modified);
uint64_t GetCurrentTimeInSeconds();
void ConvertPresetToCurrentVersions(IPresetParamWrapper& wrapper, const std::vector<uint32_t>& ids,
                                    PresetData& preset, uint32_t part);
std::vector<uint32_t> GetParameterIdsOfPart(IPresetParamWrapper& wrapper, int32_t part, uint32_t slot);

}  // namespace Quarvin::JuceQuarvinLib
