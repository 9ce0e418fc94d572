// The line under SAMPLE: why a chosen or dropped file was refused stands until
// the next sample is taken or the next sound loads; a loaded sound's line
// names what its part plays, however the sound came.

#include "DemoEditorSupport.h"

#include "Console/RemoteController.h"
#include "Preset/PresetFiles.h"
#include "PresetDB/PresetBrowserModel.h"
#include "Samples/ControllerSamples.h"
#include "Samples/SamplesManager.h"
#include "VST3/UndoSystem.h"
#include "Widgets/FileNavigator.h"

#include "public.sdk/source/common/memorystream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace DemoSampleLineTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
namespace J = Quarvin::JuceQuarvinLib;
namespace fs = std::filesystem;
using J::DeclarativeUI::SmartComponent;

constexpr const char* kOutsidePrefix = "Not in the samples folders: ";

fs::path FactorySample(const char* name)
{
    return TestRoot() / "resources" / "Samples" / "Solvane" / "Factory" / name;
}

// What the part's engine is told to play: its processor path's file name.
std::string PlayedFile(BaseController& c, uint32_t slot)
{
    uint32_t id = 0;
    if (!c.GetParamDescProxy().FindParamId(slot, "Layer Sample Path", id))
        return "(no path parameter)";
    const ParamValue& value = c.GetParameter(id).GetValue();
    if (!value.IsData() || value.GetData() == nullptr)
        return {};
    const auto* text = reinterpret_cast<const char*>(value.GetData());
    return fs::path(std::string(text, strnlen(text, value.GetSize()))).filename().string();
}

// The main page over part 1's page, with SAMPLE... and part 1's drop target.
class DemoSampleLineSupport : public DemoMainEditorFixture
{
protected:
    void OpenWithPartPage()
    {
        ASSERT_NO_FATAL_FAILURE(OpenMainEditor());
        if (FindSlotSamplesManager(*c, 1) == nullptr)
            GTEST_SKIP() << "the demo engine is not built: no parts";
        ASSERT_NO_FATAL_FAILURE(BuildPartPage(c->GetSlot(1).mInstrumentName));
        ShowParts(true);
    }
    SmartComponent& Line() { return Widget("Sample File"); }
    void Choose(const fs::path& file)
    {
        auto* navigator = dynamic_cast<J::FileNavigator*>(editor->GetBuilder()->FindWidget("Sample Navigator"));
        ASSERT_NE(navigator, nullptr);
        juce::Array<juce::File> chosen;
        chosen.add(juce::File(file.string()));
        navigator->ApplyChoice(J::FileNavigator::Mode::kFile, chosen, true);
    }
    // As the desktop's drag and drop gives it: asked first, then dropped; on
    // the voice plate, or on the part's sample page.
    void Drop(const fs::path& file, const char* where = "Sample Drop")
    {
        ASSERT_NE(editor->GetSlotBuilder(1), nullptr);
        auto* target = dynamic_cast<juce::FileDragAndDropTarget*>(editor->GetSlotBuilder(1)->FindWidget(where));
        ASSERT_NE(target, nullptr) << "part 1's " << where;
        juce::StringArray files;
        files.add(file.string());
        ASSERT_TRUE(target->isInterestedInFileDrag(files)) << file;
        target->fileDragEnter(files, 10, 8);
        target->filesDropped(files, 10, 8);
    }
    // Part 1's sample page open, its sample browser over it, and its next
    // sample taken, as the musician clicks them.
    void BrowseNext()
    {
        JucedUIBuilder* part = editor->GetSlotBuilder(1);
        ASSERT_NE(part, nullptr);
        for (const char* name : {"Wave Button", "Sample Browse Button", "Layer Browser Next"})
        {
            SmartComponent* button = part->FindWidget(name);
            ASSERT_NE(button, nullptr) << name;
            ASSERT_TRUE(button->isShowing()) << name;
            ASSERT_NO_FATAL_FAILURE(Click(*button));
        }
    }
    void ShowParts(bool shown)
    {
        for (const char* page : {"Slot 1 View", "Slot 2 View"})
            if (auto* view = editor->GetRootView()->FindChild(page, true))
                view->setVisible(shown && std::string(page) == "Slot 1 View");
    }
    fs::path Outside()
    {
        const fs::path outside = TestRoot() / "outside.wav";
        fs::copy_file(FactorySample("saw_c4.wav"), outside, fs::copy_options::overwrite_existing);
        return outside;
    }
};

