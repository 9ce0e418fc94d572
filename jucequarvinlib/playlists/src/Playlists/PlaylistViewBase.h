#pragma once
// The common base of the playlist editor: a vertical stack of editable rows,
// one per line of the controller's flattened list (a header row per
// playlist, then its presets). The base owns and lays out the rows, paints
// the separators, keeps a multiple selection with the usual click, shift
// and command rules, and starts the drag of the selected rows with a picture
// of them. The derived view says what a drag carries, what a click on a
// preset does and what the context menu offers.

#include "Playlists/PlaylistRowModel.h"
#include "Playlists/PresetDragSource.h"

#include "Browser/EditableButton.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"
#include "Widgets/Button.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Playlists
{

class PlaylistViewBase : public DeclarativeUI::SmartComponent,
                         public juce::DragAndDropTarget,
                         public DeclarativeUI::ISmartComponentListener,
                         public IPresetDragSource
{
public:
    using Row = Browser::EditableButton;
    // Unscaled geometry of the stack.
    static constexpr int kRowHeight = 87;
    static constexpr int kHeaderGap = 92;
    static constexpr float kHeaderFontFactor = 1.3f;
    static constexpr float kExpandButtonRatio = 0.4f;
    // How far the mouse moves before a press on a row becomes a drag.
    static constexpr int kDragThreshold = 7;

    explicit PlaylistViewBase(const std::string& name);
    ~PlaylistViewBase() override;

    // Looks the height companion up below root, at any depth; null when the
    // view names none, there is no root, or no component has that name.
    void InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root) override;
    void PaintOverlay(juce::Graphics& g) override;
    void UpdateLayout() override;
    void resized() override;

    // ---- juce::DragAndDropTarget: the derived view decides
    bool isInterestedInDragSource(const SourceDetails&) override { return false; }
    void itemDropped(const SourceDetails&) override {}

    // ---- IPresetDragSource
    int GetNumberOfDraggedPresets() override { return GetNumberOfSelectedPresets(); }

    // ---- ISmartComponentListener: the rows report here
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;

    // Removes and deletes every row; a row the mouse is held on survives
    // (hidden) until the first rebuild after the button is released.
    virtual void ClearRows();
    virtual bool IsRowSelected(int row) const { return mSelection.Contains(row); }
    // The description carried by a drag that starts in this view.
    virtual std::string GetDragDescription() const = 0;
    // Selected preset rows (headers and rows past the last playlist do not count).
    virtual int GetNumberOfSelectedPresets() const;
    // Emits "SelectionChanged" with the number of selected rows.
    virtual void NotifySelectionChanged();
    // A plain click that left the preset row the only selected one.
    virtual void OnRowClicked(int /*row*/, const juce::ModifierKeys& /*mods*/) {}
    // A right or control click on a row.
    virtual void OnRowPopupMenu(juce::Component* /*row*/, const juce::ModifierKeys& /*mods*/) {}

    // Appends a row (the view takes it); header rows get an expand button.
    void AddRow(std::unique_ptr<Row> row, bool header);
    // Whether the presets of the playlist of that name are folded away under
    // its header (its expand button).
    bool IsPlaylistFolded(const std::string& name) const { return mFolded.count(name) != 0; }
    void SetPlaylistFolded(const std::string& name, bool folded);
    // Shows only the presets of mFilteredPlaylist when it names a playlist.
    void ApplyPlaylistFilter();
    void SetPlaylistFilter(int playlist);
    int GetNumberOfRows() const { return static_cast<int>(mRowComponents.size()); }
    Row* GetRow(int index) const;
    int IndexOfRow(const juce::Component* component) const;
    bool IsHeaderRow(int index) const;
    // Backgrounds from the selection; hover colour on every row.
    void RefreshRowColours();
    // The attributes of the view (own node, else its predefined style).
    void ReadPlaylistViewAttributes(xml_tools::Node* node, SShared& shared);
    // Clears the selection without telling the interface.
    void ResetSelection();

    const RowSelection& GetSelection() const { return mSelection; }
    const std::vector<uint64_t>& GetPresetCounts() const { return mPresetCounts; }
    int GetFilteredPlaylist() const { return mFilteredPlaylist; }
    const std::string& GetMinHeightComponentName() const { return mMinHeightComponentName; }
    DeclarativeUI::SmartComponent* GetMinHeightComponent() const { return mMinHeightComponent; }
    Row* GetDraggedRow() const { return mDraggedRow.get(); }
    // The picture a drag of the selected rows shows, and where the dragged
    // row sits in it (empty without a selection).
    juce::Image MakeDragImage(int draggedRow, int& rowOffset) const;

    juce::Colour mItemHoverColour{0xFF1E63B5u};
    juce::Colour mActiveTextColour{0xFF6FC3FFu};
    juce::Colour mSeparatorColour{0xFF2A2D35u};
    SButtonIconAttributes mRowButtonAttributes;
    int mChildrenOffsetX = 0;

    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;

protected:
    // The background of rows that are not highlighted.
    juce::Colour RowBackground() const;
    virtual bool IsRowHighlighted(int row) const { return IsRowSelected(row); }

    std::vector<std::unique_ptr<Row>> mRowComponents;
    std::vector<uint64_t> mPresetCounts;
    int mFilteredPlaylist = -1;
    RowSelection mSelection;
    std::string mMinHeightComponentName;
    DeclarativeUI::SmartComponent* mMinHeightComponent = nullptr;
    std::unique_ptr<boost::signals2::signal<void(int)>> mSelectionChanged;
    bool mNotifyingSelection = false;
    std::unique_ptr<Row> mDraggedRow;
    bool mLayingOut = false;
    // Kept by name across the rebuilds that follow every change.
    std::set<std::string> mFolded;
    bool mLastHeaderFolded = false;
};

} // namespace Quarvin::JuceQuarvinLib::Playlists
