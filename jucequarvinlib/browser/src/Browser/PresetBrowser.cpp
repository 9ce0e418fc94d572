/*
 * Ties the preset library's model to the controls of a browser page. UpdateAfterChildrenLoading
 * sorts the children into filter views and finds the header, buttons and result list;
 * InitAfterAllGUILoaded then attaches the model, with a timer trying again when that fails.
 * Clicks, header toggles and slots copy the model's ResultRequest, change it and hand it back, and
 * OnResultsChanged rebuilds mRows and both lists. A row has the same index here as in the model,
 * but a preset is followed by its file path once a query may have moved it. The model must still
 * exist when the destructor undoes the bindings.
 */
#include "Browser/PresetBrowser.h"

#include "Browser/ActiveFiltersComponent.h"
#include "Browser/BrowserLook.h"
#include "Browser/BrowserModelAccess.h"
#include "Browser/PresetBrowserResultList.h"
#include "Browser/PresetBrowserResultListHeader.h"
#include "Browser/SmartSearchBar.h"

#include "CException.h"
#include "CLog.h"
#include "Preset/PresetFiles.h"
#include "Preset/PresetInstruments.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"
#include "Preset/IPresetManager.h"
#include "PresetDB/ActiveFiltersModel.h"
#include "PresetDB/PresetBrowserModel.h"
#include "PresetDB/PresetFavorites.h"
#include "PresetDB/ResultSortRules.h"
#include "Widgets/Button.h"
#include "Widgets/MessagePopup.h"
#include "Widgets/TextBox.h"
#include "Playlists/PlaylistComponent.h"
#include "UIControls/Layout/ZoomableComponent.h"

#include <cmath>
#include <stdexcept>

namespace Quarvin::JuceQuarvinLib::Browser
{

namespace
{

// Draws the heart in the largest square centred in the area, with one curve from the bottom tip up
// to the notch and its mirror image back. Some control points lie outside the square, but the
// curves do not: the left one comes no nearer than about 0.14 of the size to the edge.
juce::Path HeartPath(juce::Rectangle<float> area)
{
    const float size = std::min(area.getWidth(), area.getHeight());
    const float x = area.getCentreX() - size / 2.f;
    const float y = area.getCentreY() - size / 2.f;
    juce::Path heart;
    heart.startNewSubPath(x + size * 0.5f, y + size * 0.9f);
    heart.cubicTo(x - size * 0.1f, y + size * 0.45f, x + size * 0.15f, y - size * 0.05f, x + size * 0.5f,
                  y + size * 0.25f);
    heart.cubicTo(x + size * 0.85f, y - size * 0.05f, x + size * 1.1f, y + size * 0.45f, x + size * 0.5f,
                  y + size * 0.9f);
    heart.closeSubPath();
    return heart;
}

juce::Rectangle<int> ReadBounds(xml_tools::Node* node, const xml_tools::Node* style, SShared& shared,
                                std::string_view name, juce::Rectangle<int> fallback)
{
    // Anything but exactly four numbers keeps the fallback. Negative sizes become 0 while
    // positions may be negative, so 10, 20, -5, 30 gives an empty width at 10, 20.
    const std::vector<int> values = ParseFourBounds(UIBuilderUtils::GetAttributeString(name, node, style, {}, shared));
    if (values.size() != 4)
        return fallback;
    return {values[0], values[1], std::max(0, values[2]), std::max(0, values[3])};
}

} // namespace

// The panel's ear on the list of the interface description.
class PresetBrowser::BodyListener : public PresetBrowserResultList::IListener
{
public:
    explicit BodyListener(PresetBrowser& panel) : mPanel(panel) {}
    void OnResultListRowClicked(int row, int kind) override
    {
        Guarded("PresetBrowser row", [&] { mPanel.OnBodyClicked(row, kind); });
    }
    void OnResultListDeleteRequested(std::vector<int>&) override {}
    void OnResultListSelectionChanged(std::vector<int>&) override
    {
        Guarded("PresetBrowser selection", [&] { mPanel.OnBodySelectionChanged(); });
    }
    void OnResultListRowHovered(int) override {}
    void OnFavoriteToggled(int row, SBrowserRow& shown) override
    {
        Guarded("PresetBrowser favourite", [&] {
            // The row number comes from the list, so it is checked against the model's rows before
            // it indexes them.
            if (mPanel.mModel == nullptr || row < 0 || row >= static_cast<int>(mPanel.mModel->GetRows().size()))
                return;
            // The query may run again and replace the shown rows: keep the value, not the row.
            const bool liked = shown.mFavorite;
            // Read before the favourite changes, because a new query can give this preset another
            // index.
            const bool current = mPanel.mModel->GetCurrentIndex() == row;
            const std::string path = mPanel.mModel->GetRows()[static_cast<size_t>(row)].mFilePath;
            SetPresetFavorite(*mPanel.mModel, row, liked, mPanel.mPresetManager);
            mPanel.MarkRowFavorite(path, liked);
            if (current && mPanel.mPresetManager != nullptr)
            {
                // The preset manager holds its own copy of the loaded preset, so that copy is
                // changed and announced too when the row is the current one.
                mPanel.mPresetManager->SetCurrentPresetFavorite(liked);
                mPanel.mPresetManager->PostNotification(IPresetManager::kCurrentPresetChanged);
            }
        });
    }

private:
    PresetBrowser& mPanel;
};

// The panel's ear on the column header: toggles and sorting become the query's.
class PresetBrowser::HeaderListener : public PresetBrowserResultListHeader::IListener
{
public:
    explicit HeaderListener(PresetBrowser& panel) : mPanel(panel) {}
    void OnResultListHeaderChoiceChanged(int column, int choice, bool refresh) override
    {
        Guarded("PresetBrowser header choice", [&] {
            // Index 2 is the third column, whose choice decides whether designers or banks are
            // shown; the other columns' choices change nothing here.
            if (column != 2)
                return;
            // Stored before the model is checked, so a choice made while no model is bound still
            // comes back in RestoreHeader.
            StorePreference(kColumn2Preference, static_cast<float>(choice));
            if (mPanel.mModel == nullptr)
                return;
            ResultRequest request = mPanel.mModel->GetRequest();
            ApplyColumn2Content(request, choice);
            Apply(request, refresh);
        });
    }
    void OnResultListHeaderSortChanged(int column, int choice, bool order) override
    {
        Guarded("PresetBrowser header sort", [&] {
            if (mPanel.mModel == nullptr)
                return;
            ResultRequest request = mPanel.mModel->GetRequest();
            ApplyColumnSort(request, column, choice, order);
            // A sort of the user's own ends the featured order.
            if (request.mFeaturedFirst && mPanel.mHeader != nullptr)
            {
                // The button, the request and the stored preference are switched off together. If
                // the preference stayed on, RestoreHeader would bring the featured order back the
                // next time.
                if (Button* featured = mPanel.mHeader->GetFeaturedButton())
                    featured->SetToggleState(false);
                request.mFeaturedFirst = false;
                StorePreference(kFeaturedPreference, 0.f);
            }
            Apply(request, true);
        });
    }
    // The header's heart: liked presets first. The list runs again also when
    // the header restores the toggle, so the order shows at once.
    void OnFavoritesOnlyToggled(bool on, bool /*byUser*/) override
    {
        Guarded("PresetBrowser favourites", [&] {
            if (mPanel.mModel != nullptr)
            {
                ResultRequest request = mPanel.mModel->GetRequest();
                request.mFavoritesFirst = on;
                Apply(request, true);
                if (on)
                    mPanel.ScrollListToTop();
            }
            StorePreference(kFavoritesPreference, on ? 1.f : 0.f);
        });
    }
    void OnFeaturedToggled(bool on, bool /*byUser*/) override
    {
        Guarded("PresetBrowser featured", [&] {
            if (mPanel.mModel != nullptr)
            {
                ResultRequest request = mPanel.mModel->GetRequest();
                // Switching on goes through ApplyFeaturedOrder, while switching off clears just
                // the flag and leaves the request's other sort fields alone.
                if (on)
                    ApplyFeaturedOrder(request);
                else
                    request.mFeaturedFirst = false;
                Apply(request, true);
                if (on)
                    mPanel.ScrollListToTop();
            }
            StorePreference(kFeaturedPreference, on ? 1.f : 0.f);
        });
    }

private:
    void StorePreference(const char* key, float value)
    {
        if (mPanel.mPresetManager != nullptr)
            mPanel.mPresetManager->SetPreferenceValue(key, false, value);
    }
    // Without refresh the query keeps its rows until it runs next; the list is redrawn.
    void Apply(const ResultRequest& request, bool refresh)
    {
        // The callers have checked the model, which the quiet branch uses without a test of its
        // own. The rows are rebuilt in both cases, because the third column's text depends on the
        // header's choice.
        if (refresh)
            mPanel.ApplyRequest(request);
        else
            mPanel.mModel->SetRequestQuietly(request);
        mPanel.RefreshResultList(true);
    }

private:
    PresetBrowser& mPanel;
};

// Type "Bass" with subtype "Sub" reads "Bass > Sub" when the list is sorted by type and "Sub"
// otherwise. An empty subtype falls back to "Bass", and the subtype "Other" becomes "Other Bass",
// since the word alone would not tell which type is meant.
std::string MakeTypeLabel(const PresetResultRow& row, int primarySort)
{
    const std::string& type = row.mId.mType;
    const std::string& subtype = row.mId.mSubtype;
    if (primarySort == static_cast<int>(SortKind::kTypeSubtype))
        return type + " > " + subtype;
    std::string label = subtype.empty() ? type : subtype;
    if (subtype == "Other")
        label = "Other " + type;
    return label;
}

// One result gives "1 preset"; twelve results with three selected give "12 presets ( 3 selected
// )". A single selected row is not mentioned.
std::string ResultCountText(size_t selectedCount, size_t resultCount)
{
    std::string text = std::to_string(resultCount) + " preset";
    if (resultCount >= 2)
        text += "s";
    if (selectedCount >= 2)
        text += " ( " + std::to_string(selectedCount) + " selected )";
    return text;
}

// Hears the panel and its parents show or hide, and its parents change.
class PresetBrowser::ShowWatcher : private juce::ComponentListener
{
public:
    explicit ShowWatcher(PresetBrowser& owner) : mOwner(owner) { Watch(); }
    ~ShowWatcher() override { Stop(); }
    ShowWatcher(const ShowWatcher&) = delete;
    ShowWatcher& operator=(const ShowWatcher&) = delete;

