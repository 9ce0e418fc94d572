#include "UIControls/RegisterUIControls.h"

#include <mutex>

namespace Quarvin::JuceQuarvinLib::Controls
{

void RegisterUIControls()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Each family adds its registration call here.
    });
}

}  // namespace Quarvin::JuceQuarvinLib::Controls
