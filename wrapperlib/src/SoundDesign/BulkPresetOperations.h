#pragma once
// Bulk operations over the selected pack's presets: each reads a preset
// file, changes it and rewrites it, so files and database stay in step.
// All but the checks are task bodies for the controller's runner.

#include "Preset/PresetTables.h"

#include <string>

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

class SoundDesignerModeController;

// The whole text is one number (no blanks around it), read locale-free.
bool IsNumber(const std::string& text);
// "MY_BASS PAD" -> "My_Bass Pad": upper case stays only at a word's start.
std::string CapitaliseName(const std::string& name);
// A name with the affix added (prefix or suffix) or its first occurrence removed.
std::string ApplyNameAffix(const std::string& name, const std::string& affix, bool prefix, bool add);
std::string FormatConversionCounts(int created, int replaced, int total);

void ChangeNameAffix(SoundDesignerModeController& controller, const std::string& affix, bool prefix, bool add);
void CapitaliseNames(SoundDesignerModeController& controller);
void SetInstrumentIdOfPresets(SoundDesignerModeController& controller, const std::string& instrumentName);
void SetParameterInAllPresets(SoundDesignerModeController& controller, const std::string& parameter,
                              const std::string& valueText, bool create);
void ConvertPresetsToVariation(SoundDesignerModeController& controller, const std::string& variation);
// The conversion itself, over the variations of the plug-in's own instrument.
void ConvertPresetsWithVariations(SoundDesignerModeController& controller, const InstrumentVariation& entry,
                                  const std::string& variation);

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