    // A watched parent may be deleted before the panel, so the components are kept as SafePointers
    // and the ones that are gone are skipped. Calling this twice is harmless because the list is
    // emptied.
    void Stop()
    {
        for (const auto& component : mWatched)
            if (component != nullptr)
                component->removeComponentListener(this);
        mWatched.clear();
    }

private:
    // Listens to the panel and its whole chain of parents, since hiding any one of them hides the
    // panel.
    void Watch()
    {
        for (juce::Component* component = &mOwner; component != nullptr; component = component->getParentComponent())
        {
            component->addComponentListener(this);
            mWatched.emplace_back(component);
        }
    }
    void componentVisibilityChanged(juce::Component&) override { mOwner.ReleaseViewFillsIfShown(); }
    void componentParentHierarchyChanged(juce::Component&) override
    {
        // The old chain is dropped before the new one is walked, otherwise former parents would go
        // on reporting. The release comes last because it may call Stop, after which nothing
        // should be watched.
        Stop();
        Watch();
        mOwner.ReleaseViewFillsIfShown();
    }

    PresetBrowser& mOwner;
    std::vector<juce::Component::SafePointer<juce::Component>> mWatched;
};

// Makes the built-in search field, list, liked toggle and count label. FindOwnChildren later hides
// the search field when the description brings one of its own, and hides the list in favour of the
// described one. The panel is the list box's model, so getNumRows and paintListBoxItem may be
// called from here on.
PresetBrowser::PresetBrowser(const std::string& name, IPresetManager* presetManager)
    : SmartComponent(name), mPresetManager(presetManager)
{
    mSearch = std::make_unique<juce::TextEditor>(name + " searchbar");
    mSearch->setTextToShowWhenEmpty("Search presets", mDimTextColour);
    mSearch->onTextChange = [this] {
        Guarded("PresetBrowser search", [this] { SetSearchText(mSearch->getText().toStdString()); });
    };
    addAndMakeVisible(mSearch.get());
    mList = std::make_unique<juce::ListBox>(name + " PRL Body", this);
    mList->setRowHeight(mRowHeight);
    addAndMakeVisible(mList.get());
    mLiked = std::make_unique<juce::ToggleButton>("Liked");
    mLiked->onClick = [this] { Guarded("PresetBrowser liked", [this] { SetLikedOnly(mLiked->getToggleState()); }); };
    addAndMakeVisible(mLiked.get());
    mCount = std::make_unique<juce::Label>(name + " count", "");
    addAndMakeVisible(mCount.get());
    // The browser's place is the interface's, not the user's.
    SetShouldSaveBounds(false);
}

// Detaches the panel from whatever keeps a pointer to it or to its parts: the watcher, the
// buttons, the header, the result list, the filters and the model. The children themselves may
// still be alive at this point, so listeners are removed one by one.
PresetBrowser::~PresetBrowser()
{
    // The watcher goes first, so that no change of visibility calls back into a panel that is
    // being taken apart.
    mShowWatcher.reset();
    stopTimer();
    DisconnectAllIncoming();
    for (DeclarativeUI::SmartComponent* button : {mFilterButton, mSortButton, mClearSearchButton, mMessageButton})
        if (button != nullptr)
            button->RemoveListener(this);
    if (mResultList != nullptr && mBodyListener)
    {
        mResultList->RemoveListener(mBodyListener.get());
        mResultList->SetModel(nullptr);
    }
    if (mHeader != nullptr && mHeaderListener)
        mHeader->RemoveListener(mHeaderListener.get());
    // The view points at mActiveFilters, which this panel owns and is about to destroy.
    if (mActiveFiltersView != nullptr)
        mActiveFiltersView->SetModel(nullptr);
    for (SmartFilledComponent* view : mFilterViews)
        view->Unbind();
    if (mModel != nullptr)
    {
        // Undoes BindViews case by case: a home view is taken out of its filter, a characteristics
        // group clears that filter's views, and the remaining views are unbound themselves.
        for (const NamedView& named : mNamedViews)
        {
            SmartFilledController& filter =
                named.mUserBanks ? mModel->GetUserPacksFilter() : mModel->GetFilter(named.mKind);
            if (named.mHome)
                filter.SetHomeView(nullptr);
            else if (!named.mGroup.empty())
                filter.ClearViews();
            else
                named.mView->Unbind();
        }
        // Gives the model free for another panel, whose bind timer may be waiting for it. A panel
        // that was refused the model must not clear the entry of the one that has it.
        if (mModel->GetBrowserPanel() == this)
            mModel->SetBrowserPanel(nullptr);
    }
    // The list box holds this panel as its model and must not ask it for rows any more.
    mList->setModel(nullptr);
}

// Needs the browser model to exist already and throws if it does not. Colours and bounds start
// from the defaults set in the class, and attributes of the element or its style replace them one
// at a time.
DeclarativeUI::SmartComponent* PresetBrowser::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    IPresetManager* manager = FindPresetManager(shared);
    if (FindBrowserModel(manager) == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    auto panel = std::make_unique<PresetBrowser>(name, manager);
    const xml_tools::Node* style = UIBuilderUtils::GetPredefinedStyle(node, shared);
    panel->mListBounds = ReadBounds(node, style, shared, "list-bounds", panel->mListBounds);
    panel->mSearchBounds = ReadBounds(node, style, shared, "search-bounds", panel->mSearchBounds);
    panel->mCountBounds = ReadBounds(node, style, shared, "count-bounds", panel->mCountBounds);
    panel->mLikedBounds = ReadBounds(node, style, shared, "liked-bounds", panel->mLikedBounds);
    const double rowHeight = UIBuilderUtils::GetAttributeDouble("row-h", node, style, 24.0, shared.numericConstants);
    // A height of 5 becomes 8, 300 becomes 200, and a value that is not finite falls back to 24.
    panel->mRowHeight = std::isfinite(rowHeight) ? std::clamp(static_cast<int>(rowHeight), 8, 200) : 24;
    const SStyleContext context = StyleAttributes::StyleContextOf(shared);
    const auto colour = [&](const char* attribute, juce::Colour fallback) {
        return AColour::GetOptionalColourAttribute(attribute, node, style, fallback, context);
    };
    panel->mTextColour = colour("text-color", panel->mTextColour);
    panel->mTextActiveColour = colour("text-color-active", panel->mTextActiveColour);
    panel->mRowActiveColour = colour("row-active-color", panel->mRowActiveColour);
    panel->mListBackground = colour("list-bg-color", panel->mListBackground);
    panel->mHeartColour = colour("heart-color", panel->mHeartColour);
    panel->mDimTextColour = colour("dim-text-color", panel->mDimTextColour);
    // The constructor gave the list box the default height, so the one just read has to be passed
    // on.
    panel->mList->setRowHeight(panel->mRowHeight);
    return panel.release();
}

// ---- binding

std::optional<FilterKind> PresetBrowser::KindFromViewName(const std::string& name, std::string& kindName, bool& home)
{
    // Both outputs are reset first, so a caller that gets no kind does not see values left from an
    // earlier name.
    kindName.clear();
    home = false;
    const std::string suffix = " Filter";
    if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return std::nullopt;
    // "Grid Types Filter" loses its ending and then its prefix, and "Types" gives kTypes. "List
    // Characteristics Mood Filter" gives kCharacteristics with the kind name "Mood".
    std::string body = name.substr(0, name.size() - suffix.size());
    for (const char* prefix : {"List ", "Grid ", "Home "})
        if (body.rfind(prefix, 0) == 0)
        {
            // Home views have a slightly different set: "Instruments" counts only there, while
            // "Subtypes" and "Characteristics" count only in lists and grids.
            home = std::string(prefix) == "Home ";
            body = body.substr(std::string(prefix).size());
            if (body == "Packs" || body == "Banks")
                return FilterKind::kPacks;
            if (body == "Types")
                return FilterKind::kTypes;
            if (body == "Subtypes" && !home)
                return FilterKind::kSubtypes;
            if (body == "Designers")
                return FilterKind::kDesigners;
            if (body == "Instruments" && home)
                return FilterKind::kVariations;
            if (body.rfind("Characteristics ", 0) == 0 && !home)
            {
                kindName = body.substr(std::string("Characteristics ").size());
                return FilterKind::kCharacteristics;
            }
            // The prefix matched but the rest is unknown, and no other prefix could match the same
            // name.
            return std::nullopt;
        }
    return std::nullopt;
}

// Walks the whole tree below the panel and sorts the filter views. A view that already states its
// kind goes to mFilterViews; one without a kind is recognised by its name and goes to mNamedViews.
// BindViews treats the two groups differently, so a view must not land in both.
void PresetBrowser::UpdateAfterChildrenLoading()
{
    mFilterViews.clear();
    mNamedViews.clear();
    mPlaylistView = nullptr;
    // An explicit stack takes the place of recursion; the order in which branches are visited does
    // not matter to the sorting.
    std::vector<juce::Component*> pending{this};
    while (!pending.empty())
    {
        juce::Component* at = pending.back();
        pending.pop_back();
        for (juce::Component* child : at->getChildren())
        {
            if (auto* view = dynamic_cast<SmartFilledComponent*>(child); view != nullptr && view->GetFilterKind())
                mFilterViews.push_back(view);
            else if (view != nullptr && view->getName() == kMyBanksFilterName)
                mNamedViews.push_back({view, FilterKind::kPacks, {}, false, true});
            else if (view != nullptr)
            {
                std::string group;
                bool home = false;
                if (const auto kind = KindFromViewName(view->getName().toStdString(), group, home))
                    mNamedViews.push_back({view, *kind, group, home});
            }
            else if (auto* playlists = dynamic_cast<Playlists::PlaylistComponent*>(child);
                     playlists != nullptr && playlists->getName() == kPlaylistsFilterName)
                mPlaylistView = playlists;
            else if (auto* active = dynamic_cast<ActiveFiltersComponent*>(child))
            {
                if (active->getName() == kActiveFiltersName)
                    mActiveFiltersView = active;
            }
            // Matched components are searched as well, so a view nested inside another one is
            // still found.
            pending.push_back(child);
        }
    }
    FindOwnChildren();
}

// Finds the panel's named controls and listens to them. It may run again after the children were
// rebuilt, so listeners come off the old controls before the pointers are replaced and go onto the
// new ones afterwards.
void PresetBrowser::FindOwnChildren()
{
    for (DeclarativeUI::SmartComponent* button : {mFilterButton, mSortButton, mClearSearchButton, mMessageButton})
        if (button != nullptr)
            button->RemoveListener(this);
    mFilterButton = FindChild("filter_button", true);
    mSortButton = FindChild("sort_button", true);
    mClearSearchButton = dynamic_cast<Button*>(FindChild("clear_searchbar_button", true));
    mMessageButton = dynamic_cast<Button*>(FindChild("PRL Message", true));
    for (DeclarativeUI::SmartComponent* button : {mFilterButton, mSortButton, mClearSearchButton, mMessageButton})
        if (button != nullptr)
            button->AddListener(this);
    if (mResultList != nullptr && mBodyListener)
        mResultList->RemoveListener(mBodyListener.get());
    if (mHeader != nullptr && mHeaderListener)
        mHeader->RemoveListener(mHeaderListener.get());
    mHeader = dynamic_cast<PresetBrowserResultListHeader*>(FindChild("PRL Header", true));
    if (mHeader != nullptr)
    {
        // The listener object is made once and reused, which lets the removal above find the same
        // pointer again.
        if (!mHeaderListener)
            mHeaderListener = std::make_unique<HeaderListener>(*this);
        // Added before RestoreHeader, because the restored toggles are announced to this listener.
        mHeader->AddListener(mHeaderListener.get());
        RestoreHeader();
    }
    mSearchBar = dynamic_cast<TextBox*>(FindChild("searchbar", true));
    // A search field of the description stands in for the built-in one.
    mSearch->setVisible(mSearchBar == nullptr);
    mResultList = dynamic_cast<PresetBrowserResultList*>(FindChild("PRL Body", true));
    if (mResultList == nullptr)
        throw std::runtime_error("Failed to load mandatory component PRL Body");
    if (!mBodyListener)
        mBodyListener = std::make_unique<BodyListener>(*this);
    mResultList->AddListener(mBodyListener.get());
    // A model bound before the controls were found again has to be handed to the new list here;
    // otherwise SetModel does it.
    if (mModel != nullptr)
        mResultList->SetModel(mModel);
    // The result list of the description is mandatory, so the built-in list stays hidden from here
    // on. It is still filled and selected alongside the other.
    mList->setVisible(false);
}

// The last step of the setup, run when the rest of the interface can be searched. It finds the
// message popup, loads the instrument's picture if there is a place for it, and tries to bind the
// model.
void PresetBrowser::InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root)
{
    if (root != nullptr)
    {
        mMessagePopup = dynamic_cast<MessagePopup*>(root->FindChild("MessagePopup", true));
        if (mMessagePopup == nullptr)
            throw CException("Mandatory component MessagePopup not found  in PresetBrowser", __FILE__, __LINE__);
        // The instrument's picture where the interface has a place for it.
        if (DeclarativeUI::SmartComponent* shot = root->FindChild("Info Beauty Shot", true))
            shot->LoadImage("bg-image",
                            std::string("__SHARED__/images/qk8_images/bmp/__SIZE__/instruments/") + "Solvane" + ".png",
                            true);
    }
    if (mModel == nullptr)
    {
        Guarded("PresetBrowser bind", [this] { SetModel(FindBrowserModel(mPresetManager)); });
        // Binding fails while there is no model or while another panel holds it, so the timer asks
        // again until it works.
        if (mModel == nullptr && mPresetManager != nullptr)
            startTimer(kBindRetryMs);
    }
    if (mPresetManager != nullptr)
        mPresetManager->SetBrowserParameter(1.f);
    // Set even when no model is bound yet: the call below then does nothing, and timerCallback
    // repeats it after binding.
    mFilterFlagsPending = true;
    ApplyInitialFilterFlags();
}

