#pragma once
// The Export page: the export folder and its chooser, and the buttons that
// start the pack's exports as the controller's task.

#include "SoundDesign/SDLookAndFeel.h"
#include "SoundDesign/SoundDesignerModeController.h"
#include "Widgets/FileDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

class TabExport : public juce::Component, private juce::Button::Listener
{
public:
    explicit TabExport(SoundDesignerModeController& controller);
    ~TabExport() override;

    void resized() override;
    void paint(juce::Graphics& g) override;

    // Takes a folder as the chooser's answer would (empty: cancelled).
    void UseExportFolder(const std::string& folder);
    juce::TextButton& YamlButton() { return mYamlButton; }
    juce::TextButton& InAppButton() { return mInAppButton; }
    juce::TextButton& CsvButton() { return mCsvButton; }
    juce::TextButton& CommentsButton() { return mCommentsButton; }
    juce::TextButton& SpellingButton() { return mSpellingButton; }
    juce::TextButton& FolderButton() { return mFolderButton; }
    const juce::Label& FolderLabel() const { return mFolderLabel; }

private:
    void buttonClicked(juce::Button* button) override;

    SDLookAndFeel mLookAndFeel;
    juce::TextButton mYamlButton{"Export to Yaml"};
    juce::TextButton mInAppButton{"Export to InApp"};
    juce::TextButton mCsvButton{"Export to .CSV"};
    juce::TextButton mCommentsButton{"Export Comments"};
    juce::TextButton mSpellingButton{"Spell Issues"};
    juce::TextButton mFolderButton{"Select Folder"};
    juce::Label mFolderLabel;
    std::unique_ptr<FileDialog> mFolderChooser;
    SoundDesignerModeController& mController;
    juce::Colour mBackground{0xFF27272D};
};

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
