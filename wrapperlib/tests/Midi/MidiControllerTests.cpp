// MIDI through a running plug-in instance: learn, learned controllers,
// RPN input, the stored configuration and the hardware controller output of
// the demo instrument's "Demo Pad 16".
#include "../Controller/ControllerFixture.h"
#include "../Engine/EngineTestSupport.h"

#include "CLog.h"
#include "Midi/HWMessages.h"
#include "MidiTestPorts.h"
#include "QuarvinProcessor/ProcessDataManager.h"
#include "VST3/ControllerActions.h"
#include "VST3/ControllerTables.h"
#include "actions/OutputHWDisplay.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <filesystem>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <thread>

// The file's own names: its unity batch holds other test files.
namespace MidiControllerTestsLocal
{

using namespace Steinberg;
using namespace Quarvin;
using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;

namespace
{

const std::string kDemoControllers = std::string(SOLVANE_RESOURCES_DIR) + "/controllers/controllers.prefmidi.xml";

class MidiController : public ::testing::Test
{
protected:
    void SetUp() override
    {
        c = MakeController();
        ASSERT_GT(c->getParameterCount(), 0);
        first = c->GetParamDescProxy().GetFirstMIDICCHelperVstIndex(0);
        if (first == kInvalidParamId)
            GTEST_SKIP() << "instrument without MIDI helper parameters";
    }

    // The value a controller message of 7 bits reaches the plug-in with.
    tresult SendCc(int32_t cc, int32_t channel, int value)
    {
        return c->setParamNormalized(first + static_cast<uint32_t>(channel * 130 + cc), value / 127.);
    }

    uint32_t Id(const std::string& name)
    {
        return c->GetFunParamNameToId(0)(name);
    }

    // The demo controller's definitions and configuration, with a recording port as its device.
    RecordingPort& ConnectDemoPad()
    {
        auto* ports = new RecordingPortSystem({"Other", "Demo Pad 16 MIDI 1"});
        c->mOutputMidiManager = std::make_unique<OutputMidiManager>(
            c.get(), static_cast<int32_t>(RpnValueMode::Normalized), std::unique_ptr<IMidiPortSystem>(ports));
        c->mControllersMidiXML = kDemoControllers;
        c->LoadMidiConfigurations(RemoveTrailingSeparators(Resources::GetInstance()->GetResourcesFolder()));
        // Selected by the load when it ran on the message thread.
        auto& manager = *c->mOutputMidiManager;
        if (!manager.HasOpenOutput())
            manager.SetCurrentController(manager.FindController("Demo Pad 16"), ports->mNames, {}, {});
        return *ports->mPorts[1];
    }

    // What the pad receives when a parameter takes a value from the interface.
    std::vector<MidiBytes> Edit(RecordingPort& port, uint32_t id, float value)
    {
        c->PerformEdit(kOriginInternal, id, ParamValue(value > 0.5f ? 0.f : 1.f));
        port.Take();
        c->PerformEdit(kOriginInternal, id, ParamValue(value));
        return port.Take();
    }

