// The demo's master volume is a destination of its "Volume" macro. A level
// the musician set by hand on it comes back whole whichever way the sound is
// put back: the store closing over its auditions, the sound's file loaded
// again, the host's state, and the undo of a preset load.

#include "DemoEditorSupport.h"

#include "Store/SoundStoreController.h"
#include "TestSupport.h"
#include "VST3/MessageThread.h"
#include "VST3/UndoSystem.h"

#include "public.sdk/source/common/memorystream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace DemoMacroDestinationRestoreTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
namespace J = Quarvin::JuceQuarvinLib;

namespace
{

// The sound a first start plays.
constexpr const char* kStart = "Essentials/Welcome";

// +3 dB on the master's -60..12 dB course; the macro alone gives 0 dB.
constexpr float kHandLevel = 63.f / 72.f;

std::string FactorySound(const std::string& name)
{
    return std::string(SOLVANE_RESOURCES_DIR) + "/../presets/Solvane X3/Factory/" + name;
}

std::string OtherSound()
{
    return FactorySound("Textures/Acid Line");
}

enum class Way
{
    kStoreClosing,
    kSoundFileAgain,
    kHostState,
    kUndoOfALoad,
};

struct RestoreCase
{
    const char* name;
    Way way;
    int32_t origin; // how the level was set: the console's edit or a widget's
    const char* start; // the sound edited: a factory one, or "" for the unnamed first sound
};

class MasterLevelComesBack : public testing::TestWithParam<RestoreCase>
{
protected:
    void SetUp() override
    {
        CopyResourceFolders();
        c = MakeStoreController();
        access = std::make_unique<ScopedMessageThreadAccess>();
        ASSERT_TRUE(c->GetParamDescProxy().FindParamId(0, "master_volume", master));
        ASSERT_TRUE(c->GetParamDescProxy().FindParamId(0, "Macro4", macro));
        ASSERT_EQ(c->GetParamMappingMgr().GetMappedParamsForDestination(master),
                  std::vector<uint32_t>{macro})
            << "the demo's Volume macro drives the master";
    }
    void TearDown() override
    {
        access.reset();
        c.reset();
    }
    float Level() { return c->GetParameter(master).GetValue().GetFloat(); }

    ControllerPtr c;
    std::unique_ptr<ScopedMessageThreadAccess> access;
    uint32_t master = 0;
    uint32_t macro = 0;
};

std::string HostState(BaseController& c)
{
    Steinberg::MemoryStream stream;
    EXPECT_EQ(c.getState(&stream), Steinberg::kResultOk);
    return std::string(stream.getData(), static_cast<size_t>(stream.getSize()));
}

void GiveHostState(BaseController& c, const std::string& bytes)
{
    Steinberg::MemoryStream stream;
    Steinberg::int32 written = 0;
    stream.write(const_cast<char*>(bytes.data()), static_cast<Steinberg::int32>(bytes.size()), &written);
    stream.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
    EXPECT_EQ(c.setState(&stream), Steinberg::kResultOk);
}

} // namespace

