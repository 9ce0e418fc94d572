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
    KeysOffQueue(Vst::ParamID id, double value) : mId(id), mValue(value) {}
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
        offset = 0;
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
        Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, 256, 48000.};
        ASSERT_EQ(c->setupProcessing(setup), Steinberg::kResultOk);
        ASSERT_EQ(c->setActive(true), Steinberg::kResultOk);
        c->setProcessing(true);
        playing = true;
    }
    void TearDown() override
    {
        if (playing)
        {
            c->setProcessing(false);
            c->setActive(false);
        }
        if (c)
            c->SetStandaloneHost(nullptr);
        DemoMainEditorFixture::TearDown();
    }

    // The command, then the blocks that carry what it sent, as the standalone
    // application turns MIDI into a block's events and parameter changes.
    void Console(const std::string& command)
    {
        EXPECT_EQ(c->GetRemoteController()->ExecuteCommand(command), "") << command;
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
                changes.queues.emplace_back(id, bytes[2] / 127.0);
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
    bool playing = false;
};

TEST_P(ConsoleKeysOff, EveryHeldKeyGoesDark)
{
    const std::vector<int> held = {60, 64};
    ASSERT_NO_FATAL_FAILURE(Console("note on 0 60 100 64 100"));
    ASSERT_TRUE(KeysShow(held, true)) << "the console's keys light";
    EXPECT_FALSE(Lit(62));
    ASSERT_NO_FATAL_FAILURE(Console(GetParam().command));
    EXPECT_TRUE(KeysShow(held, false)) << GetParam().command << " leaves no key lit";

    // The keyboard plays on as before: a key lights and goes dark by its own note off.
    ASSERT_NO_FATAL_FAILURE(Console("note on 0 67 100"));
    EXPECT_TRUE(KeysShow({67}, true));
    ASSERT_NO_FATAL_FAILURE(Console("note off 0 67 0"));
    EXPECT_TRUE(KeysShow({67}, false));
}

INSTANTIATE_TEST_SUITE_P(Commands, ConsoleKeysOff,
                         ::testing::Values(KeysOffCase{"AllNotesOff", "note off 0 all"},
                                           KeysOffCase{"AllNotesOffController", "cc 0 123 0"},
                                           KeysOffCase{"AllSoundsOffController", "cc 0 120 0"}),
                         [](const ::testing::TestParamInfo<KeysOffCase>& info) { return info.param.name; });

} // namespace DemoConsoleKeysOffTestsLocal
