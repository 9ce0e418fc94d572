#pragma once
// The browser page: search bar, result list with its count, a liked-only
// switch, and the filter views and active filters given as children in the
// interface description (bound to the model's filters by their "filter"
// attribute and by the name "Active Filters"). A click on a row loads it;
// the row of the current preset stays selected, found by its file path
// (names repeat across banks).

#include "Browser/SmartFilledComponent.h"

#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"
#include "Browser/BrowseNodeButton.h"
#include "PresetDB/IBrowserPanel.h"
#include "PresetDB/PresetQuery.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <boost/signals2/signal.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{
class ActiveFiltersModel;
class IPresetManager;
class MessagePopup;
class TextBox;
class PresetBrowserModel;
}

namespace Quarvin::JuceQuarvinLib::Playlists
{
class PlaylistComponent;
}

namespace Quarvin::JuceQuarvinLib::Browser
{

class ActiveFiltersComponent;
class PresetBrowserResultList;
class PresetBrowserResultListHeader;

// One row as the list shows it.
struct BrowserRow
{
    std::string mName;
    std::string mTypeLabel;
    std::string mThirdColumn;
    bool mFavorite = false;
    bool mFeatured = false;
    std::string mFilePath;
    // A two-part preset of a two-part host instrument.
    bool mTwoPart = false;
};

// The row's type column: its subtype, else its type; "Other" subtypes
// carry their type; sorted by type then subtype: "type > subtype".
std::string MakeTypeLabel(const PresetResultRow& row, int primarySort);
// "1 preset", "12 presets", "12 presets ( 3 selected )".
std::string ResultCountText(size_t selectedCount, size_t resultCount);

class PresetBrowser : public DeclarativeUI::SmartComponent,
                      public DeclarativeUI::ISmartComponentListener,
                      public IBrowserPanel,
                      public juce::ListBoxModel,
                      private juce::Timer
{
public:
    static constexpr const char* kActiveFiltersName = "Active Filters";
    // The filter panel's elements outside its columns: hidden with the columns.
    static constexpr const char* kFixedFilterElements[3] = {"Subtypes Button", "Liked Filter", "Subtypes Window"};
    static constexpr const char* kMyBanksFilterName = "My Banks Filter";
    static constexpr const char* kPlaylistsFilterName = "Playlists Filter";
    // How often the panel looks for a model made after it.
    static constexpr int kBindRetryMs = 250;

    PresetBrowser(const std::string& name, IPresetManager* presetManager);
    ~PresetBrowser() override;

    // "presetbrowser": "list-bounds", "search-bounds", "count-bounds",
    // "liked-bounds" (x,y,w,h in the panel), "row-h", colours "text-color",
    // "text-color-active", "row-active-color", "list-bg-color", "heart-color".
    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    // Binds the filter views and the lists to the model (once).
    // Binds the filter views to the model's filters. Throws CException when
    // the panel has no banks view or no types view (the model is kept).
    void SetModel(PresetBrowserModel* model);
    PresetBrowserModel* GetModel() const { return mModel; }

    // ---- the list
    void RefreshResultList(bool selectCurrent);
    void SelectCurrentPresetInList();
    // The result list takes the keys when it is showing; unless forced, only
    // from the panel itself and never from a text field being typed in.
    void GiveKeysToResultList(bool force);
    void SetSelectedIndex(int index) override;
    int GetSelectedIndex() const;
    const std::vector<BrowserRow>& GetRows() const { return mRows; }
    std::string GetCountText() const { return mCountText; }
    juce::ListBox& GetList() { return *mList; }
    juce::TextEditor& GetSearchBar() { return *mSearch; }
    // A click on a row: load it (its heart: like or unlike it).
    void OnRowClicked(int row, bool onHeart);
    void SetLikedOnly(bool liked);
    void ClearAllFilters();
    // Empties every filter but the tags, and the search; the current row
    // stays selected. "My Banks" only with alsoSecondPacks, which also runs
    // the results again.
    void ResetFilters(bool alsoSecondPacks = true);
    // The playlist view among the panel's children ("Playlists Filter"), or null.
    Playlists::PlaylistComponent* GetPlaylistView() const { return mPlaylistView; }
    // The filter a view of that component name shows when it has no
    // "filter" attribute ("Grid Types Filter", "List Characteristics Styles
    // Filter", ...); the characteristic group in kindName.
    static std::optional<FilterKind> KindFromViewName(const std::string& name, std::string& kindName, bool& home);
    void SetSearchText(const std::string& text);
    const std::vector<SmartFilledComponent*>& GetFilterViews() const { return mFilterViews; }
    ActiveFiltersComponent* GetActiveFiltersView() const { return mActiveFiltersView; }
    ActiveFiltersModel* GetActiveFiltersModel() const { return mActiveFilters.get(); }
    // The heart's column at the left of a row.
    int HeartWidth() const { return mRowHeight; }

    // ---- modes and panels
    // "ShowHideBanksPanel" (0), "CloseFilterPanels", "ShowHideResultButton" (0).
    void ClosePanels();
    void OpenOrCloseSidePanelSettings(bool open);
    // The store's viewed-pack count, kept as a preference.
    void SetPacksViewedCount(int count);
    bool HasUnviewedPacks(int count);
    void SelectPackInBrowser(const std::string& name);
    // "SetBankName" and "SetBankImage" for a bank selected from elsewhere.
    void AnnounceBank(const std::string& name, const std::string& image);
    void SetLikedMode();
    void SetRecentlyPlayedMode();
    void SetUserPresetsMode();
    void SetHomeMode();
    void SetExploreMode();
    void SetMyBanksMode(bool on);
    // The header's sort controls take clicks, or not while recently played
    // presets are listed (their order is the order of playing).
    void SetSortControlsClickable(bool clickable);
    bool AreSortControlsClickable() const { return mSortClickable; }
    // The first two column selectors back at their first choice, the third
    // at thirdChoice (-1 leaves it; 1 is the bank); the toggles off.
    void ResetSelectors(int thirdChoice = 0);
    // The filter columns (filter and active-filter views) are hidden while
    // the recently played presets are listed.
    void SetFilterColumnsShown(bool shown);
    bool AreFilterColumnsShown() const { return mFilterColumnsShown; }
    bool IsMyBanksMode() const;
    // Only the named filter computes which of its names still match.
    void SetFilterVisible(FilterKind kind, bool visible);
    void UpdateSearchBar();
    void SelectVariation(const std::string& name);
    void LoadRow(int index);
    // A preset file dropped on a part: slot 1 is the first part, 0 the whole sound.
    void LoadPresetInPart(const std::string& path, int slot);
    void ScrollListToTop();
    // The list of the interface description ("PRL Body"), when it has one.
    PresetBrowserResultList* GetResultList() const { return mResultList; }
    PresetBrowserResultListHeader* GetHeader() const { return mHeader; }
    static constexpr const char* kFavoritesPreference = "Pref_presetbrowserresultlist_favorites";
    static constexpr const char* kFeaturedPreference = "Pref_presetbrowserresultlist_featured";
    static constexpr const char* kColumn2Preference = "Pref_presetbrowserresultlist_column2_type";
    bool IsNotifyingSelection() const { return mNotifying; }
    static constexpr const char* kPacksViewedPreference = "Pref_SoundStore_PacksViewedCount";

    // ---- IBrowserPanel
    void CloseAllPanels() override;
    void ShowHideResultButton(bool show) override;
    void OnResultsChanged() override;
    void OnFiltersReset() override;
    // The filter and mode buttons of the panel for the browse tree's nodes.
    IBrowseNodeView* GetBrowseNodeView(const std::string& nodeName) override;
    // The hardware's library modes: the sort controls and selectors follow.
    void OnLibraryModeChanged(int left, int entered) override;
    void SelectCurrentRow() override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root) override;
    bool RegisterSignalImpl(const std::string& name) override;
    bool RegisterSlotImpl(const std::string& name) override;
    void PaintSmartComponent(juce::Graphics& g) override;
    void resized() override;

