// Keys held from the console while another sound loads: the demo switches
// sounds smoothly, so the sound it replaced plays the held notes on until
// the next note. An all-notes-off or all-sounds-off sent then ends those
// notes (all sounds off at once) and darkens every key, on the main keyboard
// and in the parts; the switch then ends, and the keyboard plays on.

#include "DemoEditorSupport.h"

#include "Browser/PresetBrowser.h"
#include "Console/RemoteController.h"
#include "Preset/PresetFiles.h"
#include "PresetDB/PresetBrowserModel.h"
#include "QuarvinProcessor/ProcessDataManager.h"
#include "StandaloneLink/StandaloneHostLink.h"
#include "TestSupport.h"
#include "UIControls/Keyboards/Keyboard.h"

#include <gtest/gtest.h>
#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace DemoHeldKeysOverPresetChangeTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
namespace J = Quarvin::JuceQuarvinLib;
namespace Vst = Steinberg::Vst;
namespace fs = std::filesystem;

namespace
{

// Two factory sounds of both parts, under names that stand next to each
// other in the list; the first holds its notes as long as the keys are down.
struct HeldSound
{
    const char* name;
    const char* file;
};
const HeldSound kHeldSounds[] = {{"Held Keys Strings", "Essentials/Dusk Strings"},
                                 {"Held Keys Voices", "Textures/Frozen Choir"}};

// What the console sends, kept as the standalone application queues it for the next block.
class HeldKeysMidiHost : public Quarvin::IStandaloneHost
{
public:
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    void PLUGIN_API onPluginEvent(Steinberg::int32 kind, const void* data) override
    {
        if (kind != Quarvin::kStandaloneEventMidi || data == nullptr)
            return;
        const auto* message = static_cast<const Quarvin::StandaloneMidiMessage*>(data);
        pending.emplace_back(message->bytes, message->bytes + message->length);
    }
    std::vector<std::vector<uint8_t>> pending;
};

class HeldKeysEvents final : public Vst::IEventList
{
public:
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    Steinberg::int32 PLUGIN_API getEventCount() override { return static_cast<Steinberg::int32>(events.size()); }
    Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 index, Vst::Event& e) override
    {
        if (index < 0 || index >= getEventCount())
            return Steinberg::kResultFalse;
        e = events[static_cast<size_t>(index)];
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API addEvent(Vst::Event&) override { return Steinberg::kResultFalse; }
    std::vector<Vst::Event> events;
};

// One point at the block's start, as the host turns a controller into a parameter change.
class HeldKeysQueue final : public Vst::IParamValueQueue
{
public:
    HeldKeysQueue(Vst::ParamID id, double value) : mId(id), mValue(value) {}
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    Vst::ParamID PLUGIN_API getParameterId() override { return mId; }
    Steinberg::int32 PLUGIN_API getPointCount() override { return 1; }
    Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& offset,
                                           Vst::ParamValue& value) override
    {
        if (index != 0)
            return Steinberg::kResultFalse;
        offset = 0;
        value = mValue;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32, Vst::ParamValue, Steinberg::int32&) override
    {
        return Steinberg::kResultFalse;
    }

private:
    Vst::ParamID mId;
    double mValue;
};

class HeldKeysChanges final : public Vst::IParameterChanges
{
public:
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    Steinberg::int32 PLUGIN_API getParameterCount() override { return static_cast<Steinberg::int32>(queues.size()); }
    Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override
    {
        return index >= 0 && index < getParameterCount() ? &queues[static_cast<size_t>(index)] : nullptr;
    }
    Vst::IParamValueQueue* PLUGIN_API addParameterData(const Vst::ParamID&, Steinberg::int32&) override
    {
        return nullptr;
    }
    std::vector<HeldKeysQueue> queues;
};

std::string HeldKeysServerName()
{
    static std::atomic<int> counter{0};
    return "held-keys-test." + std::to_string(::getpid()) + "." + std::to_string(counter++);
}

