/*
 * Holds the name lists behind the preset browser's filters, together with what is selected, what
 * matches and which views show them. A fill turns query rows into the item list, lets the subclass
 * arrange it, resets the matching names, refills the views and drops selections that are gone.
 * Toggling or setting a selection changes a set of names, refills the views and, if asked, tells
 * the owning model through OnFilterChanged. The subtypes controller derives its lists from the
 * selection of the types controller, so a change of types refreshes both. Views are held as plain
 * pointers and have to be removed here before they are destroyed.
 */
#include "PresetDB/FilterControllers.h"

#include "Preset/PresetTables.h"
#include "PresetDB/Database.h"
#include "PresetDB/IBrowserPanel.h"
#include "PresetDB/PresetBrowserModel.h"

#include <algorithm>

namespace Quarvin::JuceQuarvinLib
{

namespace
{
// Lists with mHasAllItem start with this entry; it is matched by its text.
constexpr const char* kFilterAllItem = "All";
}

// ---- base

void SmartFilledController::LoadDescriptions(const FilterTableInfo& info, PresetBrowserModel* owner)
{
    // Stored before the owner is checked, because ToggleItem reads mKeepOpen even without an
    // owner.
    mInfo = info;
    mOwner = owner;
    if (mOwner == nullptr)
        return;
    // A bound text is only pointed at, so it comes from the member, which outlives the call. The
    // result code is not needed: if the statement cannot run, no row arrives and GetDescription
    // answers with an empty text.
    mOwner->GetDatabase().Execute("SELECT name, description FROM Descriptions WHERE table_display_name = ?",
                                  {mInfo.mDisplayName}, [&](const SqlRow& row) {
                                      // The row is valid only inside this callback, hence the
                                      // copies made by String. If a name comes twice, the later
                                      // description wins.
                                      if (!row.IsNull(0) && !row.IsNull(1))
                                          mDescriptions[row.String(0)] = row.String(1);
                                  });
}

void SmartFilledController::RemoveView(IFilterItemView* view)
{
    // The home view is a separate pointer beside mViews, so a view leaving has to be cleared from
    // both places.
    mViews.erase(std::remove(mViews.begin(), mViews.end(), view), mViews.end());
    if (mHomeView == view)
        mHomeView = nullptr;
}

void SmartFilledController::ClearViews()
{
    mViews.clear();
    mHomeView = nullptr;
}

void SmartFilledController::FillFromItems(const std::vector<FilterItem>& rows)
{
    mItems.clear();
    if (mHasAllItem)
        mItems.emplace_back(kFilterAllItem);
    for (const FilterItem& row : rows)
        mItems.push_back(row.mName);
    // Arranging may drop names as well as reorder them. It has to come before the next two steps,
    // which derive the matching names and the surviving selection from mItems.
    ArrangeItems(mItems);
    SetMatchingFromItems();
    PruneSelection();
}

void SmartFilledController::PruneSelection()
{
    // Going on from the iterator that erase returns keeps the loop valid. With items All, Bass and
    // a selection of Bass, Lead, only Bass stays selected.
    for (auto it = mSelectedItems.begin(); it != mSelectedItems.end();)
        it = std::find(mItems.begin(), mItems.end(), *it) == mItems.end() ? mSelectedItems.erase(it) : std::next(it);
}

void SmartFilledController::SetMatchingFromItems()
{
    SetMatchingNames(std::set<std::string>(mItems.begin(), mItems.end()));
}

void SmartFilledController::SetMatchingNames(const std::set<std::string>& names)
{
    mMatchingNames = names;
    // Callers may pass a set without the "All" entry; adding it here keeps that entry matching
    // whatever the filter result is.
    if (mHasAllItem)
        mMatchingNames.insert(kFilterAllItem);
    UpdateViews();
}

std::string SmartFilledController::GetImagePath(const std::string& name)
{
    // The first view that knows a path decides; an empty result means none of them has an image
    // for the name.
    for (IFilterItemView* view : mViews)
        if (std::string path = view->GetItemImagePath(name); !path.empty())
            return path;
    return {};
}

void SmartFilledController::UpdateViews()
{
    for (IFilterItemView* view : mViews)
        if (view != nullptr)
            view->Fill(mItems);
    if (mHomeView != nullptr)
        mHomeView->Fill(mItems);
}

void SmartFilledController::Refilter()
{
    // The owner learns of a changed selection here, so callers passing refilter as false can make
    // several changes and report them once.
    if (mOwner != nullptr)
        mOwner->OnFilterChanged(*this);
}

void SmartFilledController::AddTypedName(const std::string& name)
{
    if (name.empty())
        return;
    mMatchingNames.insert(name);
    mSelectedItems.insert(name);
    // A new name goes to the end without being arranged. It lasts until the next fill whose rows
    // do not carry it, which also takes it out of the selection.
    if (std::find(mItems.begin(), mItems.end(), name) == mItems.end())
        mItems.push_back(name);
    SetMatchingFromItems();
}

void SmartFilledController::OnItemClicked(bool closeOnClick, bool commandHeld)
{
    IBrowserPanel* panel = mOwner != nullptr ? mOwner->GetBrowserPanel() : nullptr;
    if (panel == nullptr)
        return;
    // When several names may be picked, the panels stay open and the result button is offered;
    // otherwise a click may close the panels and the button is hidden.
    const bool show = mInfo.mKeepOpen || commandHeld;
    if (!show && closeOnClick)
        panel->CloseAllPanels();
    panel->ShowHideResultButton(show);
}

void SmartFilledController::ShowItemDescription(const std::string& name, int x, int y, bool first, bool last,
                                                float size)
{
    IBrowserPanel* panel = mOwner != nullptr ? mOwner->GetBrowserPanel() : nullptr;
    if (panel == nullptr)
        return;
    panel->ShowDescription(*this, x, y, name, GetDescription(name), size, GetImagePath(name), first, last);
}

bool SmartFilledController::HasViewOnScreen() const
{
    for (const IFilterItemView* view : mViews)
        if (view != nullptr && view->IsOnScreen())
            return true;
    return mHomeView != nullptr && mHomeView->IsOnScreen();
}

void SmartFilledController::SetOpened(bool open)
{
    // The open state also decides which names count as active, see IsActiveName.
    mOpen = open;
    const bool chosen = !mSelectedItems.empty();
    for (IFilterItemView* view : mViews)
        if (view != nullptr)
            view->ApplyOpenState(open, chosen);
    if (mHomeView != nullptr)
        mHomeView->ApplyOpenState(open, chosen);
}

void SmartFilledController::AddView(IFilterItemView* view)
{
    if (view == nullptr || std::find(mViews.begin(), mViews.end(), view) != mViews.end())
        return;
    mViews.push_back(view);
    // Filled at once, so a view added after the last fill does not wait for the next one.
    view->Fill(mItems);
}

void SmartFilledController::ToggleItem(const std::string& name, bool additive, bool refilter)
{
    // A second click on a selected name takes just that name out, whatever additive says, and
    // records no usage event.
    if (mSelectedItems.count(name) != 0)
        mSelectedItems.erase(name);
    else
    {
        // Single choice unless the filter stays open or the caller adds. With Bass selected,
        // clicking Lead leaves Lead alone; with additive set, both are selected.
        if (!mInfo.mKeepOpen && !additive)
        {
            mSelectedItems.clear();
            OnSelectionReplaced();
        }
        mSelectedItems.insert(name);
        if (mOwner != nullptr)
            mOwner->AddUsageEvent("Filter", mInfo.mDisplayName, name);
    }
    UpdateViews();
    if (refilter)
        Refilter();
}

void SmartFilledController::SetSelectedItems(const std::vector<std::string>& names, bool refilter)
{
    mSelectedItems = std::set<std::string>(names.begin(), names.end());
    // "All" stands for no restriction.
    if (mHasAllItem && mSelectedItems.count(kFilterAllItem) != 0)
        mSelectedItems.clear();
    UpdateViews();
    if (refilter)
        Refilter();
}

std::vector<std::string>::const_iterator SmartFilledController::FindItem(const std::string& name) const
{
    return std::find(mItems.begin(), mItems.end(), name);
}

std::string SmartFilledController::GetDescription(const std::string& name) const
{
    const auto found = mDescriptions.find(name);
    return found == mDescriptions.end() ? std::string() : found->second;
}

bool SmartFilledController::IsActiveName(const std::string& name) const
{
    // A selected name is active even when the filter is closed; an unselected one needs the filter
    // open and the name among the matching ones.
    return IsItemSelected(name) || (mOpen && mMatchingNames.count(name) != 0);
}

std::vector<int> SmartFilledController::CollectActiveIndices(const std::vector<std::string>& list) const
{
    std::vector<int> indices;
    // The indices are positions in the given list, not in a shortened one: for an empty name, Bass
    // and Lead with only Lead active, the result is 2.
    for (size_t i = 0; i < list.size(); ++i)
        if ((mIncludeEmptyNames || !list[i].empty()) && IsActiveName(list[i]))
            indices.push_back(static_cast<int>(i));
    return indices;
}

int SmartFilledController::FindNextActiveIndex(int from, int step, const std::vector<std::string>& list) const
{
    if (step == 0)
        return from;
    // Only the sign of step counts. With items 1 and 4 active out of five, going from 1 with a
    // step of 3 or of 1 gives 4 either way.
    const int direction = step > 0 ? 1 : -1;
    const int count = static_cast<int>(list.size());
    const auto usable = [&](const std::string& name) { return mIncludeEmptyNames || !name.empty(); };
    // A from of -1 with a forward step starts at item 0.
    for (int index = from + direction; index >= 0 && index < count; index += direction)
        if (usable(list[static_cast<size_t>(index)]) && IsActiveName(list[static_cast<size_t>(index)]))
            return index;
    // Nothing active lies further on, so stay put if the current item is itself active. An
    // out-of-range from is treated as an empty name.
    const std::string current = from >= 0 && from < count ? list[static_cast<size_t>(from)] : std::string();
    if (usable(current) && IsActiveName(current))
        return from;
    // The fallback is not an active item: -1 going back, the last index going forward, which is
    // also -1 for an empty list.
    return direction < 0 ? -1 : count - 1;
}

void SmartFilledController::SetHighlightedIndex(int index, bool value)
{
    // Kept without a range check; ToggleHighlightedItem checks it before use.
    mHighlightedIndex = index;
    for (IFilterItemView* view : mViews)
        if (view != nullptr)
            view->HighlightItem(index, value);
    // Only the first view scrolls to the item.
    if (!mViews.empty() && mViews.front() != nullptr)
        mViews.front()->ScrollToItem(index);
}

void SmartFilledController::ToggleHighlightedItem()
{
    // The list may have become shorter since the index was set.
    if (mHighlightedIndex < 0 || mHighlightedIndex >= static_cast<int>(mItems.size()))
        return;
    // The owner is not told here, so the presets are not filtered again until Refilter runs.
    ToggleItem(mItems[static_cast<size_t>(mHighlightedIndex)], false, false);
    for (IFilterItemView* view : mViews)
        if (view != nullptr)
            view->UpdateItem(mHighlightedIndex);
    if (mHomeView != nullptr)
        mHomeView->UpdateItem(mHighlightedIndex);
}

std::vector<int> SmartFilledController::GetActiveIndices() { return CollectActiveIndices(mItems); }

std::vector<std::string> SmartFilledController::GetActiveNames()
{
    std::vector<std::string> names;
    // Indices and names must come from the same list, so a controller that redefines one of these
    // two calls has to redefine the other.
    for (int index : GetActiveIndices())
        names.push_back(GetItemName(index));
    return names;
}

std::vector<int> SmartFilledController::GetMatchingIndices()
{
    std::vector<int> indices;
    if (mOwner == nullptr)
        return indices;
    // Unlike the active indices, these ignore both the selection and whether the filter is open.
    for (size_t i = 0; i < mItems.size(); ++i)
        if (mMatchingNames.count(mItems[i]) != 0)
            indices.push_back(static_cast<int>(i));
    return indices;
}

int SmartFilledController::GetNextActiveIndex(int from, int step) { return FindNextActiveIndex(from, step, mItems); }

std::string SmartFilledController::GetItemName(int index)
{
    return index >= 0 && index < static_cast<int>(mItems.size()) ? mItems[static_cast<size_t>(index)] : std::string();
}

// ---- types

void FilterTypesController::ArrangeItems(std::vector<std::string>& items)
{
    std::vector<std::string> ordered;
    // Walking the fixed order rather than the items sorts them, and drops any item the order does
    // not name. For an order A, B, C the items C, X, A become A, C.
    for (const std::string& type : InstrumentTypeOrder())
        if (std::find(items.begin(), items.end(), type) != items.end())
            ordered.push_back(type);
    items = std::move(ordered);
}

void FilterTypesController::OnSelectionReplaced()
{
    // Subtypes chosen under the previous type would go on restricting the result. No refilter
    // here, since ToggleItem does one at its end if asked.
    if (mOwner != nullptr)
        mOwner->GetSubtypesFilter().SetSelectedItems({}, false);
}

void FilterTypesController::UpdateViews()
{
    SmartFilledController::UpdateViews();
    // What the subtype views show depends on the types listed and selected, so they follow each
    // refresh. The subtypes do not call back, so this cannot loop.
    if (mOwner != nullptr)
        mOwner->GetSubtypesFilter().UpdateViews();
}

// ---- subtypes

void FilterSubtypesController::FillFromItems(const std::vector<FilterItem>& rows)
{
    // One item per name; the rows carry a name once per type using it.
    std::vector<FilterItem> distinct;
    for (const FilterItem& row : rows)
        if (std::none_of(distinct.begin(), distinct.end(), [&](const FilterItem& d) { return d.mName == row.mName; }))
            distinct.push_back(row);
    SmartFilledController::FillFromItems(distinct);
    mSubtypesByType.clear();
    // Uses the full rows, not the distinct ones: a subtype Pluck with rows for Bass and for Guitar
    // is one item in the list but belongs under both types.
    for (const FilterItem& row : rows)
    {
        // A subtype without a type stays in the full list and appears under no type.
        if (row.mGroup.empty())
            continue;
        auto entry = std::find_if(mSubtypesByType.begin(), mSubtypesByType.end(),
                                  [&](const auto& e) { return e.first == row.mGroup; });
        if (entry == mSubtypesByType.end())
            entry = mSubtypesByType.insert(mSubtypesByType.end(), {row.mGroup, {}});
        entry->second.push_back(row.mName);
    }
    // The base fill ran before the grouping was rebuilt, so the views need another pass to show
    // the new groups.
    UpdateViews();
}

std::vector<std::string> FilterSubtypesController::GetSubtypesOfType(const std::string& type) const
{
    const auto entry =
        std::find_if(mSubtypesByType.begin(), mSubtypesByType.end(), [&](const auto& e) { return e.first == type; });
    if (entry == mSubtypesByType.end())
        return {};
    // A copy, so that "All" is never stored in the group itself. An unknown type has returned an
    // empty list above, without "All".
    std::vector<std::string> names = entry->second;
    if (mHasAllItem)
        names.insert(names.begin(), kFilterAllItem);
    return names;
}

void FilterSubtypesController::BindTypeView(const std::string& type, IFilterItemView* view)
{
    // One view per type: a new binding replaces the old. The view is filled at the next
    // UpdateViews, not here.
    mTypeViews.erase(std::remove_if(mTypeViews.begin(), mTypeViews.end(), [&](const auto& e) { return e.first == type; }),
                     mTypeViews.end());
    mTypeViews.emplace_back(type, view);
}

void FilterSubtypesController::UpdateViews()
{
    if (mOwner == nullptr)
        return;
    const FilterTypesController& types = mOwner->GetTypesFilter();
    // Views bound to a type get that type's subtypes whether or not it is selected; the general
    // views further down follow the selection.
    for (const std::string& type : types.GetItems())
    {
        const auto record =
            std::find_if(mTypeViews.begin(), mTypeViews.end(), [&](const auto& e) { return e.first == type; });
        if (record != mTypeViews.end() && record->second != nullptr)
            record->second->Fill(GetSubtypesOfType(type));
    }
    // A chosen subtype keeps its type's subtypes in view after the type was unchosen.
    std::vector<std::string> shownTypes(types.GetSelectedItems().begin(), types.GetSelectedItems().end());
    for (const std::string& subtype : mSelectedItems)
    {
        const auto [type, known] = GetTypeOfSubtype(subtype);
        if (known && std::find(shownTypes.begin(), shownTypes.end(), type) == shownTypes.end())
            shownTypes.push_back(type);
    }
    std::vector<std::string> shown;
    for (const std::string& type : shownTypes)
    {
        const std::vector<std::string> names = GetSubtypesOfType(type);
        shown.insert(shown.end(), names.begin(), names.end());
    }
    // With Bass selected and a chosen subtype that belongs to Keys, these views list the Bass
    // subtypes followed by those of Keys. With nothing selected they become empty.
    for (IFilterItemView* view : mViews)
        if (view != nullptr)
            view->Fill(shown);
}

void FilterSubtypesController::RemoveView(IFilterItemView* view)
{
    SmartFilledController::RemoveView(view);
    const auto record =
        std::find_if(mTypeViews.begin(), mTypeViews.end(), [&](const auto& e) { return e.second == view; });
    // The entry stays with a null view, which UpdateViews and SetHighlightedIndex skip.
    if (record != mTypeViews.end())
        record->second = nullptr;
}

void FilterSubtypesController::ClearViews()
{
    SmartFilledController::ClearViews();
    mTypeViews.clear();
}

bool FilterSubtypesController::ListsOneType() const
{
    // True as soon as any type is selected, even several; CurrentList then takes the first of
    // them.
    return mOwner != nullptr && mOwner->GetTypesFilter().HasSelection();
}

std::vector<std::string> FilterSubtypesController::CurrentList() const
{
    // The check also guarantees that the selection is not empty, so reading its first element is
    // valid.
    if (ListsOneType())
        return GetSubtypesOfType(*mOwner->GetTypesFilter().GetSelectedItems().begin());
    return mItems;
}

void FilterSubtypesController::SetHighlightedIndex(int index, bool value)
{
    SmartFilledController::SetHighlightedIndex(index, value);
    if (mTypeViews.empty())
        return;
    // With no type selected, the view looked for is one bound under an empty type name.
    const std::string type = ListsOneType() ? *mOwner->GetTypesFilter().GetSelectedItems().begin() : std::string();
    const auto record =
        std::find_if(mTypeViews.begin(), mTypeViews.end(), [&](const auto& e) { return e.first == type; });
    if (record != mTypeViews.end() && record->second != nullptr)
        record->second->HighlightItem(index, value);
}

std::vector<int> FilterSubtypesController::GetActiveIndices()
{
    if (mOwner == nullptr)
        return {};
    return CollectActiveIndices(CurrentList());
}

int FilterSubtypesController::GetNextActiveIndex(int from, int step)
{
    return FindNextActiveIndex(from, step, CurrentList());
}

int FilterSubtypesController::GetItemCount()
{
    // Count, names and active indices all have to describe CurrentList, or an index would point at
    // a different subtype.
    return ListsOneType() ? static_cast<int>(CurrentList().size()) : SmartFilledController::GetItemCount();
}

std::string FilterSubtypesController::GetItemName(int index)
{
    if (!ListsOneType())
        return SmartFilledController::GetItemName(index);
    const std::vector<std::string> list = CurrentList();
    if (list.empty())
        return {};
    // Out-of-range indices are clamped, unlike in the base, which answers with an empty name: of
    // four names, -1 gives the first and 9 the last. The list must not be empty here, as the upper
    // bound would fall below the lower.
    return list[static_cast<size_t>(std::clamp(index, 0, static_cast<int>(list.size()) - 1))];
}

// ---- characteristics

void FilterCharacteristicsController::FillFromItems(const std::vector<FilterItem>& rows)
{
    mItems.clear();
    if (mHasAllItem)
        mItems.emplace_back(kFilterAllItem);
    // Has to be rebuilt before SetMatchingFromItems below, which refills the views from it.
    mNamesByKind.clear();
    for (const FilterItem& row : rows)
    {
        mItems.push_back(row.mName);
        if (!row.mGroup.empty())
            mNamesByKind[row.mGroup].push_back(row.mName);
    }
    // All-of choices stay chosen: the list only shows what is left.
    SetMatchingFromItems();
}

void FilterCharacteristicsController::AddKindView(const std::string& kind, IFilterItemView* view)
{
    if (view == nullptr)
        return;
    // A view built again under the same name replaces the earlier one.
    const std::string name = view->GetViewName();
    for (auto it = mKindViews.begin(); it != mKindViews.end();)
    {
        IFilterItemView* earlier = it->second;
        if (it->first == kind && (earlier == view || (earlier != nullptr && earlier->GetViewName() == name)))
        {
            // A different view of the same kind and name is detached from its parent; the same
            // view added again only loses its old entry.
            if (earlier != view)
                earlier->RemoveFromParent();
            it = mKindViews.erase(it);
        }
        else
            ++it;
    }
    mKindViews.emplace_back(kind, view);
    // The names are kept under the kind's last word.
    const size_t blank = kind.rfind(' ');
    // A view of kind "Sound Style" gets the names stored under "Style", and so does one of kind
    // "Style". An unknown kind gives an empty view.
    const auto found = mNamesByKind.find(blank == std::string::npos ? kind : kind.substr(blank + 1));
    view->Fill(found == mNamesByKind.end() ? std::vector<std::string>() : found->second);
}

void FilterCharacteristicsController::UpdateViews()
{
    // A view of every characteristic, whatever its kind, follows each fill
    // too: left out, it kept the empty list of a first start, before the
    // presets were indexed.
    SmartFilledController::UpdateViews();
    for (const auto& [kind, names] : mNamesByKind)
        for (const auto& [viewKind, view] : mKindViews)
        {
            if (viewKind != kind || view == nullptr)
                continue;
            const size_t blank = kind.rfind(' ');
            const std::string lastWord = blank == std::string::npos ? kind : kind.substr(blank + 1);
            const auto found = mNamesByKind.find(lastWord);
            view->Fill(found == mNamesByKind.end() ? std::vector<std::string>() : found->second);
        }
}

void FilterCharacteristicsController::ClearViews()
{
    SmartFilledController::ClearViews();
    mKindViews.clear();
}

// ---- designers

void FilterDesignersController::FillFromItems(const std::vector<FilterItem>& rows)
{
    // Loaded before the base fill, which calls ArrangeItems and so needs the new counts. Without
    // an owner they stay empty and every item is kept in its given order.
    mPresetCounts.clear();
    if (mOwner != nullptr)
        mPresetCounts = QueryDesignerCounts(mOwner->GetDatabase());
    SmartFilledController::FillFromItems(rows);
}

void FilterDesignersController::ArrangeItems(std::vector<std::string>& items)
{
    std::vector<std::string> arranged;
    // Counted designers with enough presets come first, in the order of the query. With counts A 9
    // and B 1 and a minimum of 3, the items B, C, A become A, C.
    for (const FilterItem& counted : mPresetCounts)
        if (counted.mCount >= kMinimumPresets && std::find(items.begin(), items.end(), counted.mName) != items.end())
            arranged.push_back(counted.mName);
    // Names without any count, C in that example, follow in their own order. The test covers all
    // counts, not just the sufficient ones; otherwise the designers left out above would come back
    // here.
    for (const std::string& item : items)
        if (std::none_of(mPresetCounts.begin(), mPresetCounts.end(),
                         [&](const FilterItem& counted) { return counted.mName == item; }))
            arranged.push_back(item);
    items = std::move(arranged);
}

} // namespace Quarvin::JuceQuarvinLib
