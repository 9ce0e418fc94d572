#pragma once
// The Validation page: the last validation's results in an errors box and a
// warnings box, one group per error type, and "Export" to a CSV file.

#include "SoundDesign/GroupPresetToValidate.h"
#include "Widgets/FileDialog.h"

#include <memory>
#include <vector>

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

class PresetValidatorContainer : public juce::Component
{
public:
    ~PresetValidatorContainer() override { Clear(); }
    // The last group goes first.
    void Clear()
    {
        while (!mGroups.empty())
            mGroups.pop_back();
    }
    std::vector<std::unique_ptr<GroupPresetToValidate>> mGroups;
};

class TabPresetValidator : public juce::Component, private juce::Button::Listener, public ObserverSoundDesigner
{
public:
    explicit TabPresetValidator(SoundDesignerModeController& controller);
    ~TabPresetValidator() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void OnStateChanged(int currentTab) override;
    void OnPackChanged() override {}

    // At most one selected row on the whole page.
    void DeselectAllBut(GroupPresetToValidate* keep);
    // Writes the results to the file (the chooser's answer; empty: cancelled).
    void ExportValidationResultsTo(const std::string& file);

    PresetValidatorContainer& ErrorsContainer() { return mErrorsContainer; }
    PresetValidatorContainer& WarningsContainer() { return mWarningsContainer; }
    juce::GroupComponent& ErrorsBox() { return mErrorsBox; }
    juce::GroupComponent& WarningsBox() { return mWarningsBox; }

private:
    bool RefusedWhileATaskRuns();
    void buttonClicked(juce::Button* button) override;
    void FillContainerComponent(PresetValidatorContainer& container, const PresetCheckResultContainer& results);
    void LayoutResultBox(bool errors, bool otherEmpty, bool wide);

    SDLookAndFeel mLookAndFeel;
    juce::GroupComponent mWarningsBox{{}, "Warnings "};
    juce::GroupComponent mErrorsBox{{}, "Errors "};
    juce::Viewport mWarningsViewport;
    juce::Viewport mErrorsViewport;
    PresetValidatorContainer mWarningsContainer;
    PresetValidatorContainer mErrorsContainer;
    juce::TextButton mExportButton{"Export"};
    std::unique_ptr<FileDialog> mFileChooser;
    SoundDesignerModeController& mController;
    juce::Colour mBackgroundColour{0xFF27272D};
};

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
