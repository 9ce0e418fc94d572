// The part page's modulation matrix and envelope presets through the bundle,
// driven with the pointer and the keyboard: a depth dragged in the editor
// changes the sound, and an envelope preset saved from the editor is listed
// and brings its values and its sound back.

#include "EditorFixture.h"
#include "EditorHost.h"
#include "HeadlessHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

// The file's own names: its unity batch holds other test files.
namespace ModulationPresetEditorTestsLocal
{

namespace
{

using namespace Quarvin::Tools;

constexpr double kRate = 44100.0;
constexpr int kBlock = 256;
// Part 1's page starts 368 pixels down the editor.
constexpr int kPageY = 368;
const juce::Point<int> kModTab{520 + 22, kPageY + 178 + 8};
const juce::Point<int> kLfoSource{200 + 16 + 42, kPageY + 196 + 26 + 12};
const juce::Point<int> kAmpKnob{200 + 358 + 22, kPageY + 196 + 16 + 22};
const juce::Point<int> kEnvMenu{20 + 16, kPageY + 177 + 9};
// The save popup's SAVE button.
const juce::Point<int> kSaveButton{250 + 60 + 40, kPageY + 110 + 68 + 12};

// How much two renders' level curves (10 ms frames) differ, relative to the
// first one's: blind to the oscillators' phases, which differ from note to note.
double Difference(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    constexpr int kFrame = 441;
    const int n = std::min(a.getNumSamples(), b.getNumSamples());
    double diff = 0.0, level = 0.0;
    for (int start = 0; start + kFrame <= n; start += kFrame)
    {
        const double ra = a.getRMSLevel(0, start, kFrame);
        const double rb = b.getRMSLevel(0, start, kFrame);
        diff += (ra - rb) * (ra - rb);
        level += ra * ra;
    }
    return level > 0.0 ? std::sqrt(diff / level) : 1.0;
}

class PartPage : public DataHomeEditorTest
{
protected:
    void Open()
    {
        OpenFocused();
        mWindowId = WindowIdText();
    }
    juce::AudioBuffer<float> Note()
    {
        juce::MidiMessageSequence note;
        note.addEvent(juce::MidiMessage::noteOn(1, 57, juce::uint8(100)), 0.0);
        note.addEvent(juce::MidiMessage::noteOff(1, 57), 0.5);
        return Render(*instance, note, 0.8, kBlock);
    }
    void Click(juce::Point<int> at) { ClickAt(at, 150, 300); }
    void Keys(const juce::StringArray& keys)
    {
        for (const auto& key : keys)
        {
            ASSERT_TRUE(Xdotool({"key", key}));
            PumpMessages(120);
        }
        PumpMessages(300);
    }
    std::filesystem::path UserPresets() const
    {
        return std::filesystem::path(mDataHome.getFullPathName().toStdString()) / "Quarvin" / "Solvane X3" /
               "LocalPresets" / "Envelope" / "User";
    }

