/*
 * Runs a flasher over two components, one flashing its background and one its text, and follows
 * the colours from the flash back to the saved ones. The fixture registers both components by
 * name, and Build creates the flasher from XML that refers to them. FlashComponents starts a
 * flash, after which the tests call timerCallback() themselves until the flasher stops its own
 * timer. The remaining tests cover interference during a flash: a colour set by others, an early
 * finish, a restart and a deleted component.
 */
#include "UIActions/Animation/ComponentFlasher.h"

#include "ActionTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace ActionTests;
using Quarvin::JuceQuarvinLib::ComponentFlasher;

namespace
{

class FlasherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (SmartComponent* c : {&led, &label})
        {
            c->setBounds(0, 0, 20, 20);
            // The key is the component's own name, which must equal the title used in the XML for
            // the flasher to find it.
            shared.namedComponents[c->getName().toStdString()] = c;
        }
        // Both colours are greys, so the red channel alone shows how far a fade to or from white
        // has come: 0x20 is fully restored and 0xFF is fully white.
        led.mBackgroundColour = juce::Colour(0xFF202020);
        label.SetTextColour(juce::Colour(0xFF404040));
    }

    std::unique_ptr<ComponentFlasher> Build(const std::string& attributes)
    {
        JuceTestSupport::XmlFragment fragment("<component-flasher " + attributes +
                                              "><smartcomponent title=\"Led\" flash-type=\"bg-color\"/>"
                                              "<smartcomponent title=\"Label\" flash-type=\"text-color\"/>"
                                              "</component-flasher>");
        return std::unique_ptr<ComponentFlasher>(
            static_cast<ComponentFlasher*>(ComponentFlasher::Create(fragment.Root(), "F", shared)));
    }

    // The proportion of the way from the saved colour to white, per tick, until the timer stops.
    std::vector<int> Run(ComponentFlasher& flasher)
    {
        std::vector<int> reds;
        // The flasher stopping its timer is what ends the loop; the limit of 100 keeps a flasher
        // that fails to stop from hanging the test run.
        for (int guard = 0; flasher.isTimerRunning() && guard < 100; ++guard)
        {
            flasher.timerCallback();
            reds.push_back(led.mBackgroundColour.getRed());
        }
        return reds;
    }

    SmartComponent led{"Led"};
    SmartComponent label{"Label"};
    SShared shared;
};

TEST_F(FlasherTest, DefaultsFlashToWhiteAndFadeBackOverTwentyTicks)
{
    auto flasher = Build("");
    CallSlot<void()>(*flasher, "FlashComponents");
    // Without a fade-in the flash colour is applied inside the call itself, before the first tick.
    EXPECT_EQ(led.mBackgroundColour, juce::Colours::white);
    EXPECT_EQ(juce::Colour(label.GetTextColour()), juce::Colours::white);
    EXPECT_EQ(flasher->getTimerInterval(), 50);
    const auto reds = Run(*flasher);
    ASSERT_EQ(reds.size(), 21u) << "20 fading ticks and the one that stops";
    // Index 19 is the twentieth tick, where the saved colour is back; the tick after it only stops
    // the timer.
    EXPECT_EQ(reds[19], 0x20);
    EXPECT_GT(reds[0], reds[10]);
    EXPECT_EQ(juce::Colour(label.GetTextColour()), juce::Colour(0xFF404040));
}

struct StepCase
{
    const char* name;
    const char* attributes;
    uint32_t fadeIn;
    uint32_t fadeOut;
    int interval;
};

class FlasherSteps : public FlasherTest, public ::testing::WithParamInterface<StepCase>
{
};

// The run length ties the counts to real behaviour: one tick for each fade step plus the one that
// stops the timer, so 4 + 6 + 1 = 11 for InAndOut.
TEST_P(FlasherSteps, StepCountsFromRateAndLengths)
{
    const auto& c = GetParam();
    auto flasher = Build(c.attributes);
    EXPECT_EQ(flasher->fadeInSteps, c.fadeIn);
    EXPECT_EQ(flasher->fadeOutSteps, c.fadeOut);
    flasher->FlashComponents();
    EXPECT_EQ(flasher->getTimerInterval(), c.interval);
    EXPECT_EQ(Run(*flasher).size(), static_cast<std::size_t>(c.fadeIn + c.fadeOut + 1));
}

