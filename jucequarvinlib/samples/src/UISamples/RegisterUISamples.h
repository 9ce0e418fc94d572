#pragma once

namespace Quarvin::JuceQuarvinLib::Samples
{

// Registers the sample view elements ("sampleloader", "samplewaveformviewer",
// "samplemarker", "sampleviewer", "zoomruler") with the interface builder. Safe to call more
// than once.
void RegisterUISamples();

}  // namespace Quarvin::JuceQuarvinLib::Samples
