#pragma once
// One ranked list of featured presets with its import and export as a
// featured-list file and its counts panel.

#include "SoundDesign/DraggableListBox.h"
#include "Widgets/FileDialog.h"

#include <memory>

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

class FeaturedPresetList : public juce::Component, private juce::Button::Listener
{
public:
    FeaturedPresetList(SoundDesignerModeController& controller, const juce::String& name);
    ~FeaturedPresetList() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    // What the choosers' answers do (an empty path: cancelled).
    void ImportFrom(const std::string& file);
    void ExportTo(const std::string& file);

    std::vector<PresetDataId> mPresets;
    InfoFeatured mInfo;
    DraggableListBox mList;
    juce::TextEditor mPathEditor;
    juce::TextButton& InfoButton() { return mInfoButton; }

private:
    void buttonClicked(juce::Button* button) override;

    SDLookAndFeel mLookAndFeel;
    std::unique_ptr<FileDialog> mFileChooser;
    SoundDesignerModeController& mController;
    juce::TextButton mImportButton{"Import"};
    juce::TextButton mExportButton{"Export"};
    DraggableListBoxModel mListModel;
    juce::TextButton mInfoButton{"Infos"};
};

// The Featured page: the pack's presets, a candidate and a featured list;
// presets are dragged from one to another.
class TabOrganize : public juce::Component, public ObserverSoundDesigner, public juce::DragAndDropContainer
{
public:
    explicit TabOrganize(SoundDesignerModeController& controller);
    ~TabOrganize() override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void OnStateChanged(int currentTab) override;
    void OnPackChanged() override {}

    FeaturedPresetList mFeatured;
    FeaturedPresetList mCandidate;
    std::vector<PresetDataId> mSourcePresets;
    DraggableListBox mSource;

private:
    SoundDesignerModeController& mController;
    DraggableListBoxModel mSourceModel;
    juce::DropShadow mShadow{juce::Colour(0xFF808080), 3, {}};
};

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
