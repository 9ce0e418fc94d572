// The editor through JUCE's VST3 hosting under an X server: it opens at its
// size, a mouse drag on a knob reaches the host as one undoable gesture and
// changes the sound, host automation moves the knob, and opening and closing
// it again and again loses nothing. Its menus and dialogs wear its look and
// every text reads against what is under it.

#include "EditorFixture.h"
#include "EditorHost.h"
#include "HeadlessHost.h"
#include "X11Capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace EditorTestsLocal
{

namespace
{

using namespace Quarvin::Tools;

constexpr double kRate = 44100.0;
constexpr int kBlock = 256;
// Where the demo interface puts the master knob (56 x 56).
const juce::Rectangle<int> kMasterKnob{40, 100, 56, 56};
// A point on the filter panel's title plate of the part page shown, and
// the tab of part 2.
const juce::Point<int> kPartPlate{400, 390};
const juce::Point<int> kPart2Tab{156, 346};

std::unique_ptr<juce::AudioPluginInstance> Create()
{
    juce::String error;
    auto instance = CreateInstance(juce::File(SOLVANE_TEST_BUNDLE), "Solvane X3", kRate, kBlock, error);
    EXPECT_TRUE(instance) << error;
    return instance;
}

// The top of the knob's arc: lit (blue) from the middle of the range on.
bool ArcTopLit(EditorWindow& window)
{
    juce::Colour colour;
    if (!ReadWindowPixel(window.GetWindowId(), kMasterKnob.getCentreX(), kMasterKnob.getY() + 5, colour))
        return false;
    return colour.getBlue() > 180 && colour.getRed() < 120;
}

// How many pixels of a screen area have exactly that colour, -1 when the
// screen cannot be read.
int CountScreenPixels(juce::Rectangle<int> area, juce::uint32 argb)
{
    int width = area.getWidth(), height = area.getHeight();
    std::vector<uint32_t> pixels;
    if (!CaptureX11Window(RootX11Window(), area.getX(), area.getY(), width, height, pixels))
        return -1;
    return static_cast<int>(std::count(pixels.begin(), pixels.end(), argb));
}

double PlayRms(juce::AudioPluginInstance& instance)
{
    juce::MidiMessageSequence note;
    note.addEvent(juce::MidiMessage::noteOn(1, 60, juce::uint8(100)), 0.0);
    note.addEvent(juce::MidiMessage::noteOff(1, 60), 0.4);
    const auto audio = Render(instance, note, 0.4, kBlock);
    return audio.getRMSLevel(0, 0, audio.getNumSamples());
}

class Editor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        instance = Create();
        ASSERT_TRUE(instance);
        volume = FindParameter(*instance, "Master Volume");
        ASSERT_GE(volume, 0);
    }
    void TearDown() override
    {
        window.reset();
        if (instance)
            instance->releaseResources();
        instance.reset();
    }
    void Open()
    {
        juce::String error;
        window = OpenEditor(*instance, error);
        ASSERT_TRUE(window) << error;
        PumpMessages(600);
    }
    juce::AudioProcessorParameter& Volume() { return *instance->getParameters()[volume]; }

    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<EditorWindow> window;
    int volume = -1;
};

TEST_F(Editor, OpensAtTheInterfaceSize)
{
    Open();
    EXPECT_EQ(window->GetEditor().getWidth(), 760);
    EXPECT_EQ(window->GetEditor().getHeight(), 792);
}

double SilentRms(juce::AudioPluginInstance& instance, double seconds)
{
    const auto audio = Render(instance, juce::MidiMessageSequence(), seconds, kBlock);
    return audio.getRMSLevel(0, 0, audio.getNumSamples());
}

struct KeyCase
{
    const char* name;
    juce::Point<int> key;
};

class EditorKeys : public Editor, public ::testing::WithParamInterface<KeyCase>
{
};

TEST_P(EditorKeys, ClickPlaysTheNote)
{
    Open();
    EXPECT_LT(SilentRms(*instance, 0.2), 1e-4);
    const juce::String window_(juce::String(window->GetWindowId()));
    const auto at = GetParam().key;
    ASSERT_TRUE(Xdotool({"mousemove", "--window", window_, juce::String(at.x), juce::String(at.y)}));
    PumpMessages(150);
    ASSERT_TRUE(Xdotool({"mousedown", "1"}));
    PumpMessages(200);
    const double held = SilentRms(*instance, 0.3);
    EXPECT_GT(held, 1e-3);
    ASSERT_TRUE(Xdotool({"mouseup", "1"}));
    PumpMessages(200);
    // Released: the voice fades out with its envelope.
    SilentRms(*instance, 2.0);
    EXPECT_LT(SilentRms(*instance, 0.2), held / 10.0);
}

// The strip's middle C is the fifteenth white key from C2, 24 pixels each
// from x 136; the part page's soft keys start at C3 on its voice panel. Both
// points lie below the black keys.
INSTANTIATE_TEST_SUITE_P(Keyboards, EditorKeys,
                         ::testing::Values(KeyCase{"StripMiddleC", {136 + 14 * 24 + 8, 776}},
                                           KeyCase{"PartSoftKeyC3", {408, 684}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Editor, HostAutomationMovesTheKnob)
{
    Volume().setValueNotifyingHost(0.0f);
    Open();
    EXPECT_FALSE(ArcTopLit(*window));
    Volume().setValueNotifyingHost(0.75f);
    PumpMessages(400);
    EXPECT_TRUE(ArcTopLit(*window));
}

// What a host records for its undo: the gesture around an edit and the value
// it started from.
struct GestureRecorder : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged(int, float) override {}
    void parameterGestureChanged(int, bool starting) override { (starting ? begun : ended)++; }
    int begun = 0;
    int ended = 0;
};

// The order of gesture starts ('b') and ends ('e') over several parameters.
struct SequenceRecorder : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged(int, float) override {}
    void parameterGestureChanged(int, bool starting) override { gestures += starting ? 'b' : 'e'; }
    std::string gestures;
};

TEST_F(Editor, DragOnTheKnobReachesTheHostAndTheSound)
{
    Volume().setValueNotifyingHost(0.1f);
    const double quiet = PlayRms(*instance);
    GestureRecorder gestures;
    Volume().addListener(&gestures);
    Open();
    const auto centre = kMasterKnob.getCentre();
    const juce::String x(centre.x), y(centre.y), window_(juce::String(window->GetWindowId()));
    ASSERT_TRUE(Xdotool({"mousemove", "--window", window_, x, y}));
    PumpMessages(150);
    ASSERT_TRUE(Xdotool({"mousedown", "1"}));
    PumpMessages(150);
    for (int step = 1; step <= 10; ++step)
    {
        ASSERT_TRUE(Xdotool({"mousemove", "--window", window_, x, juce::String(centre.y - 10 * step)}));
        PumpMessages(60);
    }
    ASSERT_TRUE(Xdotool({"mouseup", "1"}));
    PumpMessages(400);
    // 100 pixels of 250 for the full range.
    EXPECT_NEAR(Volume().getValue(), 0.5f, 0.06f);
    EXPECT_TRUE(ArcTopLit(*window));
    const double loud = PlayRms(*instance);
    EXPECT_GT(loud, quiet * 2.0);
    Volume().removeListener(&gestures);
    EXPECT_EQ(gestures.begun, 1);
    EXPECT_EQ(gestures.ended, 1);

    // The host undoes the gesture by restoring the value it began from. The
    // level glides back over the first render.
    Volume().setValueNotifyingHost(0.1f);
    PumpMessages(400);
    EXPECT_FALSE(ArcTopLit(*window));
    PlayRms(*instance);
    EXPECT_LT(PlayRms(*instance), loud / 4.0);
}

// A part's knob is a host parameter too: its drag is one gesture the host
// records, and the host's value follows it.
TEST_F(Editor, DragOnAPartKnobReachesTheHost)
{
    const int cutoff = FindParameter(*instance, "Part 1 Filter Cutoff");
    ASSERT_GE(cutoff, 0);
    auto& parameter = *instance->getParameters()[cutoff];
    const float before = parameter.getValue();
    GestureRecorder gestures;
    parameter.addListener(&gestures);
    Open();
    // Part 1's page: the filter panel's cutoff knob.
    const juce::Point<int> centre{384 + 10 + 22, 368 + 12 + 62 + 22};
    const juce::String x(centre.x), window_(juce::String(window->GetWindowId()));
    ASSERT_TRUE(Xdotool({"mousemove", "--window", window_, x, juce::String(centre.y)}));
    PumpMessages(150);
    ASSERT_TRUE(Xdotool({"mousedown", "1"}));
    PumpMessages(150);
    for (int step = 1; step <= 6; ++step)
    {
        ASSERT_TRUE(Xdotool({"mousemove", "--window", window_, x, juce::String(centre.y + 10 * step)}));
        PumpMessages(60);
    }
    ASSERT_TRUE(Xdotool({"mouseup", "1"}));
    PumpMessages(400);
    parameter.removeListener(&gestures);
    EXPECT_LT(parameter.getValue(), before - 0.1f);
    EXPECT_EQ(gestures.begun, 1);
    EXPECT_EQ(gestures.ended, 1);
}

