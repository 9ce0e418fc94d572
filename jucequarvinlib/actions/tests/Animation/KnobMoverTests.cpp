/*
 * Drives a KnobMover by hand: the tests build it from XML, start it and call timerCallback
 * themselves, so no real timer has to run. The fixture supplies the components that the XML refers
 * to by name, and a log that gathers the mover's signals in order. The fakes made for the slider
 * and the label are then checked tick by tick for position, alpha and visibility. Further tests
 * cover XML that Create must refuse and an overlay deleted before the start.
 */
#include "UIActions/Animation/KnobMover.h"

#include "ActionTestSupport.h"
#include "XmlActionTestSupport.h"
#include "Widgets/Slider.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace KnobMoverTestsLocal
{

using namespace ActionTests;
using Quarvin::JuceQuarvinLib::KnobMover;
using Quarvin::JuceQuarvinLib::SSliderAttribute;

namespace
{

class KnobMoverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        panel.setBounds(0, 0, 200, 100);
        overlay.setBounds(0, 0, 200, 100);
        generator.params[1].discreteCount = 5;
        // With five values 0.25 apart, 0.99 is none of them, so the target of 1.0 expected later
        // shows that the value was snapped to index 4 and not copied.
        generator.params[1].value = 0.99f;
        knob = std::make_unique<Quarvin::JuceQuarvinLib::Slider>("Cutoff", SSliderAttribute{}, &generator, 1u);
        knob->setBounds(10, 10, 40, 40);
        label.setBounds(60, 10, 40, 20);
        panel.addAndMakeVisible(*knob);
        panel.addAndMakeVisible(label);
        shared.namedComponents["Overlay"] = &overlay;
        shared.namedComponents["Cutoff"] = knob.get();
        shared.namedComponents["Label"] = &label;
    }

    // The caller's attributes must supply nb-step and type. The fragment ends with this function
    // while the mover lives on in the test. The log is connected after Create, so it holds nothing
    // emitted during construction.
    std::unique_ptr<KnobMover> Build(const std::string& attributes)
    {
        JuceTestSupport::XmlFragment fragment("<knob-mover component=\"Overlay\" time-ms=\"200\" " + attributes +
                                              "><knob title=\"Cutoff\"/><smartcomponent title=\"Label\"/>"
                                              "</knob-mover>");
        std::unique_ptr<KnobMover> built(static_cast<KnobMover*>(KnobMover::Create(fragment.Root(), "K", shared)));
        log.Void(*built, "AnimationLastStep");
        log.Void(*built, "AnimationEnded");
        return built;
    }

    SmartComponent panel{"Panel"};
    SmartComponent overlay{"Overlay"};
    SmartComponent label{"Label"};
    IndexedGenerator generator;
    // Declared after the generator and the panel, so it is destroyed before both; the slider was
    // given the generator's address.
    std::unique_ptr<Quarvin::JuceQuarvinLib::Slider> knob;
    SShared shared;
    XmlActionTests::SignalLog log;
};

TEST_F(KnobMoverTest, ShowMovesTheFakesOneStepShortAndFadesIn)
{
    auto mover = Build("nb-step=\"4\" type=\"show\"");
    EXPECT_FALSE(overlay.isVisible()) << "hidden once built";
    ASSERT_EQ(mover->GetFakeSliders().size(), 1u);
    auto& fake = *mover->GetFakeSliders()[0];
    auto& faded = *mover->GetFakeComponents()[0];
    EXPECT_EQ(fake.getName(), "Fake Cutoff");
    CallSlot<void()>(*mover, "StartAnimation");
    EXPECT_TRUE(overlay.isVisible());
    // 200 ms shared by 4 steps gives 50 ms a tick.
    EXPECT_EQ(mover->getTimerInterval(), 50);
    EXPECT_FLOAT_EQ(fake.mTarget, 1.0f) << "index 4 of 5 values";
    EXPECT_EQ(fake.getBounds(), knob->getBounds());
    std::vector<float> alphas;
    for (int i = 0; i < 3; ++i)
    {
        mover->timerCallback();
        alphas.push_back(faded.getAlpha());
    }
    // Three of four steps from 0.5 towards 1.0 give 0.875. The alpha runs one step behind: 0 on
    // the first tick and 2/4 on the third.
    EXPECT_NEAR(fake.mCurrent, 0.5f + 0.75f * 0.5f, 1e-5f);
    EXPECT_NEAR(alphas[0], 0.0f, 0.01f);
    EXPECT_NEAR(alphas[2], 0.5f, 0.01f);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"AnimationLastStep"}));
    // The fourth tick is the end itself: the overlay and the fake are hidden and the counter is
    // back at 0.
    mover->timerCallback();
    EXPECT_EQ(log.lines.back(), "AnimationEnded");
    EXPECT_FALSE(overlay.isVisible());
    EXPECT_FALSE(fake.isVisible());
    EXPECT_EQ(mover->GetStepCounter(), 0);
}

