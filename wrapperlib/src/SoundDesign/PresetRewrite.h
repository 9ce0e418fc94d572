#pragma once
// Rewriting one preset, the same for the fixes and the bulk operations: the
// new file is saved first, at the place its identity gives; only then, and
// only when the place changed, the old file and its rows go.

#include "Preset/PresetData.h"

#include <string>

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

class SoundDesignerModeController;

enum class RewriteOutcome
{
    kSaved,
    // The name or pack name is no single path component (or empty).
    kUnsafeName,
    // Another preset's file lies where the new identity points.
    kTargetTaken,
    kSaveFailed,
    // The task was cancelled while it waited for the message thread.
    kCancelled,
};

// The file a preset's identity gives under the tool's presets root; empty
// for a name or pack that is not one safe path component.
std::string GetPresetPathForIdentity(SoundDesignerModeController& controller, const PresetDataId& id);

// Saves under the message lock (tried again and again from a task), then
// removes the old file and rows when the path moved.
RewriteOutcome RewritePreset(SoundDesignerModeController& controller, const std::string& oldPath, PresetData& preset);

// The user-facing reason of a failed rewrite, naming the preset.
std::string RewriteFailureText(RewriteOutcome outcome, const PresetDataId& id);

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
