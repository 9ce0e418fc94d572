/*
 * Plays multi-step animations of one box against a clock that the tests move themselves. Build
 * makes the animator from XML, points its clock at the fixture's time and logs its signals; Tick
 * then advances that time and fires the timer callback in one go. Positions in the XML are
 * fractions of the 400 by 200 root, so box coordinates can be worked out exactly. The tests follow
 * runs forward and backward, starts that are ignored or cut short, the initial placement, and a
 * component deleted during a run.
 */
#include "UIActions/Animation/MultipleStepComponentAnimator.h"

#include "ActionTestSupport.h"
#include "XmlActionTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace ActionTests;
using Quarvin::JuceQuarvinLib::MultipleStepComponentAnimator;

namespace
{

class MultiStepTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root.setBounds(0, 0, 400, 200);
        box.setBounds(0, 0, 10, 10);
        root.addAndMakeVisible(box);
        shared.namedComponents["Root"] = &root;
        shared.namedComponents["Box"] = &box;
        shared.generator = &generator;
        // The lookup gives the same answer whatever names it is asked for.
        shared.paramIdLookup = [](const std::string&, const std::string&, bool&) { return 0xFFFFFFFFu; };
    }

    // The steps text is pasted inside the open smartcomponent tag, so it must close that tag
    // itself with a > before its first step, as kTwoSteps does. Further attributes of the tag
    // could stand before it.
    std::unique_ptr<MultipleStepComponentAnimator> Build(const std::string& attributes, const std::string& steps)
    {
        JuceTestSupport::XmlFragment fragment("<ms-component-animator component=\"Root\" " + attributes +
                                              "><smartcomponent title=\"Box\" " + steps + "</smartcomponent>"
                                              "</ms-component-animator>");
        std::unique_ptr<MultipleStepComponentAnimator> built(static_cast<MultipleStepComponentAnimator*>(
            MultipleStepComponentAnimator::Create(fragment.Root(), "M", shared)));
        // The lambda reads a member of the fixture, so the animator must not outlive the fixture.
        // The tests hold it in a local variable, which is destroyed first.
        built->SetClock([this] { return now; });
        log.Int(*built, "mscompanim_isrunning");
        log.Void(*built, "mscompanim_ended");
        log.Int(*built, "mscompanim_direction");
        return built;
    }

    // The time has to move before the callback, which reads it through the clock set in Build.
    void Tick(MultipleStepComponentAnimator& animator, int64_t ms)
    {
        now += ms;
        animator.timerCallback();
    }

    SmartComponent root{"Root"};
    SmartComponent box{"Box"};
    IndexedGenerator generator;
    SShared shared;
    XmlActionTests::SignalLog log;
    // Starting away from 0 makes the tests depend on elapsed time: an animator that took the raw
    // clock value for it would be past a 100 ms step at once.
    int64_t now = 5000;
};

// Step 0: x 0 -> 100 (0.25 of 400); step 1: x 100 -> 200; 100 ms each, y 0 -> 0.
const char* const kTwoSteps =
    "><step time-ms=\"100\" initial-pos-x=\"0\" final-pos-x=\"0.25\" initial-width=\"0.1\" final-width=\"0.1\" "
    "initial-height=\"0.1\" final-height=\"0.1\" draw-as-image=\"0\"/>"
    "<step time-ms=\"100\" initial-pos-x=\"0.25\" final-pos-x=\"0.5\" initial-width=\"0.1\" final-width=\"0.1\" "
    "initial-height=\"0.1\" final-height=\"0.1\"/>";

// The first step is timed from the start call, so 50 ms puts the box at x 50. At 101 ms it is over
// and the box rests at 100. The next tick only starts the clock of step 1, and the one after it
// gives 100 + 50 = 150.
TEST_F(MultiStepTest, ForwardRunPlaysEachStepThenStops)
{
    auto animator = Build("", kTwoSteps);
    CallSlot<void()>(*animator, "animateVoid");
    EXPECT_EQ(box.getBounds(), juce::Rectangle<int>(0, 0, 40, 20));
    Tick(*animator, 50);
    EXPECT_EQ(box.getX(), 50);
    Tick(*animator, 51);
    EXPECT_EQ(box.getX(), 100) << "step 0 ends at its final rectangle";
    Tick(*animator, 50);
    EXPECT_EQ(box.getX(), 100) << "a step's clock starts at its first tick";
    Tick(*animator, 50);
    EXPECT_EQ(box.getX(), 150);
    // Clearing here leaves just the signals of the last tick, which still reports a running step
    // before it reports the stop.
    log.lines.clear();
    Tick(*animator, 51);
    EXPECT_EQ(box.getX(), 200);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"mscompanim_isrunning(1)", "mscompanim_isrunning(0)",
                                                   "mscompanim_ended"}));
    EXPECT_TRUE(animator->GetRunningSteps().empty());
}

// The ticks of 101, 0 and 50 ms finish step 0, start the clock of step 1 and bring the box
// halfway, to 150. The start with 0 turns that step round with no idle tick: 50 ms later the box
// is back at 100. One more millisecond ends the step, and step 0 then plays backward to 0.
TEST_F(MultiStepTest, SecondStartReversesThePlayingStep)
{
    auto animator = Build("", kTwoSteps);
    CallSlot<void(int)>(*animator, "animate", 1);
    Tick(*animator, 101);
    Tick(*animator, 0);
    Tick(*animator, 50);
    EXPECT_EQ(box.getX(), 150);
    CallSlot<void(int)>(*animator, "animate", 0);
    Tick(*animator, 50);
    EXPECT_EQ(box.getX(), 100) << "step 1 backward from where it was";
    Tick(*animator, 1);
    Tick(*animator, 0);
    Tick(*animator, 101);
    EXPECT_EQ(box.getX(), 0);
    EXPECT_TRUE(animator->GetRunningSteps().empty());
}

