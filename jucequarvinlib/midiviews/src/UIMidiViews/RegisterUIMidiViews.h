#pragma once

namespace Quarvin::JuceQuarvinLib::MidiViews
{

// Registers the MIDI learn views with the UI builder; safe to call again.
void RegisterUIMidiViews();

}  // namespace Quarvin::JuceQuarvinLib::MidiViews
