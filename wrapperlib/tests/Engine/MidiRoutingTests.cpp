// How host MIDI and host parameter changes reach each slot's engine: the
// parts' key range, channel and transposition, held notes, the events held
// back while a part switches engines, the per-block caps, and the MIDI
// controller helpers with their ranges, relative mode and pulses.
#include "EngineShellRig.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using namespace EngineTest;

namespace
{
using Bytes = std::array<uint8_t, 3>;

// Hands out a fresh factory per call, and that factory a fresh fake engine per call. Creation
// order is kept in `made`, so its last entry is the newest engine. The pointer is captured by
// value in both lambdas, so the vector must outlive whatever still holds the factory.
std::function<P::IProcessorFactory*()> Fakes(std::vector<FakeProcessor*>* made = nullptr)
{
    return [made] {
        return new FakeFactory([made] {
            auto* p = new FakeProcessor(4, 4, 64, 4);
            // Index 2 lines up with the third name in the list that HostParameterChanges gives its
            // rig, so the pulse cases find this parameter in the engine.
            p->mNames[2] = "VST3_CtrlAllNotesOff";
            if (made) made->push_back(p);
            return p;
        });
    };
}

// The braces zero the rest of the event, so tests set nothing but the offset, size and three
// bytes.
P::SMidiEvent Midi(Bytes bytes, int32_t offset = 0)
{
    P::SMidiEvent e{};
    e.mOffset = offset;
    e.mSize = 3;
    for (size_t i = 0; i < 3; ++i) e.mBytes[i] = bytes[i];
    return e;
}

// Every MIDI event an engine was given, in order.
std::vector<Bytes> Received(const FakeProcessor& engine)
{
    // Block borders are dropped here: a note delivered a block late still shows up, at its place
    // in the order.
    std::vector<Bytes> all;
    for (const BlockRecord& block : engine.mBlocks)
        for (const P::SMidiEvent& e : block.mMidi) all.push_back({e.mBytes[0], e.mBytes[1], e.mBytes[2]});
    return all;
}

// The part settings are slot 0's special parameters, read as item steps.
struct PartSettings
{
    int channel = 0; // 0: all channels, else 1..16
    int low = 0;
    int high = 127;
    int transpose = 0; // -24..24
    int octave = 0;    // -4..4
};

// Slot 1 writes the first part's roles and any other slot the second part's, so callers must not
// pass slot 0. A second call for the same slot overwrites the first, which lets a test change
// settings while a note is held.
void ApplySettings(FakeController& controller, uint32_t slot, const PartSettings& settings)
{
    const bool one = slot == 1;
    auto set = [&](uint32_t role, uint32_t count, int step) {
        // Adding the role gives each setting its own id. The id has its top bit set, so it is
        // negative as int32_t and is cast back to unsigned for the value and count maps.
        const auto id = int32_t(0x80000000u + 500u + role);
        controller.mSpecial[{0, role}] = id;
        controller.mItemCounts[uint32_t(id)] = count;
        // The half step puts the value in the middle of its item, away from rounding at the
        // borders. Transpose +2 becomes step 26 of 49, stored as 26.5 / 49 = 0.541; times 49 that
        // is 26.5, which truncates to 26 again.
        controller.mValues[uint32_t(id)] = (float(step) + 0.5f) / float(count);
    };
    set(one ? W::kRoleSlot1MidiChannel : W::kRoleSlot2MidiChannel, 17, settings.channel);
    set(one ? W::kRoleSlot1LowNote : W::kRoleSlot2LowNote, 128, settings.low);
    set(one ? W::kRoleSlot1HighNote : W::kRoleSlot2HighNote, 128, settings.high);
    set(one ? W::kRoleSlot1Transpose : W::kRoleSlot2Transpose, 49, settings.transpose + 24);
    set(one ? W::kRoleSlot1TransposeOctave : W::kRoleSlot2TransposeOctave, 9, settings.octave + 4);
}

// Room for more events than one block takes.
struct EventBlock
{
    // Parentheses matter here: they ask for 2048 elements. The store is larger than the 1100
    // events the cap test sends, so a missing cap would show as a wrong count and not as a write
    // past the end.
    std::vector<P::SMidiEvent> mStore = std::vector<P::SMidiEvent>(2048);
    P::SProcessData mData;
    EventBlock()
    {
        // The block data points into this object's own store, so a copied EventBlock would still
        // write to the original's events.
        mData.mMidiEvents = mStore.data();
        mData.mMidiEventNumber = 0;
    }
};

// ---- one event into one slot

struct RouteCase
{
    const char* name;
    uint32_t slot;
    PartSettings settings;
    Bytes in;
    // An empty value means the event count must stay 0, whether the event was filtered out or held
    // back.
    std::optional<Bytes> out; // what the engine gets, if anything
    // Independent of `out`: a note-on held back in mode 1 gives true with no event, while a
    // note-off that passes gives false with one.
    bool result;              // a note-on that passed the filters
    bool fromQueue = false;
    int32_t mode = 0;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RouteCase. Without it a failure would print the raw bytes of the case.
void PrintTo(const RouteCase& c, std::ostream* out)
{
    *out << c.name;
}

class SlotRouting : public ::testing::TestWithParam<RouteCase>
{
};

TEST_P(SlotRouting, EventReachesTheEngineAsTheSettingsSay)
{
    const RouteCase& c = GetParam();
    ShellRig rig(3, Fakes(), {"p0"});
    // The main slot has no part settings, so its cases run without any.
    if (c.slot != 0) ApplySettings(rig.mController, c.slot, c.settings);
    EventBlock block;
    // The offset 17 is not the default, so an event that lost its position in the block would fail
    // the last check.
    EXPECT_EQ(rig.mProcessData->ProcessMidiEventInSlots(c.slot, block.mData, Midi(c.in, 17), c.fromQueue, c.mode),
              c.result);
    if (!c.out)
    {
        // Returning here also keeps the code below from reading an empty optional.
        EXPECT_EQ(block.mData.mMidiEventNumber, 0u);
        return;
    }
    ASSERT_EQ(block.mData.mMidiEventNumber, 1u);
    const P::SMidiEvent& e = block.mStore[0];
    EXPECT_EQ((Bytes{e.mBytes[0], e.mBytes[1], e.mBytes[2]}), *c.out);
    EXPECT_EQ(e.mOffset, 17);
}

const PartSettings kNone{};
const PartSettings kUpTwo{0, 0, 127, 2, 0};
const PartSettings kOctaveDown{0, 0, 127, 0, -1};
const PartSettings kOctaveUp{0, 0, 127, 0, 1};
// Uses the semitone field at its lowest step, not the octave field. Note 5 becomes 5 - 24 = -19,
// which is no MIDI note, so the event is dropped.
const PartSettings kDownTwoOctaves{0, 0, 127, -24, 0};
const PartSettings kMiddleKeys{0, 48, 72, 0, 0};
// Settings count channels from 1 and status bytes from 0: channel 3 matches status 0x92, and 0x95
// is channel 6.
const PartSettings kChannelThree{3, 0, 127, 0, 0};

// The key range stops note-ons but lets note-offs through, so a sounding note can still end. An
// octave up takes note 120 to 132, past 127, and it is dropped rather than clamped. Case names
// become test names, so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SlotRouting,
    ::testing::Values(
        RouteCase{"MainSlotPassesUnchanged", 0, kNone, {0x93, 60, 100}, Bytes{0x93, 60, 100}, true},
        RouteCase{"MainSlotHoldsBackANoteOnInModeOne", 0, kNone, {0x90, 60, 100}, std::nullopt, true, false, 1},
        RouteCase{"MainSlotPassesANoteOffInModeOne", 0, kNone, {0x80, 60, 0}, Bytes{0x80, 60, 0}, false, false, 1},
        RouteCase{"PartPassesUnchanged", 1, kNone, {0x90, 60, 100}, Bytes{0x90, 60, 100}, true},
        RouteCase{"TransposeUp", 1, kUpTwo, {0x90, 60, 100}, Bytes{0x90, 62, 100}, true},
        RouteCase{"OctaveDown", 1, kOctaveDown, {0x90, 60, 100}, Bytes{0x90, 48, 100}, true},
        RouteCase{"TransposedPastTheTopIsDropped", 1, kOctaveUp, {0x90, 120, 100}, std::nullopt, false},
        RouteCase{"TransposedBelowZeroIsDropped", 1, kDownTwoOctaves, {0x90, 5, 100}, std::nullopt, false},
        RouteCase{"BelowTheKeyRangeIsDropped", 1, kMiddleKeys, {0x90, 40, 100}, std::nullopt, false},
        RouteCase{"AboveTheKeyRangeIsDropped", 1, kMiddleKeys, {0x90, 73, 100}, std::nullopt, false},
        RouteCase{"TopOfTheKeyRangePasses", 1, kMiddleKeys, {0x90, 72, 100}, Bytes{0x90, 72, 100}, true},
        RouteCase{"NoteOffOutsideTheKeyRangePasses", 1, kMiddleKeys, {0x80, 40, 0}, Bytes{0x80, 40, 0}, false},
        RouteCase{"OtherChannelIsDropped", 1, kChannelThree, {0x95, 60, 100}, std::nullopt, false},
        RouteCase{"SelectedChannelPasses", 1, kChannelThree, {0x92, 60, 100}, Bytes{0x92, 60, 100}, true},
        RouteCase{"QueuedEventTakesTheSelectedChannel", 1, kChannelThree, {0x90, 60, 100}, Bytes{0x92, 60, 100},
                  true, true},
        RouteCase{"QueuedEventGoesToTheFirstChannelWithoutASetting", 1, kNone, {0x95, 60, 100},
                  Bytes{0x90, 60, 100}, true, true},
        RouteCase{"VelocityZeroIsANoteOff", 1, kUpTwo, {0x90, 60, 0}, Bytes{0x80, 62, 0}, false},
        RouteCase{"PolyPressureFollowsTheTransposition", 1, kUpTwo, {0xA1, 60, 30}, Bytes{0xA1, 62, 30}, false},
        RouteCase{"PartHoldsBackANoteOnInModeOne", 1, kUpTwo, {0x90, 60, 100}, std::nullopt, true, false, 1},
        RouteCase{"SecondPartHasItsOwnSettings", 2, kOctaveDown, {0x90, 60, 100}, Bytes{0x90, 48, 100}, true}),
    [](const ::testing::TestParamInfo<RouteCase>& info) { return std::string(info.param.name); });

// ---- several events

TEST(MidiRouting, NoteOffFollowsTheTranspositionItsNoteStartedWith)
{
    ShellRig rig(3, Fakes(), {"p0"});
    ApplySettings(rig.mController, 1, kUpTwo);
    EventBlock block;
    W::ProcessDataManager& manager = *rig.mProcessData;
    manager.ProcessMidiEventInSlots(1, block.mData, Midi({0x90, 60, 100}), false, 0);
    // The table is indexed by the incoming key and holds the note sent to the engine: key 60 went
    // out as 62. The value 255 marks a key that is not held.
    EXPECT_EQ(manager.mHeldNotes[1][60], 62);
    EXPECT_EQ(manager.mHeldNoteCount[1], 1);

    // Changes the transposition while the key is down. Computing the note-off afresh would give 60
    // + 5 = 65 and leave 62 sounding, so the stored 62 has to be used.
    ApplySettings(rig.mController, 1, PartSettings{0, 0, 127, 5, 0});
    manager.ProcessMidiEventInSlots(1, block.mData, Midi({0x80, 60, 0}), false, 0);
    ASSERT_EQ(block.mData.mMidiEventNumber, 2u);
    EXPECT_EQ(block.mStore[1].mBytes[1], 62);
    EXPECT_EQ(manager.mHeldNotes[1][60], 255);
    EXPECT_EQ(manager.mHeldNoteCount[1], 0);

    // A note-on held back in mode 1 is not counted as held.
    manager.ProcessMidiEventInSlots(1, block.mData, Midi({0x90, 64, 100}), false, 1);
    EXPECT_EQ(manager.mHeldNoteCount[1], 0);
    // The main slot counts its own.
    manager.ProcessMidiEventInSlots(0, block.mData, Midi({0x90, 64, 100}), false, 0);
    // Striking a held key again must not count twice, or the single note-off below would leave the
    // count at 1.
    manager.ProcessMidiEventInSlots(0, block.mData, Midi({0x90, 64, 90}), false, 0);
    EXPECT_EQ(manager.mHeldNoteCount[0], 1);
    manager.ProcessMidiEventInSlots(0, block.mData, Midi({0x80, 64, 0}), false, 0);
    EXPECT_EQ(manager.mHeldNoteCount[0], 0);
}

TEST(MidiRouting, ABlockTakesAtMost1024Events)
{
    ShellRig direct(3, Fakes(), {"p0"});
    EventBlock block;
    // Even turns send note-ons to the main slot and odd turns note-offs to slot 1, all into one
    // block. The cap therefore covers the block as a whole, not each slot, and the last 76 of the
    // 1100 events are refused.
    for (int i = 0; i < 1100; ++i)
        direct.mProcessData->ProcessMidiEventInSlots(i % 2 == 0 ? 0 : 1, block.mData,
                                                     Midi({uint8_t(i % 2 == 0 ? 0x90 : 0x80), 60, 100}), false, 0);
    EXPECT_EQ(block.mData.mMidiEventNumber, 1024u);

    // Host events beyond the room left are ignored.
    std::vector<FakeProcessor*> made;
    ShellRig rig(1, Fakes(&made), {"p0"});
    rig.mMixer->SetActive(true);
    EventList events;
    for (int i = 0; i < 1100; ++i)
        i % 2 == 0 ? events.NoteOn(0, 60, 0.8f) : events.NoteOff(0, 60);
    ASSERT_TRUE(rig.Run(64, nullptr, &events));
    EXPECT_EQ(Received(*made[0]).size(), 1024u);
}

// A part that switches to a new engine: the new engine takes notes only once
// the switch lets it; what it may not take yet is held back for later blocks.
class PartSwitch : public ::testing::Test
{
protected:
    // Brings slot 1 to the middle of a switch. The rig runs a block first, then the pending engine
    // is prepared under its lock. The switch mode and state are set by hand, so each test starts
    // from a known point and not from wherever the mixer would have got to.
    void SetUp() override
    {
        rig.mMixer->SetActive(true);
        ASSERT_TRUE(rig.Run(64));
        rig.mManager.LockPendingFromThread(1);
        ASSERT_TRUE(rig.mManager.PreparePendingSlot(1, 1));
        rig.mManager.UnlockPending(1);
        // Preparing the pending slot creates an engine, which Fakes appends, so the newest entry
        // is the incoming one. This must be read before anything else creates an engine.
        incoming = made.back();
        rig.mSwitch.mMode = 1;
        rig.mSwitch.mSwitchState[1] = 1; // only the incoming engine runs
    }
    size_t Deferred() { return rig.mProcessData->GetQueues(1).mDeferredMidiQueue.Size(); }

