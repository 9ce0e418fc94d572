/*
 * Turns a press on a row's label into a selection in the owner's list, and a double click into
 * loading its preset.
 */
#include "SoundDesign/CustomLabelListener.h"

#include "CLog.h"
#include "SoundDesign/GroupPresetToValidate.h"
#include "SoundDesign/HandlerErrors.h"

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

void CustomLabelListener::mouseDown(const juce::MouseEvent& event)
{
    if (mOwner == nullptr)
        return;
    mOwner->ListBox().selectRowsBasedOnModifierKeys(mRow, event.mods, false);
    if (event.getNumberOfClicks() != 2)
        return;
    // Loading may rebuild the page, this row included.
    SoundDesignerModeController& controller = mOwner->Controller();
    // A copy, as this label and its path may be gone before the load returns; the error path
    // likewise uses only locals.
    const std::string path = mPresetPath;
    try
    {
        controller.Presets().LoadPreset(path);
    }
    catch (const std::exception& e)
    {
        ShowHandlerError(controller, "Validation row: ", e);
    }
}

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