// How a refusal comes and how it goes.
enum class Refusal
{
    kChosenOutside,  // SAMPLE... with a file outside the samples folders
    kChosenNoPart,   // SAMPLE... while no part page is on show
    kDroppedOutside, // a file outside the samples folders dropped on the part
};
enum class Ending
{
    kSound,
    kChosenSample,
    kDroppedSample,     // on the voice plate
    kPageDroppedSample, // on the part's sample page, through its loader
    kBrowsedSample,     // the next one of the sample page's browser
};

struct SampleLineCase
{
    const char* name;
    // A sample taken before the refusal.
    bool acceptedFirst;
    Refusal refusal;
    Ending ending;
};

class DemoSampleLine : public DemoSampleLineSupport, public ::testing::WithParamInterface<SampleLineCase>
{
};

TEST_P(DemoSampleLine, ARefusalGoesWithTheNextLoad)
{
    const SampleLineCase& each = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenWithPartPage());
    EXPECT_EQ(Line().GetText(), "No sample chosen");
    const fs::path saw = FactorySample("saw_c4.wav");
    const fs::path sine = FactorySample("sine_c4.wav");
    ASSERT_TRUE(fs::exists(saw));

    if (each.acceptedFirst)
    {
        ASSERT_NO_FATAL_FAILURE(Choose(saw));
        ASSERT_EQ(Line().GetText(), "saw_c4.wav");
    }
    const std::string played = PlayedFile(*c, 1);
    switch (each.refusal)
    {
    case Refusal::kChosenOutside: ASSERT_NO_FATAL_FAILURE(Choose(Outside())); break;
    case Refusal::kChosenNoPart:
        ShowParts(false);
        ASSERT_NO_FATAL_FAILURE(Choose(saw));
        ShowParts(true);
        break;
    case Refusal::kDroppedOutside: ASSERT_NO_FATAL_FAILURE(Drop(Outside())); break;
    }
    const char* why = each.refusal == Refusal::kChosenNoPart ? "No part to play " : kOutsidePrefix;
    ASSERT_EQ(Line().GetText().rfind(why, 0), 0u) << Line().GetText();
    EXPECT_EQ(PlayedFile(*c, 1), played) << "a refused file changes nothing the part plays";
    const std::string refusal = Line().GetText();

    switch (each.ending)
    {
    case Ending::kSound:
        // The sound's part plays no sample.
        ASSERT_TRUE(c->GetPluginPresetManager()->Load(TwoPartSound(J::kOwnInstrumentId, "Line Test"), 0));
        EXPECT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return Line().GetText() != refusal; }, 4000));
        EXPECT_EQ(Line().GetText(), "No sample chosen");
        EXPECT_EQ(PlayedFile(*c, 1), "");
        break;
    case Ending::kChosenSample:
        ASSERT_NO_FATAL_FAILURE(Choose(sine));
        EXPECT_EQ(Line().GetText(), "sine_c4.wav");
        EXPECT_EQ(PlayedFile(*c, 1), "sine_c4.wav");
        break;
    case Ending::kDroppedSample:
    case Ending::kPageDroppedSample:
        ASSERT_NO_FATAL_FAILURE(Drop(sine, each.ending == Ending::kDroppedSample ? "Sample Drop" : "Sample Page Drop"));
        EXPECT_EQ(Line().GetText(), "sine_c4.wav");
        EXPECT_EQ(PlayedFile(*c, 1), "sine_c4.wav");
        break;
    case Ending::kBrowsedSample:
        ASSERT_NO_FATAL_FAILURE(BrowseNext());
        // From the saw it may come round to none.
        EXPECT_NE(PlayedFile(*c, 1), played);
        EXPECT_EQ(Line().GetText(), PlayedFile(*c, 1).empty() ? "No sample chosen" : PlayedFile(*c, 1));
        break;
    }
    // Once gone, a later sound names what its part plays: here none.
    if (each.ending != Ending::kSound)
    {
        ASSERT_TRUE(c->GetPluginPresetManager()->Load(TwoPartSound(J::kOwnInstrumentId, "Line Test Again"), 0));
        ASSERT_NO_FATAL_FAILURE(HandleWhatIsPosted());
        EXPECT_EQ(Line().GetText(), "No sample chosen");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Loads, DemoSampleLine,
    ::testing::Values(SampleLineCase{"OutsideThenSound", false, Refusal::kChosenOutside, Ending::kSound},
                      SampleLineCase{"NamedOutsideThenSound", true, Refusal::kChosenOutside, Ending::kSound},
                      SampleLineCase{"NoPartThenSound", true, Refusal::kChosenNoPart, Ending::kSound},
                      SampleLineCase{"OutsideThenSample", false, Refusal::kChosenOutside, Ending::kChosenSample},
                      SampleLineCase{"NoPartThenSample", false, Refusal::kChosenNoPart, Ending::kChosenSample},
                      SampleLineCase{"OutsideThenDrop", true, Refusal::kChosenOutside, Ending::kDroppedSample},
                      SampleLineCase{"NoPartThenDrop", false, Refusal::kChosenNoPart, Ending::kDroppedSample},
                      SampleLineCase{"DroppedOutsideThenSound", true, Refusal::kDroppedOutside, Ending::kSound},
                      SampleLineCase{"DroppedOutsideThenSample", false, Refusal::kDroppedOutside,
                                     Ending::kChosenSample},
                      SampleLineCase{"DroppedOutsideThenDrop", true, Refusal::kDroppedOutside,
                                     Ending::kDroppedSample},
                      SampleLineCase{"OutsideThenPageDrop", true, Refusal::kChosenOutside,
                                     Ending::kPageDroppedSample},
                      SampleLineCase{"NoPartThenPageDrop", false, Refusal::kChosenNoPart,
                                     Ending::kPageDroppedSample},
                      SampleLineCase{"OutsideThenBrowse", true, Refusal::kChosenOutside, Ending::kBrowsedSample},
                      SampleLineCase{"DroppedOutsideThenBrowse", false, Refusal::kDroppedOutside,
                                     Ending::kBrowsedSample}),
    [](const auto& info) { return std::string(info.param.name); });

