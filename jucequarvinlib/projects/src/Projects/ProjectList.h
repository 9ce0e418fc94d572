#pragma once
// The project list ("project-list"): one row per stored project, the current
// one marked. A click opens a project, a right or control click offers
// Export and Delete; presets dragged from the browser or a playlist go to
// the last playlist of the project they are dropped on, and a drag held over
// a row for 400 ms opens that project and its playlist panel. Rows past the
// height the interface gives the list scroll within it. It owns no project
// data: the project and playlist controllers do the work.

#include "DeclarativeUI/SmartComponent.h"
#include "UIControls/Lists/SCList.h"
#include "Preset/PresetData.h"
#include "Projects/ProjectBinding.h"
#include "Projects/ProjectController.h"
#include "Projects/ProjectItemComponent.h"
#include "Widgets/FileDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <boost/signals2/signal.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class IPresetManager;
class MessagePopup;
class PlaylistController;

namespace Playlists
{
class IPresetDragSource;
}

class ProjectList : public Controls::SCList,
                    public IProjectListView,
                    public juce::DragAndDropTarget,
                    private juce::Timer,
                    private juce::ScrollBar::Listener
{
public:
    static constexpr const char* kName = "Project List";
    static constexpr int kRowHeight = 80;
    static constexpr int kHoverOpenMs = 400;
    enum RowMenuItem : int
    {
        kRowMenuExport = 1,
        kRowMenuDelete = 2,
    };

    ProjectList(const std::string& name, IPresetManager* presetManager);
    ~ProjectList() override;

    // Colours "text-color-active", "text-color-hover" and "bg-active-color"
    // (which defaults to the hover one).
    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    void InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root) override;

    // ---- IProjectListView
    void ShowReady() override { Show(); }
    void Refresh() override;
    void SetCurrentProject(const std::string& name) override;
    void SelectProject(const std::string& name) override { SelectProjectRow(name); }
    bool IsActiveItemShown() const override { return mActiveItemShown; }
    void OpenPlaylistView() override;
    void ClosePlaylistView() override;
    void FlushPendingPresets(bool loaded) override;

    bool SelectProjectRow(const std::string& name);
    void Show();
    void OpenItem(int index, bool openPanel);
    void OpenProject(int index, const std::string& name) override;
    void DeleteProject(const std::string& name, bool closePlaylistView);
    // A load that failed is told, not left looking like nothing happened.
    void ShowLoadFailure(const std::string& name) override;
    void ShowExportFailure(const std::string& name, const std::string& reason) override;
    void HighlightItem(int index) override;
    int GetHighlightedIndex() const { return mHighlighted; }
    void ExportProjectTo(const std::string& name, const std::string& path);

    int GetRowCount() const { return static_cast<int>(GetItemCount()); }
    ProjectItemComponent* GetRow(int index) const;
    int GetSelectedIndex() const { return GetCurrentIndex(); }
    // The base's selection, with the current project's row kept in its look.
    void SetSelectedIndex(int index, bool notify) override;
    void ClearSelection() override;
    int RowAt(juce::Point<int> position) const;
    ProjectController* GetController() const { return mController; }
    // Rows beyond the height the interface gives the list scroll: the list
    // stays that high and shows the rows from this offset (pixels) on.
    int GetScrollOffset() const { return mScrollY; }
    int GetMaxScrollOffset() const;
    void SetScrollOffset(int offset);
    void ScrollToRow(int index);
    const juce::ScrollBar& GetScrollBar() const { return mScrollBar; }
    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    const std::vector<PresetData>& GetPendingPresets() const { return mPending; }
    bool IsHoverTimerRunning() const { return isTimerRunning(); }
    bool IsDisplayingActiveness() const { return mDisplayActiveness; }
    FileDialog* GetFileChooser() const { return mChooser.get(); }
    juce::PopupMenu BuildRowMenu() const;
    void RunRowMenuItem(int item, const std::string& name);

    ProjectRowColours mColours;

    // ---- ISmartComponentListener (the base's)
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;

    // ---- juce::DragAndDropTarget
    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragEnter(const SourceDetails& details) override;
    void itemDragMove(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;

    void UpdateLayout() override;
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;

private:
    void timerCallback() override;
    void scrollBarMoved(juce::ScrollBar* bar, double newRangeStart) override;
    int RowHeight();
    int ContentHeight();
    bool Bind();
    void Emit(std::unique_ptr<boost::signals2::signal<void()>>& signal);
    void SetSourceCursor(bool copying);
    void ApplySelection();
    Playlists::IPresetDragSource* Source() const;

    IPresetManager* mPresetManager;
    ProjectController* mController = nullptr;
    ProjectBindRetry mBind;
    bool mGuiLoaded = false;
    DeclarativeUI::SmartComponent* mPlaylistPanel = nullptr;
    MessagePopup* mMessagePopup = nullptr;
    DeclarativeUI::SmartComponent* mCreateButton = nullptr;
    DeclarativeUI::SmartComponent* mStageToolbar = nullptr;
    DeclarativeUI::SmartComponent* mSelectedIcon = nullptr;
    juce::Colour mSelectionColour;
    int mHighlighted = -1;
    juce::Font mRowFont;
    float mRowTextMargin = 0.0f;
    float mBandHeight = 0.0f;
    int mScrollY = 0;
    juce::ScrollBar mScrollBar{true};
    bool mOpenPanelOnOpen = false;
    bool mDisplayActiveness = false;
    bool mActiveItemShown = false;
    int mRowUnderDrag = -1;
    int mOpenedRow = -1;
    juce::Component::SafePointer<juce::Component> mDragSource;
    std::vector<PresetData> mPending;
    std::unique_ptr<FileDialog> mChooser;
    std::unique_ptr<boost::signals2::signal<void()>> mShouldOpenPlaylistView;
    std::unique_ptr<boost::signals2::signal<void()>> mShouldClosePlaylistView;
    std::unique_ptr<boost::signals2::signal<void()>> mGoOnStage;
};

} // namespace Quarvin::JuceQuarvinLib
