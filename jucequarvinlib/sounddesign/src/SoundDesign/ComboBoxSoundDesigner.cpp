/*
 * Rebuilds the pack list on every press and opens the popup only when the list could be filled;
 * failures go to the controller's status, and observers are then notified.
 */
#include "SoundDesign/ComboBoxSoundDesigner.h"

#include "CLog.h"

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

ComboBoxSoundDesigner::ComboBoxSoundDesigner(SoundDesignerModeController& controller) : mController(controller)
{
    setTextWhenNothingSelected("Select Bank");
}

bool ComboBoxSoundDesigner::Refill()
{
    // Silent, so listeners do not take the emptying for a choice by the user.
    clear(juce::dontSendNotification);
    if (!mController.Presets().HasBrowser())
    {
        mController.SetStatus(kNoBrowserMessage, StatusError);
        mController.NotifyStateChanged();
        return false;
    }
    const std::vector<std::string> packs = mController.Presets().GetPackNames();
    // Ids start at 1 because JUCE keeps 0 for no selection. Packs "A", "" and "B" give ids 1 and
    // 3, with the result list at 4.
    int id = 0;
    for (const std::string& pack : packs)
    {
        ++id;
        // A nameless pack keeps its id but cannot be an item.
        if (!pack.empty())
            addItem(juce::String::fromUTF8(pack.c_str()), id);
    }
    addSeparator();
    addItem(kResultListEntry, id + 1);
    return true;
}

void ComboBoxSoundDesigner::mouseDown(const juce::MouseEvent& /*event*/)
{
    try
    {
        if (Refill())
            showPopup();
    }
    catch (const std::exception& e)
    {
        CLog::Log("common", CLog::kError, "Pack list: ", e.what());
        mController.SetStatus(e.what(), StatusError);
        mController.NotifyStateChanged();
    }
}

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
