#include "UIControls/RegisterUIControls.h"

#include "UIControls/Keyboards/RegisterKeyboards.h"

#include <mutex>

namespace Quarvin::JuceQuarvinLib::Controls
{

void RegisterUIControls()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Each family adds its registration call here.
        RegisterKeyboards();
    });
}

}  // namespace Quarvin::JuceQuarvinLib::Controls
