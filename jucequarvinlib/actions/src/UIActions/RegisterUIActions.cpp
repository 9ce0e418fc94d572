#include "UIActions/RegisterUIActions.h"

#include "UIActions/DispatcherActions.h"
#include "UIActions/ParameterActions.h"
#include "UIActions/TabbedGroupFactory.h"

#include <mutex>

namespace Quarvin::JuceQuarvinLib::Actions
{

void RegisterUIActions()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Each family adds its registration call here.
        RegisterDispatchers();
        RegisterTabbedGroups();
        RegisterParameterActions();
    });
}

}  // namespace Quarvin::JuceQuarvinLib::Actions
