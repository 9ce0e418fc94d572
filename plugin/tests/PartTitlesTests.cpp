// The host's names of a part's parameters through the built bundle's VST3
// entry: a sound that puts another instrument into part 1 renames the ids
// the host knows for that part, and the host is asked to read them again.

#include "TestHost.h"

#include "Preset/PresetArchive.h"
#include "Preset/PresetData.h"
#include "Preset/PresetTables.h"

#include <gtest/gtest.h>

#include <pluginterfaces/base/ustring.h>

#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace PartTitlesTestsLocal
{

using namespace TestHost;
namespace J = Quarvin::JuceQuarvinLib;

namespace
{

constexpr ParamID kPart1First = 1000000;
constexpr ParamID kPart2First = 2000000;

std::string Text(const char16* text)
{
    char out[256] = {};
    UString(const_cast<char16*>(text), 128).toAscii(out, 256);
    return out;
}

// Counts the restarts the host is asked for, by flag; the plug-in may ask
// from its own message thread.
class RestartCounter final : public IComponentHandler
{
public:
    std::atomic<int> titles{0};
    std::atomic<int> values{0};
    tresult PLUGIN_API beginEdit(ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit(ParamID, ParamValue) override { return kResultOk; }
    tresult PLUGIN_API endEdit(ParamID) override { return kResultOk; }
    tresult PLUGIN_API restartComponent(int32 flags) override
    {
        if ((flags & kParamTitlesChanged) != 0)
            ++titles;
        if ((flags & kParamValuesChanged) != 0)
            ++values;
        return kResultOk;
    }
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual(iid, IComponentHandler::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid))
        {
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

struct HostInfo
{
    std::string title;
    int32 flags = 0;
};

// The host's list from first (inclusive) to last (exclusive), by id.
std::map<ParamID, HostInfo> Infos(Instance& instance, ParamID first, ParamID last)
{
    std::map<ParamID, HostInfo> infos;
    IEditController& controller = *instance.Controller();
    for (int32 i = 0; i < controller.getParameterCount(); ++i)
    {
        ParameterInfo info{};
        if (controller.getParameterInfo(i, info) == kResultOk && info.id >= first && info.id < last)
            infos[info.id] = {Text(info.title), info.flags};
    }
    return infos;
}

J::PresetData State(Instance& instance)
{
    const std::vector<char> bytes = instance.GetState();
    J::PresetData state;
    J::ReadPresetDataFromString(std::string(bytes.begin(), bytes.end()), state);
    return state;
}

// The instance's own sound as a two-part sound of the host instrument whose
// part 1 plays that instrument.
std::vector<char> StateWithPart1(Instance& instance, int32_t instrument)
{
    J::PresetData state = State(instance);
    state.mId.mInstrumentId = J::kHostInstrumentId;
    state.mId.mMode = 1;
    state.mChildren.resize(2);
    state.mChildren[0].mInstrumentId = instrument;
    if (state.mChildren[1].mInstrumentId == 0)
        state.mChildren[1].mInstrumentId = J::kOwnInstrumentId;
    for (J::PresetDataId& part : state.mChildren)
        if (part.mName.empty())
            part.mName = "Part Titles";
    const std::string text = J::WritePresetDataToString(state);
    return std::vector<char>(text.begin(), text.end());
}

template <typename Predicate>
bool WaitFor(Predicate predicate)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!predicate())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class PartTitles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(instance.Ok());
        instance.Controller()->setComponentHandler(&restarts);
        synthPart1 = Infos(instance, kPart1First, kPart2First);
        part2 = Infos(instance, kPart2First, kPart2First + 1000000);
        ASSERT_FALSE(synthPart1.empty());
        ASSERT_FALSE(part2.empty());
    }
    void TearDown() override { instance.Controller()->setComponentHandler(nullptr); }
    // Applies the state and waits until part 1 holds the instrument.
    void PutIntoPart1(int32_t instrument)
    {
        ASSERT_EQ(instance.SetState(StateWithPart1(instance, instrument)), kResultOk);
        ASSERT_TRUE(WaitFor([&] {
            const J::PresetData state = State(instance);
            return !state.mChildren.empty() && state.mChildren[0].mInstrumentId == instrument;
        })) << "part 1 never took instrument " << instrument;
    }
    ParamID IdOf(const std::string& title)
    {
        for (const auto& [id, info] : Infos(instance, kPart1First, kPart2First + 1000000))
            if (info.title == title)
                return id;
        return kNoParamId;
    }

    Instance instance;
    RestartCounter restarts;
    std::map<ParamID, HostInfo> synthPart1;
    std::map<ParamID, HostInfo> part2;
};

} // namespace

