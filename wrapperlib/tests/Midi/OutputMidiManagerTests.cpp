/*
 * Runs OutputMidiManager against a fake host and recording ports, from reading controller
 * definitions in XML to the bytes that reach a device. Tests on the Loaded fixture parse kPad and
 * then select a controller, which opens its device and sends its init actions; a parameter change,
 * a direct action or a queued audio event then shows up in a RecordingPort. The other tests cover
 * ending the sender thread, RPN actions taken from a MIDI configuration, the message of each
 * loading error, and a real ALSA port where there is one.
 */
#include "Midi/OutputMidiManager.h"

#include "CException.h"
#include "Midi/HWMessages.h"
#include "Midi/MidiConfigManager.h"
#include "MidiTestPorts.h"
#include "Params/ParameterDescriptors.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>
#include <unistd.h>

// The file's own names: its unity batch holds other test files.
namespace OutputMidiManagerTestsLocal
{

using namespace Quarvin;
using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
namespace fs = std::filesystem;

namespace
{

// The number of names matters: an item list for P4 in a definition must have exactly as many
// entries, which the ListLength error case checks with three.
const std::vector<std::string> kModes = {"A", "B", "C", "D"};

// Parameters 1..4 by name "P1".."P4"; P4 is a list of four items.
class OutputMidiManagerFakeHost : public IOutputMidiHost
{
public:
    OutputMidiManagerFakeHost()
    {
        for (uint32_t id = 1; id <= 4; ++id)
            mParams.emplace(id, std::make_unique<InternalParam>(id, "P" + std::to_string(id), id == 4,
                                                                id == 4 ? &kModes : nullptr, "", 0.f));
    }
    BaseParameter* FindMidiOutputParam(uint32_t id) override
    {
        // An unknown id gives null rather than an exception; the NoAction case uses id 9 for this.
        const auto it = mParams.find(id);
        return it == mParams.end() ? nullptr : it->second.get();
    }
    const ParamDescriptor* FindMidiOutputDescriptor(uint32_t) override { return &mDescriptor; }
    std::string GetMidiControllerPreference() override { return mPreference; }
    void SetMidiControllerPreference(const std::string& name) override { mPreference = name; }

    static int32_t Resolve(const std::string& name)
    {
        // "P3" gives 3. Anything else gives -1, which the loader reports as a bad parameter name,
        // as the BadName case expects for "Q".
        return name.size() == 2 && name[0] == 'P' && name[1] >= '1' && name[1] <= '4' ? name[1] - '0' : -1;
    }