// The eighth macro of the demo page is a composed knob.
TEST_F(Editor, DragOnTheComposedKnobIsOneHostGesture)
{
    int macro = FindParameter(*instance, "Macro 8");
    if (macro < 0)
        macro = FindParameter(*instance, "Macro8");
    ASSERT_GE(macro, 0);
    auto& parameter = *instance->getParameters()[macro];
    parameter.setValueNotifyingHost(0.1f);
    GestureRecorder gestures;
    parameter.addListener(&gestures);
    Open();
    const juce::Point<int> centre{670 + 28, 250 + 28};
    const juce::String x(centre.x), window_(juce::String(window->GetWindowId()));
    ASSERT_TRUE(Xdotool({"mousemove", "--window", window_, x, juce::String(centre.y)}));
    PumpMessages(150);
    ASSERT_TRUE(Xdotool({"mousedown", "1"}));
    PumpMessages(150);
    for (int step = 1; step <= 10; ++step)
    {
        ASSERT_TRUE(Xdotool({"mousemove", "--window", window_, x, juce::String(centre.y - 10 * step)}));
        PumpMessages(60);
    }
    ASSERT_TRUE(Xdotool({"mouseup", "1"}));
    PumpMessages(400);
    parameter.removeListener(&gestures);
    // 100 pixels at 0.004 per pixel.
    EXPECT_NEAR(parameter.getValue(), 0.5f, 0.06f);
    EXPECT_EQ(gestures.begun, 1);
    EXPECT_EQ(gestures.ended, 1);
    // Macros are not resetable: a double-click leaves the value alone.
    ASSERT_TRUE(Xdotool({"mousemove", "--window", window_, x, juce::String(centre.y)}));
    PumpMessages(150);
    ASSERT_TRUE(Xdotool({"click", "--repeat", "2", "--delay", "80", "1"}));
    PumpMessages(400);
    EXPECT_NEAR(parameter.getValue(), 0.5f, 0.06f);
}

// Part 1's pan is a composed bipolar knob: a drag is one host gesture that
// moves the part's sound to the right; a double-click sets it back to the
// centre.
TEST_F(Editor, ComposedPanKnobDragsAndResets)
{
    const int pan = FindParameter(*instance, "Part 1 Pan");
    ASSERT_GE(pan, 0);
    auto& parameter = *instance->getParameters()[pan];
    const float centreValue = parameter.getDefaultValue();
    const double left = PlayRms(*instance);
    GestureRecorder gestures;
    parameter.addListener(&gestures);
    Open();
    // The voice panel's pan knob (44 x 44) on part 1's page.
    const juce::Point<int> centre{200 + 480 + 22, 368 + 176 + 40 + 22};
    const juce::String x(centre.x), window_(juce::String(window->GetWindowId()));
    ASSERT_TRUE(Xdotool({"mousemove", "--window", window_, x, juce::String(centre.y)}));
    PumpMessages(150);
    ASSERT_TRUE(Xdotool({"mousedown", "1"}));
    PumpMessages(150);
    for (int step = 1; step <= 12; ++step)
    {
        ASSERT_TRUE(Xdotool({"mousemove", "--window", window_, x, juce::String(centre.y - 10 * step)}));
        PumpMessages(60);
    }
    ASSERT_TRUE(Xdotool({"mouseup", "1"}));
    PumpMessages(400);
    parameter.removeListener(&gestures);
    EXPECT_GT(parameter.getValue(), centreValue + 0.2f);
    EXPECT_EQ(gestures.begun, 1);
    EXPECT_EQ(gestures.ended, 1);
    EXPECT_LT(PlayRms(*instance), left * 0.9) << "the left channel loses part 1";

    ASSERT_TRUE(Xdotool({"mousemove", "--window", window_, x, juce::String(centre.y)}));
    PumpMessages(150);
    ASSERT_TRUE(Xdotool({"click", "--repeat", "2", "--delay", "80", "1"}));
    PumpMessages(600);
    EXPECT_NEAR(parameter.getValue(), centreValue, 0.01f);
}

// Part 1's volume fader goes on below its end into the part's mute: pulled
// past the bottom it mutes the part (the host sees the mute on and the part
// falls silent), pushed back up it plays again.
TEST_F(Editor, PartVolumeFaderPulledPastItsEndMutesThePart)
{
    const int mute = FindParameter(*instance, "Part 1 Mute");
    const int volume = FindParameter(*instance, "Part 1 Volume");
    ASSERT_GE(mute, 0);
    ASSERT_GE(volume, 0);
    auto& muteParameter = *instance->getParameters()[mute];
    auto& volumeParameter = *instance->getParameters()[volume];
    const double playing = PlayRms(*instance);
    Open();
    // The fader (18 x 78) at the voice panel's left edge; 0.0125 per pixel.
    const int x = 200 + 10 + 9;
    const int top = 368 + 176 + 28;
    const juce::String x_(x), window_(juce::String(window->GetWindowId()));
    const auto drag = [&](int from, int to) {
        ASSERT_TRUE(Xdotool({"mousemove", "--window", window_, x_, juce::String(from)}));
        PumpMessages(150);
        ASSERT_TRUE(Xdotool({"mousedown", "1"}));
        PumpMessages(150);
        const int step = to > from ? 5 : -5;
        for (int y = from + step; step > 0 ? y <= to : y >= to; y += step)
        {
            ASSERT_TRUE(Xdotool({"mousemove", "--window", window_, x_, juce::String(y)}));
            PumpMessages(40);
        }
        ASSERT_TRUE(Xdotool({"mouseup", "1"}));
        PumpMessages(400);
    };
    drag(top + 10, top + 10 + 100);
    EXPECT_FLOAT_EQ(volumeParameter.getValue(), 0.0f);
    EXPECT_FLOAT_EQ(muteParameter.getValue(), 1.0f);
    EXPECT_LT(PlayRms(*instance), playing * 0.8) << "part 1 falls silent";

    drag(top + 60, top + 30);
    EXPECT_FLOAT_EQ(muteParameter.getValue(), 0.0f);
}

// Part 1's transpose shows as digits on the voice plate: a drag up raises it
// by whole semitones, a double-click sets it back to 0.
TEST_F(Editor, TransposeDigitsDragInSemitonesAndReset)
{
    const int transpose = FindParameter(*instance, "Part 1 Transpose");
    ASSERT_GE(transpose, 0);
    auto& parameter = *instance->getParameters()[transpose];
    ASSERT_NEAR(parameter.getValue(), 0.5f, 1e-6f);
    Open();
    const juce::Point<int> centre{200 + 274 + 20, 368 + 176 + 2 + 8};
    const juce::String x(centre.x), window_(juce::String(window->GetWindowId()));
    ASSERT_TRUE(Xdotool({"mousemove", "--window", window_, x, juce::String(centre.y)}));
    PumpMessages(150);
    ASSERT_TRUE(Xdotool({"mousedown", "1"}));
    PumpMessages(150);
    for (int step = 1; step <= 6; ++step)
    {
        ASSERT_TRUE(Xdotool({"mousemove", "--window", window_, x, juce::String(centre.y - 10 * step)}));
        PumpMessages(60);
    }
    ASSERT_TRUE(Xdotool({"mouseup", "1"}));
    PumpMessages(400);
    const float semitones = parameter.getValue() * 24.0f - 12.0f;
    EXPECT_GT(semitones, 0.5f);
    EXPECT_FLOAT_EQ(semitones, std::round(semitones));

    ASSERT_TRUE(Xdotool({"mousemove", "--window", window_, x, juce::String(centre.y)}));
    PumpMessages(150);
    ASSERT_TRUE(Xdotool({"click", "--repeat", "2", "--delay", "80", "1"}));
    PumpMessages(600);
    EXPECT_NEAR(parameter.getValue(), 0.5f, 1e-6f);
}

