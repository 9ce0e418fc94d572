#pragma once
// The browser's filters: one controller per filter holds the names it
// offers, the names the user chose, the names that still lead to presets
// under the search and the other filters, a description per name, and the
// views that show them. Message thread only; views are never owned.

#include "PresetDB/PresetQuery.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class PresetBrowserModel;

// The table behind a filter and how its list is made.
struct FilterTableInfo
{
    FilterTableInfo(std::string table, std::string column, std::string displayName, std::string alias)
        : mTable(std::move(table)), mColumn(std::move(column)), mDisplayName(std::move(displayName)),
          mAlias(std::move(alias))
    {
    }

    std::string mTable;
    // Column of Preset_Id holding the table's key; empty for a link table.
    std::string mColumn;
    // Also the table_display_name of its descriptions.
    std::string mDisplayName;
    std::string mAlias;
    std::string mConditionColumn;
    std::string mConditionValue;
    // 0 " = ", 1 " != ", else none.
    int mComparison = 0;
    bool mOrderByName = true;
    // Multiple choice: a click adds to the selection.
    bool mKeepOpen = false;
};

// What a filter view offers its controller.
class IFilterItemView
{
public:
    virtual ~IFilterItemView() = default;
    virtual void Fill(const std::vector<std::string>& names) = 0;
    virtual void HighlightItem(int /*index*/, bool /*value*/) {}
    virtual void ScrollToItem(int /*index*/) {}
    virtual void UpdateItem(int /*index*/) {}
    virtual std::string GetItemImagePath(const std::string& /*name*/) { return {}; }
    // The view's own image of the name, without its default image.
    virtual bool HasOwnItemImage(const std::string& /*name*/) { return false; }
    // The folder the view looks its images up in (resolved, ends with the
    // separator); empty when it shows no images.
    virtual std::string GetImageFolder() { return {}; }
    // The view's component name, and its removal from the component holding it.
    virtual std::string GetViewName() const { return {}; }
    virtual void RemoveFromParent() {}
    // Shown to the user now: its dead ends are worth marking.
    virtual bool IsOnScreen() const { return false; }
    // The filter's panel opened or closed: a closed view stays only while
    // something is chosen in it, and then shows its chosen names alone.
    virtual void ApplyOpenState(bool /*open*/, bool /*hasSelection*/) {}
};

class SmartFilledController
{
public:
    SmartFilledController() = default;
    virtual ~SmartFilledController() = default;
    SmartFilledController(const SmartFilledController&) = delete;
    SmartFilledController& operator=(const SmartFilledController&) = delete;

    // Takes the table and the owner and reads the filter's descriptions.
    virtual void LoadDescriptions(const FilterTableInfo& info, PresetBrowserModel* owner);
    // A view that may be registered here is going away: it is never filled again.
    virtual void RemoveView(IFilterItemView* view);
    virtual void ClearViews();
    // Rebuilds the items from the filter's rows (names in list order, with
    // their groups); chosen names that are no longer offered leave the
    // selection without a notification.
    virtual void FillFromItems(const std::vector<FilterItem>& rows);
    virtual void ArrangeItems(std::vector<std::string>& /*items*/) {}
    virtual std::string GetImagePath(const std::string& name);
    // Gives every view the items.
    virtual void UpdateViews();
    // Asks the owner to run the result list again.
    void Refilter();
    // After a click in a view: the panel keeps its filters open for a
    // multiple-choice filter or while the command key is held, else closes
    // them when the view asks to.
    void OnItemClicked(bool closeOnClick, bool commandHeld);
    // The mouse rests on an item; (x, y) is its centre in the window.
    void ShowItemDescription(const std::string& name, int x, int y, bool first, bool last, float size);

    // ---- keyboard navigation
    virtual void SetHighlightedIndex(int index, bool value);
    void ToggleHighlightedItem();
    // Ascending indices of the chosen items and, while open, the matching ones.
    virtual std::vector<int> GetActiveIndices();
    std::vector<std::string> GetActiveNames();
    std::vector<int> GetMatchingIndices();
    // The next active item one step (by sign) away; see FindNextActiveIndex.
    virtual int GetNextActiveIndex(int from, int step);
    // Empty outside the list.
    virtual std::string GetItemName(int index);
    // The length of the list GetItemName reads.
    virtual int GetItemCount() { return static_cast<int>(mItems.size()); }
    int GetHighlightedIndex() const { return mHighlightedIndex; }

    // ---- selection
    void AddView(IFilterItemView* view);
    void SetHomeView(IFilterItemView* view) { mHomeView = view; }
    virtual bool HasViews() const { return !mViews.empty() || mHomeView != nullptr; }
    // A chosen name is unchosen; otherwise a single-choice filter replaces
    // its selection unless additive, a multiple-choice one always adds.
    void ToggleItem(const std::string& name, bool additive, bool refilter);
    void SetSelectedItems(const std::vector<std::string>& names, bool refilter);
    // A name typed into a view's add element: offered, matching and chosen;
    // every view is refilled.
    void AddTypedName(const std::string& name);
    bool IsItemSelected(const std::string& name) const { return mSelectedItems.count(name) != 0; }
    bool HasSelection() const { return !mSelectedItems.empty(); }
    int GetSelectionCount() const { return static_cast<int>(mSelectedItems.size()); }
    // Empties the selection and refreshes the views; with notify the results follow.
    void ClearSelection(bool notify) { SetSelectedItems({}, notify); }
    const std::set<std::string>& GetSelectedItems() const { return mSelectedItems; }
    const std::vector<std::string>& GetItems() const { return mItems; }
    std::vector<std::string>::const_iterator FindItem(const std::string& name) const;

