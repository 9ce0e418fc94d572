// The demo instrument's actions, driven through the built bundle as a host
// drives it: host parameter changes, process calls, state.

#include "TestHost.h"

#include <pluginterfaces/base/ustring.h>

#include "QuarvinProcessor/ContentLoader.h"
#include "QuarvinProcessor/ProcessorDescriptors.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

using namespace TestHost;

namespace
{

template <typename Predicate>
bool WaitFor(Predicate predicate)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!predicate())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A part's host parameter id (slot * 1000000 + index), read from the part
// description as the plug-in reads it.
ParamID PartParamId(uint32_t part, const std::string& name)
{
    namespace W = Quarvin::WrapperLib;
    W::ProcessorDescriptors::DestroyInstance();
    W::InstrumentParamDescArray::DestroyInstance();
    const std::string folder = std::string(SOLVANE_RESOURCES_DIR) + "/";
    // The part names its processor among those of the main description.
    if (W::ContentLoader(0, {}).ReadFile(folder + "Solvane X3.xml") != 1 ||
        W::ContentLoader(part, {}).ReadFile(folder + "Solvane X3 Part" + std::to_string(part) + ".xml") != 1)
        return kNoParamId;
    const auto index = (*W::InstrumentParamDescArray::GetInstance())[part].GetParamIndex(name);
    if (!index || W::IsInternalParamId(*index))
        return kNoParamId;
    return W::MakeParamId(part, *index, false);
}

// A host edit: the controller hears it, the processor gets it with the next block.
void HostEdit(Instance& instance, ParamID id, double value)
{
    ASSERT_EQ(instance.Controller()->setParamNormalized(id, value), kResultOk);
    ParamChanges changes;
    changes.Set(id, value);
    instance.Process(64, nullptr, &changes);
}

// A solo silences the other part in the engine: the levels the host set stay
// through every mode, and no edit of them reaches the host.
TEST(Actions, MixModeLeavesThePartLevels)
{
    Instance instance;
    ASSERT_TRUE(instance.Ok());
    const ParamID mode = instance.FindParam("Mix Mode");
    const ParamID level1 = instance.FindParam("Part 1 Level");
    const ParamID level2 = instance.FindParam("Part 2 Level");
    ASSERT_NE(mode, kNoParamId);
    ASSERT_NE(level1, kNoParamId);
    ASSERT_NE(level2, kNoParamId);
    IEditController* controller = instance.Controller();
    HostEdit(instance, level1, 0.6);
    HostEdit(instance, level2, 0.4);
    ASSERT_TRUE(WaitFor([&] { return std::abs(controller->getParamNormalized(level2) - 0.4) < 1e-6; }));
    const double set1 = controller->getParamNormalized(level1);
    const double set2 = controller->getParamNormalized(level2);
    EXPECT_NEAR(set1, 0.6, 1e-6);

    for (const double solo : {1.0, 0.5, 0.0}) // Part 2 Solo, Part 1 Solo, Both
    {
        SCOPED_TRACE(solo);
        HostEdit(instance, mode, solo);
        EXPECT_TRUE(WaitFor([&] { return std::abs(controller->getParamNormalized(mode) - solo) < 1e-6; }));
        EXPECT_EQ(controller->getParamNormalized(level1), set1);
        EXPECT_EQ(controller->getParamNormalized(level2), set2);
    }
}

TEST(Actions, PartVolumeFollowsTheExpressionPedal)
{
    const ParamID volume = PartParamId(1, "part_volume");
    ASSERT_NE(volume, kNoParamId);
    Instance instance;
    ASSERT_TRUE(instance.Ok());
    const ParamID expression = instance.FindParam("Expression");
    ASSERT_NE(expression, kNoParamId);
    IEditController* controller = instance.Controller();
    EXPECT_NEAR(controller->getParamNormalized(volume), 60.0 / 72.0, 1e-6); // 0 dB

    HostEdit(instance, expression, 0.25);
    EXPECT_TRUE(WaitFor([&] { return std::abs(controller->getParamNormalized(volume) - 0.25) < 1e-6; }))
        << controller->getParamNormalized(volume);
}

// The keep switch holds the volume through the plug-in's own preset loads
// only: a host's state brings back the volume and the switch as saved.
TEST(Actions, AHostStateBringsBackTheMasterVolumeAndTheKeepSwitch)
{
    Instance instance;
    ASSERT_TRUE(instance.Ok());
    const ParamID master = instance.FindParam("Master Volume");
    const ParamID keep = instance.FindParam("Keep Master Volume");
    const ParamID witness = instance.FindParam("Part 1 Level");
    ASSERT_NE(master, kNoParamId);
    ASSERT_NE(keep, kNoParamId);
    IEditController* controller = instance.Controller();

    HostEdit(instance, master, 0.8);
    HostEdit(instance, keep, 1.0);
    HostEdit(instance, witness, 0.4);
    ASSERT_TRUE(WaitFor([&] { return std::abs(controller->getParamNormalized(witness) - 0.4) < 1e-6; }));
    const std::vector<char> state = instance.GetState();
    HostEdit(instance, master, 0.3);
    HostEdit(instance, keep, 0.0);
    HostEdit(instance, witness, 0.6);
    ASSERT_TRUE(WaitFor([&] { return controller->getParamNormalized(keep) == 0.0; }));

    ASSERT_EQ(instance.SetState(state), kResultOk);
    ASSERT_TRUE(WaitFor([&] { return std::abs(controller->getParamNormalized(witness) - 0.4) < 1e-6; }));
    EXPECT_NEAR(controller->getParamNormalized(master), 0.8, 1e-6);
    EXPECT_EQ(controller->getParamNormalized(keep), 1.0);

    // With the switch on, a restore does not hold the volume either.
    HostEdit(instance, master, 0.3);
    HostEdit(instance, witness, 0.6);
    ASSERT_TRUE(WaitFor([&] { return std::abs(controller->getParamNormalized(witness) - 0.6) < 1e-6; }));
    ASSERT_EQ(instance.SetState(state), kResultOk);
    ASSERT_TRUE(WaitFor([&] { return std::abs(controller->getParamNormalized(witness) - 0.4) < 1e-6; }));
    EXPECT_NEAR(controller->getParamNormalized(master), 0.8, 1e-6);
}

