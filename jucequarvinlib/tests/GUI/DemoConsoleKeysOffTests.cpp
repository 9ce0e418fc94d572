// The console's MIDI commands reach the plug-in as the standalone host hands
// them over: notes as note events, controllers through the plug-in's own
// controller assignments. Keys the console held light on the demo's
// keyboard; a command that ends every note darkens all of them.

#include "DemoEditorSupport.h"

#include "Console/RemoteController.h"
#include "QuarvinProcessor/ProcessDataManager.h"
#include "StandaloneLink/StandaloneHostLink.h"
#include "TestSupport.h"
#include "UIControls/Keyboards/Keyboard.h"

#include <gtest/gtest.h>
#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <utility>
#include <vector>

namespace DemoConsoleKeysOffTestsLocal
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
namespace J = Quarvin::JuceQuarvinLib;
namespace Vst = Steinberg::Vst;

namespace
{

// Keeps what the console sends, as the standalone application queues it for the next block.
class KeysOffMidiHost : public Quarvin::IStandaloneHost
{
public:
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    void PLUGIN_API onPluginEvent(Steinberg::int32 kind, const void* data) override
    {
        if (kind != Quarvin::kStandaloneEventMidi || data == nullptr)
            return;
        const auto* message = static_cast<const Quarvin::StandaloneMidiMessage*>(data);
        pending.emplace_back(message->bytes, message->bytes + message->length);
    }
    std::vector<std::vector<uint8_t>> pending;
};

class KeysOffEvents final : public Vst::IEventList
{
public:
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    Steinberg::int32 PLUGIN_API getEventCount() override { return static_cast<Steinberg::int32>(events.size()); }
    Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 index, Vst::Event& e) override
    {
        if (index < 0 || index >= getEventCount())
            return Steinberg::kResultFalse;
        e = events[static_cast<size_t>(index)];
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API addEvent(Vst::Event&) override { return Steinberg::kResultFalse; }
    std::vector<Vst::Event> events;
};

class KeysOffQueue final : public Vst::IParamValueQueue
{
public:
    KeysOffQueue(Vst::ParamID id, double value, Steinberg::int32 offset) : mId(id), mValue(value), mOffset(offset) {}
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    Vst::ParamID PLUGIN_API getParameterId() override { return mId; }
    Steinberg::int32 PLUGIN_API getPointCount() override { return 1; }
    Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& offset,
                                           Vst::ParamValue& value) override
    {
        if (index != 0)
            return Steinberg::kResultFalse;
        offset = mOffset;
        value = mValue;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32, Vst::ParamValue, Steinberg::int32&) override
    {
        return Steinberg::kResultFalse;
    }

private:
    Vst::ParamID mId;
    double mValue;
    Steinberg::int32 mOffset;
};

class KeysOffChanges final : public Vst::IParameterChanges
{
public:
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    Steinberg::int32 PLUGIN_API getParameterCount() override { return static_cast<Steinberg::int32>(queues.size()); }
    Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override
    {
        return index >= 0 && index < getParameterCount() ? &queues[static_cast<size_t>(index)] : nullptr;
    }
    Vst::IParamValueQueue* PLUGIN_API addParameterData(const Vst::ParamID&, Steinberg::int32&) override
    {
        return nullptr;
    }
    std::vector<KeysOffQueue> queues;
};

std::string KeysOffServerName()
{
    static std::atomic<int> counter{0};
    return "keys-off-test." + std::to_string(::getpid()) + "." + std::to_string(counter++);
}

struct KeysOffCase
{
    const char* name;
    // Channel of the notes (0-based); above 0, part 1 listens there only and
    // part 2 on the next one.
    int channel;
    const char* command;
};

} // namespace

