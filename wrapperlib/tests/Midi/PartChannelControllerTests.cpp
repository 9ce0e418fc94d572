// Each part on a MIDI channel of its own: the host's controller mapping sends
// a controller of a channel that only one part plays from to that part's
// hidden copy of the controller, which moves that part alone.
#include "../Controller/ControllerFixture.h"
#include "../Engine/EngineTestSupport.h"

#include <pluginterfaces/vst/ivstunits.h>
#include <public.sdk/source/common/memorystream.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace PartChannelControllerTestsLocal
{

using namespace Steinberg;
using namespace Quarvin;
using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;

namespace
{

constexpr int kChannelItems = 17; // "All", then channels 1 to 16

class PartChannels : public ::testing::Test
{
protected:
    void SetUp() override
    {
        c = MakeController();
        ASSERT_GT(c->getParameterCount(), 0);
        first = c->GetParamDescProxy().GetFirstMIDICCHelperVstIndex(0);
        ASSERT_NE(first, kInvalidParamId);
    }

    uint32_t Id(const std::string& name) { return c->GetFunParamNameToId(0)(name); }

    // item 0 plays from every channel, item n from channel n (VST3 channel n - 1).
    void SetPartChannels(int part1Item, int part2Item)
    {
        for (const auto& [name, item] : {std::pair{"Slot1_MidiChannel", part1Item}, {"Slot2_MidiChannel", part2Item}})
        {
            const uint32_t id = Id(name);
            ASSERT_NE(id, kInvalidParamId) << name;
            c->PerformEdit(kOriginInternal, id, ParamValue((static_cast<float>(item) + 0.5f) / kChannelItems));
        }
    }

    ControllerPtr c;
    uint32_t first = kInvalidParamId;
};

struct RouteCase
{
    const char* name;
    int part1Item, part2Item;
    int16 channel;
    int16 controller;
    const char* expected; // the parameter the controller is mapped to; "" refused; "helper" the MIDI helper
};

void PrintTo(const RouteCase& t, std::ostream* os)
{
    *os << t.name;
}

class PartChannelRoutes : public PartChannels, public ::testing::WithParamInterface<RouteCase>
{
};

} // namespace

TEST_P(PartChannelRoutes, TheHostSendsTheControllerToThePartsThatPlayItsChannel)
{
    const RouteCase& t = GetParam();
    ScopedMessageThreadAccess access;
    SetPartChannels(t.part1Item, t.part2Item);
    Vst::ParamID mapped = 0;
    const tresult result = c->getMidiControllerAssignment(0, t.channel, t.controller, mapped);
    if (std::string(t.expected).empty())
    {
        EXPECT_EQ(result, kResultFalse) << "mapped to " << mapped;
        return;
    }
    ASSERT_EQ(result, kResultOk);
    if (std::string(t.expected) == "helper")
        EXPECT_EQ(mapped, first + static_cast<uint32_t>(t.channel) * 130 + static_cast<uint32_t>(t.controller));
    else
        EXPECT_EQ(mapped, Id(t.expected)) << "got " << c->GetParamDescProxy().GetDescriptor(0, mapped).mName;
}

INSTANTIATE_TEST_SUITE_P(
    Demo, PartChannelRoutes,
    ::testing::Values(
        RouteCase{"BothOnEveryChannel", 0, 0, 0, 1, "VST3_CtrlModWheel"},
        RouteCase{"BothOnTheSameChannel", 1, 1, 0, 64, "VST3_CtrlSustainOnOff"},
        RouteCase{"WheelOfPartOnesChannel", 1, 2, 0, 1, "OnlySlot1_VST3_CtrlModWheel"},
        RouteCase{"BendOfPartTwosChannel", 1, 2, 1, 129, "OnlySlot2_VST3_PitchBend"},
        RouteCase{"PressureWherePartTwoIsOnEveryChannel", 2, 0, 5, 128, "OnlySlot2_VST3_AfterTouch"},
        RouteCase{"ExpressionBothHear", 0, 3, 2, 11, "VST3_CtrlExpression"},
        RouteCase{"AllNotesOffOfPartOnesChannel", 16, 2, 15, 123, "OnlySlot1_VST3_CtrlAllNotesOff"},
        RouteCase{"AllSoundsOffOfPartTwosChannel", 16, 2, 1, 120, "OnlySlot2_VST3_CtrlAllSoundsOff"},
        RouteCase{"AChannelNoPartPlays", 1, 2, 2, 1, ""},
        // Controllers no part has a copy of go to the helpers, for learned assignments.
        RouteCase{"VolumeGoesToItsHelper", 1, 2, 0, 7, "helper"}),
    [](const ::testing::TestParamInfo<RouteCase>& info) { return std::string(info.param.name); });

// The copies are host parameters the host neither shows nor automates, in the
// root unit; nothing learned or saved reaches them.
TEST_F(PartChannels, ThePartsCopiesAreHiddenFromTheHost)
{
    int found = 0;
    for (int32 i = 0; i < c->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info{};
        ASSERT_EQ(c->getParameterInfo(i, info), kResultTrue) << i;
        const std::string& name = c->GetParamDescProxy().GetDescriptor(0, info.id).mName;
        if (info.id >= kParamIdsPerSlot || name.rfind("OnlySlot", 0) != 0)
            continue;
        ++found;
        EXPECT_EQ(info.flags, Vst::ParameterInfo::kIsHidden) << name;
        EXPECT_EQ(info.unitId, Vst::kRootUnitId) << name;
        const ParamDescriptor& d = c->GetParamDescProxy().GetDescriptor(0, info.id);
        EXPECT_FALSE(d.HasFlag(kMidiAssignable) || d.HasFlag(kSavedInState) || d.HasFlag(kSavedInPreset)) << name;
    }
    EXPECT_EQ(found, 14) << "seven controllers for each of the two parts";
}

// The channels are kept with the host's project: a new instance restored
// from the state splits the keyboards' controllers the same way.
TEST_F(PartChannels, TheHostsStateKeepsThePartsChannels)
{
    ScopedMessageThreadAccess access;
    SetPartChannels(3, 16);
    MemoryStream saved;
    ASSERT_EQ(c->getState(&saved), kResultOk);

    ControllerPtr restored = MakeController();
    ScopedMessageThreadAccess restoredAccess;
    saved.seek(0, IBStream::kIBSeekSet, nullptr);
    ASSERT_EQ(restored->setState(&saved), kResultOk);
    struct
    {
        int16 channel;
        const char* expected;
    } routes[] = {{2, "OnlySlot1_VST3_CtrlModWheel"}, {15, "OnlySlot2_VST3_CtrlModWheel"}, {0, ""}};
    for (const auto& r : routes)
    {
        Vst::ParamID mapped = 0;
        const tresult result = restored->getMidiControllerAssignment(0, r.channel, 1, mapped);
        if (std::string(r.expected).empty())
        {
            EXPECT_EQ(result, kResultFalse) << "channel " << r.channel + 1;
            continue;
        }
        ASSERT_EQ(result, kResultOk) << "channel " << r.channel + 1;
        EXPECT_EQ(mapped, restored->GetFunParamNameToId(0)(r.expected)) << "channel " << r.channel + 1;
    }
}

namespace
{

// A partial's level over samples [from, from + n) (Hann window).
double PartialLevelOf(const std::vector<float>& x, size_t from, size_t n, double frequency, double rate)
{
    const double w = 2.0 * M_PI * frequency / rate;
    double re = 0, im = 0;
    for (size_t i = 0; i < n && from + i < x.size(); ++i)
    {
        const double hann = 0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / double(n));
        re += hann * x[from + i] * std::cos(w * double(i));
        im -= hann * x[from + i] * std::sin(w * double(i));
    }
    return std::sqrt(re * re + im * im);
}

} // namespace

