// MIDI learn through the bundle: the header's LEARN tints the controls, a
// click on the master knob and a controller moved assign it, the controller
// then moves the knob and the sound, the rule outlives the instance, and the
// assignment list shows it and removes it.

#include "EditorFixture.h"
#include "EditorHost.h"
#include "HeadlessHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <cmath>
#include <thread>

// The file's own names: its unity batch holds other test files.
namespace MidiLearnEditorTestsLocal
{

namespace
{

using namespace Quarvin::Tools;

const juce::Point<int> kLearnButton{196, 28};
const juce::Point<int> kListButton{239, 28};
const juce::Rectangle<int> kMasterKnob{40, 100, 56, 56};
// The controller's label at the bottom of the knob.
const juce::Rectangle<int> kKnobLabel{58, 146, 20, 6};
// The list's window opens centred, at (185, 241); its list at (12, 52)
// inside, rows 22 high; the parameter's name in the third column.
const juce::Rectangle<int> kFirstRowLabel{278, 296, 120, 16};
// The hardware knob's selector below, at (128, 246): the text inside it.
const juce::Rectangle<int> kKnobSelectorText{185 + 128 + 6, 241 + 246 + 4, 100, 14};
constexpr int kController = 74;
// Part 1's filter cutoff knob and the part page's message line below it.
const juce::Point<int> kCutoffKnob{384 + 10 + 22, 368 + 12 + 62 + 22};
const juce::Rectangle<int> kPartLine{200 + 340, 368 + 176 + 104, 196, 32};
const juce::Point<int> kNowhere{740, 300};

class MidiLearn : public DataHomeEditorTest
{
protected:
    void Open() { OpenFocused(); }
    void Reopen()
    {
        window.reset();
        instance->releaseResources();
        instance.reset();
        PluginEditorTest::SetUp();
    }
    // Renders on a thread of its own, as a host's audio thread does: JUCE
    // hands mapped controllers to the plug-in inside its process call.
    juce::AudioBuffer<float> RenderOffThread(const juce::MidiMessageSequence& events, double seconds)
    {
        juce::AudioBuffer<float> audio;
        std::atomic<bool> done{false};
        std::thread audioThread([&] {
            audio = Render(*instance, events, seconds, kHostBlock);
            done = true;
        });
        while (!done)
            PumpMessages(10);
        audioThread.join();
        return audio;
    }
    // The controller at that value, through the host's process call.
    void SendController(int value)
    {
        juce::MidiMessageSequence moves;
        moves.addEvent(juce::MidiMessage::controllerEvent(1, kController, value), 0.0);
        RenderOffThread(moves, 0.05);
        PumpMessages(250);
    }
    float Master() { return Param("Master Volume").getValue(); }
    double NoteLevel()
    {
        juce::MidiMessageSequence note;
        note.addEvent(juce::MidiMessage::noteOn(1, 60, juce::uint8(100)), 0.0);
        note.addEvent(juce::MidiMessage::noteOff(1, 60), 0.3);
        const auto audio = RenderOffThread(note, 0.3);
        return audio.getRMSLevel(0, 0, audio.getNumSamples());
    }
    juce::Colour Pixel(juce::Point<int> at)
    {
        juce::Colour colour;
        EXPECT_TRUE(ReadWindowPixel(window->GetWindowId(), at.x, at.y, colour));
        return colour;
    }
    // Pixels of an area whose colour passes the test.
    int Count(juce::Rectangle<int> area, const std::function<bool(juce::Colour)>& test)
    {
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); y += 2)
            for (int x = area.getX(); x < area.getRight(); x += 2)
                n += test(Pixel({x, y})) ? 1 : 0;
        return n;
    }
    static bool Violet(juce::Colour c)
    {
        return c.getBlue() > c.getGreen() + 40 && c.getRed() > c.getGreen() + 20 && c.getBlue() > c.getRed() + 20;
    }
    static bool Red(juce::Colour c) { return c.getRed() > c.getBlue() + 40 && c.getRed() > c.getGreen() + 40; }
    static bool Light(juce::Colour c) { return c.getBrightness() > 0.6f && c.getSaturation() < 0.3f; }
    // The knob's lit arc.
    static bool Arc(juce::Colour c) { return c.getBlue() > 200 && c.getRed() < 120 && c.getGreen() > 100; }
    // Rests the pointer on a point, nudging it as a hand does, while the
    // host keeps processing.
    void Hover(juce::Point<int> at, int rounds)
    {
        for (int i = 0; i < rounds; ++i)
        {
            ASSERT_TRUE(Xdotool({"mousemove", "--window", WindowIdText(), juce::String(at.x + i % 2),
                                 juce::String(at.y)}));
            Render(*instance, {}, 0.02, kHostBlock);
            PumpMessages(60);
        }
    }
    // Pixels of an area that stand out from its top-left pixel as text does.
    int TextPixels(juce::Rectangle<int> area)
    {
        const juce::Colour background = Pixel(area.getTopLeft());
        return Count(area, [background](juce::Colour c) {
            return std::abs(c.getBrightness() - background.getBrightness()) > 0.3f;
        });
    }
};