    ControllerPtr c;
    uint32_t first = kInvalidParamId;
};

MidiBytes V2(uint8_t kind, uint8_t item, uint8_t level)
{
    return {0xF0, 0x00, 0x3A, 0x51, 0x7F, 0x42, 0x02, 0x00, kind, item, level, 0xF7};
}

} // namespace

TEST_F(MidiController, LearnedControllerMovesItsParameterAndSurvivesANewInstance)
{
    if (!c->HasReservedInternalParam(kReservedMidiAssign, 0))
        GTEST_SKIP() << "instrument without MIDI learn parameters";
    std::string name;
    const uint32_t param = FindPresetFloatParam(*c);
    {
        ScopedMessageThreadAccess access;
        ASSERT_NE(param, kInvalidParamId);
        c->SetGlobalTakeoverMode(0);
        c->SetMidiLearnActive(true);
        c->SelectParameterForMidiLearn(static_cast<int32_t>(param));
        EXPECT_EQ(SendCc(74, 3, 10), kResultOk); // learns
        c->SetMidiLearnActive(false);
        EXPECT_EQ(c->GetParamForController(74, 3, 0), static_cast<int32_t>(param));

        EXPECT_EQ(SendCc(74, 3, 100), kResultOk);
        EXPECT_NEAR(c->GetParamValue(param), 100.f / 127.f, 1e-5f);
        EXPECT_EQ(SendCc(75, 3, 1), kResultOk); // not assigned: nothing moves
        EXPECT_NEAR(c->GetParamValue(param), 100.f / 127.f, 1e-5f);

        // Relative: 65 steps up by one, 64 stays.
        c->SetControllerRelative(true, 74, 3, false);
        EXPECT_EQ(SendCc(74, 3, 65), kResultOk);
        EXPECT_NEAR(c->GetParamValue(param), 101.f / 127.f, 1e-3f);
        EXPECT_EQ(SendCc(74, 3, 64), kResultOk);
        EXPECT_NEAR(c->GetParamValue(param), 101.f / 127.f, 1e-3f);
        c->SetControllerRelative(false, 74, 3, false);

        // Hook takeover: a controller far from the parameter waits until it crosses it.
        c->SetGlobalTakeoverMode(1);
        c->ResetTakeoverStates();
        const float before = c->GetParamValue(param);
        EXPECT_EQ(SendCc(74, 3, 0), kResultOk);
        EXPECT_EQ(c->GetParamValue(param), before);
        EXPECT_EQ(SendCc(74, 3, 127), kResultOk);
        EXPECT_NEAR(c->GetParamValue(param), 1.f, 1e-5f);
        c->SetGlobalTakeoverMode(0);

        name = c->GetCurrentMIDIConfigName();
    }

    // The user configuration is stored at termination and read by the next instance.
    EXPECT_EQ(c->terminate(), kResultOk);
    c.reset();
    ControllerPtr next = MakeController();
    ScopedMessageThreadAccess access;
    EXPECT_EQ(next->GetCurrentMIDIConfigName(), name);
    EXPECT_EQ(next->GetParamForController(74, 3, 0), static_cast<int32_t>(param));
    next->SetMIDICCAssigned(static_cast<int32_t>(param), -1, -1, false, false);
}

// Only the host drives its bypass: clicked while learning, it is not taken
// as the learn target, and the controller moved next drives nothing.
TEST_F(MidiController, TheHostsBypassIsNeverLearned)
{
    if (!c->HasReservedInternalParam(kReservedMidiAssign, 0))
        GTEST_SKIP() << "instrument without MIDI learn parameters";
    uint32_t bypass = kInvalidParamId;
    ASSERT_TRUE(c->GetParamDescProxy().FindParamId(0, "Bypass", bypass));
    ScopedMessageThreadAccess access;
    c->SetGlobalTakeoverMode(0);
    c->SetMidiLearnActive(true);
    c->SetLastSelectedParameterId(static_cast<int32_t>(bypass), false, false);
    EXPECT_EQ(SendCc(74, 3, 100), kResultOk);
    c->SetMidiLearnActive(false);
    EXPECT_NE(c->GetParamForController(74, 3, 0), static_cast<int32_t>(bypass));
    EXPECT_EQ(SendCc(74, 3, 127), kResultOk);
    EXPECT_EQ(c->GetParamValue(bypass), 0.f);
}

// The host's bypass set while learning still reaches the audio.
TEST_F(MidiController, TheHostsBypassSilencesWhileLearning)
{
    if (!EngineBuilt())
        GTEST_SKIP() << "the demo engine is not built";
    uint32_t bypass = kInvalidParamId;
    ASSERT_TRUE(c->GetParamDescProxy().FindParamId(0, "Bypass", bypass));
    {
        ScopedMessageThreadAccess access;
        c->SetMidiLearnActive(true);
        ASSERT_EQ(c->setParamNormalized(bypass, 1.), kResultOk);
        c->SetMidiLearnActive(false);
    }
    const std::vector<float> out = RenderNote(*c);
    ASSERT_GT(out.size(), 512u);
    EXPECT_TRUE(std::all_of(out.begin() + 256, out.end(), [](float v) { return v == 0.f; }));
    ScopedMessageThreadAccess access;
    c->setParamNormalized(bypass, 0.);
}

TEST_F(MidiController, DemoPadSendsValuesLightsDisplayAndRpn)
{
    ScopedMessageThreadAccess access;
    RecordingPort& port = ConnectDemoPad();
    // Opening the device lights the pad's second button.
    EXPECT_EQ(port.Take(), (std::vector<MidiBytes>{V2(0x10, 2, 127)}));
    EXPECT_TRUE(c->mOutputMidiManager->DisplaysValues());

    const uint32_t volume = Id("master_volume");
    const uint32_t tooltips = Id("Show Tooltips");
    const uint32_t limiter = Id("Master Limiter");
    ASSERT_NE(volume, kInvalidParamId);
    ASSERT_NE(limiter, kInvalidParamId);

    EXPECT_EQ(Edit(port, volume, 0.5f), (std::vector<MidiBytes>{V2(0x00, 16, 64)}));
    EXPECT_EQ(Edit(port, tooltips, 0.f), (std::vector<MidiBytes>{V2(0x10, 1, 0)}));
    EXPECT_EQ(Edit(port, tooltips, 1.f), (std::vector<MidiBytes>{V2(0x10, 1, 127)}));
    EXPECT_EQ(Edit(port, limiter, 1.f), HWMessages::RpnMessages(false, 1, 16383));
    c->ShowParameterName("Cutoff:\n1200 Hz");
    EXPECT_EQ(port.Take(), (std::vector<MidiBytes>{HWMessages::DisplayMessage("Cutoff:\n1200 Hz")}));

    // The pad's controller 7 moves the volume; the hardware is not echoed.
    c->ResetTakeoverStates();
    c->PerformEdit(kOriginInternal, volume, ParamValue(0.f));
    port.Take();
    EXPECT_EQ(SendCc(7, 0, 0), kResultOk); // scale: at the parameter, caught at once
    EXPECT_EQ(SendCc(7, 0, 127), kResultOk);
    EXPECT_NEAR(c->GetParamValue(volume), 1.f, 1e-5f);
    for (const auto& m : port.Take())
        EXPECT_NE(m, V2(0x00, 16, 127)); // the pad already shows where its knob is
}

TEST_F(MidiController, RpnFromTheControllerConfigurationMovesItsParameter)
{
    ScopedMessageThreadAccess access;
    ConnectDemoPad();
    const uint32_t limiter = Id("Master Limiter");
    c->PerformEdit(kOriginInternal, limiter, ParamValue(0.f));
    EXPECT_EQ(SendCc(101, 0, 0), kResultOk);
    EXPECT_EQ(SendCc(100, 0, 1), kResultOk);
    EXPECT_EQ(SendCc(6, 0, 127), kResultOk);
    EXPECT_EQ(c->GetParamValue(limiter), 0.f); // only half the data
    EXPECT_EQ(SendCc(38, 0, 127), kResultOk);
    EXPECT_NEAR(c->GetParamValue(limiter), 1.f, 1e-5f);
    // An NRPN that no rule names changes nothing.
    SendCc(99, 0, 0);
    SendCc(98, 0, 1);
    SendCc(6, 0, 0);
    EXPECT_EQ(SendCc(38, 0, 0), kResultFalse);
    EXPECT_NEAR(c->GetParamValue(limiter), 1.f, 1e-5f);
}

// What a parameter hears, and on which thread.
struct EditProbe : IParamListener
{
    void OnParamChanged(uint32_t, const ParamValue& value, ParamChangeOrigin origin) override
    {
        if (origin != kOriginMidiAssignment)
            return;
        values.push_back(std::round(value.GetFloat() * 127.f));
        onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
    }
    std::vector<float> values;
    bool onMessageThread = true;
};

// On the host's audio thread a controller is only stored: the message thread
// learns it (and asks the host to restart) and edits, in the order it moved.
TEST_F(MidiController, AudioThreadControllersAreLearnedAndEditedByTheMessageThread)
{
    if (!c->HasReservedInternalParam(kReservedMidiAssign, 0))
        GTEST_SKIP() << "instrument without MIDI learn parameters";
    RecordingComponentHandler handler;
    EditProbe probe;
    const uint32_t param = FindPresetFloatParam(*c);
    ASSERT_NE(param, kInvalidParamId);
    auto access = std::make_unique<ScopedMessageThreadAccess>();
    c->setComponentHandler(&handler);
    c->SetGlobalTakeoverMode(0);
    c->SetMidiLearnActive(true);
    c->SelectParameterForMidiLearn(static_cast<int32_t>(param));
    ASSERT_EQ(c->GetParamForController(76, 5, 0), -1);
    auto onAudioThread = [&](std::initializer_list<int> values) {
        std::thread([&] {
            CLog::ScopedAudioThread audio;
            for (int v : values)
                EXPECT_EQ(SendCc(76, 5, v), kResultOk);
        }).join();
    };
    // Waits, without holding the message thread, until it has done its work.
    auto waitFor = [&](const std::function<bool()>& done) {
        access.reset();
        for (int i = 0; i < 600; ++i)
        {
            {
                ScopedMessageThreadAccess poll;
                if (done())
                    break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        access = std::make_unique<ScopedMessageThreadAccess>();
    };

    onAudioThread({10});
    EXPECT_EQ(c->GetParamForController(76, 5, 0), -1) << "nothing learned on the audio thread";
    EXPECT_TRUE(handler.restarts.empty());
    waitFor([&] { return c->GetParamForController(76, 5, 0) != -1; });
    EXPECT_EQ(c->GetParamForController(76, 5, 0), static_cast<int32_t>(param));
    ASSERT_EQ(handler.restarts.size(), 1u);
    EXPECT_NE(handler.restarts[0] & Vst::kMidiCCAssignmentChanged, 0);
    c->SetMidiLearnActive(false);

    c->FindParameterQuiet(param)->AddListener(&probe);
    const float before = c->GetParamValue(param);
    onAudioThread({100, 20, 60});
    EXPECT_EQ(c->GetParamValue(param), before) << "nothing edited on the audio thread";
    EXPECT_TRUE(probe.values.empty());
    waitFor([&] { return probe.values.size() >= 3; });
    EXPECT_EQ(probe.values, (std::vector<float>{100.f, 20.f, 60.f}));
    EXPECT_TRUE(probe.onMessageThread);
    EXPECT_NEAR(c->GetParamValue(param), 60.f / 127.f, 1e-5f);
    EXPECT_EQ(c->GetDroppedHostValues(), 0u);

    c->FindParameterQuiet(param)->RemoveListener(&probe);
    c->SetMIDICCAssigned(static_cast<int32_t>(param), -1, -1, false, false);
    c->setComponentHandler(nullptr);
}

// A controller the audio thread queued is older than one the message thread
// receives after it: the newer one stays learned.
TEST_F(MidiController, AQueuedLearnNeverOverridesANewerDirectOne)
{
    if (!c->HasReservedInternalParam(kReservedMidiAssign, 0))
        GTEST_SKIP() << "instrument without MIDI learn parameters";
    RecordingComponentHandler handler;
    const uint32_t param = FindPresetFloatParam(*c);
    ASSERT_NE(param, kInvalidParamId);
    ScopedMessageThreadAccess access;
    c->setComponentHandler(&handler);
    c->SetMidiLearnActive(true);
    c->SelectParameterForMidiLearn(static_cast<int32_t>(param));
    ASSERT_EQ(c->GetParamForController(83, 12, 0), -1);
    ASSERT_EQ(c->GetParamForController(84, 12, 0), -1);
    std::thread([&] {
        CLog::ScopedAudioThread audio;
        EXPECT_EQ(SendCc(83, 12, 10), kResultOk);
    }).join();
    EXPECT_EQ(SendCc(84, 12, 10), kResultOk);
    c->RunDeferredWork(); // what the timer would do later
    EXPECT_EQ(c->GetParamForController(84, 12, 0), static_cast<int32_t>(param));
    EXPECT_EQ(c->GetParamForController(83, 12, 0), -1);
    EXPECT_EQ(handler.restarts.size(), 2u);
    c->SetMidiLearnActive(false);
    c->SetMIDICCAssigned(static_cast<int32_t>(param), -1, -1, false, false);
    c->setComponentHandler(nullptr);
}

// A host may initialize again after terminate: values its audio thread sets
// still reach the parameters.
TEST_F(MidiController, AudioThreadValuesAreAppliedAfterASecondInitialize)
{
    const uint32_t param = FindPresetFloatParam(*c);
    ASSERT_NE(param, kInvalidParamId);
    ASSERT_EQ(c->terminate(), kResultOk);
    ASSERT_EQ(c->initialize(nullptr), kResultOk);
    const double value = c->getParamNormalized(param) > 0.5 ? 0.25 : 0.75;
    std::thread([&] {
        CLog::ScopedAudioThread audio;
        EXPECT_EQ(c->setParamNormalized(param, value), kResultOk);
    }).join();
    // Nothing holds the message thread: its timer takes the value.
    double seen = -1.;
    for (int i = 0; i < 600 && std::abs(seen - value) > 1e-6; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ScopedMessageThreadAccess poll;
        seen = c->getParamNormalized(param);
    }
    EXPECT_NEAR(seen, value, 1e-6);
}

// Learn takes a whole RPN or NRPN message: the number controllers before it are
// never learned as controllers, and the learned number survives a new instance.
class MidiLearnRpn : public MidiController, public ::testing::WithParamInterface<bool>
{
protected:
    // Number 300 on channel 2: MSB 2, LSB 44.
    void SendNumber(int32_t number, int32_t channel, int value14)
    {
        const bool nrpn = GetParam();
        EXPECT_EQ(SendCc(nrpn ? 99 : 101, channel, number >> 7), kResultOk);
        EXPECT_EQ(SendCc(nrpn ? 98 : 100, channel, number & 0x7F), kResultOk);
        SendCc(6, channel, value14 >> 7);
        SendCc(38, channel, value14 & 0x7F);
    }
};

// The host may call setParamNormalized on its audio thread, inside its process
// call: learning there would ask the host to restart while it waits for us.
TEST_F(MidiController, LearnOnTheHostsAudioThreadWaitsForTheMessageThread)
{
    if (!c->HasReservedInternalParam(kReservedMidiAssign, 0))
        GTEST_SKIP() << "instrument without MIDI learn parameters";
    RecordingComponentHandler handler;
    const uint32_t param = FindPresetFloatParam(*c);
    ASSERT_NE(param, kInvalidParamId);
    ScopedMessageThreadAccess access;
    c->setComponentHandler(&handler);
    c->SetMidiLearnActive(true);
    c->SelectParameterForMidiLearn(static_cast<int32_t>(param));
    // Controllers that no earlier test's stored configuration holds.
    ASSERT_EQ(c->GetParamForController(81, 11, 0), -1);
    ASSERT_EQ(c->GetParamForController(82, 11, 0), -1);
    for (int cc : {81, 82}) // the last one learned wins
        std::thread([&] { EXPECT_EQ(SendCc(cc, 11, 10), kResultOk); }).join();
    EXPECT_EQ(c->GetParamForController(82, 11, 0), -1) << "nothing learned on the audio thread";
    EXPECT_TRUE(handler.restarts.empty());

    c->RunDeferredWork();
    EXPECT_EQ(c->GetParamForController(82, 11, 0), static_cast<int32_t>(param));
    EXPECT_EQ(c->GetParamForController(81, 11, 0), -1);
    ASSERT_EQ(handler.restarts.size(), 1u);
    EXPECT_NE(handler.restarts[0] & Vst::kMidiCCAssignmentChanged, 0);
    c->SetMidiLearnActive(false);
    c->setComponentHandler(nullptr);
}

TEST_P(MidiLearnRpn, LearnedNumberMovesItsParameterAndSurvivesANewInstance)
{
    if (!c->HasReservedInternalParam(kReservedMidiAssign, 0))
        GTEST_SKIP() << "instrument without MIDI learn parameters";
    const bool nrpn = GetParam();
    const uint32_t param = FindPresetFloatParam(*c);
    using JuceQuarvinLib::MidiAssignmentConfig;
    const int32_t key = MidiAssignmentConfig::RpnKey(300, 2);
    {
        ScopedMessageThreadAccess access;
        ASSERT_NE(param, kInvalidParamId);
        // A controller the parameter had, and the data controller another parameter holds.
        const uint32_t other = Id("Mix Mode");
        ASSERT_NE(other, param);
        c->SetMIDICCAssigned(static_cast<int32_t>(param), 20, 2, false, false);
        c->SetMIDICCAssigned(static_cast<int32_t>(other), 6, 2, false, false);
        c->SetMidiLearnActive(true);
        c->SelectParameterForMidiLearn(static_cast<int32_t>(param));
        SendNumber(300, 2, 0);
        c->SetMidiLearnActive(false);
        const auto& user = c->GetCurrentMIDIConfig(false);
        ASSERT_NE(user.FindRpn(key, nrpn), nullptr);
        EXPECT_EQ(user.FindRpn(key, nrpn)->mParamId, static_cast<int32_t>(param));
        EXPECT_EQ(user.FindController(20, 2), nullptr); // its controller went
        EXPECT_EQ(user.FindController(nrpn ? 99 : 101, 2), nullptr);
        ASSERT_NE(user.FindController(6, 2), nullptr);
        EXPECT_EQ(user.FindController(6, 2)->mParamId, static_cast<int32_t>(other));
        c->SetMIDICCAssigned(static_cast<int32_t>(other), -1, -1, false, false);
        EXPECT_NEAR(c->GetParamValue(param), 0.f, 1e-6f);

        const OutputHWDisplay* hardware = c->GetActions().GetHardwareDisplay();
        ASSERT_NE(hardware, nullptr);
        const std::string shown = hardware->GetHeaderText();
        SendNumber(300, 2, 16383);
        EXPECT_NEAR(c->GetParamValue(param), 1.f, 1e-6f);
        EXPECT_EQ(hardware->GetHeaderText(), shown) << "the move is not shown on the hardware display";
        SendNumber(300, 3, 0); // another channel: another number
        EXPECT_NEAR(c->GetParamValue(param), 1.f, 1e-6f);
    }
    EXPECT_EQ(c->terminate(), kResultOk);
    c.reset();

    ControllerPtr next = MakeController();
    ScopedMessageThreadAccess access;
    const auto* rule = next->GetCurrentMIDIConfig(false).FindRpn(key, nrpn);
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->mParamId, static_cast<int32_t>(param));
    next->setParamNormalized(first + 2 * 130 + (nrpn ? 99 : 101), 2 / 127.);
    next->setParamNormalized(first + 2 * 130 + (nrpn ? 98 : 100), 44 / 127.);
    next->setParamNormalized(first + 2 * 130 + 6, 64 / 127.);
    next->setParamNormalized(first + 2 * 130 + 38, 0.);
    EXPECT_NEAR(next->GetParamValue(param), 8192.f / 16383.f, 1e-5f);

    // Removing the parameter's assignment takes the learned number too.
    next->SetMidiLearnActive(true);
    next->SetLastSelectedParameterId(static_cast<int32_t>(param), true, false);
    next->SetMidiLearnActive(false);
    EXPECT_EQ(next->GetCurrentMIDIConfig(false).FindRpn(key, nrpn), nullptr);
    EXPECT_EQ(next->terminate(), kResultOk);
}

INSTANTIATE_TEST_SUITE_P(Kinds, MidiLearnRpn, ::testing::Bool(),
                         [](const auto& info) { return info.param ? std::string("Nrpn") : std::string("Rpn"); });

// What the plug-in's voice is asked to say; installed for one test.
struct RecordingVoice : ISpeechOutput
{
    void SetEnabled(bool on) override { enabled = on; }
    bool IsEnabled() const override { return enabled; }
    void Speak(const std::string& text) override { said.push_back(text); }
    void SpeakDelayed(const std::string& text, int32_t) override { said.push_back("+" + text); }
    bool enabled = false;
    std::vector<std::string> said;
    static inline RecordingVoice* sLast = nullptr;
};

TEST_F(MidiController, SettingsChooseTheTakeoverModeAndTheVoiceAnnouncesControllerMoves)
{
    ScopedMessageThreadAccess access;
    const uint32_t takeover = Id("MIDITakeOverMode");
    const uint32_t speech = Id("TextToSpeech");
    const uint32_t volume = Id("master_volume");
    if (takeover == kInvalidParamId || speech == kInvalidParamId)
        GTEST_SKIP() << "instrument without takeover and speech settings";
    c->PerformEdit(kOriginInternal, takeover, ParamValue(0.5f)); // "Hook"
    EXPECT_EQ(c->GetGlobalTakeoverMode(), 1);
    c->PerformEdit(kOriginInternal, takeover, ParamValue(1.f));
    EXPECT_EQ(c->GetGlobalTakeoverMode(), 2);
    c->PerformEdit(kOriginInternal, takeover, ParamValue(0.f));
    EXPECT_EQ(c->GetGlobalTakeoverMode(), 0);

    SetSpeechOutputFactory([]() -> std::unique_ptr<ISpeechOutput> {
        auto voice = std::make_unique<RecordingVoice>();
        RecordingVoice::sLast = voice.get();
        return voice;
    });
    // A controller move with speech off says nothing; on, its name and value.
    // Off first: the setting is kept in the preferences an earlier test may have left on.
    c->PerformEdit(kOriginInternal, speech, ParamValue(0.f));
    c->SetMIDICCAssigned(static_cast<int32_t>(volume), 21, 0, false, false);
    auto move = [&](int value) {
        SendCc(21, 0, value);
        if (auto* display = c->GetActions().GetHardwareDisplay())
            display->timerCallback(OutputHWDisplay::kFirstShowTimer);
    };
    move(10);
    ASSERT_NE(RecordingVoice::sLast, nullptr);
    EXPECT_TRUE(RecordingVoice::sLast->said.empty());
    c->PerformEdit(kOriginInternal, speech, ParamValue(1.f));
    move(127);
    ASSERT_EQ(RecordingVoice::sLast->said.size(), 2u);
    EXPECT_EQ(RecordingVoice::sLast->said[1].rfind("+", 0), 0u); // the value after the name
    c->PerformEdit(kOriginInternal, speech, ParamValue(0.f));
    move(0);
    EXPECT_EQ(RecordingVoice::sLast->said.size(), 2u);
    c->SetMIDICCAssigned(static_cast<int32_t>(volume), -1, -1, false, false);
    SetSpeechOutputFactory(nullptr);
}

// A hardware move of a macro with one destination shows the name its user
// gave it, on the controller's display and in the interface's status line.
TEST_F(MidiController, AMovedMacroShowsTheNameItsUserGaveIt)
{
    ScopedMessageThreadAccess access;
    const uint32_t macro = Id("Macro6");
    const uint32_t macroName = Id("MacroMap6Name");
    const uint32_t gate = Id("ModSlot1_Amount");
    const auto display = c->GetReservedInternalParamIdEntry(kReservedHardwareDisplay, 0);
    if (macro == kInvalidParamId || macroName == kInvalidParamId || gate == kInvalidParamId || !display)
        GTEST_SKIP() << "instrument without named macros or a hardware display";
    ParamMappingMgr& mapping = c->GetParamMappingMgr();
    mapping.SelectEditedMacro(5);
    mapping.AssignParamToEditedMacro(static_cast<int32_t>(gate));
    std::string name = "Drive";
    name.resize(32, '\0');
    c->PerformEdit(kOriginInternal, macroName, ParamValue(name.data(), name.size()));
    c->SetMIDICCAssigned(static_cast<int32_t>(macro), 22, 0, false, false);
    SendCc(22, 0, 64);
    OutputHWDisplay* hardware = c->GetActions().GetHardwareDisplay();
    ASSERT_NE(hardware, nullptr);
    hardware->timerCallback(OutputHWDisplay::kFirstShowTimer);
    uint32_t size = 0;
    const uint8_t* data = nullptr;
    ASSERT_TRUE(c->GetInternalParamData(*display, size, data));
    const std::string shown(reinterpret_cast<const char*>(data), size);
    EXPECT_EQ(shown.rfind("Drive:\n", 0), 0u) << shown;
    c->SetMIDICCAssigned(static_cast<int32_t>(macro), -1, -1, false, false);
}

// A hardware move of the effects filter's cutoff asks the engine for its
// value text: the display holds the name line alone until the engine's
// answer comes with the next blocks, and an earlier answer is not taken
// for the new value's.
TEST_F(MidiController, AMovedCutoffShowsTheTextTheEngineWritesForIt)
{
    ScopedMessageThreadAccess access;
    const uint32_t cutoff = Id("fx_filter_cutoff");
    const uint32_t answer = Id("TOOLTIP_TEXT");
    if (!EngineBuilt() || cutoff == kInvalidParamId || answer == kInvalidParamId)
        GTEST_SKIP() << "the demo engine is not built";
    EXPECT_EQ(c->GetParamDescriptor(cutoff).mEngineTextIndex, 0);
    const auto answerText = [&] {
        const ParamValue& value = c->GetParameter(answer).GetValue();
        std::string text(reinterpret_cast<const char*>(value.GetData()), static_cast<size_t>(value.GetSize()));
        return text.substr(0, text.find('\0'));
    };
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, 256, 48000.};
    ASSERT_EQ(c->setupProcessing(setup), kResultOk);
    ASSERT_EQ(c->setActive(true), kResultOk);
    c->setProcessing(true);
    StereoOutputBlock block(256);
    OutputHWDisplay* hardware = c->GetActions().GetHardwareDisplay();
    ASSERT_NE(hardware, nullptr);
    c->SetMIDICCAssigned(static_cast<int32_t>(cutoff), 23, 0, false, false);

    for (const int ccValue : {0, 127})
    {
        // The host hands the controller to the edit side and to the block.
        ASSERT_EQ(SendCc(23, 0, ccValue), kResultOk);
        EXPECT_EQ(hardware->GetHeaderText(), "FX Filter Cutoff") << "the name line alone until the engine answers";
        EXPECT_EQ(hardware->GetPendingTextId(), static_cast<int32_t>(answer));
        EXPECT_EQ(answerText(), "") << "the answer to the last move is gone";
        EngineTest::ParamChanges changes;
        changes.Add(first + 23, {{0, ccValue / 127.}});
        block.data.inputParameterChanges = &changes;
        for (int i = 0; i < 8 && answerText().empty(); ++i)
        {
            ASSERT_EQ(c->process(block.data), kResultOk);
            block.data.inputParameterChanges = nullptr;
            c->GetProcessDataManager()->timerCallback();
        }
        block.data.inputParameterChanges = nullptr;
        hardware->timerCallback(OutputHWDisplay::kFirstShowTimer);
        const std::string text = ccValue == 0 ? "20 Hz (D#0)" : "20000 Hz (D#10)";
        EXPECT_EQ(answerText(), text);
        EXPECT_EQ(hardware->GetStatusText(), "FX Filter Cutoff " + text);
        EXPECT_EQ(hardware->GetHeaderText(), "FX Filter Cutoff" + text.substr(0, OutputHWDisplay::kLineLength));
        EXPECT_EQ(hardware->GetPendingTextId(), -1);
    }
    c->SetMIDICCAssigned(static_cast<int32_t>(cutoff), -1, -1, false, false);
    c->setProcessing(false);
    c->setActive(false);
}

// MPE through the host's controller mapping: with MPE on, a controller of a
// member channel drives that channel's expression, and only the notes played
// on that channel follow it (each note here is the only one on its channel).
struct MpeCase
{
    const char* name;
    int16 controller;
    double value;
    double movedFrequency; // a partial of the note on channel 1
    double lowest, highest; // its level after the move over before
    double arrivedFrequency; // where that partial goes (0: it stays)
};

void PrintTo(const MpeCase& t, std::ostream* os)
{
    *os << t.name;
}

class MpeExpression : public MidiController, public ::testing::WithParamInterface<MpeCase>
{
};

// A partial's level over samples [from, from + n) of the left channel (Hann window).
double PartialLevel(const std::vector<float>& x, size_t from, size_t n, double frequency, double rate)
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

TEST_P(MpeExpression, MovesOnlyTheNoteOfItsChannel)
{
    const MpeCase& t = GetParam();
    if (!EngineBuilt())
        GTEST_SKIP() << "the demo engine is not built";
    ScopedMessageThreadAccess access;
    const uint32_t enabled = Id("MPE_Enabled");
    ASSERT_NE(enabled, kInvalidParamId);
    Vst::ParamID mapped = 0;
    ASSERT_EQ(c->getMidiControllerAssignment(0, 1, t.controller, mapped), kResultOk);
    const Vst::ParamID plain = mapped;
    c->PerformEdit(kOriginInternal, enabled, ParamValue(1.f));
    ASSERT_EQ(c->getMidiControllerAssignment(0, 1, t.controller, mapped), kResultOk);
    EXPECT_NE(mapped, plain) << "MPE off maps the controller to a parameter of every channel";

    constexpr double kRate = 48000.;
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, 256, kRate};
    ASSERT_EQ(c->setupProcessing(setup), kResultOk);
    ASSERT_EQ(c->setActive(true), kResultOk);
    c->setProcessing(true);
    StereoOutputBlock block(256);
    // C4 on channel 1 and G4 on channel 2, held 0.2 s, then released and let die.
    // echoed: the edits the host got from the plug-in, sent back with the first block.
    const auto play = [&](bool move, const RecordingComponentHandler* echoed = nullptr) {
        EngineTest::EventList on, off;
        on.NoteOn(0, 60, 0.8f, 1);
        on.NoteOn(0, 67, 0.8f, 2);
        off.NoteOff(0, 60, 1);
        off.NoteOff(0, 67, 2);
        EngineTest::ParamChanges changes;
        if (move)
            changes.Add(mapped, {{0, t.value}});
        if (echoed != nullptr)
            for (const auto& [id, value] : echoed->edits)
                changes.Add(id, {{0, value}});
        std::vector<float> out;
        for (int i = 0; i < 40; ++i)
        {
            block.data.inputEvents = i == 0 ? &on : nullptr;
            block.data.inputParameterChanges = i == 0 ? &changes : nullptr;
            EXPECT_EQ(c->process(block.data), kResultOk);
            out.insert(out.end(), block.left.begin(), block.left.end());
        }
        block.data.inputParameterChanges = nullptr;
        block.data.inputEvents = &off;
        for (int i = 0; i < 200; ++i)
        {
            c->process(block.data);
            block.data.inputEvents = nullptr;
        }
        return out;
    };
    const std::vector<float> before = play(false);
    const std::vector<float> after = play(true);
    const auto ratio = [&](double frequency) {
        const double was = PartialLevel(before, 2048, 8192, frequency, kRate);
        EXPECT_GT(was, 1e-3) << frequency << " Hz sounds";
        return PartialLevel(after, 2048, 8192, frequency, kRate) / was;
    };
    const double moved = ratio(t.movedFrequency);
    EXPECT_GE(moved, t.lowest);
    EXPECT_LE(moved, t.highest);
    if (t.arrivedFrequency > 0)
        EXPECT_GT(PartialLevel(after, 2048, 8192, t.arrivedFrequency, kRate) /
                      PartialLevel(before, 2048, 8192, t.movedFrequency, kRate),
                  0.5)
            << "the partial sounds at " << t.arrivedFrequency << " Hz";
    // G4 on channel 2: its fundamental and its fifth partial stay.
    for (const double steady : {392.0, 5 * 392.0})
    {
        const double kept = ratio(steady);
        EXPECT_GT(kept, 0.8) << steady << " Hz";
        EXPECT_LT(kept, 1.25) << steady << " Hz";
    }

