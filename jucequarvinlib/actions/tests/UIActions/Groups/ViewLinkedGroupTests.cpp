/*
 * Checks a group that moves linked parameters together, either to one common value or at a
 * constant distance. Tests build it over three parameters, link some of them with
 * ChangeGroupValue, move one through the group's own binding, and read the others back. Until that
 * slot is called, the parameters are unlinked.
 */
#include "XmlActionTestSupport.h"

#include "UIActions/Groups/ViewLinkedGroup.h"

#include <gtest/gtest.h>

using namespace Quarvin::JuceQuarvinLib;
using namespace XmlActionTests;

namespace
{

// Parameters 1..3 at 0.5, 0.9 and 0.2.
class Linked : public ::testing::Test
{
protected:
    bool Build(const std::string& attributes = {})
    {
        // The start values are set before the build; offsets such as 0.9 - 0.5 = 0.4 come from
        // them.
        builder.params[1].value = 0.5f;
        builder.params[2].value = 0.9f;
        builder.params[3].value = 0.2f;
        return builder.BuildText(Interface(
            "", "<view_linked_group title=\"lg\" " + attributes + ">" + ParamList({1, 2, 3}) + "</view_linked_group>"));
    }
    ViewLinkedGroup& Group()
    {
        auto* group = Action<ViewLinkedGroup>(builder, "lg");
        if (!group)
            throw std::runtime_error("no group");
        return *group;
    }
    // What the user does: sets one parameter through the group's own binding.
    void Move(uint32_t id, float value) { Group().SetValue(id, true, value); }
    float Value(uint32_t id) { return builder.params[id].value; }

    Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent root{"View Component"};
    Builder builder{&root};
};

TEST_F(Linked, UnlinkedParametersMoveAlone)
{
    ASSERT_TRUE(Build()) << builder.GetLastError();
    Move(1, 0.3f);
    EXPECT_FLOAT_EQ(Value(2), 0.9f);
    EXPECT_FLOAT_EQ(Value(3), 0.2f);
}

TEST_F(Linked, CopyModeSetsTheGroupToTheSameValue)
{
    // The mode name is case-sensitive: "Offset" is not "offset" and so gives copying.
    ASSERT_TRUE(Build("mode=\"Offset\"")) << builder.GetLastError();
    CallSlot(Group(), "ChangeGroupValue", 0, 1);
    CallSlot(Group(), "ChangeGroupValue", 1, 1);
    // Indices run from 0 to 2, so 3 and -1 are ignored. Index 2 is not linked, and parameter 3
    // keeps 0.2.
    CallSlot(Group(), "ChangeGroupValue", 3, 1);
    CallSlot(Group(), "ChangeGroupValue", -1, 1);
    Move(1, 0.3f);
    EXPECT_FLOAT_EQ(Value(2), 0.3f);
    EXPECT_FLOAT_EQ(Value(3), 0.2f);
    builder.params[2].log.clear();
    Move(1, 0.3f);
    EXPECT_TRUE(builder.params[2].log.empty()) << "already at the value";
}

// The distance is 0.4. Moving to 0.7 asks for 1.1 and stops at 1.0, yet the way back to 0.5 gives
// 0.9 again, as the limit does not shorten the stored distance.
TEST_F(Linked, OffsetModeKeepsTheDistanceThroughTheLimits)
{
    ASSERT_TRUE(Build("mode=\"offset\"")) << builder.GetLastError();
    CallSlot(Group(), "ChangeGroupValue", 0, 2);
    CallSlot(Group(), "ChangeGroupValue", 1, 2);
    Move(1, 0.7f);
    EXPECT_FLOAT_EQ(Value(2), 1.0f);
    Move(1, 0.5f);
    EXPECT_FLOAT_EQ(Value(2), 0.9f);
}

TEST_F(Linked, SuspendedLinksAndTheHeldKeyMoveOnlyTheChangedParameter)
{
    ASSERT_TRUE(Build("mode=\"offset\" suspend-link=\"shift\"")) << builder.GetLastError();
    CallSlot(Group(), "ChangeGroupValue", 0, 1);
    CallSlot(Group(), "ChangeGroupValue", 1, 1);
    bool shift = true;
    // The lambda reads shift by reference, so changing the variable acts as pressing or releasing
    // the key.
    Group().SetModifierSource([&] { return juce::ModifierKeys(shift ? juce::ModifierKeys::shiftModifier : 0); });
    Move(1, 0.6f);
    EXPECT_FLOAT_EQ(Value(2), 0.9f);
    shift = false;
    // The new offset holds: 0.3 apart now.
    Move(1, 0.5f);
    EXPECT_FLOAT_EQ(Value(2), 0.8f);
    CallSlot(Group(), "SuspendLinks", 1);
    // Parameter 1 goes to 0.4 alone, which widens the distance to 0.8 - 0.4 = 0.4, so the move to
    // 0.3 after the -1 call gives 0.7.
    Move(1, 0.4f);
    EXPECT_FLOAT_EQ(Value(2), 0.8f);
    CallSlot(Group(), "SuspendLinks", -1);
    Move(1, 0.3f);
    EXPECT_FLOAT_EQ(Value(2), 0.7f);
}

}  // namespace
