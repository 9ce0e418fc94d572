// A multi preset whose part names the FM instrument puts the demo's second
// engine into that part: directly, or through the audio thread's switch when
// transitions are smooth and the host is processing.

#include "ControllerFixture.h"
#include "../Engine/EngineTestSupport.h"
#include "../Support/ErrorLogCapture.h"

#include "Preset/PresetData.h"
#include "Preset/PresetParamWrapper.h"
#include "Preset/PresetTables.h"
#include "QuarvinProcessor/PlugInsManager.h"
#include "QuarvinProcessor/ProcessDataManager.h"
#include "QuarvinProcessor/ProcessorDescriptors.h"
#include "VST3/PresetManager.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <public.sdk/source/common/memorystream.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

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

// The host's audio thread, when the case processes: a first block at once,
// then one every half millisecond until stopped.
struct HostAudioThread
{
    HostAudioThread(BaseController& controller, bool processing) : c(controller), running(processing)
    {
        if (processing)
            first = c.process(output.data);
        audio = std::thread([this] {
            while (running.load())
            {
                c.process(output.data);
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
        });
    }
    ~HostAudioThread() { Stop(); }
    HostAudioThread(const HostAudioThread&) = delete;
    HostAudioThread& operator=(const HostAudioThread&) = delete;
    void Stop()
    {
        running.store(false);
        if (audio.joinable())
            audio.join();
    }

    BaseController& c;
    std::atomic<bool> running;
    StereoOutputBlock output{64};
    tresult first = kResultOk;
    std::thread audio;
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

    HostAudioThread audio(*c, GetParam().processing);
    ASSERT_EQ(audio.first, kResultOk);

    PresetManager& presets = *c->GetPluginPresetManager();
    presets.Load(MultiPreset(kFm, kOwn), 0);
    // Finished switches are released by the listener's timer; a block or two carries them out.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    audio.Stop();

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

// A preset of the instrument itself after a multi preset put the organ into
// part 1: the part gets the instrument's own part back and plays the preset's
// part values.
TEST_P(EngineSwitch, AnOwnPresetAfterTheOrganGivesThePartItsOwnInstrumentBack)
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
    const int32_t ownPart = manager->GetActiveProcessorId(1);
    const std::string ownPartName = c->GetSlot(1).mInstrumentName;

    HostAudioThread audio(*c, GetParam().processing);
    ASSERT_EQ(audio.first, kResultOk);
    PresetManager& presets = *c->GetPluginPresetManager();
    presets.Load(MultiPreset(J::kOrganInstrumentId, kOwn), 0);
    const int32_t organInPart = static_cast<int32_t>(c->GetSlot(1).mInstrumentId);

    J::PresetData glassPad;
    glassPad.mId.mInstrumentId = kOwn;
    glassPad.mId.mName = "Glass Pad";
    glassPad.mId.mPackName = "Factory";
    glassPad.mValues["_Slot1_filter_cutoff"] = 0.25f;
    glassPad.mValues["_Slot2_filter_cutoff"] = 0.75f;
    presets.Load(glassPad, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    audio.Stop();
    c->ReleaseSwitchedSlots();

    EXPECT_EQ(organInPart, J::kOrganInstrumentId) << "the multi preset put the organ in";
    EXPECT_EQ(c->GetSlot(1).mInstrumentId, static_cast<uint32_t>(kOwn));
    EXPECT_EQ(c->GetSlot(1).mInstrumentName, ownPartName);
    EXPECT_EQ(manager->GetActiveProcessorId(1), ownPart);
    EXPECT_EQ(c->mSwitchStates[1].mCurrentInstrumentId, kOwn) << "the next switch knows the part";
    for (const auto& [part, value] : {std::pair<uint32_t, float>{1, 0.25f}, {2, 0.75f}})
    {
        uint32_t cutoff = kInvalidParamId;
        ASSERT_TRUE(c->GetParamDescProxy().FindParamId(part, "filter_cutoff", cutoff)) << part;
        EXPECT_FLOAT_EQ(c->GetParamValue(cutoff), value) << "part " << part << " plays the preset's value";
    }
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

    // One entry only: the second part is left as it is, with the instrument it holds.
    J::PresetData single = MultiPreset(kFm, kOwn);
    single.mChildren.pop_back();
    ASSERT_NE(c->GetSlot(2).mInstrumentId, 0);
    {
        ErrorLogCapture log({"preset"}, "info");
        presets.Load(single, 0);
        EXPECT_TRUE(log.Logged("Cannot get instrument on slot 2 - only 1 slots availables")) << log.Text();
    }
    EXPECT_EQ(c->GetSlot(1).mInstrumentName, "Solvane FM");
    EXPECT_EQ(c->GetSlot(2).mInstrumentName, secondPart);
    EXPECT_NE(c->GetPlugInsManager()->GetActiveHandler(2), nullptr) << "the part plays on";
    EXPECT_EQ(c->mSwitchStates[1].mCurrentInstrumentId, kFm);
    EXPECT_EQ(c->mSwitchStates[2].mCurrentInstrumentId, static_cast<int32_t>(c->GetSlot(2).mInstrumentId));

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

// The host's MIDI input: the notes played since the last block.
struct HostNotes : Vst::IEventList
{
    void Play(int16 pitch, bool on)
    {
        Vst::Event e{};
        e.type = on ? Vst::Event::kNoteOnEvent : Vst::Event::kNoteOffEvent;
        if (on)
        {
            e.noteOn.pitch = pitch;
            e.noteOn.velocity = 0.8f;
            e.noteOn.noteId = -1;
        }
        else
        {
            e.noteOff.pitch = pitch;
            e.noteOff.noteId = -1;
        }
        events.push_back(e);
    }
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
    int32 PLUGIN_API getEventCount() override { return static_cast<int32>(events.size()); }
    tresult PLUGIN_API getEvent(int32 index, Vst::Event& e) override
    {
        if (index < 0 || static_cast<size_t>(index) >= events.size())
            return kResultFalse;
        e = events[static_cast<size_t>(index)];
        return kResultOk;
    }
    tresult PLUGIN_API addEvent(Vst::Event&) override { return kResultFalse; }
    std::vector<Vst::Event> events;
};

// The demo changes its engines smoothly: the engines going out play on
// through a preset change while the host keeps processing, fed by its MIDI
// input.
class EngineSwitchDemo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!EngineBuilt())
            GTEST_SKIP() << "engine library not built";
        c = MakeController();
        ASSERT_TRUE(c->GetPlugInsManager()->GetSmoothTransition()) << "the demo's engine cache asks for it";
        Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, 64, 48000.};
        ASSERT_EQ(c->setupProcessing(setup), kResultOk);
        ASSERT_EQ(c->setActive(true), kResultOk);
        ASSERT_EQ(c->setProcessing(true), kResultOk);
        output.data.inputEvents = &notes;
    }
    void TearDown() override
    {
        if (c == nullptr)
            return;
        c->setProcessing(false);
        c->setActive(false);
    }
    // The energy of n blocks, the notes played given to the first.
    double Play(int blocks)
    {
        double energy = 0.;
        for (int b = 0; b < blocks; ++b)
        {
            EXPECT_EQ(c->process(output.data), kResultOk);
            notes.events.clear();
            for (float v : output.left)
                energy += double(v) * v;
        }
        return energy;
    }
    // The host's audio thread carries on while the preset loads.
    void LoadWhileProcessing(const J::PresetData& preset)
    {
        std::atomic<bool> running{true};
        std::thread audio([&] {
            while (running.load())
            {
                c->process(output.data);
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
        });
        c->GetPluginPresetManager()->Load(preset, 0);
        running.store(false);
        audio.join();
    }
    // Blocks until the switch has ended (at most 4 s of audio).
    void PlayUntilReleased()
    {
        for (int block = 0; block < 3000 && c->mSwitchStates[0].mSwitchRequest.load() != 3; ++block)
            Play(1);
        EXPECT_EQ(c->mSwitchStates[0].mSwitchRequest.load(), 3) << "the engines going out are released";
        for (uint32_t slot = 0; slot < kNbProcessorSlots; ++slot)
            EXPECT_EQ(c->GetSlotSwitchState().mSwitchState[slot], 0) << slot;
    }
    int32_t Ramp(uint32_t slot) const { return c->GetSlotSwitchState().mRamp[slot]; }

    ScopedMessageThreadAccess access;
    ControllerPtr c;
    HostNotes notes;
    StereoOutputBlock output{64};
};