    // ---- matching names: views draw the others as leading nowhere
    void SetMatchingNames(const std::set<std::string>& names);
    const std::set<std::string>& GetMatchingNames() const { return mMatchingNames; }

    const std::string& GetDisplayName() const { return mInfo.mDisplayName; }
    const std::string& GetTable() const { return mInfo.mTable; }
    // Empty when the name has none.
    std::string GetDescription(const std::string& name) const;
    bool IsEnabled() const { return mEnabled; }
    void SetEnabled(bool enabled) { mEnabled = enabled; }
    bool IsOpen() const { return mOpen; }
    void SetOpen(bool open) { mOpen = open; }
    // Stores the open flag and shows it on every view (home view included).
    void SetOpened(bool open);
    // The filter's visible flag: its panel is open, so it marks the names
    // that lead nowhere; a view on screen asks for the same.
    bool IsMatchingEnabled() const { return mMatchingEnabled; }
    void SetMatchingEnabled(bool enabled) { mMatchingEnabled = enabled; }
    bool HasViewOnScreen() const;
    bool IsMultipleChoice() const { return mInfo.mKeepOpen; }
    bool HasAllItem() const { return mHasAllItem; }
    void SetHasAllItem(bool hasAll) { mHasAllItem = hasAll; }
    // A browse list of children under this filter steps round from its last item to its first.
    bool Wraps() const { return mWraps; }
    void SetWraps(bool wraps) { mWraps = wraps; }

protected:
    virtual void OnSelectionReplaced() {}
    // The item counts as active: chosen, or matching while the filter is open.
    bool IsActiveName(const std::string& name) const;
    std::vector<int> CollectActiveIndices(const std::vector<std::string>& list) const;
    // One step (sign of step) at a time from `from` to the first active
    // name; when none, `from` itself if active, else -1 (walked below 0) or
    // the last index (walked past the end).
    int FindNextActiveIndex(int from, int step, const std::vector<std::string>& list) const;
    void SetMatchingFromItems();
    void PruneSelection();

    PresetBrowserModel* mOwner = nullptr;
    std::vector<IFilterItemView*> mViews;
    IFilterItemView* mHomeView = nullptr;
    FilterTableInfo mInfo{{}, {}, {}, {}};
    bool mEnabled = true;
    bool mOpen = true;
    bool mMatchingEnabled = true;
    bool mIncludeEmptyNames = true;
    bool mHasAllItem = false;
    bool mWraps = false;
    int mHighlightedIndex = -1;
    std::vector<std::string> mItems;
    std::set<std::string> mSelectedItems;
    std::set<std::string> mMatchingNames;
    std::map<std::string, std::string> mDescriptions;
};

// Types in the fixed type order; a plain click on a type clears the chosen subtypes.
class FilterTypesController final : public SmartFilledController
{
public:
    void ArrangeItems(std::vector<std::string>& items) override;
    void UpdateViews() override;

protected:
    void OnSelectionReplaced() override;
};

// Subtypes follow the chosen types; a types view may show each type's
// subtypes in a view of its own.
class FilterSubtypesController final : public SmartFilledController
{
public:
    FilterSubtypesController() { mIncludeEmptyNames = false; }

    void FillFromItems(const std::vector<FilterItem>& rows) override;
    void UpdateViews() override;
    bool HasViews() const override { return SmartFilledController::HasViews() || !mTypeViews.empty(); }
    void RemoveView(IFilterItemView* view) override;
    void ClearViews() override;
    void SetHighlightedIndex(int index, bool value) override;
    std::vector<int> GetActiveIndices() override;
    int GetNextActiveIndex(int from, int step) override;
    std::string GetItemName(int index) override;
    int GetItemCount() override;

    // The subtypes recorded for the type ("All" first when the filter has it).
    std::vector<std::string> GetSubtypesOfType(const std::string& type) const;
    // The view of one type's subtypes; replaces an earlier one of that type.
    void BindTypeView(const std::string& type, IFilterItemView* view);

private:
    // The first chosen type's subtypes while a type is chosen, else the items.
    std::vector<std::string> CurrentList() const;
    bool ListsOneType() const;

    std::vector<std::pair<std::string, IFilterItemView*>> mTypeViews;
    std::vector<std::pair<std::string, std::vector<std::string>>> mSubtypesByType;
};

// Characteristics by kind (styles, genres, characteristics), chosen all-of.
class FilterCharacteristicsController final : public SmartFilledController
{
public:
    void FillFromItems(const std::vector<FilterItem>& rows) override;
    void UpdateViews() override;
    bool HasViews() const override { return SmartFilledController::HasViews() || !mKindViews.empty(); }
    void ClearViews() override;
    void AddKindView(const std::string& kind, IFilterItemView* view);
    const std::map<std::string, std::vector<std::string>>& GetNamesByKind() const { return mNamesByKind; }

private:
    std::vector<std::pair<std::string, IFilterItemView*>> mKindViews;
    std::map<std::string, std::vector<std::string>> mNamesByKind;
};

class FilterTagsController final : public SmartFilledController
{
};

class FilterVariationsController final : public SmartFilledController
{
};

// Designers by their number of presets; rare ones are not offered.
class FilterDesignersController final : public SmartFilledController
{
public:
    // Fewer presets than this in the whole database: not listed.
    static constexpr int64_t kMinimumPresets = 15;
    void FillFromItems(const std::vector<FilterItem>& rows) override;
    void ArrangeItems(std::vector<std::string>& items) override;

private:
    std::vector<FilterItem> mPresetCounts;
};

} // namespace Quarvin::JuceQuarvinLib
