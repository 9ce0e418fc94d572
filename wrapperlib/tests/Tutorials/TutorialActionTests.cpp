/*
 * Drives a TutorialAction against fake widgets, parameters and host state, and checks what it
 * shows, sends and refuses. The shared fixture registers the widgets by name; a test writes its
 * tutorial files, calls Create() to build the action from an XML node, and then moves through
 * steps with LoadTuto and ShowStep. Results are read from the fakes, which record rectangles,
 * labels, undo state and slot calls. Other tests change a file and reload, or pass a hand-made
 * step to ExecuteAction. Parameterised fixtures derived from the same base cover bindings,
 * toolbars and signals.
 */
#include "TutorialTestSupport.h"

#include "Support/ErrorLogCapture.h"

#include "UIActions/Animation/MultipleStepComponentAnimator.h"
#include "Preset/IFloatPreferences.h"
#include "Preset/IPresetManager.h"

#include "CException.h"
#include "xml_tools.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace TutorialTests;

namespace
{

// Of the four component entries in the first step, one is empty and one names nothing registered,
// so two are found. The second step has a zone but no components, and the third has only text.
const char* kThreeSteps = R"(<rootnode>
  <category title="Tour"/>
  <set><multiple_params param="p3" title="Set:0.25"/></set>
  <screen cond="next" title="One" components="Preset Button;;Receiver;Missing">
    <zone x="10" y="10" w="21" h="21"/>
  </screen>
  <screen cond="next" title="Two"><zone x="10" y="20" w="30" h="40"/></screen>
  <screen cond="next" title="Three"><body style="body" text="Last"/></screen>
</rootnode>)";

// The maps in shared hold plain pointers, while owned keeps the components alive. Members are
// destroyed in reverse order, so the action goes before the widgets it points to, and the widgets
// go before root.
class TutorialRun : public ::testing::Test
{
protected:
    TutorialRun() : folder("run")
    {
        UseNumberedParams(shared, generator);
        shared.resourcesFolder = folder.Path();
        host.presetsFolder = folder.Path();
        Add(std::make_unique<FakeFocus>("Tutorial_Focus"));
        Add(std::make_unique<UI::SmartComponent>("Tutorial_Main"));
        Add(std::make_unique<FakeList>());
        Add(std::make_unique<FakeText>("Tutorial_TextDisplay"));
        Add(std::make_unique<UI::SmartComponent>("Tutorial_Title"));
        Add(std::make_unique<Quarvin::JuceQuarvinLib::Controls::ZoomableComponent>(
            "Tuto Text Viewport", "", "", false, false, false, false, false));
        auto* toolbar = Add(std::make_unique<UI::SmartComponent>("Toolbar_BG"));
        // The button must lie inside the toolbar, as the overlay's toolbar flag depends on it. It
        // is registered with onRoot false, because adding it to root would take it out of its JUCE
        // parent.
        auto button = std::make_unique<UI::SmartComponent>("Preset Button");
        toolbar->addAndMakeVisible(*button);
        Add(std::move(button), false);
        auto* bottom = Add(std::make_unique<UI::SmartComponent>("Toolbar_bottom_BG"));
        auto bottomButton = std::make_unique<UI::SmartComponent>("Bottom Button");
        bottom->addAndMakeVisible(*bottomButton);
        Add(std::move(bottomButton), false);
        auto* receiver = Add(std::make_unique<UI::SmartComponent>("Receiver"));
        using namespace UI;
        // The receiver has one slot for each argument form the signal tests use and notes its
        // calls as text. std::to_string prints a float with six decimals, so 0.5 is recorded as
        // "0.500000".
        receiver->RegisterSlot<void(int, float)>("Pair", e_void_int_float, [this](int a, float b) {
            received.push_back(std::to_string(a) + "," + std::to_string(b));
        });
        receiver->RegisterSlot<void(const std::string&)>("Text", e_void_string,
                                                         [this](const std::string& t) { received.push_back(t); });
        receiver->RegisterSlot<void(int)>("Count", e_void_int,
                                          [this](int a) { received.push_back(std::to_string(a)); });
        // This slot throws on purpose, to show that a failure in a receiver ends as a failed
        // signal and not as an exception in the caller.
        receiver->RegisterSlot<void()>("Boom", e_void_void, [] { throw std::runtime_error("slot failed"); });
        // With three items, the position 0.5 selects the second one; the routing help test relies
        // on this.
        generator.params[40].items = {"Unknown Host", "Ableton Live 11 Suite", "Bitwig Studio"};
        generator.params[40].discreteCount = 3;
    }

