#pragma once
// The playlist editor ("playlistcomponent"): every playlist as a header row
// followed by its numbered presets. A click makes a preset current (its row
// and its playlist lit), rows are selected as in lists, dragged to reorder
// or move them, copied, pasted, duplicated and deleted from the keyboard or
// the context menu, renamed in place by a double click; presets dragged in
// from the browser become copies in the playlist. Every change goes through
// the PlaylistController, whose notification rebuilds the rows. Edits run
// after the event that asked for them (posted), and only while the view
// still exists.

#include "Playlists/PlaylistLook.h"
#include "Playlists/PlaylistRowModel.h"
#include "Playlists/PlaylistViewBase.h"

#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"
#include "PresetDB/PlaylistController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <boost/signals2/signal.hpp>

#include <memory>
#include <string>

namespace Quarvin::JuceQuarvinLib
{
class IPresetManager;
class MessagePopup;
}

namespace Quarvin::JuceQuarvinLib::Playlists
{

class PlaylistComponent : public PlaylistViewBase,
                          public PlaylistController::IView,
                          public juce::ListBoxModel,
                          public juce::DragAndDropTarget,
                          private juce::TextEditor::Listener,
                          private juce::Timer
{
public:
    static constexpr const char* kNoBrowser = "The preset Browser Controller hasn't been created yet";
    static constexpr const char* kNoPlaylists = "The playlist controller is not initialized yet.";
    static constexpr const char* kTooltip = "Drag & Drop presets from the presets list";
    static constexpr const char* kWaiting = "The playlists open once the preset browser is ready.";
    // How often a view without playlists looks for them.
    static constexpr int kBindRetryMs = 250;

    // Without a controller the view shows a notice and binds to the preset
    // manager's playlists as soon as they exist.
    PlaylistComponent(const std::string& name, IPresetManager* presetManager, PlaylistController* controller);
    ~PlaylistComponent() override;

    // "playlistcomponent": "row-h", colours "text-color", "text-color-active",
    // "item-hover-color", "separator-color", "header-color",
    // "dragging-line-color", "bg-color".
    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    // Null until the playlists exist.
    PlaylistController* GetController() { return mController; }
    juce::ListBox& GetList() { return *mList; }
    const RowSelection& GetSelection() const { return mSelection; }
    const std::set<int>& GetClipboard() const { return mClipboard; }
    // The row text as painted: the playlist's name, or "n    name".
    std::string GetRowText(int row) const;
    // Whether the row is drawn in the active colour (the current preset and
    // its playlist).
    bool IsRowActive(int row) const;
    // The row after which dragged rows would land; -1 while nothing is dragged.
    int GetDropTargetRow() const { return mDropTarget; }
    // The row after which a drop at that point of the view lands (-1 before
    // the first row).
    int DropRowAt(juce::Point<int> position) const;
    // The last message shown (also when no message popup exists).
    const std::string& GetLastMessage() const { return mLastMessage; }
    juce::TextEditor* GetRenameEditor() const { return mRenameEditor.get(); }

    // ---- operations (the ones that change playlists are posted)
    void ClickRow(int row, ClickModifiers modifiers, bool moved);
    void CreateNewPlaylist();
    void DeleteCurrentSelection();
    void CopySelection();
    void PasteAfter(int row);
    void DuplicateCurrentSelection();
    void SetSelectedPlaylistNotes(const std::string& notes);
    void StartRename(int row);
    void CommitRename(int row, const std::string& text);
    void StepCurrentPreset(int direction);
    void ShowContextMenu(int row);
    void ImportInPlaylists();
    void ExportSelectedPlaylists();
    void ShowMessage(const std::string& title, const std::string& text);
    // Tells that a preset added to a playlist is a copy, unless the user
    // asked not to be told again; it does not wait.
    void OpenPopupPresetDuplication();
    static constexpr const char* kWarnDuplicationPreference = "Pref_WarnAboutPresetDuplication";

    // ---- PlaylistController::IView
    void OnPlaylistsChanged() override;
    void OnCurrentPresetChanged(int row) override;
    void AutoScrollToIndex(int row) override;
    void HighlightRow(int row) override;

    // ---- juce::ListBoxModel
    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemClicked(int row, const juce::MouseEvent& event) override;
    void listBoxItemDoubleClicked(int row, const juce::MouseEvent& event) override;
    juce::var getDragSourceDescription(const juce::SparseSet<int>& rows) override;
    juce::String getTooltipForRow(int row) override;

    // ---- juce::DragAndDropTarget
    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragMove(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;

    bool keyPressed(const juce::KeyPress& key) override;
    void InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root) override;
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;
    void PaintOverlay(juce::Graphics& g) override;
    void resized() override;
    void OnShowingChanged(bool showing) override;

    // ---- PlaylistViewBase
    // Shows the selection in the list and tells the interface.
    void OnSelectionChanged() override;
    // The context menu of the row that component shows.
    void OnRowPopupMenu(juce::Component* row) override;

    PlaylistColours mColours;
    int mRowHeight = 26;

private:
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    void textEditorFocusLost(juce::TextEditor& editor) override;
    // Runs body after the current event, while the view exists.
    void Post(const char* what, std::function<void(PlaylistComponent&)> body);
    void EndRename();
    void timerCallback() override;
    void Bind(PlaylistController* controller);

    IPresetManager* mPresetManager;
    PlaylistController* mController = nullptr;
    std::unique_ptr<juce::ListBox> mList;
    std::unique_ptr<juce::TextEditor> mRenameEditor;
    int mRenameRow = -1;
    RowSelection mSelection;
    std::set<int> mClipboard;
    int mDropTarget = -1;
    MessagePopup* mMessagePopup = nullptr;
    std::string mLastMessage;
    std::unique_ptr<juce::FileChooser> mChooser;

    std::unique_ptr<boost::signals2::signal<void(int)>> mSelectionChanged;
    std::unique_ptr<boost::signals2::signal<void(int)>> mPlaylistNbChanged;
    std::unique_ptr<boost::signals2::signal<void(int)>> mDisplayPlaylistNotes;
    std::unique_ptr<boost::signals2::signal<void(const std::string&)>> mPlaylistNotesText;
    std::unique_ptr<boost::signals2::signal<void(const std::string&)>> mPlaylistNotesLabel;
    std::unique_ptr<boost::signals2::signal<void()>> mPlaylistAdded;
    std::unique_ptr<boost::signals2::signal<void()>> mItemDropped;
};

// The playlists of the preset manager's browser; null when there are none.
PlaylistController* FindPlaylists(IPresetManager* manager);
// The same; throws std::runtime_error (kNoBrowser, kNoPlaylists) when there are none.
PlaylistController& RequirePlaylists(IPresetManager* manager);

} // namespace Quarvin::JuceQuarvinLib::Playlists