// Part 1 on channel 1 plays C4, part 2 on channel 2 plays G4: a full bend from
// each keyboard moves its own part's note and leaves the other one.
TEST_F(PartChannels, EachKeyboardsBendMovesItsOwnPart)
{
    if (!EngineBuilt())
        GTEST_SKIP() << "the demo engine is not built";
    ScopedMessageThreadAccess access;
    SetPartChannels(1, 2);

    constexpr double kRate = 48000.;
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, 256, kRate};
    ASSERT_EQ(c->setupProcessing(setup), kResultOk);
    ASSERT_EQ(c->setActive(true), kResultOk);
    c->setProcessing(true);
    StereoOutputBlock block(256);
    // bendChannel -1: no bend.
    const auto play = [&](int16 bendChannel) {
        Vst::ParamID bend = 0;
        if (bendChannel >= 0)
        {
            EXPECT_EQ(c->getMidiControllerAssignment(0, bendChannel, 129, bend), kResultOk);
        }
        EngineTest::EventList on, off;
        on.NoteOn(0, 60, 0.8f, 0);
        on.NoteOn(0, 67, 0.8f, 1);
        off.NoteOff(0, 60, 0);
        off.NoteOff(0, 67, 1);
        EngineTest::ParamChanges bent, centred;
        if (bendChannel >= 0)
        {
            bent.Add(bend, {{0, 1.0}});
            centred.Add(bend, {{0, 0.5}});
        }
        std::vector<float> out;
        for (int i = 0; i < 40; ++i)
        {
            block.data.inputEvents = i == 0 ? &on : nullptr;
            block.data.inputParameterChanges = i == 0 ? &bent : nullptr;
            EXPECT_EQ(c->process(block.data), kResultOk);
            out.insert(out.end(), block.left.begin(), block.left.end());
        }
        block.data.inputEvents = &off;
        block.data.inputParameterChanges = &centred;
        for (int i = 0; i < 200; ++i)
        {
            c->process(block.data);
            block.data.inputEvents = nullptr;
            block.data.inputParameterChanges = nullptr;
        }
        return out;
    };
    const std::vector<float> still = play(-1);
    const double c4 = PartialLevelOf(still, 2048, 8192, 261.63, kRate);
    const double g4 = PartialLevelOf(still, 2048, 8192, 392.0, kRate);
    ASSERT_GT(c4, 1e-3) << "part 1 plays C4";
    ASSERT_GT(g4, 1e-3) << "part 2 plays G4";

    struct
    {
        int16 channel;
        double movedFrequency, keptFrequency, movedBefore, keptBefore;
    } bends[] = {{0, 261.63, 392.0, c4, g4}, {1, 392.0, 261.63, g4, c4}};
    for (const auto& b : bends)
    {
        const std::vector<float> bentOut = play(b.channel);
        EXPECT_LT(PartialLevelOf(bentOut, 2048, 8192, b.movedFrequency, kRate) / b.movedBefore, 0.3)
            << "channel " << b.channel + 1 << "'s part bends";
        const double kept = PartialLevelOf(bentOut, 2048, 8192, b.keptFrequency, kRate) / b.keptBefore;
        EXPECT_GT(kept, 0.8) << "channel " << b.channel + 1 << " leaves the other part";
        EXPECT_LT(kept, 1.25) << "channel " << b.channel + 1 << " leaves the other part";
    }
    c->setProcessing(false);
    c->setActive(false);
}

} // namespace PartChannelControllerTestsLocal