// The master value under the master knob is a text slider: a click arms it,
// typed digits open its editor and return sets the value the host sees.
TEST_F(Editor, TypedValueOnTheTextSliderReachesTheHost)
{
    Volume().setValueNotifyingHost(Volume().getDefaultValue());
    Open();
    const juce::String window_(juce::String(window->GetWindowId()));
    // Without a window manager the editor gets the keyboard only when asked.
    ASSERT_TRUE(Xdotool({"windowfocus", "--sync", window_}));
    PumpMessages(150);
    ASSERT_TRUE(Xdotool({"mousemove", "--window", window_, "68", "169"}));
    PumpMessages(150);
    ASSERT_TRUE(Xdotool({"click", "1"}));
    PumpMessages(200);
    // Key by key: xdotool's "type" reads "-24" as an option.
    ASSERT_TRUE(Xdotool({"key", "--delay", "60", "minus", "2", "4"}));
    PumpMessages(200);
    ASSERT_TRUE(Xdotool({"key", "Return"}));
    PumpMessages(400);
    // -60 .. 12 dB: -24 dB is the middle.
    EXPECT_NEAR(Volume().getValue(), 0.5f, 1e-3f);
}

TEST_F(Editor, ButtonOpensTheWindowOverTheDarkenedPage)
{
    Open();
    juce::Colour before, after, closed;
    ASSERT_TRUE(ReadWindowPixel(window->GetWindowId(), 10, 10, before));
    const juce::String id(juce::String(window->GetWindowId()));
    // The "ARP..." button of the page.
    ASSERT_TRUE(Xdotool({"mousemove", "--window", id, "702", "171"}));
    PumpMessages(100);
    ASSERT_TRUE(Xdotool({"click", "1"}));
    PumpMessages(400);
    ASSERT_TRUE(ReadWindowPixel(window->GetWindowId(), 10, 10, after));
    EXPECT_LT(after.getBrightness(), before.getBrightness() * 0.75f);
    // A click on the darkened page closes the window.
    ASSERT_TRUE(Xdotool({"mousemove", "--window", id, "10", "10"}));
    ASSERT_TRUE(Xdotool({"click", "1"}));
    PumpMessages(400);
    ASSERT_TRUE(ReadWindowPixel(window->GetWindowId(), 10, 10, closed));
    EXPECT_EQ(closed, before);
}

TEST_F(Editor, InfoButtonOpensTheAboutBoxAndAClickClosesIt)
{
    Open();
    constexpr juce::uint32 kAboutBackground = 0xFF1B1D22u;
    juce::Colour before, opened, closed;
    ASSERT_TRUE(ReadWindowPixel(window->GetWindowId(), 212, 192, before));
    ASSERT_NE(before.getARGB(), kAboutBackground);
    const juce::String id(juce::String(window->GetWindowId()));
    ASSERT_TRUE(Xdotool({"mousemove", "--window", id, "654", "28"}));
    PumpMessages(100);
    ASSERT_TRUE(Xdotool({"click", "1"}));
    PumpMessages(400);
    ASSERT_TRUE(ReadWindowPixel(window->GetWindowId(), 212, 192, opened));
    EXPECT_EQ(opened.getARGB(), kAboutBackground);
    // Anywhere on the box closes it.
    ASSERT_TRUE(Xdotool({"mousemove", "--window", id, "212", "192"}));
    ASSERT_TRUE(Xdotool({"click", "1"}));
    PumpMessages(400);
    ASSERT_TRUE(ReadWindowPixel(window->GetWindowId(), 212, 192, closed));
    EXPECT_EQ(closed, before);
}

// A popup or window of the page: what opens it, a point of it that lies over
// a page element drawn after it in the GUI file (the popup is drawn above),
// with the colour it shows there, and its own close button.
struct PopupCase
{
    const char* name;
    juce::Point<int> opener;
    // The opener is a menu whose first item opens it.
    bool fromMenu;
    juce::Point<int> probe;
    juce::uint32 probeColour;
    juce::Point<int> closeButton;
    // A click inside it before Escape (none: the click would close it).
    std::optional<juce::Point<int>> inside;
};

enum class Closer { kCloseButton, kEscape, kOpener };

class PopupCloses : public PluginEditorTest, public ::testing::WithParamInterface<PopupCase>
{
protected:
    juce::uint32 Pixel(juce::Point<int> at)
    {
        juce::Colour colour;
        EXPECT_TRUE(ReadWindowPixel(window->GetWindowId(), at.x, at.y, colour));
        return colour.getARGB();
    }
    void OpenPopup()
    {
        ClickAt(GetParam().opener, 100, 500);
        if (!GetParam().fromMenu)
            return;
        // The pointer away from the menu, which would otherwise follow it.
        ASSERT_TRUE(Xdotool({"mousemove", "--window", WindowIdText(), "100", "600"}));
        PumpMessages(200);
        for (const char* key : {"Down", "Return"})
        {
            ASSERT_TRUE(Xdotool({"key", key}));
            PumpMessages(250);
        }
        PumpMessages(300);
    }
};

// The arpeggiator window (260 x 246, centred): each setting once, under its
// name, and all of it inside the window: the mode list, the octaves with a
// rung per added octave, and the gate, swing and rate row above its bottom.
TEST_F(PopupCloses, ArpeggiatorShowsEachSettingOnceInsideTheWindow)
{
    const juce::Rectangle<int> arp{250, 273, 260, 246};
    OpenWindow(600);
    ASSERT_TRUE(Xdotool({"windowfocus", "--sync", WindowIdText()}));
    ClickAt({700, 171}, 100, 600);
    // UP, the list's second row, under the line that OFF's row opens.
    ClickAt({arp.getX() + 70, arp.getY() + 26 + 28 + 45}, 100, 300);
    EXPECT_EQ(Param("Arp Mode").getCurrentValueAsText(), "Up");
    // Three octaves from the menu: two rungs, one under the other, under it.
    ClickAt({arp.getX() + 190, arp.getY() + 26 + 39}, 100, 500);
    ASSERT_TRUE(Xdotool({"mousemove", "--window", WindowIdText(), "100", "700"}));
    PumpMessages(200);
    for (const char* key : {"Down", "Down", "Down", "Return"})
    {
        ASSERT_TRUE(Xdotool({"key", key}));
        PumpMessages(250);
    }
    PumpMessages(300);
    EXPECT_EQ(Param("Arp Octaves").getCurrentValueAsText().upToFirstOccurrenceOf(" ", false, false), "3");
    const auto isDot = [](juce::uint32 pixel) { return pixel == 0xFF2E9BFFu; };
    // Each rung's bar is 10 high, 2 inside its rung; the rungs stand 20 apart.
    const int rungX = arp.getX() + 140 + 50;
    const int rungY = arp.getY() + 26 + 56 + 3 + 2 + 5;
    EXPECT_TRUE(isDot(Pixel({rungX, rungY})));
    EXPECT_TRUE(isDot(Pixel({rungX, rungY + 20})));
    EXPECT_FALSE(isDot(Pixel({rungX, rungY + 40}))) << "a rung too many";
    // The gate knob, whole: a drag up from its lower half raises the gate.
    const float gate = Param("Arp Gate").getValue();
    const juce::Point<int> gateKnob{arp.getX() + 20 + 27, arp.getY() + 26 + 166 + 34};
    ASSERT_LT(gateKnob.y, arp.getBottom() - 12);
    ASSERT_TRUE(Xdotool({"mousemove", "--window", WindowIdText(), juce::String(gateKnob.x), juce::String(gateKnob.y)}));
    PumpMessages(100);
    ASSERT_TRUE(Xdotool({"mousedown", "1"}));
    for (int step = 1; step <= 6; ++step)
    {
        ASSERT_TRUE(Xdotool({"mousemove", "--window", WindowIdText(), juce::String(gateKnob.x),
                             juce::String(gateKnob.y - 8 * step)}));
        PumpMessages(50);
    }
    ASSERT_TRUE(Xdotool({"mouseup", "1"}));
    PumpMessages(300);
    EXPECT_GT(Param("Arp Gate").getValue(), gate + 0.05f);
    // Below the row the window's own face runs to its bottom edge: nothing is cut there.
    const juce::uint32 face = Pixel({arp.getX() + 130, arp.getBottom() - 6});
    for (int x = arp.getX() + 10; x < arp.getRight() - 10; x += 10)
        EXPECT_EQ(Pixel({x, arp.getBottom() - 6}), face) << x;
}

