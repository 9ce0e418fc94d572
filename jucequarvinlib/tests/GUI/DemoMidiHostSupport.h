#pragma once

// What the tests that play the demo's main page from a standalone
// application's console share: the application keeps the MIDI the console
// sends and hands it to the plug-in in the next block, notes as note events,
// controllers through the plug-in's own controller assignments.

#include "DemoEditorSupport.h"

#include "../../../wrapperlib/tests/Engine/EngineTestSupport.h"
#include "Console/RemoteController.h"
#include "QuarvinProcessor/ProcessDataManager.h"
#include "StandaloneLink/StandaloneHostLink.h"
#include "TestSupport.h"
#include "UIControls/Keyboards/Keyboard.h"

#include <gtest/gtest.h>
#include <pluginterfaces/vst/ivstevents.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace Quarvin::WrapperLib::Testing
{

// Keeps what the console sends, as the standalone application queues it for the next block.
class ConsoleMidiHost : public Quarvin::IStandaloneHost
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

// A console server of its own for each test, also beside other test programs.
inline std::string ConsoleServerName()
{
    static std::atomic<int> counter{0};
    return "demo-console-test." + std::to_string(::getpid()) + "." + std::to_string(counter++);
}

// The demo's main page, shown over the playing controller, with the console
// of a standalone application. A fixture builds and shows the page its way,
// then calls StartConsole.
class DemoConsoleFixture : public DemoMainEditorFixture
{
protected:
    void StartConsole()
    {
        keyboard = dynamic_cast<Quarvin::JuceQuarvinLib::Keyboard*>(&Widget("Demo Keyboard"));
        ASSERT_NE(keyboard, nullptr);
        c->SetStandaloneHost(&host);
        c->OnStandaloneHostEvent(Quarvin::kStandaloneEventStartConsole, ConsoleServerName().c_str());
        ASSERT_NE(c->GetRemoteController(), nullptr);
        ASSERT_NO_FATAL_FAILURE(StartPlaying());
    }
    void TearDown() override
    {
        StopPlaying();
        if (c)
            c->SetStandaloneHost(nullptr);
        DemoMainEditorFixture::TearDown();
    }

    // The command, then the blocks that carry what it sent, as the standalone
    // application turns MIDI into a block's events and parameter changes.
    void Console(const std::string& command) { Block({command}); }
    // Commands whose MIDI goes out in one block, notes at its start and
    // controllers at controllerOffset.
    void Block(const std::vector<std::string>& commands, Steinberg::int32 controllerOffset = 0)
    {
        namespace Vst = Steinberg::Vst;
        const std::string command = commands.empty() ? std::string() : commands.back();
        for (const std::string& each : commands)
            EXPECT_EQ(c->GetRemoteController()->ExecuteCommand(each), "") << each;
        EngineTest::EventList events;
        EngineTest::ParamChanges changes;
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
                events.addEvent(e);
            }
            else if (kind == 0x80 || kind == 0x90)
            {
                e.type = Vst::Event::kNoteOffEvent;
                e.noteOff = {channel, static_cast<Steinberg::int16>(bytes[1]), bytes[2] / 127.f, -1, 0.f};
                events.addEvent(e);
            }
            else if (kind == 0xB0)
            {
                Vst::ParamID id = 0;
                ASSERT_EQ(c->getMidiControllerAssignment(0, channel, bytes[1], id), Steinberg::kResultOk)
                    << "controller " << int(bytes[1]) << " reaches the plug-in";
                changes.Add(id, {{controllerOffset, bytes[2] / 127.0}});
            }
        }
        host.pending.clear();
        block.data.inputEvents = &events;
        block.data.inputParameterChanges = &changes;
        EXPECT_EQ(c->process(block.data), Steinberg::kResultOk);
        block.data.inputEvents = nullptr;
        block.data.inputParameterChanges = nullptr;
        Blocks(4);
    }
    void Blocks(int count)
    {
        for (int b = 0; b < count; ++b)
            EXPECT_EQ(c->process(block.data), Steinberg::kResultOk);
    }

    // The main keyboard's key.
    bool Lit(int note) const
    {
        for (const auto& [index, info] : keyboard->GetKeys())
            if (info.key != nullptr && info.key->GetNote() == note)
                return info.key->GetToggleState();
        ADD_FAILURE() << "no key " << note;
        return false;
    }
    // Whether the note shows the state; a fixture may look at more keyboards.
    virtual bool KeyShows(int note, bool lit) const { return Lit(note) == lit; }
    // Waits for the keys to show the state; false when they never did.
    bool KeysShow(const std::vector<int>& notes, bool lit)
    {
        return JuceTestSupport::PumpMessagesUntil(
            [&] {
                // The engines' reports, as the plug-in's drain hands them to the message thread.
                c->GetProcessDataManager()->timerCallback();
                for (const int note : notes)
                    if (!KeyShows(note, lit))
                        return false;
                return true;
            },
            4000);
    }

    ConsoleMidiHost host;
    Quarvin::JuceQuarvinLib::Keyboard* keyboard = nullptr;
    StereoOutputBlock block{256};
};

} // namespace Quarvin::WrapperLib::Testing