    // MPE off: nothing drives the channel any more, so its note plays as before the move.
    RecordingComponentHandler host;
    c->setComponentHandler(&host);
    c->PerformEdit(kOriginInternal, enabled, ParamValue(0.f));
    c->setComponentHandler(nullptr);
    const std::vector<float> rested = play(false, &host);
    const double back =
        PartialLevel(rested, 2048, 8192, t.movedFrequency, kRate) / PartialLevel(before, 2048, 8192, t.movedFrequency, kRate);
    EXPECT_GT(back, 0.8) << "after MPE is off";
    EXPECT_LT(back, 1.25) << "after MPE is off";
    c->setProcessing(false);
    c->setActive(false);
}

INSTANTIATE_TEST_SUITE_P(
    Demo, MpeExpression,
    ::testing::Values(
        // Two semitones up of the member channel's 48: C4's fundamental moves to D4.
        MpeCase{"Bend", 129, 0.5 + 2.0 / 96.0, 261.63, 0.0, 0.1, 293.66},
        // Full pressure: half as loud again.
        MpeCase{"Pressure", 128, 1.0, 261.63, 1.3, 1.7, 0},
        // No pressure, as a controller sends at the note's start: the level stays.
        MpeCase{"NoPressure", 128, 0.0, 261.63, 0.8, 1.25, 0},
        // No slide: two octaves darker, so C4's eighth partial falls.
        MpeCase{"Slide", 74, 0.0, 8 * 261.63, 0.0, 0.5, 0}),
    [](const ::testing::TestParamInfo<MpeCase>& info) { return std::string(info.param.name); });

