/*
 * Checks the dispatcher that puts nodes into numbered groups, where a node keeps its group in a
 * parameter and shows it on its frames. The fixture builds three nodes and two frames from XML,
 * and tests drive the dispatcher through its slots, through clicks handed straight to its handler,
 * or through parameter changes. Effects are read from parameter values, counts per group, frame
 * borders and a log of signals. The dispatcher exists only after a successful build, so tests that
 * use it build first.
 */
#include "XmlActionTestSupport.h"

#include "UIActions/Groups/GroupDispatcher.h"

#include "Support/ErrorLogCapture.h"

#include <gtest/gtest.h>

using namespace Quarvin::JuceQuarvinLib;
using namespace XmlActionTests;

namespace
{

// Three nodes on parameters 1..3 (five values: no group, groups 1..4), each
// drawn by a frame; node 3 has no component.
class Groups : public ::testing::Test
{
protected:
    // Five values lie 0.25 apart, so group 3 is 0.75. The parameters get their count before the
    // build, which refuses a node with more than five values.
    bool Build(int32_t count = 5)
    {
        for (uint32_t id = 1; id <= 3; ++id)
            builder.Discrete(id, count);
        const std::string frames = "<smartcomponent title=\"f1\" x=\"0\" y=\"0\" w=\"40\" h=\"40\" border=\"1\"/>"
                                   "<smartcomponent title=\"f2\" x=\"50\" y=\"0\" w=\"40\" h=\"40\" border=\"1\"/>";
        return builder.BuildText(Interface(
            frames, "<group_dispatcher title=\"gd\">"
                    "<node name=\"a\" param=\"1\"><component name=\"f1\"/></node>"
                    "<node name=\"b\" param=\"2\"><component name=\"f2\"/></node>"
                    "<node name=\"c\" param=\"3\"/></group_dispatcher>"));
    }
    GroupDispatcher& Gd()
    {
        auto* gd = Action<GroupDispatcher>(builder, "gd");
        // Throws because gtest's ASSERT macros return without a value and cannot be used in a
        // function that returns one.
        if (!gd)
            throw std::runtime_error("no dispatcher");
        return *gd;
    }
    DeclarativeUI::SmartComponent& Frame(const std::string& name)
    {
        return *builder.GetShared().namedComponents.at(name);
    }
    // Needs the dispatcher, so it is called after Build. The three signals share one log, which
    // keeps their order.
    void Listen()
    {
        for (const char* name : {"SelectGroup", "GroupIsNonEmpty", "GroupIsEmpty"})
            signals.Int(Gd(), name);
    }
    void ClickOn(const std::string& name) { Gd().onSmartComponentClicked(&Frame(name), WidgetTests::MouseAt(Frame(name), {5, 5})); }

    Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent root{"View Component"};
    Builder builder{&root};
    SignalLog signals;
};

TEST_F(Groups, ClickPutsTheNodeInTheCurrentGroupAndASecondClickTakesItOut)
{
    ASSERT_TRUE(Build()) << builder.GetLastError();
    Listen();
    CallSlot(Gd(), "CurrentGroupNumberChanged", 3);
    ClickOn("f1");
    EXPECT_FLOAT_EQ(builder.params[1].value, 0.75f);
    EXPECT_EQ(Gd().GetCount(3), 1);
    EXPECT_EQ(Frame("f1").GetBorderColour(), GroupDispatcher::GroupColour(3));
    // A dash length of -1 goes with the border of a grouped node, 2 with the idle one.
    EXPECT_FLOAT_EQ(Frame("f1").GetBorderDashLength(), -1.0f);
    EXPECT_NE(std::find(signals.lines.begin(), signals.lines.end(), "GroupIsNonEmpty(3)"), signals.lines.end());
    signals.lines.clear();
    ClickOn("f1");
    EXPECT_FLOAT_EQ(builder.params[1].value, 0.0f);
    EXPECT_EQ(Gd().GetCount(3), 0);
    EXPECT_NE(std::find(signals.lines.begin(), signals.lines.end(), "GroupIsEmpty(3)"), signals.lines.end());
    // Out of its group: dashed in the idle colour.
    EXPECT_EQ(Frame("f1").GetBorderColour(), GroupDispatcher::GroupColour(0));
    EXPECT_FLOAT_EQ(Frame("f1").GetBorderDashLength(), 2.0f);
}

TEST_F(Groups, EveryNodeUpdateAnnouncesItsGroup)
{
    ASSERT_TRUE(Build()) << builder.GetLastError();
    signals.Int(Gd(), "GroupIsEmpty");
    std::vector<std::string> changes;
    Quarvin::JuceQuarvinLib::DeclarativeUI::SSignalSlotEntry entry;
    ASSERT_TRUE(Gd().GetSignal("GroupChanged", entry));
    // The cast throws if the entry holds a signal of another type, so the signature must match
    // exactly.
    boost::any_cast<boost::signals2::signal<void(int, int)>*>(entry.value)->connect([&](int node, int group) {
        changes.push_back(std::to_string(node) + ":" + std::to_string(group));
    });
    builder.Change(3, 0.5f);  // the node without components
    // Only node indices 0 to 2 exist, so -1 and 3 announce nothing. The change above gave node 2
    // the group 0.5 x 4 = 2, and node 0 is in no group, hence "2:2" and "0:0".
    CallSlot(Gd(), "RefreshGroup", -1);
    CallSlot(Gd(), "RefreshGroup", 3);
    CallSlot(Gd(), "RefreshGroup", 0);
    EXPECT_EQ(changes, (std::vector<std::string>{"2:2", "0:0"}));
    EXPECT_EQ(Gd().GetCount(2), 1);
}

TEST_F(Groups, ClearingAGroupEmptiesItAndSelectsNone)
{
    ASSERT_TRUE(Build()) << builder.GetLastError();
    // Nodes a and b go to group 2 and node c to group 1, which has to survive the clearing.
    builder.Change(1, 0.5f);
    builder.Change(2, 0.5f);
    builder.Change(3, 0.25f);
    Listen();
    CallSlot(Gd(), "ClearGroupInt", 2);
    EXPECT_FLOAT_EQ(builder.params[1].value, 0.0f);
    EXPECT_FLOAT_EQ(builder.params[2].value, 0.0f);
    EXPECT_FLOAT_EQ(builder.params[3].value, 0.25f);
    EXPECT_EQ(Gd().GetCount(2), 0);
    // Guards the index below, as size() - 2 would wrap around on a shorter log. The order counts:
    // the group is reported empty before the selection falls back to 0.
    ASSERT_GE(signals.lines.size(), 2u);
    EXPECT_EQ(signals.lines[signals.lines.size() - 2], "GroupIsEmpty(2)");
    EXPECT_EQ(signals.lines.back(), "SelectGroup(0)");
}

TEST_F(Groups, AGroupNumberPastTheCountersIsLoggedAndIgnored)
{
    ASSERT_TRUE(Build()) << builder.GetLastError();
    Listen();
    Quarvin::WrapperLib::Testing::ErrorLogCapture log({"gui"});
    // Five values give the numbers 0 to 4, so 7 has no counter.
    CallSlot(Gd(), "ClearGroupInt", 7);
    EXPECT_TRUE(signals.lines.empty());
    EXPECT_TRUE(log.Logged("no group 7")) << log.Text();
}

TEST_F(Groups, MoreThanFiveValuesIsRefusedAtTheBuild)
{
    EXPECT_FALSE(Build(6));
    EXPECT_NE(builder.GetLastError().find("[Group Dispatcher] gd : the parameter of a node has more than 5 values"),
              std::string::npos)
        << builder.GetLastError();
}

// While editing, f1 is enabled and f2, which is in no group, has a white border. Leaving the mode
// disables f1 and brings back the dashed idle border of f2.
TEST_F(Groups, EditModeOpensTheFramesToClicksAndLeavingItRedrawsThem)
{
    ASSERT_TRUE(Build()) << builder.GetLastError();
    CallSlot(Gd(), "EditModeChanged", 1);
    CallSlot(Gd(), "CurrentGroupNumberChanged", 1);
    EXPECT_TRUE(Frame("f1").isEnabled());
    EXPECT_EQ(Frame("f2").GetBorderColour(), 0xFFFFFFFFu);
    CallSlot(Gd(), "EditModeChanged", 0);
    EXPECT_FALSE(Frame("f1").isEnabled());
    EXPECT_EQ(Frame("f2").GetBorderColour(), GroupDispatcher::GroupColour(0));
    EXPECT_FLOAT_EQ(Frame("f2").GetBorderDashLength(), 2.0f);
}

TEST_F(Groups, ErrorsOfTheBuild)
{
    EXPECT_FALSE(builder.BuildText(Interface("", "<group_dispatcher title=\"gd\"><node name=\"a\"/></group_dispatcher>")));
    EXPECT_NE(builder.GetLastError().find("[Group Dispatcher] gd : The node a does not have a parameter "),
              std::string::npos)
        << builder.GetLastError();
    // With its parameter in order, the node gets as far as the missing component.
    builder.Discrete(1, 5);
    EXPECT_FALSE(builder.BuildText(Interface(
        "", "<group_dispatcher title=\"gd\"><node name=\"a\" param=\"1\"><component name=\"x\"/></node></group_dispatcher>")));
    EXPECT_NE(builder.GetLastError().find("[Group Dispatcher] gd : Child component x of node a does not exist."),
              std::string::npos)
        << builder.GetLastError();
}

}  // namespace
