#pragma once
// The browser's list of presets: name, type and designer or bank, a heart
// that marks favourites, a mark for featured presets and a lock on presets
// that cannot be loaded. Selected rows are dragged onto playlists and parts;
// presets dragged out of a playlist and dropped here leave their playlists.

#include "Playlists/PresetDragSource.h"
#include "UIControls/Lists/ResultList.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <boost/signals2/signal.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{
class IPresetManager;
class PresetBrowserModel;
struct SShared;
}

namespace Quarvin::JuceQuarvinLib::Browser
{

struct SBrowserRow
{
    std::string mName;
    std::string mSecondText;
    std::string mThirdText;
    bool mHost = false;
    bool mFavorite = false;
    bool mAvailable = true;
    bool mFeatured = false;

    std::string GetText(int column) const
    {
        return column == 0 ? mName : (column == 1 ? mSecondText : mThirdText);
    }
};

class PresetBrowserResultList : public Controls::ResultList,
                                public Controls::SRows<SBrowserRow>,
                                public juce::DragAndDropTarget,
                                public Playlists::IPresetDragSource
{
public:
    enum ColumnsToDisplay : int
    {
        kNameOnly = 0,
        kTwoColumns = 1,
        kThreeColumns = 2,
    };

    class IListener : public ResultList::IListener
    {
    public:
        // After the list flipped the row's favourite flag.
        virtual void OnFavoriteToggled(int row, SBrowserRow& shown) = 0;
    };

    PresetBrowserResultList(const std::string& name, const Controls::SResultListInfos& style,
                            ColumnsToDisplay columns);
    ~PresetBrowserResultList() override;

    // "presetbrowserresultlist": the result-list style, "display-only-preset-name",
    // "display-only-two-columns", "favorite-x".
    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    // The model whose result rows the list shows (their files are dragged).
    void SetModel(PresetBrowserModel* model) { mBrowserModel = model; }
    // The manager whose current preset tells whether the arrows step a playlist.
    void SetPresetManager(IPresetManager* manager) { mPresetManager = manager; }
    // Up and down move through the playlist while one of its copies is the
    // current preset; true when the key was taken.
    bool HandleArrowKey(const juce::KeyPress& key);
    void SetRows(std::vector<SBrowserRow> rows);
    const std::vector<SBrowserRow>& GetRows() const { return mRows; }
    // One row's heart changed elsewhere: the rows, selection and scroll stay.
    void SetRowFavorite(int row, bool favorite);
    ColumnsToDisplay GetColumnsMode() const { return mColumnsMode; }
    int GetFavoriteX() const { return mFavoriteX; }
    // "heart-color": the filled heart's colour; unset, the row's icon colour.
    std::optional<juce::Colour> mHeartColour;
    // Column 0's icon zone, in list coordinates: [left, end).
    juce::Range<int> HeartZone() const;
    // Run once on the message thread after the list's own drag ended.
    void SetDragEndedCallback(std::function<void()> callback) override { mDragEnded = std::move(callback); }

    // ISRows
    void OnRowsChanged() override;

    // ResultList
    void InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root) override;
    void PaintSmartComponent(juce::Graphics& g) override;
    bool IsRowSelectable(int row) const override;
    bool keyPressed(const juce::KeyPress& key) override;
    void HandleRowClick(int kind) override;
    int GetColumnTextWidth(std::size_t column) const override;
    void StartRowsDrag(juce::DragAndDropContainer& container, const juce::Image& image,
                       juce::Point<int> offset) override;
    void mouseUp(const juce::MouseEvent& event) override;
    // The end of the list's own drag: the body of mouseUp while dragging.
    void EndOwnDrag();
    const std::vector<int>& GetDraggedRows() const { return mDraggedRows; }
    void SetDraggedRows(std::vector<int> rows) { mDraggedRows = std::move(rows); }

    // juce::DragAndDropTarget
    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragEnter(const SourceDetails& details) override;
    void itemDragMove(const SourceDetails&) override {}
    void itemDragExit(const SourceDetails&) override {}
    void itemDropped(const SourceDetails& details) override;
    bool IsDragEntered() const { return mDragEntered; }

    // Playlists::IPresetDragSource
    int GetNumberOfDraggedPresets() override { return static_cast<int>(mDraggedRows.size()); }
    std::string GetSingleDraggedPresetPath() override;
    std::vector<PresetData> GetDraggedPresets() override;

    void OpenRecommendation();

private:
    void SetUpColumns();
    void FireDragStarted();

    bool mDragEntered = false;
    ColumnsToDisplay mColumnsMode;
    PresetBrowserModel* mBrowserModel = nullptr;
    IPresetManager* mPresetManager = nullptr;
    int mFavoriteX = -1;
    juce::Component::SafePointer<juce::Component> mSearchBar;
    std::function<void()> mDragEnded;
    boost::signals2::signal<void()> mStartDraggingPreset;
    boost::signals2::signal<void(int)> mStartDraggingPresetList;
    boost::signals2::signal<void()> mPresetDropped;
    boost::signals2::signal<void()> mOpenRecommendation;
    boost::signals2::signal<void()> mEscapePressed;
};

} // namespace Quarvin::JuceQuarvinLib::Browser
