/*
 * Drives an image or fade animation on one component by hand and checks what is drawn, how visible
 * the component is and which signals fire. The fixture writes four coloured frames to a temporary
 * folder, registers the component under the name the XML refers to, and builds the animation from
 * an XML fragment. Changing the component's visibility or calling a trigger slot starts a run, and
 * each direct timerCallback() call moves it on one step. Refused configurations are checked
 * through the text of the exception that Create throws.
 */
#include "UIActions/Animation/Animation.h"

#include "ActionTestSupport.h"
#include "Resources.h"
#include "XmlActionTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace ActionTests;
using Quarvin::JuceQuarvinLib::Animation;

namespace
{

// The string is built from pointer and size because PNG data contains zero bytes, which would cut
// off a string made from the pointer alone.
std::string Png(juce::Colour colour)
{
    juce::Image image(juce::Image::ARGB, 8, 8, true);
    image.clear(image.getBounds(), colour);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream(image, out);
    return std::string(static_cast<const char*>(out.getData()), out.getDataSize());
}

// Frame i is painted in kFrames[i - 1].
const juce::Colour kFrames[] = {juce::Colours::red, juce::Colours::lime, juce::Colours::blue, juce::Colours::yellow};

// The animation works on the fixture's component, clock value and log, so each test keeps it in a
// local that is destroyed before these members.
class AnimationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Quarvin::Resources::GetInstance()->AddNewResourcesPath(folder.Path());
        for (int i = 1; i <= 4; ++i)
            folder.Write("anim_frame" + std::to_string(i) + ".png", Png(kFrames[i - 1]));
        target.setBounds(0, 0, 16, 16);
        shared.namedComponents["Panel"] = &target;
    }

    std::unique_ptr<Animation> Build(const std::string& attributes)
    {
        JuceTestSupport::XmlFragment fragment("<animation component=\"Panel\" time-ms=\"300\" nb-step=\"4\" " +
                                              attributes + "/>");
        std::unique_ptr<Animation> built(static_cast<Animation*>(Animation::Create(fragment.Root(), "Anim", shared)));
        // The clock reads the fixture's counter, which stays at 0 in these tests, so progress
        // comes from the timerCallback() calls and not from real time.
        built->SetClock([this] { return now; });
        for (const char* signal : {"AnimationStarted", "AnimationLastStep", "AnimationEnded"})
            log.Void(*built, signal);
        return built;
    }

    // Renders the component off screen, so no window is needed. The frames are 8x8 and the
    // component is 16x16: pixel (8, 8) lies just outside a frame drawn unscaled at the origin, so
    // such a drawing would not match.
    juce::Colour Shown()
    {
        return target.createComponentSnapshot(target.getLocalBounds()).getPixelAt(8, 8);
    }

    JuceTestSupport::TempFolder folder;
    SmartComponent target{"Panel"};
    SShared shared;
    XmlActionTests::SignalLog log;
    int64_t now = 0;
};

struct FrameCase
{
    const char* name;
    const char* attributes;
    std::vector<int> frames;
};

class AnimationFrames : public AnimationTest, public ::testing::WithParamInterface<FrameCase>
{
};