// Drawn above every page element, and closed by its close button, by Escape
// once and by a second click on its opener, whose face comes back.
TEST_P(PopupCloses, AboveThePageAndClosedEachWay)
{
    const PopupCase& popup = GetParam();
    OpenWindow(600);
    ASSERT_TRUE(Xdotool({"windowfocus", "--sync", WindowIdText()}));
    PumpMessages(150);
    const juce::uint32 openerFace = Pixel(popup.opener);
    const juce::uint32 probeClosed = Pixel(popup.probe);
    ASSERT_NE(probeClosed, popup.probeColour);
    for (const Closer closer : {Closer::kCloseButton, Closer::kEscape, Closer::kOpener})
    {
        const int way = static_cast<int>(closer);
        OpenPopup();
        ASSERT_EQ(Pixel(popup.probe), popup.probeColour) << "not open, or under the page, before closing way " << way;
        switch (closer)
        {
            case Closer::kCloseButton: ClickAt(popup.closeButton, 100, 500); break;
            case Closer::kEscape:
                if (popup.inside)
                    ClickAt(*popup.inside, 100, 300);
                ASSERT_TRUE(Xdotool({"key", "Escape"}));
                PumpMessages(500);
                break;
            case Closer::kOpener: ClickAt(popup.opener, 100, 500); break;
        }
        EXPECT_EQ(Pixel(popup.probe), probeClosed) << "still open after closing way " << way;
        // The pointer off the opener: its hover face is not its light.
        ASSERT_TRUE(Xdotool({"mousemove", "--window", WindowIdText(), "100", "600"}));
        PumpMessages(300);
        EXPECT_EQ(Pixel(popup.opener), openerFace) << "the opener's light after closing way " << way;
    }
}

// The about box over EFFECTS, the MIDI save popup's SAVE over it too (both
// come before it in the GUI file); the part windows' title bars above their cards.
const PopupCase kPopups[] = {
    {"About", {654, 28}, false, {520, 214}, 0xFF1B1D22u, {212, 192}, std::nullopt},
    {"MidiSave", {266, 28}, true, {490, 212}, 0xFF2E9BFFu, {380, 208}, juce::Point<int>{262, 124}},
    {"LfoShape", {654, 390}, false, {308, 410}, 0xFF111015u, {739, 413}, juce::Point<int>{300, 620}},
    {"VelocityCurve", {232, 536}, false, {470, 394}, 0xFF111015u, {737, 387}, juce::Point<int>{460, 680}},
    // The arpeggiator's click between its mode list and its octaves: the list runs lower when a row opens.
    {"Arpeggiator", {700, 171}, false, {275, 337}, 0xFF1E63B5u, {495, 285}, juce::Point<int>{380, 440}},
    {"Perform", {243, 384}, false, {500, 410}, 0xFF111015u, {723, 413}, juce::Point<int>{400, 660}},
};

INSTANTIATE_TEST_SUITE_P(DemoInterface, PopupCloses, ::testing::ValuesIn(kPopups),
                         [](const auto& info) { return std::string(info.param.name); });

// The interface's menu background, and its dialogs' title bar.
constexpr juce::uint32 kMenuBackground = 0xFF353842u;
constexpr juce::uint32 kTitleBar = 0xFF111015u;

TEST_F(Editor, ComboboxMenuWearsTheInterfacesLook)
{
    Open();
    const juce::Rectangle<int> velocity{660, 130, 84, 22};
    const juce::String id(juce::String(window->GetWindowId()));
    ASSERT_TRUE(Xdotool({"mousemove", "--window", id, juce::String(velocity.getCentreX()),
                         juce::String(velocity.getCentreY())}));
    PumpMessages(100);
    ASSERT_TRUE(Xdotool({"click", "1"}));
    PumpMessages(400);
    // The menu opens under its combobox: most of its face is the background.
    const juce::Rectangle<int> menuFace{velocity.getX() + 4, velocity.getBottom() + 4, 60, 40};
    EXPECT_GT(CountScreenPixels(menuFace, kMenuBackground), menuFace.getWidth() * menuFace.getHeight() / 2);
    ASSERT_TRUE(Xdotool({"key", "Escape"}));
    PumpMessages(200);
}

TEST_F(Editor, InitDialogOpensCentredOverTheDarkenedPageInTheInterfacesLook)
{
    Open();
    juce::Colour before, after;
    ASSERT_TRUE(ReadWindowPixel(window->GetWindowId(), 10, 10, before));
    const juce::String id(juce::String(window->GetWindowId()));
    ASSERT_TRUE(Xdotool({"mousemove", "--window", id, "702", "235"}));
    PumpMessages(100);
    ASSERT_TRUE(Xdotool({"click", "1"}));
    PumpMessages(400);
    unsigned long dialogId = 0;
    const auto dialog = WindowOnScreen("Init Sound", dialogId);
    ASSERT_FALSE(dialog.isEmpty()) << "the dialog's window";
    const auto editor = window->getScreenBounds();
    EXPECT_TRUE(editor.contains(dialog)) << dialog.toString() << " in " << editor.toString();
    EXPECT_NEAR(dialog.getCentreX(), editor.getCentreX(), 2);
    EXPECT_NEAR(dialog.getCentreY(), editor.getCentreY(), 2);
    juce::Colour bar;
    ASSERT_TRUE(ReadWindowPixel(dialogId, dialog.getWidth() / 2, 4, bar));
    EXPECT_EQ(bar.getARGB(), kTitleBar) << bar.toDisplayString(true);
    ASSERT_TRUE(ReadWindowPixel(window->GetWindowId(), 10, 10, after));
    EXPECT_LT(after.getBrightness(), before.getBrightness() * 0.75f);
}

TEST_F(Editor, InitOkSetsTheSoundBack)
{
    const int mixMode = FindParameter(*instance, "Mix Mode");
    ASSERT_GE(mixMode, 0);
    auto& parameter = *instance->getParameters()[mixMode];
    parameter.setValueNotifyingHost(1.0f);
    Open();
    const juce::String id(juce::String(window->GetWindowId()));
    ASSERT_TRUE(Xdotool({"mousemove", "--window", id, "702", "235"}));
    PumpMessages(100);
    ASSERT_TRUE(Xdotool({"click", "1"}));
    PumpMessages(400);
    unsigned long dialogId = 0;
    const auto dialog = WindowOnScreen("Init Sound", dialogId);
    ASSERT_FALSE(dialog.isEmpty());
    // Ok is the last button of the row along the dialog's bottom right.
    ASSERT_TRUE(Xdotool({"mousemove", juce::String(dialog.getRight() - 61), juce::String(dialog.getBottom() - 17)}));
    PumpMessages(100);
    ASSERT_TRUE(Xdotool({"click", "1"}));
    PumpMessages(400);
    EXPECT_FLOAT_EQ(parameter.getValue(), parameter.getDefaultValue());
    EXPECT_TRUE(WindowOnScreen("Init Sound", dialogId).isEmpty()) << "the dialog closed";
}

TEST_F(Editor, PartTabsShowEachPartsOwnPage)
{
    Open();
    const auto plate = [this] {
        juce::Colour colour;
        EXPECT_TRUE(ReadWindowPixel(window->GetWindowId(), kPartPlate.x, kPartPlate.y, colour));
        return colour;
    };
    const auto click = [this](juce::Point<int> at) {
        const juce::String id(juce::String(window->GetWindowId()));
        ASSERT_TRUE(Xdotool({"mousemove", "--window", id, juce::String(at.x), juce::String(at.y)}));
        PumpMessages(100);
        ASSERT_TRUE(Xdotool({"click", "1"}));
        PumpMessages(400);
    };
    // Part 1's page is amber, part 2's teal.
    const auto amber = [](juce::Colour c) { return c.getRed() > 180 && c.getBlue() < 120; };
    const auto teal = [](juce::Colour c) { return c.getRed() < 120 && c.getGreen() > 150 && c.getBlue() > 140; };
    EXPECT_TRUE(amber(plate())) << plate().toDisplayString(false);
    // The tabs are bound to a host parameter: a click writes it as one gesture.
    const int editPart = FindParameter(*instance, "Edit Part");
    ASSERT_GE(editPart, 0);
    auto& parameter = *instance->getParameters()[editPart];
    GestureRecorder gestures;
    parameter.addListener(&gestures);
    click(kPart2Tab);
    parameter.removeListener(&gestures);
    EXPECT_TRUE(teal(plate())) << plate().toDisplayString(false);
    EXPECT_FLOAT_EQ(parameter.getValue(), 1.0f);
    EXPECT_EQ(gestures.begun, 1);
    EXPECT_EQ(gestures.ended, 1);
    click({kPart2Tab.x - 90, kPart2Tab.y});
    EXPECT_TRUE(amber(plate())) << plate().toDisplayString(false);
    EXPECT_FLOAT_EQ(parameter.getValue(), 0.0f);
    // And the host turns the page.
    parameter.setValueNotifyingHost(1.0f);
    PumpMessages(400);
    EXPECT_TRUE(teal(plate())) << plate().toDisplayString(false);
}

