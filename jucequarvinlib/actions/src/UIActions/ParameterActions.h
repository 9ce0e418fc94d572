#pragma once
// The actions-node elements that move parameter values: copiers, data
// dispatchers, links and exclusive comboboxes.

namespace Quarvin::JuceQuarvinLib::Actions
{

void RegisterParameterActions();

}  // namespace Quarvin::JuceQuarvinLib::Actions