    std::map<uint32_t, std::unique_ptr<InternalParam>> mParams;
    ParamDescriptor mDescriptor;
    std::string mPreference;
};

// The file exists as long as the object does, so a parse call must finish within the object's
// lifetime. The process id and a counter in the name keep parallel test processes and several
// files in one test apart.
class TempFile
{
public:
    explicit TempFile(const std::string& text)
        : mPath((fs::temp_directory_path() / ("solvane-hw-" + std::to_string(::getpid()) + "-" +
                                              std::to_string(sCounter++) + ".xml"))
                    .string())
    {
        // The unnamed stream is closed at the end of this statement, so the text is written out
        // before the constructor returns.
        std::ofstream(mPath) << text;
    }
    ~TempFile()
    {
        // With an error code, a failed removal does not throw out of the destructor.
        std::error_code ignored;
        fs::remove(mPath, ignored);
    }
    const std::string& Path() const { return mPath; }

private:
    static inline int sCounter = 0;
    std::string mPath;
};

// Covers the forms a definition can take: repeated midiname and inputname attributes, single
// actions, a group with its own init entry, and a controller matched by substring. The two onvalue
// texts are the same number, 0x7F in hexadecimal and 0177 in octal, both 127. The second flags
// node switches off one flag that the first one switched on.
constexpr const char* kPad = R"(<rootnode>
  <defaultcontroller name="Pad"/>
  <controller name="Pad" midiname="Pad Out A" midiname="Pad Out B" inputname="Pad In A" inputname="Pad In B">
    <action type="set_value" version="1" param="P1" itemid="5"/>
    <action type="set_led" version="2" param="P2" itemid="9" transmitfromcc="1"/>
    <action type="set_led" version="2" param="P3" itemid="10" onlyfromcc="1"/>
    <action type="set_led" version="2" init="" itemid="1" onvalue="0x7F"/>
    <actions type="set_value" version="2">
      <param param="P4"><item itemid="1"/><item itemid="2"/><item all_items_off="1"/><item itemid="4"/></param>
      <init itemid="3" onvalue="0177"/>
    </actions>
    <flags display_values="1" can_select_filtering_mode="1"/>
    <flags fix_browsing_params="1" can_select_filtering_mode="0"/>
  </controller>
  <controller name="Knobs" midiname="Knob" substr="1" midiforward="1">
    <action type="set_value" version="2" param="P1" itemid="7"/>
  </controller>
</rootnode>)";

class Loaded : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The manager owns the port system; this plain pointer stays usable while the manager
        // lives. A position in this list is also the index into mPorts, so mPorts[1] is "Pad Out
        // A" and mPorts[3] is "USB Knob 2".
        ports = new RecordingPortSystem({"Other", "Pad Out A", "Pad Out B", "USB Knob 2"});
        manager = std::make_unique<OutputMidiManager>(&host, 1, std::unique_ptr<IMidiPortSystem>(ports));
        // The file is gone once SetUp returns, so the manager has to work from what it parsed
        // here.
        TempFile file(kPad);
        ASSERT_TRUE(manager->ParseXmlFile(file.Path(), OutputMidiManagerFakeHost::Resolve));
    }
    // Makes a definition current on its first connected device.
    void Select(const std::string& name)
    {
        manager->SetCurrentController(manager->FindController(name), ports->mNames, {}, {});
    }
    // Declared before the manager and therefore destroyed after it, because the manager is given
    // the host's address.
    OutputMidiManagerFakeHost host;
    RecordingPortSystem* ports = nullptr;
    std::unique_ptr<OutputMidiManager> manager;
};

// Complete system exclusive message, from 0xF0 to 0xF7, as expected for actions of version 1.
// Tests compare whole messages, so a wrong header fails them just as a wrong item or level does.
MidiBytes V1(uint8_t kind, uint8_t item, uint8_t level)
{
    return {0xF0, 0x00, 0x3A, 0x51, 0x02, kind, 0x03, item, level, 0xF7};
}
// The same for version 2, whose header is longer. In these tests kind is 0x10 for set_led and 0x00
// for set_value.
MidiBytes V2(uint8_t kind, uint8_t item, uint8_t level)
{
    return {0xF0, 0x00, 0x3A, 0x51, 0x7F, 0x42, 0x02, 0x00, kind, item, level, 0xF7};
}

} // namespace

TEST_F(Loaded, DefinitionsHoldWhatTheFileSays)
{
    const SHWController& pad = manager->FindController("Pad");
    EXPECT_EQ(pad.mOutputNames, (std::vector<std::string>{"Pad Out A", "Pad Out B"}));
    EXPECT_EQ(pad.mInputNames, (std::vector<std::string>{"Pad In A", "Pad In B"}));
    // Ends the test here if the count is wrong, before the lookups below could throw.
    ASSERT_EQ(pad.mParamActions.size(), 4u);
    EXPECT_EQ(pad.mParamActions.at(2).mCcMode, static_cast<int32_t>(HWCcMode::TransmitFromCC));
    EXPECT_EQ(pad.mParamActions.at(3).mCcMode, static_cast<int32_t>(HWCcMode::OnlyFromCC));
    // The third list entry is all_items_off, stored as item id 0. This is why an explicit itemid
    // of 0 is an error.
    EXPECT_EQ(pad.mParamActions.at(4).mItemIds, (std::vector<int32_t>{1, 2, 0, 4}));
    ASSERT_EQ(pad.mInitActions.size(), 2u); // "action" first, then the group's "init"
    EXPECT_EQ(pad.mInitActions[0].mOnValue, 127);
    EXPECT_EQ(pad.mInitActions[1].mOnValue, 127);
    EXPECT_EQ(pad.mInitActions[1].mVersion, 2u);
    // can_select_filtering_mode is missing here because the later flags node set it to 0; flags
    // named in just one node are kept.
    EXPECT_EQ(pad.mFlags, kFlagDisplayValues | kFlagFixBrowsingParams);
    EXPECT_TRUE(manager->FindController("Knobs").mMidiForward);
    EXPECT_TRUE(manager->FindController("Nope").mName.empty());
    EXPECT_EQ(OutputMidiManager::ParseControllerNames(TempFile(kPad).Path()),
              (std::vector<std::string>{"Pad", "Pad", "Knobs"}));
    std::vector<std::string> connected;
    manager->ListOutputDevices(connected);
    // One entry for each connected device that fits a definition: the two Pad outputs and "USB
    // Knob 2", which contains "Knob". "Other" fits none.
    EXPECT_EQ(connected, (std::vector<std::string>{"Pad", "Pad", "Knobs"}));
}