// The part page's envelope panel: its tabs and its copy and paste buttons
// on the plate, the faders of the shown envelope below, sliding in.
const juce::Rectangle<int> kEnvFaders{16, 564, 176, 104};
const juce::Point<int> kEnvFilterTab{83, 554}, kEnvAmpTab{121, 554}, kEnvCopy{157, 554}, kEnvPaste{177, 554};

TEST_F(Editor, EnvelopeTabsSwitchPagesAndPasteCopiesTheShownEnvelope)
{
    Open();
    const juce::String id(juce::String(window->GetWindowId()));
    const auto click = [&](juce::Point<int> at) {
        ASSERT_TRUE(Xdotool({"mousemove", "--window", id, juce::String(at.x), juce::String(at.y)}));
        PumpMessages(100);
        ASSERT_TRUE(Xdotool({"click", "1"}));
        // The pages slide for a quarter second.
        PumpMessages(600);
    };
    const auto faders = [&] {
        int width = kEnvFaders.getWidth(), height = kEnvFaders.getHeight();
        std::vector<uint32_t> pixels;
        EXPECT_TRUE(CaptureX11Window(window->GetWindowId(), kEnvFaders.getX(), kEnvFaders.getY(), width, height, pixels));
        return pixels;
    };
    const auto filter = faders();
    click(kEnvAmpTab);
    const auto amp = faders();
    ASSERT_NE(amp, filter) << "the amp envelope's page shows";
    click(kEnvFilterTab);
    EXPECT_EQ(faders(), filter);

    click(kEnvCopy);
    click(kEnvAmpTab);
    EXPECT_EQ(faders(), amp);
    click(kEnvPaste);
    EXPECT_EQ(faders(), filter) << "the amp envelope took the filter envelope's values";
}

// What the host sees of one paste: each value of the shown envelope written
// once, all inside one overlapping edit (every gesture begins before any
// ends), and nothing else touched.
TEST_F(Editor, EnvelopePasteWritesEachValueOnceAsTheHostRecordsIt)
{
    const char* const stages[] = {"Attack", "Decay", "Sustain", "Release"};
    std::vector<juce::AudioProcessorParameter*> filter, amp;
    for (const char* stage : stages)
    {
        const int f = FindParameter(*instance, juce::String("Part 1 Filter ") + stage);
        const int a = FindParameter(*instance, juce::String("Part 1 Amp ") + stage);
        ASSERT_GE(f, 0) << stage;
        ASSERT_GE(a, 0) << stage;
        filter.push_back(instance->getParameters()[f]);
        amp.push_back(instance->getParameters()[a]);
    }
    const float filterValues[] = {0.2f, 0.35f, 0.6f, 0.45f};
    for (std::size_t i = 0; i < 4; ++i)
    {
        filter[i]->setValueNotifyingHost(filterValues[i]);
        amp[i]->setValueNotifyingHost(0.9f - 0.1f * static_cast<float>(i));
    }
    Open();
    const juce::String id(juce::String(window->GetWindowId()));
    const auto click = [&](juce::Point<int> at) {
        ASSERT_TRUE(Xdotool({"mousemove", "--window", id, juce::String(at.x), juce::String(at.y)}));
        PumpMessages(100);
        ASSERT_TRUE(Xdotool({"click", "1"}));
        PumpMessages(600);
    };
    click(kEnvCopy);
    click(kEnvAmpTab);
    std::vector<GestureRecorder> ampGestures(4), filterGestures(4);
    SequenceRecorder sequence;
    for (auto* parameter : amp)
        parameter->addListener(&sequence);
    for (std::size_t i = 0; i < 4; ++i)
    {
        amp[i]->addListener(&ampGestures[i]);
        filter[i]->addListener(&filterGestures[i]);
    }
    click(kEnvPaste);
    for (std::size_t i = 0; i < 4; ++i)
    {
        amp[i]->removeListener(&ampGestures[i]);
        filter[i]->removeListener(&filterGestures[i]);
        EXPECT_NEAR(amp[i]->getValue(), filter[i]->getValue(), 1e-4f) << stages[i];
        EXPECT_EQ(ampGestures[i].begun, 1) << stages[i];
        EXPECT_EQ(ampGestures[i].ended, 1) << stages[i];
        EXPECT_EQ(filterGestures[i].begun, 0) << stages[i];
        amp[i]->removeListener(&sequence);
    }
    ASSERT_EQ(sequence.gestures.size(), 8u);
    EXPECT_EQ(std::string(sequence.gestures.begin(), sequence.gestures.begin() + 4), "bbbb") << sequence.gestures;
}

// The LFO panel's ROUTES toggle folds the routing depths: the inset behind
// them shrinks to the summary line and grows back, and the LFO trace stays
// just below the inset.
TEST_F(Editor, LfoRoutesToggleFoldsTheInsetAndTheTraceFollows)
{
    Open();
    const juce::Point<int> routesTab{709, 390}, belowTheDepthLabels{718, 502};
    const juce::Point<int> traceUnfolded{718, 515}, traceFolded{718, 469};
    const auto colourAt = [this](juce::Point<int> at) {
        juce::Colour colour;
        EXPECT_TRUE(ReadWindowPixel(window->GetWindowId(), at.x, at.y, colour));
        return colour.getARGB();
    };
    const juce::uint32 inset = 0xFF2E3038, panel = 0xFF26282F, trace = 0xFF15171B;
    EXPECT_EQ(colourAt(belowTheDepthLabels), inset);
    EXPECT_EQ(colourAt(traceUnfolded), trace);
    const juce::String id(juce::String(window->GetWindowId()));
    for (const bool folded : {true, false})
    {
        ASSERT_TRUE(Xdotool({"mousemove", "--window", id, juce::String(routesTab.x), juce::String(routesTab.y)}));
        PumpMessages(100);
        ASSERT_TRUE(Xdotool({"click", "1"}));
        PumpMessages(400);
        EXPECT_EQ(colourAt(belowTheDepthLabels), folded ? panel : inset);
        // Unfolded, the trace's folded place lies on the amp depth knob.
        EXPECT_EQ(colourAt(traceFolded) == trace, folded);
        EXPECT_EQ(colourAt(traceUnfolded), folded ? panel : trace);
    }
}

TEST_F(Editor, LinkedPartLevelsMoveTogetherWhileTheLinkIsOn)
{
    const int part1 = FindParameter(*instance, "Part 1 Level"), part2 = FindParameter(*instance, "Part 2 Level");
    ASSERT_GE(part1, 0);
    ASSERT_GE(part2, 0);
    auto& level1 = *instance->getParameters()[part1];
    auto& level2 = *instance->getParameters()[part2];
    Open();
    const juce::String id(juce::String(window->GetWindowId()));
    const auto clickLink = [&] {
        ASSERT_TRUE(Xdotool({"mousemove", "--window", id, "335", "231"}));
        PumpMessages(100);
        ASSERT_TRUE(Xdotool({"click", "1"}));
        PumpMessages(300);
    };
    level1.setValueNotifyingHost(0.6f);
    PumpMessages(200);
    EXPECT_FLOAT_EQ(level2.getValue(), 1.0f) << "no link yet";
    clickLink();
    level1.setValueNotifyingHost(0.3f);
    PumpMessages(300);
    EXPECT_NEAR(level2.getValue(), 0.3f, 1e-4f);
    clickLink();
    level1.setValueNotifyingHost(0.8f);
    PumpMessages(300);
    EXPECT_NEAR(level2.getValue(), 0.3f, 1e-4f);
}