    juce::String mWindowId;
};

TEST_F(PartPage, ModulationDepthDraggedInTheEditorChangesTheSound)
{
    Note();  // the first note after loading settles the voices
    const auto before = Note();
    const double repeat = Difference(before, Note());
    Open();
    Click(kModTab);
    Click(kLfoSource);
    auto& depth = Param("Part 1 Matrix LFO to Amp");
    ASSERT_NEAR(depth.getValue(), 0.5f, 1e-4f);
    // The LFO is the source shown: a plain drag on the amp knob sets its depth.
    const juce::String x(kAmpKnob.x);
    ASSERT_TRUE(Xdotool({"mousemove", "--window", mWindowId, x, juce::String(kAmpKnob.y)}));
    PumpMessages(150);
    ASSERT_TRUE(Xdotool({"mousedown", "1"}));
    PumpMessages(150);
    for (int step = 1; step <= 12; ++step)
    {
        ASSERT_TRUE(Xdotool({"mousemove", "--window", mWindowId, x, juce::String(kAmpKnob.y - 10 * step)}));
        PumpMessages(60);
    }
    ASSERT_TRUE(Xdotool({"mouseup", "1"}));
    PumpMessages(400);
    EXPECT_GT(depth.getValue(), 0.7f) << "the drag did not reach the LFO's amp depth";
    EXPECT_NEAR(Param("Part 1 Volume").getValue(), Param("Part 1 Volume").getDefaultValue(), 1e-4f)
        << "the drag moved the volume itself";
    const double changed = Difference(before, Note());
    EXPECT_GT(changed, 10.0 * repeat + 0.05) << "the assignment does not change the sound";
}

TEST_F(PartPage, EnvelopePresetSavedFromTheEditorComesBackWithItsSound)
{
    // A user preset of the filter envelope to start from.
    const auto file = UserPresets() / "Mine.env";
    std::filesystem::create_directories(UserPresets());
    juce::File(file.string()).replaceWithText("<rootnode><protection flag=\"User\"/><size nb-params=\"4\"/>"
                                              "<param value=\"0.1\"/><param value=\"0.1\"/>"
                                              "<param value=\"0.9\"/><param value=\"0.1\"/></rootnode>");
    const juce::StringArray names{"Part 1 Filter Attack", "Part 1 Filter Decay", "Part 1 Filter Sustain",
                                  "Part 1 Filter Release"};
    const float saved[] = {0.35f, 0.3f, 0.15f, 0.4f};
    // A closed filter that the envelope opens: its shape is heard.
    Param("Part 1 Filter Cutoff").setValueNotifyingHost(0.15f);
    Param("Part 1 Filter Env Amount").setValueNotifyingHost(0.9f);
    Open();
    // The menu lists five factory presets, then the user's: load it.
    Click(kEnvMenu);
    Keys({"Down", "Down", "Down", "Down", "Down", "Down", "Return"});
    // A busy machine may apply a menu's choice after the keys' pauses.
    WaitUntil([&] { return std::abs(Param(names[2]).getValue() - 0.9f) < 1e-5f; });
    EXPECT_NEAR(Param(names[2]).getValue(), 0.9f, 1e-5f) << "the user preset was not listed or loaded";

    // Edit the envelope and save it over the current preset (the menu's "Save").
    for (int i = 0; i < names.size(); ++i)
        Param(names[i]).setValueNotifyingHost(saved[i]);
    PumpMessages(200);
    Click(kEnvMenu);
    Keys({"Up", "Up", "Return"});
    const auto savedText = [&] { return juce::File(file.string()).loadFileAsString(); };
    WaitUntil([&] { return savedText().contains("value=\"0.350000\""); });
    const juce::String text = savedText();
    EXPECT_TRUE(text.contains("value=\"0.350000\"")) << text;
    Note();
    const auto original = Note();
    const double repeat = Difference(original, Note());

    for (int i = 0; i < names.size(); ++i)
        Param(names[i]).setValueNotifyingHost(0.9f - saved[i]);
    PumpMessages(200);
    EXPECT_GT(Difference(original, Note()), 10.0 * repeat + 0.05);

    Click(kEnvMenu);
    Keys({"Down", "Down", "Down", "Down", "Down", "Down", "Return"});
    WaitUntil([&] {
        for (int i = 0; i < names.size(); ++i)
            if (std::abs(Param(names[i]).getValue() - saved[i]) >= 1e-5f)
                return false;
        return true;
    });
    for (int i = 0; i < names.size(); ++i)
        EXPECT_NEAR(Param(names[i]).getValue(), saved[i], 1e-5f) << names[i];
    EXPECT_LT(Difference(original, Note()), 10.0 * repeat + 0.01) << "the loaded preset does not sound the same";
}

// "Save As" opens the name popup with the keyboard in its name editor: the
// typed name becomes a user preset that the menu lists and loads back.
TEST_F(PartPage, EnvelopePresetSavedAsATypedNameIsListedAndLoadsBack)
{
    const juce::StringArray names{"Part 1 Filter Attack", "Part 1 Filter Decay", "Part 1 Filter Sustain",
                                  "Part 1 Filter Release"};
    const float saved[] = {0.25f, 0.45f, 0.7f, 0.2f};
    for (int i = 0; i < names.size(); ++i)
        Param(names[i]).setValueNotifyingHost(saved[i]);
    Open();
    Click(kEnvMenu);
    Keys({"Up", "Return"});
    ASSERT_TRUE(Xdotool({"type", "--delay", "40", "Bright"}));
    PumpMessages(300);
    Click(kSaveButton);
    const auto file = UserPresets() / "Bright.env";
    ASSERT_TRUE(std::filesystem::exists(file)) << "the typed name did not reach the name editor";
    EXPECT_TRUE(juce::File(file.string()).loadFileAsString().contains("value=\"0.700000\""));

    for (int i = 0; i < names.size(); ++i)
        Param(names[i]).setValueNotifyingHost(0.5f);
    PumpMessages(200);
    // Five factory presets, then the user's.
    Click(kEnvMenu);
    Keys({"Down", "Down", "Down", "Down", "Down", "Down", "Return"});
    for (int i = 0; i < names.size(); ++i)
        EXPECT_NEAR(Param(names[i]).getValue(), saved[i], 1e-5f) << names[i];
}

}  // namespace

} // namespace ModulationPresetEditorTestsLocal
