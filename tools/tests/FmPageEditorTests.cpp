// The FM part's page through the bundle, as a musician meets it: the factory
// preset putting the FM instrument into part 1, found in the browser by its
// name, shows the page and plays; at 75 % and 200 % from the size menu the
// page is whole, a dragged knob moves its value, the message line tells it,
// and the sound follows.

#include "EditorFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace FmPageEditorTestsLocal
{

namespace
{

using namespace Quarvin::Tools;

// Editor coordinates at 100 %: the browser window opens centred in the editor.
const juce::Point<int> kBrowserButton{518, 77};
const juce::Point<int> kSearchField{495, 152};
const juce::Point<int> kFirstRow{548, 210};
const juce::Point<int> kBrowserClose{733, 73};
// The part page lies at (0, 368); the FM panel (300 x 150) at (16, 12) on
// it, its knobs (44 wide) 40 down and 56 apart from 10, RATIO to LEVEL; the
// message line 118 down.
const juce::Rectangle<int> kPanel{16, 368 + 12, 300, 150};
juce::Point<int> KnobCentre(int index)
{
    return kPanel.getPosition() + juce::Point<int>(10 + 56 * index + 22, 40 + 22);
}
const juce::Rectangle<int> kMessageLine{kPanel.getX() + 10, kPanel.getY() + 118, 280, 20};
constexpr int kLevelKnob = 4;
const juce::Colour kPanelColour{0xFF26282Fu};

// A fresh data folder: the browser finds the bundle's factory presets only.
class FmPage : public DataHomeEditorTest
{
protected:
    juce::Colour Pixel(juce::Point<int> at)
    {
        juce::Colour colour;
        EXPECT_TRUE(ReadWindowPixel(window->GetWindowId(), at.x, at.y, colour)) << at.toString();
        return colour;
    }
    // Energy of a short note of part 1.
    double NoteEnergy()
    {
        juce::MidiMessageSequence note;
        note.addEvent(juce::MidiMessage::noteOn(1, 60, juce::uint8(100)), 0.0);
        note.addEvent(juce::MidiMessage::noteOff(1, 60), 0.3);
        const auto audio = Render(*instance, note, 0.5, kHostBlock);
        double energy = 0.0;
        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                energy += double(audio.getSample(channel, i)) * audio.getSample(channel, i);
        return energy;
    }
    // Pixels of the message line brighter than its panel: its text.
    int MessagePixels(float scale)
    {
        int count = 0;
        const juce::Rectangle<int> area{Scaled(kMessageLine.getPosition(), scale),
                                        Scaled(kMessageLine.getBottomRight(), scale)};
        for (int y = area.getY(); y < area.getBottom(); y += 1)
            for (int x = area.getX(); x < area.getRight(); x += 2)
                count += Pixel({x, y}).getBrightness() > 0.5f ? 1 : 0;
        return count;
    }
    void Snapshot(const juce::String& name)
    {
        if (const char* folder = std::getenv("SOLVANE_E2E_SHOTS"))
        {
            juce::String error;
            WriteWindowScreenshot(window->GetWindowId(), juce::File(folder).getChildFile(name), error);
        }
    }
    // The level knob's picture, a pixel in two each way.
    std::vector<juce::Colour> KnobPicture(float scale)
    {
        std::vector<juce::Colour> picture;
        const auto centre = Scaled(KnobCentre(kLevelKnob), scale);
        const int half = juce::roundToInt(20.0f * scale);
        for (int y = centre.y - half; y <= centre.y + half; y += 2)
            for (int x = centre.x - half; x <= centre.x + half; x += 2)
                picture.push_back(Pixel({x, y}));
        return picture;
    }
    static int ChangedPixels(const std::vector<juce::Colour>& before, const std::vector<juce::Colour>& after)
    {
        int changed = 0;
        for (std::size_t i = 0; i < std::min(before.size(), after.size()); ++i)
            changed += before[i] != after[i] ? 1 : 0;
        return changed;
    }
};

TEST_F(FmPage, FoundInTheBrowserItsKnobsDragAtEverySizeAndTheSoundFollows)
{
    Render(*instance, {}, 0.05, kHostBlock);
    PumpMessages(1500);
    OpenPersonsWindow();
    ClickAt(kBrowserButton, 100, 600);
    ClickAt(kSearchField, 100, 300);
    ASSERT_TRUE(Xdotool({"key", "ctrl+a", "BackSpace"}));
    ASSERT_TRUE(Xdotool({"type", "--delay", "40", "vintage tines"}));
    PumpMessages(900);
    ClickAt(kFirstRow, 100, 1200);
    ClickAt(kBrowserClose, 100, 400);
    // The page's violet plate over part 1.
    const auto violet = [](juce::Colour c) { return c.getBlue() > 190 && c.getRed() > 130 && c.getGreen() < 140; };
    ASSERT_TRUE(WaitUntil([&] { return violet(Pixel(kPanel.getPosition() + juce::Point<int>(20, 8))); }))
        << Pixel(kPanel.getPosition() + juce::Point<int>(20, 8)).toDisplayString(false);
    EXPECT_GT(NoteEnergy(), 1.0) << "the preset plays";

    // At 75 % the level goes down, at 200 % up again.
    struct Size
    {
        float scale;
        int item;
        int down;
    };
    for (const Size size : {Size{0.75f, 1, 1}, Size{2.0f, 5, -1}})
    {
        SCOPED_TRACE(size.scale);
        const float before = size.scale == 0.75f ? 1.0f : 0.75f;
        ChooseSize(before, size.item);
        ASSERT_EQ(window->GetEditor().getWidth(), juce::roundToInt(760 * size.scale));
        // The tests' screen is 800 high: the window goes up until the page shows.
        const int lift = std::max(0, Scaled(kPanel.getBottomRight(), size.scale).y + 40 - 800);
        ASSERT_TRUE(Xdotool({"windowmove", WindowIdText(), "0", juce::String(-lift)}));
        PumpMessages(300);
        // Whole: the panel's far corner is still the panel, inside the window.
        const auto corner = Scaled(kPanel.getBottomRight() - juce::Point<int>(8, 8), size.scale);
        ASSERT_LT(corner.y, window->GetEditor().getHeight());
        EXPECT_EQ(Pixel(corner), kPanelColour) << "the panel is cut off";

        const double first = NoteEnergy();
        const std::vector<juce::Colour> knobBefore = KnobPicture(size.scale);
        const auto from = Scaled(KnobCentre(kLevelKnob), size.scale);
        ASSERT_TRUE(Xdotool({"mousemove", "--window", WindowIdText(), juce::String(from.x), juce::String(from.y)}));
        PumpMessages(100);
        ASSERT_TRUE(Xdotool({"mousedown", "1"}));
        PumpMessages(60);
        for (int step = 1; step <= 6; ++step)
        {
            ASSERT_TRUE(Xdotool({"mousemove", "--window", WindowIdText(), juce::String(from.x),
                                 juce::String(from.y + size.down * juce::roundToInt(6.0f * size.scale) * step)}));
            PumpMessages(60);
        }
        EXPECT_GT(MessagePixels(size.scale), 0) << "the message line tells the value";
        ASSERT_TRUE(Xdotool({"mouseup", "1"}));
        PumpMessages(400);
        Snapshot("fm-page-" + juce::String(juce::roundToInt(size.scale * 100)) + ".png");
        EXPECT_GT(ChangedPixels(knobBefore, KnobPicture(size.scale)), 20) << "the knob shows its new value";
        const double then = NoteEnergy();
        if (size.down > 0)
            EXPECT_LT(then, first * 0.8) << first << " then " << then;
        else
            EXPECT_GT(then, first * 1.25) << first << " then " << then;
    }
}

}  // namespace

}  // namespace FmPageEditorTestsLocal
