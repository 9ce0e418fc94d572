#pragma once
// The host product's sound-design guidelines, one rule set per instrument:
// what must be routed, switched on or set so that a preset works with the
// host's faders, knobs, macros and modulation wheel. Some rules repair the
// validation run's copy of the preset at once; none writes a file.

#include "SoundDesign/PresetCheckResults.h"

#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

void CheckPresetGuidelines(PresetCheckResultContainer& errors, PresetCheckResultContainer& warnings,
                           PresetData& preset, int presetIndex, bool& modified);

// "[instrument] name - text." into the warnings; "[instrument] name (failed). text." into the errors.
void ReportGuidelineWarning(PresetCheckResultContainer& warnings, const PresetData& preset, const std::string& text,
                            int presetIndex);
void ReportGuidelineFailure(PresetCheckResultContainer& errors, const PresetData& preset, const std::string& text,
                            int presetIndex);

// The base name of the instrument (no qualifier or version); empty past the table.
std::string InstrumentBaseName(int64_t instrumentId);

// A float parameter read as the rules read it: a missing one is added as 0.
float ReadGuidelineValue(PresetData& preset, const std::string& name);
// A text parameter up to its first NUL; missing ones read as empty and are not added.
std::string ReadGuidelineText(const PresetData& preset, const std::string& name);

// Routing of instrument 13's modulation slots (may repair) and of
// instrument 48's mixer and matrix (never changes the preset).
void CheckModSlotRouting(PresetCheckResultContainer& errors, PresetCheckResultContainer& warnings, PresetData& preset,
                         int presetIndex, bool& modified);
void CheckMixerMatrixRouting(PresetCheckResultContainer& errors, PresetCheckResultContainer& warnings,
                             const PresetData& preset, int presetIndex);
bool IsMatrixSourceConnected(const PresetData& preset, int source);

// The rule sets of one instrument each (Template presets skip some).
void CheckInstrumentGuidelines(int step, PresetCheckResultContainer& errors, PresetCheckResultContainer& warnings,
                               PresetData& preset, int presetIndex, bool& modified);

// Number to text as the messages write it: six decimals, locale-free.
std::string FixedSix(double value);
// trunc(value * factor) limited to [low, high]; low for a value that is not a number.
int TruncatedIndex(float value, float factor, int low, int high);
// One line in the "common" category at warning level.
void LogGuideline(const std::string& text);

// Organ effects switched on, by their on/off parameter, slot by slot.
std::vector<std::string> ListActiveFx(PresetData& preset);
bool IsFxSlotActive(PresetData& preset, PresetCheckResultContainer& warnings, int presetIndex, int slot);

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
