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

#include "SlicePacer.h"
#include "Playlists/PlaylistDropModel.h"
#include "Playlists/PlaylistLook.h"
#include "Playlists/PlaylistRowModel.h"
#include "Playlists/PlaylistViewBase.h"
#include "Playlists/PresetDragSource.h"

#include "Loaders/SavePopupInterface.h"

#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"
#include "PresetDB/PlaylistController.h"
#include "Widgets/FileDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <boost/signals2/signal.hpp>

#include <memory>
#include <string>

namespace Quarvin::JuceQuarvinLib
{
class IPresetManager;
class MessagePopup;
class PlaylistArchiveImporter;
}
namespace Quarvin::JuceQuarvinLib::Controls
{
class ZoomableComponent;
}

namespace Quarvin::JuceQuarvinLib::Playlists
{

class PlaylistComponent : public PlaylistViewBase,
                          public PlaylistController::IView,
                          public Loaders::SavePopupListener,
                          private juce::Timer
{
public:
    static constexpr const char* kNoBrowser = "The preset Browser Controller hasn't been created yet";
    static constexpr const char* kNoPlaylists = "The playlist controller is not initialized yet.";
    static constexpr const char* kTooltip = "Drag & Drop presets from the presets list";
    // What COPY and DELETE say when no row is selected.
    static constexpr const char* kNothingToCopy = "Select the playlists or presets to copy";
    static constexpr const char* kNothingToDelete = "Select the playlists or presets to delete";
    static constexpr const char* kWaiting = "The playlists open once the preset browser is ready.";
    static constexpr const char* kNoMessagePopup = "Mandatory component MessagePopup not found";
    static constexpr const char* kNoSavePopup = "Mandatory component preset save popup not found";
    static constexpr const char* kNoZoomable = "Mandatory component Playlist Zoomable not found";
    // How often a view without playlists looks for them.
    static constexpr int kBindRetryMs = 250;
    // A playlist archive imports in slices this long, this far apart, so the
    // interface keeps drawing its progress.
    static constexpr int kImportSliceMs = 40;
    static constexpr int kImportTickMs = 10;
    static constexpr const char* kImportWaitText = "Importing, please wait . . .";
    static constexpr const char* kImportDoneText = "Playlists imported successfully.";

    // Without a controller the view shows a notice and binds to the preset
    // manager's playlists as soon as they exist.
    // In stub mode (an interface built as a preview) the view stays hidden,
    // needs none of its popups and builds no rows at load.
    PlaylistComponent(const std::string& name, IPresetManager* presetManager, PlaylistController* controller,
                      unsigned int stubMode = 0);
    ~PlaylistComponent() override;

    // "playlistcomponent": the view base's attributes, "bg-color",
    // "text-color", "fontsize" and "dragging-line-color".
    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    // Null until the playlists exist.
    PlaylistController* GetController() { return mController; }
    const std::set<int>& GetClipboard() const { return mClipboard; }
    // The row text as shown: the playlist's name, or "n    name".
    std::string GetRowText(int row) const;
    // Whether the row is drawn in the active colour (the current preset and
    // its playlist).
    bool IsRowActive(int row) const;
    // The row after which dragged rows would land; -1 while nothing is dragged.
    int GetDropTargetRow() const { return mDropTarget; }
    // The row under the position, or with between the row after which a drop
    // there lands (-1 before the first row).
    int FindRowAt(juce::Point<int> position, bool between) const;
    // Where these rows dropped at the position land, or -2 when the drop is refused.
    int ComputeDropIndex(juce::Point<int> position, const std::set<int>& rows, bool copy) const;
    // Where the clipboard pasted after the row lands, or -2 when the paste is refused.
    int PasteIndexAfter(int row) const;
    // The last message shown (also when no message popup exists).
    const std::string& GetLastMessage() const { return mLastMessage; }
    const juce::Component& GetDraggingLine() const { return mDraggingLine; }

    // ---- operations (the ones that change playlists are posted)
    // A click on a row as the rows report it.
    void ClickRow(int row, ClickModifiers modifiers, bool moved);
    void CreateNewPlaylist();
    void DeleteCurrentSelection();
    void CopySelection();
    void PasteAfter(int row);
    void DuplicateCurrentSelection();
    void SetSelectedPlaylistNotes(const std::string& notes);
    // The row's text box opens on the playlist's or preset's name.
    void StartRename(int row);
    // What the rows call once a name was typed.
    void PlaylistButtonTextValidated(int playlist, const std::string& text);
    void PresetButtonTextValidated(int playlist, int presetIdx, const std::string& text);
    // The rename itself (posted by the rows).
    void CommitRename(int row, const std::string& text);
    void StepCurrentPreset(int direction);
    void ShowContextMenu(int row);
    // The menu of a right click on that row.
    juce::PopupMenu BuildContextMenu(int row) const;
    // The selected preset row saved under another name (posted).
    void SavePresetAs();
    void SavePresetAsNow(int row);
    void ImportInPlaylists();
    // The chosen file: a playlist archive, or presets added one by one at the
    // end of the last playlist (made when there is none); false after the error was shown.
    // An archive goes on in steps while its progress shows; true once it started
    // (or ended well at once), its end shown as a message.
    bool ImportFileInPlaylists(const std::string& path);
    bool IsImporting() const { return mImport != nullptr || !mEndsToTell.empty(); }
    void ExportSelectedPlaylists();
    void ShowMessage(const std::string& title, const std::string& text);
    // Tells that a preset added to a playlist is a copy, unless the user
    // asked not to be told again; it does not wait.
    void OpenPopupPresetDuplication();
    static constexpr const char* kWarnDuplicationPreference = "Pref_WarnAboutPresetDuplication";
    // The preset that Save As Preset is saving.
    const PresetData& GetSaveAsBuffer() const { return mPresetBuffer; }

    // ---- PlaylistController::IView
    void OnPlaylistsChanged() override;
    void OnCurrentPresetChanged(int row) override;
    void AutoScrollToIndex(int row) override;
    void HighlightRow(int row) override;

    // ---- PlaylistViewBase
    std::string GetDragDescription() const override { return kPlaylistPresetDrag; }
    void ClearRows() override;
    void NotifySelectionChanged() override;
    void OnRowClicked(int row, const juce::ModifierKeys& mods) override;
    void OnRowPopupMenu(juce::Component* row, const juce::ModifierKeys& mods) override;
    bool IsRowHighlighted(int row) const override;

    // ---- IPresetDragSource
    std::string GetSingleDraggedPresetPath() override;
    std::vector<PresetData> GetDraggedPresets() override;

    // ---- Loaders::SavePopupListener
    void PopupSaveOk(const PresetDataId& id) override;

    // ---- juce::DragAndDropTarget
    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragMove(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;

    // ---- ISmartComponentListener
    void onSmartComponentDoubleClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;

    bool keyPressed(const juce::KeyPress& key) override;
    // Finds the message popup, the save popup and the "Playlists Zoomable"
    // container; throws std::runtime_error when one is missing.
    void InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root) override;
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;
    void PaintOverlay(juce::Graphics& g) override;
    void OnShowingChanged(bool showing) override;

    PlaylistColours mColours;

private:
    // Runs body after the current event, while the view exists.
    void Post(const char* what, std::function<void(PlaylistComponent&)> body);
    void RebuildRows();
    void RefreshRowTexts();
    void ShowDraggingLine(int y);
    // Through the built-in "NewTooltipMessage", when the interface made it.
    void EmitTooltip(const std::string& text);
    // The window's line; a notice there goes with the window's next action.
    void EmitLine(const std::string& text, bool notice);
    std::vector<RowBox> RowBoxes() const;
    void RenamePlaylistNow(int playlist, const std::string& text);
    void timerCallback() override;
    void Bind(PlaylistController* controller);
    struct EndedImport
    {
        std::string path;
        bool succeeded = false;
        std::vector<std::string> refusals;
    };
    // One slice of the running archive import; its end shows the result.
    void StepImport();
    void ShowImportProgress();
    bool OwnsImportPopup() const;
    bool FailImport(const std::string& path, const std::vector<std::string>& reasons, const char* category);
    void TellImportEnd(const EndedImport& end);
    const PlaylistRow* RowAt(int row) const;

    IPresetManager* mPresetManager;
    unsigned int mStubMode;
    PlaylistController* mController = nullptr;
    std::set<int> mClipboard;
    int mDropTarget = -1;
    MessagePopup* mMessagePopup = nullptr;
    Loaders::IPresetSavePopup* mSavePopup = nullptr;
    Controls::ZoomableComponent* mZoomable = nullptr;
    PresetData mPresetBuffer;
    juce::Component mDraggingLine;
    std::string mLastMessage;
    // The window's line holds what COPY or DELETE needs.
    bool mNoticeOnLine = false;
    std::unique_ptr<FileDialog> mChooser;
    // Where the import and export windows open: the user's documents, as the
    // preset toolbar's, then the folder last chosen in either.
    juce::File mLastFolder{juce::File::getSpecialLocation(juce::File::userDocumentsDirectory)};
    juce::File ChooserFolder() const;
    std::unique_ptr<PlaylistArchiveImporter> mImport;
    SlicePacer mImportPacer{std::chrono::milliseconds(kImportSliceMs)};
    std::string mImportPath;
    // The import's progress is in the popup while its resets are still at
    // the count the import left (another message takes it otherwise).
    bool mImportShown = false;
    uint32_t mImportPopupToken = 0;
    // Ends of finished imports still to be told, oldest first: the next
    // import may start while one waits behind another message.
    std::vector<EndedImport> mEndsToTell;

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
