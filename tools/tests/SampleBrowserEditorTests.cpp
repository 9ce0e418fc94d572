// The sample browser through the bundle: a sample chosen in part 1's
// browser is what the part plays, dragging the start marker moves where its
// notes begin in the sample, and a WAV imported from outside lands in the
// user's default bank and plays.

#include "EditorFixture.h"
#include "EditorHost.h"
#include "HeadlessHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include <unistd.h>

// The file's own names: its unity batch holds other test files.
namespace SampleBrowserEditorTestsLocal
{

namespace
{

using namespace Quarvin::Tools;

// The part page sits at (0, 368); the "Layer Sample" window (720 x 300)
// opens centred on it, at (20, 388). Its browser covers it below the title
// bar, from (20, 414): the factory banks at (16, 26) in it, 40 pixels apart
// (Basic, then Plucked), the samples at (228, 26), 24 pixels apart.
const juce::Point<int> kSampleButton{126 + 37, 368 + 14 + 8};
const juce::Point<int> kBrowseButton{20 + 416 + 36, 388 + 244 + 12};
const juce::Point<int> kPluckedBank{20 + 16 + 90, 414 + 26 + 40 + 17};
const juce::Point<int> kFirstSample{20 + 228 + 200, 414 + 26 + 12};
const juce::Point<int> kDoneButton{20 + 616 + 44, 414 + 236 + 12};
const juce::Point<int> kImportFile{20 + 16 + 60, 414 + 236 + 12};
// The waveform's frame at (16, 104) in the window, 688 x 130: the start
// marker on its left edge, grabbed in the upper half.
const juce::Point<int> kStartMarker{20 + 16 + 2, 388 + 104 + 30};

double Rms(const juce::AudioBuffer<float>& audio, int from, int to)
{
    const float* samples = audio.getReadPointer(0);
    double sum = 0.0;
    to = std::min(to, audio.getNumSamples());
    for (int i = from; i < to; ++i)
        sum += double(samples[i]) * samples[i];
    return to > from ? std::sqrt(sum / (to - from)) : 0.0;
}

class SampleBrowserEditor : public DataHomeEditorTest
{
protected:
    void SetUp() override
    {
        DataHomeEditorTest::SetUp();
        if (HasFailure())
            return;
        // Only the layer sample sounds.
        for (const char* name : {"Part 1 Osc 1 Level", "Part 1 Osc 2 Level"})
            Param(name).setValueNotifyingHost(0.0f);
        Param("Part 2 Mute").setValueNotifyingHost(1.0f);
        PumpMessages(200);
    }
    // The engine reads a new sample file away from the audio thread: a
    // first note lets it arrive, the second is the one measured.
    juce::AudioBuffer<float> PlayNote(bool warmUp = false)
    {
        if (warmUp)
        {
            PlayNote();
            PumpMessages(300);
        }
        juce::MidiMessageSequence note;
        note.addEvent(juce::MidiMessage::noteOn(1, 60, juce::uint8(100)), 0.0);
        note.addEvent(juce::MidiMessage::noteOff(1, 60), 0.4);
        return Render(*instance, note, 0.4, kHostBlock);
    }
    // The imported copies of a sample of that name. The plug-in keeps the
    // data folder it found first in the process: this test's, an earlier
    // one's or the test program's own.
    juce::Array<juce::File> CopiesOf(const juce::String& name, const juce::File& original) const
    {
        juce::Array<juce::File> homes{mDataHome};
        mDataHome.getParentDirectory().findChildFiles(homes, juce::File::findDirectories, false, "*.solvane-e2e-data");
        mDataHome.getParentDirectory().findChildFiles(homes, juce::File::findDirectories, false,
                                                      "*.solvane-host-tests");
        juce::Array<juce::File> copies;
        for (const auto& home : homes)
            for (const auto& file : home.findChildFiles(juce::File::findFiles, true, name + "*.wav"))
                if (file != original)
                    copies.addIfNotAlreadyThere(file);
        return copies;
    }
    void OpenBrowser()
    {
        OpenFocused();
        ClickAt(kSampleButton, 100, 400);
        ClickAt(kBrowseButton, 100, 400);
    }
    void Drag(juce::Point<int> from, juce::Point<int> to)
    {
        const auto id = WindowIdText();
        ASSERT_TRUE(Xdotool({"mousemove", "--window", id, juce::String(from.x), juce::String(from.y)}));
        PumpMessages(100);
        ASSERT_TRUE(Xdotool({"mousedown", "1"}));
        PumpMessages(100);
        for (int step = 1; step <= 8; ++step)
        {
            const auto at = from + (to - from) * step / 8;
            ASSERT_TRUE(Xdotool({"mousemove", "--window", id, juce::String(at.x), juce::String(at.y)}));
            PumpMessages(40);
        }
        ASSERT_TRUE(Xdotool({"mouseup", "1"}));
        PumpMessages(300);
    }
};

TEST_F(SampleBrowserEditor, ChosenSamplePlaysAndTheStartMarkerMovesItsOnset)
{
    // Without a sample and with the oscillators down, hardly anything sounds.
    const double silent = Rms(PlayNote(), 0, 4000);
    OpenBrowser();
    ClickAt(kPluckedBank, 100, 300);
    ClickAt(kFirstSample, 100, 600);
    const auto chosen = PlayNote(true);
    const double start = Rms(chosen, 0, 4000);
    EXPECT_GT(start, 0.01) << "the chosen bell sounds";
    EXPECT_GT(start, 10.0 * silent);

    // The bell decays: started from the middle of the sample, it begins softer.
    ClickAt(kDoneButton, 100, 400);
    const float before = Param("Part 1 Sample Start").getValue();
    Drag(kStartMarker, kStartMarker + juce::Point<int>(344, 0));
    EXPECT_GT(Param("Part 1 Sample Start").getValue(), before + 0.3f);
    const auto moved = PlayNote(true);
    EXPECT_LT(Rms(moved, 0, 4000), 0.7 * start);
    EXPECT_GT(Rms(moved, 0, 4000), 1e-4);
}

TEST_F(SampleBrowserEditor, ImportedWavLandsInTheUserBankAndPlays)
{
    // A bell of our own, copied from the factory bank into a folder outside the samples.
    const juce::File bundleSample = juce::File(SOLVANE_TEST_BUNDLE)
                                        .getChildFile("Contents/Resources/Samples/Solvane/Factory/Plucked/bell_c4.wav");
    ASSERT_TRUE(bundleSample.existsAsFile());
    // The name carries the process id: copies left by other runs in the
    // shared data folders are not counted.
    const juce::String bellName = "My Bell " + juce::String(static_cast<int>(getpid()));
    const juce::File outside = mDataHome.getChildFile("outside/" + bellName + ".wav");
    ASSERT_TRUE(outside.getParentDirectory().createDirectory());
    ASSERT_TRUE(bundleSample.copyFileTo(outside));

    OpenBrowser();
    ClickAt(kImportFile, 100, 1500);
    ChooseFile("Import a sample", outside.getFullPathName().toStdString());

    // The copy is in the user's default bank.
    const juce::Array<juce::File> copies = CopiesOf(bellName, outside);
    juce::StringArray found;
    for (const auto& copy : copies)
        found.add(copy.getFullPathName());
    ASSERT_EQ(copies.size(), 1) << "one copy in the user samples: " << found.joinIntoString(", ");
    EXPECT_EQ(copies[0].getParentDirectory().getFileName(), "My Samples");
    EXPECT_EQ(copies[0].getParentDirectory().getParentDirectory().getFileName(), "User");
    EXPECT_TRUE(outside.existsAsFile()) << "the original stays";
    EXPECT_GT(Rms(PlayNote(true), 0, 4000), 0.01) << "the imported sample is loaded";
    // A copy outside this test's folder is ours to remove.
    if (!copies[0].isAChildOf(mDataHome))
        copies[0].deleteFile();
}


// The part page's question before a user sample goes (the row's x): it
// closes by Escape (the sample window under it stays) and by Cancel with the
// sample kept, and Ok removes it.
TEST_F(SampleBrowserEditor, TheRemoveQuestionClosesByEscapeAndCancelAndOkRemoves)
{
    const juce::File bundleSample = juce::File(SOLVANE_TEST_BUNDLE)
                                        .getChildFile("Contents/Resources/Samples/Solvane/Factory/Plucked/bell_c4.wav");
    ASSERT_TRUE(bundleSample.existsAsFile());
    const juce::String bellName = "Gone Bell " + juce::String(static_cast<int>(getpid()));
    const juce::File outside = mDataHome.getChildFile("outside/" + bellName + ".wav");
    ASSERT_TRUE(outside.getParentDirectory().createDirectory());
    ASSERT_TRUE(bundleSample.copyFileTo(outside));
    OpenBrowser();
    ClickAt(kImportFile, 100, 1500);
    ChooseFile("Import a sample", outside.getFullPathName().toStdString());
    const auto copies = [&] { return CopiesOf(bellName, outside); };
    ASSERT_EQ(copies().size(), 1) << "imported";

    // The popup (360 x 150) opens centred on the part page's window.
    const juce::Rectangle<int> popup = juce::Rectangle<int>(20, 388, 720, 300).withSizeKeepingCentre(360, 150);
    const auto shown = [&] {
        juce::Colour title, face;
        return ReadWindowPixel(window->GetWindowId(), popup.getX() + 6, popup.getY() + 4, title) &&
               ReadWindowPixel(window->GetWindowId(), popup.getX() + 6, popup.getY() + 60, face) &&
               title.getARGB() == 0xFF15161Au && face.getARGB() == 0xFF26282Fu;
    };
    const auto waitFor = [](const std::function<bool()>& done) {
        for (int tries = 0; tries < 40 && !done(); ++tries)
            PumpMessages(100);
        return done();
    };
    const auto shoot = [&](const char* name) {
        if (const char* folder = std::getenv("SOLVANE_E2E_SHOTS"))
        {
            juce::String error;
            WriteWindowScreenshot(window->GetWindowId(), juce::File(folder).getChildFile(name), error);
        }
    };
    // The imported sample is the first row of the list shown; its × at the right.
    const juce::Point<int> remove{20 + 228 + 460 - 12, 414 + 26 + 12};
    shoot("sample-imported.png");
    ClickAt(remove, 100, 400);
    const bool asked = waitFor(shown);
    shoot("sample-remove-asks.png");
    ASSERT_TRUE(asked) << "the row's x asks first";
    ASSERT_TRUE(Xdotool({"key", "Escape"}));
    PumpMessages(300);
    shoot("sample-remove-escape.png");
    EXPECT_TRUE(waitFor([&] { return !shown(); })) << "Escape closes the question";
    EXPECT_EQ(copies().size(), 1) << "and keeps the sample";

    // The window stayed under it: its row's x asks again.
    ClickAt(remove, 100, 400);
    ASSERT_TRUE(waitFor(shown));
    ClickAt({popup.getX() + 250, popup.getY() + 126}, 100, 400);
    EXPECT_TRUE(waitFor([&] { return !shown(); })) << "Cancel closes the question";
    EXPECT_EQ(copies().size(), 1) << "and keeps the sample";

    ClickAt(remove, 100, 400);
    ASSERT_TRUE(waitFor(shown));
    ClickAt({popup.getX() + 110, popup.getY() + 126}, 100, 400);
    EXPECT_TRUE(waitFor([&] { return !shown(); })) << "Ok closes the question";
    EXPECT_TRUE(waitFor([&] { return copies().isEmpty(); })) << "and removes the sample";
}

// SAMPLE on the main page: its chooser starts among the factory samples the
// bundle ships, and after a choice in the folder of the sample chosen. A
// bare name typed in the chooser is a file of the folder it shows (a name
// it does not hold keeps the chooser open).
TEST_F(SampleBrowserEditor, TheMainPageChooserStartsAmongTheFactorySamples)
{
    const juce::Point<int> chooser{172, 192};
    const double silent = Rms(PlayNote(), 0, 4000);
    OpenFocused();
    ClickAt(chooser, 100, 800);
    ChooseFile("Choose a sample", "sine_c4.wav");
    EXPECT_GT(Rms(PlayNote(true), 0, 4000), 10.0 * silent + 0.01) << "the factory sine sounds";

    // Into Basic, the first row of the list, by a double click.
    ClickAt(chooser, 100, 800);
    ASSERT_TRUE(WaitForFileWindow(true));
    ASSERT_TRUE(Xdotool({"mousemove", "--window", WindowIdText(), "135", "238"}));
    ASSERT_TRUE(Xdotool({"click", "--repeat", "2", "--delay", "80", "1"}));
    PumpMessages(500);
    ChooseFile("Choose a sample", "square_c4.wav");
    ClickAt(chooser, 100, 800);
    ChooseFile("Choose a sample", "triangle_c4.wav");
}

}  // namespace

} // namespace SampleBrowserEditorTestsLocal