TEST_F(Loaded, OpeningADeviceSendsTheInitActionsAndMatchesDevices)
{
    Select("Pad");
    EXPECT_EQ(manager->GetOutputDeviceName(), "Pad Out A");
    // Selecting a controller also stores its name through the host.
    EXPECT_EQ(host.mPreference, "Pad");
    EXPECT_TRUE(manager->DisplaysValues());
    // Init actions go out in definition order on opening: the set_led for item 1, then the group's
    // set_value for item 3.
    EXPECT_EQ(ports->mPorts[1]->Take(), (std::vector<MidiBytes>{V2(0x10, 1, 127), V2(0x00, 3, 127)}));
    // Re-selection keeps the open device wherever it stands in the list.
    std::vector<std::string> moved = {"Pad Out A", "x"};
    manager->SetCurrentController(manager->FindController("Pad"), moved, {}, {});
    EXPECT_EQ(manager->GetOutputDeviceName(), "Pad Out A");

    // Inputs and outputs are paired by position, so the second input name leads to the second
    // output, "Pad Out B".
    EXPECT_TRUE(manager->DetectController("Pad In B"));
    EXPECT_EQ(manager->GetOutputDeviceName(), "Pad Out B");
    EXPECT_EQ(manager->GetInputDeviceName(), "Pad In B");
    // A substring match opens the device of the detected name itself.
    EXPECT_TRUE(manager->DetectController("My Knob 1"));
    EXPECT_EQ(manager->GetCurrentControllerName(), "Knobs");
    EXPECT_FALSE(manager->HasOpenOutput()); // no such output device
    EXPECT_TRUE(manager->DetectController("USB Knob 2"));
    EXPECT_EQ(manager->GetOutputDeviceName(), "USB Knob 2");
    // A name that fits no definition leaves the current controller as it was.
    EXPECT_FALSE(manager->DetectController("Unknown"));
    EXPECT_EQ(manager->GetCurrentControllerName(), "Knobs");
}

struct OriginCase
{
    const char* name;
    uint32_t param;
    ParamChangeOrigin origin;
    bool sent;
};

class OriginRules : public Loaded, public ::testing::WithParamInterface<OriginCase>
{
};

TEST_P(OriginRules, CcModeAndOriginDecide)
{
    Select("Pad");
    // Throws away the init messages sent by the selection, so that the count below reflects the
    // parameter change alone.
    ports->mPorts[1]->Take();
    manager->OnParamChanged(GetParam().param, ParamValue(1.f), GetParam().origin);
    EXPECT_EQ(ports->mPorts[1]->Count() != 0, GetParam().sent);
}

