/*
 * Packs the preset manager's modes into one integer, so that rows can test them without knowing
 * the manager.
 */
#include "UISamples/Browser/SoundDesignFlags.h"

#include "DeclarativeUI/UIBuilder.h"
#include "Preset/IPresetManager.h"

namespace Quarvin::JuceQuarvinLib::Samples
{

int32_t GetSoundDesignModeFlags(SShared& shared)
{
    // A null generator or one of another type also ends in 0.
    auto* builder = dynamic_cast<DeclarativeUI::UIBuilder*>(shared.generator);
    IPresetManager* manager = builder != nullptr ? builder->GetPresetManager() : nullptr;
    if (manager == nullptr)
        return 0;
    // The bits combine: sound design with factory saving gives 1 + 256 = 257.
    int32_t flags = 0;
    if (manager->IsSoundDesignMode())
        flags |= kSoundDesignAvailableFlag;
    if (manager->IsFactorySaveMode())
        flags |= kFactoryEditingFlag;
    if (manager->IsValidatorMode())
        flags |= kValidatorFlag;
    return flags;
}

}  // namespace Quarvin::JuceQuarvinLib::Samples
