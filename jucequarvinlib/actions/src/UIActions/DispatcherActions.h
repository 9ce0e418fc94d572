#pragma once

namespace Quarvin::JuceQuarvinLib::Actions
{

// Registers the dispatchers, converters, positioners, mouse dispatcher,
// multi-component listener and group voice manager with the builder.
void RegisterDispatchers();

}  // namespace Quarvin::JuceQuarvinLib::Actions