// The sounds as the user's own.
void WriteHeldSounds()
{
    const fs::path bank =
        TestRoot() / "data" / "Quarvin" / "Solvane X3" / "preset" / "Solvane X3" / "User" / "Held Keys";
    fs::create_directories(bank);
    const fs::path factory = fs::path(SOLVANE_RESOURCES_DIR) / ".." / "presets" / "Solvane X3" / "Factory";
    for (const HeldSound& sound : kHeldSounds)
    {
        J::PresetData data;
        ASSERT_TRUE(J::ReadPresetFile((factory / sound.file).string(), data, 0)) << sound.file;
        data.mId.mName = sound.name;
        data.mId.mPackName = "Held Keys";
        data.mId.mIsFactory = false;
        ASSERT_TRUE(J::WritePresetFile((bank / sound.name).string(), data)) << sound.name;
    }
}

enum class HeldLoader
{
    kHeaderArrow,  // the header's ›, through its delayed load
    kConsoleLoad,  // solvane-console's load
    kBrowserList,  // a click on the browser list's row
};

struct HeldKeysCase
{
    const char* name;
    HeldLoader loader;
    const char* allOff;
    // All sounds off, not a release of the notes.
    bool cuts;
};

} // namespace

class HeldKeysOverPresetChange : public DemoMainEditorFixture, public ::testing::WithParamInterface<HeldKeysCase>
{
protected:
    void SetUp() override
    {
        MakeDemoController();
        if (c->GetSlot(1).mInstrumentName.empty())
            GTEST_SKIP() << "the demo engine is not built: no parts";
        ASSERT_NO_FATAL_FAILURE(WriteHeldSounds());
        ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil([this] { return c->CheckPresetBrowser().IsSetupSettled(); }, 10000));
        HoldMessageThread();
        ASSERT_NO_THROW(c->CheckPresetBrowser().WaitForSetup());
        c->GetPresetBrowser()->ProcessDatabaseChanges();
        ASSERT_NO_FATAL_FAILURE(BuildMainEditor());
        ASSERT_NO_FATAL_FAILURE(ShowMainEditor());
        keyboard = dynamic_cast<J::Keyboard*>(&Widget("Demo Keyboard"));
        ASSERT_NE(keyboard, nullptr);
        c->SetStandaloneHost(&host);
        c->OnStandaloneHostEvent(Quarvin::kStandaloneEventStartConsole, HeldKeysServerName().c_str());
        ASSERT_NE(c->GetRemoteController(), nullptr);
        ASSERT_NO_FATAL_FAILURE(StartPlaying());
    }
    void TearDown() override
    {
        StopPlaying();
        if (c)
            c->SetStandaloneHost(nullptr);
        DemoMainEditorFixture::TearDown();
    }

    // The command, then the blocks that carry what it sent, as the standalone
    // application turns MIDI into a block's events and parameter changes.
    void Console(const std::string& command)
    {
        EXPECT_EQ(c->GetRemoteController()->ExecuteCommand(command), "") << command;
        HeldKeysEvents events;
        HeldKeysChanges changes;
        for (const auto& bytes : host.pending)
        {
            ASSERT_EQ(bytes.size(), 3u) << command;
            const uint8_t kind = bytes[0] & 0xF0;
            const auto channel = static_cast<Steinberg::int16>(bytes[0] & 0x0F);
            Vst::Event e{};
            if (kind == 0x90 && bytes[2] != 0)
            {
                e.type = Vst::Event::kNoteOnEvent;
                e.noteOn = {channel, static_cast<Steinberg::int16>(bytes[1]), 0.f, bytes[2] / 127.f, 0, -1};
                events.events.push_back(e);
            }
            else if (kind == 0x80 || kind == 0x90)
            {
                e.type = Vst::Event::kNoteOffEvent;
                e.noteOff = {channel, static_cast<Steinberg::int16>(bytes[1]), bytes[2] / 127.f, -1, 0.f};
                events.events.push_back(e);
            }
            else if (kind == 0xB0)
            {
                Vst::ParamID id = 0;
                ASSERT_EQ(c->getMidiControllerAssignment(0, channel, bytes[1], id), Steinberg::kResultOk)
                    << "controller " << int(bytes[1]) << " reaches the plug-in";
                changes.queues.emplace_back(id, bytes[2] / 127.0);
            }
        }
        host.pending.clear();
        block.data.inputEvents = &events;
        block.data.inputParameterChanges = &changes;
        EXPECT_EQ(c->process(block.data), Steinberg::kResultOk);
        block.data.inputEvents = nullptr;
        block.data.inputParameterChanges = nullptr;
        Blocks(4);
    }
    void Blocks(int count)
    {
        for (int b = 0; b < count; ++b)
            EXPECT_EQ(c->process(block.data), Steinberg::kResultOk);
    }
    float Peak() const
    {
        float peak = 0.f;
        for (const float v : block.left)
            peak = std::max(peak, std::fabs(v));
        return peak;
    }
    // Blocks until one is silent, at most about eight seconds of sound.
    bool FallsSilent()
    {
        for (int b = 0; b < 1500; ++b)
        {
            EXPECT_EQ(c->process(block.data), Steinberg::kResultOk);
            if (Peak() < 1e-5f)
                return true;
        }
        return false;
    }
    bool Lit(int note) const
    {
        for (const auto& [index, info] : keyboard->GetKeys())
            if (info.key != nullptr && info.key->GetNote() == note)
                return info.key->GetToggleState();
        ADD_FAILURE() << "no key " << note;
        return false;
    }
    // The key's value in a part, as the part's keyboard shows it.
    float PartKey(uint32_t slot, int note) const
    {
        const int32_t first = c->GetSpecialParamId(slot, kRoleKeyboardNote1);
        float value = -1.f;
        if (first == -1 || !c->GetParamFloat(static_cast<uint32_t>(first + note), value))
            return -1.f;
        return value;
    }
    // Waits for every key to show the state on the main keyboard and in both parts.
    bool KeysShow(const std::vector<int>& notes, bool lit)
    {
        return JuceTestSupport::PumpMessagesUntil(
            [&] {
                c->GetProcessDataManager()->timerCallback();
                for (const int note : notes)
                    if (Lit(note) != lit || (PartKey(1, note) > 0.f) != lit || (PartKey(2, note) > 0.f) != lit)
                        return false;
                return true;
            },
            4000);
    }
    std::string Loaded() { return c->GetPluginPresetManager()->GetState().mPresetData.mId.mName; }
    int RowOf(const std::string& name)
    {
        const auto& rows = c->GetPresetBrowser()->GetRows();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].mId.mName == name)
                return static_cast<int>(i);
        return -1;
    }
    // The load asks the audio thread to switch the engines and waits for it
    // to take the request: blocks go on meanwhile, as a host plays them.
    void LoadBy(HeldLoader loader, const std::string& name)
    {
        struct Player
        {
            BaseController& controller;
            Vst::ProcessData& data;
            std::atomic<bool> playing{true};
            std::thread thread{[this] {
                while (playing.load())
                {
                    controller.process(data);
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            }};
            ~Player()
            {
                playing.store(false);
                thread.join();
            }
        } player{*c, block.data};
        switch (loader)
        {
        case HeldLoader::kHeaderArrow:
            ASSERT_EQ(RowOf(name), RowOf(Loaded()) + 1) << "› reaches " << name;
            Click(Widget("Quick Toolbar_Preset_Next"));
            break;
        case HeldLoader::kConsoleLoad:
            EXPECT_EQ(c->GetRemoteController()->ExecuteCommand("load \"" + name + "\""), "");
            break;
        case HeldLoader::kBrowserList:
        {
            Click(Widget("Browser Button"));
            auto* list = dynamic_cast<J::Browser::PresetBrowser*>(&Widget("Preset Browser"));
            ASSERT_NE(list, nullptr);
            const int row = RowOf(name);
            ASSERT_GE(row, 0);
            list->OnRowClicked(row, false);
            break;
        }
        }
        ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return Loaded() == name; }, 4000))
            << "loaded " << Loaded() << ", not " << name;
    }

    HeldKeysMidiHost host;
    J::Keyboard* keyboard = nullptr;
    StereoOutputBlock block{256};
};

