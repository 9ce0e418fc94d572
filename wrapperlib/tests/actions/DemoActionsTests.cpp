// The demo instrument's actions files, built by the controller at
// initialization: each slot gets its actions and they act on the demo's
// own parameters.

#include "../Controller/ControllerFixture.h"

#include "actions/EngineCache.h"
#include "actions/PolyLimiter.h"
#include "Preset/PresetArchive.h"
#include "VST3/ControllerActions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <chrono>
#include <thread>
#include <typeinfo>

// The file's own names: its unity batch holds other test files.
namespace DemoActionsTestsLocal
{

using namespace Steinberg;
using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;

namespace
{

// Starts a full controller for each test and gives short ways to find parameters by slot and name,
// read their values, and save or restore the state as a host does. Slot 0 holds the instrument's
// main parameters and slots 1 and 2 its parts.
class DemoActions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        c = MakeController();
        // A fatal failure in SetUp keeps gtest from running the test body, so no test works on a
        // controller without parameters.
        ASSERT_GT(c->getParameterCount(), 0);
        // The message manager exists once a controller does.
        access = std::make_unique<ScopedMessageThreadAccess>();
    }
    uint32_t Id(uint32_t slot, const std::string& name)
    {
        uint32_t id = kInvalidParamId;
        // A wrong name fails the test but does not stop it, and the slot matters: the same name
        // can exist in both parts.
        EXPECT_TRUE(c->GetParamDescProxy().FindParamId(slot, name, id)) << name;
        return id;
    }
    // The id must belong to an existing parameter, as the result of the lookup is used without a
    // check.
    float Value(uint32_t id) { return c->FindParameterQuiet(id)->GetValue().GetFloat(); }
    std::vector<std::string> ActionNames(uint32_t slot)
    {
        std::vector<std::string> names;
        // Empty places in the list are valid, and typeid on a null pointer's target would throw
        // std::bad_typeid.
        for (const auto& action : c->GetSlot(slot).mParamActions)
            names.push_back(action ? typeid(*action).name() : "empty");
        return names;
    }
    std::string StateOf()
    {
        MemoryStream stream;
        EXPECT_EQ(c->getState(&stream), kResultOk);
        // Copied out because the stream and its buffer end with this function.
        return std::string(stream.getData(), static_cast<size_t>(stream.getSize()));
    }
    tresult SetState(const std::string& bytes)
    {
        MemoryStream stream;
        int32 written = 0;
        stream.write(const_cast<char*>(bytes.data()), static_cast<int32>(bytes.size()), &written);
        // Writing leaves the position at the end; without going back, setState would find nothing
        // left to read.
        stream.seek(0, IBStream::kIBSeekSet, nullptr);
        return c->setState(&stream);
    }

    // The live parameters as a preset the browser could load.
    Quarvin::JuceQuarvinLib::PresetData NamedLivePreset()
    {
        auto preset = c->GetPresetManager()->GetLivePresetData(0);
        preset.mId.mName = "Live";
        preset.mId.mPackName = "Tests";
        return preset;
    }

    ControllerPtr c;
    // Declared after the controller, so it is released first when the fixture is destroyed.
    std::unique_ptr<ScopedMessageThreadAccess> access;
};

TEST_F(DemoActions, EverySlotGetsTheActionsOfItsFileAndItsIncludes)
{
    // The number covers the slot's file together with its includes, so adding or removing an
    // action there means changing it here. A mismatch prints the type names of the actions found.
    EXPECT_EQ(c->GetSlot(0).mParamActions.size(), 7u) << ::testing::PrintToString(ActionNames(0));
    ASSERT_NE(c->GetActions().GetEngineCache(0), nullptr);
    EXPECT_EQ(c->GetActions().GetEngineCache(0)->GetMaxCount(), 0);
    // The checks of slot 0 above have already run; only those of the parts are left out without
    // the engine.
    if (!EngineBuilt())
        GTEST_SKIP() << "the parts need the demo engine";
    for (uint32_t part : {1u, 2u})
    {
        EXPECT_EQ(c->GetSlot(part).mParamActions.size(), 2u) << part;
        ASSERT_NE(c->GetActions().GetPolyLimiter(part), nullptr) << part;
    }
}

// The polyphony limiter names instruments by their display names in the
// catalogue, the plug-in's own and any other.
TEST_F(DemoActions, InstrumentsAreFoundInTheCatalogue)
{
    EXPECT_EQ(c->GetActions().GetInstrumentIndexFromDisplayName("Solvane X3"), 6);
    EXPECT_EQ(c->GetActions().GetInstrumentIndexFromDisplayName("Instrument 12"), 12);
    // An unknown name gives 0 rather than an error, so 0 cannot be told apart from a failed
    // search.
    EXPECT_EQ(c->GetActions().GetInstrumentIndexFromDisplayName("Nowhere"), 0);
}

