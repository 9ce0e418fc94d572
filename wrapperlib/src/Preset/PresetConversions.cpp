#include "Preset/PresetConversions.h"

namespace Quarvin::JuceQuarvinLib
{

void ConvertPresetTypeNames(PresetDataId& /*id*/) {}

void MigratePresetParameterNames(PresetData& /*preset*/, uint32_t /*part*/) {}

void BringPresetUpToDate(PresetData& preset)
{
    ConvertPresetTypeNames(preset.mId);
    for (PresetDataId& child : preset.mChildren)
        ConvertPresetTypeNames(child);
    MigratePresetParameterNames(preset, 0);
    for (uint32_t part = 1; part <= preset.mChildren.size(); ++part)
        MigratePresetParameterNames(preset, part);
}

}  // namespace Quarvin::JuceQuarvinLib