// At 50 ms a tick, 200 ms gives 4 steps and 300 ms gives 6. A 10 ms fade-out would round down to 0
// steps but is kept at 1. The rate may be an expression: 2*30 = 60 per second gives 1000 / 60 = 16
// ms after truncation, and 100 ms then holds 6 steps.
INSTANTIATE_TEST_SUITE_P(Cases, FlasherSteps,
                         ::testing::Values(StepCase{"Defaults", "", 0, 20, 50},
                                           StepCase{"InAndOut", "fade-in=\"200\" fade-out=\"300\"", 4, 6, 50},
                                           StepCase{"ShortFadeOutKeepsOneStep", "fade-out=\"10\"", 0, 1, 50},
                                           StepCase{"ExpressionRate", "refresh-rate=\"2*30\" fade-out=\"100\"", 0, 6,
                                                    16}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FlasherTest, RefreshRateBelowOneIsRefused)
{
    // A rate is the divisor of the tick interval, so zero and negative values have to be stopped
    // at creation. The two checks after this loop cover an unknown flash type and a title that
    // matches no registered component.
    for (const char* rate : {"0", "-5"})
        EXPECT_NE(ThrownText([&] { Build(std::string("refresh-rate=\"") + rate + "\""); }).find("refresh-rate"),
                  std::string::npos)
            << rate;
    EXPECT_NE(ThrownText([&] {
                  JuceTestSupport::XmlFragment fragment(
                      "<component-flasher><smartcomponent title=\"Led\" flash-type=\"border\"/></component-flasher>");
                  delete ComponentFlasher::Create(fragment.Root(), "F", shared);
              }).find("Unknown flash-type in component-flasher F: border"),
              std::string::npos);
    EXPECT_NE(ThrownText([&] {
                  JuceTestSupport::XmlFragment fragment(
                      "<component-flasher><smartcomponent title=\"Nope\" flash-type=\"bg-color\"/></component-flasher>");
                  delete ComponentFlasher::Create(fragment.Root(), "F", shared);
              }).find("[ComponentFlasher] Unknown component Nope"),
              std::string::npos);
}

TEST_F(FlasherTest, HalfAlphaFlashesHalfWay)
{
    auto flasher = Build("flash-color=\"80FFFFFF\"");
    CallSlot<void(int)>(*flasher, "FlashComponentsInt", 42);
    // Alpha 0x80 mixes the flash colour at 128/255: 32 + 223 * 128 / 255 is about 143, with 2
    // allowed for rounding. The integer passed to the slot plays no part in the expected colour.
    EXPECT_NEAR(led.mBackgroundColour.getRed(), 0x20 + (255 - 0x20) * 128 / 255, 2);
}

TEST_F(FlasherTest, ColourSetByOthersStopsTheirEntryOnly)
{
    auto flasher = Build("");
    flasher->FlashComponents();
    // A colour set between two ticks wins: the flasher must give up that entry without writing its
    // saved colour over the new one, while the other component goes on fading.
    label.SetTextColour(juce::Colours::red);
    flasher->timerCallback();
    EXPECT_EQ(juce::Colour(label.GetTextColour()), juce::Colours::red);
    EXPECT_FALSE(flasher->GetEntries().at(&label).active);
    EXPECT_TRUE(flasher->GetEntries().at(&led).active);
}

TEST_F(FlasherTest, FinishRestoresAndRestartBeginsAgain)
{
    auto flasher = Build("");
    flasher->FlashComponents();
    flasher->timerCallback();
    // Finishing early puts the saved colour back at once instead of playing out the remaining
    // ticks.
    CallSlot<void()>(*flasher, "FinishFlash");
    EXPECT_EQ(led.mBackgroundColour, juce::Colour(0xFF202020));
    EXPECT_FALSE(flasher->isTimerRunning());
    flasher->FlashComponents();
    flasher->timerCallback();
    // Called again in mid-fade, the flash starts over from its first step: white again and a full
    // 21 ticks, not the 20 that were left.
    flasher->FlashComponents();
    EXPECT_EQ(led.mBackgroundColour, juce::Colours::white) << "the second flash starts from the saved colour";
    EXPECT_EQ(Run(*flasher).size(), 21u);
}

TEST_F(FlasherTest, DeletedComponentLeavesTheOthersFading)
{
    auto* doomed = new SmartComponent("Doomed");
    shared.namedComponents["Doomed"] = doomed;
    JuceTestSupport::XmlFragment fragment("<component-flasher><smartcomponent title=\"Doomed\" flash-type=\"fg-color\"/>"
                                          "<smartcomponent title=\"Led\" flash-type=\"bg-color\"/></component-flasher>");
    std::unique_ptr<ComponentFlasher> flasher(
        static_cast<ComponentFlasher*>(ComponentFlasher::Create(fragment.Root(), "F", shared)));
    flasher->FlashComponents();
    delete doomed;
    // The entry disappears on deletion, before any tick runs, so the next tick cannot reach the
    // deleted component.
    EXPECT_EQ(flasher->GetEntries().size(), 1u);
    flasher->timerCallback();
    EXPECT_LT(led.mBackgroundColour.getRed(), 255);
}

// The flash shows on screen: the component paints full white.
TEST_F(FlasherTest, FlashedComponentPaintsWhite)
{
    auto flasher = Build("");
    flasher->FlashComponents();
    const juce::Image image = led.createComponentSnapshot(led.getLocalBounds());
    // Comparing the whole ARGB value also requires the painted pixel to be opaque.
    EXPECT_EQ(image.getPixelAt(10, 10).getARGB(), 0xFFFFFFFFu);
}

}  // namespace
