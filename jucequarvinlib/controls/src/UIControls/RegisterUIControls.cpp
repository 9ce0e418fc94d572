#include "UIControls/RegisterUIControls.h"

#include "UIControls/Layout/RegisterLayout.h"
#include "UIControls/Lists/RegisterLists.h"

#include <mutex>

namespace Quarvin::JuceQuarvinLib::Controls
{

void RegisterUIControls()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Each family adds its registration call here.
        RegisterListWidgets();
        RegisterLayoutWidgets();
    });
}

}  // namespace Quarvin::JuceQuarvinLib::Controls