// A solo silences the other part in the engine: the levels the user set stay,
// and are the same once both parts play again.
TEST_F(DemoActions, MixModeLeavesThePartLevels)
{
    const uint32_t mode = Id(0, "Mix Mode"), level1 = Id(0, "part1_level"), level2 = Id(0, "part2_level");
    ASSERT_EQ(c->setParamNormalized(level1, 0.6), kResultOk);
    ASSERT_EQ(c->setParamNormalized(level2, 0.4), kResultOk);
    // The two solos come first and 0.0, both parts playing, last, so the levels are checked during
    // each solo and after it ends.
    for (const double solo : {1.0, 0.5, 0.0})
    {
        SCOPED_TRACE(solo);
        ASSERT_EQ(c->setParamNormalized(mode, solo), kResultOk);
        EXPECT_FLOAT_EQ(Value(level1), 0.6f);
        EXPECT_FLOAT_EQ(Value(level2), 0.4f);
    }
}

TEST_F(DemoActions, BalancePresetsWriteLevelsAndAHandEditMovesToCustom)
{
    const uint32_t preset = Id(0, "Balance Preset"), level1 = Id(0, "part1_level"), level2 = Id(0, "part2_level");
    // 1/3 is the second item of the preset list, whose row sets the levels to 1 and 0.5. The last
    // item, at 1, is the custom one that the edit of level2 below selects.
    c->PerformEdit(kOriginInternal, preset, ParamValue(1.f / 3.f));
    EXPECT_FLOAT_EQ(Value(level1), 1.f);
    EXPECT_FLOAT_EQ(Value(level2), 0.5f);
    c->PerformEdit(kOriginInternal, level2, ParamValue(0.25f));
    EXPECT_FLOAT_EQ(Value(preset), 1.f);
    EXPECT_FLOAT_EQ(Value(level2), 0.25f);
}

TEST_F(DemoActions, KeepMasterHoldsTheVolumeThroughAPresetLoad)
{
    const uint32_t keep = Id(0, "Keep Master"), volume = Id(0, "master_volume");
    auto* presets = c->GetPresetManager();
    ASSERT_NE(presets, nullptr);
    ASSERT_EQ(c->setParamNormalized(volume, 0.8), kResultOk);
    // Taken while the volume is 0.8. The volume then drops to 0.3, so after each load the value
    // shows whether the preset or the lock won.
    const auto loud = NamedLivePreset();
    ASSERT_EQ(c->setParamNormalized(volume, 0.3), kResultOk);

    // Switching the lock on takes the current 0.3 as the value to hold, and the preset's 0.8 must
    // not get through.
    ASSERT_EQ(c->setParamNormalized(keep, 1.0), kResultOk);
    presets->Load(loud, 0);
    EXPECT_NEAR(c->getParamNormalized(volume), 0.3, 1e-6);

    ASSERT_EQ(c->setParamNormalized(keep, 0.0), kResultOk);
    presets->Load(loud, 0);
    EXPECT_NEAR(c->getParamNormalized(volume), 0.8, 1e-6);
    // The volume is now 0.8 from the unlocked load. Had the lock kept its earlier 0.3, the next
    // load would bring that back.
    ASSERT_EQ(c->setParamNormalized(keep, 1.0), kResultOk);
    presets->Load(loud, 0);
    EXPECT_NEAR(c->getParamNormalized(volume), 0.8, 1e-6) << "the lock took up the loaded value";
}

// A host's state comes back exactly, the switch included; the lock then
// holds what the state brought.
TEST_F(DemoActions, AHostStateIsRestoredWhateverTheKeepSwitchSays)
{
    const uint32_t keep = Id(0, "Keep Master"), volume = Id(0, "master_volume");
    ASSERT_EQ(c->setParamNormalized(volume, 0.8), kResultOk);
    ASSERT_EQ(c->setParamNormalized(keep, 1.0), kResultOk);
    // Holds a volume of 0.8 with the switch on. The preset taken below has 0.3, so state, preset
    // and lock can be told apart by the volume alone.
    const std::string saved = StateOf();
    ASSERT_EQ(c->setParamNormalized(volume, 0.3), kResultOk);
    const auto quiet = NamedLivePreset();

    // The switch is off when the state arrives, so the state has to bring back the switch as well
    // as the volume.
    ASSERT_EQ(c->setParamNormalized(keep, 0.0), kResultOk);
    ASSERT_EQ(SetState(saved), kResultOk);
    EXPECT_NEAR(c->getParamNormalized(volume), 0.8, 1e-6);
    EXPECT_EQ(c->getParamNormalized(keep), 1.0);

    // This time the switch is already on and the volume is 0.3 just before the state comes, so a
    // lock that wrote its value back would show 0.3.
    ASSERT_EQ(c->setParamNormalized(volume, 0.3), kResultOk);
    ASSERT_EQ(SetState(saved), kResultOk);
    EXPECT_NEAR(c->getParamNormalized(volume), 0.8, 1e-6) << "no lock writes back over a host's state";
    c->GetPresetManager()->Load(quiet, 0);
    EXPECT_NEAR(c->getParamNormalized(volume), 0.8, 1e-6) << "the lock holds the restored value";
}