TEST_P(MasterLevelComesBack, WithTheMacroWhereItWas)
{
    const RestoreCase& restore = GetParam();
    ASSERT_NO_THROW(c->CheckPresetBrowser().WaitForSetup());
    if (*restore.start != 0)
        ASSERT_EQ(c->GetPresetBrowser()->LoadPresetFromPath(FactorySound(restore.start)), J::PresetLoadResult::kLoaded);
    else
        ASSERT_TRUE(c->GetPluginPresetManager()->GetState().mPresetData.mId.mName.empty());
    const float macroBefore = c->GetParameter(macro).GetValue().GetFloat();
    c->PerformEdit(static_cast<ParamChangeOrigin>(restore.origin), master, ParamValue(kHandLevel));
    ASSERT_NEAR(Level(), kHandLevel, 1e-6f);

    switch (restore.way)
    {
    case Way::kStoreClosing:
    {
        auto* store = dynamic_cast<J::SoundStoreController*>(c->GetPresetBrowser());
        ASSERT_NE(store, nullptr);
        store->SetStoreOpen(true);
        ASSERT_EQ(store->LoadPresetFromPath(OtherSound()), J::PresetLoadResult::kLoaded);
        ASSERT_NE(Level(), kHandLevel) << "the audition plays its own level";
        store->SetStoreOpen(false);
        store->timerCallback(J::kStoreCloseTimer);
        break;
    }
    case Way::kSoundFileAgain:
    {
        // Saved as a user sound, then found in the browser and loaded again.
        J::IPresetManager& presets = *c->GetPluginPresetManager();
        J::PresetData live = presets.GetLivePresetData(0);
        live.mId.mName = "Hand Level";
        live.mId.mPackName = "User";
        ASSERT_TRUE(presets.SavePresetFileAndUpdatePresetList(live, 0, false, 0));
        std::string path;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(presets.GetPresetsFolderOfManager()))
            if (entry.path().filename() == live.mId.mName)
                path = entry.path().string();
        ASSERT_FALSE(path.empty());
        ASSERT_EQ(c->GetPresetBrowser()->LoadPresetFromPath(OtherSound()), J::PresetLoadResult::kLoaded);
        const J::PresetLoadResult loaded = c->GetPresetBrowser()->LoadPresetFromPath(path);
        // The next tests' browsers do not list it.
        std::filesystem::remove(path);
        ASSERT_EQ(loaded, J::PresetLoadResult::kLoaded);
        break;
    }
    case Way::kHostState:
    {
        const std::string state = HostState(*c);
        ASSERT_EQ(c->GetPresetBrowser()->LoadPresetFromPath(OtherSound()), J::PresetLoadResult::kLoaded);
        GiveHostState(*c, state);
        break;
    }
    case Way::kUndoOfALoad:
    {
        // The load comes a while after the level, as a musician's would.
        UndoSystem::TimePoint now = UndoSystem::Clock::now();
        c->GetUndoSystem().SetClock([&now] { return now; });
        now += std::chrono::seconds(5);
        ASSERT_EQ(c->GetPresetBrowser()->LoadPresetFromPath(OtherSound()), J::PresetLoadResult::kLoaded);
        ASSERT_TRUE(c->GetUndoSystem().CanUndo());
        c->GetUndoSystem().Undo();
        ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return !c->GetUndoSystem().IsBusy(); }, 4000));
        break;
    }
    }
    EXPECT_NEAR(Level(), kHandLevel, 1e-5f);
    EXPECT_NEAR(c->GetParameter(macro).GetValue().GetFloat(), macroBefore, 1e-5f);
    // The macro still moves the master from the musician's level.
    c->PerformEdit(static_cast<ParamChangeOrigin>(kFirstSourceId), macro, ParamValue(macroBefore - 0.1f));
    EXPECT_LT(Level(), kHandLevel - 0.01f);
}

INSTANTIATE_TEST_SUITE_P(
    DemoMacroDestinationRestore, MasterLevelComesBack,
    testing::Values(
        RestoreCase{"StoreClosingAfterTheConsole", Way::kStoreClosing, kOriginInternal, kStart},
        RestoreCase{"StoreClosingAfterTheKnob", Way::kStoreClosing, kFirstSourceId, kStart},
        RestoreCase{"StoreClosingOverTheUnnamedSound", Way::kStoreClosing, kFirstSourceId, ""},
        RestoreCase{"SoundFileAfterTheConsole", Way::kSoundFileAgain, kOriginInternal, kStart},
        RestoreCase{"SoundFileAfterTheKnob", Way::kSoundFileAgain, kFirstSourceId, kStart},
        RestoreCase{"HostStateAfterTheConsole", Way::kHostState, kOriginInternal, kStart},
        RestoreCase{"HostStateAfterTheKnob", Way::kHostState, kFirstSourceId, kStart},
        RestoreCase{"UndoAfterTheConsole", Way::kUndoOfALoad, kOriginInternal, kStart},
        RestoreCase{"UndoAfterTheKnob", Way::kUndoOfALoad, kFirstSourceId, kStart},
        // Undoing the load of another sound over the unnamed first one.
        RestoreCase{"UndoOverTheUnnamedSound", Way::kUndoOfALoad, kFirstSourceId, ""}),
    [](const testing::TestParamInfo<RestoreCase>& info) { return std::string(info.param.name); });

} // namespace DemoMacroDestinationRestoreTestsLocal
