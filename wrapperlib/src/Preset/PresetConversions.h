#pragma once
// Bringing a preset that was just read up to date. The conversion tables
// come with the preset converters; until then these change nothing.

#include "Preset/PresetData.h"

#include <cstdint>

namespace Quarvin::JuceQuarvinLib
{

// Replaces old type names of the identity by the current ones.
void ConvertPresetTypeNames(PresetDataId& id);

// Renames and converts the parameters of one part (0 the preset itself).
void MigratePresetParameterNames(PresetData& preset, uint32_t part);

// Every reader of a preset runs this after the archive: type names of the
// identity, migration of the preset, then of each part.
void BringPresetUpToDate(PresetData& preset);

}  // namespace Quarvin::JuceQuarvinLib
