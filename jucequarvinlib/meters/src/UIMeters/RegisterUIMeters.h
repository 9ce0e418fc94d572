#pragma once
// Registers the meter and trace element creators with the UI builder.

namespace Quarvin::JuceQuarvinLib::Meters
{
void RegisterUIMeters();
}
