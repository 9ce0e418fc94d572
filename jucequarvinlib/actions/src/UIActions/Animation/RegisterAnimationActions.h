#pragma once

namespace Quarvin::JuceQuarvinLib::Actions
{

// Layouts, animators, the flasher, the knob mover, image-sequence
// animations, the function generator and the click-and-drag selector.
void RegisterAnimationActions();

}  // namespace Quarvin::JuceQuarvinLib::Actions