TEST_F(DemoActions, ModulationMatrixFeedsTheEngineAmounts)
{
    const uint32_t row = Id(0, "MatrixRow1_Source"), column = Id(0, "MatrixColumn1_Destination");
    const uint32_t cell = Id(0, "MatrixCell1_Amount");
    c->PerformEdit(kOriginInternal, cell, ParamValue(1.f));           // +1
    // The value lies in the middle of a step, away from its edges: 2.5 of 4 falls in step 2. Step
    // 0 stands for none, so step 2 is destination 1, and likewise step 1 of the row is source 0.
    c->PerformEdit(kOriginInternal, column, ParamValue(2.5f / 4.f));  // Cutoff: destination 1
    c->PerformEdit(kOriginInternal, row, ParamValue(1.5f / 4.f));     // LFO: source 0
    // Sources run fastest, three to a destination, which gives index 3; the parameter names count
    // from 1, hence EngineMod4.
    EXPECT_FLOAT_EQ(Value(Id(0, "EngineMod4_Amount")), 1.f);          // 0 + 3 * 1
    c->PerformEdit(kOriginInternal, row, ParamValue(0.f));
    // With no source the amount returns to 0.5, the middle of a two-sided range where 1 means +1
    // and 0.5 means no modulation.
    EXPECT_FLOAT_EQ(Value(Id(0, "EngineMod4_Amount")), 0.5f);
}

TEST_F(DemoActions, KeyModeSplitsIntoLegatoAndMergesBack)
{
    const uint32_t mode = Id(0, "Key Mode"), legato = Id(0, "Legato");
    c->PerformEdit(kOriginInternal, mode, ParamValue(1.f));  // Mono Legato
    EXPECT_FLOAT_EQ(Value(legato), 1.f);
    // The link also works backwards: only the legato parameter is changed, and the mode has to
    // follow from it.
    c->PerformEdit(kOriginInternal, legato, ParamValue(0.f));
    EXPECT_FLOAT_EQ(Value(mode), 0.f);
}

TEST_F(DemoActions, ModRoutingLoadsItsAlgorithmFile)
{
    const uint32_t routing = Id(0, "Mod Routing"), data = Id(0, "Mod Routing Data");
    c->PerformEdit(kOriginInternal, routing, ParamValue(1.f));
    const ParamValue& bytes = c->FindParameterQuiet(data)->GetValue();
    // Fatal, because the bytes are indexed below. Bit n sits in byte n / 8 at place n % 8, lowest
    // first: bits 1 and 6 give 0x02 + 0x40 = 0x42, and bit 12 is bit 4 of the second byte, 0x10.
    ASSERT_EQ(bytes.GetSize(), 6u);
    // Cross: (0,2) bit 1, (1,1) bit 6, (2,1) bit 12.
    EXPECT_EQ(bytes.GetData()[0], 0x42);
    EXPECT_EQ(bytes.GetData()[1], 0x10);
}

TEST_F(DemoActions, PartsLinkExpressionToVolumeAndLimitTheirVoices)
{
    if (!EngineBuilt())
        GTEST_SKIP() << "the parts need the demo engine";
    const uint32_t expression = Id(0, "VST3_CtrlExpression");
    // One change in slot 0 has to reach the volume of both parts, so this link crosses slots.
    ASSERT_EQ(c->setParamNormalized(expression, 0.25), kResultOk);
    for (uint32_t part : {1u, 2u})
        EXPECT_FLOAT_EQ(Value(Id(part, "part_volume")), 0.25f) << part;

    const PolyLimiter* limiter = c->GetActions().GetPolyLimiter(1);
    ASSERT_NE(limiter, nullptr);
    const uint32_t voices = Id(1, "voices");
    EXPECT_TRUE(limiter->IsPolyParam(voices));
    // The limit is kept in the limiter and not written to the parameter: of steps 0 to 31 the
    // parameter stays at 15, while the limiter gives 7.
    EXPECT_FLOAT_EQ(Value(voices), 15.f / 31.f) << "the user's setting stays";
    EXPECT_FLOAT_EQ(limiter->GetLimitedValue(), 7.f / 31.f);
}