    // Registers the component under its own name and takes ownership; the returned pointer is
    // valid as long as the fixture. addChildComponent leaves the component hidden, so a test can
    // see the action make it visible.
    UI::SmartComponent* Add(std::unique_ptr<UI::SmartComponent> component, bool onRoot = true)
    {
        auto* raw = component.get();
        shared.namedComponents[raw->getName().toStdString()] = raw;
        if (onRoot)
            root.addChildComponent(*raw);
        owned.push_back(std::move(component));
        return raw;
    }

    // Tutorial files and changes to shared must be in place before this call, because the action
    // reads them while it is built. With guiLoaded false the test calls onAllGUILoaded() itself
    // and can change files in between.
    void Create(const std::string& attributes = R"(param="p40")", bool guiLoaded = true)
    {
        // The parser is given a mutable buffer, so the text is kept in a member beside the
        // document and not in a local string.
        node = "<tuto_action " + attributes + "/>";
        document.parse<0>(node.data());
        action.reset(TutorialAction::Create(document.first_node(), "Tutorial", shared,
                                            std::make_unique<FakeHost>(host), 1));
        // Registering the action lets a signal name "Tutorial" as its destination, and the empty
        // slot "Nothing" gives such a signal something to reach.
        shared.namedActions["Tutorial"] = action.get();
        action->RegisterSlot<void()>("Nothing", UI::e_void_void, [] {});
        if (guiLoaded)
            action->onAllGUILoaded();
    }

    // Writing a name a second time replaces the file, which is how a faulty tutorial is mended
    // later on.
    void Tutorial(const std::string& name, const std::string& text)
    {
        folder.Write("gui_xml/tutorials/" + name + ".xml", text);
    }

    FakeFocus& Focus() { return *static_cast<FakeFocus*>(shared.namedComponents["Tutorial_Focus"]); }
    // operator[] would insert a null entry for a missing name, so this must not be called after a
    // test has erased "Tuto_List".
    FakeList& List() { return *static_cast<FakeList*>(shared.namedComponents["Tuto_List"]); }

    // Records the action's launch and close signals in events.
    void Watch()
    {
        auto* log = &events;
        connections.push_back(
            boost::any_cast<boost::signals2::signal<void(int)>*>(Signal("TutoLaunched"))->connect([log](int v) {
                log->push_back("launched " + std::to_string(v));
            }));
        for (const char* name : {"TutoLaunchedVoid", "TutoClosedVoid", "TutoHelpLaunched"})
            connections.push_back(boost::any_cast<boost::signals2::signal<void()>*>(Signal(name))->connect(
                [log, name] { log->push_back(name); }));
    }

    // A name the action doesn't have leaves the entry empty, and the caller's any_cast then
    // throws. The cast must also name the exact signal type.
    boost::any Signal(const std::string& name)
    {
        UI::SSignalSlotEntry entry;
        EXPECT_TRUE(action->GetSignal(name, entry)) << name;
        return entry.value;
    }

    TempFolder folder;
    WidgetTests::FakeGenerator generator;
    SShared shared;
    HostState host;
    UI::SmartComponent root{"root"};
    std::vector<std::unique_ptr<UI::SmartComponent>> owned;
    std::string node;
    xml_tools::Document document;
    std::unique_ptr<TutorialAction> action;
    std::vector<std::string> received;
    std::vector<std::string> events;
    // Scoped connections disconnect when destroyed. Being declared last, they go before the action
    // that owns the signals and before the event list the handlers write to.
    std::vector<boost::signals2::scoped_connection> connections;
};

