#pragma once

namespace Quarvin::JuceQuarvinLib::Actions
{

// "localpresetmanager" in the actions node.
void RegisterLocalPresetActions();

}  // namespace Quarvin::JuceQuarvinLib::Actions