    juce::Rectangle<int> mListBounds{0, 40, 400, 300};
    juce::Rectangle<int> mSearchBounds{0, 0, 300, 28};
    juce::Rectangle<int> mCountBounds{0, 344, 200, 20};
    juce::Rectangle<int> mLikedBounds{310, 0, 90, 28};
    int mRowHeight = 24;
    juce::Colour mTextColour{0xFFE8ECF4u};
    juce::Colour mTextActiveColour{0xFFFFFFFFu};
    juce::Colour mRowActiveColour{0xFF1E63B5u};
    juce::Colour mListBackground{0xFF17181Cu};
    juce::Colour mHeartColour{0xFFFF5A7Au};
    juce::Colour mDimTextColour{0xFFA9AFBAu};

private:
    // juce::ListBoxModel
    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemClicked(int row, const juce::MouseEvent& event) override;
    void selectedRowsChanged(int lastRow) override;
    void timerCallback() override;
    void BindViews();
    void MarkRowFavorite(const std::string& path, bool liked);
    bool HasViewOf(FilterKind kind) const;
    void CheckRequiredViews() const;
    void UpdateCount();
    void UpdateCounts();
    void LeaveListModes(ResultRequest& request);
    // One of the list modes (liked, recently played, user presets) on its own.
    void EnterListMode(bool ResultRequest::*only, bool resetFilters);
    void ApplyRequest(const ResultRequest& request);
    void ReselectCurrent();
    void FindOwnChildren();
    void ClearAllFiltersAndScroll();
    void UpdateResultListToCurrentPreset();
    void ScrollToCurrentPreset();
    void RefreshQuery();
    // The results again, the browser parameter raised, the panels closed when asked.
    void RunResultQuery(bool closePanels);
    void SelectFirstPreset();
    MessagePopup* mMessagePopup = nullptr;
    TextBox* mSearchBar = nullptr;
    bool IsButtonOn(const std::string& name) const;
    void EmitInt(std::unique_ptr<boost::signals2::signal<void(int)>>& signal, int value);
    void EmitVoid(std::unique_ptr<boost::signals2::signal<void()>>& signal);
    void OnBodyClicked(int row, int kind);
    void OnBodySelectionChanged();
    class BodyListener;
    class HeaderListener;
    std::unique_ptr<HeaderListener> mHeaderListener;
    PresetBrowserResultListHeader* mHeader = nullptr;
    void RestoreHeader();
    void ApplyHeaderToggles();
    std::unique_ptr<BodyListener> mBodyListener;
    PresetBrowserResultList* mResultList = nullptr;
    DeclarativeUI::SmartComponent* mClearSearchButton = nullptr;
    DeclarativeUI::SmartComponent* mMessageButton = nullptr;
    DeclarativeUI::SmartComponent* mFilterButton = nullptr;
    DeclarativeUI::SmartComponent* mSortButton = nullptr;
    bool mFilterFlagsPending = false;
    void ApplyInitialFilterFlags();
    // A panel hidden when it binds its model fills its filter views when it
    // is first shown: the model has them bound all along.
    class ShowWatcher;
    std::unique_ptr<ShowWatcher> mShowWatcher;
    void HoldViewFillsWhileHidden();
    void ReleaseViewFillsIfShown();
    std::vector<SmartFilledComponent*> BoundViews() const;
    // The panel or a parent below the top is hidden.
    bool IsHiddenInParents() const;
    bool mSortClickable = true;
    bool mFilterColumnsShown = true;
    std::vector<juce::Component::SafePointer<juce::Component>> mCollapsedViews;
    static constexpr int kNoSelectorReset = -2;
    int mPendingThirdChoice = kNoSelectorReset;