// The header's MIDI menu: its export and its import both start in the data
// folder's "MIDI Configurations", so a bare name typed in either chooser is
// a file there.
TEST_F(MidiLearn, TheConfigurationChoosersStartInTheConfigurationsFolder)
{
    const juce::Point<int> menu{266, 28};
    const juce::Point<int> importItem{310, 141};
    const juce::Point<int> exportItem{330, 159};
    const auto folder = DataHomePath() / "Quarvin" / "Solvane X3" / "MIDI Configurations";
    Open();
    ClickAt(menu, 100, 500);
    ClickAt(exportItem, 100, 800);
    ChooseFile("Export MIDI Configuration", "Stage");
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "Stage.midiconf")) << "exported into the folder";

    // The bare name again: the window asks before the file with the
    // extension is replaced, and replaces it once confirmed.
    std::ofstream(folder / "Stage.midiconf") << "old";
    const auto question = FileWindowPanel(window->getLocalBounds());
    const juce::Point<int> questionFace{question.getCentreX() - 210, question.getY() + 234};
    const auto asking = [&] { return Pixel(questionFace).getARGB() == 0xFF1E2026u; };
    const auto waitFor = [](const std::function<bool()>& done) {
        for (int tries = 0; tries < 40 && !done(); ++tries)
            PumpMessages(100);
        return done();
    };
    ClickAt(menu, 100, 500);
    ClickAt(exportItem, 100, 800);
    ASSERT_TRUE(WaitForFileWindow(true));
    ClickAt({question.getCentreX() + 25, question.getY() + 413}, 100, 300);
    ASSERT_TRUE(Xdotool({"key", "ctrl+a"}));
    ASSERT_TRUE(Xdotool({"type", "--delay", "20", "Stage"}));
    PumpMessages(200);
    ClickAt({question.getRight() - 60, question.getBottom() - 26}, 100, 300);
    ASSERT_TRUE(waitFor(asking)) << "replaced without asking";
    EXPECT_EQ(std::filesystem::file_size(folder / "Stage.midiconf"), 3u) << "nothing written before the answer";
    ClickAt({question.getRight() - 60, question.getBottom() - 26}, 100, 300);
    ASSERT_TRUE(WaitForFileWindow(false));
    EXPECT_TRUE(waitFor([&] { return std::filesystem::file_size(folder / "Stage.midiconf") > 3u; }))
        << "replaced once confirmed";
    EXPECT_FALSE(std::filesystem::exists(folder / "Stage.midiconf.midiconf"));

    ClickAt(menu, 100, 500);
    ClickAt(importItem, 100, 800);
    ChooseFile("Import MIDI Configuration File ", "Stage.midiconf");
    // The configurations are written when the instance ends.
    window.reset();
    instance->releaseResources();
    instance.reset();
    std::ifstream stored(DataHomePath() / "Quarvin" / "Solvane X3" / "tmp" / "plugin.prefmidi.xml");
    const std::string text((std::istreambuf_iterator<char>(stored)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("name=\"Stage\""), std::string::npos) << "the file of the folder was imported";
}

TEST_F(MidiLearn, ALearnedControllerMovesTheKnobOutlivesTheInstanceAndGoesWithItsRow)
{
    Open();
    const auto knob = kMasterKnob.reduced(6);
    EXPECT_EQ(Count(knob, Violet), 0) << "no tint before learning";
    ClickAt(kLearnButton, 100, 300);
    EXPECT_GT(Count(knob, Violet), 20) << "learn mode tints a free control violet";
    EXPECT_EQ(Count(kKnobLabel, Light), 0) << "a free control has no label";

    const float before = Master();
    ClickAt(kMasterKnob.getCentre(), 100, 300);
    EXPECT_NEAR(Master(), before, 1e-6f) << "the click selects, it does not edit";
    SendController(127);
    EXPECT_GT(Count(knob, Red), 20) << "an assigned control turns red";
    EXPECT_EQ(Count(knob, Violet), 0);
    EXPECT_GT(Count(kKnobLabel, Light), 6) << "and shows its controller";

    ClickAt(kLearnButton, 100, 300);
    EXPECT_EQ(Count(knob, Red), 0) << "learn off: no tint";
    EXPECT_EQ(Count(kKnobLabel, Light), 0) << "nor label";
    SendController(0);
    const int arcLow = Count(knob, Arc);
    const double quiet = NoteLevel();
    SendController(127);
    const int arcHigh = Count(knob, Arc);
    const double loud = NoteLevel();
    EXPECT_GT(arcHigh, arcLow + 20) << "the controller moves the knob";
    EXPECT_GT(loud, quiet * 4.0 + 0.01) << "and the sound";

    // A new instance reads the rule back.
    Reopen();
    SendController(127);
    const double loudAgain = NoteLevel();
    SendController(0);
    const double quietAgain = NoteLevel();
    EXPECT_GT(loudAgain, quietAgain * 4.0 + 0.01) << "the rule outlived the instance";

    Open();
    ClickAt(kListButton, 100, 400);
    EXPECT_GT(Count(kFirstRowLabel, Light), 10) << "the list shows the rule";
    ClickAt(kFirstRowLabel.getCentre(), 100, 600);
    ASSERT_TRUE(Xdotool({"key", "Delete"}));
    PumpMessages(300);
    EXPECT_EQ(Count(kFirstRowLabel, Light), 0) << "the row went";
    SendController(127);
    EXPECT_LT(NoteLevel(), loudAgain / 4.0) << "the controller no longer moves the master volume";
}

