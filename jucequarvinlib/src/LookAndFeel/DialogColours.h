#pragma once
// The colours of JUCE's own dialog parts (the file chooser's window, lists,
// path box and name box, and alert windows) in the product's dark look:
// without them they keep JUCE's light defaults beside the product's buttons.

namespace juce
{
class LookAndFeel;
}

namespace Quarvin::JuceQuarvinLib
{

void ApplyDialogColours(juce::LookAndFeel& look);

}  // namespace Quarvin::JuceQuarvinLib