// How a sound comes back.
enum class Way
{
    kArrow,     // the header's arrows, from a sound listed next to it
    kBrowser,   // the browser's load of the sound's file
    kConsole,   // the console's load
    kHostState, // a host's state taken while the sound played
    kUndo,      // the undo of a later load
};

struct SoundLineCase
{
    const char* name;
    Way way;
    // The sound: "Line Saw" (part 1 plays saw_c4.wav) or "Line Bare" (none).
    const char* sound;
    const char* line;
};

class DemoSampleLineSound : public DemoSampleLineSupport, public ::testing::WithParamInterface<SoundLineCase>
{
protected:
    void SetUp() override
    {
        MakeDemoController();
        SamplesManager* samples = FindSlotSamplesManager(*c, 1);
        if (samples == nullptr)
            GTEST_SKIP() << "the demo engine is not built: no parts";
        // Two user sounds, in the list before the browser's set-up reads it:
        // one without a sample, one whose part 1 plays the saw. The edits
        // are the message thread's: held meanwhile, they are made at once.
        {
            ScopedMessageThreadAccess edits;
            const uint32_t layer = samples->GetSampleParameters().front();
            ASSERT_NO_FATAL_FAILURE(WriteSound("Line Bare"));
            ASSERT_EQ(samples->SetSampleFromPath(FactorySample("saw_c4.wav").string(), layer, true), 0);
            ASSERT_NO_FATAL_FAILURE(WriteSound("Line Saw"));
            samples->SetSampleFromPath("", layer, true);
        }
        // The browser's set-up may ask the message thread for work: it runs
        // before the thread is held.
        ASSERT_TRUE(
            JuceTestSupport::PumpMessagesUntil([this] { return c->CheckPresetBrowser().IsSetupSettled(); }, 10000));
        HoldMessageThread();
        ASSERT_NO_THROW(c->CheckPresetBrowser().WaitForSetup());
        c->GetPresetBrowser()->ProcessDatabaseChanges();
        ASSERT_NO_FATAL_FAILURE(BuildMainEditor());
        ASSERT_NO_FATAL_FAILURE(ShowMainEditor());
        ASSERT_NO_FATAL_FAILURE(BuildPartPage(c->GetSlot(1).mInstrumentName));
        ShowParts(true);
    }
    void TearDown() override
    {
        // The next tests' browsers do not list them.
        for (const std::string& path : saved)
            fs::remove(path);
        DemoSampleLineSupport::TearDown();
    }
    void WriteSound(const std::string& name)
    {
        const fs::path bank = TestRoot() / "data" / "Quarvin" / "Solvane X3" / "preset" / "Solvane X3" / "User" / "Line";
        fs::create_directories(bank);
        J::PresetData live = c->GetPluginPresetManager()->GetLivePresetData(0);
        live.mId.mName = name;
        live.mId.mPackName = "Line";
        ASSERT_TRUE(J::WritePresetFile((bank / name).string(), live)) << name;
        saved.push_back((bank / name).string());
    }
    std::string PathOf(const std::string& name)
    {
        for (const std::string& path : saved)
            if (fs::path(path).filename() == name)
                return path;
        return {};
    }
    std::string Loaded() { return c->GetPluginPresetManager()->GetState().mPresetData.mId.mName; }
    void LoadFile(const std::string& name)
    {
        ASSERT_EQ(c->GetPresetBrowser()->LoadPresetFromPath(PathOf(name)), J::PresetLoadResult::kLoaded) << name;
    }
    std::string HostState()
    {
        Steinberg::MemoryStream stream;
        EXPECT_EQ(c->getState(&stream), Steinberg::kResultOk);
        return std::string(stream.getData(), static_cast<size_t>(stream.getSize()));
    }
    void GiveHostState(const std::string& bytes)
    {
        Steinberg::MemoryStream stream;
        Steinberg::int32 written = 0;
        stream.write(const_cast<char*>(bytes.data()), static_cast<Steinberg::int32>(bytes.size()), &written);
        stream.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
        EXPECT_EQ(c->setState(&stream), Steinberg::kResultOk);
    }