// With one step the first tick is already the end, so AnimationLastStep, which otherwise comes one
// tick earlier, is not sent.
TEST_F(KnobMoverTest, SingleStepEndsAtOnce)
{
    auto mover = Build("nb-step=\"1\" type=\"hide\"");
    mover->StartAnimation();
    mover->timerCallback();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"AnimationEnded"}));
    EXPECT_FALSE(mover->isTimerRunning());
}

// The error is a piece of the thrown text, not the whole message.
struct RefusalCase
{
    const char* name;
    const char* xml;
    const char* error;
};

class KnobMoverRefusals : public KnobMoverTest, public ::testing::WithParamInterface<RefusalCase>
{
};

// Deleting the result avoids a leak should Create succeed; the error would then be empty and the
// search would fail.
TEST_P(KnobMoverRefusals, RefusedAtCreate)
{
    const auto& c = GetParam();
    const std::string error = ThrownText([&] {
        JuceTestSupport::XmlFragment fragment(c.xml);
        delete KnobMover::Create(fragment.Root(), "K", shared);
    });
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
}

// Type values and element names are case-sensitive: Show and Knob are refused where show and knob
// pass.
INSTANTIATE_TEST_SUITE_P(
    Cases, KnobMoverRefusals,
    ::testing::Values(
        RefusalCase{"ZeroSteps", "<knob-mover component=\"Overlay\" time-ms=\"200\" nb-step=\"0\" type=\"show\"/>",
                    "nb-step must be 1 or more"},
        RefusalCase{"CapitalType", "<knob-mover component=\"Overlay\" time-ms=\"200\" nb-step=\"4\" type=\"Show\"/>",
                    "Invalid type for knob mover"},
        RefusalCase{"CapitalElement",
                    "<knob-mover component=\"Overlay\" time-ms=\"200\" nb-step=\"4\" type=\"show\"><Knob "
                    "title=\"Cutoff\"/></knob-mover>",
                    "[Fake Animator] Unknown node Knob"},
        RefusalCase{"KnobNotASlider",
                    "<knob-mover component=\"Overlay\" time-ms=\"200\" nb-step=\"4\" type=\"show\"><knob "
                    "title=\"Label\"/></knob-mover>",
                    "The child component Label is not a slider."},
        RefusalCase{"MissingSteps", "<knob-mover component=\"Overlay\" time-ms=\"200\" type=\"show\"/>", "nb-step"}),
    [](const auto& info) { return std::string(info.param.name); });

// The fakes must be gone as soon as the overlay is deleted, before any slot is called. Both slots
// must then return without starting the timer.
TEST_F(KnobMoverTest, StartAfterTheOverlayWentDoesNothing)
{
    auto* doomed = new SmartComponent("Doomed");
    shared.namedComponents["Overlay"] = doomed;
    auto mover = Build("nb-step=\"4\" type=\"show\"");
    delete doomed;
    EXPECT_TRUE(mover->GetFakeSliders().empty());
    CallSlot<void()>(*mover, "StartAnimation");
    EXPECT_FALSE(mover->isTimerRunning());
    CallSlot<void()>(*mover, "StopAnimation");
}

}  // namespace

} // namespace KnobMoverTestsLocal