// The component shows frame k at step k, then draws itself again.
TEST_P(AnimationFrames, ShowsEachFrameInTurn)
{
    auto animation = Build(std::string("type=\"show\" img-path=\"anim_frame\" ") + GetParam().attributes);
    // JUCE reports visibility only when it changes, so the component is hidden first to make the
    // next line a real transition that starts the animation.
    target.setVisible(false);
    target.setVisible(true);
    // Four steps have three gaps between them: 300 ms / (4 - 1) = 100 ms.
    EXPECT_EQ(animation->getTimerInterval(), 100);
    for (int frame : GetParam().frames)
    {
        EXPECT_EQ(Shown(), kFrames[frame - 1]) << "frame " << frame;
        animation->timerCallback();
    }
    EXPECT_EQ(log.lines, (std::vector<std::string>{"AnimationStarted", "AnimationLastStep", "AnimationEnded"}));
    // In the reversed case the last frame is kFrames[0], so this catches a final frame left on
    // screen; in the forward case it catches a jump back to the first one.
    EXPECT_NE(Shown(), kFrames[0]);
    EXPECT_TRUE(target.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Cases, AnimationFrames,
                         ::testing::Values(FrameCase{"Forward", "", {1, 2, 3, 4}},
                                           FrameCase{"Reversed", "reverse=\"1\"", {4, 3, 2, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Hiding has to be delayed, since a component that is already invisible could not be seen fading.
// Alpha starts at 1, reaches 0 after three ticks (step 4 of 4), and only the fourth tick really
// hides the component.
TEST_F(AnimationTest, HideStaysVisibleUntilTheEndAndFades)
{
    auto animation = Build("type=\"hide\" alpha-fading=\"0\"");
    target.setVisible(true);
    target.setVisible(false);
    EXPECT_TRUE(target.isVisible());
    EXPECT_FLOAT_EQ(target.getAlpha(), 1.0f);
    for (int i = 0; i < 3; ++i)
        animation->timerCallback();
    EXPECT_FLOAT_EQ(target.getAlpha(), 0.0f);
    animation->timerCallback();
    EXPECT_FALSE(target.isVisible());
}

TEST_F(AnimationTest, TriggerCancelAndTargetGone)
{
    auto animation = Build("type=\"show\" trig-on-signal=\"1\"");
    target.setVisible(false);
    target.setVisible(true);
    EXPECT_FALSE(target.isVisible()) << "waits for the trigger";
    // A cancel with nothing running stays pending and is used up by the next trigger, so the
    // second trigger starts normally.
    CallSlot<void()>(*animation, "CancelAnimation");
    CallSlot<void()>(*animation, "TrigAnimation");
    EXPECT_FALSE(target.isVisible()) << "the cancel swallows one start";
    EXPECT_FALSE(animation->IsCancelled());
    CallSlot<void()>(*animation, "TrigAnimation");
    EXPECT_TRUE(target.isVisible());
    EXPECT_EQ(log.lines.front(), "AnimationStarted");
}

TEST_F(AnimationTest, TriggerAfterTheTargetWentDoesNothing)
{
    auto* doomed = new SmartComponent("Doomed");
    shared.namedComponents["Panel"] = doomed;
    auto animation = Build("type=\"show\" trig-on-signal=\"1\"");
    // The animation outlives its component here. Neither a late trigger nor a tick may touch the
    // deleted object, and an empty log shows that no run was announced.
    delete doomed;
    CallSlot<void()>(*animation, "TrigAnimation");
    animation->timerCallback();
    EXPECT_TRUE(log.lines.empty());
}

struct RefusalCase
{
    const char* name;
    const char* attributes;
    const char* error;
};

class AnimationRefusals : public AnimationTest, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(AnimationRefusals, RefusedAtCreate)
{
    const auto& c = GetParam();
    const std::string error = ThrownText([&] {
        JuceTestSupport::XmlFragment fragment(std::string("<animation component=\"Panel\" time-ms=\"300\" ") +
                                              c.attributes + "/>");
        delete Animation::Create(fragment.Root(), "Anim", shared);
    });
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
}

// SetUp writes frames 1 to 4, so five steps fail on anim_frame5.png. The target is a plain
// SmartComponent, which is why type "on" is refused. BadFlag only requires the message to mention
// the attribute.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnimationRefusals,
    ::testing::Values(RefusalCase{"OneStep", "nb-step=\"1\" type=\"show\"", "nb-step must be 2 or more"},
                      RefusalCase{"MissingFrame", "nb-step=\"5\" type=\"show\" img-path=\"anim_frame\"",
                                  "Can't find image anim_frame5.png for animation. "},
                      RefusalCase{"OnNeedsAButton", "nb-step=\"4\" type=\"on\"",
                                  "Anim should be a button to have access to type on or off"},
                      RefusalCase{"UnknownType", "nb-step=\"4\" type=\"blink\"", "Type not known for animation Anim"},
                      RefusalCase{"BadFlag", "nb-step=\"4\" type=\"show\" loop=\"yes\"", "loop"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