    // Declared before the rig, whose factories write into it: members are built in this order and
    // destroyed in reverse, so the vector outlives the rig.
    std::vector<FakeProcessor*> made;
    ShellRig rig{3, Fakes(&made), {"p0"}};
    FakeProcessor* incoming = nullptr;
};

TEST_F(PartSwitch, ModeOneGivesEventsUntilTheFirstNoteOnAndStartsTheFade)
{
    EventList events;
    events.NoteOff(0, 50);
    events.NoteOn(1, 60, 0.8f);
    events.NoteOff(2, 60);
    ASSERT_TRUE(rig.Run(64, nullptr, &events));
    EXPECT_EQ(Received(*incoming), (std::vector<Bytes>{{0x80, 50, 0}}));
    // The note-off for 60 waits too, although the earlier note-off passed. Once a note-on is held
    // back, everything after it must follow, or the engine would get the release before its note.
    EXPECT_EQ(Deferred(), 2u);
    EXPECT_EQ(rig.mSwitch.mRamp[1], 1);
}

TEST_F(PartSwitch, ModeTwoHoldsEverythingBackWhileAFadeRuns)
{
    // Sets up a running fade by hand. In this state even the leading note-off, which mode 1 would
    // let through, is held back.
    rig.mSwitch.mRamp[1] = 2;
    rig.mSwitch.mGain[1] = 1.f;
    EventList events;
    events.NoteOff(0, 50);
    events.NoteOn(1, 60, 0.8f);
    ASSERT_TRUE(rig.Run(64, nullptr, &events));
    EXPECT_TRUE(Received(*incoming).empty());
    EXPECT_EQ(Deferred(), 2u);

    // Once the part plays normally the held-back events come first, in order.
    rig.mSwitch.mMode = 0;
    rig.mSwitch.mRamp[1] = 0;
    EventList later;
    later.NoteOn(0, 64, 0.8f);
    ASSERT_TRUE(rig.Run(64, nullptr, &later));
    // Velocity 0.8 arrives as 101, since 0.8 * 127 = 101.6 is cut to a whole number. The new note
    // has offset 0 and still comes after both held-back events.
    EXPECT_EQ(Received(*incoming), (std::vector<Bytes>{{0x80, 50, 0}, {0x90, 60, 101}, {0x90, 64, 101}}));
    EXPECT_EQ(Deferred(), 0u);
}

// ---- host parameter changes

struct ParamCase
{
    const char* name;
    // Changes on "p1" (false) or through the helper of controller 7, channel ch.
    bool helper;
    int32_t channel;
    std::optional<FakeController::Assignment> assignment;
    // Relative cases start from this value; absolute ones ignore it.
    float last; // the parameter's last value
    std::vector<std::pair<int32_t, double>> points;
    // May be longer than `points`, because one change of an all-notes-off parameter gives two
    // events, or empty when nothing is assigned.
    std::vector<std::pair<int32_t, float>> expected; // offset, value given to the engine
    bool allNotesOff = false;
};

void PrintTo(const ParamCase& c, std::ostream* out)
{
    *out << c.name;
}

class HostParameterChanges : public ::testing::TestWithParam<ParamCase>
{
};

TEST_P(HostParameterChanges, ReachTheEngineAsEvents)
{
    const ParamCase& c = GetParam();
    ShellRig rig(1, Fakes(), {"p0", "p1", "VST3_CtrlAllNotesOff"});
    // The helpers follow the named parameters, as in a real instrument.
    W::InstrumentParamDesc& table =
        (*W::InstrumentParamDescArray::GetInstance())[size_t(rig.mProxy.GetSlotDescriptorsIndex(0))];
    // Marks where the helpers begin, so it has to come before the loop that appends them.
    table.SetFirstMIDICCHelper();
    for (uint32_t i = 0; i < W::kNbMidiCCHelpers; ++i)
    {
        W::ParamDescriptor helper;
        helper.mName = "CC" + std::to_string(i);
        helper.mTransmittedToProcessor = false;
        helper.mDefaultValue = W::ParamValue(0.f);
        table.AddVstParamDescriptor(helper);
    }
    // The order matters: the table must be complete before the cache is set up, and the last value
    // is written afterwards so that the setup cannot replace it.
    rig.mProcessData->InitSlotValueCache(0);
    const uint32_t target = rig.ParamId(0, c.allNotesOff ? "VST3_CtrlAllNotesOff" : "p1");
    rig.mProcessData->SetCachedValue(target, c.last);
    if (c.assignment)
    {
        FakeController::Assignment a = *c.assignment;
        a.mParam = int32_t(target);
        // Assignments are looked up by controller and channel. The target id is filled in here
        // because it is not known until the rig exists.
        rig.mController.mAssignments[{7, c.channel}] = a;
    }

    const uint32_t first = rig.mProxy.GetFirstMIDICCHelperVstIndex(0);
    ParamChanges changes;
    // Helpers lie in runs of 130 per channel, so controller 7 on channel 3 is first + 3 * 130 + 7
    // = first + 397.
    changes.Add(c.helper ? first + uint32_t(c.channel) * 130 + 7 : target, c.points);
    EventBlock block;
    block.mData.mParamEventNumber = 0;
    block.mData.mDataItemNumber = 0;
    // True is expected even for the case that yields no events, so the return value does not tell
    // whether anything was sent.
    EXPECT_TRUE(rig.mProcessData->SetUpParams(&changes, block.mData, 0, rig.mManager));

    const uint32_t engineId = rig.mProxy.GetDescriptor(target).mEngineParamId;
    // Must stop the test on a mismatch, since the loop indexes the events by the expected count.
    ASSERT_EQ(block.mData.mParamEventNumber, c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i)
    {
        const P::SParameterEvent& e = block.mData.mParamEvents[i];
        EXPECT_EQ(e.mId, engineId) << i;
        EXPECT_EQ(e.mOffset, c.expected[i].first) << i;
        EXPECT_NEAR(e.mValue, c.expected[i].second, 1e-5) << i;
    }
}

FakeController::Assignment Range(float low, float high, bool relative = false)
{
    FakeController::Assignment a;
    a.mLow = low;
    a.mHigh = high;
    a.mRelative = relative;
    return a;
}

// Absolute values scale into the range: 0.2 + 0.5 * (0.6 - 0.2) = 0.4. Relative ones add their
// distance from 64 / 127, scaled by the range width, to the last value: 1.0 gives 63 / 127 * 0.5 =
// 0.248, so 0.1 becomes 0.348. From 0.8 over the full range the sum is 1.296 and clamps to 1. A
// pulse ignores the size of the change: 0.3 gives 1 and then 0 at the same offset.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostParameterChanges,
    ::testing::Values(
        ParamCase{"PlainParameterPoints", false, 0, std::nullopt, 0.f, {{0, 0.3}, {40, 0.7}}, {{0, 0.3f}, {40, 0.7f}}},
        ParamCase{"AllNotesOffIsAPulse", false, 0, std::nullopt, 0.f, {{5, 0.3}}, {{5, 1.f}, {5, 0.f}}, true},
        ParamCase{"ControllerWithoutAssignmentGivesNothing", true, 0, std::nullopt, 0.f, {{0, 0.5}}, {}},
        ParamCase{"ControllerScalesIntoItsRange", true, 0, Range(0.2f, 0.6f), 0.f, {{0, 1.0}, {8, 0.5}},
                  {{0, 0.6f}, {8, 0.4f}}},
        ParamCase{"ControllerOnAnotherChannel", true, 3, Range(0.f, 1.f), 0.f, {{2, 0.25}}, {{2, 0.25f}}},
        ParamCase{"RelativeCentreKeepsTheLastValue", true, 0, Range(0.f, 1.f, true), 0.4f, {{0, 64.0 / 127.0}},
                  {{0, 0.4f}}},
        ParamCase{"RelativeUpAddsAndClampsAtTheTop", true, 0, Range(0.f, 1.f, true), 0.8f, {{0, 1.0}}, {{0, 1.f}}},
        ParamCase{"RelativeStepUpWithinTheRange", true, 0, Range(0.f, 0.5f, true), 0.1f, {{0, 1.0}},
                  {{0, 0.1f + 63.f / 127.f * 0.5f}}},
        ParamCase{"RelativeDownClampsAtTheBottom", true, 0, Range(0.f, 1.f, true), 0.3f, {{0, 0.0}}, {{0, 0.f}}},
        ParamCase{"AssignedAllNotesOffPulsesToo", true, 0, Range(0.f, 1.f), 0.f, {{3, 1.0}}, {{3, 1.f}, {3, 0.f}},
                  true}),
    [](const ::testing::TestParamInfo<ParamCase>& info) { return std::string(info.param.name); });

