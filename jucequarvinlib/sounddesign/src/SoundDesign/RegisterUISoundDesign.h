#pragma once

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

// Lets the preset toolbar's settings menu open the sound-design window.
void RegisterUISoundDesign();

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