// Three instruments before and after: a held note rings on in the engines
// going out; the next note played is held back from them and starts their
// short fade while the new engines play it.
TEST_F(EngineSwitchDemo, AHeldNoteRingsOnUntilTheNextNoteStartsTheShortFade)
{
    notes.Play(60, true);
    ASSERT_GT(Play(20), 1e-4) << "the note sounds";
    LoadWhileProcessing(MultiPreset(kOwn, kOwn));
    ASSERT_EQ(c->mSwitchStates[0].mSwitchRequest.load(), 2) << "switched by the audio thread";
    EXPECT_EQ(c->GetSlotSwitchState().mMode, 1);
    EXPECT_GT(Play(20), 1e-4) << "the held note rings on in the engines going out";
    EXPECT_EQ(Ramp(0), 0) << "no fade while nothing new is played";

    notes.Play(64, true);
    Play(1);
    EXPECT_EQ(Ramp(0), 1) << "the next note starts the short fade of the engines going out";
    PlayUntilReleased();
    EXPECT_GT(Play(20), 1e-4) << "the new engines play the new note";
    notes.Play(60, false);
    notes.Play(64, false);
    Play(1);
}

// A part left empty before and after: the engines going out play alone until
// the next note brings the new ones in; then they take every event at once,
// and their long fade starts when the last note is let go.
TEST_F(EngineSwitchDemo, WithAPartLeftEmptyTheReleaseOfTheLastNoteStartsTheLongFade)
{
    // A part that names no instrument (a part the preset does not list keeps
    // its engine).
    J::PresetData onePart = MultiPreset(kOwn, 0);
    // Before the first block: loaded at once, without a switch.
    c->GetPluginPresetManager()->Load(onePart, 0);
    ASSERT_EQ(c->mSwitchStates[2].mCurrentInstrumentId, 0);
    ASSERT_EQ(c->GetPlugInsManager()->GetActiveHandler(2), nullptr) << "the part is empty";

    notes.Play(60, true);
    ASSERT_GT(Play(20), 1e-4) << "the note sounds";
    LoadWhileProcessing(onePart);
    ASSERT_EQ(c->mSwitchStates[0].mSwitchRequest.load(), 2) << "switched by the audio thread";
    EXPECT_EQ(c->GetSlotSwitchState().mMode, 2);
    EXPECT_GT(Play(20), 1e-4) << "the held note rings on in the engines going out";
    EXPECT_EQ(c->GetSlotSwitchState().mSwitchState[0], 1) << "the engines going out alone";

    // The next note brings the new engines in beside them.
    notes.Play(64, true);
    Play(1);
    EXPECT_EQ(c->GetSlotSwitchState().mSwitchState[0], 2) << "both play";
    EXPECT_EQ(Ramp(0), 0) << "no fade while a note is held";
    notes.Play(60, false);
    notes.Play(64, false);
    Play(2);
    EXPECT_EQ(Ramp(0), 2) << "the release of the last note starts the long fade";
    PlayUntilReleased();
}