// The organ plays on the synth's own parameters: the host's names stay, it
// is not asked to read them again, and its edits reach the organ's.
TEST_F(PartTitles, TheOrganInPart1KeepsTheNamesAndTakesTheHostsEdits)
{
    ASSERT_NO_FATAL_FAILURE(PutIntoPart1(J::kOrganInstrumentId));
    const auto after = Infos(instance, kPart1First, kPart2First);
    ASSERT_EQ(after.size(), synthPart1.size());
    for (const auto& [id, info] : synthPart1)
        EXPECT_EQ(after.at(id).title, info.title) << id;
    EXPECT_EQ(restarts.titles.load(), 0);

    const ParamID cutoff = IdOf("Part 1 Filter Cutoff");
    ASSERT_NE(cutoff, kNoParamId);
    ASSERT_EQ(instance.Controller()->setParamNormalized(cutoff, 0.3), kResultOk);
    EXPECT_NEAR(instance.Controller()->getParamNormalized(cutoff), 0.3, 1e-6);
}

// The FM voice has parameters of its own: the host's ids for part 1 take
// their names (the ids it has no parameter for say so), part 2 keeps its
// names, the count stays, and the host is asked to read the names again;
// the synth back in part 1 brings its names back.
TEST_F(PartTitles, TheFmVoiceInPart1RenamesThePartsIdsAndTellsTheHost)
{
    const int32 count = instance.Controller()->getParameterCount();
    ASSERT_NO_FATAL_FAILURE(PutIntoPart1(J::kFmInstrumentId));
    EXPECT_GE(restarts.titles.load(), 1) << "the host was not told the names changed";
    EXPECT_EQ(instance.Controller()->getParameterCount(), count);

    const auto fm = Infos(instance, kPart1First, kPart2First);
    ASSERT_EQ(fm.size(), synthPart1.size()) << "the host's ids for the part stay";
    int named = 0;
    int renamed = 0;
    for (const auto& [id, info] : fm)
    {
        renamed += info.title != synthPart1.at(id).title ? 1 : 0;
        if (info.title == "Part 1 (not used)")
            EXPECT_NE(info.flags & ParameterInfo::kIsReadOnly, 0) << id;
        else
            ++named;
    }
    EXPECT_GE(named, 20) << "the FM voice's own parameters";
    EXPECT_EQ(renamed, static_cast<int>(fm.size())) << "ids that kept the synth's names";
    for (const char* title : {"Part 1 Ratio", "Part 1 Index", "Part 1 Level"})
        EXPECT_NE(IdOf(title), kNoParamId) << title;
    EXPECT_EQ(IdOf("Part 1 Filter Cutoff"), kNoParamId);
    const auto otherPart = Infos(instance, kPart2First, kPart2First + 1000000);
    for (const auto& [id, info] : part2)
        EXPECT_EQ(otherPart.at(id).title, info.title) << id;

    // The host's edit of the FM level reaches it, and is shown in its format.
    const ParamID level = IdOf("Part 1 Level");
    ASSERT_NE(level, kNoParamId);
    ASSERT_EQ(instance.Controller()->setParamNormalized(level, 0.25), kResultOk);
    EXPECT_NEAR(instance.Controller()->getParamNormalized(level), 0.25, 1e-6);
    String128 text{};
    ASSERT_EQ(instance.Controller()->getParamStringByValue(level, 0.25, text), kResultOk);
    EXPECT_EQ(Text(text).rfind("0.25", 0), 0u) << Text(text);

    const int told = restarts.titles.load();
    ASSERT_NO_FATAL_FAILURE(PutIntoPart1(J::kOwnInstrumentId));
    EXPECT_GT(restarts.titles.load(), told);
    const auto back = Infos(instance, kPart1First, kPart2First);
    for (const auto& [id, info] : synthPart1)
        EXPECT_EQ(back.at(id).title, info.title) << id;
}

} // namespace PartTitlesTestsLocal
