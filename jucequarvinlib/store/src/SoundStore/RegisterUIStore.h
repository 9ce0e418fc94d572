#pragma once
// Registers the sound store's element creators with the UI builder.

namespace Quarvin::JuceQuarvinLib::SoundStore
{
void RegisterUIStore();
}
