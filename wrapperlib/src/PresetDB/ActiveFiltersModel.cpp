/*
 * Flattens the selected values of the browser model's filters into one list of entries and keeps a
 * view informed of their names. Rebuild carries the state from the filters into the list; removal
 * goes the other way, through an entry's callback into the filter that owns the value. The filters
 * hold the real selection, and the list is a copy that is stale until the next Rebuild.
 */
#include "PresetDB/ActiveFiltersModel.h"

#include "PresetDB/PresetBrowserModel.h"

#include <algorithm>

namespace Quarvin::JuceQuarvinLib
{

namespace
{
// The entries' order; the instruments only while their filter is enabled.
constexpr FilterKind kShownKinds[] = {FilterKind::kTypes, FilterKind::kSubtypes, FilterKind::kVariations,
                                      FilterKind::kCharacteristics, FilterKind::kPacks, FilterKind::kDesigners,
                                      FilterKind::kTags};
} // namespace

std::string ActiveFiltersModel::GroupOf(FilterKind kind, const std::string& name)
{
    if (kind == FilterKind::kCharacteristics)
    {
        for (const auto& [group, names] : mModel.GetCharacteristicsFilter().GetNamesByKind())
            if (std::find(names.begin(), names.end(), name) != names.end())
                return group;
    }
    else if (kind == FilterKind::kSubtypes)
    {
        // Only the selected types are searched, so a subtype whose type is not selected gets an
        // empty group, and one listed under two selected types gets the first of them.
        for (const std::string& type : mModel.GetTypesFilter().GetSelectedItems())
        {
            const auto subtypes = mModel.GetSubtypesFilter().GetSubtypesOfType(type);
            if (std::find(subtypes.begin(), subtypes.end(), name) != subtypes.end())
                return type;
        }
    }
    return {};
}

void ActiveFiltersModel::Rebuild()
{
    mEntries.clear();
    for (const FilterKind kind : kShownKinds)
    {
        SmartFilledController& filter = mModel.GetFilter(kind);
        if (kind == FilterKind::kVariations && !filter.IsEnabled())
            continue;
        // Characteristics are shown (and removed) only through their views.
        if (kind == FilterKind::kCharacteristics && !filter.HasViews())
            continue;
        for (const std::string& name : filter.GetSelectedItems())
        {
            if (name == "All")
                continue;
            ActiveFilterEntry entry;
            entry.mKind = kind;
            entry.mName = name;
            entry.mFirstValue = GroupOf(kind, name);
            // The filter is looked up by kind at the time of the call, and the closure holds this,
            // so an entry must not be used after the model is gone. The selection test matters
            // because toggling a value that is already deselected would select it again.
            entry.mRemove = [this](const std::string& value, const std::string&, const std::string&, FilterKind of) {
                SmartFilledController& owner = mModel.GetFilter(of);
                if (owner.IsItemSelected(value))
                    owner.ToggleItem(value, true, true);
            };
            mEntries.push_back(std::move(entry));
        }
    }
    if (mOnChanged)
        mOnChanged(GetNames());
}

std::vector<std::string> ActiveFiltersModel::GetNames() const
{
    std::vector<std::string> names;
    names.reserve(mEntries.size());
    for (const ActiveFilterEntry& entry : mEntries)
        names.push_back(entry.mName);
    return names;
}

void ActiveFiltersModel::RemoveFilter(size_t index, bool invoke)
{
    std::string name;
    FilterKind kind = FilterKind::kTypes;
    if (index < mEntries.size())
    {
        // Name and kind are noted before the callback, because they are needed below to tell
        // whether the same entry still stands at index.
        name = mEntries[index].mName;
        kind = mEntries[index].mKind;
        if (invoke && mEntries[index].mRemove)
        {
            // The callback may rebuild the entries: work on a copy.
            const ActiveFilterEntry entry = mEntries[index];
            entry.mRemove(name, entry.mFirstValue, entry.mSecondValue, kind);
        }
    }
    if (mEntries.size() == 1)
    {
        // Reads the filters again instead of erasing by hand; Rebuild also tells the view.
        mEntries.clear();
        Rebuild();
        return;
    }
    // With entries A, B, C and index 1, a callback that rebuilt the list leaves C at index 1, so
    // nothing more is erased. If the list was not rebuilt, B is still there and is erased here,
    // and the view is told.
    if (index < mEntries.size() && mEntries[index].mName == name && mEntries[index].mKind == kind)
    {
        mEntries.erase(mEntries.begin() + static_cast<std::ptrdiff_t>(index));
        if (mOnChanged)
            mOnChanged(GetNames());
    }
}

void ActiveFiltersModel::RemoveAll()
{
    // This also empties the kinds that Rebuild passes over, such as disabled variations. The model
    // is told once after the loop, when the shown kinds have all been emptied.
    for (const FilterKind kind : kShownKinds)
    {
        SmartFilledController& filter = mModel.GetFilter(kind);
        if (filter.HasSelection())
            filter.SetSelectedItems({}, false);
    }
    mModel.OnFilterChanged(mModel.GetFilter(FilterKind::kTypes));
    Rebuild();
}

} // namespace Quarvin::JuceQuarvinLib
