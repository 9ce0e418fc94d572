#pragma once
// The rules a preset's metadata must follow before it ships in a pack:
// flags, mode, variations, type and subtype, sound designer, the "Default"
// preset, pack membership, styles, comment, and the form of the names.

#include "SoundDesign/PresetCheckResults.h"
#include "VST3/ControllerTables.h"

#include <set>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

// The controller's product kind is compared with this one.
using WrapperLib::kProductKind;
inline constexpr int kEffectProductKind = 5;

// Words that may stay in lower case in preset and pack names.
const std::set<std::string>& SmallWords();
// A word or comment that starts with one of these passes the capital-letter rules.
bool IsExemptFirstCharacter(char c);
const std::set<std::string>& SoundDesignerNames();
// Packs always allowed for single presets of instrument 26 and for presets of 22.
const std::set<std::string>& KavrinBankPackNames();
const std::set<std::string>& ChromvalPackNames();
// Kept in lower case; preset names must not contain it.
const std::string& ReservedWord();
const std::set<std::string>& ReservedWordExemptNames();

// Every result goes through the adders; the comment is trimmed in the preset.
// The allowed packs count for this call only (they are not remembered).
void CheckPresetFileRules(PresetCheckResultContainer& errors, PresetCheckResultContainer& warnings,
                          PresetData& preset, const std::vector<std::string>& allowedPacks, int presetIndex,
                          bool& modified);

// slot 0 the preset's instrument, 1 part 1, 2 part 2: the stored variation
// index agrees with the variation parameter.
bool CheckInstrumentVariation(const PresetData& preset, int slot);

// The variation index a parameter value selects among count variations;
// -1 for a value that is not a finite number.
int VariationIndexFromValue(float value, std::size_t count);

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
