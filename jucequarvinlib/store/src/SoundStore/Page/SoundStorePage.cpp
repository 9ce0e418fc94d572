/*
 * Connects the sound store's controller with the views placed in the interface. Once the interface
 * is loaded the page looks up its children by name and casts them, and only a page that finds its
 * store without views attaches them. Calls from the store then go out to the sections, the pack
 * viewer and the preset list, or leave as named signals, while clicks, sorts, search text and
 * showing or hiding travel back to the store. A child that was not found stays null and is
 * skipped, and a null store marks one that is gone, so the methods test both before use.
 */
#include "SoundStore/Page/SoundStorePage.h"

#include "Browser/BrowserModelAccess.h"
#include "Browser/SmartSearchBar.h"
#include "SoundStore/Model/StorePageLayout.h"
#include "SoundStore/PackInfo/PackInfoViewer.h"
#include "SoundStore/PacksFilter/PurchasablePacksFilter.h"
#include "SoundStore/ResultList/StoreResultList.h"
#include "SoundStore/ResultList/StoreResultListHeader.h"
#include "UIControls/Layout/ZoomableComponent.h"
#include "Widgets/Button.h"

#include "PresetDB/Database.h"

#include "CException.h"
#include "CLog.h"
#include "SoundStore/StoreLook.h"

#include <algorithm>

