/*
 * Switches pages of an interface on and off as parameters change, for two panel managers and a
 * group of tabs. Each test declares its parameters, builds six pages and one action, and then
 * changes parameters through the builder. The outcome is read as a string of digits, one for each
 * page asked about. Pages that an action does not list stay visible as they were built, which
 * several expected strings rely on. Parameters need their starting values before the build, since
 * the first page is chosen there.
 */
#include "XmlActionTestSupport.h"

#include "UIActions/Panels/EnvelopePanelManagers.h"
#include "UIActions/Panels/EnvelopeTabbedGroup.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace Quarvin::JuceQuarvinLib;
using namespace XmlActionTests;

namespace
{

std::string Pages(std::initializer_list<const char*> names)
{
    std::string xml;
    int x = 0;
    for (const char* name : names)
    {
        xml += "<smartcomponent title=\"" + std::string(name) + "\" x=\"" + std::to_string(x) +
               "\" y=\"0\" w=\"20\" h=\"20\"/>";
        // Pages are 20 wide and start 25 apart, so none overlaps the next.
        x += 25;
    }
    return xml;
}

// Builds the same six pages for every action, so a test can leave some of them out of the action
// and see that they are not touched.
class PanelPages : public ::testing::Test
{
protected:
    bool Build(const std::string& action)
    {
        return builder.BuildText(Interface(Pages({"p0", "p1", "p2", "p3", "c0", "c1"}), action));
    }
    // "0101": which of the pages are visible.
    std::string Shown(std::initializer_list<const char*> names)
    {
        std::string text;
        for (const char* name : names)
            text += builder.GetShared().namedComponents.at(name)->isVisible() ? '1' : '0';
        return text;
    }