TEST_F(TutorialRun, CreationBindsItsOwnParameterFirstAndPreparesTheFirstStart)
{
    Tutorial("a", R"(<rootnode><set><multiple_params param="p9" title="Set:1"/><multiple_params param="p3" title="Set:1"/></set><screen cond="next"/></rootnode>)");
    Tutorial("b", R"(<rootnode><set><multiple_params param="p9" title="Set:1"/></set><screen cond="Next"/></rootnode>)");
    // Only the attribute's presence counts; the offer then needs its popup.
    EXPECT_THROW(Create(R"(param="p40" launch-first-time="0")"), std::runtime_error);
    EXPECT_FLOAT_EQ(host.preferences[TutorialAction::kStartPreference], 1.0f);
    // The action can be used after the exception because Create() had already stored it; the throw
    // came from onAllGUILoaded(). The files name p9, p3 and p9 again, but the order is 40, 3, 9:
    // the action's own parameter comes first, then the others once each by rising id.
    ASSERT_EQ(action->GetBindingCount(), 3u);
    EXPECT_EQ(action->GetParamIdFromIdx(0), 40u);
    EXPECT_EQ(action->GetParamIdFromIdx(1), 3u);
    EXPECT_EQ(action->GetParamIdFromIdx(2), 9u);
    EXPECT_EQ(action->GetTourTitle(), "Explore The Instrument");
    // Tutorial "b" spells its condition "Next" with a capital letter and is not listed, yet "a" is
    // unaffected.
    EXPECT_EQ(action->GetTutoNames(), std::vector<std::string>{"a"});
    ASSERT_EQ(List().filled.size(), 1u);
    EXPECT_EQ(List().filled[0].first, "Main Panel");
    EXPECT_EQ(Focus().watches, 1);
}

TEST_F(TutorialRun, AnExistingFirstStartPreferenceIsKept)
{
    // A stored 0 means the first start is over: creation doesn't put it back to 1, and no offer is
    // made that would need the missing popup.
    host.preferences[TutorialAction::kStartPreference] = 0.0f;
    Create(R"(param="p40" launch-first-time="1")");
    EXPECT_FLOAT_EQ(host.preferences[TutorialAction::kStartPreference], 0.0f);
    EXPECT_EQ(action->GetBindingCount(), 1u);
}

struct OwnParameterCase
{
    const char* name;
    const char* attributes;
    bool missingParamIsZero;
    uint32_t id;
};

class TutorialOwnParameter : public TutorialRun, public ::testing::WithParamInterface<OwnParameterCase>
{
};

TEST_P(TutorialOwnParameter, ComesFirstAndAMissingOneFollowsTheBuildFlag)
{
    const auto& c = GetParam();
    shared.missingParamIsZero = c.missingParamIsZero;
    host.preferences[TutorialAction::kStartPreference] = 0.0f;
    Create(c.attributes);
    ASSERT_EQ(action->GetBindingCount(), 1u);
    EXPECT_EQ(action->GetParamIdFromIdx(0), c.id);
}

// The first binding exists even without a param attribute. Its id is then 0xFFFFFFFF, or 0 when
// missingParamIsZero is set; a parameter that is given keeps its id 40 under either setting.
INSTANTIATE_TEST_SUITE_P(
    Bindings, TutorialOwnParameter,
    ::testing::Values(OwnParameterCase{"Bound", R"(param="p40")", false, 40u},
                      OwnParameterCase{"BoundUnderTheFlag", R"(param="p40")", true, 40u},
                      OwnParameterCase{"MissingStaysNone", "", false, 0xFFFFFFFFu},
                      OwnParameterCase{"MissingBecomesZeroUnderTheFlag", "", true, 0u}),
    [](const ::testing::TestParamInfo<OwnParameterCase>& info) { return std::string(info.param.name); });

TEST_F(TutorialRun, TheLoadedInterfaceReadsTheTutorialFilesAgain)
{
    const std::string plain = R"(<rootnode><screen cond="next"/></rootnode>)";
    host.preferences[TutorialAction::kStartPreference] = 0.0f;
    Tutorial("a", plain);
    Create(R"(param="p40")", false);
    // This file appears after the action was built, so it can only be listed if onAllGUILoaded()
    // reads the folder again.
    Tutorial("b", R"(<rootnode><category title="Later"/><screen cond="next"/></rootnode>)");
    action->onAllGUILoaded();
    EXPECT_EQ(action->GetTutoNames(), (std::vector<std::string>{"a", "b"}));
    ASSERT_EQ(List().filled.size(), 2u);
    EXPECT_EQ(List().filled[1].first, "Later");
}

