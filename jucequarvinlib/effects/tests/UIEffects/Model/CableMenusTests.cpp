// The connection menus' submenus read from "display-order" lists, the
// refusals that name the faulty index, and the flat entry numbering.
#include "UIEffects/Model/CableMenus.h"

#include "CException.h"

#include <gtest/gtest.h>

namespace
{
using namespace Quarvin::JuceQuarvinLib::Effects::Cables;

struct SubMenuCase
{
    bool input;
    const char* order;
    std::vector<int> entries;
    const char* error;  // empty: read
};

class SubMenuReading : public ::testing::TestWithParam<SubMenuCase>
{
};

// Three items, two cable inputs.
TEST_P(SubMenuReading, ReadsOrRefuses)
{
    const SubMenuCase& c = GetParam();
    // Wrapped in a lambda, so that one call serves both outcomes and the refused lists throw
    // inside the try block below.
    const auto read = [&] {
        return c.input ? ReadInputSubMenu("T", c.order, 3, 2, "Patch") : ReadOutputSubMenu("T", c.order, 3, 2, "Patch");
    };
    if (std::string(c.error).empty())
    {
        std::vector<int> entries;
        for (const auto& [index, enabled] : read().items)
        {
            entries.push_back(index);
            EXPECT_TRUE(enabled);
        }
        EXPECT_EQ(entries, c.entries) << c.order;
        return;
    }
    try
    {
        read();
        // Reached only when nothing was thrown; without it a faulty list that was read would pass.
        ADD_FAILURE() << c.order << " was read";
    }
    catch (const Quarvin::CException& error)
    {
        EXPECT_EQ(std::string(error.what()).find(c.error) != std::string::npos, true) << error.what();
    }
}

// Input lists may name the two cable inputs, 0 and 1, so 2 is refused; output lists may name the
// three items, so 3 is refused. The indexes in 0_1_2 are all in range, so that list is refused for
// its length. The message shows -1 as an unsigned 32-bit number, 4294967295.
INSTANTIATE_TEST_SUITE_P(
    Orders, SubMenuReading,
    ::testing::Values(SubMenuCase{true, "1__0", {1, 0}, ""}, SubMenuCase{true, "", {}, ""},
                      SubMenuCase{true, "0_1_0_1", {}, "display-order 0_1_0_1 attribute on component Patch not well formed"},
                      SubMenuCase{true, "2", {}, "out of order for indexParam 2"},
                      SubMenuCase{true, "-1", {}, "out of order for indexParam 4294967295"},
                      SubMenuCase{true, "x", {}, "not a number"}, SubMenuCase{false, "_2_1_", {2, 1}, ""},
                      SubMenuCase{false, "0_1_2", {}, "not well formed"},
                      SubMenuCase{false, "3", {}, "out of order for indexParam 3"}));

TEST(CableMenus, FlatIndexCountsThroughEverySubmenu)
{
    // Menu A covers the flat indexes 0 and 1 and menu B covers 2 to 5, so 3 is B's second item and
    // 6 is the first index past the end.
    std::vector<CableSubMenu> menus{{"A", {{0, true}, {1, true}}, true}, {"B", {{0, true}, {1, true}, {2, true}, {3, true}}, true}};
    SetFlatItemEnabled(menus, 3, false);
    EXPECT_FALSE(menus[1].items[1].second);
    SetFlatItemEnabled(menus, 6, false);
    SetFlatItemEnabled(menus, -1, false);
    int disabled = 0;
    for (const auto& menu : menus)
        for (const auto& item : menu.items)
            disabled += item.second ? 0 : 1;
    EXPECT_EQ(disabled, 1) << "past the end and negative change nothing";
    // Submenus are numbered on their own from 0: 1 is B, and 2 lies past the end and changes
    // nothing.
    SetSubMenuEnabled(menus, 1, false);
    SetSubMenuEnabled(menus, 2, false);
    EXPECT_TRUE(menus[0].enabled);
    EXPECT_FALSE(menus[1].enabled);
}

}  // namespace