// No selection is -1 on the way back too (as an unsigned id it reads as
// parameter 0), and the assignment list hears of every selection.
TEST_F(MidiController, LearnSelectionClearsToNoneAndIsAnnounced)
{
    if (!c->HasReservedInternalParam(kReservedCurrentParamIdSelected, 0))
        GTEST_SKIP() << "instrument without MIDI learn parameters";
    struct Spy : JuceQuarvinLib::MidiConfigManager::IListener
    {
        void OnMidiConfigChanged() override {}
        void OnSelectedParamChanged(int32_t paramId) override { seen.push_back(paramId); }
        void OnAssignmentChanged(int32_t, int32_t, int32_t, float, float) override {}
        void OnMinMaxChanged(int32_t, int32_t, float, float) override {}
        std::vector<int32_t> seen;
    } spy;
    ScopedMessageThreadAccess access;
    c->AddListener(&spy);
    c->SelectParameterForMidiLearn(0);
    EXPECT_EQ(c->GetSelectedParamIdForMidiLearn(), 0);
    c->SelectParameterForMidiLearn(-1);
    EXPECT_EQ(c->GetSelectedParamIdForMidiLearn(), -1);
    c->RemoveListener(&spy);
    EXPECT_EQ(spy.seen, (std::vector<int32_t>{0, -1}));
}

