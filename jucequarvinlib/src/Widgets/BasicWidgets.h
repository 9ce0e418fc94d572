#pragma once
// The element names of the basic widget families and their creators.

namespace Quarvin::JuceQuarvinLib::Widgets
{

// Registers the creators with the UI builder's component factory; the first
// call does it, later calls do nothing.
void RegisterBasicWidgets();

}  // namespace Quarvin::JuceQuarvinLib::Widgets