// The energy of a chord of count notes from C3 up, from silence.
double ChordEnergy(Instance& instance, int16 count)
{
    Events on;
    for (int16 key = 48; key < 48 + count; ++key)
        on.NoteOn(key, 0.8f);
    const double rms = Rms(instance.Render(0.5, &on), 4410);
    Events off;
    for (int16 key = 48; key < 48 + count; ++key)
        off.NoteOff(key);
    instance.Render(1.5, &off);
    return rms;
}

TEST(Actions, PolyphonyLimiterCapsTheVoicesAPartPlays)
{
    Instance instance;
    ASSERT_TRUE(instance.Ok());
    // The parts' own setting allows 16 voices; the demo's limiter allows 8.
    const double four = ChordEnergy(instance, 4);
    const double eight = ChordEnergy(instance, 8);
    const double twelve = ChordEnergy(instance, 12);
    ASSERT_GT(four, 1e-3);
    EXPECT_GT(eight / four, 1.2) << "below the limit more notes sound louder";
    EXPECT_LT(twelve / eight, 1.0) << "beyond eight voices the oldest notes give way";
}

// What a host's state restore compares: every automatable parameter.
std::vector<ParamID> AutomatableParams(IEditController& controller)
{
    std::vector<ParamID> ids;
    for (int32 i = 0; i < controller.getParameterCount(); ++i)
    {
        ParameterInfo info{};
        if (controller.getParameterInfo(i, info) == kResultOk && (info.flags & ParameterInfo::kCanAutomate) != 0 &&
            (info.flags & ParameterInfo::kIsReadOnly) == 0)
            ids.push_back(info.id);
    }
    return ids;
}

void Randomise(Instance& instance, const std::vector<ParamID>& ids, std::mt19937& random)
{
    std::uniform_real_distribution<double> value(0.0, 1.0);
    for (ParamID id : ids)
        HostEdit(instance, id, value(random));
}

std::vector<double> Values(IEditController& controller, const std::vector<ParamID>& ids)
{
    std::vector<double> values;
    for (ParamID id : ids)
        values.push_back(controller.getParamNormalized(id));
    return values;
}

// Edits reach the message thread's actions a little later: wait until every
// value holds still for a while.
std::vector<double> SettledValues(Instance& instance, const std::vector<ParamID>& ids)
{
    std::vector<double> last = Values(*instance.Controller(), ids);
    int still = 0;
    for (int round = 0; round < 300 && still < 10; ++round)
    {
        instance.Process(64);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::vector<double> now = Values(*instance.Controller(), ids);
        still = now == last ? still + 1 : 0;
        last = std::move(now);
    }
    return last;
}

std::string Title(IEditController& controller, ParamID id)
{
    ParameterInfo info{};
    for (int32 i = 0; i < controller.getParameterCount(); ++i)
        if (controller.getParameterInfo(i, info) == kResultOk && info.id == id)
        {
            char text[256] = {};
            UString(info.title, 128).toAscii(text, 256);
            return text;
        }
    return std::to_string(id);
}

// A host restores a state to bring a project, an undo step or a compare slot
// back: randomise, save, randomise again, restore, and every value is back,
// whatever the locks and the parameters that drive others say.
class StateRestore : public ::testing::TestWithParam<unsigned>
{
};

TEST_P(StateRestore, BringsBackEveryAutomatableParameter)
{
    Instance instance;
    ASSERT_TRUE(instance.Ok());
    IEditController& controller = *instance.Controller();
    const std::vector<ParamID> ids = AutomatableParams(controller);
    ASSERT_GT(ids.size(), 10u);
    std::mt19937 random(GetParam());

    Randomise(instance, ids, random);
    const std::vector<double> saved = SettledValues(instance, ids);
    const std::vector<char> state = instance.GetState();
    ASSERT_FALSE(state.empty());
    Randomise(instance, ids, random);
    SettledValues(instance, ids);

    ASSERT_EQ(instance.SetState(state), kResultOk);
    const auto restored = [&] {
        instance.Process(64);
        const std::vector<double> now = Values(controller, ids);
        for (size_t i = 0; i < ids.size(); ++i)
            if (std::abs(now[i] - saved[i]) > 1e-4)
                return false;
        return true;
    };
    if (WaitFor(restored))
        return;
    const std::vector<double> now = Values(controller, ids);
    std::ostringstream wrong;
    for (size_t i = 0; i < ids.size(); ++i)
        if (std::abs(now[i] - saved[i]) > 1e-4)
            wrong << "\n  " << Title(controller, ids[i]) << ": saved " << saved[i] << ", restored " << now[i];
    ADD_FAILURE() << "not restored:" << wrong.str();
}

INSTANTIATE_TEST_SUITE_P(Seeds, StateRestore, ::testing::Values(1u, 7u, 1234u),
                         [](const ::testing::TestParamInfo<unsigned>& info) {
                             return "Seed" + std::to_string(info.param);
                         });

} // namespace