// The filter mode of the part page is a row of buttons lit from the filter
// type; the mix buttons have a marker that follows the host's mix mode.
TEST_F(Editor, ModeRowAndMixMarkerFollowTheirParameters)
{
    const int mixMode = FindParameter(*instance, "Mix Mode");
    ASSERT_GE(mixMode, 0);
    Open();
    const auto pixel = [this](int x, int y) {
        juce::Colour colour;
        EXPECT_TRUE(ReadWindowPixel(window->GetWindowId(), x, y, colour));
        return colour.getARGB();
    };
    constexpr juce::uint32 kLit = 0xFF1E63B5u;
    constexpr juce::uint32 kMarker = 0xFF2E9BFFu;
    // Inner top-left corners of the LP and BP buttons, away from their text.
    const juce::Point<int> lp{396, 411};
    const juce::Point<int> bp{450, 411};
    EXPECT_EQ(pixel(lp.x, lp.y), kLit);
    EXPECT_NE(pixel(bp.x, bp.y), kLit);
    const juce::String id(juce::String(window->GetWindowId()));
    ASSERT_TRUE(Xdotool({"mousemove", "--window", id, "472", "418"}));
    PumpMessages(100);
    ASSERT_TRUE(Xdotool({"click", "1"}));
    PumpMessages(400);
    EXPECT_EQ(pixel(bp.x, bp.y), kLit);
    EXPECT_NE(pixel(lp.x, lp.y), kLit);
    // Pressed again, the lit button stays lit.
    ASSERT_TRUE(Xdotool({"click", "1"}));
    PumpMessages(400);
    EXPECT_EQ(pixel(bp.x, bp.y), kLit);

    // The marker beside BOTH, then beside PART 1 SOLO.
    EXPECT_EQ(pixel(463, 180), kMarker);
    EXPECT_NE(pixel(463, 112), kMarker);
    instance->getParameters()[mixMode]->setValueNotifyingHost(0.5f);
    PumpMessages(400);
    EXPECT_EQ(pixel(463, 112), kMarker);
    EXPECT_NE(pixel(463, 180), kMarker);
}

// Pixels of an area of the editor's window; empty when the screen cannot be read.
std::vector<uint32_t> Capture(EditorWindow& window, juce::Rectangle<int> area)
{
    int width = area.getWidth(), height = area.getHeight();
    std::vector<uint32_t> pixels;
    if (!CaptureX11Window(window.GetWindowId(), area.getX(), area.getY(), width, height, pixels))
        pixels.clear();
    return pixels;
}

int ChannelDistance(juce::Colour a, juce::Colour b)
{
    return std::max({std::abs(a.getRed() - b.getRed()), std::abs(a.getGreen() - b.getGreen()),
                     std::abs(a.getBlue() - b.getBlue())});
}

// A solo silences the other part and leaves the levels the user set: the
// faders stay, and BOTH plays the two parts at those levels again.
TEST_F(Editor, SoloSilencesTheOtherPartAndLeavesTheLevels)
{
    auto& mixMode = *instance->getParameters()[FindParameter(*instance, "Mix Mode")];
    auto& level1 = *instance->getParameters()[FindParameter(*instance, "Part 1 Level")];
    auto& level2 = *instance->getParameters()[FindParameter(*instance, "Part 2 Level")];
    Open();
    // Part 1 alone sounds: set once the editor has settled, so that no load
    // the opening started can set the levels back.
    level1.setValueNotifyingHost(0.7f);
    level2.setValueNotifyingHost(0.0f);
    PumpMessages(200);
    ASSERT_FLOAT_EQ(level2.getValue(), 0.0f);
    // Each note after the last one's release.
    const auto play = [this] {
        Render(*instance, {}, 1.0, kBlock);
        return PlayRms(*instance);
    };
    play();
    const double alone = play();
    ASSERT_GT(alone, 0.001);
    struct Case
    {
        const char* button;
        juce::Point<int> at;
        float mode;
        bool sounds;
    };
    for (const Case& c : {Case{"PART 2 SOLO", {517, 146}, 1.0f, false}, Case{"PART 1 SOLO", {517, 112}, 0.5f, true},
                          Case{"BOTH", {517, 180}, 0.0f, true}})
    {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(Xdotool({"mousemove", "--window", juce::String(window->GetWindowId()), juce::String(c.at.x),
                             juce::String(c.at.y)}));
        PumpMessages(100);
        ASSERT_TRUE(Xdotool({"click", "1"}));
        for (int i = 0; i < 40 && mixMode.getValue() != c.mode; ++i)
            PumpMessages(50);
        EXPECT_FLOAT_EQ(mixMode.getValue(), c.mode);
        EXPECT_FLOAT_EQ(level1.getValue(), 0.7f);
        EXPECT_FLOAT_EQ(level2.getValue(), 0.0f);
        const double rms = play();
        // The oscillators start where they are: a note's level varies a little.
        if (c.sounds)
        {
            EXPECT_GT(rms, alone * 0.3);
        }
        else
        {
            EXPECT_LT(rms, alone * 0.01) << "part 1 plays through part 2's solo";
        }
    }
}

// The model selector of the PLAY panel: the VS model sweeps between the two
// parts at equal power, so the default sound (both parts alike) plays lower
// than their classic sum, whatever the point of the sweep.
TEST_F(Editor, TheVsModelChosenInThePlayPanelSweepsBetweenTheParts)
{
    Open();
    const auto play = [this] {
        Render(*instance, {}, 1.0, kBlock);
        return PlayRms(*instance);
    };
    play();
    const double classic = play();
    ASSERT_GT(classic, 0.001);
    // PLAY widens the editor by its panel; the panel is folded again at the
    // end, since the editor opens as it was left.
    const juce::String id(juce::String(window->GetWindowId()));
    const auto clickPlay = [&] {
        EXPECT_TRUE(Xdotool({"mousemove", "--window", id, "720", "75"}));
        PumpMessages(150);
        EXPECT_TRUE(Xdotool({"click", "1"}));
        PumpMessages(300);
    };
    const auto widthBecomes = [this](int width) {
        for (int i = 0; i < 60 && window->GetEditor().getWidth() != width; ++i)
            PumpMessages(50);
        window->setSize(window->GetEditor().getWidth(), window->GetEditor().getHeight());
        PumpMessages(200);
        return window->GetEditor().getWidth() == width;
    };
    clickPlay();
    ASSERT_TRUE(widthBecomes(960));
    struct Fold
    {
        std::function<void()> run;
        ~Fold() { run(); }
    } fold{[&] {
        clickPlay();
        EXPECT_TRUE(widthBecomes(760));
        // Off the controls, so the next editor does not open under a hover.
        EXPECT_TRUE(Xdotool({"mousemove", "--window", id, "500", "52"}));
    }};
    // The combobox sits at (760 + 104, 56 + 536), 80 x 22. The menu opens
    // under or over it: its face, once shown, covers this band.
    const juce::Rectangle<int> band{864, 416, 80, 374};
    const int before = CountScreenPixels(band, kMenuBackground);
    ASSERT_GE(before, 0);
    ASSERT_TRUE(Xdotool({"mousemove", "--window", id, "904", "603"}));
    PumpMessages(100);
    ASSERT_TRUE(Xdotool({"click", "1"}));
    bool shown = false;
    for (int i = 0; i < 40 && !shown; ++i)
    {
        PumpMessages(100);
        shown = CountScreenPixels(band, kMenuBackground) > before + 1200;
    }
    ASSERT_TRUE(shown) << "the model menu did not open";
    // The menu's second item, "Solvane VS".
    ASSERT_TRUE(Xdotool({"key", "Down", "Down", "Return"}));
    double vector = play();
    for (int i = 0; i < 40 && vector > classic * 0.85; ++i)
    {
        PumpMessages(100);
        vector = play();
    }
    EXPECT_LT(vector, classic * 0.85) << "the VS model plays the classic sum";
    EXPECT_GT(vector, classic * 0.3) << "a part falls silent";
}

TEST_F(Editor, HostResizeZoomsTheInterface)
{
    Open();
    juce::Colour colour;
    // The host asks for a size near 125 %: the view takes exactly 125 %.
    window->setSize(960, 1000);
    PumpMessages(600);
    EXPECT_EQ(window->GetEditor().getWidth(), 950);
    EXPECT_EQ(window->GetEditor().getHeight(), 990);
    const auto amber = [](juce::Colour c) { return c.getRed() > 180 && c.getBlue() < 120; };
    ASSERT_TRUE(ReadWindowPixel(window->GetWindowId(), kPartPlate.x * 5 / 4, kPartPlate.y * 5 / 4, colour));
    EXPECT_TRUE(amber(colour)) << colour.toDisplayString(false);
    ASSERT_TRUE(ReadWindowPixel(window->GetWindowId(), kPartPlate.x, kPartPlate.y, colour));
    EXPECT_FALSE(amber(colour)) << "the page did not move: " << colour.toDisplayString(false);
    // The whole window is the editor's: its far corner is the page, not black.
    ASSERT_TRUE(ReadWindowPixel(window->GetWindowId(), 940, 790, colour));
    EXPECT_NE(colour, juce::Colours::black);
}

