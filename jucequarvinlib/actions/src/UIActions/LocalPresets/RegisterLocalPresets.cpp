/*
 * Hands LocalPresetManager::Create to the UI builder's creator table, so this must run before a
 * layout using the action is built.
 */
#include "UIActions/LocalPresets/RegisterLocalPresets.h"

#include "UIActions/LocalPresets/LocalPresetManager.h"

#include "DeclarativeUI/UIBuilder.h"

namespace Quarvin::JuceQuarvinLib::Actions
{

void RegisterLocalPresetActions()
{
    DeclarativeUI::UIBuilder::RegisterActionCreator("localpresetmanager", LocalPresetManager::Create);
}

}  // namespace Quarvin::JuceQuarvinLib::Actions
