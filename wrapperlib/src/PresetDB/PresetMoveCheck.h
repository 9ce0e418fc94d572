#pragma once
// Whether a new name or bank of one or several presets may be saved: names
// the name rules refuse, the reserved bank "Factory" outside sound design
// mode, and any change that would put one preset in the place of another
// are refused with a message for the user. Nothing is changed here.

#include "Preset/PresetData.h"

#include <cstddef>
#include <functional>
#include <string>

namespace Quarvin::JuceQuarvinLib
{

class IPresetManager;
class PresetBrowserModel;
struct PresetEditInfo;

struct PresetMoveContext
{
    // Null when there is no browser: only files are then asked.
    PresetBrowserModel* mModel = nullptr;
    std::function<bool(const PresetDataId&)> mFileExists;
    // The preset manager's current preset.
    PresetDataId mCurrent;
    bool mSoundDesign = false;
    // Rows selected in the browser panel's list; 0 without a panel.
    size_t mSelectedRows = 0;
};

inline constexpr const char* kMultipleSelectionBank = "Multiple Selection";

// True when allowed (message untouched); false with the reason in message.
bool CheckPresetMove(const PresetEditInfo& newValues, const PresetEditInfo& oldValues,
                     const PresetMoveContext& context, std::string& message);

// The context of a preset manager and its browser model.
PresetMoveContext MakePresetMoveContext(IPresetManager& manager, PresetBrowserModel* model, size_t selectedRows);

} // namespace Quarvin::JuceQuarvinLib
