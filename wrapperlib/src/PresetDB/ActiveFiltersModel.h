#pragma once
// The filter values that restrict the result list now, one entry each, in
// filter order, so that a view can show them together and remove any one.

#include "PresetDB/PresetQuery.h"

#include <functional>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

class PresetBrowserModel;

struct ActiveFilterEntry
{
    FilterKind mKind = FilterKind::kTypes;
    std::string mName;
    // Kept with the entry and handed back to mRemove: the group the value
    // is listed under (a characteristic's group, a subtype's type; empty
    // for the other filters) and a second value no filter here needs.
    std::string mFirstValue;
    std::string mSecondValue;
    // Called with the entry's name, its two values and its kind to take it
    // out of its filter.
    std::function<void(const std::string&, const std::string&, const std::string&, FilterKind)> mRemove;
};

class ActiveFiltersModel
{
public:
    explicit ActiveFiltersModel(PresetBrowserModel& model) : mModel(model) {}

    // Reads the chosen names of every filter (the search text too, as
    // kind-less entry) and tells the view.
    void Rebuild();
    const std::vector<ActiveFilterEntry>& GetEntries() const { return mEntries; }
    std::vector<std::string> GetNames() const;
    // Removes entry index; with invoke its filter forgets the value first.
    // When one entry is left afterwards the list is read again.
    void RemoveFilter(size_t index, bool invoke);
    // Every filter and the search cleared.
    void RemoveAll();
    // Called after each rebuild with the names.
    std::function<void(const std::vector<std::string>&)> mOnChanged;

private:
    std::string GroupOf(FilterKind kind, const std::string& name);

    PresetBrowserModel& mModel;
    std::vector<ActiveFilterEntry> mEntries;
};

} // namespace Quarvin::JuceQuarvinLib
