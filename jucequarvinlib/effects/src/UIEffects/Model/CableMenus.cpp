/*
 * Turns display-order lists into submenu entries and switches entries or whole submenus on and
 * off. Both readers parse the list, check its length, then check each index as it is added; a
 * failure throws, so no half-filled menu is returned. New entries and submenus start out enabled.
 */
#include "UIEffects/Model/CableMenus.h"

#include "UIEffects/Model/CableConnections.h"

#include "CException.h"

#include <algorithm>
#include <cstdint>

namespace Quarvin::JuceQuarvinLib::Effects::Cables
{

namespace
{
// Prints the value as the range checks compare it, so a refused -1 appears in the message as
// 4294967295.
std::string Unsigned(int value) { return std::to_string(static_cast<uint32_t>(value)); }

std::vector<int> Parts(const std::string& displayOrder, const std::string& managerName, const char* step)
{
    auto parts = ParseDisplayOrder(displayOrder);
    if (!parts)
        throw CException("display-order " + displayOrder + " attribute on component " + managerName +
                             ": a part is not a number",
                         step, 0);
    return *parts;
}

[[noreturn]] void Refuse(const std::string& displayOrder, const std::string& managerName, const std::string& ending,
                         const char* step)
{
    throw CException("display-order " + displayOrder + " attribute on component " + managerName + ending, step, 0);
}
}  // namespace

CableSubMenu ReadInputSubMenu(const std::string& title, const std::string& displayOrder, int itemCount, int inputCount,
                              const std::string& managerName)
{
    constexpr const char* kStep = "AddInputSubMenu";
    const std::vector<int> parts = Parts(displayOrder, managerName, kStep);
    // A negative count is raised to 0 before the cast; otherwise it would turn into a huge limit
    // and let any list through.
    if (parts.size() > static_cast<std::size_t>(std::max(itemCount, 0)))
        Refuse(displayOrder, managerName, " not well formed (idxVstX_idxVstY_...)", kStep);
    CableSubMenu menu{title, {}, true};
    for (const int index : parts)
    {
        // As unsigned, a negative index becomes very large, so this one comparison refuses both
        // ends of the range.
        if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(std::max(inputCount, 0)))
            Refuse(displayOrder, managerName, " out of order for indexParam " + Unsigned(index), kStep);
        menu.items.emplace_back(index, true);
    }
    return menu;
}

// The counts swap roles compared with the input reader: inputCount limits the length and itemCount
// the values. The place in the list must also stay below itemCount, so with 2 items and 5 inputs
// the list 0_1_0 passes the length check but is refused at place 2.
CableSubMenu ReadOutputSubMenu(const std::string& title, const std::string& displayOrder, int itemCount, int inputCount,
                               const std::string& managerName)
{
    constexpr const char* kStep = "AddOutputSubMenu";
    const std::vector<int> parts = Parts(displayOrder, managerName, kStep);
    if (parts.size() > static_cast<std::size_t>(std::max(inputCount, 0)))
        Refuse(displayOrder, managerName, " not well formed (idxVstX_idxVstY_...)", kStep);
    CableSubMenu menu{title, {}, true};
    const auto items = static_cast<uint32_t>(std::max(itemCount, 0));
    for (std::size_t d = 0; d < parts.size(); ++d)
    {
        if (static_cast<uint32_t>(parts[d]) >= items)
            Refuse(displayOrder, managerName, " out of order for indexParam " + Unsigned(parts[d]), kStep);
        if (d >= items)
            Refuse(displayOrder, managerName, " out of order for indexDisplay " + Unsigned(static_cast<int>(d)), kStep);
        menu.items.emplace_back(parts[d], true);
    }
    return menu;
}

void SetFlatItemEnabled(std::vector<CableSubMenu>& menus, int index, bool enabled)
{
    if (index < 0)
        return;
    // Each submenu passed takes its size off the index. With submenus of 3 and 2 entries, index 4
    // leaves 1 and reaches the second entry of the second submenu.
    auto remaining = static_cast<std::size_t>(index);
    for (CableSubMenu& menu : menus)
    {
        if (remaining < menu.items.size())
        {
            menu.items[remaining].second = enabled;
            return;
        }
        remaining -= menu.items.size();
    }
}

void SetSubMenuEnabled(std::vector<CableSubMenu>& menus, int index, bool enabled)
{
    if (index >= 0 && static_cast<std::size_t>(index) < menus.size())
        menus[static_cast<std::size_t>(index)].enabled = enabled;
}

}  // namespace Quarvin::JuceQuarvinLib::Effects::Cables