    // The builder points to the root, so the root is declared first and outlives it.
    Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent root{"View Component"};
    Builder builder{&root};
};

struct DecideCase
{
    // Position is the place of the changed parameter in the list, where 0 is the selector and 1
    // onwards are the envelopes. The selected envelope counts from 0, so 1 means the envelope at
    // position 2.
    int32_t position, selectorIndex, selected, count;
    // Position of the parameter whose value picks the panel, or -1 when the change has no effect.
    int32_t deciding;
};

class PanelDeciding : public ::testing::TestWithParam<DecideCase>
{
};

TEST_P(PanelDeciding, WhichParameterDecides)
{
    const auto& c = GetParam();
    EXPECT_EQ(Quarvin::JuceQuarvinLib::Panels::DecidingPosition(c.position, c.selectorIndex, c.selected, c.count, 3), c.deciding);
}

// A change of the selector hands the decision to the envelope it names, or keeps it at index 0. A
// change of an envelope counts if that envelope is selected: with selected 1, position 2 decides
// and position 1 does not. Position 3 matches selected 2 but lies beyond the count of 2.
INSTANTIATE_TEST_SUITE_P(Cases, PanelDeciding,
                         ::testing::Values(DecideCase{0, 2, 1, 2, 2},    // the selector picks envelope 2
                                           DecideCase{0, 0, -1, 2, 0},   // index 0: the selector itself
                                           DecideCase{0, 3, 2, 2, -1},   // past the list
                                           DecideCase{1, 0, 1, 2, -1},   // envelope 1 is not shown
                                           DecideCase{2, 0, 1, 2, 2},    // envelope 2 is shown
                                           DecideCase{3, 0, 2, 2, -1})); // past nb-env

// Steps through selector and envelope changes, each starting from the panels the previous one
// left.
TEST_F(PanelPages, EnvelopeManagerShowsThePanelOfTheSelectedEnvelope)
{
    builder.Discrete(1, 3);
    builder.Discrete(2, 4);
    builder.Discrete(3, 4, 1.0f);  // envelope 2: panel choice 3
    ASSERT_TRUE(Build("<envelopepanelmanager title=\"em\" nb-env=\"2\">" + ParamList({1, 2, 3}) +
                      "<panel name=\"p0\"/><panel name=\"p1\"/><panel name=\"p2\"/></envelopepanelmanager>"))
        << builder.GetLastError();
    EXPECT_EQ(Shown({"p0", "p1", "p2"}), "100") << "selector index 0 decides";
    // With three items 1.0 is index 2, so envelope 2 and its parameter 3 take over. That one
    // stands at index 3 of 0 to 3, and there is no panel for it.
    builder.Change(1, 1.0f);
    EXPECT_EQ(Shown({"p0", "p1", "p2"}), "000") << "choice 3 closes all";
    // Index 2 of four items, 2/3 * 3, opens the third panel.
    builder.Change(3, 2.0f / 3.0f);
    EXPECT_EQ(Shown({"p0", "p1", "p2"}), "001");
    builder.Change(2, 1.0f / 3.0f);
    EXPECT_EQ(Shown({"p0", "p1", "p2"}), "001") << "envelope 1 is not shown";
}

// With two panels listed instead of three, both stay visible as built, even when the selector
// moves.
TEST_F(PanelPages, EnvelopeManagerWithTwoPanelsSwitchesNothing)
{
    builder.Discrete(1, 2);
    builder.Discrete(2, 3, 1.0f);
    ASSERT_TRUE(Build("<envelopepanelmanager title=\"em\" nb-env=\"1\">" + ParamList({1, 2}) +
                      "<panel name=\"p0\"/><panel name=\"p1\"/></envelopepanelmanager>"))
        << builder.GetLastError();
    builder.Change(1, 1.0f);
    EXPECT_EQ(Shown({"p0", "p1"}), "11");
}

// The envelope's value chooses between two panels: 0 shows the first, and as little as 0.01 shows
// the second.
TEST_F(PanelPages, MsegManagerSwitchesPanelsAndCompanions)
{
    // Half of three items is index 1, so envelope 1 is selected and parameter 2 decides.
    builder.Discrete(1, 3, 0.5f);
    ASSERT_TRUE(Build("<msegpanelmanager title=\"mm\" nb-envs=\"2\">" + ParamList({1, 2, 3}) +
                      "<panel name=\"p0\"/><panel name=\"p1\"/><presets name=\"c0\"/></msegpanelmanager>"))
        << builder.GetLastError();
    // The companion c0 follows its panel p0. No entry names c1, so its digit stays 1 throughout.
    EXPECT_EQ(Shown({"p0", "c0", "p1", "c1"}), "1101");
    builder.Change(2, 0.01f);
    EXPECT_EQ(Shown({"p0", "c0", "p1", "c1"}), "0011");
    builder.Change(2, 0.0f);
    EXPECT_EQ(Shown({"p0", "c0", "p1", "c1"}), "1101");
}

struct PanelError
{
    const char* action;
    const char* text;
};

class PanelErrors : public PanelPages, public ::testing::WithParamInterface<PanelError>
{
};

TEST_P(PanelErrors, RefusedAtTheBuild)
{
    // Four parameters are declared for each case, so no build can fail because an id between 1 and
    // 4 is unknown.
    for (uint32_t id = 1; id <= 4; ++id)
        builder.Discrete(id, 3);
    EXPECT_FALSE(Build(GetParam().action));
    EXPECT_NE(builder.GetLastError().find(GetParam().text), std::string::npos) << builder.GetLastError();
}

// The manager expects one selector plus one parameter for each envelope: nb-env 2 makes 3, and 4
// are given. The tab group expects two unless synced-param is 0. In the last case p0 to p3 exist,
// so the fifth page is the one that can fail.
INSTANTIATE_TEST_SUITE_P(
    Cases, PanelErrors,
    ::testing::Values(
        PanelError{"<envelopepanelmanager title=\"em\" nb-env=\"2\"><params><multiple_params param=\"1\"/>"
                   "<multiple_params param=\"2\"/><multiple_params param=\"3\"/><multiple_params param=\"4\"/>"
                   "</params></envelopepanelmanager>",
                   "[Envelope Panel Manager] Wrong number of parameters, expected : 3, actual : 4"},
        PanelError{"<envelopepanelmanager title=\"em\" param=\"1\"><panel name=\"p0\"/><panel name=\"p1\"/>"
                   "<panel name=\"p2\"/><panel name=\"p3\"/></envelopepanelmanager>",
                   "[Envelope Panel Manager] Trying to have more than 3 panels."},
        PanelError{"<envelopepanelmanager title=\"em\" param=\"1\"><panel name=\"nowhere\"/></envelopepanelmanager>",
                   "[Env Panel Manager] Component nowhere does not exist."},
        PanelError{"<msegpanelmanager title=\"mm\" param=\"1\"><presets name=\"c0\"/><presets name=\"c1\"/>"
                   "<presets name=\"p0\"/></msegpanelmanager>",
                   "[Envelope Panel Manager] Trying to have more than 2 presets."},
        PanelError{"<env_tabbed_group title=\"tg\" param=\"1\"/>",
                   "[Envelope tabbed group] Wrong number of parameters, expected : 2, actual : 1"},
        PanelError{"<env_tabbed_group title=\"tg\" param=\"1\" synced-param=\"0\"><envelope component=\"p0\"/>"
                   "<envelope component=\"p1\"/><envelope component=\"p2\"/><envelope component=\"p3\"/>"
                   "<envelope component=\"gone\"/></env_tabbed_group>",
                   "[EnvTabbedGroup] Component gone does not exist."}));

// Without a synced-param attribute the group takes two parameters: 1 picks the tab and 2 is the
// switch that splits the third tab.
const char* const kTabs = "<env_tabbed_group title=\"tg\"><params><multiple_params param=\"1\"/>"
                          "<multiple_params param=\"2\"/></params><envelope component=\"p0\"/>"
                          "<envelope component=\"p1\"/><envelope component=\"p2\"/><envelope component=\"p3\"/>"
                          "</env_tabbed_group>";

// Tabs 0 and 1 have one page each, while tab 2 shows p2 or p3 depending on parameter 2.
TEST_F(PanelPages, TabGroupWithSyncSplitsTheThirdTab)
{
    builder.Discrete(1, 4, 2.0f / 3.0f);
    // Written directly because no action exists yet to be told; the build reads it. At 0.5 the
    // switch already picks p3, and at 0.2 it picks p2.
    builder.params[2].value = 0.5f;
    ASSERT_TRUE(Build(kTabs)) << builder.GetLastError();
    auto* group = Action<EnvelopeTabbedGroup>(builder, "tg");
    // Stops the test here, as the pointer is used below.
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(Shown({"p0", "p1", "p2", "p3"}), "0001");
    EXPECT_EQ(group->GetShownTab(), 3);
    builder.Change(2, 0.2f);
    EXPECT_EQ(Shown({"p0", "p1", "p2", "p3"}), "0010");
    builder.Change(1, 1.0f);  // tab 3: nothing changes
    EXPECT_EQ(Shown({"p0", "p1", "p2", "p3"}), "0010");
    // Index 1 of four items, 1/3 * 3, shows p1 whatever the switch says.
    builder.Change(1, 1.0f / 3.0f);
    EXPECT_EQ(Shown({"p0", "p1", "p2", "p3"}), "0100");
    builder.Change(2, 0.9f);  // below tab 2 the switch moves nothing
    EXPECT_EQ(Shown({"p0", "p1", "p2", "p3"}), "0100");
}

// The parameter has three items but the group has two pages. Index 2 hides both, and going back to
// 0 has to bring p0 back.
TEST_F(PanelPages, TabGroupWithoutSyncSkipsPagesItDoesNotHave)
{
    builder.Discrete(1, 3);
    ASSERT_TRUE(Build("<env_tabbed_group title=\"tg\" param=\"1\" synced-param=\"0\"><envelope component=\"p0\"/>"
                      "<envelope component=\"p1\"/></env_tabbed_group>"))
        << builder.GetLastError();
    builder.Change(1, 1.0f);
    EXPECT_EQ(Shown({"p0", "p1", "p2"}), "001") << "p2 is no page of the group";
    builder.Change(1, 0.0f);
    EXPECT_EQ(Shown({"p0", "p1"}), "10");
}

struct GoneCase
{
    const char* name;
    const char* action;
    const char* gone;                          // removed from the interface after the build
    // Applied in order after the removal. Each list leads through the state that would show the
    // missing component and ends in one that changes the remaining pages.
    std::vector<std::pair<uint32_t, float>> changes;
    std::vector<const char*> pages;            // those still there
    const char* shown;
};

class PanelGone : public PanelPages, public ::testing::WithParamInterface<GoneCase>
{
};

// A panel the interface drops after the actions are made (as the builder
// drops an element whose late children fail to build) is skipped; the others
// still follow their parameters.
TEST_P(PanelGone, TheOtherPanelsStillSwitch)
{
    const GoneCase& g = GetParam();
    builder.Discrete(1, 3);
    builder.Discrete(2, 3);
    ASSERT_TRUE(Build(g.action)) << builder.GetLastError();
    // Fetched before the name is erased, since both the parent lookup and the removal need the
    // pointer.
    auto* gone = builder.GetShared().namedComponents.at(g.gone);
    auto* parent = dynamic_cast<Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent*>(gone->getParentComponent());
    ASSERT_NE(parent, nullptr);
    // The component leaves its parent first and the name map next, so neither route leads to it
    // during the changes.
    parent->RemoveRelativeChild(gone);
    builder.GetShared().namedComponents.erase(g.gone);
    for (const auto& [id, value] : g.changes)
        builder.Change(id, value);
    std::string shown;
    for (const char* page : g.pages)
        shown += builder.GetShared().namedComponents.at(page)->isVisible() ? '1' : '0';
    EXPECT_EQ(shown, g.shown);
}

// In the envelope case parameter 1 at 0.5 selects envelope 1. Its parameter 2 then asks for the
// missing p1 at index 1 and for p2 at index 2, which gives 01 for p0 and p2. The mseg case ends on
// 0, where p0 shows without its companion c0 while p1 and c1 hide. The tab group passes over p1 on
// its way to p2.
INSTANTIATE_TEST_SUITE_P(
    Actions, PanelGone,
    ::testing::Values(
        GoneCase{"EnvelopeManager",
                 "<envelopepanelmanager title=\"em\" nb-env=\"1\"><params><multiple_params param=\"1\"/>"
                 "<multiple_params param=\"2\"/></params><panel name=\"p0\"/><panel name=\"p1\"/>"
                 "<panel name=\"p2\"/></envelopepanelmanager>",
                 "p1", {{1, 0.5f}, {2, 0.5f}, {2, 1.0f}}, {"p0", "p2"}, "01"},
        GoneCase{"MsegManager",
                 "<msegpanelmanager title=\"mm\" nb-envs=\"1\"><params><multiple_params param=\"1\"/>"
                 "<multiple_params param=\"2\"/></params><panel name=\"p0\"/><panel name=\"p1\"/>"
                 "<presets name=\"c0\"/><presets name=\"c1\"/></msegpanelmanager>",
                 "c0", {{1, 0.5f}, {2, 1.0f}, {2, 0.0f}}, {"p0", "p1", "c1"}, "100"},
        GoneCase{"TabGroup",
                 "<env_tabbed_group title=\"tg\" param=\"1\" synced-param=\"0\"><envelope component=\"p0\"/>"
                 "<envelope component=\"p1\"/><envelope component=\"p2\"/></env_tabbed_group>",
                 "p1", {{1, 0.5f}, {1, 1.0f}}, {"p0", "p2"}, "01"}),
    [](const ::testing::TestParamInfo<GoneCase>& info) { return std::string(info.param.name); });

}  // namespace
