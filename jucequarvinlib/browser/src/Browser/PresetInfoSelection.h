#pragma once
// The information of the presets selected in the browser, without a view:
// their common values read from the database (a value they disagree on is
// empty and marked as varying), and how the characteristics and tags a user
// toggled over a selection of several presets apply to each of them.

#include "PresetDB/PresetEditInfo.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{
class PresetBrowserModel;
}

namespace Quarvin::JuceQuarvinLib::Browser
{

// (name, selected after the toggle), in the order the user toggled them.
using ToggleList = std::vector<std::pair<std::string, bool>>;

// The rows of the presets with these keys, merged in the database's order;
// the factory flag is set when any of them lies in a factory bank.
PresetEditInfo ReadSelectionInfo(PresetBrowserModel& model, const std::vector<int64_t>& keys);

// One preset's list after the toggles: a name the user did not toggle
// stays, a toggled one follows its last toggle, a name selected by a toggle
// is added when missing. Order kept, additions at the end.
std::vector<std::string> ApplyToggles(const std::vector<std::string>& current, const ToggleList& toggles);

// The same per characteristic group: groups without toggles stay as they are.
std::map<std::string, std::vector<std::string>>
ApplyGroupToggles(const std::map<std::string, std::vector<std::string>>& current,
                  const std::map<std::string, ToggleList>& toggles);

} // namespace Quarvin::JuceQuarvinLib::Browser