void PresetBrowser::ApplyInitialFilterFlags()
{
    // Once the whole interface exists no filter panel is open: only the
    // views on screen mark their dead ends until a panel opens.
    if (!mFilterFlagsPending || mModel == nullptr)
        return;
    // Cleared first, so the flags are set once per setup however often this is called.
    mFilterFlagsPending = false;
    mModel->RefreshFilterViews();
    // kSubtypes is not in this list, so its matching setting is left as it is.
    for (const FilterKind kind : {FilterKind::kPacks, FilterKind::kTypes, FilterKind::kCharacteristics,
                                  FilterKind::kVariations, FilterKind::kDesigners})
        mModel->GetFilter(kind).SetMatchingEnabled(false);
}

void PresetBrowser::timerCallback()
{
    Guarded("PresetBrowser bind", [this] {
        if (mModel == nullptr)
            SetModel(FindBrowserModel(mPresetManager));
        // Also true when the model was bound by some other call since the last tick, so the timer
        // stops in that case too.
        if (mModel != nullptr)
        {
            stopTimer();
            ApplyInitialFilterFlags();
        }
    });
}

// Both groups of views together, so that holding and releasing the fills reach the same ones.
std::vector<SmartFilledComponent*> PresetBrowser::BoundViews() const
{
    std::vector<SmartFilledComponent*> views = mFilterViews;
    for (const NamedView& named : mNamedViews)
        views.push_back(named.mView);
    return views;
}

// Runs before BindViews, so the fills that binding causes are held back while the panel cannot be
// seen. It takes effect once: the watcher stays allocated after the release, and its presence
// makes later calls return.
void PresetBrowser::HoldViewFillsWhileHidden()
{
    if (mShowWatcher != nullptr || !IsHiddenInParents())
        return;
    for (SmartFilledComponent* view : BoundViews())
        view->HoldFills();
    mShowWatcher = std::make_unique<ShowWatcher>(*this);
}

// Lets the held fills go as soon as the panel and its parents are visible; until then each
// notification ends here without effect.
void PresetBrowser::ReleaseViewFillsIfShown()
{
    // Told by a parent's show or move: nothing thrown goes back to it.
    if (mShowWatcher == nullptr || IsHiddenInParents())
        return;
    // Stopped but not destroyed, because this is usually called from one of the watcher's own
    // callbacks and freeing it would pull the object out from under the running code.
    mShowWatcher->Stop();
    Guarded("PresetBrowser shown", [this] {
        for (SmartFilledComponent* view : BoundViews())
            view->ReleaseFills();
    });
}

// Looks at the visible flag of the panel and its parents, but not at that of the topmost
// component, where the loop ends. A window that has not been opened yet therefore does not count
// as hidden, and neither does a panel without a parent.
bool PresetBrowser::IsHiddenInParents() const
{
    for (const juce::Component* component = this; component->getParentComponent() != nullptr;
         component = component->getParentComponent())
        if (!component->isVisible())
            return true;
    return false;
}

// Home views are not counted among the named ones, so a page that has just "Home Types Filter"
// still lacks its types filter.
bool PresetBrowser::HasViewOf(FilterKind kind) const
{
    for (const SmartFilledComponent* view : mFilterViews)
        if (view->GetFilterKind() == kind)
            return true;
    for (const NamedView& named : mNamedViews)
        if (named.mKind == kind && !named.mHome)
            return true;
    return false;
}

void PresetBrowser::CheckRequiredViews() const
{
    // The banks and the types are the browser's two mandatory filters.
    const auto missing = [](const char* list, const char* grid) {
        return CException(std::string("SmartFilledComponent named \"") + list + "\" or \"" + grid + "\" not found",
                          __FILE__, __LINE__);
    };
    if (!HasViewOf(FilterKind::kPacks))
        throw missing("List Packs Filter", "Grid Packs Filter");
    if (!HasViewOf(FilterKind::kTypes))
        throw missing("List Types Filter", "Grid Types Filter");
}

// Binds the model once. Null and the model already bound are ignored, so this cannot be used to
// unbind; the destructor does that.
void PresetBrowser::SetModel(PresetBrowserModel* model)
{
    if (model == nullptr || model == mModel)
        return;
    // The panel that bound the model first keeps it (and its result list)
    // until it goes.
    if (model->GetBrowserPanel() != nullptr && model->GetBrowserPanel() != this)
    {
        // The bind timer asks again until that panel goes.
        CLog::Log("gui", CLog::kDebug, "the preset browser is already shown by another panel: ", getName().toStdString());
        return;
    }
    // Panel and model know each other before the views are bound, because binding can already lead
    // to calls back into this panel.
    mModel = model;
    mModel->SetBrowserPanel(this);
    if (mResultList != nullptr)
        mResultList->SetModel(mModel);
    CheckRequiredViews();
    // The order matters: hold the fills, bind the views, build the rows, then bring the query in
    // line with the header's toggles, which may have been restored before there was a model.
    HoldViewFillsWhileHidden();
    BindViews();
    RefreshResultList(true);
    ApplyHeaderToggles();
}

