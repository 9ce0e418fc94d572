#pragma once
// Single and multi-part presets: the values of each part share the preset's
// maps under a name prefix ("_Slot1_" for slot 1 of a multi-part host).

#include "Preset/PresetData.h"

#include <cstdint>
#include <string>
#include <utility>

namespace Quarvin::JuceQuarvinLib
{

inline constexpr const char* kHwMappedPrefix = "__HW_Mapped__";
inline constexpr int32_t kHostSlot2MappingShift = 20;

// (name prefix, label shown to the user).
std::pair<std::string, std::string> GetPartName(uint32_t partIndex, uint32_t instrumentId);
uint32_t GetPartCount(int32_t instrumentId);

// A mapping destination: a little-endian 32-bit integer in a 4-byte text;
// anything shorter is unassigned (-1).
int32_t ReadDestination(const std::string& bytes);
std::string WriteDestination(int32_t destination);

// Every refusal is logged and leaves the preset as it was.
bool ConvertPresetToTonehallSlot(PresetData& preset, uint32_t slot, int32_t partMode);
bool ConvertTonehallSlotToPluginSingle(PresetData& preset, uint32_t slot);
bool RemoveSlot(PresetData& preset, uint32_t slot);
void ConvertPresetChildXToChildY(PresetData& preset, int32_t source, int32_t destination);
bool SetDefaultFxSelectors(PresetData& preset);

}  // namespace Quarvin::JuceQuarvinLib