// The signals are compared as a whole list, so their order counts and an extra one fails the case.
struct StartCase
{
    const char* name;
    const char* attributes;
    int value;
    std::vector<std::string> signals;
    int x;
};

class MultiStepStarts : public MultiStepTest, public ::testing::WithParamInterface<StartCase>
{
};

TEST_P(MultiStepStarts, DirectionOfTheSlotValue)
{
    const auto& c = GetParam();
    auto animator = Build(c.attributes, kTwoSteps);
    // The box is moved off after Build to an x that no step uses; finding it still at 7 proves
    // that the start did not place it.
    box.setTopLeftPosition(7, 0);
    CallSlot<void(int)>(*animator, "animate", c.value);
    EXPECT_EQ(log.lines, c.signals);
    EXPECT_EQ(box.getX(), c.x);
}

// A positive slot value is reported as direction 1 whatever its size, here 5. A one-way animator
// still announces the backward direction, but starts nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, MultiStepStarts,
    ::testing::Values(
        StartCase{"Forward", "", 5, {"mscompanim_direction(1)", "mscompanim_isrunning(1)"}, 0},
        StartCase{"OneWayIgnoresBackward", "is-one-way=\"1\"", 0, {"mscompanim_direction(0)"}, 7},
        // The spent record still counts as a running step once before the stop.
        StartCase{"NegativeEndsAtOnce", "", -1,
                  {"mscompanim_direction(-1)", "mscompanim_isrunning(1)", "mscompanim_isrunning(0)",
                   "mscompanim_ended"},
                  7}),
    [](const auto& info) { return std::string(info.param.name); });

// With the parameter at 1 the start goes straight to the end of the last step, 0.5 * 400 = 200. No
// isrunning(1) is sent, yet isrunning(0) and the ended signal are, so whoever waits for the end is
// still told.
TEST_F(MultiStepTest, DisableParameterJumpsToTheEnd)
{
    generator.params[4].value = 1.0f;
    auto animator = Build("param=\"4\"", kTwoSteps);
    animator->UpdateViewFromModel(4);
    CallSlot<void()>(*animator, "animateVoid");
    EXPECT_EQ(box.getX(), 200);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"mscompanim_direction(1)", "mscompanim_isrunning(0)",
                                                   "mscompanim_ended"}));
}

// The step without time-ms is not counted, so init-step 1 means the third element: 0.25 * 400 =
// 100. Counting it would give 0.9 * 400 = 360. The box is placed by onAllGUILoaded, without a
// start.
TEST_F(MultiStepTest, InitialStepAndStepsWithoutTime)
{
    JuceTestSupport::XmlFragment fragment(
        "<ms-component-animator component=\"Root\"><smartcomponent title=\"Box\" init-step=\"1\">"
        "<step time-ms=\"10\" initial-pos-x=\"0.1\"/><step initial-pos-x=\"0.9\"/>"
        "<step time-ms=\"10\" initial-pos-x=\"0.25\"/>"
        "</smartcomponent></ms-component-animator>");
    std::unique_ptr<MultipleStepComponentAnimator> placed(static_cast<MultipleStepComponentAnimator*>(
        MultipleStepComponentAnimator::Create(fragment.Root(), "P", shared)));
    placed->onAllGUILoaded();
    EXPECT_EQ(box.getX(), 100);
    EXPECT_NE(ThrownText([&] {
                  JuceTestSupport::XmlFragment bad("<ms-component-animator component=\"Root\"><smartcomponent "
                                                   "title=\"Nope\"/></ms-component-animator>");
                  delete MultipleStepComponentAnimator::Create(bad.Root(), "B", shared);
              }).find("[MultipleStepComponentAnimator] Unknown component Nope"),
              std::string::npos);
}

// The running step must vanish with the component, before the next tick. The tick and the second
// start after it have no expectations of their own: they must simply not touch the deleted
// component.
TEST_F(MultiStepTest, DeletedComponentIsDropped)
{
    auto* doomed = new SmartComponent("Doomed");
    root.addAndMakeVisible(doomed);
    shared.namedComponents["Doomed"] = doomed;
    JuceTestSupport::XmlFragment fragment(
        "<ms-component-animator component=\"Root\"><smartcomponent title=\"Doomed\"><step time-ms=\"100\" "
        "final-pos-x=\"0.5\"/></smartcomponent></ms-component-animator>");
    std::unique_ptr<MultipleStepComponentAnimator> animator(static_cast<MultipleStepComponentAnimator*>(
        MultipleStepComponentAnimator::Create(fragment.Root(), "D", shared)));
    animator->SetClock([this] { return now; });
    animator->StartAll(1);
    ASSERT_EQ(animator->GetRunningSteps().size(), 1u);
    delete doomed;
    EXPECT_TRUE(animator->GetRunningSteps().empty());
    Tick(*animator, 50);
    animator->StartAll(1);
}

}  // namespace