namespace
{
// Searches depth first and returns the first match below the parent; the parent itself is not
// compared. Null when there is none.
juce::Component* FindDescendantNamed(juce::Component& parent, const juce::String& name)
{
    for (juce::Component* child : parent.getChildren())
    {
        if (child->getName() == name)
            return child;
        if (juce::Component* found = FindDescendantNamed(*child, name))
            return found;
    }
    return nullptr;
}

// A column's title goes with its view ("Types Filter": "Types Title").
// The column's parts named after its view: "Instruments Filter" has "Instruments Title",
// "Instruments Previous" and "Instruments Next".
juce::Component* FindColumnPart(juce::Component& root, const juce::Component& view, const char* part)
{
    // Just the last word is exchanged, so "List Types Filter" leads to "List Types Title". A name
    // without a space has no such parts.
    const juce::String name = view.getName();
    if (!name.containsChar(' '))
        return nullptr;
    return FindDescendantNamed(root, name.upToLastOccurrenceOf(" ", true, false) + part);
}
} // namespace

// Connects the filter views to the model's filters in one of four ways: views that state their
// kind bind directly, home views are handed to the filter, characteristics groups are added under
// their kind name, and the remaining named views get their kind first and are then bound.
void PresetBrowser::BindViews()
{
    for (SmartFilledComponent* view : mFilterViews)
    {
        view->EnableLayout();
        view->Bind(mModel->GetFilter(*view->GetFilterKind()), mModel);
        // Only an instrument whose variations are listed apart shows them, and
        // the column's title and page arrows go with its view.
        if (view->GetFilterKind() == FilterKind::kVariations)
        {
            const bool shown = mModel->GetFilter(FilterKind::kVariations).IsEnabled();
            view->setVisible(shown);
            for (const char* part : {"Title", "Previous", "Next"})
                if (juce::Component* component = FindColumnPart(*this, *view, part))
                    component->setVisible(shown);
        }
    }
    for (const NamedView& named : mNamedViews)
    {
        named.mView->EnableLayout();
        // The user's own banks have a filter apart from the one that mKind would select.
        SmartFilledController& filter =
            named.mUserBanks ? mModel->GetUserPacksFilter() : mModel->GetFilter(named.mKind);
        if (named.mHome)
        {
            filter.SetHomeView(named.mView);
            // The filter knows what its home view lists (the banks view: store packs only).
            filter.UpdateViews();
        }
        else if (named.mKind == FilterKind::kCharacteristics && !named.mGroup.empty())
        {
            named.mView->SetFilterKind(named.mKind);
            // The cast relies on the model keeping a FilterCharacteristicsController under
            // kCharacteristics, which the condition above has tested for.
            static_cast<FilterCharacteristicsController&>(filter).AddKindView(named.mGroup, named.mView);
            filter.UpdateViews();
        }
        else
        {
            named.mView->SetFilterKind(named.mKind);
            named.mView->Bind(filter, mModel);
        }
    }
    // Made before the view is given a pointer to it. The panel keeps the ownership, and the view
    // may be missing altogether.
    mActiveFilters = std::make_unique<ActiveFiltersModel>(*mModel);
    if (mActiveFiltersView != nullptr)
    {
        mActiveFiltersView->EnableLayout();
        mActiveFiltersView->SetModel(mActiveFilters.get());
    }
    mActiveFilters->Rebuild();
    // Views now show which names still lead somewhere.
    mModel->UpdateSmartFilledMatchingNames();
    UpdateCounts();
}

// ---- the list

void PresetBrowser::RefreshResultList(bool selectCurrent)
{
    // Rebuilds the rows from the model in the model's order, one for one, which is why a row
    // number can be passed straight to the model. The same rows then go to the built-in list and
    // to the described one.
    mRows.clear();
    if (mModel != nullptr)
    {
        const auto& rows = mModel->GetRows();
        mRows.reserve(rows.size());
        const int sort = mModel->GetRequest().mSortKind;
        // The header's third column chooses designer (0) or bank (1); without one the designer shows.
        const bool designerColumn =
            mHeader == nullptr || mHeader->GetColumns().size() < 3 || mHeader->GetColumnChoice(2) != 1;
        for (const PresetResultRow& row : rows)
        {
            const PresetDataId& id = row.mId;
            mRows.push_back({id.mName, MakeTypeLabel(row, sort), designerColumn ? id.mSoundDesigner : id.mPackName,
                             id.mIsFavorite, row.mFeatured, row.mFilePath, IPresetManager::IsTwoPartHostMulti(id)});
        }
    }
    mList->updateContent();
    mList->repaint();
    if (mResultList != nullptr)
    {
        std::vector<SBrowserRow> shown;
        shown.reserve(mRows.size());
        for (const BrowserRow& row : mRows)
            shown.push_back({row.mName, row.mTypeLabel, row.mThirdColumn, row.mTwoPart, row.mFavorite, true, row.mFeatured});
        // The result list takes over the rows, so a later change of one row has to be passed on
        // separately, as MarkRowFavorite does.
        mResultList->SetRows(std::move(shown));
    }
    // Replacing the rows may have dropped or shifted the selection, so it is put back on the
    // loaded preset before the count is written.
    if (selectCurrent)
        SelectCurrentPresetInList();
    UpdateCount();
}

