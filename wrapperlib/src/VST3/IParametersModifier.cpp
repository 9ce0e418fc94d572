#include "VST3/IParametersModifier.h"

#include "Preset/PresetDefault.h"
#include "Preset/PresetFiles.h"

namespace Quarvin::WrapperLib
{

namespace
{
constexpr const char* kProductFolderName = "Solvane X3";
}

bool IParametersModifier::LoadDefaultPreset(const std::string& bank)
{
    return JuceQuarvinLib::ReadDefaultPreset(JuceQuarvinLib::GetPresetsFolder(), kProductFolderName, bank,
                                             mDefaultPreset);
}

void IParametersModifier::LoadMonoStereoDefaultPreset(const std::string& name)
{
    // Without a default preset the record stays unnamed, so initialize
    // sends the slot values instead of applying a preset.
    if (LoadDefaultPreset(name))
        return;
    mDefaultPreset = JuceQuarvinLib::PresetData();
    mDefaultPreset.mId.mName.clear();
    mDefaultPreset.mId.mPackName.clear();
}

} // namespace Quarvin::WrapperLib
