#pragma once
// The sound store page ("soundstore"): it holds the store's views, which
// its interface file places as children: the tile lists of the promotions,
// latest and collection sections ("purchasablepacksfilter"), the chosen
// pack's information ("pack-info-viewer") and its presets with their
// header ("storeresultlist", "storeresultlistheader"). The page attaches
// them to the store, stacks the shown sections under their titles and
// follows the preset list (a click auditions a preset, a header click
// sorts). Its title, close button, search field, background and the text
// of an empty store are elements of the interface file: the page draws
// nothing of its own. The page sits in a window of its own: showing it
// opens the store, hiding it closes it.

#include "DeclarativeUI/IStorePanels.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"
#include "Preset/IPresetManager.h"
#include "Store/SoundStoreController.h"
#include "UIControls/Lists/ResultList.h"
#include "UIControls/Lists/ResultListHeader.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <boost/signals2.hpp>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{
class Button;
namespace Browser
{
class SmartSearchBar;
}
} // namespace Quarvin::JuceQuarvinLib

namespace Quarvin::JuceQuarvinLib::SoundStore
{

class PackInfoViewer;
class PurchasablePacksFilter;
class StoreResultList;
class StoreResultListHeader;

class SoundStorePage : public DeclarativeUI::SmartComponent,
                       public ISoundStoreView,
                       public Controls::ResultList::IListener,
                       public Controls::ResultListHeader::IListener,
                       public DeclarativeUI::IStorePanels
{
public:
    // Names of the children the page looks for.
    static constexpr const char* kPromotionsList = "Sound Banks Promos List";
    static constexpr const char* kLatestList = "Sound Banks Latest List";
    static constexpr const char* kCollectionList = "Sound Banks List";
    static constexpr const char* kLibraryList = "My Library List";
    static constexpr const char* kInfoViewer = "Pack Info Viewer";
    static constexpr const char* kPresetList = "Store PRL Body";
    static constexpr const char* kPresetHeader = "Store PRL Header";
    // The page's panels: the catalogue's sections, the search results, the
    // user's packs and the chosen pack.
    static constexpr const char* kHomePage = "Store Home Page";
    static constexpr const char* kBrowsePage = "Store Browse Page";
    static constexpr const char* kLibraryPage = "Store Library Page";
    static constexpr const char* kPackPage = "Store Pack Page";
    // Beside the store's button, anywhere in the interface: shown while the
    // catalogue holds more packs than the user has seen.
    static constexpr const char* kNewPacksMark = "Left_Panel_SoundStore_New_Icon";
    // The store's search field, anywhere in the interface.
    static constexpr const char* kSearchBar = "SearchBar SoundStore";
    // The preset comment under the list, and what holds it (shown only with a comment).
    static constexpr const char* kComments = "Sound Store Preset Comments";
    static constexpr const char* kCommentsContainer = "Sound Store Comments Container";
    // The sections may sit in a scrolling holder, each under a title label of its own.
    static constexpr const char* kSectionsViewport = "Sound Banks Viewport";
    static constexpr const char* kSectionTitleNames[3] = {"Sound Banks Promos Title", "Sound Banks Latest Title",
                                                          "Sound Banks Title"};

    // Throws CException when the browser is not the store's.
    static SoundStorePage* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    SoundStorePage(const std::string& name, SoundStoreController* store, IPresetManager* presetManager = nullptr);
    ~SoundStorePage() override;

    // Finds the views among its children and attaches them to the store;
    // only the first page of a store connects.
    void InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root) override;
    void resized() override;
    // Showing opens the store, hiding (the page or the window holding it) closes it.
    void OnShowingChanged(bool showing) override;
    bool RegisterSlotImpl(const std::string& name) override;
    // "PackDownloading", "StoreInitializing", "ShowPromos", "ShowLatest",
    // "ShowCollection" (int 0 or 1), "CollectionTitle" (text), "ShowPackPage",
    // "ClosePackPage" (the store opens with no pack chosen), "OpenStore" and
    // "CloseStore": the interface's actions show and hide panels and
    // sections with them.
    bool RegisterSignalImpl(const std::string& name) override;

