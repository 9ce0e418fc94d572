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

// Where a dragged row would go, in list pixels and rows.
struct InsertGeometry
{
    int mRowHeight = 1;
    int mRows = 0;
    int mListHeight = 0;
    int mViewY = 0;
    int mContentHeight = 0;
    int mViewportHeight = 0;
};
// The top of the insertion bar: the row boundary nearest the pointer (at
// exactly half a row the lower one), shifted up by the part of a row
// scrolled out of view.
int InsertLineTop(const InsertGeometry& geometry, int dragY);
// The boundary a drop at dragY lands on, 0 (above the first row) to the
// row count (below the last).
int DropBoundary(const InsertGeometry& geometry, int dragY, int viewportY);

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
    // The file of the first selected row's preset; empty when the preset is
    // hidden or not in the database. Throws when there is no browser.
    std::string SelectedPresetPath();
    // Loads that file; false when nothing was loaded.
    bool LoadPath(const std::string& path);
    SoundDesignerModeController& Controller() { return mController; }
    std::vector<PresetDataId>& Presets() { return mPresets; }
    bool IsInsertLineShown() const { return mShowInsertLine; }
    int InsertLineY() const;

private:
    void TrackDrag(const SourceDetails& details);
    void EndDrag();
    InsertGeometry Geometry() const;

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

class DraggableListBoxModel : public juce::ListBoxModel, public juce::Timer
{
public:
    static constexpr int kLoadPollMilliseconds = 33;

    explicit DraggableListBoxModel(DraggableListBox& list) : mList(list) {}
    int getNumRows() override { return static_cast<int>(mList.Presets().size()); }
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;
    juce::Component* refreshComponentForRow(int row, bool selected, juce::Component* existing) override;
    // Loads the first selected row's preset and waits for the load to end.
    void returnKeyPressed(int row) override;
    void timerCallback() override;

private:
    void LoadSelectedAndWait();

    DraggableListBox& mList;
};

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
