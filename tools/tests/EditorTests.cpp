// The editor through JUCE's VST3 hosting under an X server: it opens at its
// size, a mouse drag on a knob reaches the host as one undoable gesture and
// changes the sound, host automation moves the knob, and opening and closing
// it again and again loses nothing.

#include "EditorHost.h"
#include "HeadlessHost.h"

#include <gtest/gtest.h>

namespace
{

using namespace Quarvin::Tools;

constexpr double kRate = 44100.0;
constexpr int kBlock = 256;
// Where the demo interface puts the master knob (56 x 56).
const juce::Rectangle<int> kMasterKnob{40, 100, 56, 56};
// A point on the title plate of the first panel of the part page shown, and
// the tab of part 2.
const juce::Point<int> kPartPlate{166, 390};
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

// Runs xdotool with its arguments (no shell); false when it failed.
bool Xdotool(const juce::StringArray& arguments)
{
    juce::StringArray command("xdotool");
    command.addArray(arguments);
    juce::ChildProcess process;
    if (!process.start(command))
        return false;
    process.waitForProcessToFinish(5000);
    return process.getExitCode() == 0;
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
    EXPECT_EQ(window->GetEditor().getHeight(), 708);
}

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
    click(kPart2Tab);
    EXPECT_TRUE(teal(plate())) << plate().toDisplayString(false);
    click({kPart2Tab.x - 90, kPart2Tab.y});
    EXPECT_TRUE(amber(plate())) << plate().toDisplayString(false);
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
