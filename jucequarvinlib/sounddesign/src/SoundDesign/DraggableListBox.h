#pragma once
// Preset lists that take drops: dropped on the same list a row moves,
// dropped on another list the preset is copied in; "x" removes a row and a
// double click or Return loads the preset.

#include "SoundDesign/InfoFeatured.h"
#include "SoundDesign/SDLookAndFeel.h"

#include <vector>

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

// Moves one record so that it lands just before boundary to + 1.
void MovePreset(std::vector<PresetDataId>& presets, int from, int to);

class DraggableListBox : public juce::ListBox, public juce::AsyncUpdater, public juce::DragAndDropTarget
{
public:
    DraggableListBox(SoundDesignerModeController& controller, InfoFeatured* info, std::vector<PresetDataId>& presets);

    bool isInterestedInDragSource(const SourceDetails&) override { return true; }
    void itemDragEnter(const SourceDetails& details) override;
    void itemDragMove(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;
    bool shouldDrawDragImageWhenOver() override { return true; }
    void handleAsyncUpdate() override;
    void paint(juce::Graphics& g) override;

    void OnItemRemoved(const PresetDataId& id);
    // Loads the preset of the first selected row.
    void LoadSelected();
    SoundDesignerModeController& Controller() { return mController; }
    std::vector<PresetDataId>& Presets() { return mPresets; }

private:
    void TrackDrag(const SourceDetails& details);

    bool mNewDrag = true;
    bool mShowInsertLine = false;
    int mDragStartY = 0;
    int mDragY = 0;
    SoundDesignerModeController& mController;
    InfoFeatured* mInfo;
    std::vector<PresetDataId>& mPresets;
};

class DraggableListBoxItem : public juce::Component, private juce::Button::Listener
{
public:
    DraggableListBoxItem(DraggableListBox& list, int row);
    ~DraggableListBoxItem() override;
    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    DraggableListBox& mList;
    int mRow;
    juce::TextButton mRemoveButton{"x"};

private:
    void buttonClicked(juce::Button* button) override;
    SDLookAndFeel mLookAndFeel;
    juce::MouseCursor mSavedCursor;
};

class DraggableListBoxModel : public juce::ListBoxModel
{
public:
    explicit DraggableListBoxModel(DraggableListBox& list) : mList(list) {}
    int getNumRows() override { return static_cast<int>(mList.Presets().size()); }
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;
    juce::Component* refreshComponentForRow(int row, bool selected, juce::Component* existing) override;
    void returnKeyPressed(int row) override;

private:
    DraggableListBox& mList;
};

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
