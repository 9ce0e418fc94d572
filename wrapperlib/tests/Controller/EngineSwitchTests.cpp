// A multi preset whose part names the FM instrument puts the demo's second
// engine into that part: directly, or through the audio thread's switch when
// transitions are smooth and the host is processing.

#include "ControllerFixture.h"

#include "Preset/PresetData.h"
#include "Preset/PresetParamWrapper.h"
#include "QuarvinProcessor/PlugInsManager.h"
#include "QuarvinProcessor/ProcessorDescriptors.h"
#include "VST3/PresetManager.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

// The file's own names: its unity batch holds other test files.
namespace EngineSwitchTestsLocal
{

using namespace Steinberg;
using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
namespace J = Quarvin::JuceQuarvinLib;

namespace
{

constexpr int32_t kMultiHost = 60;
constexpr int32_t kFm = 7;
constexpr int32_t kOwn = 6;

struct SwitchCase
{
    const char* name;
    bool smooth;
    bool processing;
};

class EngineSwitch : public testing::TestWithParam<SwitchCase>
{
};

J::PresetData MultiPreset(int32_t firstPart, int32_t secondPart)
{
    J::PresetData preset;
    preset.mId.mInstrumentId = kMultiHost;
    preset.mId.mName = "Bell Layer";
    preset.mId.mPackName = "Tests";
    for (int32_t instrument : {firstPart, secondPart})
    {
        J::PresetDataId part;
        part.mInstrumentId = instrument;
        part.mName = "Part of " + preset.mId.mName;
        preset.mChildren.push_back(part);
    }
    return preset;
}

} // namespace

TEST_P(EngineSwitch, MultiPresetPutsTheFmEngineInItsPart)
{
    if (!EngineBuilt())
        GTEST_SKIP() << "engine library not built";
    ControllerPtr c = MakeController();
    ScopedMessageThreadAccess access;
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, 64, 48000.};
    ASSERT_EQ(c->setupProcessing(setup), kResultOk);
    ASSERT_EQ(c->setActive(true), kResultOk);
    PlugInsManager* manager = c->GetPlugInsManager();
    ASSERT_NE(manager, nullptr);
    manager->SetSmoothTransition(GetParam().smooth);
    const int32_t fm = ProcessorDescriptors::GetInstance()->FindByInstanceName("fm").mProcessorId;
    ASSERT_NE(fm, -1) << "the main instrument declares the FM processor";
    const int32_t subtractive = manager->GetActiveProcessorId(1);
    const int32_t secondPart = manager->GetActiveProcessorId(2);
    ASSERT_NE(subtractive, fm);