// Learn mode leaves by LEARN's second click and by Escape alike: the tint
// and LEARN's light go, and a control clicked while learning gets no
// controller. A window open over learn mode takes Escape first.
TEST_F(MidiLearn, LearnModeLeavesByItsSecondClickAndByEscape)
{
    const juce::Point<int> learnFace{181, 21};
    const juce::Point<int> helpButton{620, 28};
    const juce::Point<int> insideHelp{380, 540};
    const auto knob = kMasterKnob.reduced(6);
    const auto learning = [&] { return Count(knob, Violet) > 20 && Red(Pixel(learnFace)); };
    const auto learnOff = [&] { return Count(knob, Violet) == 0 && !Red(Pixel(learnFace)); };
    const auto escape = [&] {
        ASSERT_TRUE(Xdotool({"key", "Escape"}));
        PumpMessages(300);
    };
    Open();
    const float before = Master();
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"a second click on LEARN", [&] { ClickAt(kLearnButton, 100, 300); }},
        {"Escape", escape},
    };
    for (const auto& [how, leave] : ways)
    {
        SCOPED_TRACE(how);
        ClickAt(kLearnButton, 100, 300);
        ASSERT_TRUE(WaitUntil(learning)) << "LEARN lights and tints the controls";
        ClickAt(kMasterKnob.getCentre(), 100, 300);
        leave();
        EXPECT_TRUE(WaitUntil(learnOff)) << "still learning";
        SendController(127);
        EXPECT_EQ(Count(knob, Red), 0) << "the knob clicked while learning took the controller";
        EXPECT_NEAR(Master(), before, 1e-6f) << "the controller moved the master volume";
    }

    // The help window (the assignment list's closing ends learn mode itself).
    ClickAt(kLearnButton, 100, 300);
    ClickAt(helpButton, 100, 400);
    ASSERT_TRUE(WaitUntil([&] { return Pixel(insideHelp).getARGB() == 0xFF1B1D22u; })) << "the help opens";
    escape();
    EXPECT_TRUE(WaitUntil([&] { return Pixel(insideHelp).getARGB() != 0xFF1B1D22u; })) << "the help stays open";
    EXPECT_TRUE(learning()) << "the help's Escape left learn mode too";
    escape();
    EXPECT_TRUE(WaitUntil(learnOff)) << "a second Escape leaves learn mode";
}

// A learned controller's move goes to the controller's display: the message
// line lets go of the knob the pointer rested on until the pointer moves.
TEST_F(MidiLearn, AControllerMoveClearsTheLineOfTheKnobUnderThePointer)
{
    Open();
    ClickAt(kLearnButton, 100, 300);
    ClickAt(kMasterKnob.getCentre(), 100, 300);
    SendController(127);
    ClickAt(kLearnButton, 100, 300);
    SendController(0);

    Hover(kCutoffKnob, 4);
    ASSERT_GT(TextPixels(kPartLine), 5) << "no text on the message line";
    const int arcLow = Count(kMasterKnob.reduced(6), Arc);
    SendController(127);
    EXPECT_GT(Count(kMasterKnob.reduced(6), Arc), arcLow + 20) << "the controller moved the master knob";
    EXPECT_EQ(TextPixels(kPartLine), 0) << "the line kept the hovered knob";

    Hover(kNowhere, 2);
    Hover(kCutoffKnob, 4);
    EXPECT_GT(TextPixels(kPartLine), 5) << "a new rest shows the knob again";
}

// The assignment window's selector of what the pad's knob drives: the editor's load
// points the knob at the mapped control, which acts on the low shelf's gain;
// the selector names it, and so does the knob's name for the host.
TEST_F(MidiLearn, TheHardwareKnobShowsWhatItDrives)
{
    Open();
    ClickAt(kListButton, 100, 400);
    EXPECT_TRUE(WaitUntil([&] { return TextPixels(kKnobSelectorText) > 20; })) << "the selector names the destination";
    if (const char* folder = std::getenv("SOLVANE_E2E_SHOTS"))
    {
        juce::String error;
        WriteWindowScreenshot(window->GetWindowId(), juce::File(folder).getChildFile("hardware-knob.png"), error);
    }
    // The knob's id: its name follows what it drives.
    juce::AudioProcessorParameter* knob = nullptr;
    for (auto* p : instance->getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(p);
            hosted != nullptr && hosted->getParameterID() == "90")
            knob = p;
    ASSERT_NE(knob, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return knob->getName(256) == "EQ Low Shelf Gain"; })) << knob->getName(256);
}

}  // namespace

} // namespace MidiLearnEditorTestsLocal