TEST_F(Editor, SizeMenuResizesTheHostWindow)
{
    Open();
    // The size menu at the header's right: under its title, the first item is 75 %.
    const juce::Rectangle<int> menu{676, 17, 60, 22};
    const juce::String id(juce::String(window->GetWindowId()));
    ASSERT_TRUE(Xdotool({"mousemove", "--window", id, juce::String(menu.getCentreX()), juce::String(menu.getCentreY())}));
    PumpMessages(100);
    ASSERT_TRUE(Xdotool({"click", "1"}));
    PumpMessages(400);
    ASSERT_TRUE(Xdotool({"mousemove", "--window", id, juce::String(menu.getCentreX()), juce::String(menu.getBottom() + 38)}));
    PumpMessages(100);
    ASSERT_TRUE(Xdotool({"click", "1"}));
    PumpMessages(600);
    // The plug-in asked its host for the new size.
    EXPECT_EQ(window->GetEditor().getWidth(), 570);
    EXPECT_EQ(window->GetEditor().getHeight(), 594);
}

// The resize corner steps through the size menu's sizes, and the menu follows:
// a drag of 150 pixels each way gives 125 %, and 100 % from the menu then
// takes the editor back.
TEST_F(Editor, ResizeCornerSnapsToTheMenusSizesAndTheMenuFollows)
{
    // A person's window, which takes the size the editor asks for.
    juce::String error;
    window = OpenEditor(*instance, error, true);
    ASSERT_TRUE(window) << error;
    PumpMessages(600);
    const juce::String id(juce::String(window->GetWindowId()));
    // The menu is driven by its keys.
    ASSERT_TRUE(Xdotool({"windowfocus", "--sync", id}));
    const juce::Point<int> corner{760 - 6, 792 - 6};
    ASSERT_TRUE(Xdotool({"mousemove", "--window", id, juce::String(corner.x), juce::String(corner.y)}));
    PumpMessages(100);
    ASSERT_TRUE(Xdotool({"mousedown", "1"}));
    PumpMessages(60);
    for (int step = 1; step <= 10; ++step)
    {
        ASSERT_TRUE(Xdotool({"mousemove", "--window", id, juce::String(corner.x + 15 * step),
                             juce::String(corner.y + 15 * step)}));
        PumpMessages(80);
    }
    ASSERT_TRUE(Xdotool({"mouseup", "1"}));
    PumpMessages(800);
    EXPECT_EQ(window->GetEditor().getWidth(), 950);
    EXPECT_EQ(window->GetEditor().getHeight(), 990);
    // The size menu, zoomed with the page: 100 % is its second item.
    ASSERT_TRUE(Xdotool({"mousemove", "--window", id, juce::String(706 * 5 / 4), juce::String(28 * 5 / 4)}));
    PumpMessages(100);
    ASSERT_TRUE(Xdotool({"click", "1"}));
    PumpMessages(400);
    ASSERT_TRUE(Xdotool({"mousemove", "--window", id, "100", "600"}));
    PumpMessages(200);
    for (const char* key : {"Down", "Down", "Return"})
    {
        ASSERT_TRUE(Xdotool({"key", key}));
        PumpMessages(250);
    }
    PumpMessages(600);
    EXPECT_EQ(window->GetEditor().getWidth(), 760);
    EXPECT_EQ(window->GetEditor().getHeight(), 792);
}

TEST_F(Editor, SharpAtTwiceTheSize)
{
    Open();
    window->setSize(1520, 1416);
    PumpMessages(800);
    ASSERT_EQ(window->GetEditor().getWidth(), 1520);
    // The master knob at 200 %: its picture pixel for pixel (a stretched
    // 56-pixel picture would blur every edge), whichever frame it shows.
    const auto shown = Capture(*window, {kMasterKnob.getX() * 2, kMasterKnob.getY() * 2, 112, 112});
    ASSERT_EQ(shown.size(), 112u * 112u);
    const auto strip = juce::File(SOLVANE_TEST_BUNDLE).getChildFile("Contents/Resources/images/synth");
    double best = 1e9;
    for (int frame = 1; frame <= 64; ++frame)
    {
        const auto image = juce::ImageFileFormat::loadFrom(strip.getChildFile("dial" + juce::String(frame) + ".png"));
        ASSERT_EQ(image.getWidth(), 112) << "frame " << frame;
        double sum = 0;
        int count = 0;
        for (int y = 0; y < 112; ++y)
            for (int x = 0; x < 112; ++x)
                if (const auto pixel = image.getPixelAt(x, y); pixel.getAlpha() == 255)
                {
                    sum += ChannelDistance(pixel, juce::Colour(shown[size_t(y) * 112 + size_t(x)]));
                    ++count;
                }
        best = std::min(best, sum / std::max(count, 1));
    }
    EXPECT_LT(best, 4.0);
}

TEST_F(Editor, ChosenSizeComesBackWithTheState)
{
    Open();
    window->setSize(570, 594);
    PumpMessages(600);
    ASSERT_EQ(window->GetEditor().getWidth(), 570);
    juce::MemoryBlock state;
    instance->getStateInformation(state);
    window.reset();
    instance->releaseResources();
    instance = Create();
    ASSERT_TRUE(instance);
    instance->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    Open();
    EXPECT_EQ(window->GetEditor().getWidth(), 570);
    EXPECT_EQ(window->GetEditor().getHeight(), 594);
}

TEST_F(Editor, StateRestoredWhileOpenResizesTheEditor)
{
    Open();
    window->setSize(570, 594);
    PumpMessages(600);
    ASSERT_EQ(window->GetEditor().getWidth(), 570);
    juce::MemoryBlock state;
    instance->getStateInformation(state);
    window->setSize(760, 792);
    PumpMessages(600);
    ASSERT_EQ(window->GetEditor().getWidth(), 760);
    instance->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    PumpMessages(600);
    EXPECT_EQ(window->GetEditor().getWidth(), 570);
    EXPECT_EQ(window->GetEditor().getHeight(), 594);
}

