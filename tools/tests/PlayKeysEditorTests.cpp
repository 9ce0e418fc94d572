// The eight-position keys through the bundle: the KEYS button of the PERFORM
// window opens them, a key held down plays part 1 and shows pressed, and
// released it fades.

#include "EditorFixture.h"
#include "EditorHost.h"
#include "HeadlessHost.h"

#include <gtest/gtest.h>

namespace
{

using namespace Quarvin::Tools;

// The part page sits at (0, 368); the PERFORM window (712 x 300) opens
// below its button at (24, 400), the KEYS window (712 x 300) centred on the
// page at (24, 388). KEYS is in the clock card (608, 32) at
// (10, 150), 72 x 20; the keys' card at (12, 32) holds the keyboard at
// (44, 34), 15 white keys of 40 by 160 from C3.
const juce::Point<int> kPerformButton{206 + 37, 368 + 14 + 8};
const juce::Point<int> kKeysButton{24 + 608 + 10 + 36, 400 + 32 + 150 + 10};
const juce::Point<int> kKeyboard{24 + 12 + 44, 388 + 32 + 34};

// Below the black keys of the white key that many whites from C3.
juce::Point<int> WhiteKey(int ordinal)
{
    return kKeyboard + juce::Point<int>{ordinal * 40 + 18, 130};
}

double Rms(juce::AudioPluginInstance& instance, double seconds)
{
    const auto audio = Render(instance, juce::MidiMessageSequence(), seconds, 256);
    return audio.getRMSLevel(0, 0, audio.getNumSamples());
}

class PlayKeys : public PluginEditorTest
{
protected:
    juce::Colour Pixel(juce::Point<int> at)
    {
        juce::Colour colour;
        EXPECT_TRUE(ReadWindowPixel(window->GetWindowId(), at.x, at.y, colour));
        return colour;
    }
};

TEST_F(PlayKeys, AHeldKeyPlaysThePartAndShowsPressed)
{
    OpenWindow(600);
    ClickAt(kPerformButton, 100, 400);
    ClickAt(kKeysButton, 100, 400);
    if (const char* folder = std::getenv("SOLVANE_E2E_SHOTS"))
    {
        juce::String error;
        WriteWindowScreenshot(window->GetWindowId(), juce::File(folder).getChildFile("keys.png"), error);
    }
    EXPECT_LT(Rms(*instance, 0.2), 1e-4);
    const juce::Point<int> middleC = WhiteKey(7);
    const juce::Colour up = Pixel(middleC);
    ASSERT_TRUE(Xdotool({"mousemove", "--window", WindowIdText(), juce::String(middleC.x), juce::String(middleC.y)}));
    PumpMessages(150);
    ASSERT_TRUE(Xdotool({"mousedown", "1"}));
    PumpMessages(200);
    const double held = Rms(*instance, 0.3);
    EXPECT_GT(held, 1e-3);
    EXPECT_NE(Pixel(middleC), up) << "the key shows pressed";
    EXPECT_GT(Pixel(middleC).getBlue(), Pixel(middleC).getRed()) << "in the pressed blue";
    ASSERT_TRUE(Xdotool({"mouseup", "1"}));
    PumpMessages(200);
    Rms(*instance, 2.0);
    EXPECT_LT(Rms(*instance, 0.2), held / 10.0) << "released, it fades";
    EXPECT_EQ(Pixel(middleC), up);
}

}  // namespace