// The parameters stand for the three modes in kPad: P1 has no mode and does not echo hardware
// moves, P2 has transmitfromcc and echoes them, P3 has onlyfromcc and sends nothing else. Changes
// from the host and ghost changes are not sent for P1.
INSTANTIATE_TEST_SUITE_P(Cases, OriginRules,
                         ::testing::Values(OriginCase{"HostIgnored", 1, kOriginExternal, false},
                                           OriginCase{"GhostIgnored", 1, kOriginGhost, false},
                                           OriginCase{"InterfaceSent", 1, kOriginInternal, true},
                                           OriginCase{"HardwareNotEchoed", 1, kOriginMidiAssignment, false},
                                           OriginCase{"TransmitFromCcEchoed", 2, kOriginMidiAssignment, true},
                                           OriginCase{"OnlyFromCcRefusesOthers", 3, kOriginInternal, false},
                                           OriginCase{"OnlyFromCcSendsHardware", 3, kOriginMidiAssignment, true},
                                           OriginCase{"NoAction", 9, kOriginInternal, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Loaded, AHardwareMoveHoldsBackOutputForFiftyMilliseconds)
{
    Select("Pad");
    auto& port = *ports->mPorts[1];
    port.Take();
    // P1 does not echo hardware, so this sends nothing itself, but it starts the waiting time that
    // also silences the interface change on the next line.
    manager->OnParamChanged(1, ParamValue(0.5f), kOriginMidiAssignment);
    manager->OnParamChanged(1, ParamValue(0.5f), kOriginInternal);
    EXPECT_EQ(port.Count(), 0u);
    // Ten milliseconds longer than the waiting time; a shorter sleep could let the next change
    // fall inside it.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    manager->OnParamChanged(1, ParamValue(0.5f), kOriginInternal);
    EXPECT_EQ(port.Take(), (std::vector<MidiBytes>{V1(0x02, 5, 64)}));
    // Through the parameter itself: the manager listens to every parameter with an action.
    manager->AddParamListeners();
    // For a list of four, 0.6 selects the third item, whose id in kPad is 0 for all items off. The
    // manager answers by sending level 0 to each of the other ids: 1, 2 and 4.
    host.mParams[4]->SetValue(ParamValue(0.6f), kOriginInternal, kNotifyAlways);
    EXPECT_EQ(port.Take(), (std::vector<MidiBytes>{V2(0, 1, 0), V2(0, 2, 0), V2(0, 4, 0)}));
    // P3 is included although its mode refuses interface changes: 1 + 1 + 1 + 3 messages make the
    // six.
    manager->SendCurrentValues();
    EXPECT_EQ(port.Count(), 6u); // P1's value, P2 and P3's lights, P4's three items off
}

TEST_F(Loaded, UnknownVersionsAndNoDeviceSendNothing)
{
    SHWAction action;
    action.mType = static_cast<uint64_t>(HWActionType::SetValue);
    action.mVersion = 1;
    action.mItemId = 2;
    // Without an open device this call has to return quietly.
    manager->ExecuteAction(action, ParamValue(1.f)); // no device yet
    Select("Pad");
    auto& port = *ports->mPorts[1];
    port.Take();
    action.mVersion = 3;
    manager->ExecuteAction(action, ParamValue(1.f));
    action.mVersion = 1;
    // The display action exists from version 2 on. The loader rejects it in version 1, and
    // executing it directly sends nothing.
    action.mType = static_cast<uint64_t>(HWActionType::Lcd);
    manager->ExecuteAction(action, ParamValue(1.f));
    // A type number that no action uses is ignored too.
    action.mType = 7;
    manager->ExecuteAction(action, ParamValue(1.f));
    EXPECT_EQ(port.Count(), 0u);
    action.mType = static_cast<uint64_t>(HWActionType::Lcd);
    action.mVersion = 2;
    const std::string text = "Cutoff:\n1200 Hz";
    // The text travels in the parameter value, and both of its lines go out in one display
    // message.
    manager->ExecuteAction(action, ParamValue(text.data(), text.size()));
    EXPECT_EQ(port.Take(), (std::vector<MidiBytes>{HWMessages::DisplayMessage(text)}));
}

TEST_F(Loaded, TheAudioQueueHoldsFiveHundredTwelveEventsAndTheSenderSendsThem)
{
    Select("Knobs");
    EXPECT_TRUE(manager->IsMidiForward());
    auto& port = *ports->mPorts[3];
    {
        // The sender thread is busy with nothing while the queue fills.
        size_t accepted = 0;
        // Nothing wakes the sender during this loop, so the queue fills up: of 600 events 512 are
        // accepted, and the other 88 are counted as dropped.
        for (int i = 0; i < 600; ++i)
            accepted += manager->AddParameterPacketOnAudioMidiOutputQueue({1, 0, 0.5f}) ? 1 : 0;
        EXPECT_EQ(accepted, OutputMidiManager::kAudioQueueCapacity);
        EXPECT_EQ(manager->GetDroppedEventCount(), 88u);
    }
    // Queueing alone does not make the sender run in this test; this call starts the sending.
    manager->WakeSender();
    // The sender takes an event off the queue before it writes it: the port,
    // not the empty queue, says when the last one is out.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (port.Count() < OutputMidiManager::kAudioQueueCapacity && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(manager->IsAudioQueueEmpty());
    const auto sent = port.Take();
    // Equal events are not merged: 512 copies of the same value give 512 messages. Stopping here
    // on a wrong size also protects the access to the first element.
    ASSERT_EQ(sent.size(), OutputMidiManager::kAudioQueueCapacity);
    EXPECT_EQ(sent.front(), V2(0x00, 7, 64));
    // The same engine value through the message thread is not sent twice.
    manager->OnParamChanged(1, ParamValue(0.5f), kOriginProcessor);
    EXPECT_EQ(port.Count(), 0u);
}

TEST(OutputMidiManagerLife, DestroyingWhileTheSenderWaitsEndsPromptly)
{
    const auto start = std::chrono::steady_clock::now();
    {
        // Works without a host and without devices, since nothing but construction and destruction
        // is tested.
        OutputMidiManager manager(nullptr, 1, std::make_unique<RecordingPortSystem>(std::vector<std::string>{}));
        // Gives the sender thread time to start and begin waiting, which is the state the
        // destructor has to end. The clock is read after the closing brace, so the time includes
        // the destructor.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST(OutputMidiManagerRpn, SendActionsComeFromTheControllerConfiguration)
{
    // The assignments differ in what they should lead to: P1 and P3 get a send action, P2 already
    // has a light action that must stay, and P4 lacks sendrpnbyaction. Configuration and
    // controller are both named "Pad".
    TempFile file(R"(<rootnode><defaultmidiconfig name="Pad"/><defaultcontroller name="Pad"/>
      <midiconfig name="Pad">
        <assignment rpn="7" channel="2" param="P1" sendrpnbyaction="1"/>
        <assignment nrpn="300" channel="0" param="P3" sendrpnbyaction="1"/>
        <assignment rpn="8" channel="0" param="P2" sendrpnbyaction="1"/>
        <assignment rpn="9" channel="0" param="P4"/>
      </midiconfig>
      <controller name="Pad" midiname="Pad Out"><action type="set_led" version="2" param="P2" itemid="9"/></controller>
    </rootnode>)");
    OutputMidiManagerFakeHost host;
    auto* ports = new RecordingPortSystem({"Pad Out"});
    OutputMidiManager manager(&host, 1, std::unique_ptr<IMidiPortSystem>(ports));
    JuceQuarvinLib::MidiConfigManager configs;
    ASSERT_TRUE(configs.LoadControllerMIDIConfigs(file.Path(), OutputMidiManagerFakeHost::Resolve));
    ASSERT_TRUE(manager.ParseXmlFile(file.Path(), OutputMidiManagerFakeHost::Resolve));
    // Runs after both files are loaded, because it adds to the parsed definitions, and before the
    // selection below uses the result.
    manager.AddRpnSendActions(configs);
    const SHWController& pad = manager.FindController("Pad");
    ASSERT_EQ(pad.mParamActions.size(), 3u); // P2 keeps its light, P4 does not send
    EXPECT_EQ(pad.mParamActions.at(1).GetType(), HWActionType::Rpn);
    // The item id holds channel and number together: 2 * 16384 + 7 = 32775, the form of key that
    // HWMessages::RpnMessages takes.
    EXPECT_EQ(pad.mParamActions.at(1).mItemId, 2u * 16384u + 7u);
    EXPECT_EQ(pad.mParamActions.at(3).GetType(), HWActionType::Nrpn);
    EXPECT_EQ(pad.mParamActions.at(2).GetType(), HWActionType::SetLed);

    manager.SetCurrentController(pad, ports->mNames, {}, {});
    manager.OnParamChanged(3, ParamValue(0.5f), kOriginInternal);
    // 0.5 becomes the 14-bit value 8191, and the key is just 300 because the channel is 0.
    EXPECT_EQ(ports->mPorts[0]->Take(), HWMessages::RpnMessages(true, 300, 8191));
    // The four controller messages go out as one block, so another message cannot come between the
    // number and its data.
    EXPECT_EQ(ports->mPorts[0]->mBlocks, 1);
}

// The controller text is placed inside a root node by the test. The message needs to be just a
// part of the exception's text.
struct BadFile
{
    const char* name;
    const char* controller;
    const char* message;
};

class DefinitionErrors : public ::testing::TestWithParam<BadFile>
{
};

TEST_P(DefinitionErrors, FirstErrorEndsTheLoadWithItsMessage)
{
    OutputMidiManagerFakeHost host;
    OutputMidiManager manager(&host, 1, std::make_unique<RecordingPortSystem>(std::vector<std::string>{}));
    TempFile file(std::string(R"(<rootnode><defaultcontroller name="C"/>)") + GetParam().controller + "</rootnode>");
    try
    {
        manager.ParseXmlFile(file.Path(), OutputMidiManagerFakeHost::Resolve);
        // Reached if the definition loads without an exception, which is itself a failure.
        FAIL() << "loaded";
    }
    catch (const CException& e)
    {
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    }
    // A failed load leaves no partly read controller behind.
    EXPECT_TRUE(manager.GetControllers().empty());
}

// Each definition breaks one rule. Several sit right at a limit: onvalue 128 is one above the
// highest level, and a list of three items meets a parameter with four. BothCcModes sets both
// attributes to 0, which shows that their presence counts and not their value. Twice assigns P1
// once in a single action and once in a group, so the check spans both forms.
INSTANTIATE_TEST_SUITE_P(
    Cases, DefinitionErrors,
    ::testing::Values(
        BadFile{"InputCount", R"(<controller name="C" midiname="a" midiname="b" inputname="x"/>)",
                "there must be as much midi input names as output names"},
        BadFile{"SubstrAndInput", R"(<controller name="C" midiname="a" inputname="x" substr="1"/>)",
                "if you're using substr attribute, you can't use inputname."},
        BadFile{"LcdInit", R"(<controller name="C" midiname="a"><action type="lcd" version="2" init=""/></controller>)",
                "C: lcd action can't be done at init."},
        BadFile{"LcdVersion1", R"(<controller name="C" midiname="a"><action type="lcd" version="1" param="P1"/></controller>)",
                "C: Action 'lcd' not supported by protocol version 1"},
        BadFile{"VersionThree", R"(<controller name="C" midiname="a"><action type="set_led" version="3" param="P1" itemid="1"/></controller>)",
                "C: Bad version for action node: '3'. Max version is 2"},
        BadFile{"VersionText", R"(<controller name="C" midiname="a"><action type="set_led" version="x" param="P1" itemid="1"/></controller>)",
                "C: Bad version for action node: 'x'"},
        BadFile{"UnknownType", R"(<controller name="C" midiname="a"><action type="blink" version="1" param="P1"/></controller>)",
                "C: Unknown midi message type 'blink'"},
        BadFile{"NoInitNoParam", R"(<controller name="C" midiname="a"><action type="set_led" version="1" itemid="1"/></controller>)",
                "single action node requires"},
        BadFile{"GroupWithParam", R"(<controller name="C" midiname="a"><actions type="set_led" version="1" param="P1"/></controller>)",
                "actions node can't have"},
        BadFile{"BadName", R"(<controller name="C" midiname="a"><action type="set_led" version="1" param="Q" itemid="1"/></controller>)",
                "C: bad parameter name: Q"},
        BadFile{"Twice", R"(<controller name="C" midiname="a"><action type="set_led" version="1" param="P1" itemid="1"/><actions type="set_led" version="1"><param param="P1" itemid="2"/></actions></controller>)",
                "C: paramid 1 have been assigned two times."},
        BadFile{"OnValueRange", R"(<controller name="C" midiname="a"><action type="set_led" version="1" param="P1" itemid="1" onvalue="128"/></controller>)",
                "C: onvalue must be between 0 and 127."},
        BadFile{"OnValueOnLcd", R"(<controller name="C" midiname="a"><action type="lcd" version="2" param="P1" onvalue="x"/></controller>)",
                "C: lcd: can't have 'onvalue' attribute."},
        BadFile{"BothCcModes", R"(<controller name="C" midiname="a"><action type="set_led" version="1" param="P1" itemid="1" transmitfromcc="0" onlyfromcc="0"/></controller>)",
                "can't have both transmitfromcc and onlyfromcc."},
        BadFile{"ItemAndList", R"(<controller name="C" midiname="a"><action type="set_led" version="1" param="P1" itemid="1"><item itemid="2"/></action></controller>)",
                "C: action on init : can't have an itemid attribute and a list of items'"},
        BadFile{"ItemZero", R"(<controller name="C" midiname="a"><action type="set_led" version="1" param="P1"><item itemid="0"/></action></controller>)",
                "cannot have itemid=0"},
        BadFile{"ItemAbove127", R"(<controller name="C" midiname="a"><action type="set_led" version="2" param="P1" itemid="130"/></controller>)",
                "C: itemid 130 is above 127."},
        BadFile{"ListLength", R"(<controller name="C" midiname="a"><actions type="set_led" version="1"><param param="P4"><item itemid="1"/><item itemid="2"/><item itemid="3"/></param></actions></controller>)",
                "C: nb items (3) MUST BE EQUAL to param nb items (4)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DefinitionFile, DefaultControllerWithoutDefinitionAndPreferredName)
{
    OutputMidiManagerFakeHost host;
    // This name fits neither controller in the file, so the preference cannot select one.
    host.mPreference = "Other";
    OutputMidiManager manager(&host, 1, std::make_unique<RecordingPortSystem>(std::vector<std::string>{}));
    TempFile file(R"(<rootnode><defaultcontroller name="Ghost"/><controller name="C" midiname="a"/></rootnode>)");
    ASSERT_TRUE(manager.ParseXmlFile(file.Path(), OutputMidiManagerFakeHost::Resolve));
    // The default controller counts as an entry of its own, although the file defines just "C".
    ASSERT_EQ(manager.GetControllers().size(), 2u);
    const SHWController& ghost = manager.FindController("Ghost");
    EXPECT_FALSE(ghost.mOpenOutput);
    EXPECT_TRUE(ghost.mOutputNames.empty());
    // Outside the message thread nothing is selected.
    EXPECT_TRUE(manager.GetCurrentControllerName().empty());

    TempFile empty(R"(<rootnode><defaultcontroller name="x"/></rootnode>)");
    // A file without any controller node is refused with false, not an exception, and the two
    // controllers from the first load are dropped. The ghost reference is therefore not used after
    // this call.
    EXPECT_FALSE(manager.ParseXmlFile(empty.Path(), OutputMidiManagerFakeHost::Resolve));
    EXPECT_TRUE(manager.GetControllers().empty());
    EXPECT_TRUE(OutputMidiManager::ParseControllerNames(empty.Path()).empty());
}

// A real ALSA sequencer port, where the machine has one.
TEST(SystemMidiPorts, ListsAndOpensAlsaOutputs)
{
    // Machines without the sequencer device, such as many build servers, skip the test instead of
    // failing it.
    if (!fs::exists("/dev/snd/seq"))
        GTEST_SKIP() << "no ALSA sequencer (/dev/snd/seq): the sender was tested through recording ports only";
    auto ports = CreateSystemMidiPorts();
    const auto names = ports->GetOutputDeviceNames();
    if (names.empty())
        GTEST_SKIP() << "ALSA sequencer without output ports";
    // Takes whichever output is listed first, so the messages below reach a real port on the
    // machine running the test.
    auto port = ports->OpenOutput(0);
    ASSERT_NE(port, nullptr);
    // Nothing can be read back from a real port; the two sends pass if they return without an
    // exception or crash.
    port->SendMessageNow({0xB0, 7, 100});
    port->SendBlockNow(HWMessages::RpnMessages(false, 7, 8191));
}

} // namespace OutputMidiManagerTestsLocal