// The host's content scale (a HiDPI display) multiplies the chosen size;
// a scale that is not a sane multiple changes nothing.
TEST_F(Editor, HostContentScaleMultipliesTheSize)
{
    Open();
    auto& editor = window->GetEditor();
    editor.setScaleFactor(2.0f);
    PumpMessages(600);
    EXPECT_EQ(editor.getWidth(), 1520);
    EXPECT_EQ(editor.getHeight(), 1584);
    const auto amber = [](juce::Colour c) { return c.getRed() > 180 && c.getBlue() < 120; };
    juce::Colour colour;
    ASSERT_TRUE(ReadWindowPixel(window->GetWindowId(), kPartPlate.x, kPartPlate.y, colour));
    EXPECT_FALSE(amber(colour)) << "the page was not scaled: " << colour.toDisplayString(false);
    for (float hostile : {100.0f, 0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        editor.setScaleFactor(hostile);
        PumpMessages(200);
        EXPECT_EQ(editor.getWidth(), 1520) << hostile;
    }
    editor.setScaleFactor(1.0f);
    PumpMessages(600);
    EXPECT_EQ(editor.getWidth(), 760);
    EXPECT_EQ(editor.getHeight(), 792);
    ASSERT_TRUE(ReadWindowPixel(window->GetWindowId(), kPartPlate.x, kPartPlate.y, colour));
    EXPECT_TRUE(amber(colour)) << colour.toDisplayString(false);
}

TEST_F(Editor, KnobsAreRoundAndTheBalanceShowsBothLevels)
{
    Open();
    // Under the master knob, beside its lowest point: the page, not a bar
    // joining the ends of the arc.
    const auto knob = Capture(*window, kMasterKnob);
    ASSERT_EQ(knob.size(), 56u * 56u);
    const juce::Colour page = juce::Colour(knob[55 * 56 + 28]);
    for (int y : {46, 47})
        for (int x : {14, 16, 18, 38, 40, 42})
            EXPECT_LT(ChannelDistance(juce::Colour(knob[size_t(y) * 56 + size_t(x)]), page), 16)
                << "at " << x << "," << y << ": " << juce::Colour(knob[size_t(y) * 56 + size_t(x)]).toDisplayString(false);
    // Part Balance: both parts at the same level give one mark on a groove,
    // not a bar filled from the bottom.
    const juce::Rectangle<int> balance{420, 96, 16, 120};
    const auto bar = Capture(*window, balance);
    ASSERT_EQ(bar.size(), size_t(balance.getWidth() * balance.getHeight()));
    const auto accent = std::count_if(bar.begin(), bar.end(), [](uint32_t argb) {
        const juce::Colour c(argb);
        return c.getBlue() > 200 && c.getRed() < 90;
    });
    EXPECT_GT(accent, 0);
    EXPECT_LT(accent, static_cast<long>(bar.size() / 8));
}

TEST_F(Editor, OpensAndClosesManyTimes)
{
    Volume().setValueNotifyingHost(0.75f);
    for (int i = 0; i < 50; ++i)
    {
        juce::String error;
        auto editor = OpenEditor(*instance, error);
        ASSERT_TRUE(editor) << error << " at " << i;
        PumpMessages(10);
    }
    Open();
    EXPECT_TRUE(ArcTopLit(*window));
    EXPECT_FLOAT_EQ(Volume().getValue(), 0.75f);
}

// WCAG's relative luminance and contrast ratio.
double Luminance(juce::Colour colour)
{
    const auto channel = [](juce::uint8 value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.getRed()) + 0.7152 * channel(colour.getGreen()) +
           0.0722 * channel(colour.getBlue());
}

double Contrast(juce::Colour a, juce::Colour b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct TextArea
{
    const char* name;
    juce::Rectangle<int> bounds;
};

// A text of the demo interface: where it is drawn, inside its frame.
class TextContrast : public ::testing::TestWithParam<TextArea>
{
protected:
    static void SetUpTestSuite()
    {
        auto instance = Create();
        if (!instance)
            return;
        juce::String error;
        auto window = OpenEditor(*instance, error);
        if (!window)
            return;
        // Wait until the page's dark background shows instead of black: the
        // first frame may come late on a loaded machine.
        int width = 0, height = 0;
        for (int attempt = 0; attempt < 30; ++attempt)
        {
            PumpMessages(attempt == 0 ? 600 : 200);
            if (!CaptureX11Window(window->GetWindowId(), 0, 0, width, height, sPixels))
            {
                sPixels.clear();
                break;
            }
            sWidth = width;
            if (width > 40 && height > 80 && (At(30, 70).getARGB() & 0x00FFFFFFu) != 0)
                break;
            // Without a window manager a window of an earlier test process
            // may still stand over ours: its pixels read black.
            Xdotool({"windowraise", juce::String(window->GetWindowId())});
            window->GetEditor().repaint();
        }
        sWidth = width;
        window.reset();
        instance->releaseResources();
    }
    static void TearDownTestSuite() { sPixels.clear(); }

    static juce::Colour At(int x, int y) { return juce::Colour(sPixels[size_t(y) * size_t(sWidth) + size_t(x)]); }

    static inline std::vector<uint32_t> sPixels;
    static inline int sWidth = 0;
};

// What is under the text is the area's commonest colour; the text is its
// pixel farthest from it (the core of a glyph, past the smoothing).
TEST_P(TextContrast, TextReadsAgainstWhatIsUnderIt)
{
    ASSERT_FALSE(sPixels.empty()) << "no screenshot of the editor";
    const auto area = GetParam().bounds.reduced(3);
    std::map<juce::uint32, int> counts;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            ++counts[At(x, y).getARGB()];
    const auto background = juce::Colour(
        std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first);
    double best = 1.0;
    for (const auto& [argb, count] : counts)
        best = std::max(best, Contrast(juce::Colour(argb), background));
    EXPECT_GE(best, 4.5) << "on " << background.toDisplayString(false);
}

// Areas of the demo interface (its GUI file) that hold text.
const TextArea kTextAreas[] = {
    {"Master", {24, 64, 120, 20}},        {"Parts", {260, 64, 120, 20}},
    {"Performance", {600, 64, 140, 20}},  {"Transpose", {600, 194, 56, 22}},
    {"Macros", {24, 226, 120, 20}},       {"SampleName", {14, 204, 260, 24}},
    {"MasterValue", {32, 160, 72, 18}},   {"Part1Solo", {470, 100, 96, 24}},
    {"Part2Solo", {470, 134, 96, 24}},    {"Both", {470, 168, 96, 24}},
    {"Sample", {130, 180, 84, 24}},       {"Init", {660, 224, 84, 22}},
    {"Part1Tab", {24, 332, 84, 28}},      {"Part2Tab", {114, 332, 84, 28}},
    {"Limit", {130, 112, 84, 24}},        {"Keep", {130, 146, 84, 24}},
    {"MidiLearn", {170, 17, 52, 22}},     {"MidiConfigName", {280, 17, 52, 22}},
};

INSTANTIATE_TEST_SUITE_P(DemoInterface, TextContrast, ::testing::ValuesIn(kTextAreas),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EditorInstances, SeveralInstancesOpenTheirEditors)
{
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;
    std::vector<std::unique_ptr<EditorWindow>> windows;
    for (int i = 0; i < 3; ++i)
    {
        instances.push_back(Create());
        ASSERT_TRUE(instances.back());
    }
    for (int round = 0; round < 5; ++round)
    {
        for (auto& instance : instances)
        {
            juce::String error;
            windows.push_back(OpenEditor(*instance, error));
            ASSERT_TRUE(windows.back()) << error;
        }
        PumpMessages(30);
        windows.clear();
    }
    for (auto& instance : instances)
        instance->releaseResources();
}

} // namespace

namespace
{

using namespace Quarvin::Tools;

// The header's next preset, part 1's tab, and what the shown part's page
// binds: the page itself and its volume in the part strip.
const juce::Point<int> kNextPreset{549, 28};
const juce::Point<int> kPart1Tab{66, 346};
const juce::Rectangle<int> kPartPage{0, 370, 760, 336};
const juce::Rectangle<int> kPartStripVolume{672, 334, 80, 24};

class PresetLoadPage : public PluginEditorTest
{
protected:
    std::vector<uint32_t> Shown()
    {
        std::vector<uint32_t> all;
        for (const auto& area : {kPartPage, kPartStripVolume})
        {
            int width = area.getWidth(), height = area.getHeight();
            std::vector<uint32_t> pixels;
            EXPECT_TRUE(CaptureX11Window(window->GetWindowId(), area.getX(), area.getY(), width, height, pixels));
            all.insert(all.end(), pixels.begin(), pixels.end());
        }
        return all;
    }
    // Steps through the presets until the part's filter envelope changed.
    void Step(juce::Point<int> button)
    {
        auto& sustain = Param("Part 1 Filter Sustain");
        auto& amount = Param("Part 1 Filter Env Amount");
        const float sustainBefore = sustain.getValue(), amountBefore = amount.getValue();
        ClickAt(button, 100, 100);
        for (int i = 0; i < 60 && sustain.getValue() == sustainBefore && amount.getValue() == amountBefore; ++i)
            PumpMessages(50);
        ASSERT_TRUE(sustain.getValue() != sustainBefore || amount.getValue() != amountBefore) << "no preset loaded";
    }
    // What the page shows once two looks in a row agree.
    std::vector<uint32_t> Settled()
    {
        std::vector<uint32_t> last = Shown();
        for (int i = 0; i < 60; ++i)
        {
            PumpMessages(50);
            std::vector<uint32_t> now = Shown();
            if (now == last)
                break;
            last = std::move(now);
        }
        return last;
    }
    // Pixels of two looks that clearly differ: a page drawn again after a
    // switch may blend its panel edges a shade apart.
    static int Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
    {
        if (a.size() != b.size())
            return -1;
        int count = 0;
        for (size_t i = 0; i < a.size(); ++i)
            for (const int shift : {0, 8, 16})
                if (std::abs(int((a[i] >> shift) & 0xFFu) - int((b[i] >> shift) & 0xFFu)) > 24)
                {
                    ++count;
                    break;
                }
        return count;
    }
    void SwitchPartAwayAndBack()
    {
        ClickAt(kPart2Tab, 100, 100);
        ClickAt(kPart1Tab, 100, 100);
    }
};

// A preset load shows its values on the part page at once: the page and the
// strip's volume look as they do once the part is switched away and back. A
// widget following the load (the volume fader of a muted part) writes nothing.
TEST_F(PresetLoadPage, ThePartPageShowsTheLoadedPresetAtOnce)
{
    Render(*instance, {}, 0.05, kHostBlock);
    OpenWindow(1200);
    // Acid Line, whose part 2 is muted at 0 dB, then the next one.
    for (const float storedPart2Volume : {0.8333f, -1.0f})
    {
        SCOPED_TRACE(storedPart2Volume);
        Step(kNextPreset);
        const float part2Volume = Param("Part 2 Volume").getValue();
        if (storedPart2Volume >= 0.0f)
        {
            EXPECT_NEAR(part2Volume, storedPart2Volume, 1e-3f) << "the load wrote the muted part's volume";
        }
        const float part2Muted = Param("Part 2 Mute").getValue();
        const auto loaded = Settled();
        SwitchPartAwayAndBack();
        EXPECT_EQ(Differing(Settled(), loaded), 0) << "the page showed values of the previous preset";
        EXPECT_FLOAT_EQ(Param("Part 2 Volume").getValue(), part2Volume);
        EXPECT_FLOAT_EQ(Param("Part 2 Mute").getValue(), part2Muted);
    }
}

}  // namespace
} // namespace EditorTestsLocal
