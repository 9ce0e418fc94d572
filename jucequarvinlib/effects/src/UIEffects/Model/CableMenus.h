#pragma once
// The submenus of the cable connection menus: their entries as read from
// "display-order" lists, and the flat numbering the enabling slots use.

#include <string>
#include <utility>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Effects::Cables
{

struct CableSubMenu
{
    std::string title;
    // (index, enabled) in display order.
    std::vector<std::pair<int, bool>> items;
    bool enabled = true;
};

// Menu item ids: an entry is 10 + its index.
inline constexpr int kBypassItem = 1;
inline constexpr int kRemoveItem = 2;
inline constexpr int kFirstEntryItem = 10;

// An input submenu lists cable-input positions, at most itemCount of them,
// each below inputCount; an output submenu lists output positions, at most
// inputCount of them, each below itemCount. Both throw CException naming
// the manager and the faulty index.
CableSubMenu ReadInputSubMenu(const std::string& title, const std::string& displayOrder, int itemCount, int inputCount,
                              const std::string& managerName);
CableSubMenu ReadOutputSubMenu(const std::string& title, const std::string& displayOrder, int itemCount, int inputCount,
                               const std::string& managerName);

// Counts through every entry of the submenus as one list; a negative index
// or one past the last entry changes nothing.
void SetFlatItemEnabled(std::vector<CableSubMenu>& menus, int index, bool enabled);
void SetSubMenuEnabled(std::vector<CableSubMenu>& menus, int index, bool enabled);

}  // namespace Quarvin::JuceQuarvinLib::Effects::Cables