namespace Quarvin::JuceQuarvinLib::SoundStore
{

using Look::Guarded;

SoundStorePage* SoundStorePage::Create(xml_tools::Node* /*node*/, const std::string& name, SShared& shared)
{
    IPresetManager* manager = Browser::FindPresetManager(shared);
    // The cast gives null both for a missing model and for a model of another type, so the one
    // test below covers the two cases.
    auto* store = dynamic_cast<SoundStoreController*>(Browser::FindBrowserModel(manager));
    // The builder leaves the page out and shows why.
    if (store == nullptr)
        throw CException("Can't use the SoundStore if there's no SoundStoreController !", __FILE__, __LINE__);
    return new SoundStorePage(name, store, manager);
}

SoundStorePage::SoundStorePage(const std::string& name, SoundStoreController* store, IPresetManager* presetManager)
    : SmartComponent(name), mStore(store), mPresetManager(presetManager)
{
    SetShouldSaveBounds(false);
    // The signals have to exist before the first emit: EmitInt and EmitVoid look a name up in the
    // maps and send nothing when it is not there. The loop's name hides the constructor's
    // parameter.
    for (const char* name : {"PackDownloading", "StoreInitializing", "ShowPackPage", "ClosePackPage", "ShowPromos",
                             "ShowLatest", "ShowCollection", "CollectionTitle", "OpenStore", "CloseStore"})
        RegisterSignalImpl(name);
    RegisterSlotImpl("SoundStoreOpened");
    RegisterSlotImpl("FilterBanks");
}

SoundStorePage::~SoundStorePage()
{
    // Undoes the AddListener calls made in InitAfterAllGUILoaded, so that neither view keeps a
    // pointer to a page that is gone.
    if (mPresetList != nullptr)
        mPresetList->RemoveListener(this);
    if (mPresetHeader != nullptr)
        mPresetHeader->RemoveListener(this);
    // The sections are children of the page: they leave their lists first.
    for (PurchasablePacksFilter* section : mSections)
        if (section != nullptr)
            section->Detach();
    // Views are detached only by the page that holds them: a second page of the same store never
    // set mAttached and must leave the first one's connection alone. After OnStoreDestroyed the
    // store is null and is not touched.
    if (mAttached && mStore != nullptr && mStore->GetView() == this)
        mStore->DetachViews();
}

bool SoundStorePage::RegisterSlotImpl(const std::string& name)
{
    if (name == "SoundStoreOpened")
    {
        // Any value but 0 counts as open. This slot and OnShowingChanged both end in StoreOpened,
        // so the same opening can be reported twice.
        RegisterSlot<void(int)>(name, DeclarativeUI::e_void_int, [this](int value) {
            Guarded("SoundStoreOpened", [&] { StoreOpened(value != 0); });
        });
        return true;
    }
    if (name == "FilterBanks")
    {
        RegisterSlot<void(const std::string&)>(name, DeclarativeUI::e_void_string, [this](const std::string& text) {
            Guarded("FilterBanks", [&] { FilterBanks(text); });
        });
        return true;
    }
    return SmartComponent::RegisterSlotImpl(name);
}

bool SoundStorePage::RegisterSignalImpl(const std::string& name)
{
    if (name == "CollectionTitle")
    {
        RegisterSignal(name, DeclarativeUI::e_void_string, &mCollectionTitle);
        return true;
    }
    for (const char* word : {"PackDownloading", "StoreInitializing", "ShowPromos", "ShowLatest", "ShowCollection"})
        if (name == word)
        {
            // The first registration of a name creates its signal and a later one finds the same
            // object again. Replacing it would destroy the signal whose address was handed to
            // RegisterSignal before. The map keeps it alive as long as the page.
            auto& signal = mIntSignals[name];
            if (!signal)
                signal = std::make_unique<boost::signals2::signal<void(int)>>();
            RegisterSignal(name, DeclarativeUI::e_void_int, signal.get());
            return true;
        }
    for (const char* word : {"ShowPackPage", "ClosePackPage", "OpenStore", "CloseStore"})
        if (name == word)
        {
            auto& signal = mVoidSignals[name];
            if (!signal)
                signal = std::make_unique<boost::signals2::signal<void()>>();
            RegisterSignal(name, DeclarativeUI::e_void_void, signal.get());
            return true;
        }
    return SmartComponent::RegisterSignalImpl(name);
}

void SoundStorePage::EmitInt(const char* name, int value)
{
    // Uses find and not operator[], which would add an empty entry for an unknown name.
    if (const auto found = mIntSignals.find(name); found != mIntSignals.end() && found->second)
        (*found->second)(value);
}

void SoundStorePage::EmitVoid(const char* name)
{
    if (const auto found = mVoidSignals.find(name); found != mVoidSignals.end() && found->second)
        (*found->second)();
}

void SoundStorePage::InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root)
{
    SmartComponent::InitAfterAllGUILoaded(root);
    // One page per store: a second one (or a second run) connects nothing.
    if (mAttached || mStore == nullptr || mStore->AreViewsAttached())
        return;
    // From here on the destructor may have to detach the views, and a second run of this method
    // stops at the test above.
    mAttached = true;
    const auto find = [this](const char* name) { return FindChild(name, true); };
    if (root != nullptr)
    {
        // These two are searched from the root because they can lie outside the page; the others
        // are looked up from the page itself.
        mNewPacksMark = dynamic_cast<Button*>(root->FindChild(kNewPacksMark, true));
        mSearchBar = dynamic_cast<Browser::SmartSearchBar*>(root->FindChild(kSearchBar, true));
    }
    mInfo = dynamic_cast<PackInfoViewer*>(find(kInfoViewer));
    mHomePage = find(kHomePage);
    mBrowsePage = find(kBrowsePage);
    mLibraryPage = find(kLibraryPage);
    mPackPage = find(kPackPage);
    mPresetList = dynamic_cast<StoreResultList*>(find(kPresetList));
    mPresetHeader = dynamic_cast<StoreResultListHeader*>(find(kPresetHeader));
    mComments = find(kComments);
    mCommentsContainer = find(kCommentsContainer);
    if (mPresetList != nullptr)
        mPresetList->AddListener(this);
    if (mPresetHeader != nullptr)
        mPresetHeader->AddListener(this);
    // The order is shared by mSections, mSectionShown, mSectionTitles and the lists array below: 0
    // promotions, 1 latest, 2 collection, 3 library. A change in one place has to be made in all
    // of them.
    const char* names[] = {kPromotionsList, kLatestList, kCollectionList, kLibraryList};
    for (size_t i = 0; i < mSections.size(); ++i)
        mSections[i] = dynamic_cast<PurchasablePacksFilter*>(find(names[i]));
    // Only the first three sections have a title. The text comes from mSectionTitles, so a
    // collection title set before the labels were found is shown too.
    for (size_t i = 0; i < mTitleLabels.size(); ++i)
    {
        mTitleLabels[i] = find(kSectionTitleNames[i]);
        if (mTitleLabels[i] != nullptr)
            mTitleLabels[i]->SetText(mSectionTitles[i]);
    }
    // A missing viewport is only logged: LayoutSections works with whatever component holds the
    // sections.
    if (dynamic_cast<Controls::ZoomableComponent*>(find(kSectionsViewport)) == nullptr)
        CLog::Log("browser", CLog::kWarning, "No ZoomableComponent named '", kSectionsViewport, "' found");
    mStore->SetView(this);
    PurchasablePacksController* lists[] = {&mStore->GetPromotionsList(), &mStore->GetLatestList(),
                                           &mStore->GetCollectionList(), &mStore->GetLibraryList()};
    for (size_t i = 0; i < mSections.size(); ++i)
        if (mSections[i] != nullptr)
            mSections[i]->Attach(*lists[i]);
    if (mInfo != nullptr)
        mInfo->SetPackInfo(mStore->GetCurrentPack());
    UpdateNewPacksMark();
    // Comes last because the heights depend on the packs that Attach has put into the sections.
    LayoutSections();
}