TEST_F(DemoActions, FilterTypeResetsTheResonanceOfItsPart)
{
    if (!EngineBuilt())
        GTEST_SKIP() << "the parts need the demo engine";
    c->PerformEdit(kOriginInternal, Id(1, "filter_type"), ParamValue(0.5f));
    EXPECT_FLOAT_EQ(Value(Id(1, "filter_resonance")), 0.5f);
    // Both parts have a parameter of this name; the one in part 2 must keep its own 0.2 when the
    // filter type of part 1 changes.
    EXPECT_FLOAT_EQ(Value(Id(2, "filter_resonance")), 0.2f);
}

} // namespace

namespace
{

// Records on which thread a parameter's listeners are told.
struct ThreadProbe : IParamListener
{
    void OnParamChanged(uint32_t, const ParamValue&, ParamChangeOrigin) override
    {
        // Stored before calls is raised: the test waits for calls to leave 0, and must then find
        // the thread result already in place.
        onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        ++calls;
    }
    std::atomic<bool> onMessageThread{false};
    std::atomic<int> calls{0};
};

TEST_F(DemoActions, ChangesFromAnotherThreadReachTheActionsOnTheMessageThread)
{
    const uint32_t preset = Id(0, "Balance Preset"), level2 = Id(0, "part2_level");
    ThreadProbe probe;
    c->FindParameterQuiet(level2)->AddListener(&probe);
    access.reset();  // let the message thread run
    // The join only ends the edit call itself; the actions run later on the message thread, so the
    // test still has to wait for the probe.
    std::thread([&] { c->PerformEdit(kOriginExternal, preset, ParamValue(1.f / 3.f)); }).join();
    // Bounds the wait, so a change that never arrives fails the test after three seconds instead
    // of hanging it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (probe.calls.load() == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Taken again before the parameter is read, so the message thread cannot change it meanwhile.
    access = std::make_unique<ScopedMessageThreadAccess>();
    ASSERT_GT(probe.calls.load(), 0) << "the balance never came";
    EXPECT_TRUE(probe.onMessageThread.load());
    EXPECT_FLOAT_EQ(Value(level2), 0.5f);
    c->FindParameterQuiet(level2)->RemoveListener(&probe);
}

} // namespace

namespace
{

// A link that is switched off adds a null entry instead of nothing, so the list still grows by
// one. Code that walks mParamActions must therefore test each entry, as ActionNames does.
TEST_F(DemoActions, DisabledLinkTakesAnEmptyPlaceInTheList)
{
    const size_t before = c->GetSlot(0).mParamActions.size();
    xml_tools::Document document;
    // A modifiable local string, because the parser writes into the text and its nodes point into
    // it; it must outlive the build below.
    std::string text = R"(<rootnode><param_linked tonehall="1"/></rootnode>)";
    document.parse<0>(text.data());
    Quarvin::JuceQuarvinLib::SShared shared;
    c->BuildActionsNode(0, document.first_node("rootnode"), &shared);
    ASSERT_EQ(c->GetSlot(0).mParamActions.size(), before + 1);
    EXPECT_EQ(c->GetSlot(0).mParamActions.back(), nullptr);
}

} // namespace

namespace
{

// A controller whose main actions file is chosen by the test.
struct ActionsFileController : TestController
{
    using BaseController::mActionsXML;
};

// An error in the actions file must not stop the plug-in from loading: initialize still succeeds
// and keeps the actions built up to the faulty include. The file holds one action before the
// include and one after it, so the count shows where building stopped.
TEST(ControllerActionsFile, SelfIncludingFileIsLoggedAndTheInstanceStillStarts)
{
    TestRoot();
    const auto file = std::filesystem::temp_directory_path() / ("self_actions_" + std::to_string(::getpid()) + ".xml");
    std::ofstream(file) << R"(<rootnode><param_reseter src="Mix Mode"><child name="Both"/><child name="Part 1 Solo"/>)"
                        << R"(<child name="Part 2 Solo"/></param_reseter><xmlfile_actions filename=")"
                        << file.string() << R"("/><param_splitter param="Key Mode"/></rootnode>)";
    // The plain pointer gives access to mActionsXML, while ControllerPtr holds the controller for
    // the rest of the test.
    auto* raw = new ActionsFileController();
    ControllerPtr c(raw);
    // Set between construction and initialize, because initialize is what builds the actions from
    // this file.
    raw->mActionsXML = file.string();
    EXPECT_EQ(c->initialize(nullptr), kResultOk);
    EXPECT_EQ(c->GetSlot(0).mParamActions.size(), 1u) << "what came before the include stays, nothing after it";
    std::filesystem::remove(file);
}

} // namespace

} // namespace DemoActionsTestsLocal