// Which of the demo's two hardware controllers an instance starts with,
// from the MIDI devices plugged in and the one chosen last time.
struct PluggedCase
{
    const char* what;
    std::vector<std::string> devices;
    const char* lastChosen; // null: never chosen
    const char* expected;
};

void PrintTo(const PluggedCase& c, std::ostream* os)
{
    *os << c.what;
}

class PluggedController : public TestController
{
public:
    explicit PluggedController(std::vector<std::string> devices) : mDevices(std::move(devices)) {}
    void CreateOutputMidiManager() override
    {
        mOutputMidiManager = std::make_unique<OutputMidiManager>(
            this, static_cast<int32_t>(RpnValueMode::Normalized), std::make_unique<RecordingPortSystem>(mDevices));
    }

private:
    std::vector<std::string> mDevices;
};

class MidiControllerChoice : public ::testing::TestWithParam<PluggedCase>
{
protected:
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove(SettingsFolder() / "plugin.pref.xml", ignored);
    }
};

// Runs on the message thread, as a host's initialize does there.
void OnMessageThread(std::function<void()> body)
{
    juce::MessageManager::getInstance()->callFunctionOnMessageThread(
        [](void* f) -> void* {
            (*static_cast<std::function<void()>*>(f))();
            return nullptr;
        },
        &body);
}

