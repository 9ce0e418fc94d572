/*
 * Runs the registration call of one action family after another, then gives the interface builder
 * a creator for a component that blurs. One flag guards the whole list, so calls after the first
 * completed one return without registering again.
 */
#include "UIActions/RegisterUIActions.h"

#include "UIActions/Animation/RegisterAnimationActions.h"
#include "UIActions/Blocks/RegisterBlockActions.h"
#include "UIActions/BlurableComponent.h"
#include "UIActions/DispatcherActions.h"
#include "UIActions/LocalPresets/RegisterLocalPresets.h"
#include "UIActions/Modulation/RegisterModulation.h"
#include "UIActions/ParameterActions.h"
#include "UIActions/TabbedGroupFactory.h"

#include "DeclarativeUI/UIBuilder.h"

#include <mutex>

namespace Quarvin::JuceQuarvinLib::Actions
{

void RegisterUIActions()
{
    static std::once_flag once;
    // A call made meanwhile waits for the list to finish. If an entry throws, the flag stays unset
    // and the next call starts again from the first entry.
    std::call_once(once, [] {
        // Each family adds its registration call here.
        RegisterDispatchers();
        RegisterTabbedGroups();
        RegisterParameterActions();
        RegisterAnimationActions();
        RegisterBlockActions();
        RegisterLocalPresetActions();
        RegisterModulationActions();
        // Pages that blur while a sliding tab group moves them.
        DeclarativeUI::UIBuilder::RegisterComponentCreator(
            "blurablecomponent", [](xml_tools::Node*, const std::string& title, SShared&, bool&) {
                return static_cast<DeclarativeUI::SmartComponent*>(new BlurableComponent(title));
            });
    });
}

}  // namespace Quarvin::JuceQuarvinLib::Actions