    IPresetManager* mPresetManager;
    PresetBrowserModel* mModel = nullptr;
    std::unique_ptr<juce::TextEditor> mSearch;
    std::unique_ptr<juce::ListBox> mList;
    std::unique_ptr<juce::ToggleButton> mLiked;
    std::unique_ptr<juce::Label> mCount;
    std::vector<BrowserRow> mRows;
    std::vector<SmartFilledComponent*> mFilterViews;
    // Views bound by their component name: a characteristic group, or a home view.
    struct NamedView
    {
        SmartFilledComponent* mView;
        FilterKind mKind;
        std::string mGroup;
        bool mHome;
        // "My Banks Filter": the user banks' own filter.
        bool mUserBanks = false;
    };
    Playlists::PlaylistComponent* mPlaylistView = nullptr;
    std::vector<NamedView> mNamedViews;
    ActiveFiltersComponent* mActiveFiltersView = nullptr;
    std::unique_ptr<ActiveFiltersModel> mActiveFilters;
    std::map<std::string, std::unique_ptr<BrowseNodeButton>> mNodeViews;
    std::string mCountText;
    bool mSelecting = false;
    bool mNotifying = false;

    std::unique_ptr<boost::signals2::signal<void(const std::string&, int)>> mNewPresetToDisplay;
    std::unique_ptr<boost::signals2::signal<void()>> mResultListSelectionChanged;
    std::unique_ptr<boost::signals2::signal<void(int)>> mShowHideResultButton;
    std::unique_ptr<boost::signals2::signal<void()>> mCloseFilterPanels;
    std::unique_ptr<boost::signals2::signal<void(int)>> mShowHideBanksPanel;
    std::unique_ptr<boost::signals2::signal<void(const std::string&)>> mSetBankName;
    std::unique_ptr<boost::signals2::signal<void(const std::string&)>> mSetBankImage;
    std::unique_ptr<boost::signals2::signal<void()>> mOpenGuiPageLibrary;
    std::unique_ptr<boost::signals2::signal<void()>> mOpenGuiPageExplore;
    std::unique_ptr<boost::signals2::signal<void()>> mOpenSidePanelSettings;
    std::unique_ptr<boost::signals2::signal<void()>> mCloseSidePanelSettings;
};

} // namespace Quarvin::JuceQuarvinLib::Browser
