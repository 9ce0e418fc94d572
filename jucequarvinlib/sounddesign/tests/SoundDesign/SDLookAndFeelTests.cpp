// The tool's look, probed in pixels: square unjoined buttons, the toggle's
// triangle and the scrollbar's black slot with its white thumb.

#include "SoundDesign/SDLookAndFeel.h"

#include <gtest/gtest.h>

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{
namespace
{

juce::Image Snapshot(juce::Component& component)
{
    return component.createComponentSnapshot(component.getLocalBounds(), true, 1.f);
}

TEST(SDLookAndFeel, ButtonsTogglesAndScrollbars)
{
    SDLookAndFeel look;
    juce::TextButton button("Fix All");
    button.setLookAndFeel(&look);
    button.setColour(juce::TextButton::buttonColourId, juce::Colours::green);
    button.setColour(juce::TextButton::textColourOffId, juce::Colours::white);
    button.setBounds(0, 0, 40, 20);
    // Square: the corner pixel inside the outline holds the fill.
    const juce::Colour corner = Snapshot(button).getPixelAt(1, 1);
    EXPECT_GT(corner.getGreen(), 100);
    EXPECT_LT(corner.getRed(), 40);

    juce::ToggleButton toggle;
    toggle.setLookAndFeel(&look);
    toggle.setBounds(0, 0, 12, 12);
    EXPECT_EQ(Snapshot(toggle).getPixelAt(6, 3), juce::Colours::white);
    EXPECT_EQ(Snapshot(toggle).getPixelAt(1, 10).getAlpha(), 0);
    toggle.setToggleState(true, juce::dontSendNotification);
    // Turned by half a radian about its top-left corner: its far corner moves down.
    EXPECT_EQ(Snapshot(toggle).getPixelAt(11, 1).getAlpha(), 0);

    juce::ScrollBar bar(true);
    bar.setLookAndFeel(&look);
    bar.setBounds(0, 0, 20, 200);
    bar.setRangeLimits(0.0, 100.0);
    bar.setCurrentRange(0.0, 50.0);
    const juce::Image shot = Snapshot(bar);
    EXPECT_EQ(shot.getPixelAt(5, 50), juce::Colours::white);
    EXPECT_LT(shot.getPixelAt(10, 180).getBrightness(), 0.2f);
    button.setLookAndFeel(nullptr);
    toggle.setLookAndFeel(nullptr);
    bar.setLookAndFeel(nullptr);
}

}  // namespace
}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
