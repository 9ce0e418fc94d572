#pragma once

namespace Quarvin::JuceQuarvinLib::Controls
{
// Element names of the list family: result lists, undo history, component lists.
void RegisterListWidgets();
}  // namespace Quarvin::JuceQuarvinLib::Controls