// Moves the selection to the loaded preset and tells listeners that the shown preset may have
// changed. An index of -1, for a preset outside the list, clears the selection. Throws without a
// model, so callers either check first or run guarded.
void PresetBrowser::SelectCurrentPresetInList()
{
    if (mModel == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    const int current = mModel->GetCurrentIndex();
    SetSelectedIndex(current);
    if (current >= 0)
        mList->scrollToEnsureRowIsOnscreen(current);
    if (mNewPresetToDisplay)
        (*mNewPresetToDisplay)("", 0);
}

// Selects a row in both lists, or clears both when the index is out of range. mSelecting is set
// meanwhile so that the lists' own notifications are not taken for a choice of the user.
void PresetBrowser::SetSelectedIndex(int index)
{
    mSelecting = true;
    const bool valid = index >= 0 && index < static_cast<int>(mRows.size());
    // The first true stops the list box from scrolling to the row; SelectCurrentPresetInList
    // scrolls by itself when it wants to.
    if (valid)
        mList->selectRow(index, true, true);
    else
        mList->deselectAllRows();
    if (mResultList != nullptr)
    {
        if (valid)
            mResultList->SetSelection({index}, true);
        else
            mResultList->ClearSelection();
    }
    mSelecting = false;
    // Needed here because OnBodySelectionChanged, which normally updates the count, was held off
    // above.
    UpdateCount();
}

// The described list is asked first. With several rows selected the first of them is returned, and
// -1 means none.
int PresetBrowser::GetSelectedIndex() const
{
    if (mResultList != nullptr)
        return mResultList->GetSelection().empty() ? -1 : mResultList->GetSelection().front();
    return mList->getSelectedRow();
}

void PresetBrowser::UpdateCount()
{
    // The selection is counted in the described list if there is one, otherwise in the built-in
    // list, matching GetSelectedIndex.
    const int selected =
        mResultList != nullptr ? static_cast<int>(mResultList->GetSelection().size()) : mList->getNumSelectedRows();
    mCountText = ResultCountText(static_cast<size_t>(std::max(0, selected)), mRows.size());
    if (mHeader != nullptr)
        mHeader->SetResultCount(mCountText, mRows.size());
    mCount->setText(juce::String::fromUTF8(mCountText.c_str()), juce::dontSendNotification);
}

void PresetBrowser::UpdateCounts()
{
    for (SmartFilledComponent* view : mFilterViews)
        view->RefreshCountBadges();
}

// Liked-only or liked-first lists run again and move rows: the preset is found
// by its file, never by the index it had before the click. Both lists show it.
void PresetBrowser::MarkRowFavorite(const std::string& path, bool liked)
{
    // Goes on after a match, so every row showing that file changes. A path that the new query
    // left out changes nothing.
    for (size_t i = 0; i < mRows.size(); ++i)
    {
        if (mRows[i].mFilePath != path)
            continue;
        mRows[i].mFavorite = liked;
        if (mResultList != nullptr)
            mResultList->SetRowFavorite(static_cast<int>(i), liked);
    }
    mList->repaint();
}

// A click on the heart switches the favourite and leaves the loaded preset alone; a click
// elsewhere loads the row. A number outside the rows is ignored, which also covers calls on an
// empty list.
void PresetBrowser::OnRowClicked(int row, bool onHeart)
{
    if (mModel == nullptr || row < 0 || row >= static_cast<int>(mRows.size()))
        return;
    if (onHeart)
    {
        // These three values are taken before SetPresetFavorite, because the query it may start
        // rebuilds mRows and the row number could then mean another preset.
        const bool liked = !mRows[static_cast<size_t>(row)].mFavorite;
        const bool current = mModel->GetCurrentIndex() == row;
        const std::string path = mRows[static_cast<size_t>(row)].mFilePath;
        SetPresetFavorite(*mModel, row, liked, mPresetManager);
        MarkRowFavorite(path, liked);
        if (current && mPresetManager != nullptr)
        {
            mPresetManager->SetCurrentPresetFavorite(liked);
            mPresetManager->PostNotification(IPresetManager::kCurrentPresetChanged);
        }
        return;
    }
    // Copied, since loading may rebuild mRows and a reference into it would dangle.
    const std::string path = mRows[static_cast<size_t>(row)].mFilePath;
    // The model's selection moves only after a successful load, and by path because the rows may
    // have changed meanwhile.
    if (mModel->LoadPresetFromIndex(row) == PresetLoadResult::kLoaded)
        mModel->SelectPresetByPath(path);
    if (mPresetManager != nullptr)
        mPresetManager->AddPresetEvent("Preset", "Clicked",
                                       PresetDataIdToKeyValueMap(mPresetManager->GetState().mPresetData.mId, false), 1);
    // Runs after a failed load too, so the highlight returns from the clicked row to the preset
    // that is really loaded.
    SelectCurrentPresetInList();
}

void PresetBrowser::SetLikedOnly(bool liked)
{
    if (mModel == nullptr)
        return;
    // The request is copied, one field is changed and the whole is handed back, so sorting and
    // other modes are kept.
    ResultRequest request = mModel->GetRequest();
    request.mFavoritesOnly = liked;
    mModel->SetRequest(request);
    mModel->RefreshResults();
}

void PresetBrowser::ClearAllFilters()
{
    if (mModel == nullptr)
        return;
    if (mActiveFilters)
        mActiveFilters->RemoveAll();
}

void PresetBrowser::ResetFilters(bool alsoSecondPacks)
{
    if (mModel != nullptr)
        mModel->ResetFilters(alsoSecondPacks);
}

void PresetBrowser::OnFiltersReset()
{
    // The fields are emptied without notification. A normal change would start another search,
    // although the reset has already run the query.
    mSearch->setText({}, juce::dontSendNotification);
    if (mSearchBar != nullptr)
    {
        mSearchBar->SetText(std::string());
        mSearchBar->GetEditor().setText({}, false);
        // The emptied field starts no search of its own: the reset ran it.
        if (auto* searchBar = dynamic_cast<SmartSearchBar*>(mSearchBar))
        {
            // A search already scheduled by earlier typing would otherwise still run after the
            // reset.
            searchBar->stopTimer();
            // The silent change does not tell the interface that the field is empty, so its
            // "IsEmpty" signal is sent by hand with 1. The stored type is checked before the any
            // is read, and a bar without that signal is skipped.
            DeclarativeUI::SSignalSlotEntry entry;
            if (searchBar->GetSignal("IsEmpty", entry) && entry.type == DeclarativeUI::e_void_int)
                if (auto* const* isEmpty = boost::any_cast<boost::signals2::signal<void(int)>*>(&entry.value))
                    (**isEmpty)(1);
        }
    }
    if (mActiveFilters)
        mActiveFilters->Rebuild();
    EmitInt(mShowHideBanksPanel, 0);
}

// Gives a library node the button that stands for it, or null when the name is unknown or the page
// has no such button. The wrapper belongs to mNodeViews, so callers must not delete it or keep it
// past the next lookup.
IBrowseNodeView* PresetBrowser::GetBrowseNodeView(const std::string& nodeName)
{
    static const std::map<std::string, std::string> kButtons = {
        {"Instruments", "Variations Filter Button"},   {"Types", "Types Filter Button"},
        {"Recently Played", "Recently Played Sounds Button"}, {"Liked Sounds", "Liked Sounds Button"},
        {"My Presets", "My Presets Button"},           {"My Banks", "My Banks Button"},
    };
    const auto name = kButtons.find(nodeName);
    if (name == kButtons.end())
        return nullptr;
    auto* button = dynamic_cast<Button*>(FindChild(name->second, true));
    if (button == nullptr)
    {
        // The button is gone, so its old wrapper must not be left pointing at it.
        mNodeViews.erase(name->second);
        return nullptr;
    }
    auto& view = mNodeViews[name->second];
    // After the page was rebuilt the name can lead to a new button, in which case the wrapper is
    // made afresh.
    if (!view || !view->Wraps(*button))
        view = std::make_unique<BrowseNodeButton>(*button);
    return view.get();
}

void PresetBrowser::OnLibraryModeChanged(int left, int entered)
{
    // As the mode slots do: recently played keeps the order of playing and
    // needs no filter columns, the user presets show their bank, and every
    // mode starts at the top of its list.
    if (left == 6 && entered != 6)
        ResetSelectors(0);
    if (entered == 6 && left != 6)
        ResetSelectors(1);
    SetSortControlsClickable(entered != 7);
    SetFilterColumnsShown(entered != 7);
    if (entered >= 6 && entered <= 8)
        ScrollListToTop();
}

// Hides or brings back the filter columns with their titles and arrows. A call that asks for the
// present state returns at once, so mCollapsedViews always belongs to the last hiding.
void PresetBrowser::SetFilterColumnsShown(bool shown)
{
    if (shown == mFilterColumnsShown)
        return;
    mFilterColumnsShown = shown;
    if (shown)
    {
        // Only what was hidden here comes back.
        for (const juce::Component::SafePointer<juce::Component>& view : mCollapsedViews)
            if (view != nullptr)
                view->setVisible(true);
        mCollapsedViews.clear();
        return;
    }
    // A filter panel left open would otherwise stay on screen without its column.
    ClosePanels();
    std::vector<juce::Component*> columns(mFilterViews.begin(), mFilterViews.end());
    for (const NamedView& named : mNamedViews)
        columns.push_back(named.mView);
    if (mActiveFiltersView != nullptr)
        columns.push_back(mActiveFiltersView);
    // Each column's title and page arrows go with it ("Types Filter": "Types Title"),
    // and so do the panel's elements that belong to no column.
    std::vector<juce::Component*> hidden = columns;
    for (juce::Component* view : columns)
        for (const char* part : {"Title", "Previous", "Next"})
            if (juce::Component* component = FindColumnPart(*this, *view, part))
                hidden.push_back(component);
    for (const char* name : kFixedFilterElements)
        if (juce::Component* element = FindDescendantNamed(*this, name))
            hidden.push_back(element);
    // Only what is visible now is hidden and remembered. An instruments column that BindViews had
    // switched off therefore stays off when the columns return. SafePointers cover components
    // deleted in between.
    for (juce::Component* view : hidden)
        if (view->isVisible())
        {
            view->setVisible(false);
            mCollapsedViews.emplace_back(view);
        }
}

void PresetBrowser::GiveKeysToResultList(bool force)
{
    // Unless asked, the keys are taken only from the panel itself, never
    // from a field being typed in nor from the rest of the interface.
    juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    if (!force && focused != nullptr &&
        (dynamic_cast<juce::TextEditor*>(focused) != nullptr || (focused != this && !isParentOf(focused))))
        return;
    // Keyboard focus can be taken only by a component that is on screen, so the described list is
    // tried first and the built-in one is the fallback.
    if (mResultList != nullptr && mResultList->isShowing())
        mResultList->grabKeyboardFocus();
    else if (mList->isShowing())
        mList->grabKeyboardFocus();
}

void PresetBrowser::SelectCurrentRow()
{
    SelectCurrentPresetInList();
}

void PresetBrowser::SetSearchText(const std::string& text)
{
    // The same text again is no new search, which spares a query when the field reports a change
    // that leaves the text equal.
    if (mModel != nullptr && text != mModel->GetSearchText())
        mModel->SetSearchText(text);
}

// ---- IBrowserPanel

void PresetBrowser::OnResultsChanged()
{
    // The rows come first, then the numbers on the filter views, then the list of active filters,
    // which is rebuilt from the new state of the model.
    RefreshResultList(true);
    UpdateCounts();
    if (mActiveFilters)
        mActiveFilters->Rebuild();
}

void PresetBrowser::CloseAllPanels()
{
    ClosePanels();
}

void PresetBrowser::ShowHideResultButton(bool show)
{
    if (mShowHideResultButton)
        (*mShowHideResultButton)(show ? 1 : 0);
}

// ---- list model

int PresetBrowser::getNumRows()
{
    return static_cast<int>(mRows.size());
}

void PresetBrowser::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected)
{
    // The list box may ask for a row below the last one when it is taller than its content.
    if (row < 0 || row >= static_cast<int>(mRows.size()))
        return;
    const BrowserRow& shown = mRows[static_cast<size_t>(row)];
    if (selected)
        g.fillAll(mRowActiveColour);
    else if (row % 2 == 1)
        g.fillAll(mListBackground.brighter(0.04f));
    // The heart sits in the strip that listBoxItemClicked tests, inset by a quarter of the row
    // height. A row of 24 leaves 12 pixels of height for it.
    const auto heartArea = juce::Rectangle<float>(0.f, 0.f, static_cast<float>(HeartWidth()), static_cast<float>(height))
                               .reduced(static_cast<float>(height) * 0.25f);
    const juce::Path heart = HeartPath(heartArea);
    if (shown.mFavorite)
    {
        g.setColour(mHeartColour);
        g.fillPath(heart);
    }
    else
    {
        g.setColour(mDimTextColour.withAlpha(0.8f));
        g.strokePath(heart, juce::PathStrokeType(1.2f));
    }
    // The name gets half of the room after the heart, the type half of what is left, and the third
    // text the remainder. With a width of 400 and textX 30 these are 185, 92 and 93 pixels, each
    // drawn 6 narrower to keep the texts apart.
    const int textX = HeartWidth() + 4;
    const int nameWidth = (width - textX) / 2;
    const int typeWidth = (width - textX - nameWidth) / 2;
    const juce::Font font = BrowserFont(static_cast<float>(height) * 0.52f);
    g.setFont(font);
    g.setColour(selected ? mTextActiveColour : mTextColour);
    g.drawText(juce::String::fromUTF8(shown.mName.c_str()), textX, 0, nameWidth - 6, height,
               juce::Justification::centredLeft, true);
    g.setColour(selected ? mTextActiveColour : mDimTextColour);
    g.drawText(juce::String::fromUTF8(shown.mTypeLabel.c_str()), textX + nameWidth, 0, typeWidth - 6, height,
               juce::Justification::centredLeft, true);
    g.drawText(juce::String::fromUTF8(shown.mThirdColumn.c_str()), textX + nameWidth + typeWidth, 0,
               width - textX - nameWidth - typeWidth - 6, height, juce::Justification::centredLeft, true);
}