TEST_F(TutorialRun, ThreeStepsAreShownOneAfterTheOtherAndCloseAfterTheLast)
{
    Tutorial("03_Tour", kThreeSteps);
    Create();
    Watch();
    Focus().scale = 1.5f;
    ASSERT_TRUE(action->LoadTuto(0));
    EXPECT_EQ(events, (std::vector<std::string>{"launched 1", "TutoLaunchedVoid"}));
    EXPECT_TRUE(Focus().isVisible());
    EXPECT_EQ(shared.namedComponents["Tutorial_Title"]->GetText(), "Tour");
    EXPECT_FALSE(host.undo.enabled);
    EXPECT_EQ(host.undo.clears, 1);
    EXPECT_EQ(List().steps, "1/3");
    EXPECT_FALSE(List().prevVisible);
    EXPECT_TRUE(List().nextVisible);
    EXPECT_EQ(List().next, "Next");
    // The zone is multiplied by the overlay's scale and cut to whole pixels: 10 * 1.5 = 15, and 21
    // * 1.5 = 31.5 becomes 31, not 32.
    EXPECT_EQ(Focus().rects, (std::vector<juce::Rectangle<int>>{{15, 15, 31, 31}}));
    // Empty and unknown names are skipped; a toolbar component clears the flag.
    EXPECT_EQ(Focus().components.size(), 2u);
    EXPECT_FALSE(Focus().free);
    EXPECT_FLOAT_EQ(generator.params[3].value, 0.25f);

    Focus().scale = 1.25f;
    // ShowStep(1) goes forward and ShowStep(0) goes back; the argument is a direction, not a step
    // number.
    ASSERT_TRUE(action->ShowStep(1));
    EXPECT_EQ(List().steps, "2/3");
    EXPECT_TRUE(List().prevVisible);
    // The new scale counts at once, as it is read for each step: 10 * 1.25 = 12.5 becomes 12, and
    // 30 * 1.25 = 37.5 becomes 37.
    EXPECT_EQ(Focus().rects, (std::vector<juce::Rectangle<int>>{{12, 25, 37, 50}}));
    // A step without components keeps the overlay's list.
    EXPECT_EQ(Focus().componentCalls, 1);
    ASSERT_TRUE(action->ShowStep(1));
    EXPECT_EQ(List().steps, "3/3");
    EXPECT_EQ(List().next, "Close");
    EXPECT_EQ(static_cast<FakeText*>(shared.namedComponents["Tutorial_TextDisplay"])->content.back().mText, "Last");
    ASSERT_TRUE(action->ShowStep(0));
    EXPECT_EQ(List().steps, "2/3");
    EXPECT_EQ(List().next, "Next");

    events.clear();
    // The tour stands at step two here, so the first call reaches step three and the second passes
    // the end, which closes the tutorial and sends both closing signals.
    action->ShowStep(1);
    action->ShowStep(1);
    EXPECT_EQ(events, (std::vector<std::string>{"launched 0", "TutoClosedVoid"}));
    EXPECT_EQ(action->GetCurrentTutorialIndex(), -1);
    EXPECT_FALSE(Focus().isVisible());
    EXPECT_TRUE(host.undo.enabled);
}

struct ToolbarCase
{
    const char* name;
    bool bottomToolbar;
    const char* components;
    bool toolbarFree;
};

class TutorialToolbarFlag : public TutorialRun, public ::testing::WithParamInterface<ToolbarCase>
{
};

