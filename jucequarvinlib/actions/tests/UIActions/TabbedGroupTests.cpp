/*
 * Tests tab selection in two layers: first the plain arithmetic for indices, slide direction, step
 * counts and box blur, then whole groups built from XML, some of them bound to a discrete
 * parameter. The shared fixture builds toggle buttons and coloured pages under one root, finds the
 * group by its title and drives it through clicks, named slots or parameter changes. Results are
 * read back from button states, page visibility and bounds, rendered pixels and a recorded list of
 * signals. Recording starts after the build, so emissions during the build are not in the list.
 * Sliding tests call the animation step themselves and count steps instead of waiting.
 */
#include "XmlActionTestSupport.h"

#include "UIActions/BlurableComponent.h"
#include "UIActions/ResizableTabbedGroup.h"
#include "UIActions/SlidingTabbedGroup.h"
#include "UIActions/TabMaths.h"
#include "UIActions/TabbedGroup.h"
#include "Widgets/Button.h"

#include "Support/ErrorLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;
using XmlActionTests::Builder;
using XmlActionTests::Interface;
using Quarvin::WrapperLib::Testing::ErrorLogCapture;

namespace
{

// ---- Arithmetic, headless ------------------------------------------------------------

struct IndexCase
{
    // Becomes the suffix of the generated test name, so it must be unique within the suite and
    // hold only letters, digits or underscores.
    const char* name;
    float value;
    int32_t count;
    int32_t index;
};

class IndexFromValue : public ::testing::TestWithParam<IndexCase>
{
};

TEST_P(IndexFromValue, TruncatesAndClamps)
{
    // The index is the value times the count, cut to a whole number and held within 0 to count -
    // 1. So 0.999 of 4 gives 3.996 and index 3, while 1.0 gives 4 and is pulled back to 3.
    EXPECT_EQ(Tabs::IndexFromValue(GetParam().value, GetParam().count), GetParam().index);
}

// The odd inputs all end at index 0: an empty list, a negative value, a value too large for an
// integer, and NaN. The huge value is the surprising one, because it does not clamp to the last
// index as 1.0 does.
INSTANTIATE_TEST_SUITE_P(Tabs, IndexFromValue,
                         ::testing::Values(IndexCase{"AlmostOne", 0.999f, 4, 3}, IndexCase{"One", 1.0f, 4, 3},
                                           IndexCase{"Low", 0.2f, 4, 0}, IndexCase{"JustBelowHalf", 0.49f, 2, 0},
                                           IndexCase{"NoValues", 0.7f, 0, 0}, IndexCase{"Negative", -3.0f, 4, 0},
                                           IndexCase{"HugeCountsAsLowest", 1e30f, 4, 0},
                                           IndexCase{"NotANumber", std::nanf(""), 4, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct DirectionCase
{
    const char* name;
    int32_t current, target, count;
    // circular lets the slide wrap from the last tab to the first and back; backward is the
    // expected answer.
    bool circular, backward;
};

class SlideDirection : public ::testing::TestWithParam<DirectionCase>
{
};

TEST_P(SlideDirection, ShorterWayInARingTiesForward)
{
    const auto& c = GetParam();
    EXPECT_EQ(Tabs::SlidesBackward(c.current, c.target, c.count, c.circular), c.backward);
}

// In a ring the shorter way wins: from 0 to 3 of 4 is three steps forward but one backward, so it
// goes backward. From 0 to 2 both ways take two steps and forward is chosen. Without a ring only
// the order counts, so 2 to 0 is backward and 0 to 3 is forward.
INSTANTIATE_TEST_SUITE_P(Tabs, SlideDirection,
                         ::testing::Values(DirectionCase{"RingToLast", 0, 3, 4, true, true},
                                           DirectionCase{"RingToNext", 0, 1, 4, true, false},
                                           DirectionCase{"RingTie", 0, 2, 4, true, false},
                                           DirectionCase{"RingWrapForward", 3, 0, 4, true, false},
                                           DirectionCase{"LineDown", 2, 0, 4, false, true},
                                           DirectionCase{"LineUp", 0, 3, 4, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Tabs, ValuesOfIndicesAndSteps)
{
    // An index maps to index / (count - 1), so the last tab lands exactly on 1.0: 2 of 4 gives 2/3
    // and 2 of 3 gives 1. A single tab would divide by zero and gives 0 instead, even for an index
    // outside the list.
    EXPECT_FLOAT_EQ(Tabs::ValueOfIndex(2, 4), 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(Tabs::ValueOfIndex(2, 3), 1.0f);
    EXPECT_FLOAT_EQ(Tabs::ValueOfIndex(3, 1), 0.0f);
    // One step stands for 50 ms, so 300 ms makes 6 steps.
    EXPECT_EQ(Tabs::SlideSteps(300), 6);
    // Under 50 ms a slide still takes one step, so that it ends.
    EXPECT_EQ(Tabs::SlideSteps(20), 1);
    EXPECT_EQ(Tabs::SlideSteps(0), 1);
}

struct BlurCase
{
    const char* name;
    Blur::Direction direction;
    int32_t radius;
    // Grey levels of row 2 and of column 2 of a 5 x 5 black image with a white centre.
    std::vector<int> row, column;
};

class BoxBlur : public ::testing::TestWithParam<BlurCase>
{
};

TEST_P(BoxBlur, SpreadsAlongItsAxisOnly)
{
    const auto& c = GetParam();
    // The last argument clears the image to black, so the one white pixel is the only source of
    // light and the grey levels show directly how far the blur carried it.
    juce::Image image(juce::Image::RGB, 5, 5, true);
    image.setPixelAt(2, 2, juce::Colours::white);
    Blur::BoxBlur(image, c.direction, c.radius);
    std::vector<int> row, column;
    for (int i = 0; i < 5; ++i)
    {
        // Any channel would do, since a white pixel on black stays grey; green is read for both
        // lines.
        row.push_back(image.getPixelAt(i, 2).getGreen());
        column.push_back(image.getPixelAt(2, i).getGreen());
    }
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(column, c.column);
}

// Radius 1 averages 3 pixels, so the white 255 becomes 85 on three neighbours along the axis, and
// across the axis only the centre is lit. Radius 9 averages 19 pixels: 255 / 19 gives 13
// everywhere in the row, as the divisor stays the full window even though the image has only 5
// pixels. No direction or a zero radius must leave the image untouched.
INSTANTIATE_TEST_SUITE_P(
    Blur, BoxBlur,
    ::testing::Values(BlurCase{"Horizontal", Blur::Direction::Horizontal, 1, {0, 85, 85, 85, 0}, {0, 0, 85, 0, 0}},
                      BlurCase{"Vertical", Blur::Direction::Vertical, 1, {0, 0, 85, 0, 0}, {0, 85, 85, 85, 0}},
                      BlurCase{"WiderThanTheImage", Blur::Direction::Horizontal, 9, {13, 13, 13, 13, 13},
                               {0, 0, 13, 0, 0}},
                      BlurCase{"Ended", Blur::Direction::None, 3, {0, 0, 255, 0, 0}, {0, 0, 255, 0, 0}},
                      BlurCase{"NoRadius", Blur::Direction::Vertical, 0, {0, 0, 255, 0, 0}, {0, 0, 255, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Blur, PixelRadiusOfOddValues)
{
    // The radius becomes a whole number of pixels: 2.4 gives 2 and 0.4 gives 0, which means no
    // blur. NaN also gives 0, and a huge value stops at 4096, so the result always fits an
    // integer.
    EXPECT_EQ(Blur::PixelRadius(2.4f), 2);
    EXPECT_EQ(Blur::PixelRadius(0.4f), 0);
    EXPECT_EQ(Blur::PixelRadius(std::nanf("")), 0);
    EXPECT_EQ(Blur::PixelRadius(1e30f), 4096);
}

// ---- Groups built from XML -------------------------------------------------------------

const char* const kPageColours[] = {"FFFF0000", "FF00FF00", "FF0000FF", "FFFFFF00"};
// The colours of kPageColours in the same order, as numbers to compare with rendered pixels. Both
// tables have four entries and are indexed by page number, so a test can build at most four tabs.
const juce::uint32 kPageArgb[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};

// Tab buttons in a row at y 0, pages of 180 x 90 at (10, 5) inside a frame at (0, 40).
std::string TabComponents(int count, const std::string& pageElement = "smartcomponent")
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "<button title=\"tab" + std::to_string(i) + "\" x=\"" + std::to_string(i * 50) +
                "\" y=\"0\" w=\"40\" h=\"30\" toggle=\"1\"/>";
    // The pages lie inside the frame and on top of each other, so in root coordinates each covers
    // x 10 to 190 and y 45 to 135. The pixel tests depend on these numbers: a point such as (100,
    // 90) takes the colour of whichever page is visible.
    text += "<smartcomponent title=\"frame\" x=\"0\" y=\"40\" w=\"200\" h=\"100\">";
    for (int i = 0; i < count; ++i)
        text += "<" + pageElement + " title=\"page" + std::to_string(i) +
                "\" x=\"10\" y=\"5\" w=\"180\" h=\"90\" bg-color=\"" + kPageColours[i] + "\"/>";
    return text + "</smartcomponent>";
}

// Pairs each button with the page of the same number. The titles must match those written by
// TabComponents, because the build looks the widgets up by title.
std::string Controllers(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "<controller control=\"tab" + std::to_string(i) + "\" component=\"page" + std::to_string(i) + "\"/>";
    return text;
}

// Fixture for the groups built from XML. Call Build first: the lookups below find nothing until
// the widgets and the group exist.
class TabGroups : public ::testing::Test
{
protected:
    bool Build(const std::string& actions, int tabs = 3, const std::string& pageElement = "smartcomponent")
    {
        root.setSize(400, 300);
        return builder.BuildText(Interface(TabComponents(tabs, pageElement), actions));
    }
    template <typename T = TabbedGroup>
    T* Group(const std::string& name = "tabs")
    {
        // Gives null both when no action has this name and when the action is of another type, so
        // asking for a derived class also checks which class the build made.
        const auto it = builder.GetShared().namedActions.find(name);
        return it == builder.GetShared().namedActions.end() ? nullptr : dynamic_cast<T*>(it->second);
    }
    Button* TabButton(int i) { return dynamic_cast<Button*>(builder.FindWidget("tab" + std::to_string(i))); }
    SmartComponent* Page(int i) { return builder.FindWidget("page" + std::to_string(i)); }

    // "Name(arg)" for every emission of the group's signals.
    void Record(Signals& signals)
    {
        // These three signals carry a tab index, while ChangeFinished carries nothing and is
        // connected separately below. The cast must name the exact signal type stored in the
        // entry. All handlers append to one list, so a test can check the order across signals.
        for (const char* name : {"SwitchVisibleByClick", "SwitchVisible", "ChangeFinishedForComponent"})
        {
            SSignalSlotEntry entry;
            ASSERT_TRUE(signals.GetSignal(name, entry));
            boost::any_cast<boost::signals2::signal<void(int)>*>(entry.value)->connect(
                [this, name](int index) { emitted.push_back(std::string(name) + "(" + std::to_string(index) + ")"); });
        }
        SSignalSlotEntry finished;
        ASSERT_TRUE(signals.GetSignal("ChangeFinished", finished));
        boost::any_cast<boost::signals2::signal<void()>*>(finished.value)->connect(
            [this] { emitted.push_back("ChangeFinished"); });
    }
    template <typename... Args>
    void CallSlot(Slots& slots, const std::string& name, Args... args)
    {
        SSignalSlotEntry entry;
        ASSERT_TRUE(slots.GetSlot(name, entry)) << name;
        // The argument types are deduced from the call and must match the stored function exactly,
        // or the cast throws. An int argument asks for a slot taking an int; no argument asks for
        // one taking nothing, as with "SetActivePage_1".
        boost::any_cast<std::function<void(Args...)>>(entry.value)(args...);
    }
    // The tab whose button is on and whose page alone shows, or -1.
    int ShownTab(int count)
    {
        // The negative results tell the failures apart: -1 means no tab is on, -2 means a button
        // and its page disagree, -3 means more than one tab is on. A comparison with a valid index
        // therefore checks every button and page at once.
        int shown = -1;
        for (int i = 0; i < count; ++i)
        {
            const bool on = TabButton(i)->GetToggleState();
            if (on != Page(i)->isVisible())
                return -2;
            if (on)
            {
                if (shown != -1)
                    return -3;
                shown = i;
            }
        }
        return shown;
    }
    juce::uint32 PixelAt(int x, int y)
    {
        // Renders the root at scale 1, so the coordinates passed in are root pixels. This shows
        // what is really painted, not only which visibility flags are set.
        const auto image = root.createComponentSnapshot(root.getLocalBounds(), false, 1.0f);
        return JuceTestSupport::Pixel(image, x, y);
    }

    // Declared before the builder, which takes its address when constructed; members are destroyed
    // in reverse order, so the root also outlives the builder.
    SmartComponent root{"View Component"};
    Builder builder{&root};
    std::vector<std::string> emitted;
};

TEST_F(TabGroups, FirstTabShownAtBuildThenAClickSwitchesPageButtonsAndSignals)
{
    ASSERT_TRUE(Build("<tabbed_group title=\"tabs\">" + Controllers(3) + "</tabbed_group>")) << builder.GetLastError();
    auto* group = Group();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(ShownTab(3), 0);
    // The build registers slots for each page under its index, and SetActivePage_ also under the
    // title of the tab's button.
    for (int i = 0; i < 3; ++i)
        for (const std::string prefix : {"HidePage_", "SetActivePage_"})
            EXPECT_TRUE(group->HasRegisteredSlot(prefix + std::to_string(i))) << prefix << i;
    EXPECT_TRUE(group->HasRegisteredSlot("SetActivePage_tab1"));
    Record(*group);

    XmlActionTests::Click(*TabButton(2));

    EXPECT_EQ(ShownTab(3), 2);
    EXPECT_EQ(group->GetPreviousIndex(), 0);
    // A click is announced first, then the switch, then its end for that tab. A group that does
    // not slide sends no "ChangeFinished" here.
    EXPECT_EQ(emitted,
              (std::vector<std::string>{"SwitchVisibleByClick(2)", "SwitchVisible(2)", "ChangeFinishedForComponent(2)"}));
    EXPECT_EQ(PixelAt(100, 90), kPageArgb[2]);

    // A click on the selected tab's button keeps it selected (all-off-idx -1).
    XmlActionTests::Click(*TabButton(2));
    EXPECT_EQ(ShownTab(3), 2);

    // Goes back to tab 0, the one left by the click. The previous index is then -1 rather than 2,
    // so the step back is not remembered as a switch that could itself be undone.
    CallSlot(*group, "SetPrevious");
    EXPECT_EQ(ShownTab(3), 0);
    EXPECT_EQ(group->GetPreviousIndex(), -1);
    EXPECT_EQ(PixelAt(100, 90), kPageArgb[0]);
}

TEST_F(TabGroups, BadIndicesAtRunTimeAreIgnored)
{
    ASSERT_TRUE(Build("<tabbed_group title=\"tabs\">" + Controllers(3) + "</tabbed_group>")) << builder.GetLastError();
    auto* group = Group();
    CallSlot(*group, "SetActive", 1);
    ASSERT_EQ(ShownTab(3), 1);
    ErrorLogCapture log({"gui"});
    // One below the first tab, one past the last of three, and a very large index. Each must leave
    // both the selection and the visible page as they were.
    for (int bad : {-1, 3, 1 << 30})
    {
        CallSlot(*group, "SetActive", bad);
        CallSlot(*group, "HidePage", bad);
        CallSlot(*group, "ShowPage", bad);
        EXPECT_EQ(ShownTab(3), 1) << bad;
    }
    // The log is matched by its literal text, spelling and line breaks included, so the expected
    // string must change together with the message in TabbedGroup.
    EXPECT_TRUE(log.Logged("[ HidePage ] Inavlid index for TabbedGroup::HidePage \n[LOG] ## inIdx = 3\n"
                           "[LOG] ## mName = tabs"))
        << log.Text();
    // HidePage hides without changing the selection.
    CallSlot(*group, "HidePage", 1);
    // Button and page now disagree, for which ShownTab would return -2, so the two are checked one
    // by one.
    EXPECT_FALSE(Page(1)->isVisible());
    EXPECT_TRUE(TabButton(1)->GetToggleState());
}

TEST_F(TabGroups, AllOffIndexSelectsItsTabWhenTheSelectedButtonTurnsOff)
{
    ASSERT_TRUE(Build("<tabbed_group title=\"tabs\" all-off-idx=\"0\">" + Controllers(3) + "</tabbed_group>"))
        << builder.GetLastError();
    // The first click selects tab 2 and the second turns its button off. With no button left on,
    // all-off-idx decides: 0 selects tab 0, whereas the default of -1 would keep tab 2.
    XmlActionTests::Click(*TabButton(2));
    XmlActionTests::Click(*TabButton(2));
    EXPECT_EQ(ShownTab(3), 0);
}

struct BuildFailure
{
    const char* name;
    std::string actions;
    std::string message;
};

class TabGroupFailures : public TabGroups, public ::testing::WithParamInterface<BuildFailure>
{
};

TEST_P(TabGroupFailures, RefusedAtBuild)
{
    // Both parameters exist for every case, so a case can refer to 7 or 8 in its XML without
    // further setup. The check flag must be set before the build, because the comparison of tab
    // and item counts runs only with it.
    builder.Discrete(7, 3);
    // Three values without names.
    builder.Discrete(8, 3).items.clear();
    builder.SetBuilderFlags(UIBuilder::kCheckFlag);
    EXPECT_FALSE(Build(GetParam().actions));
    EXPECT_NE(builder.GetLastError().find(GetParam().message), std::string::npos) << builder.GetLastError();
}

// The tabs are compared with the parameter's items only in a checking build.
TEST_F(TabGroups, ItemCountIsComparedOnlyWhenTheBuildChecks)
{
    builder.Discrete(7, 3);
    const std::string twoTabs = "<tabbed_group title=\"tabs\">" + Controllers(2) + "<default param=\"7\"/></tabbed_group>";
    ASSERT_TRUE(Build(twoTabs)) << builder.GetLastError();
    EXPECT_NE(Group(), nullptr);
    // A second root and builder are used, so the checking build starts without the widgets and the
    // group made by the first one.
    SmartComponent other{"View Component"};
    Builder checking{&other};
    checking.Discrete(7, 3);
    checking.SetBuilderFlags(UIBuilder::kCheckFlag);
    other.setSize(400, 300);
    EXPECT_FALSE(checking.BuildText(Interface(TabComponents(2), twoTabs)));
    EXPECT_NE(checking.GetLastError().find("comp: 2 param: 3"), std::string::npos) << checking.GetLastError();
}

// Each case expects a part of the error text. In the parameter cases the message counts item
// names, not values: parameter 8 has three values but reports 0. The sliding case with two pages
// names them by giving the component attribute twice, and its three controllers match the three
// items of parameter 7, so the refusal comes from the pages and not from the count.
INSTANTIATE_TEST_SUITE_P(
    TabGroups, TabGroupFailures,
    ::testing::Values(
        BuildFailure{"DefaultIndexOutside", "<tabbed_group title=\"tabs\">" + Controllers(3) + "<default idx=\"-1\"/></tabbed_group>",
                     "Idx -1 not valid for tabbed button group tabs"},
        BuildFailure{"MissingPage", "<tabbed_group title=\"tabs\"><controller control=\"tab0\" component=\"nope\"/></tabbed_group>",
                     "Widget (nope) not found on node tabs"},
        BuildFailure{"ControlNotAButton",
                     "<tabbed_group title=\"tabs\"><controller control=\"page0\" component=\"page1\"/></tabbed_group>",
                     "Controller (page0) on group tabs should be a toggle button"},
        BuildFailure{"ParameterWithOtherCount",
                     "<tabbed_group title=\"tabs\">" + Controllers(2) + "<default param=\"7\"/></tabbed_group>",
                     "There is not as many parameter id as buttons in the tabbed group 'tabs'. comp: 2 param: 3"},
        BuildFailure{"ParameterWithoutItemNames",
                     "<tabbed_group title=\"tabs\">" + Controllers(3) + "<default param=\"8\"/></tabbed_group>",
                     "There is not as many parameter id as buttons in the tabbed group 'tabs'. comp: 3 param: 0"},
        BuildFailure{"SlidingTwoPages",
                     "<sliding_tabbed_group title=\"tabs\"><controller control=\"tab0\" component=\"page0\" "
                     "component=\"page1\"/><controller control=\"tab1\" component=\"page2\"/>"
                     "<controller control=\"tab2\" component=\"page1\"/><default param=\"7\"/></sliding_tabbed_group>",
                     "SlidingTabbedGroupControlled can only deal with 1 component per controller"},
        BuildFailure{"SlidingWithoutDefault", "<sliding_tabbed_group title=\"tabs\">" + Controllers(3) + "</sliding_tabbed_group>",
                     "Init failed, no param id defined for componenttabs"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Bound to a parameter --------------------------------------------------------------

TEST_F(TabGroups, BoundGroupWritesItsParameterOnClickAndFollowsIt)
{
    auto& param = builder.Discrete(7, 4);
    ASSERT_TRUE(Build("<tabbed_group title=\"tabs\">" + Controllers(4) + "<default param=\"7\"/></tabbed_group>", 4))
        << builder.GetLastError();
    auto* group = Group<TabbedGroupControlled>();
    ASSERT_NE(group, nullptr);
    Record(*group);
    // Dropped so that the counts below cover only what the click writes.
    param.log.clear();

    XmlActionTests::Click(*TabButton(2));

    EXPECT_EQ(ShownTab(4), 2);
    EXPECT_FLOAT_EQ(param.value, 2.0f / 3.0f);
    // One write enclosed by a begin and an end, so the host sees the click as a single gesture.
    // Tab 2 of 4 is written as 2/3.
    ASSERT_EQ(param.log.size(), 3u);
    EXPECT_EQ(param.log.front(), "begin");
    EXPECT_EQ(param.log.back(), "end");
    // The write reselects through the parameter: the pair comes twice.
    EXPECT_EQ(emitted, (std::vector<std::string>{"SwitchVisibleByClick(2)", "SwitchVisible(2)",
                                                 "ChangeFinishedForComponent(2)", "SwitchVisible(2)",
                                                 "ChangeFinishedForComponent(2)"}));

    // The way back multiplies by the count: 1.0 times 4 is held at index 3, and 0.2 times 4 is
    // 0.8, which gives index 0.
    builder.Change(7, 1.0f);
    EXPECT_EQ(ShownTab(4), 3);
    builder.Change(7, 0.2f);
    EXPECT_EQ(ShownTab(4), 0);

    // A slot asking for a tab the parameter cannot hold writes nothing.
    param.log.clear();
    CallSlot(*group, "ActivateParameter", 9);
    CallSlot(*group, "ActivateParameter", -1);
    EXPECT_TRUE(param.log.empty());
    EXPECT_EQ(ShownTab(4), 0);
    CallSlot(*group, "ActivateParameterIdx_3");
    EXPECT_FLOAT_EQ(param.value, 1.0f);
    EXPECT_EQ(ShownTab(4), 3);
    // Plain selection slots follow the parameter, not their argument.
    CallSlot(*group, "SetActive", 1);
    EXPECT_EQ(ShownTab(4), 3);
}

TEST_F(TabGroups, FrozenAfterLoadIgnoresParameterButNotItsOwnSlots)
{
    builder.Discrete(7, 3);
    ASSERT_TRUE(Build("<tabbed_group title=\"tabs\" no-change-after-init=\"1\">" + Controllers(3) +
                      "<default param=\"7\"/></tabbed_group>"))
        << builder.GetLastError();
    auto* group = Group<TabbedGroupControlled>();
    // The change from outside is ignored and tab 0 stays. The group's own slot still writes 1 / 2
    // = 0.5 to the parameter and shows tab 1, so the freeze covers incoming changes only.
    builder.Change(7, 1.0f);
    EXPECT_EQ(ShownTab(3), 0);
    CallSlot(*group, "ActivateParameter", 1);
    EXPECT_EQ(ShownTab(3), 1);
    EXPECT_FLOAT_EQ(builder.params[7].value, 0.5f);
}

// ---- Sliding -------------------------------------------------------------------------------

TEST_F(TabGroups, SlidingGroupShowsTwoOffsetPagesMidSlideThenOnlyTheTarget)
{
    builder.Discrete(7, 3);
    ASSERT_TRUE(Build("<sliding_tabbed_group title=\"tabs\" time-ms=\"300\" horizontal-sliding=\"1\">" +
                      Controllers(3) + "<default param=\"7\"/></sliding_tabbed_group>"))
        << builder.GetLastError();
    auto* group = Group<SlidingTabbedGroupControlled>();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetSteps(), 6);
    Record(*group);

    XmlActionTests::Click(*TabButton(2));
    ASSERT_TRUE(group->IsSliding());
    // Tabs 0 to 2 of 3 would be shorter backward in a ring, so a forward slide shows that this
    // group counts as a line.
    EXPECT_FALSE(group->IsBackward());
    // The click leaves the old page up until the first step.
    EXPECT_TRUE(Page(0)->isVisible());
    EXPECT_FALSE(Page(2)->isVisible());
    emitted.clear();

    for (int i = 0; i < 3; ++i)
        group->OnAnimationStep();
    // Linear at 3/6: the old page half out to the left, the new half in;
    // pages slide from and to their parent's origin, wherever the XML put them.
    EXPECT_TRUE(Page(0)->isVisible() && Page(2)->isVisible());
    EXPECT_EQ(Page(0)->getPosition(), juce::Point<int>(-90, 0));
    EXPECT_EQ(Page(2)->getPosition(), juce::Point<int>(90, 0));
    // Page 0 now spans x -90 to 90 and page 2 spans 90 to 270 within the frame, so x 50 falls on
    // the old page and x 150 on the new one.
    EXPECT_EQ(PixelAt(50, 90), kPageArgb[0]);
    EXPECT_EQ(PixelAt(150, 90), kPageArgb[2]);
    EXPECT_TRUE(emitted.empty());

    // The sixth step completes the motion: it hides the old page and sends the signals for the new
    // tab, but the slide still counts as running.
    for (int i = 0; i < 3; ++i)
        group->OnAnimationStep();
    EXPECT_FALSE(Page(0)->isVisible());
    EXPECT_EQ(emitted, (std::vector<std::string>{"SwitchVisible(2)", "ChangeFinishedForComponent(2)"}));
    // One more step closes the slide: only now does the target become the current index and
    // "ChangeFinished" go out. A slide of n steps therefore takes n + 1 calls.
    group->OnAnimationStep();
    EXPECT_FALSE(group->IsSliding());
    EXPECT_EQ(group->GetCurrentIndex(), 2);
    EXPECT_EQ(Page(2)->getPosition(), juce::Point<int>(0, 0));
    EXPECT_EQ(emitted.back(), "ChangeFinished");
    EXPECT_EQ(PixelAt(50, 90), kPageArgb[2]);
}

TEST_F(TabGroups, BlurablePagesBlurWhileTheyMoveAndTakeClicksAgainAfter)
{
    builder.Discrete(7, 3);
    ASSERT_TRUE(Build("<sliding_tabbed_group title=\"tabs\" time-ms=\"200\" horizontal-sliding=\"1\">" +
                          Controllers(3) + "<default param=\"7\"/></sliding_tabbed_group>",
                      3, "blurablecomponent"))
        << builder.GetLastError();
    auto* group = Group<SlidingTabbedGroupControlled>();
    // True if the component or its children accept the mouse; a moving page must accept neither.
    const auto takesClicks = [](juce::Component* component) {
        bool self = false, children = false;
        component->getInterceptsMouseClicks(self, children);
        return self || children;
    };
    auto* leaving = dynamic_cast<BlurableComponent*>(Page(0));
    auto* coming = dynamic_cast<BlurableComponent*>(Page(1));
    ASSERT_TRUE(leaving && coming);
    // The value 0.5 of three gives index 1, and 200 ms makes four steps.
    builder.Change(7, 0.5f);
    // Forward from a last eased value of 1: linear 1/4 moved 3/4 of a page.
    group->OnAnimationStep();
    EXPECT_EQ(leaving->GetBlurDirection(), Blur::Direction::Horizontal);
    EXPECT_FLOAT_EQ(leaving->GetBlurRadius(), 0.04f * 0.75f * 180.0f);
    EXPECT_EQ(coming->GetBlurDirection(), Blur::Direction::Horizontal);
    EXPECT_FALSE(takesClicks(leaving) || takesClicks(coming));
    group->OnAnimationStep();
    // The second step goes from 1/4 to 2/4, a quarter of the 180 pixel page, so the radius falls
    // from 5.4 to 1.8. The blur follows the distance moved in each step, not the position.
    EXPECT_FLOAT_EQ(coming->GetBlurRadius(), 0.04f * 0.25f * 180.0f);
    // A take-over clears the page that was sliding out.
    builder.Change(7, 1.0f);
    EXPECT_EQ(leaving->GetBlurDirection(), Blur::Direction::None);
    EXPECT_TRUE(takesClicks(leaving));
    // Four steps are the whole motion to page 2. Blur is gone and clicks are accepted at that
    // point, without waiting for the closing fifth step. The page named "coming" is the one that
    // slides out here.
    for (int i = 0; i < 4; ++i)
        group->OnAnimationStep();
    EXPECT_EQ(coming->GetBlurDirection(), Blur::Direction::None);
    EXPECT_EQ(dynamic_cast<BlurableComponent*>(Page(2))->GetBlurDirection(), Blur::Direction::None);
    EXPECT_TRUE(takesClicks(Page(2)));
}

TEST_F(TabGroups, ShortSlideStillEndsAndATakeOverRestartsFromTheOldTarget)
{
    builder.Discrete(7, 3);
    ASSERT_TRUE(Build("<sliding_tabbed_group title=\"tabs\" time-ms=\"20\">" + Controllers(3) +
                      "<default param=\"7\"/></sliding_tabbed_group>"))
        << builder.GetLastError();
    auto* group = Group<SlidingTabbedGroupControlled>();
    builder.Change(7, 0.5f);
    ASSERT_TRUE(group->IsSliding());
    // The second change arrives while the slide from 0 to 1 is running. Page 1 at once becomes the
    // current page and the slide starts again towards 2; page 0 drops out and stays hidden.
    builder.Change(7, 1.0f);
    EXPECT_EQ(group->GetCurrentIndex(), 1);
    EXPECT_EQ(group->GetTargetIndex(), 2);
    // At 20 ms there is a single moving step, which hides page 1, followed by the closing one.
    group->OnAnimationStep();
    EXPECT_FALSE(Page(1)->isVisible());
    group->OnAnimationStep();
    EXPECT_FALSE(group->IsSliding());
    EXPECT_TRUE(Page(2)->isVisible());
    EXPECT_FALSE(Page(0)->isVisible());
}

// A parameter with more values than tabs: its extra values change nothing,
// quietly, and the next valid value slides as usual.
TEST_F(TabGroups, SlidingGroupIgnoresValuesBeyondItsTabs)
{
    // Four values, three named: the build's check counts the names.
    builder.Discrete(7, 4).items.pop_back();
    ASSERT_TRUE(Build("<sliding_tabbed_group title=\"tabs\" time-ms=\"100\">" + Controllers(3) +
                      "<default param=\"7\"/></sliding_tabbed_group>"))
        << builder.GetLastError();
    auto* group = Group<SlidingTabbedGroupControlled>();
    ErrorLogCapture log({"gui"});
    // Value 1.0 of four is index 3, for which there is no tab. The empty log is part of the rule:
    // the extra value is legal for the parameter, so it is no error.
    builder.Change(7, 1.0f);
    EXPECT_FALSE(group->IsSliding());
    EXPECT_EQ(group->GetCurrentIndex(), 0);
    EXPECT_TRUE(Page(0)->isVisible());
    EXPECT_EQ(log.Text(), "");
    // The index comes from the parameter's four values and not from the three tabs: 0.5 times 4 is
    // tab 2, where three values would give tab 1.
    builder.Change(7, 0.5f);
    EXPECT_TRUE(group->IsSliding());
    EXPECT_EQ(group->GetTargetIndex(), 2);
}

TEST_F(TabGroups, SlidingGroupKeepsFollowingItsParameterWithNoChangeAfterInit)
{
    builder.Discrete(7, 3);
    // Unlike the plain bound group, the sliding one does not freeze with this attribute: the
    // change still starts a slide, which ends after the moving and the closing step.
    ASSERT_TRUE(Build("<sliding_tabbed_group title=\"tabs\" time-ms=\"20\" no-change-after-init=\"1\">" +
                      Controllers(3) + "<default param=\"7\"/></sliding_tabbed_group>"))
        << builder.GetLastError();
    auto* group = Group<SlidingTabbedGroupControlled>();
    builder.Change(7, 1.0f);
    EXPECT_EQ(group->GetTargetIndex(), 2);
    group->OnAnimationStep();
    group->OnAnimationStep();
    EXPECT_TRUE(Page(2)->isVisible());
}

// ---- Resizable -----------------------------------------------------------------------------

TEST_F(TabGroups, ResizableGroupFitsTheBaseComponentToTheShownPage)
{
    const std::string components =
        TabComponents(2) + "<smartcomponent title=\"base\" x=\"250\" y=\"10\" w=\"50\" h=\"50\"/>";
    root.setSize(400, 300);
    ASSERT_TRUE(builder.BuildText(Interface(components,
                                            "<resizable_tabbed_group title=\"tabs\" base-component=\"base\" "
                                            "resize-flags=\"3\" base-w=\"20\" base-h=\"40\">" +
                                                Controllers(2) + "</resizable_tabbed_group>")))
        << builder.GetLastError();
    auto* group = Group<ResizableTabbedGroup>();
    auto* base = builder.FindWidget("base");
    // The page is hidden at this point, so its new size does not reach the base yet.
    Page(1)->setSize(120, 60);
    // With several tabs a click only selects; a selection request resizes.
    XmlActionTests::Click(*TabButton(1));
    EXPECT_EQ(ShownTab(2), 1);
    EXPECT_EQ(base->getBounds(), juce::Rectangle<int>(250, 10, 50, 50));
    CallSlot(*group, "SetActive", 1);
    // The base takes the page size plus base-w and base-h: 120 + 20 = 140 wide and 60 + 40 = 100
    // high. Its position stays.
    EXPECT_EQ(base->getBounds(), juce::Rectangle<int>(250, 10, 140, 100));
    // The shown page grows: the base follows; a hidden page changes nothing.
    Page(1)->setSize(120, 80);
    EXPECT_EQ(base->getHeight(), 120);
    Page(0)->setSize(10, 10);
    EXPECT_EQ(base->getHeight(), 120);
    // Page 0 was shrunk while hidden; its size counts once it is selected: 10 + 20 = 30 and 10 +
    // 40 = 50.
    CallSlot(*group, "SetActive", 0);
    EXPECT_EQ(base->getBounds(), juce::Rectangle<int>(250, 10, 30, 50));
}

}  // namespace

namespace
{

TEST_F(TabGroups, SelectOnMouseEntryIgnoresClicks)
{
    ASSERT_TRUE(Build("<tabbed_group title=\"tabs\" select-on-mouse-entry=\"1\">" + Controllers(3) + "</tabbed_group>"))
        << builder.GetLastError();
    XmlActionTests::Click(*TabButton(1));
    // The click toggled the button itself, but the group chose nothing.
    EXPECT_TRUE(Page(0)->isVisible());
    EXPECT_FALSE(Page(1)->isVisible());
    // Entering the button selects its tab and also turns off button 1, which the click had left
    // on; otherwise ShownTab would return -2.
    TabButton(2)->mouseEnter(WidgetTests::MouseAt(*TabButton(2), {5.0f, 5.0f}));
    EXPECT_EQ(ShownTab(3), 2);
}

TEST_F(TabGroups, OneTabWithAnOffComponentSizesTheBaseToWhatShows)
{
    const std::string components =
        "<button title=\"tab0\" x=\"0\" y=\"0\" w=\"40\" h=\"30\" toggle=\"1\"/>"
        "<smartcomponent title=\"page0\" x=\"0\" y=\"40\" w=\"200\" h=\"120\"/>"
        "<smartcomponent title=\"off\" x=\"0\" y=\"40\" w=\"200\" h=\"50\"/>"
        "<smartcomponent title=\"base\" x=\"250\" y=\"10\" w=\"50\" h=\"50\"/>";
    root.setSize(400, 300);
    ASSERT_TRUE(builder.BuildText(Interface(components, "<resizable_tabbed_group title=\"tabs\" base-component=\"base\" "
                                                        "base-h=\"10\"><controller control=\"tab0\" component=\"page0\" "
                                                        "component_off=\"off\"/><default component=\"off\"/>"
                                                        "</resizable_tabbed_group>")))
        << builder.GetLastError();
    auto* group = Group<ResizableTabbedGroup>();
    Record(*group);
    auto* base = builder.FindWidget("base");
    EXPECT_FALSE(Page(0)->isVisible());
    EXPECT_TRUE(builder.FindWidget("off")->isVisible());
    // The off component shows after the build, so the base is already sized to it: 50 + 10 = 60.
    EXPECT_EQ(base->getHeight(), 60);
    // With a single tab the suffix 1 means the on state, not a tab index: it shows page 0, the
    // only page.
    CallSlot(*group, "SetActivePage_1");
    EXPECT_TRUE(Page(0)->isVisible());
    EXPECT_FALSE(builder.FindWidget("off")->isVisible());
    EXPECT_TRUE(TabButton(0)->GetToggleState());
    // Height is 120 + 10 = 130. Without resize-flags the width keeps its 50, although the page is
    // 200 wide.
    EXPECT_EQ(base->getBounds(), juce::Rectangle<int>(250, 10, 50, 130));
    // Switching the single tab sends none of the signals that carry an index.
    EXPECT_EQ(emitted, (std::vector<std::string>{"ChangeFinished"}));
    // The one-toggle form's "HidePage_1" names no tab: logged, nothing hidden.
    CallSlot(*group, "HidePage_1");
    EXPECT_TRUE(Page(0)->isVisible());
}

TEST_F(TabGroups, BoundOneTabGroupSizesTheBaseToThePageOrTheOffComponent)
{
    // One tab with an off component takes two values: 0 shows the off component and 1 shows the
    // page, so the count is one more than the number of controllers.
    builder.Discrete(7, 2);
    const std::string components =
        "<button title=\"tab0\" x=\"0\" y=\"0\" w=\"40\" h=\"30\" toggle=\"1\"/>"
        "<smartcomponent title=\"page0\" x=\"0\" y=\"40\" w=\"200\" h=\"120\"/>"
        "<smartcomponent title=\"off\" x=\"0\" y=\"40\" w=\"200\" h=\"50\"/>"
        "<smartcomponent title=\"base\" x=\"250\" y=\"10\" w=\"50\" h=\"50\"/>";
    root.setSize(400, 300);
    ASSERT_TRUE(builder.BuildText(Interface(components, "<resizable_tabbed_group title=\"tabs\" base-component=\"base\" "
                                                        "base-h=\"10\"><controller control=\"tab0\" component=\"page0\" "
                                                        "component_off=\"off\"/><default param=\"7\"/>"
                                                        "</resizable_tabbed_group>")))
        << builder.GetLastError();
    auto* base = builder.FindWidget("base");
    builder.Change(7, 1.0f);
    EXPECT_TRUE(Page(0)->isVisible());
    EXPECT_EQ(base->getHeight(), 130);
    builder.Change(7, 0.0f);
    EXPECT_TRUE(builder.FindWidget("off")->isVisible());
    EXPECT_EQ(base->getHeight(), 60);
}

TEST_F(TabGroups, BoundResizableGroupFollowsItsParameter)
{
    builder.Discrete(7, 2);
    const std::string components = TabComponents(2) + "<smartcomponent title=\"base\" x=\"250\" y=\"10\" w=\"50\" h=\"50\"/>";
    root.setSize(400, 300);
    ASSERT_TRUE(builder.BuildText(Interface(components, "<resizable_tabbed_group title=\"tabs\" base-component=\"base\">" +
                                                            Controllers(2) + "<default param=\"7\"/></resizable_tabbed_group>")))
        << builder.GetLastError();
    // Gives page 1 a height other than the 90 of page 0, so the check below can tell which page
    // sized the base. Without base-h nothing is added, so the result is exactly 70.
    Page(1)->setSize(180, 70);
    builder.Change(7, 1.0f);
    EXPECT_EQ(ShownTab(2), 1);
    EXPECT_EQ(builder.FindWidget("base")->getHeight(), 70);
}

}  // namespace
