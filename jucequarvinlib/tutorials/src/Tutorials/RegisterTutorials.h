#pragma once

namespace Quarvin::JuceQuarvinLib::Tutorials
{
// Registers the tutorial widgets and the "tuto_action" with the builder.
void RegisterTutorials();
}  // namespace Quarvin::JuceQuarvinLib::Tutorials