void PresetBrowser::listBoxItemClicked(int row, const juce::MouseEvent& event)
{
    // Uses the same HeartWidth as the painting, so the part that reacts as a heart is the strip
    // where it is drawn.
    Guarded("PresetBrowser row", [&] { OnRowClicked(row, event.x < HeartWidth()); });
}

void PresetBrowser::selectedRowsChanged(int)
{
    OnBodySelectionChanged();
}

void PresetBrowser::OnBodySelectionChanged()
{
    // mSelecting means the panel itself moves the selection; mNotifying means a listener of the
    // signal below has changed it again. Either would otherwise cause a second round of signals.
    if (mSelecting || mNotifying)
        return;
    UpdateCount();
    if (mNewPresetToDisplay)
        (*mNewPresetToDisplay)("", 0);
    mNotifying = true;
    if (mResultListSelectionChanged)
        (*mResultListSelectionChanged)();
    mNotifying = false;
}

// ---- layout and paint

void PresetBrowser::resized()
{
    SmartComponent::resized();
    // Colours and fonts are set here and not in the constructor, because Create reads the colours
    // and bounds after the panel was constructed. The fonts follow the bounds: a search field 24
    // pixels high gets a size of 12.
    mSearch->setBounds(mSearchBounds);
    mSearch->setFont(BrowserFont(static_cast<float>(mSearchBounds.getHeight()) * 0.5f));
    mSearch->setColour(juce::TextEditor::backgroundColourId, mListBackground);
    mSearch->setColour(juce::TextEditor::textColourId, mTextColour);
    mSearch->setColour(juce::TextEditor::outlineColourId, mDimTextColour.withAlpha(0.4f));
    mList->setBounds(mListBounds);
    mList->setColour(juce::ListBox::backgroundColourId, mListBackground);
    mLiked->setBounds(mLikedBounds);
    mLiked->setColour(juce::ToggleButton::textColourId, mTextColour);
    mLiked->setColour(juce::ToggleButton::tickColourId, mHeartColour);
    // The empty box must stand out from the page as much as its label.
    mLiked->setColour(juce::ToggleButton::tickDisabledColourId, mDimTextColour);
    mCount->setBounds(mCountBounds);
    mCount->setColour(juce::Label::textColourId, mDimTextColour);
    mCount->setFont(BrowserFont(static_cast<float>(mCountBounds.getHeight()) * 0.6f));
}

void PresetBrowser::PaintSmartComponent(juce::Graphics& g)
{
    SmartComponent::PaintSmartComponent(g);
}

void PresetBrowser::onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&)
{
    Guarded("PresetBrowser click", [&] {
        if (component == nullptr)
            return;
        if (component == mFilterButton && mModel != nullptr)
            mModel->RefreshResults();
        else if (component == mClearSearchButton)
        {
            // The focus is forced over to the list, because the search field may still hold it and
            // GiveKeysToResultList would otherwise leave a text field alone.
            if (mSearchBar != nullptr)
                mSearchBar->SetFocusState(false);
            // The keys go back to the list.
            GiveKeysToResultList(true);
        }
    });
}

void PresetBrowser::OnBodyClicked(int row, int kind)
{
    // A popup click opens a menu for the row and must not load it. Hearts of this list arrive
    // through OnFavoriteToggled, so a click here is passed on as one beside the heart.
    if (kind == PresetBrowserResultList::kPopupClick)
        return;
    OnRowClicked(row, false);
}

// ---- modes and panels

void PresetBrowser::EmitInt(std::unique_ptr<boost::signals2::signal<void(int)>>& signal, int value)
{
    // A signal exists only once the interface description has asked for it in RegisterSignalImpl,
    // so a null one simply has no listeners.
    if (signal)
        (*signal)(value);
}

void PresetBrowser::EmitVoid(std::unique_ptr<boost::signals2::signal<void()>>& signal)
{
    if (signal)
        (*signal)();
}

void PresetBrowser::ClosePanels()
{
    // The 0 tells the banks panel and the result button to hide. This is also sent when nothing is
    // open.
    EmitInt(mShowHideBanksPanel, 0);
    EmitVoid(mCloseFilterPanels);
    EmitInt(mShowHideResultButton, 0);
}

void PresetBrowser::OpenOrCloseSidePanelSettings(bool open)
{
    EmitVoid(open ? mOpenSidePanelSettings : mCloseSidePanelSettings);
}

void PresetBrowser::SetPacksViewedCount(int count)
{
    if (mPresetManager != nullptr)
        mPresetManager->SetPreferenceValue(kPacksViewedPreference, true, static_cast<float>(count));
}

// Tells whether there are more packs than at the last look. With 10 stored, a count of 12 gives
// true and 10 gives false.
bool PresetBrowser::HasUnviewedPacks(int count)
{
    if (mPresetManager == nullptr)
        return false;
    int32_t stored = 0;
    // The first time there is nothing to compare with, so the present count is stored and nothing
    // is reported as new.
    if (!mPresetManager->GetPreferenceInt(kPacksViewedPreference, stored))
    {
        SetPacksViewedCount(count);
        return false;
    }
    return stored < count;
}

bool PresetBrowser::IsButtonOn(const std::string& name) const
{
    // A button that the page does not have counts as off.
    const auto* button = dynamic_cast<const Button*>(FindChild(name, true));
    return button != nullptr && button->GetToggleState();
}

// Takes the liked, recent and user modes out of a request and gives back the controls they had
// taken. It changes only the copy passed in, so the caller has to follow with ApplyRequest, which
// also carries out the selector reset left in mPendingThirdChoice.
void PresetBrowser::LeaveListModes(ResultRequest& request)
{
    // Leaving the recently played list gives the sort controls back; leaving
    // the user presets puts the column selectors back.
    if (request.mRecentOnly)
    {
        SetSortControlsClickable(true);
        SetFilterColumnsShown(true);
    }
    // The selectors follow once the request is applied: a choice they
    // announce changes the model's request, which a stale copy would undo.
    if (request.mUserPresetsOnly)
        mPendingThirdChoice = 0;
    // Cleared last, since the tests above need to know which mode is being left.
    request.mFavoritesOnly = false;
    request.mRecentOnly = false;
    request.mUserPresetsOnly = false;
}

void PresetBrowser::SetSortControlsClickable(bool clickable)
{
    // Remembered even without a header.
    mSortClickable = clickable;
    if (mHeader == nullptr)
        return;
    for (Button* button : {mHeader->GetFavoritesButton(), mHeader->GetFeaturedButton(), mHeader->GetRandomButton()})
        if (button != nullptr)
            button->setInterceptsMouseClicks(clickable, clickable);
    // The sort and selector buttons are found by their names, so a renamed button would stay
    // clickable in the recently played list.
    for (juce::Component* child : mHeader->getChildren())
    {
        const juce::String name = child->getName();
        if (name.contains("Sort Button") || name.contains("Sel Button"))
            child->setInterceptsMouseClicks(clickable, clickable);
    }
}

// Sets the first two columns to their first choice and the third to the given one, and releases
// their selector buttons. A negative or too large third choice leaves that column's choice as it
// is.
void PresetBrowser::ResetSelectors(int thirdChoice)
{
    if (mHeader == nullptr)
        return;
    auto& columns = mHeader->GetColumns();
    for (size_t column = 0; column < columns.size() && column < 2; ++column)
    {
        if (!columns[column].choices.empty())
            mHeader->SetColumnChoice(column, 0);
        if (columns[column].selectButton != nullptr)
            columns[column].selectButton->SetToggleState(false);
    }
    if (columns.size() >= 3)
    {
        // The sign is tested before the casts, which would turn -1 into a huge index. A choice
        // that is already set is skipped, so it is not announced or stored again.
        if (thirdChoice >= 0 && static_cast<size_t>(thirdChoice) < columns[2].choices.size() &&
            columns[2].choiceIndex != static_cast<uint64_t>(thirdChoice))
        {
            mHeader->SetColumnChoice(2, static_cast<size_t>(thirdChoice));
            // Announced only here, because the third column's choice decides what the rows show
            // and the header's listener has to apply it to the request.
            mHeader->NotifyColumnChoice(2, thirdChoice);
        }
        if (columns[2].selectButton != nullptr)
            columns[2].selectButton->SetToggleState(false);
    }
    mHeader->UpdateLayout();
    mHeader->repaint();
}

void PresetBrowser::ApplyRequest(const ResultRequest& request)
{
    // The request reaches the model before the selectors move: their announcement makes the
    // header's listener copy the model's request, and it must find the new one there.
    if (mModel == nullptr)
        return;
    mModel->SetRequest(request);
    // Set without notification, as a click would come back through SetLikedOnly with another
    // request.
    mLiked->setToggleState(request.mFavoritesOnly, juce::dontSendNotification);
    if (mPendingThirdChoice != kNoSelectorReset)
    {
        // Taken out before ResetSelectors runs, because the choice it announces can lead back into
        // this method, which would then reset the selectors a second time.
        const int choice = mPendingThirdChoice;
        mPendingThirdChoice = kNoSelectorReset;
        ResetSelectors(choice);
    }
}