    std::vector<std::string> saved;
};

TEST_P(DemoSampleLineSound, TheLineNamesWhatTheLoadedSoundsPartPlays)
{
    const SoundLineCase& each = GetParam();
    const std::string sound = each.sound;
    std::string state;
    if (each.way == Way::kHostState)
    {
        ASSERT_NO_FATAL_FAILURE(LoadFile(sound));
        state = HostState();
    }
    // SAMPLE... chose another file last.
    ASSERT_NO_FATAL_FAILURE(Choose(FactorySample("sine_c4.wav")));
    ASSERT_EQ(Line().GetText(), "sine_c4.wav");

    switch (each.way)
    {
    case Way::kArrow:
    {
        // The arrows step through the browser's list.
        Click(Widget("Browser Button"));
        ASSERT_TRUE(Widget("Browser Window").isShowing());
        const auto& rows = c->GetPresetBrowser()->GetRows();
        size_t row = 0;
        while (row < rows.size() && rows[row].mId.mName != sound)
            ++row;
        ASSERT_TRUE(row < rows.size() && rows.size() > 1) << sound << " in " << rows.size();
        const bool fromBefore = row > 0;
        const std::string neighbour = rows[fromBefore ? row - 1 : row + 1].mFilePath;
        Click(Widget("Browser Button"));
        ASSERT_FALSE(Widget("Browser Window").isShowing());
        ASSERT_EQ(c->GetPresetBrowser()->LoadPresetFromPath(neighbour), J::PresetLoadResult::kLoaded);
        ASSERT_NO_FATAL_FAILURE(HandleWhatIsPosted());
        ASSERT_NO_FATAL_FAILURE(Choose(FactorySample("sine_c4.wav")));
        Click(Widget(fromBefore ? "Quick Toolbar_Preset_Next" : "Quick Toolbar_Preset_Previous"));
        ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return Loaded() == sound; }, 4000)) << Loaded();
        break;
    }
    case Way::kBrowser: ASSERT_NO_FATAL_FAILURE(LoadFile(sound)); break;
    case Way::kConsole:
    {
        RemoteController console(c.get(), "sample-line-console." + std::to_string(::getpid()));
        EXPECT_EQ(console.ExecuteCommand("load \"" + sound + "\""), "");
        ASSERT_EQ(Loaded(), sound);
        break;
    }
    case Way::kHostState: GiveHostState(state); break;
    case Way::kUndo:
    {
        // The later load comes a while after, as a musician's would.
        UndoSystem::TimePoint now = UndoSystem::Clock::now();
        c->GetUndoSystem().SetClock([&now] { return now; });
        now += std::chrono::seconds(5);
        ASSERT_NO_FATAL_FAILURE(LoadFile(sound));
        now += std::chrono::seconds(5);
        ASSERT_NO_FATAL_FAILURE(LoadFile(sound == "Line Saw" ? "Line Bare" : "Line Saw"));
        ASSERT_TRUE(c->GetUndoSystem().CanUndo());
        c->GetUndoSystem().Undo();
        ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return !c->GetUndoSystem().IsBusy(); }, 4000));
        ASSERT_EQ(Loaded(), sound);
        break;
    }
    }
    ASSERT_NO_FATAL_FAILURE(HandleWhatIsPosted());
    EXPECT_EQ(PlayedFile(*c, 1), each.sound == std::string("Line Saw") ? "saw_c4.wav" : "");
    EXPECT_EQ(Line().GetText(), each.line);
}

