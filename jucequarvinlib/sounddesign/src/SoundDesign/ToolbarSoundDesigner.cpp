/*
 * Makes the chosen pack the controller's selection and starts the work that suits the current tab.
 * A choice runs in a fixed order: select, fetch the presets, announce the pack, start the task; a
 * failure in the first two steps ends it before the pack is announced. The action button repeats
 * the validation without selecting again.
 */
#include "SoundDesign/ToolbarSoundDesigner.h"

#include "CLog.h"

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

namespace
{
// Compared with the controller's mCurrentTab, so they have to follow the order of the tabs.
constexpr int kValidationTab = 0;
constexpr int kFeaturedTab = 1;
}  // namespace

ToolbarSoundDesigner::ToolbarSoundDesigner(SoundDesignerModeController& controller)
    : mController(controller), mPackCombo(controller)
{
    mPackCombo.setTextWhenNothingSelected("Select Bank");
    mPackCombo.setJustificationType(juce::Justification::centred);
    mPackCombo.addListener(this);
    mActionButton.setColour(juce::TextButton::buttonColourId, juce::Colour(0xFF008000));
    mActionButton.setColour(juce::TextButton::buttonOnColourId, juce::Colour(0xFF0000FF));
    mActionButton.setColour(juce::TextButton::textColourOffId, juce::Colours::white);
    mActionButton.setColour(juce::TextButton::textColourOnId, juce::Colours::white);
    mActionButton.setLookAndFeel(&mButtonLookAndFeel);
    mActionButton.addListener(this);
    addAndMakeVisible(mActionButton);
    addAndMakeVisible(mPackCombo);
}

ToolbarSoundDesigner::~ToolbarSoundDesigner()
{
    mActionButton.setLookAndFeel(nullptr);
}

void ToolbarSoundDesigner::resized()
{
    // Rounded down: at a width of 801 both halves are 400 and one pixel on the right stays free.
    const int half = getWidth() / 2;
    mPackCombo.setBounds(0, 0, half, getHeight());
    mActionButton.setBounds(half, 0, half, getHeight());
}

void ToolbarSoundDesigner::buttonClicked(juce::Button* button)
{
    // On another tab the press does nothing.
    if (button != &mActionButton || mController.mCurrentTab != kValidationTab)
        return;
    SoundDesignerModeController& controller = mController;
    mController.StartTask([&controller] { controller.ValidatePack(); });
}

void ToolbarSoundDesigner::comboBoxChanged(juce::ComboBox* box)
{
    if (box != &mPackCombo)
        return;
    const std::string name = mPackCombo.getText().toStdString();
    mController.SetStatus("Loading Pack " + name, StatusInfo);
    // One entry of the box stands for the result list and is no pack name, so it takes its own
    // call.
    const bool selected = name == kResultListEntry ? mController.SelectResultList() : mController.SelectPack(name);
    if (!selected)
    {
        mController.NotifyStateChanged();
        return;
    }
    try
    {
        // An empty pack is reported as an error but remains selected: the pack is still announced
        // and the task still started.
        if (mController.GetSelectedPackPresets().empty())
            mController.SetStatus("No Preset in bank " + name, StatusError);
        else
            mController.SetStatus("Selected Pack " + name, StatusInfo);
    }
    catch (const std::exception& e)
    {
        CLog::Log("common", CLog::kError, "Pack selection: ", e.what());
        mController.NotifyStateChanged();
        return;
    }
    // Before the task starts, so that observers hear of the new pack first.
    mController.NotifyPackChanged();
    SoundDesignerModeController& controller = mController;
    // On other tabs the choice ends with the announcement.
    if (mController.mCurrentTab == kValidationTab)
        mController.StartTask([&controller] { controller.ValidatePack(); });
    else if (mController.mCurrentTab == kFeaturedTab)
        mController.StartTask([&controller] { controller.LoadSelectedPackPresets(); });
}

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