struct AllOffCase
{
    const char* name;
    int16 controller;
    // All sounds off: no release.
    bool cuts;
    // A note after the load brings the new engines in first.
    bool noteFirst;
};

class EngineSwitchDemoAllOff : public EngineSwitchDemo, public ::testing::WithParamInterface<AllOffCase>
{
};

// A part left empty: the engines going out hold the first note and take no
// parameter change, alone or, once the next note brought the new ones in,
// beside them. An all-off ends the notes of all, and with none held the long
// fade starts.
TEST_P(EngineSwitchDemoAllOff, EndsTheNotesOfTheEnginesGoingOutAndTheNewOnes)
{
    const J::PresetData onePart = MultiPreset(kOwn, 0);
    c->GetPluginPresetManager()->Load(onePart, 0);
    notes.Play(60, true);
    ASSERT_GT(Play(20), 1e-4) << "the note sounds";
    LoadWhileProcessing(onePart);
    ASSERT_EQ(c->GetSlotSwitchState().mMode, 2);
    if (GetParam().noteFirst)
        notes.Play(64, true);
    ASSERT_GT(Play(20), 1e-4);
    ASSERT_EQ(c->GetSlotSwitchState().mSwitchState[0], GetParam().noteFirst ? 2 : 1);

    Vst::ParamID id = 0;
    ASSERT_EQ(c->getMidiControllerAssignment(0, 0, GetParam().controller, id), kResultOk);
    // One controller change at the block's start, as a host turns it into a parameter change.
    EngineTest::ParamChanges allOff;
    allOff.Add(id, {{0, 0.}});
    output.data.inputParameterChanges = &allOff;
    Play(1);
    output.data.inputParameterChanges = nullptr;
    // The main engine hears the parts a block late.
    Play(1);
    if (GetParam().cuts)
    {
        EXPECT_LT(Play(1), 1e-9) << "both notes are cut at once";
    }
    EXPECT_EQ(Ramp(0), 2) << "no note is held: the long fade starts";
    int32_t held = -1;
    c->GetProcessDataManager()->GetHeldNotes(0, held);
    EXPECT_EQ(held, 0);
    // Half a second: the releases have ended, the fade has not.
    double last = 0.;
    for (int block = 0; block < 400; ++block)
        last = Play(1);
    EXPECT_LT(last, 1e-9) << "a note rings on";
    EXPECT_EQ(Ramp(0), 2);
    PlayUntilReleased();
}

