/*
 * Plays the demo instrument from its XML contents, with the shell's own manager, data and mixer
 * classes in place of a ready-made rig. The contents are read first, the proxy then maps slots to
 * instruments, and the manager loads the factories and fills the part slots. Once parameters are
 * bound and values cached, the mixer is activated and renders a note whose pitch and level are
 * checked.
 */
#include "../ContentLoader/ContentLoaderFixture.h"
#include "EngineShellRig.h"
#include "Resources.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace EngineTest;

// Adds the parameter proxy to the contents-loading fixture. A test must create the proxy before it
// calls HostIdFor, which reads the slot's table through it.
class DemoInstrumentEngine : public ContentLoaderTests::ContentLoaderTest
{
protected:
    // Host parameter of a slot bound to an engine parameter name.
    uint32_t HostIdFor(uint32_t slot, const std::string& engineName)
    {
        const W::InstrumentParamDesc& table = mProxy->GetInstrumentParamDesc(slot);
        for (uint32_t i = 0; i < table.GetNbVstParams(); ++i)
            if (table.mVstParamDescriptors[i].mProcessorParamName == engineName) return W::MakeParamId(slot, i, false);
        // The failure is recorded but does not stop the test, which goes on with id 0.
        ADD_FAILURE() << "no host parameter for " << engineName;
        return 0;
    }
    std::unique_ptr<W::InstrumentParamDescProxy> mProxy;
};

// The shell reads the demo instrument's processor contents, finds the engine
// library through the resource folders, binds the parameters by name and
// plays a note at its pitch.
TEST_F(DemoInstrumentEngine, LoadsTheEngineFromTheContentsFileAndPlays)
{
    const std::filesystem::path resources = SOLVANE_RESOURCES_DIR;
    ASSERT_EQ(Read(resources / "Solvane X3.xml", 0), 1) << Log();
    ASSERT_EQ(Read(resources / "Solvane X3 Part1.xml", 1), 1) << Log();
    ASSERT_EQ(Read(resources / "Solvane X3 Part2.xml", 2), 1) << Log();
    mProxy = std::make_unique<W::InstrumentParamDescProxy>(3);
    // The second argument is the index the part's contents were read under above, so slot 1 gets
    // Part1 and slot 2 gets Part2.
    mProxy->SetInstrumentIndexForSlot(1, 1);
    mProxy->SetInstrumentIndexForSlot(2, 2);
    // Must come before the factories are loaded, since the library is looked up through these
    // folders.
    Quarvin::Resources::GetInstance()->AddNewResourcesPath(std::filesystem::path(EngineFile()).parent_path().string());

    FakeController controller;
    controller.mProxy = mProxy.get();
    {
        // This scope destroys the mixer, the process data and the manager, in that order, while
        // the controller and proxy they were set up with still exist.
        W::PlugInsManager manager;
        ASSERT_TRUE(manager.Init(&controller));
        ASSERT_EQ(manager.GetSlotCount(), 3u);
        ASSERT_TRUE(manager.LoadPlugInsFactories());
        ASSERT_NE(manager.GetActiveHandler(0), nullptr);
        // Slot 0 already has its handler from loading the factories, while the two parts are
        // placed by hand.
        ASSERT_TRUE(manager.PutProcessorInstanceInSlot(1, 1, 1));
        ASSERT_TRUE(manager.PutProcessorInstanceInSlot(2, 2, 1));
        W::ProcessDataManager processData;
        processData.SetUp(&controller);
        processData.SetPlugInsManager(&manager);
        W::PlugInsMixer mixer(manager, processData);
        mixer.SetSampleRate(48000.f);
        for (uint32_t s = 0; s < 3; ++s)
        {
            EXPECT_TRUE(manager.BindVst3AndEngineParameters(s, 0)) << "slot " << s << Log();
            processData.InitSlotValueCache(s);
        }
        mixer.SetActive(true);

        ParamChanges sine;
        for (uint32_t slot : {1u, 2u})
        {
            sine.Add(HostIdFor(slot, "osc1_wave"), {{0, 0.0}});
            sine.Add(HostIdFor(slot, "osc2_level"), {{0, 0.0}});
            sine.Add(HostIdFor(slot, "filter_cutoff"), {{0, 1.0}});
            sine.Add(HostIdFor(slot, "filter_env_amount"), {{0, 0.5}});
            sine.Add(HostIdFor(slot, "filter_keytrack"), {{0, 0.0}});
        }
        EventList on;
        on.NoteOn(0, 69, 1.f);
        HostBlock host;
        W::SSlotSwitchState sw;
        std::vector<float> sound;
        // 100 blocks of 256 give 25600 samples. The measurement below uses 9600 to 21600, that is
        // 0.2 s to 0.45 s.
        for (int b = 0; b < 100; ++b)
        {
            host.Set(256, b == 0 ? &sine : nullptr, b == 0 ? &on : nullptr);
            ASSERT_TRUE(mixer.Process(host.mData, sw));
            sound.insert(sound.end(), host.mLeft.begin(), host.mLeft.begin() + 256);
        }
        const double hz = MeasureFrequency(sound.data() + 9600, 12000, 48000.0);
        EXPECT_NEAR(1200.0 * std::log2(hz / 440.0), 0.0, 3.0) << "measured " << hz;
        EXPECT_GT(Rms(sound.data() + 9600, 12000), 0.01);
        mixer.SetActive(false);
    }
}