// The demo's main page shown over the playing controller, with the console
// of a standalone application.
class ConsoleKeysOff : public DemoMainEditorFixture, public ::testing::WithParamInterface<KeysOffCase>
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenMainEditor());
        if (c->GetSlot(1).mInstrumentName.empty())
            GTEST_SKIP() << "the demo engine is not built: no parts";
        keyboard = dynamic_cast<J::Keyboard*>(&Widget("Demo Keyboard"));
        ASSERT_NE(keyboard, nullptr);
        c->SetStandaloneHost(&host);
        c->OnStandaloneHostEvent(Quarvin::kStandaloneEventStartConsole, KeysOffServerName().c_str());
        ASSERT_NE(c->GetRemoteController(), nullptr);
        ASSERT_NO_FATAL_FAILURE(StartPlaying());
    }
    void TearDown() override
    {
        StopPlaying();
        if (c)
        {
            c->SetStandaloneHost(nullptr);
            // The channels are part of the sound: later tests start from every channel again.
            for (const uint32_t id : partChannels)
                c->PerformEdit(kOriginInternal, id, ParamValue(0.f));
        }
        DemoMainEditorFixture::TearDown();
    }

    // The command, then the blocks that carry what it sent, as the standalone
    // application turns MIDI into a block's events and parameter changes.
    void Console(const std::string& command) { Block({command}); }
    // Commands whose MIDI goes out in one block, notes at its start and
    // controllers at controllerOffset.
    void Block(const std::vector<std::string>& commands, Steinberg::int32 controllerOffset = 0)
    {
        const std::string command = commands.empty() ? std::string() : commands.back();
        for (const std::string& each : commands)
            EXPECT_EQ(c->GetRemoteController()->ExecuteCommand(each), "") << each;
        KeysOffEvents events;
        KeysOffChanges changes;
        for (const auto& bytes : host.pending)
        {
            ASSERT_EQ(bytes.size(), 3u) << command;
            const uint8_t kind = bytes[0] & 0xF0;
            const auto channel = static_cast<Steinberg::int16>(bytes[0] & 0x0F);
            Vst::Event e{};
            if (kind == 0x90 && bytes[2] != 0)
            {
                e.type = Vst::Event::kNoteOnEvent;
                e.noteOn = {channel, static_cast<Steinberg::int16>(bytes[1]), 0.f, bytes[2] / 127.f, 0, -1};
                events.events.push_back(e);
            }
            else if (kind == 0x80 || kind == 0x90)
            {
                e.type = Vst::Event::kNoteOffEvent;
                e.noteOff = {channel, static_cast<Steinberg::int16>(bytes[1]), bytes[2] / 127.f, -1, 0.f};
                events.events.push_back(e);
            }
            else if (kind == 0xB0)
            {
                Vst::ParamID id = 0;
                ASSERT_EQ(c->getMidiControllerAssignment(0, channel, bytes[1], id), Steinberg::kResultOk)
                    << "controller " << int(bytes[1]) << " reaches the plug-in";
                changes.queues.emplace_back(id, bytes[2] / 127.0, controllerOffset);
            }
        }
        host.pending.clear();
        block.data.inputEvents = &events;
        block.data.inputParameterChanges = &changes;
        EXPECT_EQ(c->process(block.data), Steinberg::kResultOk);
        block.data.inputEvents = nullptr;
        block.data.inputParameterChanges = nullptr;
        for (int b = 0; b < 4; ++b)
            EXPECT_EQ(c->process(block.data), Steinberg::kResultOk);
    }
    bool Lit(int note) const
    {
        for (const auto& [index, info] : keyboard->GetKeys())
            if (info.key != nullptr && info.key->GetNote() == note)
                return info.key->GetToggleState();
        ADD_FAILURE() << "no key " << note;
        return false;
    }
    // Waits for the keys to show the state; false when they never did.
    bool KeysShow(const std::vector<int>& notes, bool lit)
    {
        return JuceTestSupport::PumpMessagesUntil(
            [&] {
                // The engines' reports, as the plug-in's drain hands them to the message thread.
                c->GetProcessDataManager()->timerCallback();
                for (const int note : notes)
                    if (Lit(note) != lit)
                        return false;
                return true;
            },
            4000);
    }

    KeysOffMidiHost host;
    J::Keyboard* keyboard = nullptr;
    StereoOutputBlock block{256};
    std::vector<uint32_t> partChannels;
};