INSTANTIATE_TEST_SUITE_P(Controllers, EngineSwitchDemoAllOff,
                         testing::Values(AllOffCase{"AllSoundsOffWhileBothPlay", 120, true, true},
                                         AllOffCase{"AllNotesOffWhileBothPlay", 123, false, true},
                                         AllOffCase{"AllSoundsOffWhileWaiting", 120, true, false},
                                         AllOffCase{"AllNotesOffWhileWaiting", 123, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A preset that lists no parts switches every engine too: each slot plays on
// with a new engine of the instrument it holds.
TEST_F(EngineSwitchDemo, APresetListingNoPartsGivesEverySlotANewEngineOfItsInstrument)
{
    J::PresetData single = MultiPreset(kOwn, kOwn);
    single.mChildren.clear();
    notes.Play(60, true);
    ASSERT_GT(Play(20), 1e-4) << "the note sounds";
    LoadWhileProcessing(single);
    ASSERT_EQ(c->mSwitchStates[0].mSwitchRequest.load(), 2) << "switched by the audio thread";
    PlugInsManager& engines = *c->GetPlugInsManager();
    for (uint32_t slot = 0; slot < engines.GetSlotCount(); ++slot)
        EXPECT_TRUE(engines.IsSlotReady(slot)) << slot;
    notes.Play(60, false);
    notes.Play(64, true);
    Play(1);
    notes.Play(64, false);
    Play(1);
    PlayUntilReleased();
    notes.Play(67, true);
    EXPECT_GT(Play(20), 1e-4) << "the new engines alone play a new note";
    notes.Play(67, false);
    Play(1);

    // The next change knows that the parts were not empty.
    for (uint32_t part = 1; part <= 2; ++part)
    {
        ASSERT_NE(c->GetSlot(part).mInstrumentId, 0) << part;
        EXPECT_EQ(c->mSwitchStates[part].mCurrentInstrumentId, c->GetSlot(part).mInstrumentId) << part;
    }
    notes.Play(72, true);
    ASSERT_GT(Play(20), 1e-4);
    LoadWhileProcessing(MultiPreset(kOwn, kOwn));
    EXPECT_EQ(c->GetSlotSwitchState().mMode, 1) << "three engines before and after";
    EXPECT_GT(Play(20), 1e-4) << "the held note rings on";
    notes.Play(72, false);
    Play(1);
}

// A preset loaded before the first block, without a switch, leaves the parts
// it does not fill with their engines: the next switch counts them, three
// engines going out, and changes all at once.
TEST_F(EngineSwitchDemo, PartsALoadBeforeTheFirstBlockLeavesAreCountedByTheNextSwitch)
{
    J::PresetData single = MultiPreset(kOwn, kOwn);
    single.mChildren.clear();
    c->GetPluginPresetManager()->Load(single, 0);
    for (uint32_t part = 1; part <= 2; ++part)
    {
        ASSERT_NE(c->GetSlot(part).mInstrumentId, 0) << part;
        ASSERT_NE(c->GetPlugInsManager()->GetActiveHandler(part), nullptr) << part;
        EXPECT_EQ(c->mSwitchStates[part].mCurrentInstrumentId, c->GetSlot(part).mInstrumentId) << part;
    }

    notes.Play(60, true);
    ASSERT_GT(Play(20), 1e-4) << "the note sounds";
    LoadWhileProcessing(MultiPreset(kOwn, 0));
    ASSERT_EQ(c->mSwitchStates[0].mSwitchRequest.load(), 2) << "switched by the audio thread";
    EXPECT_EQ(c->GetSlotSwitchState().mMode, 1) << "three engines before";
    EXPECT_GT(Play(20), 1e-4) << "the held note rings on";
    notes.Play(60, false);
    Play(1);
}

// A host state applied while the host processes: the audio thread only plays
// silence meanwhile and could carry no switch out, so none is asked for and
// the state is loaded at once.
TEST_F(EngineSwitchDemo, AHostStateAppliedWhileProcessingAsksForNoSwitch)
{
    Play(1);
    Steinberg::MemoryStream state;
    ASSERT_EQ(c->getState(&state), kResultOk);
    state.seek(0, IBStream::kIBSeekSet, nullptr);
    for (SlotSwitchState& slot : c->mSwitchStates)
        slot.mRequestedInstrumentId = -1;
    ASSERT_EQ(c->setState(&state), kResultOk);
    for (uint32_t slot = 0; slot < kNbProcessorSlots; ++slot)
        EXPECT_EQ(c->mSwitchStates[slot].mRequestedInstrumentId, -1) << slot;
    EXPECT_GT(c->GetSlot(1).mInstrumentId, 0) << "the state's parts are loaded";
}

} // namespace EngineSwitchTestsLocal