    // The host's audio thread, when it processes.
    std::atomic<bool> running{GetParam().processing};
    StereoOutputBlock output(64);
    if (GetParam().processing)
    {
        ASSERT_EQ(c->process(output.data), kResultOk);
    }
    std::thread audio([&] {
        while (running.load())
        {
            c->process(output.data);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });

    PresetManager& presets = *c->GetPluginPresetManager();
    presets.Load(MultiPreset(kFm, kOwn), 0);
    // Finished switches are released by the listener's timer; a block or two carries them out.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    running.store(false);
    audio.join();

    EXPECT_EQ(manager->GetActiveProcessorId(1), fm);
    EXPECT_EQ(c->GetSlot(1).mInstrumentName, "Solvane FM");
    EXPECT_EQ(c->GetSlot(1).mInstrumentId, kFm);
    EXPECT_EQ(manager->GetActiveProcessorId(2), secondPart) << "the part keeps its own description";
    EXPECT_EQ(c->mSwitchStates[1].mCurrentInstrumentId, kFm);
    EXPECT_NE(c->mSwitchStates[0].mSwitchRequest.load(), 1) << "no request left waiting";
    if (GetParam().smooth && GetParam().processing)
    {
        EXPECT_EQ(c->mSwitchStates[0].mFadeState.load(), 0) << "a switch needs no fade of its own";
    }

    // Back to the instrument's own part: the subtractive engine returns.
    presets.Load(MultiPreset(kOwn, kOwn), 0);
    EXPECT_EQ(manager->GetActiveProcessorId(1), subtractive);
    EXPECT_EQ(c->GetSlot(1).mInstrumentName, "Solvane X3 Part1");
    c->setActive(false);
}

INSTANTIATE_TEST_SUITE_P(Loads, EngineSwitch,
                         testing::Values(SwitchCase{"Direct", false, false}, SwitchCase{"DirectWhileProcessing", false, true},
                                         SwitchCase{"Smooth", true, false}, SwitchCase{"SmoothWhileProcessing", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EngineSwitchStalled, LoadWaitsBrieflyAndTheNextBlocksFinishTheSwitch)
{
    if (!EngineBuilt())
        GTEST_SKIP() << "engine library not built";
    ControllerPtr c = MakeController();
    ScopedMessageThreadAccess access;
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, 64, 48000.};
    ASSERT_EQ(c->setupProcessing(setup), kResultOk);
    ASSERT_EQ(c->setActive(true), kResultOk);
    PlugInsManager* manager = c->GetPlugInsManager();
    manager->SetSmoothTransition(true);
    const int32_t fm = ProcessorDescriptors::GetInstance()->FindByInstanceName("fm").mProcessorId;
    StereoOutputBlock output(64);
    // The host processed once, then its audio thread stalled.
    ASSERT_EQ(c->process(output.data), kResultOk);

    const auto start = std::chrono::steady_clock::now();
    c->GetPluginPresetManager()->Load(MultiPreset(kFm, kOwn), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    EXPECT_EQ(c->mSwitchStates[0].mSwitchRequest.load(), 0) << "a request not taken in time is withdrawn";

    // The audio thread comes back; nothing of the load is swapped out again.
    for (int block = 0; block < 4; ++block)
        ASSERT_EQ(c->process(output.data), kResultOk);
    c->ReleaseSwitchedSlots();
    EXPECT_EQ(c->mSwitchStates[1].mCurrentInstrumentId, kFm);
    EXPECT_EQ(manager->GetActiveProcessorId(1), fm) << "the part keeps the engine its preset named";
    c->setActive(false);
}

TEST(EngineSwitchParts, EachPartTakesTheInstrumentOfItsEntry)
{
    if (!EngineBuilt())
        GTEST_SKIP() << "engine library not built";
    ControllerPtr c = MakeController();
    ScopedMessageThreadAccess access;
    PresetManager& presets = *c->GetPluginPresetManager();
    const std::string secondPart = c->GetSlot(2).mInstrumentName;

    // One entry only: the second part is left as it is and counts as holding nothing.
    J::PresetData single = MultiPreset(kFm, kOwn);
    single.mChildren.pop_back();
    presets.Load(single, 0);
    EXPECT_EQ(c->GetSlot(1).mInstrumentName, "Solvane FM");
    EXPECT_EQ(c->GetSlot(2).mInstrumentName, secondPart);
    EXPECT_EQ(c->mSwitchStates[2].mCurrentInstrumentId, 0);

    // Loaded on a part, the preset's entry for that part decides.
    presets.Load(MultiPreset(kOwn, kFm), 2);
    EXPECT_EQ(c->GetSlot(2).mInstrumentName, "Solvane FM");
    EXPECT_EQ(c->mSwitchStates[2].mCurrentInstrumentId, kFm);
    EXPECT_EQ(c->GetSlot(1).mInstrumentName, "Solvane FM") << "the other part is not touched";
}

TEST(EngineSwitchParts, APartsInstrumentHasTheVersionOfItsDescription)
{
    if (!EngineBuilt())
        GTEST_SKIP() << "engine library not built";
    ControllerPtr c = MakeController();
    ScopedMessageThreadAccess access;
    PresetManager& presets = *c->GetPluginPresetManager();
    PresetParamWrapper& wrapper = *presets.GetWrapper();
    EXPECT_EQ(wrapper.GetInstrumentVersion(kFm), "") << "no slot holds it yet";
    presets.Load(MultiPreset(kFm, kOwn), 0);
    const InstrumentParamDesc* table = c->GetParamDescProxy().FindTable(1);
    ASSERT_NE(table, nullptr);
    ASSERT_FALSE(table->GetInstrumentVersionGenerated().empty());
    EXPECT_EQ(wrapper.GetInstrumentVersion(kFm), table->GetInstrumentVersionGenerated());
    EXPECT_EQ(wrapper.GetInstrumentVersion(0), "");
}

} // namespace EngineSwitchTestsLocal
