/*
 * Checks the base class that binds a list of parameter ids and gives some of them roles by name.
 * Ids and names are paired by position, and a role can then be asked for its id or its position in
 * the binding. A bare subclass with the roles a, b and c is constructed, rebound or told of a
 * value change, and its roles are queried again. Bad lists show up as exceptions from the
 * constructor, a wrong index as a logged line.
 */
#include "UIActions/IViewControlledWithParamList.h"

#include "ActionTestSupport.h"
#include "Support/ErrorLogCapture.h"
#include "Widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace ActionTests;

namespace
{

const std::vector<std::string> kRoles = {"a", "b", "c"};

class Roles : public IViewControlledWithParamList
{
public:
    // The default count of 3 equals the number of roles; a different count makes the base
    // constructor throw.
    Roles(WidgetTests::FakeGenerator& generator, const std::vector<uint32_t>& ids,
          const std::vector<std::string>& names, SmartComponent* component = nullptr, uint32_t count = 3)
        : IViewControlledWithParamList(&generator, component, count, kRoles, ids, names)
    {
    }
    void UpdateViewFromModel(uint32_t) override {}
};

struct FillCase
{
    const char* name;
    std::vector<uint32_t> ids;
    std::vector<std::string> names;
    // This and the next list are indexed by role, not by the order of the names. An unfilled role
    // has position 0, which is also a real position, so only the id tells the two apart.
    std::vector<uint32_t> idByRole;
    std::vector<std::size_t> positionByRole;
};

class ParamListFills : public ::testing::TestWithParam<FillCase>
{
protected:
    WidgetTests::FakeGenerator generator;
};

TEST_P(ParamListFills, PairNamesWithIdsByPosition)
{
    Roles roles(generator, GetParam().ids, GetParam().names);
    for (std::size_t k = 0; k < kRoles.size(); ++k)
    {
        EXPECT_EQ(roles.GetParamIdByName(k), GetParam().idByRole[k]) << kRoles[k];
        EXPECT_EQ(roles.GetControllerIdxByName(k), GetParam().positionByRole[k]) << kRoles[k];
    }
    // The binding covers the ids given, named or not.
    EXPECT_EQ(roles.GetBindingCount(), GetParam().ids.size());
}

constexpr uint32_t kNone = IViewControlled::kNoParam;

// In the first case b takes id 10 at position 0 and a takes 20 at position 1, so by role the ids
// read 20, 10, none. The later of two equal names wins.
INSTANTIATE_TEST_SUITE_P(
    IViewControlledWithParamList, ParamListFills,
    ::testing::Values(FillCase{"OutOfOrder", {10, 20}, {"b", "a"}, {20, 10, kNone}, {1, 0, 0}},
                      FillCase{"NoNames", {7}, {}, {kNone, kNone, kNone}, {0, 0, 0}},
                      FillCase{"TwiceKeepsTheLater", {5, 6}, {"c", "c"}, {kNone, kNone, 6}, {0, 0, 1}},
                      FillCase{"MoreNamesThanIdsPairOnlyWhatHasAnId", {5}, {"a", "b"}, {5, kNone, kNone}, {0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IViewControlledWithParamList, RefusesBadListsAndMissingRoles)
{
    WidgetTests::FakeGenerator generator;
    EXPECT_EQ(ThrownText([&] {
                  Roles(generator, {1}, {}, nullptr, 2);
              }).rfind("IViewControlledWithParamList : param count and param name incompatible", 0),
              0u);
    SmartComponent owner("Owner");
    // Role names are case-sensitive, so "B" is refused; the message starts with the name of the
    // component given.
    EXPECT_EQ(ThrownText([&] { Roles(generator, {1}, {"B"}, &owner); }).rfind("Owner : unsupported parameter B", 0),
              0u);
    Roles roles(generator, {1}, {"b"});
    EXPECT_EQ(
        ThrownText([&] { roles.CheckRequiredParameter("Knob", 0); }).rfind("Knob: Missing required parameter .", 0),
        0u);
    EXPECT_EQ(ThrownText([&] { roles.CheckRequiredParameter("Knob", 1); }), "");
}

TEST(IViewControlledWithParamList, ARebindingMovesTheRoleAtThatPosition)
{
    WidgetTests::FakeGenerator generator;
    Roles roles(generator, {30, 40}, {"c", "b"});
    // Position 0 belongs to c, so c follows to 99. Role a, unfilled, also reports position 0 and
    // must not pick up the id.
    roles.SetParamIdForIndex(0, 99, true);
    EXPECT_EQ(roles.GetParamIdByName(0), kNone);
    EXPECT_EQ(roles.GetParamIdByName(1), 40u);
    EXPECT_EQ(roles.GetParamIdByName(2), 99u);
}

TEST(IViewControlledWithParamList, AValueChangeAtAPositionStoresTheIdOfItsRoleOnly)
{
    WidgetTests::FakeGenerator generator;
    Roles roles(generator, {30, 40}, {"c", "b"});
    IViewControlled& binding = roles;
    binding.OnParameterValueChanged(1, 77);
    EXPECT_EQ(roles.GetParamIdByName(1), 77u);
    EXPECT_EQ(roles.GetParamIdByName(2), 30u);
    // Position 0 is also what the unfilled role "a" holds; it stays unfilled.
    binding.OnParameterValueChanged(0, 88);
    EXPECT_EQ(roles.GetParamIdByName(0), kNone);
    EXPECT_EQ(roles.GetParamIdByName(2), 88u);
    // Only positions 0 and 1 exist, so this changes nothing.
    binding.OnParameterValueChanged(5, 99);
    EXPECT_EQ(roles.GetParamIdByName(1), 77u);
}

TEST(IViewControlledWithParamList, AnIndexOutsideTheBindingGivesNoParameterAndALocatedLogLine)
{
    WidgetTests::FakeGenerator generator;
    Roles roles(generator, {30, 40}, {"c", "b"});
    Quarvin::WrapperLib::Testing::ErrorLogCapture log({"gui"});
    // Two bindings take indices 0 and 1, so 2 is the first one outside.
    EXPECT_EQ(roles.GetParamIdFromIdx(2), kNone);
    EXPECT_TRUE(log.Logged("IViewControlled:")) << log.Text();
    EXPECT_TRUE(log.Logged(" [ GetParamIdFromIdx ] Cannot find index 2 on the parameter controller list (size:2)"))
        << log.Text();
}

}  // namespace
