/*
 * Reads what the selected presets have in common from the database, and works out what a batch of
 * user toggles does to each preset's names. ReadSelectionInfo turns the keys into one SQL list,
 * runs two queries with it and folds the rows into a PresetEditInfo. ApplyToggles works on plain
 * name lists, and ApplyGroupToggles runs it for each group that has toggles. Nothing is written to
 * the database here; the caller stores the returned lists.
 */
#include "Browser/PresetInfoSelection.h"

#include "Browser/BrowserStrings.h"

#include "PresetDB/PresetBrowserModel.h"

#include <algorithm>

namespace Quarvin::JuceQuarvinLib::Browser
{

namespace
{
// Keys 3, 8 and 12 give "3, 8, 12"; the separator is left out while the list is still empty.
std::string SelectionKeyList(const std::vector<int64_t>& keys)
{
    std::string list;
    for (const int64_t key : keys)
        list += (list.empty() ? "" : ", ") + std::to_string(key);
    return list;
}
} // namespace

PresetEditInfo ReadSelectionInfo(PresetBrowserModel& model, const std::vector<int64_t>& keys)
{
    PresetEditInfo info;
    // An empty selection runs no query and returns the record as constructed.
    if (keys.empty())
        return info;
    // Keys are numbers written here, never user text.
    const std::string list = SelectionKeyList(keys);
    // Columns of the information query, in its order, and their fields.
    static constexpr int kColumnFields[] = {-1,
                                            PresetEditInfo::kComment,
                                            PresetEditInfo::kName,
                                            PresetEditInfo::kBankKey,
                                            PresetEditInfo::kInstrumentKey,
                                            PresetEditInfo::kDesigner,
                                            PresetEditInfo::kTypeKey,
                                            PresetEditInfo::kTypeName,
                                            PresetEditInfo::kBankName,
                                            PresetEditInfo::kFavorite,
                                            PresetEditInfo::kFilePath,
                                            PresetEditInfo::kSubtypeKey,
                                            PresetEditInfo::kSubtypeName};
    model.GetDatabase().Execute(std::string(BrowserStrings::Info::SelectPresetInfo) + list + ")", {},
                                [&](const SqlRow& row) {
                                    // Columns are mapped by position, so a row of another width is
                                    // dropped rather than read into the wrong fields.
                                    if (row.ColumnCount() != 13)
                                        return;
                                    // mKeys follows the rows, so it can be ordered differently
                                    // from keys, and a key without a row is missing from it.
                                    info.mKeys.push_back(row.String(0));
                                    for (int column = 1; column < 13; ++column)
                                        info.MergeValue(kColumnFields[column], row.String(column));
                                });
    const auto factories = model.GetDatabase().QueryStringList(
        "SELECT factory FROM Packs WHERE key_id IN ( SELECT DISTINCT pack FROM Preset_Id WHERE key_id IN (" + list +
        "))");
    info.mFactory = std::find(factories.begin(), factories.end(), "1") != factories.end();
    return info;
}

std::vector<std::string> ApplyToggles(const std::vector<std::string>& current, const ToggleList& toggles)
{
    // Scans to the end so that the last toggle of a name wins. The pointer refers into toggles;
    // null means the name was not toggled.
    const auto lastToggle = [&toggles](const std::string& name) -> const bool* {
        const bool* found = nullptr;
        for (const auto& [toggled, selected] : toggles)
            if (toggled == name)
                found = &selected;
        return found;
    };
    std::vector<std::string> result;
    for (const std::string& name : current)
    {
        const bool* toggle = lastToggle(name);
        // With current {A, B} and toggles B off, C on, A off, A on, this pass keeps A and drops B,
        // and the next one appends C. The search also removes duplicates.
        if ((toggle == nullptr || *toggle) && std::find(result.begin(), result.end(), name) == result.end())
            result.push_back(name);
    }
    for (const auto& [name, selected] : toggles)
    {
        const bool* toggle = lastToggle(name);
        if (*toggle && std::find(result.begin(), result.end(), name) == result.end())
            result.push_back(name);
    }
    return result;
}

std::map<std::string, std::vector<std::string>>
ApplyGroupToggles(const std::map<std::string, std::vector<std::string>>& current,
                  const std::map<std::string, ToggleList>& toggles)
{
    std::map<std::string, std::vector<std::string>> result = current;
    for (const auto& [group, list] : toggles)
    {
        if (list.empty())
            continue;
        const auto found = current.find(group);
        result[group] = ApplyToggles(found != current.end() ? found->second : std::vector<std::string>(), list);
        // A group whose last name was toggled off loses its entry instead of staying as an empty
        // list.
        if (result[group].empty())
            result.erase(group);
    }
    return result;
}

} // namespace Quarvin::JuceQuarvinLib::Browser