TEST_P(ConsoleKeysOff, EveryHeldKeyGoesDark)
{
    const KeysOffCase& test = GetParam();
    if (test.channel > 0)
        for (const auto& [name, channel] :
             {std::pair{"Slot1_MidiChannel", test.channel}, std::pair{"Slot2_MidiChannel", test.channel + 1}})
        {
            uint32_t id = 0;
            ASSERT_TRUE(c->GetParamDescProxy().FindParamId(0, name, id)) << name;
            // "All", then the channels 1 to 16.
            c->PerformEdit(kOriginInternal, id, ParamValue((static_cast<float>(channel + 1) + 0.5f) / 17.f));
            partChannels.push_back(id);
        }
    const std::string on = "note on " + std::to_string(test.channel);
    const std::vector<int> held = {60, 64};
    ASSERT_NO_FATAL_FAILURE(Console(on + " 60 100 64 100"));
    ASSERT_TRUE(KeysShow(held, true)) << "the console's keys light";
    EXPECT_FALSE(Lit(62));
    ASSERT_NO_FATAL_FAILURE(Console(test.command));
    EXPECT_TRUE(KeysShow(held, false)) << test.command << " leaves no key lit";

    // The keyboard plays on as before: a key lights and goes dark by its own note off.
    ASSERT_NO_FATAL_FAILURE(Console(on + " 67 100"));
    EXPECT_TRUE(KeysShow({67}, true));
    ASSERT_NO_FATAL_FAILURE(Console("note off " + std::to_string(test.channel) + " 67 0"));
    EXPECT_TRUE(KeysShow({67}, false));
}

// A host that loops sends all-notes-off and the next chord in one block: the
// chord stays lit and held, a note before the all-off in the block ends with
// the others.
struct KeysOffOrderCase
{
    const char* name;
    std::vector<std::string> commands;
    Steinberg::int32 controllerOffset;
    std::vector<int> lit, dark;
};

class ConsoleKeysOffOrder : public ConsoleKeysOff
{
};

TEST_F(ConsoleKeysOffOrder, TheAllOffTakesItsPlaceInTheBlock)
{
    const std::vector<KeysOffOrderCase> cases = {
        {"ChordAfterTheAllOff", {"note off 0 all", "note on 0 67 100 69 100"}, 0, {67, 69}, {60, 64}},
        {"NoteBeforeTheAllOff", {"note on 0 67 100", "note off 0 all"}, 128, {}, {60, 64, 67}},
    };
    for (const KeysOffOrderCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        ASSERT_NO_FATAL_FAILURE(Console("note on 0 60 100 64 100"));
        ASSERT_TRUE(KeysShow({60, 64}, true));
        ASSERT_NO_FATAL_FAILURE(Block(test.commands, test.controllerOffset));
        EXPECT_TRUE(KeysShow(test.dark, false)) << "the notes the all-off ended go dark";
        EXPECT_TRUE(KeysShow(test.lit, true)) << "the notes after it stay lit";
        int32_t held = -1;
        c->GetProcessDataManager()->GetHeldNotes(0, held);
        EXPECT_EQ(held, static_cast<int32_t>(test.lit.size())) << "only the notes after it are held";
        ASSERT_NO_FATAL_FAILURE(Console("note off 0 all"));
        ASSERT_TRUE(KeysShow({60, 64, 67, 69}, false));
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, ConsoleKeysOff,
                         ::testing::Values(KeysOffCase{"AllNotesOff", 0, "note off 0 all"},
                                           // On part 1's own channel the controller ends that part's notes only.
                                           KeysOffCase{"PartAllNotesOffController", 1, "cc 1 123 0"},
                                           KeysOffCase{"AllSoundsOffController", 0, "cc 0 120 0"}),
                         [](const ::testing::TestParamInfo<KeysOffCase>& info) { return info.param.name; });

} // namespace DemoConsoleKeysOffTestsLocal
