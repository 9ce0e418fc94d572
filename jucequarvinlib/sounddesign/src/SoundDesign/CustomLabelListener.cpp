#include "SoundDesign/CustomLabelListener.h"

#include "CLog.h"
#include "SoundDesign/GroupPresetToValidate.h"

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

void CustomLabelListener::mouseDown(const juce::MouseEvent& event)
{
    if (mOwner == nullptr)
        return;
    mOwner->ListBox().selectRowsBasedOnModifierKeys(mRow, event.mods, false);
    if (event.getNumberOfClicks() != 2)
        return;
    try
    {
        mOwner->Controller().Presets().LoadPreset(mPresetPath);
    }
    catch (const std::exception& e)
    {
        CLog::Log("common", CLog::kError, "Validation row: ", e.what());
    }
}

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
