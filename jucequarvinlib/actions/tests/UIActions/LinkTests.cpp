/*
 * Tests the actions that keep parameters linked: a family with one master and its followers, and
 * views whose listed parameters move together. Each test declares parameter values, builds one
 * action from XML text, then drives it by slot calls or by parameter changes and compares the
 * values left behind. Parameters have to exist before the build, because actions are checked
 * against them and take their starting state from them. Refused descriptions make the build return
 * false and leave a message to search.
 */
#include "XmlActionTestSupport.h"

#include "UIActions/LinkedComponentParamDispatcher.h"
#include "UIActions/ViewLinked.h"

#include <gtest/gtest.h>

#include <algorithm>

// The file's own names: its unity batch holds other test files.
namespace LinkTestsLocal
{

using namespace Quarvin::JuceQuarvinLib;
using namespace XmlActionTests;

namespace
{

// Shared fixture: the builder owns the parameter values, so a test reads results from it and not
// from the action under test.
class Links : public ::testing::Test
{
protected:
    // Parameters 10, 20, 30 at the given values (4 items each when discrete).
    bool Build(const std::string& element, std::vector<float> values, int32_t items = 0)
    {
        // Ids come from the position: the first value goes to 10, the third to 30. With two
        // values, parameter 30 is not declared, so such a test reads no more than 10 and 20.
        for (std::size_t i = 0; i < values.size(); ++i)
            builder.Discrete(static_cast<uint32_t>(10 * (i + 1)), items, values[i]);
        return builder.BuildText(Interface("", element));
    }
    float Value(uint32_t id) { return builder.params[id].value; }
    std::vector<float> Values() { return {Value(10), Value(20), Value(30)}; }