void PresetBrowser::ReselectCurrent()
{
    if (mModel == nullptr)
        return;
    // The model is asked for the path and not for an index, because the list that was just queried
    // may hold the preset at another place or not at all.
    const std::string path = mModel->GetCurrentPresetPath();
    if (!path.empty())
        mModel->SelectPresetByPath(path);
    SelectCurrentPresetInList();
}

// Shows one bank: leaves the list modes, empties the other filters, closes the panels and then
// switches the bank on. An empty name leaves the bank choice out, runs the query and closes the
// banks panel.
void PresetBrowser::SelectPackInBrowser(const std::string& name)
{
    if (mModel == nullptr)
        return;
    SmartFilledController& packs = mModel->GetFilter(FilterKind::kPacks);
    if (!packs.HasViews())
        return;
    ResultRequest request = mModel->GetRequest();
    LeaveListModes(request);
    ApplyRequest(request);
    // Every filter but the banks starts afresh.
    for (const FilterKind kind : {FilterKind::kTypes, FilterKind::kSubtypes, FilterKind::kCharacteristics,
                                  FilterKind::kVariations, FilterKind::kDesigners})
        mModel->GetFilter(kind).SetSelectedItems({}, false);
    // Panels close before the bank is chosen, since the banks panel is opened again below and a
    // later close would undo that.
    ClosePanels();
    if (!name.empty())
        packs.ToggleItem(name, false, true);
    else
        mModel->RefreshResults();
    // Opened before the name and picture are sent, which are given only for a named bank.
    EmitInt(mShowHideBanksPanel, name.empty() ? 0 : 1);
    if (name.empty())
        return;
    if (mSetBankName)
        (*mSetBankName)(name);
    if (mSetBankImage)
        (*mSetBankImage)(packs.GetImagePath(name));
}

void PresetBrowser::AnnounceBank(const std::string& name, const std::string& image)
{
    if (mSetBankName)
        (*mSetBankName)(name);
    if (mSetBankImage)
        (*mSetBankImage)(image);
}

// Common path of the liked, recently played and user preset modes; the member pointer says which
// flag of the request to set. The other two flags are cleared by LeaveListModes, so the modes
// exclude each other.
void PresetBrowser::EnterListMode(bool ResultRequest::*only, bool resetFilters)
{
    ClosePanels();
    if (mModel == nullptr)
        return;
    // The My Banks choice stays: only the filters' own choices go.
    if (resetFilters)
        ResetFilters(false);
    // Copied after ResetFilters, because the reset works on the model's own request and an earlier
    // copy would bring the old state back.
    ResultRequest request = mModel->GetRequest();
    // Entering the mode that is already on must not pass through LeaveListModes, which would set
    // the third column back to designers.
    const bool stays = request.*only;
    if (!stays)
        LeaveListModes(request);
    request.*only = true;
    if (only == &ResultRequest::mRecentOnly)
        SetSortControlsClickable(false);
    // Only the recently played list goes without filter columns; the other modes bring them back
    // if they were hidden.
    SetFilterColumnsShown(only != &ResultRequest::mRecentOnly);
    // From recently played to user presets, LeaveListModes has returned the sort controls and this
    // asks for choice 1, the bank. In the other direction LeaveListModes asks for choice 0.
    // ApplyRequest then does the reset.
    if (only == &ResultRequest::mUserPresetsOnly && !stays)
        mPendingThirdChoice = 1;
    ApplyRequest(request);
    ScrollListToTop();
    mModel->RefreshResults();
    ReselectCurrent();
}

void PresetBrowser::SetLikedMode()
{
    EnterListMode(&ResultRequest::mFavoritesOnly, false);
}

void PresetBrowser::SetRecentlyPlayedMode()
{
    EnterListMode(&ResultRequest::mRecentOnly, true);
}

void PresetBrowser::SetUserPresetsMode()
{
    EnterListMode(&ResultRequest::mUserPresetsOnly, true);
}

void PresetBrowser::SetHomeMode()
{
    ClosePanels();
    if (mModel == nullptr)
        return;
    ResultRequest request = mModel->GetRequest();
    // The modes are left before the filters are reset, so the reset works on the full library.
    LeaveListModes(request);
    ApplyRequest(request);
    ResetFilters();
    ReselectCurrent();
}

void PresetBrowser::SetExploreMode()
{
    ClosePanels();
    // The panels close in any case, but while the home page is on its own mode is kept.
    if (mModel == nullptr || IsButtonOn("Home Page Button"))
        return;
    // Coming from My Banks all filters are reset. Otherwise the user's filters stay and the query
    // just runs again without the list modes.
    const bool myBanks = IsButtonOn("My Banks Button");
    ResultRequest request = mModel->GetRequest();
    LeaveListModes(request);
    ApplyRequest(request);
    if (myBanks)
        ResetFilters();
    else
    {
        ScrollListToTop();
        mModel->RefreshResults();
    }
    ReselectCurrent();
}

bool PresetBrowser::IsMyBanksMode() const
{
    return mModel != nullptr && mModel->IsMyBanksMode();
}

void PresetBrowser::SetMyBanksMode(bool on)
{
    if (mModel == nullptr)
        return;
    mModel->SetMyBanksMode(on);
    mModel->UpdateSmartFilledControllers(false);
}

// Follows the filter panels: showing one turns matching on for its filter and off for the other
// four in the list, while hiding one turns off just its own.
void PresetBrowser::SetFilterVisible(FilterKind kind, bool visible)
{
    if (mModel == nullptr)
        return;
    if (!visible)
    {
        mModel->GetFilter(kind).SetMatchingEnabled(false);
        return;
    }
    for (const FilterKind each : {FilterKind::kPacks, FilterKind::kTypes, FilterKind::kCharacteristics,
                                  FilterKind::kVariations, FilterKind::kDesigners})
        mModel->GetFilter(each).SetMatchingEnabled(each == kind);
    // The names that still lead somewhere are worked out when a panel opens, as the views were not
    // kept up to date while matching was off.
    mModel->UpdateSmartFilledMatchingNames();
}

void PresetBrowser::UpdateSearchBar()
{
    if (mModel == nullptr)
        return;
    // The described search field has priority, as the built-in one is hidden when both exist.
    const std::string text = mSearchBar != nullptr ? mSearchBar->GetText() : mSearch->getText().toStdString();
    if (mPresetManager != nullptr)
        mPresetManager->PostEvent("Filter Search", text, 1);
    mModel->SetSearchText(text);
    // The highlighted row belonged to the former results, so it is cleared.
    if (mResultList != nullptr)
        mResultList->SetHighlightedRow(-1);
}

void PresetBrowser::SelectVariation(const std::string& name)
{
    if (mModel == nullptr)
        return;
    // The new choice replaces the old one: a name selects that variation alone, an empty name
    // selects none.
    mModel->GetFilter(FilterKind::kVariations).SetSelectedItems(name.empty() ? std::vector<std::string>{}
                                                                             : std::vector<std::string>{name},
                                                                 true);
}

void PresetBrowser::LoadRow(int index)
{
    if (mModel == nullptr)
        return;
    // The query runs first, so the index refers to the current rows. OnRowClicked checks the
    // range, which makes row 0 of an empty list do nothing.
    RunResultQuery(true);
    OnRowClicked(index, false);
}

void PresetBrowser::ScrollListToTop()
{
    // Both lists are scrolled, whichever is on screen. The described one scrolls through its
    // zoomable parent and keeps its horizontal position.
    mList->scrollToEnsureRowIsOnscreen(0);
    if (mResultList != nullptr)
        if (auto* zoomable = mResultList->GetZoomableParent())
            zoomable->SetViewPosition(zoomable->GetViewport().getViewPositionX(), 0);
}

// ---- signals and slots

namespace
{
// Makes the signal on the first request and reuses it after that, so listeners already connected
// are not lost. The owner gets a plain pointer, so the member must live as long as the
// registration, and the type given has to match Sig.
template <typename Sig>
bool MakeSignal(DeclarativeUI::SmartComponent& owner, std::unique_ptr<boost::signals2::signal<Sig>>& member,
                const std::string& name, DeclarativeUI::ESignalSlotType type)
{
    if (!member)
        member = std::make_unique<boost::signals2::signal<Sig>>();
    owner.RegisterSignal(name, type, member.get());
    return true;
}
} // namespace

// Signals are made on demand by name, so the members stay null until the interface asks for them.
// Names unknown here go to the base class.
bool PresetBrowser::RegisterSignalImpl(const std::string& name)
{
    using namespace DeclarativeUI;
    if (name == "NewPresetToDisplay")
        return MakeSignal(*this, mNewPresetToDisplay, name, e_void_string_int);
    if (name == "ResultListSelectionChanged")
        return MakeSignal(*this, mResultListSelectionChanged, name, e_void_void);
    if (name == "ShowHideBanksPanel")
        return MakeSignal(*this, mShowHideBanksPanel, name, e_void_int);
    if (name == "SetBankName")
        return MakeSignal(*this, mSetBankName, name, e_void_string);
    if (name == "SetBankImage")
        return MakeSignal(*this, mSetBankImage, name, e_void_string);
    if (name == "CloseFilterPanels")
        return MakeSignal(*this, mCloseFilterPanels, name, e_void_void);
    if (name == "OpenGuiPageLibrary")
        return MakeSignal(*this, mOpenGuiPageLibrary, name, e_void_void);
    if (name == "OpenGuiPageExplore")
        return MakeSignal(*this, mOpenGuiPageExplore, name, e_void_void);
    if (name == "ShowHideResultButton")
        return MakeSignal(*this, mShowHideResultButton, name, e_void_int);
    if (name == "OpenSidePanelSettings")
        return MakeSignal(*this, mOpenSidePanelSettings, name, e_void_void);
    if (name == "CloseSidePanelSettings")
        return MakeSignal(*this, mCloseSidePanelSettings, name, e_void_void);
    return SmartComponent::RegisterSignalImpl(name);
}

