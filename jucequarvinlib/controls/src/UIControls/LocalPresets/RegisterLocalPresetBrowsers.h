#pragma once

namespace Quarvin::JuceQuarvinLib::Controls
{

// "localpresetcombobrowser" and "localpresetcombobrowser_controlled".
void RegisterLocalPresetBrowsers();

}  // namespace Quarvin::JuceQuarvinLib::Controls
