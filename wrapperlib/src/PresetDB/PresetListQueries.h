#pragma once
// The short preset list menu's questions: the type names of matching
// presets, and deleting the current preset's file and rows.

#include "Preset/PresetData.h"

#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class PresetBrowserModel;

// Distinct type names of the presets that match and the browser lists (not
// hidden), by lower-case name.
// mode 2: any mode; factory 0 factory banks, 1 user banks, 2 both; an empty
// bank: any bank; instrument 77: any instrument. The browser's instrument
// variation, when it has one, narrows them too.
std::vector<std::string> GetTypeNames(PresetBrowserModel& model, int mode, const std::string& bank, int factory,
                                      unsigned instrument);

// The presets of one bank by lower-case name, hidden ones included; the
// same arguments as GetTypeNames, plus a type name (empty: any type). The
// browser's instrument variation, when it has one, narrows them too.
std::vector<std::string> GetBankPresetPaths(PresetBrowserModel& model, int mode, const std::string& bank, int factory,
                                            const std::string& type, unsigned instrument);
std::vector<PresetDataId> GetBankPresetQuery(PresetBrowserModel& model, int mode, const std::string& bank,
                                             int factory, const std::string& type, unsigned instrument);

// Removes the preset's rows (in one transaction) and then its file; only a
// file the database lists is touched. False when nothing was removed.
bool DeletePresetAtPath(PresetBrowserModel& model, const std::string& path);

} // namespace Quarvin::JuceQuarvinLib