TEST_P(MidiControllerChoice, TheConnectedControllerIsChosenAtStartAndItsControllersPlay)
{
    const PluggedCase& p = GetParam();
    TestRoot();
    std::error_code ignored;
    std::filesystem::remove(SettingsFolder() / "plugin.pref.xml", ignored);
    if (p.lastChosen != nullptr)
    {
        ControllerPtr before = MakeController();
        ScopedMessageThreadAccess access;
        before->SetMidiControllerPreference(p.lastChosen);
        ASSERT_EQ(before->terminate(), kResultOk);
    }
    ControllerPtr c(new PluggedController(p.devices));
    OnMessageThread([&] {
        ASSERT_EQ(c->initialize(nullptr), kResultOk);
        const int32_t listId = c->mSpecialParamIds.mReservedInternal[0][kReservedMidiController];
        ASSERT_NE(listId, -1);
        BaseParameter* list = c->FindParameter(static_cast<uint32_t>(listId));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->GetItems(), (std::vector<std::string>{"Demo Pad 16", "Demo Pad 16", "Demo Keys 49"}));
        const size_t shown = static_cast<size_t>(std::lround(list->GetValue().GetFloat() * 2.f));
        EXPECT_EQ(list->GetItems()[shown], p.expected) << p.what;
        EXPECT_EQ(c->mOutputMidiManager->GetCurrentControllerName(), p.expected) << p.what;
        EXPECT_EQ(c->GetCurrentControllerMIDIConfigName(), p.expected) << p.what;

        // The keyboard's wheel plays the first macro; the pad has no controller 1.
        const uint32_t first = c->GetParamDescProxy().GetFirstMIDICCHelperVstIndex(0);
        const uint32_t macro = c->GetFunParamNameToId(0)("Macro1");
        ASSERT_NE(first, kInvalidParamId);
        ASSERT_NE(macro, kInvalidParamId);
        c->ResetTakeoverStates();
        c->PerformEdit(kOriginInternal, macro, ParamValue(0.f));
        EXPECT_EQ(c->setParamNormalized(first + 1, 100 / 127.), kResultOk);
        const bool keys = std::string(p.expected) == "Demo Keys 49";
        EXPECT_NEAR(c->GetParamValue(macro), keys ? 100.f / 127.f : 0.f, 1e-5f) << p.what;
        EXPECT_EQ(c->terminate(), kResultOk);
    });
}

INSTANTIATE_TEST_SUITE_P(
    Devices, MidiControllerChoice,
    ::testing::Values(
        PluggedCase{"only the keyboard", {"Other", "Demo Keys 49 MIDI 1"}, nullptr, "Demo Keys 49"},
        PluggedCase{"only the keyboard, the pad chosen last time", {"Demo Keys 49 MIDI 1"}, "Demo Pad 16",
                    "Demo Keys 49"},
        PluggedCase{"nothing plugged in", {"Other"}, nullptr, "Demo Pad 16"},
        PluggedCase{"nothing plugged in, the keyboard chosen last time", {}, "Demo Keys 49", "Demo Keys 49"},
        PluggedCase{"both", {"Demo Keys 49 MIDI 1", "Demo Pad 16 MIDI 1"}, nullptr, "Demo Pad 16"},
        PluggedCase{"both, the keyboard chosen last time", {"Demo Pad 16 MIDI 1", "Demo Keys 49 MIDI 1"},
                    "Demo Keys 49", "Demo Keys 49"}));

} // namespace MidiControllerTestsLocal