    // "CloseStore": the interface hides what holds the page, which closes the store.
    void RequestClose() override;
    // The slot "FilterBanks": the store searches for the text.
    void FilterBanks(const std::string& text);
    SoundStoreController* GetStore() const { return mStore; }
    PurchasablePacksFilter* GetSection(int index) const;
    PackInfoViewer* GetInfoViewer() const { return mInfo; }
    StoreResultList* GetPresetList() const { return mPresetList; }
    StoreResultListHeader* GetPresetHeader() const { return mPresetHeader; }
    Button* GetNewPacksMark() const { return mNewPacksMark; }
    Browser::SmartSearchBar* GetSearchBar() const { return mSearchBar; }
    // The comment shown under the list.
    const std::string& GetShownComment() const { return mShownComment; }
    bool IsSectionShown(int index) const { return mSectionShown[size_t(index)]; }
    const std::string& GetSectionTitle(int index) const { return mSectionTitles[size_t(index)]; }
    // Stacks the shown sections under their titles.
    void LayoutSections();

    // ---- the controller's view
    void ShowPromos(bool shown) override { ShowSection(0, shown); }
    void ShowLatest(bool shown) override { ShowSection(1, shown); }
    void ShowCollection(bool shown) override { ShowSection(2, shown); }
    void SetCollectionTitle(const std::string& title) override;
    void SetPackDownloading(bool downloading) override;
    void SetStoreInitializing(bool initializing) override;
    void OpenStore() override;
    void SetPresetRows(const std::vector<StoreResultListRow>& rows) override;
    void OpenPackPage() override;
    void SetPackProgress(const std::string& pack, float fraction) override;
    void RefreshDownloadButtons(const std::string& pack) override;
    void SetPackActionState(const std::string& pack, int32_t tileState) override;
    void SetInfoProgress(float fraction) override;
    void ResetInfoProgress() override;
    void SetInfoActionButton(int32_t tileState) override;
    void UpdateInfoCountAndPrice(int32_t packState) override;
    void SelectPresetByName(const std::string& name) override;
    void SelectFirstPreset() override;
    int GetSelectedRow() override;
    int GetHighlightedRow() override;
    void HighlightRow(int row) override;
    void SelectRow(int row) override;
    void OnStoreDestroyed() override;
    void ClearSearchBar() override;
    void OnDownloadFailed(const std::string& pack, const std::string& message) override;
    // The chosen pack's page shows: the pack panel when the interface has
    // one, else none of the home, browse and library panels.
    bool IsPackPageShowing() override;
    DeclarativeUI::SmartComponent* GetPanel(const char* name) const;

    // ---- the preset list and its header
    void OnResultListRowClicked(int row, int kind) override;
    void OnResultListDeleteRequested(std::vector<int>&) override {}
    void OnResultListSelectionChanged(std::vector<int>&) override {}
    void OnResultListRowHovered(int row) override;
    void OnResultListHeaderChoiceChanged(int, int, bool) override {}
    void OnResultListHeaderSortChanged(int column, int choice, bool descending) override;

private:
    void ShowSection(int index, bool shown);
    // The mark shows when the user saw fewer packs than the catalogue has;
    // the first time the count is only remembered.
    void UpdateNewPacksMark();
    void StoreOpened(bool open);
    void ClosePackPage();
    void ShowComment(const std::string& comment);
    void ShowCommentOfRow(int row);

    SoundStoreController* mStore;
    IPresetManager* mPresetManager;
    Button* mNewPacksMark = nullptr;
    Browser::SmartSearchBar* mSearchBar = nullptr;
    DeclarativeUI::SmartComponent* mComments = nullptr;
    DeclarativeUI::SmartComponent* mCommentsContainer = nullptr;
    std::string mShownComment;
    std::map<std::string, std::unique_ptr<boost::signals2::signal<void(int)>>> mIntSignals;
    std::map<std::string, std::unique_ptr<boost::signals2::signal<void()>>> mVoidSignals;
    boost::signals2::signal<void(const std::string&)> mCollectionTitle;
    void EmitInt(const char* name, int value);
    void EmitVoid(const char* name);
    bool mAttached = false;
    std::array<PurchasablePacksFilter*, 4> mSections{};
    std::array<bool, 3> mSectionShown{true, true, true};
    std::array<std::string, 3> mSectionTitles{"PROMOTIONS", "LATEST", "COLLECTION"};
    std::array<DeclarativeUI::SmartComponent*, 3> mTitleLabels{};
    PackInfoViewer* mInfo = nullptr;
    DeclarativeUI::SmartComponent* mHomePage = nullptr;
    DeclarativeUI::SmartComponent* mBrowsePage = nullptr;
    DeclarativeUI::SmartComponent* mLibraryPage = nullptr;
    DeclarativeUI::SmartComponent* mPackPage = nullptr;
    StoreResultList* mPresetList = nullptr;
    StoreResultListHeader* mPresetHeader = nullptr;
    bool mOpen = false;
};

} // namespace Quarvin::JuceQuarvinLib::SoundStore