DeclarativeUI::SmartComponent* SoundStorePage::GetPanel(const char* name) const
{
    const std::string wanted = name;
    for (auto* panel : {mHomePage, mBrowsePage, mLibraryPage, mPackPage})
        if (panel != nullptr && panel->getName().toStdString() == wanted)
            return panel;
    return nullptr;
}

// With a pack panel its own visible flag decides. Without one the answer is true when none of the
// other three panels is visible, which includes an interface that has none of them.
bool SoundStorePage::IsPackPageShowing()
{
    // Here the pack's panel may sit beside the sections.
    if (mPackPage != nullptr)
        return mPackPage->isVisible();
    for (const auto* panel : {mHomePage, mBrowsePage, mLibraryPage})
        if (panel != nullptr && panel->isVisible())
            return false;
    return true;
}

void SoundStorePage::UpdateNewPacksMark()
{
    if (mStore == nullptr || mPresetManager == nullptr)
        return;
    // A product with several rows in the table counts once.
    const int64_t count =
        mStore->GetDatabase().QueryInteger("SELECT COUNT(DISTINCT pp.product_id) FROM Purchasable_Packs pp");
    int32_t seen = 0;
    // With no stored count the present one is saved and no mark appears. Later, 10 seen against 12
    // in the catalogue shows the mark, while 12 against 12 leaves it as it is. The stored count is
    // not changed in that branch.
    if (!mPresetManager->GetPreferenceInt(kPacksViewedPreference, seen))
        mPresetManager->SetPreferenceValue(kPacksViewedPreference, false, static_cast<float>(count));
    else if (seen < count && mNewPacksMark != nullptr)
        mNewPacksMark->setVisible(true);
}

void SoundStorePage::StoreOpened(bool open)
{
    // Opening the store shows the new packs: the mark goes (the store
    // remembers the count it showed).
    if (open && mNewPacksMark != nullptr && mNewPacksMark->isVisible())
        mNewPacksMark->setVisible(false);
    if (mStore == nullptr)
        return;
    // The store forgets the chosen pack once it has closed: opening it
    // again starts with no pack, as the first opening did.
    const bool fresh = open && !mStore->IsStoreOpen();
    // The line above has to read the old state before this call changes it. When the store already
    // reports itself open, a repeated call leaves the chosen pack's page alone.
    mStore->SetStoreOpen(open);
    if (fresh)
        ClosePackPage();
}

void SoundStorePage::ClosePackPage()
{
    if (mPresetList != nullptr)
        mPresetList->SetSelection({}, true);
    ShowComment({});
    EmitVoid("ClosePackPage");
}

PurchasablePacksFilter* SoundStorePage::GetSection(int index) const
{
    // An index outside 0 to 3 gives null, as does a section the interface does not have.
    return index >= 0 && index < int(mSections.size()) ? mSections[size_t(index)] : nullptr;
}