TEST_P(TutorialToolbarFlag, FollowsWhereTheHighlightedComponentsLie)
{
    const auto& c = GetParam();
    // Only the name is erased; the component stays owned and on root. This has to happen before
    // Create(), where the action looks up its widgets.
    if (!c.bottomToolbar)
        shared.namedComponents.erase("Toolbar_bottom_BG");
    Tutorial("a", std::string(R"(<rootnode><screen cond="next" components=")") + c.components + R"("/></rootnode>)");
    Create();
    ASSERT_TRUE(action->LoadTuto(0));
    EXPECT_EQ(Focus().componentCalls, 1);
    EXPECT_EQ(Focus().free, c.toolbarFree);
}

// One component in either toolbar, or a toolbar itself, is enough to clear the flag, and unknown
// names have no effect. In the last case the button does lie in the top toolbar, but the flag
// stays true because the bottom toolbar isn't registered.
INSTANTIATE_TEST_SUITE_P(
    Steps, TutorialToolbarFlag,
    ::testing::Values(ToolbarCase{"InTheTopToolbar", true, "Receiver;Preset Button", false},
                      ToolbarCase{"TheTopToolbarItself", true, "Toolbar_BG", false},
                      ToolbarCase{"InTheBottomToolbar", true, "Missing;Bottom Button", false},
                      ToolbarCase{"OutsideBoth", true, "Receiver;Missing", true},
                      ToolbarCase{"NoBottomToolbarKeepsItTrue", false, "Preset Button", true}),
    [](const ::testing::TestParamInfo<ToolbarCase>& info) { return std::string(info.param.name); });

TEST_F(TutorialRun, StepAnimatorsPlaceAtOnceWhileATutorialRuns)
{
    root.setSize(200, 100);
    auto* moved = Add(std::make_unique<UI::SmartComponent>("Moved"));
    Quarvin::JuceQuarvinLib::MultipleStepComponentAnimator animator("Slide", &root, nullptr, {});
    Quarvin::JuceQuarvinLib::MultipleStepComponentAnimator::Step step;
    step.initial = {0.0f, 0.0f, 0.5f, 0.5f};
    step.final = {0.5f, 0.5f, 0.25f, 0.5f};
    step.duration = 10.0f;
    step.drawAsImage = false;
    animator.AddSequence(moved, {step}, 0);
    // The clock stands still at 0, so a step with a duration of 10 can never finish by itself. If
    // the component reaches its final place, it was put there at once.
    animator.SetClock([] { return int64_t{0}; });
    shared.namedActions["Slide"] = &animator;
    Tutorial("03_Tour", kThreeSteps);
    Create();
    // The action collected the animator during Create(), so it still has it after the name is
    // erased.
    shared.namedActions.erase("Slide");
    ASSERT_EQ(action->GetAnimators().size(), 1u);

    ASSERT_TRUE(action->LoadTuto(0));
    EXPECT_TRUE(animator.mTutorialRunning);
    animator.StartAll(1);
    // The final rectangle is given as fractions of the 200 by 100 parent: x 0.5 is 100, y 0.5 is
    // 50, width 0.25 is 50 and height 0.5 is 50.
    EXPECT_EQ(moved->getBounds(), juce::Rectangle<int>(100, 50, 50, 50));
    EXPECT_TRUE(animator.GetRunningSteps().empty());

    ASSERT_TRUE(action->CloseTuto());
    EXPECT_FALSE(animator.mTutorialRunning);
    animator.StartAll(0);
    EXPECT_FALSE(animator.GetRunningSteps().empty()) << "after the tutorial it animates again";
    // The animation just started runs on a timer, which is stopped before the local animator goes
    // out of scope.
    animator.stopTimer();
}

TEST(TutorialHostPreferences, TheFirstStartPreferenceIsReadAsTheFloatItIs)
{
    // Both getters answer for the preference but with different values, 0 as an integer and 0.5 as
    // a float. The result therefore shows which one the host asked, and no integer could stand for
    // 0.5.
    struct Manager : Quarvin::JuceQuarvinLib::IPresetManager, Quarvin::JuceQuarvinLib::IFloatPreferences
    {
        bool GetPreferenceInt(const std::string&, int32_t& value) override
        {
            value = 0;
            return true;
        }
        bool GetPreferenceFloat(const std::string& name, float& value) override
        {
            value = 0.5f;
            return name == TutorialAction::kStartPreference;
        }
    } manager;
    Quarvin::JuceQuarvinLib::PresetManagerTutorialHost host(&manager);
    float value = 0.0f;
    ASSERT_TRUE(host.GetPreference(TutorialAction::kStartPreference, value));
    EXPECT_FLOAT_EQ(value, 0.5f);
}

TEST_F(TutorialRun, MovingBeforeTheFirstStepCloses)
{
    Tutorial("a", kThreeSteps);
    Create();
    ASSERT_TRUE(action->LoadTuto(0));
    // Going back from the first step counts as a successful move, although it ends the tutorial.
    EXPECT_TRUE(action->ShowStep(0));
    EXPECT_EQ(action->GetCurrentTutorial(), nullptr);
}

TEST_F(TutorialRun, AnIndexNoTutorialHasIsIgnored)
{
    Tutorial("a", kThreeSteps);
    Create();
    Watch();
    action->LaunchTutoByName("nothing");
    // The launch closes first; the unknown index then starts nothing.
    EXPECT_EQ(events, (std::vector<std::string>{"launched 0", "TutoClosedVoid"}));
    EXPECT_FALSE(action->LoadTuto(-1));
    EXPECT_FALSE(action->LoadTuto(5));
    EXPECT_EQ(action->GetCurrentTutorialIndex(), -1);
    EXPECT_FALSE(Focus().isVisible());
}

TEST_F(TutorialRun, ReloadingRepointsTheRunningTutorialOrClosesIt)
{
    Tutorial("a", kThreeSteps);
    Tutorial("b", kThreeSteps);
    Create();
    ASSERT_TRUE(action->LoadTuto(1));
    action->ReloadTutos(shared);
    ASSERT_NE(action->GetCurrentTutorial(), nullptr);
    // A reload builds the list anew, so the pointer to the running tutorial must be moved to the
    // matching entry or it would refer to the old list. Once b.xml is gone there is no entry to
    // move to, and the tour closes.
    EXPECT_EQ(action->GetCurrentTutorial(), &action->GetTutorials()[1]);
    fs::remove(folder.Path() + "gui_xml/tutorials/b.xml");
    action->ReloadTutos(shared);
    EXPECT_EQ(action->GetCurrentTutorial(), nullptr);
    EXPECT_EQ(action->GetCurrentTutorialIndex(), -1);
}

TEST_F(TutorialRun, ABadTutorialIsLeftOutAndTheActionBuilds)
{
    // The capture has to start before Create(), since the faulty file is reported while the action
    // is built.
    Quarvin::WrapperLib::Testing::ErrorLogCapture log({"gui"});
    Tutorial("a", kThreeSteps);
    Tutorial("b", "<rootnode>\n<screen cond=\"next\">\n<body text=\"no style\"/>\n</screen>\n</rootnode>\n");
    ASSERT_NO_THROW(Create());
    ASSERT_EQ(action->GetTutoNames(), std::vector<std::string>{"a"});
    // The log gives file and line: the body without a style stands on the third line of b.xml.
    EXPECT_TRUE(log.Logged("Tutorials - " + folder.Path() + "gui_xml/tutorials/b.xml:3: ")) << log.Text();
    EXPECT_TRUE(action->LoadTuto(0));
}

// A reload that meets a faulty file changes nothing: the list and the tour
// that runs stay.
TEST_F(TutorialRun, AReloadWithAFaultyFileKeepsTheListAndTheRunningTour)
{
    Tutorial("a", kThreeSteps);
    Tutorial("b", kThreeSteps);
    Create();
    ASSERT_TRUE(action->LoadTuto(1));
    ASSERT_TRUE(action->ShowStep(1));
    // Comparing this pointer after the reload shows that the old list itself was kept, not
    // replaced by an equal one.
    const auto* running = action->GetCurrentTutorial();
    for (const char* faulty : {"<rootnode><category/></rootnode>",
                               R"(<rootnode><set><signal dest="Receiver"/></set><screen cond="next"/></rootnode>)"})
    {
        // A new capture for each pass keeps the message about the first faulty text from
        // satisfying the check for the second.
        Quarvin::WrapperLib::Testing::ErrorLogCapture log({"gui"});
        Tutorial("c", faulty);
        ASSERT_NO_THROW(action->ReloadTutos(shared)) << faulty;
        EXPECT_EQ(action->GetTutoNames(), (std::vector<std::string>{"a", "b"})) << faulty;
        EXPECT_EQ(action->GetCurrentTutorial(), running) << faulty;
        EXPECT_EQ(action->GetCurrentTutorialIndex(), 1) << faulty;
        EXPECT_EQ(action->GetCurrentStepIndex(), 1u) << faulty;
        EXPECT_TRUE(Focus().isVisible()) << faulty;
        EXPECT_TRUE(log.Logged("Tutorials not reloaded: Tutorials - " + folder.Path() + "gui_xml/tutorials/c.xml:1: "))
            << log.Text();
    }
    // Mended, the file joins the list and the tour still runs.
    Tutorial("c", kThreeSteps);
    action->ReloadTutos(shared);
    EXPECT_EQ(action->GetTutoNames(), (std::vector<std::string>{"a", "b", "c"}));
    ASSERT_NE(action->GetCurrentTutorial(), nullptr);
    EXPECT_EQ(action->GetCurrentTutorial()->mName, "b");
}

TEST_F(TutorialRun, AStepPresetThatDoesNotLoadStopsTheStep)
{
    // The preset file exists, so the failure below comes from failingPreset and not from a missing
    // file.
    folder.Write("Init.qpreset", "x");
    Tutorial("a", R"(<rootnode><screen cond="next" preset="Init.qpreset"/><screen cond="next" preset="Init.qpreset"/></rootnode>)");
    Create();
    host.failingPreset = "Init.qpreset";
    Quarvin::WrapperLib::Testing::ErrorLogCapture log({"gui"});
    EXPECT_FALSE(action->LoadTuto(0));
    EXPECT_TRUE(log.Logged("Tutorials - [ExecuteAction] Couldn't load preset Init.qpreset"));
    host.browser = false;
    // The failed first step did not end the tutorial, so there is still a next step to show.
    // Without a preset browser its preset makes the call throw instead of returning false.
    EXPECT_THROW(action->ShowStep(1), std::runtime_error);
}

TEST_F(TutorialRun, MappedValuesBecomePositionsAndUnboundIdsAreSkipped)
{
    Tutorial("a", R"(<rootnode><set><multiple_params param="p5" title="Set:0"/></set><screen cond="next"/></rootnode>)");
    Create();
    generator.params[5].discreteCount = 5;
    // A mapped value is cut to a whole number and divided by the count less one: with 5 values,
    // 2.9 becomes 2 and 2 / 4 = 0.5. The result is not clamped, so 6 gives 1.5. An unmapped value,
    // as in the check below, passes through unchanged.
    for (const auto& [value, position] : std::vector<std::pair<float, float>>{{2.0f, 0.5f}, {2.9f, 0.5f}, {6.0f, 1.5f}})
        EXPECT_FLOAT_EQ(action->PositionOf({5, value, true}), position) << value;
    EXPECT_FLOAT_EQ(action->PositionOf({5, 0.3f, false}), 0.3f);

    Quarvin::WrapperLib::Testing::ErrorLogCapture log({"gui"});
    TutorialAction::Step step;
    step.mParamSets = {{77, 0.9f, false}, {5, 0.75f, false}};
    EXPECT_TRUE(action->ExecuteAction(&step));
    // Id 77 has no binding. It must not fall back to the first binding, the action's own parameter
    // 40, and the entry after it must still be applied.
    EXPECT_FLOAT_EQ(generator.params[40].value, 0.0f);
    EXPECT_FLOAT_EQ(generator.params[5].value, 0.75f);
    EXPECT_TRUE(log.Logged("Parameter not bound, skipped: 77"));
    EXPECT_FALSE(action->ExecuteAction(nullptr));
    EXPECT_TRUE(log.Logged("Tutorials - [ExecuteAction] Action is null "));
}

// One signal and its outcome. An empty received means that no slot recorded a call, and an empty
// logged means that the log isn't checked.
struct SignalCase
{
    const char* name;
    const char* dest;
    const char* slot;
    const char* value;
    bool sent;
    const char* received;
    const char* logged;
};

class TutorialSignal : public TutorialRun, public ::testing::WithParamInterface<SignalCase>
{
};

TEST_P(TutorialSignal, ReachesTheSlotThroughATemporaryConnection)
{
    Create();
    auto* receiver = shared.namedComponents["Receiver"];
    Quarvin::WrapperLib::Testing::ErrorLogCapture log({"gui"});
    const auto& c = GetParam();
    EXPECT_EQ(action->SendPreSignal({c.dest, c.slot, c.value}), c.sent);
    // A fresh fixture per case makes the last entry the only one that matters; with no call
    // recorded, the empty string stands in for it.
    EXPECT_EQ(received.empty() ? std::string() : received.back(), c.received);
    if (*c.logged)
        EXPECT_TRUE(log.Logged(c.logged)) << log.Text();
    // Also after a slot that throws.
    EXPECT_EQ(receiver->GetIncomingConnectionCount(), 0u);
    EXPECT_TRUE(action->GetConnections().empty());
}

// The type of the slot decides how the value is read. A string slot takes "a|b" whole, an int slot
// takes the first part of "7|8" and ignores the rest, and the int and float slot needs both parts,
// so "3" alone is not sent. Text that is no number, or an empty first part, fails as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, TutorialSignal,
    ::testing::Values(
        SignalCase{"IntFloat", "Receiver", "Pair", "3|0.5", true, "3,0.500000", ""},
        SignalCase{"IntFloatOnePart", "Receiver", "Pair", "3", false, "",
                   "Tutorials - [SendPreSignal] Couldn't send signal toReceiver"},
        SignalCase{"StringWhole", "Receiver", "Text", "a|b", true, "a|b", ""},
        SignalCase{"IntExtraPart", "Receiver", "Count", "7|8", true, "7", ""},
        SignalCase{"IntNotANumber", "Receiver", "Count", "x", false, "",
                   "Tutorials - [SendPreSignal] Slot destination doesn't exist "},
        SignalCase{"IntNoValue", "Receiver", "Count", "|", false, "",
                   "Tutorials - [SendPreSignal] Slot destination doesn't exist "},
        SignalCase{"UnknownSlot", "Receiver", "Nope", "", false, "",
                   "Tutorials - [SendPreSignal] slot doesn't exist : Nope"},
        SignalCase{"UnknownDestination", "Nobody", "Count", "1", false, "",
                   "Slot destination doesn't exist 'Nobody' not found in components and actions."},
        SignalCase{"ActionDestination", "Tutorial", "Nothing", "", true, "", ""},
        SignalCase{"ThrowingSlot", "Receiver", "Boom", "", false, "", "slot failed"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TutorialRun, TwoSignalsToOneSlotBothArriveAndAFailureStopsTheRest)
{
    Create();
    TutorialAction::Step step;
    step.mSignals = {{"Receiver", "Count", "1"}, {"Receiver", "Count", "2"}, {"Receiver", "Boom", ""},
                     {"Receiver", "Count", "3"}};
    // The signals go out in order until one fails: "Boom" throws, so the step reports false and
    // the 3 behind it never arrives.
    EXPECT_FALSE(action->ExecuteAction(&step));
    EXPECT_EQ(received, (std::vector<std::string>{"1", "2"}));
}

TEST_F(TutorialRun, TheHostParameterPicksTheRoutingHelp)
{
    Tutorial("Ableton Live", R"(<rootnode><category title="Routing Help"/><screen cond="next"/></rootnode>)");
    Tutorial("Unknown Host", R"(<rootnode><category title="Routing Help"/><screen cond="next"/></rootnode>)");
    Create();
    Watch();
    // Position 0.5 picks the second host item, and the help chosen is the tutorial whose name that
    // item begins with. A change of another parameter, further down, leaves the choice alone.
    generator.Change(40, 0.5f);
    EXPECT_EQ(action->GetHelpTutorialName(), "Ableton Live");
    EXPECT_EQ(List().helpRefreshes, 1);
    generator.Change(3, 0.9f);
    EXPECT_EQ(action->GetHelpTutorialName(), "Ableton Live");

    UI::SSignalSlotEntry slot;
    ASSERT_TRUE(action->GetSlot("LoadTutoHelp", slot));
    boost::any_cast<std::function<void()>>(slot.value)();
    EXPECT_EQ(action->GetCurrentTutorialIndex(), 0);
    EXPECT_NE(std::find(events.begin(), events.end(), "TutoHelpLaunched"), events.end());
    events.clear();
    // The help tutorial already runs, so asking for it again must neither restart it nor send any
    // signal.
    boost::any_cast<std::function<void()>>(slot.value)();
    EXPECT_TRUE(events.empty());
    ASSERT_TRUE(action->GetSlot("CloseTutoHelp", slot));
    boost::any_cast<std::function<void()>>(slot.value)();
    EXPECT_EQ(action->GetCurrentTutorialIndex(), -1);
}

TEST_F(TutorialRun, TheMainInterfaceNeedsEveryWidget)
{
    shared.namedComponents.erase("Tuto_List");
    EXPECT_THROW(Create(), Quarvin::CException);
    // With slotIndex 1 the action no longer counts as the main interface, and the missing list
    // doesn't stop it from being built. No tutorial has been loaded, so ShowStep has nothing to
    // move to and returns false.
    shared.slotIndex = 1;
    Create();
    EXPECT_FALSE(action->ShowStep(1));
}

}  // namespace
