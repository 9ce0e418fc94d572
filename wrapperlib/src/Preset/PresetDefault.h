#pragma once
// The default preset of a bank: named by the featured list, or the first
// file of the bank's factory folder.

#include "Preset/PresetData.h"

#include <string>

namespace Quarvin::JuceQuarvinLib
{

// The preset path relative to presetsFolder; empty when none is found.
std::string ChooseDefaultPresetPath(const std::string& presetsFolder, const std::string& instrument,
                                    const std::string& bank);
// Reads and brings up to date the default preset; false (logged) when none.
bool ReadDefaultPreset(const std::string& presetsFolder, const std::string& instrument, const std::string& bank,
                       PresetData& out);

}  // namespace Quarvin::JuceQuarvinLib