TEST(HostParameterChangesOffline, HookAndScaleTakeoverActAsNone)
{
    ShellRig rig(1, Fakes(), {"p0", "p1"});
    W::InstrumentParamDesc& table =
        (*W::InstrumentParamDescArray::GetInstance())[size_t(rig.mProxy.GetSlotDescriptorsIndex(0))];
    table.SetFirstMIDICCHelper();
    for (uint32_t i = 0; i < W::kNbMidiCCHelpers; ++i)
    {
        W::ParamDescriptor helper;
        helper.mName = "CC" + std::to_string(i);
        helper.mTransmittedToProcessor = false;
        helper.mDefaultValue = W::ParamValue(0.f);
        table.AddVstParamDescriptor(helper);
    }
    const uint32_t first = rig.mProxy.GetFirstMIDICCHelperVstIndex(0);
    // Takeover mode 1 must reach the controller unchanged in live processing and as 0 when the
    // block is marked offline.
    for (auto [offline, expected] : {std::pair{false, 1}, std::pair{true, 0}})
    {
        // Both passes share one rig, so the record is emptied first; the check below expects
        // exactly one entry.
        rig.mController.mTakeoverModes.clear();
        FakeController::Assignment hook = Range(0.f, 1.f);
        hook.mParam = int32_t(rig.ParamId(0, "p1"));
        hook.mTakeover = 1;
        rig.mController.mAssignments[{7, 0}] = hook;
        ParamChanges changes;
        changes.Add(first + 7, {{0, 0.5}});
        EventBlock block;
        block.mData.mParamEventNumber = 0;
        block.mData.mDataItemNumber = 0;
        block.mData.mTime.mOffline = offline ? 1 : 0;
        rig.mProcessData->SetUpParams(&changes, block.mData, 0, rig.mManager);
        EXPECT_EQ(rig.mController.mTakeoverModes, std::vector<int32_t>{expected}) << offline;
    }
}
} // namespace