void SoundStorePage::LayoutSections()
{
    // Sections are stacked within what holds them: the page, a component a
    // viewport scrolls, or one per panel (the browse panel has its own).
    std::vector<DeclarativeUI::SmartComponent*> holders;
    // Collects each parent once, so that sections sharing a holder are stacked together and those
    // in separate holders each start from their own top.
    for (PurchasablePacksFilter* section : mSections)
    {
        auto* holder = section != nullptr ? dynamic_cast<DeclarativeUI::SmartComponent*>(section->getParentComponent())
                                          : nullptr;
        if (holder != nullptr && std::find(holders.begin(), holders.end(), holder) == holders.end())
            holders.push_back(holder);
    }
    for (DeclarativeUI::SmartComponent* holder : holders)
    {
        std::vector<int> heights;
        // Runs over the three titled sections only. The library list is never stacked or hidden
        // here, though its parent is among the holders. A height of -1 stands for a section that
        // is hidden or belongs to another holder, and keeps the indexes of heights and tops in
        // step with mSections.
        for (size_t i = 0; i < mSectionShown.size(); ++i)
        {
            PurchasablePacksFilter* section = mSections[i];
            const bool inHolder = section != nullptr && section->getParentComponent() == holder;
            const bool shown = inHolder && mSectionShown[i] && mStore != nullptr;
            heights.push_back(shown ? section->PreferredHeight() : -1);
        }
        // Room for the header is kept only when the sections lie directly on the page.
        const int top = holder == this ? StorePageLayout::kHeader : 0;
        const std::vector<int> tops =
            StackSections(heights, top, StorePageLayout::kSectionTitle, StorePageLayout::kSectionGap);
        int bottom = top;
        for (size_t i = 0; i < mSectionShown.size(); ++i)
        {
            PurchasablePacksFilter* section = mSections[i];
            if (section == nullptr || section->getParentComponent() != holder)
                continue;
            // A negative top means the section takes no place in the stack: it is hidden with its
            // title, and its old bounds stay.
            section->setVisible(tops[i] >= 0);
            if (mTitleLabels[i] != nullptr)
                mTitleLabels[i]->setVisible(tops[i] >= 0);
            if (tops[i] < 0)
                continue;
            // Only the top and the height change; x and width stay as they were. An empty section
            // still gets a height of 1.
            const juce::Rectangle<int> bounds(section->getX(), tops[i], section->getWidth(),
                                              std::max(1, heights[i]));
            section->setBounds(bounds);
            holder->SetRelativeChildBounds(section, bounds);
            // A label with another parent is shown or hidden with its section but not moved, since
            // these coordinates count from the holder.
            if (auto* label = mTitleLabels[i]; label != nullptr && label->getParentComponent() == holder)
            {
                // The title fills the strip above its section, less 2 pixels. If kSectionTitle
                // were 30 and the section began at 100, the label would run from 70 to 98.
                const juce::Rectangle<int> title(bounds.getX(), bounds.getY() - StorePageLayout::kSectionTitle,
                                                 bounds.getWidth(), StorePageLayout::kSectionTitle - 2);
                label->setBounds(title);
                holder->SetRelativeChildBounds(label, title);
            }
            // Sections are visited from top to bottom, so the last shown one leaves its lower edge
            // here. With none shown it stays at top.
            bottom = bounds.getBottom();
        }
        // A scrolling holder is as tall as its sections (at least its view).
        if (holder != this)
        {
            // With a view of 600, sections ending at 500 and a gap of 20, the holder is 600 high;
            // sections ending at 900 make it 920. The page is not resized here because its own
            // resized() calls this method again.
            const int viewHeight = holder->getParentComponent() != nullptr ? holder->getParentComponent()->getHeight() : 0;
            holder->setSize(holder->getWidth(), std::max(viewHeight, bottom + StorePageLayout::kSectionGap));
            holder->UpdateScaledPosition();
        }
    }
    repaint();
}

void SoundStorePage::resized()
{
    SmartComponent::resized();
    LayoutSections();
}

void SoundStorePage::ClearSearchBar()
{
    if (mSearchBar != nullptr)
        mSearchBar->ClearSearchBar();
}

void SoundStorePage::FilterBanks(const std::string& text)
{
    if (mStore == nullptr)
        return;
    // The query is built from the text, so the text goes first. The sections are stacked again at
    // the end because their heights follow the packs they list.
    mStore->SetSearchText(text);
    mStore->BuildSearchQuery();
    LayoutSections();
}

void SoundStorePage::RequestClose()
{
    EmitVoid("CloseStore");
}

void SoundStorePage::OnShowingChanged(bool showing)
{
    SmartComponent::OnShowingChanged(showing);
    // Only a real change passes, so a repeated report neither opens nor closes the store again.
    // Once the store is gone, mOpen keeps its last value.
    if (mStore == nullptr || showing == mOpen)
        return;
    mOpen = showing;
    if (!showing)
        for (PurchasablePacksFilter* section : mSections)
            if (section != nullptr)
                section->HidePlayMarks();
    StoreOpened(showing);
    LayoutSections();
}