bool PresetBrowser::RegisterSlotImpl(const std::string& name)
{
    using namespace DeclarativeUI;
    // Every slot runs guarded: a throw is logged, never passed to the host.
    const auto voidSlot = [&](void (PresetBrowser::*action)()) {
        // The name is copied into the slot as its label, because the reference passed in may be
        // gone by the time the slot is called.
        RegisterSlot<void()>(name, e_void_void, [this, action, label = name] {
            Guarded(label.c_str(), [this, action] { (this->*action)(); });
        });
        return true;
    };
    const auto intSlot = [&](std::function<void(int)> action) {
        RegisterSlot<void(int)>(name, e_void_int, [action, label = name](int value) {
            Guarded(label.c_str(), [&] { action(value); });
        });
        return true;
    };
    const auto textSlot = [&](std::function<void(const std::string&)> action) {
        RegisterSlot<void(const std::string&)>(name, e_void_string, [action, label = name](const std::string& text) {
            Guarded(label.c_str(), [&] { action(text); });
        });
        return true;
    };
    if (name == "SetSelectedPreset")
    {
        // The text is not used: the row number names the preset.
        RegisterSlot<void(const std::string&, int)>(name, e_void_string_int, [this](const std::string&, int index) {
            Guarded("SetSelectedPreset", [&] { LoadRow(index); });
        });
        return true;
    }
    if (name == "ClearAllFilters")
        return voidSlot(&PresetBrowser::ClearAllFiltersAndScroll);
    if (name == "UpdateSearchBar")
        return voidSlot(&PresetBrowser::UpdateSearchBar);
    if (name == "UpdateResultListToCurrentPreset")
        return voidSlot(&PresetBrowser::UpdateResultListToCurrentPreset);
    if (name == "SelectPackInBrowser")
        return textSlot([this](const std::string& pack) { SelectPackInBrowser(pack); });
    if (name == "SelectVariation")
        return textSlot([this](const std::string& variation) { SelectVariation(variation); });
    if (name == "ScrollToCurrentPresetOnResultList")
        return voidSlot(&PresetBrowser::ScrollToCurrentPreset);
    // A value above 0 turns the random order on and anything else turns it off; the query then
    // runs either way.
    if (name == "SetRandomPresetMode")
        return intSlot([this](int value) {
            if (mModel != nullptr)
            {
                mModel->SetRandomOrder(value > 0);
                mModel->RefreshResults();
            }
        });
    if (name == "SwitchToFilterModePreset")
        return voidSlot(&PresetBrowser::RefreshQuery);
    if (name == "SetFavoriteMode")
        return voidSlot(&PresetBrowser::SetLikedMode);
    if (name == "SetRecentlyPlayedMode")
        return voidSlot(&PresetBrowser::SetRecentlyPlayedMode);
    if (name == "SetUserPresetsMode")
        return voidSlot(&PresetBrowser::SetUserPresetsMode);
    if (name == "SetHomeMode")
        return voidSlot(&PresetBrowser::SetHomeMode);
    if (name == "SetExploreMode")
        return voidSlot(&PresetBrowser::SetExploreMode);
    if (name == "SetMyBanksMode")
        return intSlot([this](int value) { SetMyBanksMode(value > 0); });
    if (name == "SelectFirstPreset")
        return voidSlot(&PresetBrowser::SelectFirstPreset);
    if (name == "LoadPresetInPart")
    {
        // The receiver of a preset dropped on a part (slot 1 the first part; 0 the whole sound).
        RegisterSlot<void(const std::string&, int)>(name, e_void_string_int, [this](const std::string& path, int slot) {
            Guarded("LoadPresetInPart", [&] { LoadPresetInPart(path, slot); });
        });
        return true;
    }
    // Slots that differ only in their filter kind share one body; a new filter panel needs just a
    // line in this table.
    const std::pair<const char*, FilterKind> visibility[] = {
        {"SetVariationsFilterVisible", FilterKind::kVariations},
        {"SetTypesFilterVisible", FilterKind::kTypes},
        {"SetCharacteristicsFilterVisible", FilterKind::kCharacteristics},
        {"SetPacksFilterVisible", FilterKind::kPacks},
        {"SetDesignersFilterVisible", FilterKind::kDesigners},
    };
    // The kind is copied under its own name because a structured binding cannot be captured
    // directly before C++20.
    for (const auto& [slot, kind] : visibility)
        if (name == slot)
            return intSlot([this, kind = kind](int value) { SetFilterVisible(kind, value != 0); });
    return SmartComponent::RegisterSlotImpl(name);
}

void PresetBrowser::ClearAllFiltersAndScroll()
{
    // The panels stay open here, since filters are usually cleared from within one of them.
    RunResultQuery(false);
    ResetFilters();
    ScrollListToTop();
}

void PresetBrowser::UpdateResultListToCurrentPreset()
{
    // Listeners of the selection change must not move it again.
    if (mNotifying)
        return;
    SelectCurrentPresetInList();
}

void PresetBrowser::ScrollToCurrentPreset()
{
    // Without a model the index is -1, which clears the selection.
    SetSelectedIndex(mModel != nullptr ? mModel->GetCurrentIndex() : -1);
}

void PresetBrowser::RefreshQuery()
{
    RunResultQuery(true);
}

// Runs the model's query again and, if asked, closes the panels. It does nothing at all without a
// model, so the panels stay as they are then.
void PresetBrowser::RunResultQuery(bool closePanels)
{
    if (mModel == nullptr)
        return;
    mModel->RefreshResults();
    if (mPresetManager != nullptr)
        mPresetManager->SetBrowserParameter(1.f);
    if (closePanels)
        ClosePanels();
}

// Loads a dropped preset, either as the whole sound or into one part. An empty path is ignored.
void PresetBrowser::LoadPresetInPart(const std::string& path, int slot)
{
    if (path.empty())
        return;
    // Slots count from 1 and parts from 0, so slot 3 goes to part 2. Slot 0 or less must be dealt
    // with here, as subtracting 1 would wrap around in the unsigned part number.
    if (slot <= 0)
    {
        if (mModel != nullptr && mModel->LoadPresetFromPath(path) == PresetLoadResult::kLoaded)
            mModel->SelectPresetByPath(path);
        SelectCurrentPresetInList();
        return;
    }
    // For a single part the file is read first, because the preset manager is given the preset's
    // identity and not its path.
    PresetData preset;
    if (mPresetManager == nullptr || !ReadPresetFile(path, preset, 0))
    {
        CLog::Log("preset", CLog::kError, "Preset ", path, " could not be read");
        return;
    }
    // The preset manager knows how a stored preset's part reaches a part slot.
    if (!mPresetManager->LoadPresetIntoPart(preset.mId, 0, static_cast<uint32_t>(slot - 1)))
        CLog::Log("preset", CLog::kError, "Preset ", path, " could not be loaded into part ", slot);
}

// Puts the header into its stored state. The first two columns start at their first choice every
// time; the third column and the two toggles come from the preferences, and without a preset
// manager they are left alone.
void PresetBrowser::RestoreHeader()
{
    if (mHeader == nullptr)
        return;
    auto& columns = mHeader->GetColumns();
    for (size_t column = 0; column < std::min<size_t>(2, columns.size()); ++column)
        if (!columns[column].choices.empty())
            mHeader->SetColumnChoice(column, 0);
    if (mPresetManager == nullptr)
        return;
    int32_t value = 0;
    if (columns.size() >= 3)
    {
        const bool stored = mPresetManager->GetPreferenceInt(kColumn2Preference, value);
        // Choice 0 is set first and stays if nothing was stored or if the stored number is beyond
        // the present choices.
        mHeader->SetColumnChoice(2, 0);
        if (stored && value >= 0 && static_cast<size_t>(value) < columns[2].choices.size())
            mHeader->SetColumnChoice(2, static_cast<size_t>(value));
    }
    // With nothing stored the button keeps the state it has and nothing is announced.
    if (mPresetManager->GetPreferenceInt(kFavoritesPreference, value))
    {
        if (Button* favorites = mHeader->GetFavoritesButton())
            favorites->SetToggleState(value > 0);
        mHeader->NotifyFavorites(value > 0, false);
    }
    // The featured order is on unless it was switched off: nothing stored gives true, a stored 0
    // gives false and a stored 1 gives true. The value is read only after the lookup has
    // succeeded.
    const bool featured = !mPresetManager->GetPreferenceInt(kFeaturedPreference, value) || value > 0;
    if (Button* button = mHeader->GetFeaturedButton())
        button->SetToggleState(featured);
    mHeader->NotifyFeatured(featured, false);
}

// Brings the query in line with the header's buttons after binding, because RestoreHeader may have
// announced them while there was no model to receive them.
void PresetBrowser::ApplyHeaderToggles()
{
    if (mHeader == nullptr || mModel == nullptr)
        return;
    ResultRequest request = mModel->GetRequest();
    if (Button* favorites = mHeader->GetFavoritesButton())
        request.mFavoritesOnly = favorites->GetToggleState();
    if (Button* featured = mHeader->GetFeaturedButton())
        request.mFeaturedFirst = featured->GetToggleState();
    // An unchanged request ends here, which saves a second query right after the model was bound.
    if (request.mFavoritesOnly == mModel->GetRequest().mFavoritesOnly &&
        request.mFeaturedFirst == mModel->GetRequest().mFeaturedFirst)
        return;
    ApplyRequest(request);
    mModel->RefreshResults();
}

void PresetBrowser::SelectFirstPreset()
{
    LoadRow(0);
}

} // namespace Quarvin::JuceQuarvinLib::Browser
