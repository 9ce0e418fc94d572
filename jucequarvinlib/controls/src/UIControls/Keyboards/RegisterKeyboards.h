#pragma once

namespace Quarvin::JuceQuarvinLib::Controls
{

// "keyboard", "soft-keyboard", "ribbon" and "resizablecornercomponent".
void RegisterKeyboards();

}  // namespace Quarvin::JuceQuarvinLib::Controls