void SoundStorePage::ShowSection(int index, bool shown)
{
    static const char* const names[] = {"ShowPromos", "ShowLatest", "ShowCollection"};
    // The index must be 0 to 2 and is not checked; the three callers pass constants. The
    // interface's actions run during the emit, so LayoutSections comes afterwards and settles the
    // section's visibility.
    EmitInt(names[index], shown ? 1 : 0);
    mSectionShown[size_t(index)] = shown;
    LayoutSections();
}

void SoundStorePage::SetCollectionTitle(const std::string& title)
{
    // Kept even when there is no label yet, because InitAfterAllGUILoaded fills the labels from
    // here.
    mSectionTitles[2] = title;
    if (mTitleLabels[2] != nullptr)
    {
        mTitleLabels[2]->SetText(title);
        mTitleLabels[2]->repaint();
    }
    mCollectionTitle(title);
    repaint();
}

void SoundStorePage::SetStoreInitializing(bool initializing)
{
    EmitInt("StoreInitializing", initializing ? 1 : 0);
}

void SoundStorePage::OpenStore()
{
    EmitVoid("OpenStore");
}

void SoundStorePage::SetPackDownloading(bool downloading)
{
    EmitInt("PackDownloading", downloading ? 1 : 0);
    if (mInfo != nullptr)
        mInfo->SetDownloading(downloading);
}

void SoundStorePage::SetPresetRows(const std::vector<StoreResultListRow>& rows)
{
    if (mPresetList != nullptr)
        mPresetList->SetRows(rows);
}

void SoundStorePage::OpenPackPage()
{
    if (mPresetList != nullptr)
        mPresetList->SetSelection({}, true);
    ShowComment({});
    // A new pack's presets are listed by name again.
    if (mPresetHeader != nullptr)
        mPresetHeader->SetSortOrder(0, 0);
    if (mInfo != nullptr && mStore != nullptr)
    {
        // Works on a copy: the state shown by the viewer is read fresh for this product, and the
        // store's own item stays unchanged.
        SoundStoreItem pack = mStore->GetCurrentPack();
        pack.state = mStore->GetPackTileState(pack.product_id);
        mInfo->SetPackInfo(pack);
    }
    for (PurchasablePacksFilter* section : mSections)
        if (section != nullptr)
            section->repaint();
    // Sent last, so the viewer, the comment and the sort order are already reset when the
    // interface reacts to it.
    EmitVoid("ShowPackPage");
}

void SoundStorePage::SetPackProgress(const std::string& pack, float fraction)
{
    // A pack can stand in more than one section, the library included, so each section is told and
    // finds the tile by name.
    for (PurchasablePacksFilter* section : mSections)
        if (section != nullptr)
            section->SetPackProgress(pack, fraction);
}

void SoundStorePage::RefreshDownloadButtons(const std::string& pack)
{
    for (PurchasablePacksFilter* section : mSections)
        if (section != nullptr)
            section->RefreshDownloadButtons(pack);
}

void SoundStorePage::SetPackActionState(const std::string& pack, int32_t tileState)
{
    for (PurchasablePacksFilter* section : mSections)
        if (section != nullptr)
            section->SetPackActionState(pack, tileState);
}

void SoundStorePage::SetInfoProgress(float fraction)
{
    if (mInfo != nullptr)
        mInfo->SetProgress(fraction);
}

void SoundStorePage::ResetInfoProgress()
{
    if (mInfo != nullptr)
        mInfo->SetProgress(0.0f);
}

void SoundStorePage::SetInfoActionButton(int32_t tileState)
{
    if (mInfo != nullptr)
        mInfo->SetActionButton(tileState);
}

void SoundStorePage::UpdateInfoCountAndPrice(int32_t packState)
{
    if (mInfo != nullptr)
        mInfo->UpdateCountAndPrice(packState);
}

void SoundStorePage::OnDownloadFailed(const std::string& pack, const std::string& message)
{
    if (mInfo != nullptr)
        mInfo->SetFailedPack(pack, message);
}

