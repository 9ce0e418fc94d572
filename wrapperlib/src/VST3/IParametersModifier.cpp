#include "VST3/IParametersModifier.h"

namespace Quarvin::WrapperLib
{

void IParametersModifier::LoadMonoStereoDefaultPreset(const std::string&)
{
    // No featured-preset list is read yet: the record stays unnamed, so
    // initialize sends the slot values instead of applying a preset.
    mDefaultPreset = JuceQuarvinLib::PresetData();
    mDefaultPreset.mId.mName.clear();
    mDefaultPreset.mId.mPackName.clear();
}

} // namespace Quarvin::WrapperLib