INSTANTIATE_TEST_SUITE_P(
    Loads, DemoSampleLineSound,
    ::testing::Values(SoundLineCase{"ArrowToSaw", Way::kArrow, "Line Saw", "saw_c4.wav"},
                      SoundLineCase{"ArrowToBare", Way::kArrow, "Line Bare", "No sample chosen"},
                      SoundLineCase{"BrowserToSaw", Way::kBrowser, "Line Saw", "saw_c4.wav"},
                      SoundLineCase{"BrowserToBare", Way::kBrowser, "Line Bare", "No sample chosen"},
                      SoundLineCase{"ConsoleToSaw", Way::kConsole, "Line Saw", "saw_c4.wav"},
                      SoundLineCase{"ConsoleToBare", Way::kConsole, "Line Bare", "No sample chosen"},
                      SoundLineCase{"HostStateOfSaw", Way::kHostState, "Line Saw", "saw_c4.wav"},
                      SoundLineCase{"HostStateOfBare", Way::kHostState, "Line Bare", "No sample chosen"},
                      SoundLineCase{"UndoBackToSaw", Way::kUndo, "Line Saw", "saw_c4.wav"},
                      SoundLineCase{"UndoBackToBare", Way::kUndo, "Line Bare", "No sample chosen"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace DemoSampleLineTestsLocal