    // The builder keeps pointers to the presets and the root, so both are declared before it and
    // destroyed after it.
    PresetsWithUndo presets;
    Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent root{"View Component"};
    Builder builder{&root, &presets};
};

// ---- Linked family ---------------------------------------------------------------------

struct FollowCase
{
    const char* name;
    std::string attributes;
    // Values expected in parameters 20 and 30 after the master's move to 0.6. The Signal case
    // returns before they are read, so its zeros mean nothing.
    float first, second;
};

class FamilyLink : public Links, public ::testing::WithParamInterface<FollowCase>
{
};

TEST_P(FamilyLink, FollowersMoveWithTheMaster)
{
    // The empty prefix, the place counted from 1 and the suffix 0 form the ids: with a count of 3
    // they are 10, 20 and 30. The slots take the index from 0, so index 1 is parameter 20.
    ASSERT_TRUE(Build("<linkedcompparamdispatcher title=\"lk\" param_prefix=\"\" param_suffix=\"0\" params_count=\"3\" " +
                          GetParam().attributes + "/>",
                      {0.5f, 0.2f, 0.9f}))
        << builder.GetLastError();
    auto& link = *Action<LinkedComponentParamDispatcher>(builder, "lk");
    SignalLog signals;
    Quarvin::JuceQuarvinLib::DeclarativeUI::SSignalSlotEntry entry;
    ASSERT_TRUE(link.GetSignal("lcpd_updateparam", entry));
    // The entry holds a pointer to the signal inside a boost::any. The cast has to name exactly
    // this signal type, otherwise any_cast throws.
    boost::any_cast<boost::signals2::signal<void(int, float)>*>(entry.value)->connect([&](int id, float v) {
        signals.lines.push_back(std::to_string(id) + "=" + std::to_string(v));
    });
    // The arguments are the index in the family and its status: 3 makes parameter 10 the master, 1
    // makes the others followers.
    CallSlot(link, "LinkedComponentParamDispatcherStatus", 0, 3);
    CallSlot(link, "LinkedComponentParamDispatcherStatus", 1, 1);
    CallSlot(link, "LinkedComponentParamDispatcherStatus", 2, 1);
    CallSlot(link, "LinkedComponentParamDispatcherStatus", 2, 1);  // linked again: keeps its offset
    // The slot reports the master's new value without writing it to the builder, which is why
    // parameter 10 still reads 0.5 in the signal case.
    CallSlot(link, "lcpdParamChanged", 10, 0.6f);
    // In signal mode the action leaves the parameters alone and emits an id and value for each
    // follower.
    if (GetParam().attributes.find("signal") != std::string::npos)
    {
        EXPECT_EQ(Values(), (std::vector<float>{0.5f, 0.2f, 0.9f}));
        // Sorted first, so the test does not depend on the order in which followers are served.
        // The six decimals come from std::to_string.
        std::sort(signals.lines.begin(), signals.lines.end());
        EXPECT_EQ(signals.lines, (std::vector<std::string>{"20=0.300000", "30=1.000000"}));
        return;
    }
    EXPECT_FLOAT_EQ(Value(20), GetParam().first);
    EXPECT_FLOAT_EQ(Value(30), GetParam().second);
}

// Without options the step of 0.1 is added: 0.2 becomes 0.3 and 0.9 becomes 1.0. Keeping the
// difference gives the same numbers here, as no follower was edited in between. With an absolute
// link both followers take 0.6 itself, even though keep_diff is set too.
INSTANTIATE_TEST_SUITE_P(Links, FamilyLink,
                         ::testing::Values(FollowCase{"SameStep", "", 0.3f, 1.0f},
                                           FollowCase{"KeepDiff", "keep_diff=\"1\"", 0.3f, 1.0f},
                                           FollowCase{"Absolute", "absolute_link=\"1\" keep_diff=\"1\"", 0.6f, 0.6f},
                                           FollowCase{"Signal", "update-mode=\"signal\"", 0.f, 0.f}),
                         [](const auto& info) { return std::string(info.param.name); });

// Valid indices are 0 to 2. Statuses and changes that name anything else must leave both the roles
// and the values as they were.
TEST_F(Links, FamilyLinkIgnoresIndicesOutsideTheFamily)
{
    ASSERT_TRUE(Build("<linkedcompparamdispatcher title=\"lk\" param_prefix=\"\" param_suffix=\"0\" params_count=\"3\"/>",
                      {0.5f, 0.2f, 0.9f}))
        << builder.GetLastError();
    auto& link = *Action<LinkedComponentParamDispatcher>(builder, "lk");
    CallSlot(link, "LinkedComponentParamDispatcherStatus", 7, 3);
    EXPECT_FALSE(link.HasMaster());
    CallSlot(link, "LinkedComponentParamDispatcherStatus", 1, 3);
    // These are the indices just below and just above the family, so an error of one in either
    // bound would add a follower.
    CallSlot(link, "LinkedComponentParamDispatcherStatus", -1, 1);
    CallSlot(link, "LinkedComponentParamDispatcherStatus", 3, 1);
    EXPECT_TRUE(link.GetFollowers().empty());
    // Parameter 20 is the master here but has no followers yet, and -1 is the id of no member, so
    // neither call may move a value.
    CallSlot(link, "lcpdParamChanged", 20, 0.1f);
    CallSlot(link, "lcpdParamChanged", -1, 0.1f);
    EXPECT_EQ(Values(), (std::vector<float>{0.5f, 0.2f, 0.9f}));
    // A master value that is no number moves nobody, now or at the next step.
    CallSlot(link, "LinkedComponentParamDispatcherStatus", 2, 1);
    // Had NaN been kept as the last master value, the next difference would be NaN as well. The
    // step is still counted from 0.2, so the move to 0.3 takes parameter 30 from 0.9 to 1.0.
    CallSlot(link, "lcpdParamChanged", 20, std::nanf(""));
    CallSlot(link, "lcpdParamChanged", 20, 0.3f);
    EXPECT_EQ(Values(), (std::vector<float>{0.5f, 0.2f, 1.0f}));
}

// A follower's own edit replaces the distance stored when it was linked.
TEST_F(Links, FollowerEditedOnItsOwnKeepsItsNewDistance)
{
    ASSERT_TRUE(Build("<linkedcompparamdispatcher title=\"lk\" param_prefix=\"\" param_suffix=\"0\" params_count=\"2\" "
                      "keep_diff=\"1\"/>",
                      {0.5f, 0.3f}))
        << builder.GetLastError();
    auto& link = *Action<LinkedComponentParamDispatcher>(builder, "lk");
    CallSlot(link, "LinkedComponentParamDispatcherStatus", 0, 3);
    CallSlot(link, "LinkedComponentParamDispatcherStatus", 1, 1);
    // The distance was -0.2 and becomes 0.1 - 0.5 = -0.4. The master's move to 0.7 then gives 0.3;
    // the old distance would have given 0.5.
    builder.Change(20, 0.1f);
    CallSlot(link, "lcpdParamChanged", 10, 0.7f);
    EXPECT_FLOAT_EQ(Value(20), 0.3f);
}

// ---- Linked views ------------------------------------------------------------------------

std::string ViewLink(const std::string& attributes, const std::string& element = "view_linked")
{
    // The order of this list gives the positions used by slots and attributes: 0 is parameter 10,
    // 1 is 20 and 2 is 30.
    return "<" + element + " title=\"vl\" " + attributes + ">" + ParamList({10, 20, 30}) + "</" + element + ">";
}

// One change to one parameter, with the values of all three before and after it. Zero items means
// continuous parameters.
struct LinkCase
{
    const char* name;
    std::string attributes;
    std::vector<float> start;
    int32_t items;
    uint32_t moved;
    float to;
    std::vector<float> expected;
};

class LinkModes : public Links, public ::testing::WithParamInterface<LinkCase>
{
};

// The change goes through the builder, as an edit of the parameter would, and not through a slot.
// The vectors are compared exactly, so a follower has to receive the precise value.
TEST_P(LinkModes, ChangeCarriesTheOthers)
{
    const auto& c = GetParam();
    ASSERT_TRUE(Build(ViewLink(c.attributes), c.start, c.items)) << builder.GetLastError();
    builder.Change(c.moved, c.to);
    EXPECT_EQ(Values(), c.expected);
}

// Without a mode all parameters take the moved value. The increasing modes keep the list in
// ascending order and touch just those that break it: raising 20 to 0.95 lifts 30 from 0.9, while
// lowering it to 0.1 pulls 10 down from 0.2. Equal neighbours count as ordered, so moving 20 to
// the last item, where 30 already is, changes nothing else.
INSTANTIATE_TEST_SUITE_P(
    Links, LinkModes,
    ::testing::Values(
        LinkCase{"Notified", "", {0.2f, 0.5f, 0.9f}, 0, 20, 0.7f, {0.7f, 0.7f, 0.7f}},
        LinkCase{"IncreasingUp", "mode=\"increasing\"", {0.2f, 0.5f, 0.9f}, 0, 20, 0.95f, {0.2f, 0.95f, 0.95f}},
        LinkCase{"IncreasingDown", "mode=\"increasing\"", {0.2f, 0.5f, 0.9f}, 0, 20, 0.1f, {0.1f, 0.1f, 0.9f}},
        LinkCase{"DiscreteLowersBefore", "mode=\"discrete-increasing\"", {0.0f, 1.0f / 3, 1.0f}, 4, 30, 0.0f,
                 {0.0f, 0.0f, 0.0f}},
        // The follower takes item / items: 2 / 4, inside item 2's band.
        LinkCase{"DiscreteRaisesAfter", "mode=\"discrete-increasing\"", {0.0f, 1.0f / 3, 1.0f}, 4, 10, 2.0f / 3,
                 {2.0f / 3, 0.5f, 1.0f}},
        LinkCase{"DiscreteInOrderMovesNothing", "mode=\"discrete-increasing\"", {0.0f, 1.0f / 3, 1.0f}, 4, 20, 1.0f,
                 {0.0f, 1.0f, 1.0f}},
        LinkCase{"StartUnlinked", "start-as-unlinked=\"1\"", {0.2f, 0.5f, 0.9f}, 0, 20, 0.7f, {0.2f, 0.7f, 0.9f}}),
    [](const auto& info) { return std::string(info.param.name); });

// Clearing the flag of position 2 takes parameter 30 out in both directions, while 10 and 20 stay
// linked.
TEST_F(Links, NotifyFlagOffNeitherDrivesNorFollows)
{
    ASSERT_TRUE(Build(ViewLink(""), {0.2f, 0.5f, 0.9f})) << builder.GetLastError();
    auto& link = *Action<ViewLinked>(builder, "vl");
    CallSlot(link, "Parameter_NotifyIdx", 2, 0);
    builder.Change(10, 0.4f);
    EXPECT_EQ(Values(), (std::vector<float>{0.4f, 0.4f, 0.9f}));
    builder.Change(30, 0.1f);
    EXPECT_EQ(Values(), (std::vector<float>{0.4f, 0.4f, 0.1f}));
}

struct AffinityCase
{
    const char* name;
    std::string affinity;
    // Values of the three parameters once the link is switched on.
    std::vector<float> on;
};

class LinkAffinity : public Links, public ::testing::WithParamInterface<AffinityCase>
{
};

TEST_P(LinkAffinity, SwitchingOnAligns)
{
    // The defaults are 0.05, 0.1 and 0.15, all different, so a reset to a wrong parameter's
    // default would show.
    for (uint32_t id : {10u, 20u, 30u})
        builder.params[id].defaultValue = 0.05f * static_cast<float>(id / 10);
    // Starting unlinked keeps the uneven values until the slot call, which makes the alignment
    // visible.
    ASSERT_TRUE(Build(ViewLink("start-as-unlinked=\"1\" link-affinity=\"" + GetParam().affinity + "\""),
                      {0.3f, 0.1f, 0.6f}))
        << builder.GetLastError();
    auto& link = *Action<ViewLinked>(builder, "vl");
    CallSlot(link, "ToggleLinkedViewActive", 1);
    EXPECT_EQ(Values(), GetParam().on);
}

// Min takes 0.1 from parameter 20 and max takes 0.6 from parameter 30. Reset gives each parameter
// its own default, so the three may differ although they are linked.
INSTANTIATE_TEST_SUITE_P(Links, LinkAffinity,
                         ::testing::Values(AffinityCase{"Min", "min", {0.1f, 0.1f, 0.1f}},
                                           AffinityCase{"Max", "max", {0.6f, 0.6f, 0.6f}},
                                           AffinityCase{"Reset", "reset", {0.05f, 0.1f, 0.15f}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Follows one link through off, on and a suspended state; each step relies on the state left by
// the one before.
TEST_F(Links, SwitchingOffResetsChosenParametersAndSignals)
{
    for (uint32_t id : {10u, 20u, 30u})
        builder.params[id].defaultValue = 0.5f;
    ASSERT_TRUE(Build(ViewLink("rst-on-unlink=\"0;2\" ignore-updates-condition=\"1\" idx=\"2\""), {0.2f, 0.2f, 0.2f}))
        << builder.GetLastError();
    auto& link = *Action<ViewLinked>(builder, "vl");
    SignalLog signals;
    signals.Int(link, "IsLinkedAlready");
    CallSlot(link, "ToggleLinkedViewActive", 5);  // already on: nothing
    EXPECT_TRUE(signals.lines.empty());
    CallSlot(link, "ToggleLinkedViewActive", 0);
    // Positions 0 and 2 return to the default of 0.5, while parameter 20 is not listed and keeps
    // 0.2.
    EXPECT_EQ(Values(), (std::vector<float>{0.5f, 0.2f, 0.5f}));
    EXPECT_EQ(signals.lines, (std::vector<std::string>{"IsLinkedAlready(2)"}));

    CallSlot(link, "ToggleLinkedViewActive", 1);
    // The call carries an idx and a value. Idx 2 is this link's own and the value 1 equals its
    // ignore condition, so changes stop spreading although the link is on.
    CallSlot(link, "CheckLink", 2, 1);
    builder.Change(20, 0.9f);
    EXPECT_FLOAT_EQ(Value(10), 0.5f);
    // Idx 1 belongs to another link, so the suspension has to stay. The next call with idx 2 and a
    // value other than 1 lifts it.
    CallSlot(link, "CheckLink", 1, 0);
    builder.Change(20, 0.8f);
    EXPECT_FLOAT_EQ(Value(10), 0.5f);
    CallSlot(link, "CheckLink", 2, 0);
    builder.Change(20, 0.7f);
    EXPECT_FLOAT_EQ(Value(10), 0.7f);
}

// Changes that arrive during a load set their own parameter but must not spread, since the link
// would overwrite values the preset brings itself.
TEST_F(Links, NothingPropagatesWhileAPresetLoads)
{
    ASSERT_TRUE(Build(ViewLink(""), {0.2f, 0.5f, 0.9f})) << builder.GetLastError();
    presets.loading = true;
    builder.Change(20, 0.7f);
    EXPECT_EQ(Values(), (std::vector<float>{0.2f, 0.7f, 0.9f}));
}

// Parameter 40 acts as the switch of the link and is not one of the linked parameters, so neither
// the id list nor the alignment includes it.
TEST_F(Links, ControlledLinkFollowsItsControlParameter)
{
    builder.Discrete(40, 2, 0.0f);
    ASSERT_TRUE(Build("<view_linked_controlled title=\"vl\" param=\"40\" start-as-unlinked=\"1\" link-affinity=\"max\">" +
                          ParamList({10, 20, 30}) + "</view_linked_controlled>",
                      {0.2f, 0.5f, 0.9f}))
        << builder.GetLastError();
    auto& link = *Action<ViewLinked>(builder, "vl");
    EXPECT_EQ(link.GetLinkedParamIds(), (std::vector<uint32_t>{10, 20, 30}));
    builder.Change(10, 0.3f);
    EXPECT_FLOAT_EQ(Value(20), 0.5f);
    // Drops what the earlier steps logged, so the check below sees the switch alone.
    presets.undo.log.clear();
    builder.Change(40, 1.0f);
    EXPECT_EQ(Values(), (std::vector<float>{0.9f, 0.9f, 0.9f}));
    EXPECT_FLOAT_EQ(Value(40), 1.0f);
    // The switch and its alignment are undone first to last.
    EXPECT_EQ(presets.undo.log, (std::vector<std::string>{"step forward"}));
    // Switching off leaves the aligned 0.9 in place; the next move of 10 then has no effect on 20.
    builder.Change(40, 0.0f);
    builder.Change(10, 0.1f);
    EXPECT_FLOAT_EQ(Value(20), 0.9f);
}

// Checks the division and its limits: item 2 of 4 gives 0.5, item 3 of 2 would give 1.5 and is
// held at 1.0, item -1 is held at 0, and a count of zero gives 0 instead of a division by zero.
TEST(LinkItemValue, LandsInTheItemOfAnyItemCount)
{
    struct Case
    {
        int32_t item, items;
        float value;
    };
    for (const Case c : {Case{2, 4, 0.5f}, Case{0, 4, 0.0f}, Case{3, 2, 1.0f}, Case{-1, 4, 0.0f}, Case{1, 0, 0.0f}})
        EXPECT_FLOAT_EQ(ViewLinked::ItemValue(c.item, c.items), c.value) << c.item << "/" << c.items;
}

struct LinkRefusal
{
    const char* name;
    std::string element;
    std::string message;
};

class LinkRefusals : public Links, public ::testing::WithParamInterface<LinkRefusal>
{
};

// The expected text may stand anywhere in the last error, but it has to match letter by letter.
TEST_P(LinkRefusals, AtBuild)
{
    EXPECT_FALSE(Build(GetParam().element, {0.1f, 0.2f, 0.3f}));
    EXPECT_NE(builder.GetLastError().find(GetParam().message), std::string::npos) << builder.GetLastError();
}

// Reset positions run from 0 to 2, so 3 is the first one refused. The controlled link is refused
// for the same position, which shows that its control does not count as a fourth entry.
INSTANTIATE_TEST_SUITE_P(
    Links, LinkRefusals,
    ::testing::Values(
        LinkRefusal{"ResetIndexPastTheList", ViewLink("rst-on-unlink=\"3\""),
                    "[ViewLinked] Resettable idx bigger than param list size."},
        LinkRefusal{"ResetIndexNamingTheControl",
                    "<view_linked_controlled title=\"vl\" param=\"40\" rst-on-unlink=\"3\">" + ParamList({10, 20, 30}) +
                        "</view_linked_controlled>",
                    "[ViewLinked] Resettable idx bigger than param list size."},
        LinkRefusal{"ControlFirst",
                    "<view_linked_controlled title=\"vl\">" + ParamList({10, 20, 30}) + "</view_linked_controlled>",
                    "ViewLinkedControlled requires a paramId"},
        LinkRefusal{"UnknownMode", ViewLink("mode=\"loose\""), "Unknown mode loose for ViewLinked"},
        LinkRefusal{"UnknownAffinity", ViewLink("link-affinity=\"mid\""), "Unknown affinity mid for ViewLinked"},
        LinkRefusal{"ConditionWithoutIdx", ViewLink("ignore-updates-condition=\"0\""),
                    "[ViewLinked] vl have ignore-updates-condition attribute set to 1 but no idx is set. "},
        LinkRefusal{"DiscreteModeOnContinuous", ViewLink("mode=\"discrete-increasing\""),
                    "Trying to use the discrete inscreasing mode with non discrete parameters"},
        LinkRefusal{"FamilyWithoutCount", "<linkedcompparamdispatcher title=\"lk\" param_prefix=\"p\"/>",
                    "[LINKED COMPONENT PARAM DISPATCHER] Missing attribute params_count"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

} // namespace LinkTestsLocal
