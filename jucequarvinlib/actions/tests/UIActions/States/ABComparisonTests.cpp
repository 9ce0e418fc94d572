#include "XmlActionTestSupport.h"

#include "UIActions/States/ABComparison.h"

#include <gtest/gtest.h>

using namespace Quarvin::JuceQuarvinLib;
using namespace XmlActionTests;

namespace
{

// An undo history that keeps the lambda steps and the recording switch.
class LambdaUndo : public RecordingUndo
{
public:
    // Neither function is run here; both are kept for the test to call. The name also goes into
    // the log that SetEnabled writes to, so the order of adding a step and pausing the recording
    // can be checked.
    void AddLambdaChange(std::function<bool()> redo, std::function<bool()> undo, const std::string& name) override
    {
        steps.push_back({std::move(redo), std::move(undo), name});
        log.push_back("step " + name);
    }
    bool IsEnabled() const override { return enabled; }
    void SetEnabled(bool on) override
    {
        enabled = on;
        log.push_back(on ? "recording on" : "recording off");
    }
    struct Step
    {
        std::function<bool()> redo, undo;
        std::string name;
    };
    std::vector<Step> steps;
    bool enabled = true;
};

// Hands the builder an undo system that the tests can also inspect directly.
class UndoPresets : public Quarvin::JuceQuarvinLib::IPresetManager
{
public:
    Quarvin::JuceQuarvinLib::IUndoSystem* GetUndoSystem() override { return &undo; }
    LambdaUndo undo;
};

constexpr uint32_t kView = 100;
constexpr uint32_t kData = 2;
// The top bit marks an internal id. The internal range starts at 0x80000000, so this last id
// yields two internal parameters.
constexpr uint32_t kInternal = 0x80000001u;

// Plug-in parameters 0..4 (2 holds data), internal 0x80000000..0x80000001,
// the view parameter 100.
class AB : public ::testing::Test
{
protected:
    // Sets up the parameters and builds the action, returning false if the build is refused. A
    // lastInternal without the top bit leaves out the internal range, and extra adds further role
    // entries to the XML.
    bool Build(uint32_t lastInternal = kInternal, const std::string& extra = {})
    {
        for (uint32_t id = 0; id <= 4; ++id)
        {
            // The ids 0 to 4 get 0.1 to 0.5, all different from each other and from the default of
            // 0.9, so a value taken from the wrong parameter or from the default shows up.
            builder.params[id].value = 0.1f * static_cast<float>(id + 1);
            builder.params[id].defaultValue = 0.9f;
        }
        builder.params[kData].isData = true;
        builder.params[kData].data = {1, 2, 3};
        builder.params[kInternal].value = 0.25f;
        const std::string params = "<params><multiple_params param=\"4\" title=\"LastVSTParam\"/>"
                                   "<multiple_params param=\"" + std::to_string(lastInternal) +
                                   "\" title=\"LastInternalParam\"/>" + extra +
                                   "<multiple_params param=\"100\" title=\"ABView\"/></params>";
        const bool built = builder.BuildText(Interface("", "<abcomparison title=\"ab\">" + params + "</abcomparison>"));
        // The selection's temporary controllers leave no view behind.
        for (auto& [id, param] : builder.params)
            param.views.erase(std::remove(param.views.begin(), param.views.end(), nullptr), param.views.end());
        return built;
    }
    // Throws because a fatal GoogleTest assertion cannot be used in a function that returns a
    // value. The exception still fails the test that called it.
    ABComparison& Ab()
    {
        auto* ab = Action<ABComparison>(builder, "ab");
        if (!ab)
            throw std::runtime_error("no A/B");
        return *ab;
    }
    // Drops the writes made during setup, so that a later log comparison sees only the action
    // under test.
    void ClearLogs()
    {
        for (auto& [id, param] : builder.params)
            param.log.clear();
    }

