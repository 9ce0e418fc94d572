// Keys held from the console while another sound loads: the demo switches
// sounds smoothly, so the sound it replaced plays the held notes on until
// the next note. An all-notes-off or all-sounds-off sent then ends those
// notes (all sounds off at once) and darkens every key, on the main keyboard
// and in the parts; the switch then ends, and the keyboard plays on.

#include "DemoMidiHostSupport.h"

#include "Browser/PresetBrowser.h"
#include "Console/RemoteController.h"
#include "Preset/PresetFiles.h"
#include "PresetDB/PresetBrowserModel.h"
#include "QuarvinProcessor/ProcessDataManager.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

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

class HeldKeysOverPresetChange : public DemoConsoleFixture, public ::testing::WithParamInterface<HeldKeysCase>
{
protected:
    void SetUp() override
    {
        MakeDemoController();
        if (c->GetSlot(1).mInstrumentName.empty())
            GTEST_SKIP() << "the demo engine is not built: no parts";
        ASSERT_NO_FATAL_FAILURE(WriteHeldSounds());
        ASSERT_NO_FATAL_FAILURE(SettlePresetBrowser());
        ASSERT_NO_FATAL_FAILURE(BuildMainEditor());
        ASSERT_NO_FATAL_FAILURE(ShowMainEditor());
        ASSERT_NO_FATAL_FAILURE(StartConsole());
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
    // The key's value in a part, as the part's keyboard shows it.
    float PartKey(uint32_t slot, int note) const
    {
        const int32_t first = c->GetSpecialParamId(slot, kRoleKeyboardNote1);
        float value = -1.f;
        if (first == -1 || !c->GetParamFloat(static_cast<uint32_t>(first + note), value))
            return -1.f;
        return value;
    }
    // On the main keyboard and in both parts.
    bool KeyShows(int note, bool lit) const override
    {
        return DemoConsoleFixture::KeyShows(note, lit) && (PartKey(1, note) > 0.f) == lit &&
               (PartKey(2, note) > 0.f) == lit;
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
    {
        EXPECT_LT(Peak(), 1e-5f) << test.allOff << " cuts the chord at once, with no release";
    }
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
