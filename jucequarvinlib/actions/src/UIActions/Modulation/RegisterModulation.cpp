/*
 * Binds the action name "modulationmanager" to ModulationManager::Create; call it before the
 * UIBuilder has to create that action.
 */
#include "UIActions/Modulation/RegisterModulation.h"

#include "UIActions/Modulation/ModulationManager.h"

#include "DeclarativeUI/UIBuilder.h"

namespace Quarvin::JuceQuarvinLib::Actions
{

void RegisterModulationActions()
{
    DeclarativeUI::UIBuilder::RegisterActionCreator("modulationmanager", ModulationManager::Create);
}

}  // namespace Quarvin::JuceQuarvinLib::Actions