TEST_P(HeldKeysOverPresetChange, AnAllOffEndsTheHeldNotesAndDarkensEveryKey)
{
    const HeldKeysCase& test = GetParam();
    const int first = RowOf(kHeldSounds[0].name);
    ASSERT_GE(first, 0) << "the test's sounds are listed";
    ASSERT_EQ(c->GetPresetBrowser()->LoadPresetFromPath(
                  c->GetPresetBrowser()->GetRows()[static_cast<size_t>(first)].mFilePath),
              J::PresetLoadResult::kLoaded);
    // A note takes up the switch that load made, and ends.
    ASSERT_NO_FATAL_FAILURE(Console("note on 0 50 100"));
    ASSERT_NO_FATAL_FAILURE(Console("note off 0 50 0"));
    ASSERT_TRUE(FallsSilent());

    const std::vector<int> chord = {60, 64, 67};
    ASSERT_NO_FATAL_FAILURE(Console("note on 0 60 100 64 100 67 100"));
    ASSERT_TRUE(KeysShow(chord, true)) << "the chord lights both keyboards";
    ASSERT_GT(Peak(), 1e-3f) << "the chord sounds";

    ASSERT_NO_FATAL_FAILURE(LoadBy(test.loader, kHeldSounds[1].name));
    ASSERT_EQ(c->GetSlotSwitchRequest(0), 2) << "the switch waits for the next note, the old sound holding the chord";
    ASSERT_NO_FATAL_FAILURE(Console(test.allOff));
    if (test.cuts)
        EXPECT_LT(Peak(), 1e-5f) << test.allOff << " cuts the chord at once, with no release";
    EXPECT_TRUE(KeysShow(chord, false)) << test.allOff << " leaves no key lit";
    for (uint32_t slot = 0; slot < 3; ++slot)
    {
        int32_t held = -1;
        c->GetProcessDataManager()->GetHeldNotes(slot, held);
        EXPECT_EQ(held, 0) << "slot " << slot << " holds no note";
    }
    EXPECT_TRUE(FallsSilent()) << "every note ends";
    // Nothing is left to wait for: the new sound takes over, its meters with it.
    EXPECT_NE(c->GetSlotSwitchRequest(0), 2) << "the switch still waits for a note";

    // The new sound plays: a key lights and goes dark by its own note-off.
    ASSERT_NO_FATAL_FAILURE(Console("note on 0 62 100"));
    EXPECT_TRUE(KeysShow({62}, true));
    EXPECT_GT(Peak(), 1e-3f) << "the new sound plays";
    ASSERT_NO_FATAL_FAILURE(Console("note off 0 62 0"));
    EXPECT_TRUE(KeysShow({62}, false));
    // With no note held the old sound fades out and the switch ends.
    bool ended = false;
    for (int b = 0; b < 1500 && !ended; ++b)
    {
        EXPECT_EQ(c->process(block.data), Steinberg::kResultOk);
        ended = c->GetSlotSwitchRequest(0) != 2;
    }
    EXPECT_TRUE(ended) << "the switch still waits";
}

INSTANTIATE_TEST_SUITE_P(
    Loaders, HeldKeysOverPresetChange,
    ::testing::Values(HeldKeysCase{"HeaderArrowAllNotesOff", HeldLoader::kHeaderArrow, "note off 0 all", false},
                      HeldKeysCase{"HeaderArrowAllSoundsOff", HeldLoader::kHeaderArrow, "cc 0 120 0", true},
                      HeldKeysCase{"ConsoleLoadAllNotesOff", HeldLoader::kConsoleLoad, "note off 0 all", false},
                      HeldKeysCase{"BrowserListAllNotesOff", HeldLoader::kBrowserList, "note off 0 all", false}),
    [](const ::testing::TestParamInfo<HeldKeysCase>& info) { return info.param.name; });

} // namespace DemoHeldKeysOverPresetChangeTestsLocal