void SoundStorePage::OnResultListRowClicked(int row, int)
{
    Guarded("preset click", [&] {
        if (mStore == nullptr || mPresetList == nullptr)
            return;
        // A row that is not allowed loads nothing but still shows its comment. A row outside the
        // list, such as 5 of 5, loads nothing and clears the comment. The rows are fetched again
        // for the comment, so this reference is not used after the load.
        const auto& rows = mPresetList->GetRows();
        if (row >= 0 && row < static_cast<int>(rows.size()) && rows[size_t(row)].allowed)
            mStore->LoadPresetFromPath(rows[size_t(row)].path);
        ShowCommentOfRow(row);
    });
}

void SoundStorePage::OnResultListRowHovered(int row)
{
    Guarded("preset hover", [&] {
        // Leaving the rows goes back to the chosen preset's comment.
        if (row < 0)
            row = GetSelectedRow();
        if (row < 0)
            ShowComment({});
        else
            ShowCommentOfRow(row);
    });
}

void SoundStorePage::ShowCommentOfRow(int row)
{
    const auto* rows = mPresetList != nullptr ? &mPresetList->GetRows() : nullptr;
    const bool inside = rows != nullptr && row >= 0 && row < static_cast<int>(rows->size());
    if (!inside)
    {
        ShowComment({});
        return;
    }
    // The comments come with the list's rows.
    ShowComment((*rows)[size_t(row)].comment);
}

void SoundStorePage::ShowComment(const std::string& comment)
{
    // Remembered even when the interface has no comment label, so GetShownComment still answers.
    // An empty text hides the container.
    mShownComment = comment;
    if (mComments != nullptr)
    {
        mComments->SetText(comment);
        mComments->repaint();
    }
    if (mCommentsContainer != nullptr)
        mCommentsContainer->setVisible(!comment.empty());
}

void SoundStorePage::OnResultListHeaderSortChanged(int column, int, bool descending)
{
    Guarded("sort", [&] {
        if (mStore == nullptr)
            return;
        // The flag is turned round on the way: a descending header passes false. The order is set
        // before the list is filled again so that the new rows follow it.
        mStore->SetPresetSort(column, !descending);
        mStore->FillPackPresetList();
    });
}

void SoundStorePage::SelectPresetByName(const std::string& name)
{
    if (mPresetList == nullptr)
        return;
    const auto& rows = mPresetList->GetRows();
    // The first row with the name wins when several share it. It is then handled like a click,
    // which also loads the preset if it is allowed. Without a match the selection stays as it was.
    for (int i = 0; i < static_cast<int>(rows.size()); ++i)
        if (rows[size_t(i)].name == name)
        {
            SelectRow(i);
            OnResultListRowClicked(i, 0);
            return;
        }
}

void SoundStorePage::SelectFirstPreset()
{
    if (mPresetList == nullptr)
        return;
    // The arrow keys then walk the pack's presets.
    mPresetList->grabKeyboardFocus();
    if (mPresetList->GetRows().empty())
        return;
    SelectRow(0);
    OnResultListRowClicked(0, 0);
}

int SoundStorePage::GetSelectedRow()
{
    if (mPresetList == nullptr || mPresetList->GetSelection().empty())
        return -1;
    // Only the first selected row counts; -1 stands for no selection or no list.
    return mPresetList->GetSelection().front();
}

int SoundStorePage::GetHighlightedRow()
{
    return mPresetList != nullptr ? mPresetList->GetHighlightedRow() : -1;
}

void SoundStorePage::HighlightRow(int row)
{
    if (mPresetList == nullptr)
        return;
    // Moves the highlight without changing the selection or loading a preset.
    mPresetList->SetHighlightedRow(row);
    mPresetList->ScrollRowIntoView(row);
    // A step shows the row's comment as hovering it does.
    OnResultListRowHovered(row);
}

void SoundStorePage::SelectRow(int row)
{
    if (mPresetList == nullptr)
        return;
    // Selection and highlight are set together so that both name the same row. Loading is left to
    // the caller: the two methods above follow this with OnResultListRowClicked.
    mPresetList->SetSelection({row}, true);
    mPresetList->SetHighlightedRow(row);
}

void SoundStorePage::OnStoreDestroyed()
{
    // Cleared before the views are told, so anything that calls back into the page already finds
    // no store. The destructor then skips DetachViews as well.
    mStore = nullptr;
    for (PurchasablePacksFilter* section : mSections)
        if (section != nullptr)
            section->OnStoreDestroyed();
    if (mInfo != nullptr)
        mInfo->OnStoreDestroyed();
    repaint();
}

} // namespace Quarvin::JuceQuarvinLib::SoundStore
