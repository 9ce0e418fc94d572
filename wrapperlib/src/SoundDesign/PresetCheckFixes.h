#pragma once
// One-click corrections of the fixable results (types 0 to 9): the record is
// corrected in memory, its file rewritten, and the remaining results of the
// same preset follow it.

#include "SoundDesign/PresetCheckResults.h"

#include <vector>

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

class SoundDesignerModeController;

// Corrects the result's preset by its type and points mFilePath at the file
// the corrected identity gives under rootFolder; true when complete.
bool FixPresetCheckResult(PresetCheckResult& result, const std::string& rootFolder);

// Removes the fixed result, and the other results of the same preset take
// over its paths and preset (guideline results keep their own text).
void RemovePresetCheckResult(PresetCheckResultContainer& container, const PresetCheckResult& fixed);

// Writes the corrected preset and updates the results; false (results
// kept) when nothing was saved. With notify the status tells and the
// observers hear. Refused while a task runs.
bool ApplyPresetCheckFix(SoundDesignerModeController& controller, const PresetCheckResult& result, bool notify);

// A line's "Fix": applied even when the correction is incomplete.
bool FixOne(SoundDesignerModeController& controller, PresetCheckResult result);
// A group's "Fix All": complete corrections only; the status counts the saved ones.
int FixAll(SoundDesignerModeController& controller, std::vector<PresetCheckResult> results);

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