    // Declared before the builder, which holds pointers to it and to the root, so both are still
    // alive when the builder is destroyed.
    UndoPresets presets;
    Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent root{"View Component"};
    Builder builder{&root, &presets};
};

TEST_F(AB, ComparesPluginAndInternalParametersButNotTheView)
{
    ASSERT_TRUE(Build()) << builder.GetLastError();
    // Ids 0, 1, 3 and 4 hold plain values and two more are internal. Id 2 is counted as data
    // instead, and the view parameter 100 is left out.
    EXPECT_EQ(Ab().GetComparedValueCount(), 4u + 2u);
    EXPECT_EQ(Ab().GetComparedDataCount(), 1u);
}

TEST_F(AB, FirstVstParamStartsTheComparedRange)
{
    ASSERT_TRUE(Build(3, "<multiple_params param=\"3\" title=\"FirstVSTParam\"/>")) << builder.GetLastError();
    EXPECT_EQ(Ab().GetComparedValueCount(), 2u);  // 3 and 4
}

TEST_F(AB, InternalIdWithoutTheTopBitComparesNoInternalParameter)
{
    ASSERT_TRUE(Build(3)) << builder.GetLastError();
    EXPECT_EQ(Ab().GetComparedValueCount(), 4u);
}

TEST_F(AB, SwitchRightAfterTheBuildWritesOnlyTheDataBack)
{
    ASSERT_TRUE(Build()) << builder.GetLastError();
    EXPECT_TRUE(presets.undo.steps.empty()) << "opening the editor is no undo step";
    ClearLogs();
    CallSlot(Ab(), "SwitchStates");
    // Both versions are still equal, so no plain value may be written. The data parameter is
    // written back even though its bytes are the same.
    for (uint32_t id : {0u, 1u, 3u, 4u, kInternal})
        EXPECT_TRUE(builder.params[id].log.empty()) << id;
    EXPECT_EQ(builder.params[kData].log, (std::vector<std::string>{"begin", "data 3", "end"}));
    EXPECT_EQ(builder.params[kData].data, (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(AB, SwitchingTwiceBringsBothVersionsBack)
{
    ASSERT_TRUE(Build()) << builder.GetLastError();
    builder.Change(1, 0.7f);
    builder.Change(kInternal, 0.6f);
    // The bytes are put in place before Change runs, so they are already the new ones when the
    // change is announced.
    builder.params[kData].data = {9, 9, 9, 9};
    builder.Change(kData, 0.0f);
    // Brings back the build-time version: parameter 1 returns from 0.7 to 0.2, while parameter 3
    // was never changed and keeps 0.4.
    CallSlot(Ab(), "SwitchStates");
    EXPECT_FLOAT_EQ(builder.params[1].value, 0.2f);
    EXPECT_FLOAT_EQ(builder.params[kInternal].value, 0.25f);
    EXPECT_FLOAT_EQ(builder.params[3].value, 0.4f);
    // The old bytes, as long as the live value is.
    EXPECT_EQ(builder.params[kData].data, (std::vector<uint8_t>{1, 2, 3, 0}));
    CallSlot(Ab(), "SwitchStates");
    EXPECT_FLOAT_EQ(builder.params[1].value, 0.7f);
    EXPECT_FLOAT_EQ(builder.params[kInternal].value, 0.6f);
    EXPECT_EQ(builder.params[kData].data, (std::vector<uint8_t>{9, 9, 9, 9}));
}

TEST_F(AB, DataLongerThanFiveKilobytesSurvivesTheSwitch)
{
    ASSERT_TRUE(Build()) << builder.GetLastError();
    std::vector<uint8_t> big(9000);
    // The bytes vary with their position, so a copy that is cut short or filled with zeros cannot
    // compare equal.
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<uint8_t>(i * 7);
    builder.params[kData].data = big;
    builder.Change(kData, 0.0f);
    // Stores the large block in the other version. The live bytes are then zeroed at the same
    // length, so only the stored copy can bring the pattern back.
    CallSlot(Ab(), "DuplicateState");
    builder.params[kData].data.assign(9000, 0);
    builder.Change(kData, 0.0f);
    CallSlot(Ab(), "SwitchStates");
    EXPECT_EQ(builder.params[kData].data, big);
}

TEST_F(AB, SwitchIsOneUndoStepWithRecordingPausedAndItsUndoFlipsTheView)
{
    ASSERT_TRUE(Build()) << builder.GetLastError();
    builder.Change(0, 0.8f);
    // Cleared after the parameter change, so that only entries caused by the switch are compared.
    presets.undo.log.clear();
    SignalLog signals;
    signals.Int(Ab(), "StartSwitchingStates");
    ClearLogs();
    CallSlot(Ab(), "SwitchStates");
    // The step is added while recording is still on, and the parameter writes happen during the
    // pause. Otherwise they could end up in the history as steps of their own.
    EXPECT_EQ(presets.undo.log, (std::vector<std::string>{"step Switch A / B", "recording off", "recording on"}));
    EXPECT_EQ(signals.lines, (std::vector<std::string>{"StartSwitchingStates(1)", "StartSwitchingStates(0)"}));
    EXPECT_EQ(builder.params[0].log, (std::vector<std::string>{"begin", "set 0.100000", "end"}));
    ASSERT_EQ(presets.undo.steps.size(), 1u);
    // The view reads 0 after the switch, 1 after its undo and 0 again after the redo, so it keeps
    // showing the version that is live.
    EXPECT_FLOAT_EQ(builder.params[kView].value, 0.0f);
    EXPECT_TRUE(presets.undo.steps[0].undo());
    EXPECT_FLOAT_EQ(builder.params[0].value, 0.8f);
    EXPECT_FLOAT_EQ(builder.params[kView].value, 1.0f);
    EXPECT_TRUE(presets.undo.steps[0].redo());
    EXPECT_FLOAT_EQ(builder.params[0].value, 0.1f);
    EXPECT_FLOAT_EQ(builder.params[kView].value, 0.0f);
}

TEST_F(AB, UndoingADuplicateRestoresTheOtherVersion)
{
    ASSERT_TRUE(Build()) << builder.GetLastError();
    builder.Change(4, 0.05f);
    CallSlot(Ab(), "DuplicateState");
    ASSERT_EQ(presets.undo.steps.size(), 1u);
    EXPECT_EQ(presets.undo.steps[0].name, "Duplicate A / B");
    CallSlot(Ab(), "SwitchStates");
    EXPECT_FLOAT_EQ(builder.params[4].value, 0.05f) << "A and B are the same after a duplicate";
    // The duplicate is undone after a switch has taken place. It must restore the stored version,
    // 0.5, which only the next switch makes visible.
    EXPECT_TRUE(presets.undo.steps[0].undo());
    CallSlot(Ab(), "SwitchStates");
    EXPECT_FLOAT_EQ(builder.params[4].value, 0.5f) << "the build-time version is back";
}

// The history outlives every interface built on it: undoing and redoing the
// steps of an A/B that is gone changes nothing and reaches nothing freed.
TEST(ABSteps, StepsOfAGoneInterfaceChangeNothing)
{
    // Lives outside the inner block, so the recorded steps remain after the builder and the action
    // are destroyed.
    UndoPresets presets;
    {
        Quarvin::JuceQuarvinLib::DeclarativeUI::SmartComponent root{"View Component"};
        Builder builder{&root, &presets};
        for (uint32_t id = 0; id <= 4; ++id)
            builder.params[id].value = 0.1f * static_cast<float>(id + 1);
        builder.params[kInternal].value = 0.25f;
        ASSERT_TRUE(builder.BuildText(Interface(
            "", "<abcomparison title=\"ab\"><params><multiple_params param=\"4\" title=\"LastVSTParam\"/>"
                "<multiple_params param=\"2147483649\" title=\"LastInternalParam\"/>"
                "<multiple_params param=\"100\" title=\"ABView\"/></params></abcomparison>")))
            << builder.GetLastError();
        auto* ab = Action<ABComparison>(builder, "ab");
        ASSERT_NE(ab, nullptr);
        CallSlot(*ab, "SwitchStates");
        CallSlot(*ab, "DuplicateState");
    }
    ASSERT_EQ(presets.undo.steps.size(), 2u);
    // Undo runs from the newest step to the oldest and redo the other way round, as a real history
    // would. Each step must report success although there is nothing left to change.
    for (auto step = presets.undo.steps.rbegin(); step != presets.undo.steps.rend(); ++step)
        EXPECT_TRUE(step->undo()) << step->name;
    for (auto& step : presets.undo.steps)
        EXPECT_TRUE(step.redo()) << step.name;
}

TEST_F(AB, MissingRoleIsRefused)
{
    // Indexing the map is enough to create the parameter, so LastVSTParam names an existing id and
    // the refusal comes from the absent LastInternalParam.
    builder.params[4];
    EXPECT_FALSE(builder.BuildText(Interface(
        "", "<abcomparison title=\"ab\"><params><multiple_params param=\"4\" title=\"LastVSTParam\"/>"
            "<multiple_params param=\"100\" title=\"ABView\"/></params></abcomparison>")));
    EXPECT_NE(builder.GetLastError().find(
                  "[AB Comparison] last VST, last Internal, AB View, and preset loading params must be defined."),
              std::string::npos)
        << builder.GetLastError();
}

// The optional third and fourth arguments set where each range starts. Starting at 10 and
// 0x80000002 gives 10 to 12 and a single internal id; without them the ranges start at 0 and
// 0x80000000. A last internal id of 7 lacks the top bit and adds nothing.
TEST(ABCandidates, PluginIdsThenTheInternalRange)
{
    EXPECT_EQ(ABComparison::Candidates(2, 0x80000001u), (std::vector<uint32_t>{0, 1, 2, 0x80000000u, 0x80000001u}));
    EXPECT_EQ(ABComparison::Candidates(1, 7), (std::vector<uint32_t>{0, 1}));
    // A part's own range.
    EXPECT_EQ(ABComparison::Candidates(12, 0x80000002u, 10, 0x80000002u),
              (std::vector<uint32_t>{10, 11, 12, 0x80000002u}));
}

}  // namespace
