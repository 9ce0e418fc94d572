/*
 * Moves a preset to the file its identity calls for: it works out the path, refuses a taken
 * target, saves, and then clears away the old file. Saving and removing go through the
 * controller's message lock, and the outcome tells the caller which step stopped the rewrite.
 */
#include "SoundDesign/PresetRewrite.h"

#include "CLog.h"
#include "Preset/PresetFiles.h"
#include "Preset/PresetInstruments.h"
#include "SoundDesign/SoundDesignerModeController.h"

#include <filesystem>

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

std::string GetPresetPathForIdentity(SoundDesignerModeController& controller, const PresetDataId& id)
{
    const std::string folder = controller.mErrors.mRootFolder + "/" + GetInstrumentNameFromId(id.mInstrumentId);
    return GetPresetFilePath(folder, id);
}

RewriteOutcome RewritePreset(SoundDesignerModeController& controller, const std::string& oldPath, PresetData& preset)
{
    namespace fs = std::filesystem;
    const std::string newPath = GetPresetPathForIdentity(controller, preset.mId);
    if (newPath.empty())
        return RewriteOutcome::kUnsafeName;
    std::error_code error;
    // Compared in normal form, so that "a/./b" and "a/b" count as the same place and the preset's
    // own file is not taken for another one.
    const bool moves = fs::path(newPath).lexically_normal() != fs::path(oldPath).lexically_normal();
    if (moves && fs::exists(newPath, error))
        return RewriteOutcome::kTargetTaken;
    bool saved = false;
    // False means the lambda never ran because of a cancel; whether the save itself worked is in
    // saved.
    if (!controller.RunWithMessageLock([&] { saved = controller.Presets().SavePreset(newPath, preset); }))
        return RewriteOutcome::kCancelled;
    if (!saved)
        return RewriteOutcome::kSaveFailed;
    if (moves && !oldPath.empty() && fs::exists(oldPath, error))
    {
        // The new file already exists by now, so a failed removal is logged and the outcome stays
        // kSaved.
        controller.RunWithMessageLock([&] {
            if (!controller.Presets().RemovePreset(oldPath))
                CLog::Log("common", CLog::kWarning, "The old preset file was not removed: ", oldPath);
        });
        // Its folder goes with its last preset.
        const fs::path folder = fs::path(oldPath).parent_path();
        if (fs::is_directory(folder, error) && fs::is_empty(folder, error))
            fs::remove(folder, error);
    }
    return RewriteOutcome::kSaved;
}

std::string RewriteFailureText(RewriteOutcome outcome, const PresetDataId& id)
{
    switch (outcome)
    {
    case RewriteOutcome::kSaved:
        return {};
    case RewriteOutcome::kUnsafeName:
        return "Invalid name for a preset file: " + id.mPackName + "/" + id.mName;
    case RewriteOutcome::kTargetTaken:
        return "Another preset already has the file of " + id.mPackName + "/" + id.mName;
    case RewriteOutcome::kCancelled:
        return "Cancelled before saving " + id.mName;
    case RewriteOutcome::kSaveFailed:
        break;
    }
    // Reached by kSaveFailed through its break, and by a value outside the enumeration.
    return "Error when saving preset " + id.mName;
}

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
