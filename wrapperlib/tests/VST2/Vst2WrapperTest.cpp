/*
 * Drives a small VST3 synth through the VST 2.4 adapter the way a host would, and checks what
 * arrives on either side. CreateVst2Effect gets a factory that makes TestSynth; MIDI, parameters
 * and blocks then go in through the AEffect's entries, while the synth records the events,
 * changes, block sizes and setups it receives. Calls in the other direction land in
 * FakeHostCallback, which stores them in the fixture's FakeHost by way of gHost. Statics lead the
 * tests to the latest synth and view, so a test sets the static switches before Open and reads
 * TestSynth::sLast after it. Audio is rendered between Start and a closing effMainsChanged with 0.
 */
#include "VST3/VST2/Vst2Wrapper.h"
#include "VST3/sdk/ClassFactory.h"
#include "VST3/sdk/SingleComponentEffect.h"

#include <pluginterfaces/base/ibstream.h>
#include <public.sdk/source/common/pluginview.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <chrono>
#include <thread>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace Vst2WrapperTestLocal
{

using namespace Steinberg;
using namespace Steinberg::Vst;
// The SDK's, not the shell's one that a neighbour in the unity batch brings in.
using Steinberg::Vst::ParamValue;
using Quarvin::WrapperLib::Vst2::CreateVst2Effect;

namespace
{
// ---- a small VST3 synth: a sine at the last note's pitch, scaled by "Gain"

const ViewRect kSize(0, 0, 320, 200);

// Editor whose records are partly static, so that a test can still read them once the wrapper has
// let the view go: sRemoved is checked after effEditClose.
class TestView : public CPluginView
{
public:
    TestView() : CPluginView(&kSize) { sInstance = this; }
    // Clears the pointer whichever view it names, so sInstance is dependable while at most one
    // view exists at a time.
    ~TestView() override { sInstance = nullptr; }
    void RequestSize(int width, int height)
    {
        ViewRect size(0, 0, width, height);
        // Takes the plug-in's way to ask for a size: the frame set by the wrapper must pass it on,
        // and the editor test expects it in FakeHost as sizeWidth and sizeHeight. Without a frame
        // there is nobody to ask.
        resizeResult = plugFrame != nullptr ? plugFrame->resizeView(this, &size) : kResultFalse;
    }
    // Starts as a code that RequestSize does not set by itself, so "not asked yet" differs from a
    // refusal without a frame.
    tresult resizeResult = kNotInitialized;
    IPlugFrame* Frame() { return plugFrame; }
    static TestView* sInstance;
    tresult PLUGIN_API isPlatformTypeSupported(FIDString type) override
    {
        return std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultTrue : kResultFalse;
    }
    tresult PLUGIN_API attached(void* parent, FIDString type) override
    {
        // Kept exactly as received, for comparison with the handle given to effEditOpen.
        sParent = parent;
        sType = type;
        return CPluginView::attached(parent, type);
    }
    tresult PLUGIN_API removed() override
    {
        // Counts on across tests because it is static; a test that reads it sets it to zero first.
        ++sRemoved;
        return CPluginView::removed();
    }
    static void* sParent;
    static std::string sType;
    static int sRemoved;
};
TestView* TestView::sInstance = nullptr;
void* TestView::sParent = nullptr;
std::string TestView::sType;
int TestView::sRemoved = 0;

// Processor and controller in one object, with the three values held twice: normalized in the
// controller's parameters, and in mValues for process. setState writes both copies, while a
// parameter change reaches mValues through process. The recording vectors have no lock, so tests
// read them between calls or after joining the thread that rendered.
class TestSynth : public SingleComponentEffect, public IMidiMapping, public Quarvin::IMidiControllerTable
{
public:
    // createView and queryInterface read these two switches. They outlive a test, so SetUp puts
    // them back.
    static bool sHasView;
    static bool sHasTable;
    static std::vector<ParamID> sExtraIds; // listed after the three, in this order
    // Names the synth constructed last and is not cleared when that synth dies, so it may be used
    // only while its effect is open. After two Open calls it means the second.
    static TestSynth* sLast;

    TestSynth() { sLast = this; }

    tresult PLUGIN_API initialize(FUnknown* context) override
    {
        if (SingleComponentEffect::initialize(context) != kResultOk)
            return kResultFalse;
        addAudioOutput(STR16("Out"), SpeakerArr::kStereo);
        addEventInput(STR16("MIDI"));
        // The last argument is the id and the one before it the flags. Ids 0 to 2 double as
        // indices into mValues. Tune has no kCanAutomate, which the effCanBeAutomated checks rely
        // on, and "Semitones" is too long for an 8 byte label, which the label test relies on.
        parameters.addParameter(STR16("Gain"), STR16("dB"), 0, 0.5, ParameterInfo::kCanAutomate, 0);
        parameters.addParameter(STR16("Pitch"), STR16("Semitones"), 0, 0.5, ParameterInfo::kCanAutomate, 1);
        parameters.addParameter(STR16("Tune"), STR16("st"), 0, 0.5, 0, 2);
        // Repeated ids are passed on unfiltered, since one test needs an id that is listed twice.
        for (ParamID id : sExtraIds)
            parameters.addParameter(STR16("Extra"), STR16(""), 0, 0.5, 0, static_cast<int32>(id));
        return kResultOk;
    }

    tresult PLUGIN_API process(ProcessData& data) override
    {
        if (IParameterChanges* changes = data.inputParameterChanges)
        {
            for (int32 i = 0; i < changes->getParameterCount(); ++i)
            {
                IParamValueQueue* queue = changes->getParameterData(i);
                int32 offset = 0;
                ParamValue value = 0;
                // Takes the last point of a queue and applies it to the whole block; earlier
                // points and their offsets have no influence on the sound.
                queue->getPoint(queue->getPointCount() - 1, offset, value);
                // Ids from sExtraIds have no slot in mValues. They are still recorded below.
                if (queue->getParameterId() < 3)
                    mValues[queue->getParameterId()] = value;
                receivedChanges.push_back({queue->getParameterId(), value});
            }
        }
        if (IEventList* events = data.inputEvents)
        {
            for (int32 i = 0; i < events->getEventCount(); ++i)
            {
                Event e{};
                events->getEvent(i, e);
                receivedEvents.push_back(e);
                // One voice: a new note replaces the old one, and a note off for another pitch is
                // ignored. With 81 sounding, an off for 60 changes nothing.
                if (e.type == Event::kNoteOnEvent)
                    mNote = e.noteOn.pitch;
                if (e.type == Event::kNoteOffEvent && e.noteOff.pitch == mNote)
                    mNote = -1;
            }
        }
        blockSizes.push_back(data.numSamples);
        // One report goes out per call, so a test that queues two needs a host block that is cut
        // into at least two sub-blocks.
        if (!reports.empty() && data.outputParameterChanges != nullptr)
        {
            int32 index = 0;
            // The index variable is used twice, first for the queue's position and then for the
            // point's; neither result is needed.
            if (IParamValueQueue* queue = data.outputParameterChanges->addParameterData(reports.front().first, index))
                queue->addPoint(0, reports.front().second, index);
            reports.erase(reports.begin());
        }
        // Note 69 is 440 Hz and twelve notes double it, so note 81 gives 440 * 2^(12/12) = 880 Hz,
        // the pitch the note test measures.
        const double frequency = 440.0 * std::pow(2.0, (mNote - 69) / 12.0);
        for (int32 s = 0; s < data.numSamples; ++s)
        {
            // The gain is the peak amplitude: a value of 0.2 gives a sine that peaks at 0.2. A
            // note of -1 gives silence.
            const float sample =
                mNote < 0 ? 0.0f : static_cast<float>(mValues[0] * std::sin(mPhase));
            // The phase runs on through silence and is not reset by a note. Two synths therefore
            // give equal samples only if they have gone through the same blocks since
            // construction. The rate comes from the setup that the base class stored in
            // setupProcessing.
            mPhase += 2.0 * M_PI * frequency / processSetup.sampleRate;
            for (int32 c = 0; c < data.outputs[0].numChannels; ++c)
                data.outputs[0].channelBuffers32[c][s] = sample;
        }
        return kResultOk;
    }

    tresult PLUGIN_API setupProcessing(ProcessSetup& setup) override
    {
        setups.emplace_back(setup.sampleRate, setup.maxSamplesPerBlock);
        return SingleComponentEffect::setupProcessing(setup);
    }

    // State: the three values as raw doubles, nothing else accepted.
    tresult PLUGIN_API getState(IBStream* state) override
    {
        // Reads the controller's copy, not mValues, so a value that has not yet passed through a
        // block is in the state too. Three doubles make 24 bytes.
        double values[3];
        for (ParamID id = 0; id < 3; ++id)
            values[id] = getParamNormalized(id);
        int32 written = 0;
        return state->write(values, sizeof(values), &written) == kResultOk && written == sizeof(values)
                   ? kResultOk
                   : kResultFalse;
    }
    tresult PLUGIN_API setState(IBStream* state) override
    {
        double values[3];
        int32 read = 0;
        // Fewer than 24 bytes are refused here, before any value is touched.
        if (state->read(values, sizeof(values), &read) != kResultOk || read != sizeof(values))
            return kResultFalse;
        // Tries to read one byte more: a 25 byte state is refused as well. The chunk tests need
        // this strictness to make a state unreadable while its size field is right.
        char extra;
        if (state->read(&extra, 1, &read) == kResultOk && read != 0)
            return kResultFalse;
        // Counted after both length checks, so zero means that no state was applied, not that none
        // was offered.
        ++setStateCalls;
        for (ParamID id = 0; id < 3; ++id)
        {
            // Both copies have to change; otherwise getParameter and the sound would disagree
            // until the next parameter change.
            setParamNormalized(id, values[id]);
            mValues[id] = values[id];
        }
        return kResultOk;
    }

    IPlugView* PLUGIN_API createView(FIDString name) override
    {
        // With the switch off the class has no editor at all, and the label test then expects
        // effFlagsHasEditor to be missing.
        if (!sHasView || std::strcmp(name, ViewType::kEditor) != 0)
            return nullptr;
        // The view's first reference passes to the caller, which has to release it.
        return new TestView();
    }

    tresult PLUGIN_API getMidiControllerAssignment(int32 busIndex, int16, CtrlNumber number, ParamID& id) override
    {
        // Recorded for failed lookups too, so a test can show that the audio thread made none.
        mappingThreads.push_back(std::this_thread::get_id());
        // The channel is ignored, so the controller is mapped on all of them.
        if (busIndex == 0 && number == mappedController)
        {
            id = 0;
            return kResultTrue;
        }
        return kResultFalse;
    }

    tresult PLUGIN_API getMidiControllerTable(int32 busIndex, int32 channels, ParamID noId, ParamID* ids) override
    {
        ++tableCalls;
        // The table holds kCountCtrlNumber entries for each channel in turn, so the remainder is
        // the controller number. Controller 7 on channel index 3 sits at 3 * kCountCtrlNumber + 7
        // and gets id 0; unmapped entries get noId. The caller's array must hold channels *
        // kCountCtrlNumber entries.
        for (int32 i = 0; i < channels * kCountCtrlNumber; ++i)
            ids[i] = busIndex == 0 && i % kCountCtrlNumber == mappedController ? 0 : noId;
        return kResultOk;
    }

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        // Offered only with the switch on, so the same class can play a controller with the table
        // and one that has to be asked for single assignments.
        if (sHasTable && FUnknownPrivate::iidEqual(iid, Quarvin::IMidiControllerTable_iid))
        {
            // The caller receives a counted reference. The cast matters because each interface
            // base lies at its own address within the object; a plain this would carry the wrong
            // function table.
            addRef();
            *obj = static_cast<Quarvin::IMidiControllerTable*>(this);
            return kResultOk;
        }
        if (FUnknownPrivate::iidEqual(iid, IMidiMapping::iid))
        {
            addRef();
            *obj = static_cast<IMidiMapping*>(this);
            return kResultOk;
        }
        return SingleComponentEffect::queryInterface(iid, obj);
    }
    // Several bases declare the reference counting methods. Sending them to one counter means that
    // a reference held through any interface keeps the whole object alive.
    uint32 PLUGIN_API addRef() override { return SingleComponentEffect::addRef(); }
    uint32 PLUGIN_API release() override { return SingleComponentEffect::release(); }

    // Lets a test speak as the plug-in's controller, for instance to call performEdit or
    // restartComponent on what the wrapper installed.
    IComponentHandler* Handler() { return componentHandler; }

    // One entry per queue and process call, holding the last point's value.
    std::vector<std::pair<ParamID, ParamValue>> receivedChanges;
    // Reported to the host, one per process call.
    std::vector<std::pair<ParamID, ParamValue>> reports;
    std::vector<Event> receivedEvents;
    // One entry per process call, which shows how the wrapper cut a host block.
    std::vector<int32> blockSizes;
    std::vector<std::pair<SampleRate, int32>> setups; // rate and longest block, per call
    int setStateCalls = 0;
    CtrlNumber mappedController = 7; // to parameter 0
    std::vector<std::thread::id> mappingThreads;
    int tableCalls = 0;

private:
    // Equal to the defaults registered in initialize, so the two copies agree before the first
    // change.
    ParamValue mValues[3] = {0.5, 0.5, 0.5};
    // No note sounds while this is -1.
    int mNote = -1;
    double mPhase = 0.0;
};
bool TestSynth::sHasView = true;
bool TestSynth::sHasTable = false;
std::vector<ParamID> TestSynth::sExtraIds;
TestSynth* TestSynth::sLast = nullptr;

// Sixteen bytes without a terminating zero, compared as raw memory with the id that
// effVendorSpecific hands back.
const TUID kTestClassId = {'T', 'e', 's', 't', 'S', 'y', 'n', 't', 'h', 'V', 'S', 'T', '2', 'A', 'd', 'p'};
// The first letter goes into the top byte: 'T', 'S', 'T', '2' give 0x54535432.
constexpr int32 kTestUniqueId = ('T' << 24) | ('S' << 16) | ('T' << 8) | '2';

FUnknown* CreateTestSynth(void*)
{
    // FUnknown is reachable through several bases, so a direct conversion would be ambiguous; the
    // cast chooses one path.
    return static_cast<IEditController*>(new TestSynth());
}

IPluginFactory* MakeTestFactory()
{
    auto* factory = new Quarvin::WrapperLib::Sdk::ClassFactory(PFactoryInfo("Test Vendor", "", "", 0));
    factory->RegisterClass(PClassInfo2(kTestClassId, PClassInfo::kManyInstances, kVstAudioEffectClass, "TestSynth",
                                       0, "Instrument|Synth", "", "1.2.3.4", kVstVersionString),
                           CreateTestSynth);
    return factory;
}

// ---- a VST 2.4 host that records what the plug-in tells it

struct FakeHost
{
    // Zero makes CreateVst2Effect return null.
    VstIntPtr versionAnswer = 2400;
    VstIntPtr nksAnswer = 0;
    std::string product = "Test Host";
    std::vector<std::string> calls;
    std::vector<float> automated;
    int sizeWidth = 0;
    int sizeHeight = 0;
};
FakeHost* gHost = nullptr;

// Needs gHost to be set, as it looks at it for each opcode it handles. SetUp therefore sets it
// before an effect can exist, and TearDown clears it after the last one is closed.
VstIntPtr FakeHostCallback(AEffect*, int opcode, int index, VstIntPtr value, void* ptr, float opt)
{
    switch (opcode)
    {
    case audioMasterVersion:
        return gHost->versionAnswer;
    case audioMasterCanDo:
        // A single capability text gets the configurable answer; any other question is answered
        // with 0.
        return std::strcmp(static_cast<const char*>(ptr), "NIMKPIVendorSpecificCallbacks") == 0 ? gHost->nksAnswer
                                                                                                  : 0;
    case audioMasterGetProductString:
        // An empty name stands for a host that does not answer: 0 is returned and the buffer stays
        // untouched.
        if (gHost->product.empty())
            return 0;
        std::strcpy(static_cast<char*>(ptr), gHost->product.c_str());
        return 1;
    case audioMasterBeginEdit:
        gHost->calls.push_back("begin " + std::to_string(index));
        return 0;
    case audioMasterEndEdit:
        gHost->calls.push_back("end " + std::to_string(index));
        return 0;
    case audioMasterAutomate:
        gHost->calls.push_back("automate " + std::to_string(index));
        gHost->automated.push_back(opt);
        return 0;
    case 42:
        gHost->calls.push_back("updateDisplay");
        return 1;
    case audioMasterSizeWindow:
        // The width travels in index and the height in value.
        gHost->sizeWidth = index;
        gHost->sizeHeight = static_cast<int>(value);
        return 1;
    default:
        return 0;
    }
}

// Owns the opened effects. Whatever is in the list is closed at the end, so a test that closes an
// effect itself must also take it off the list.
class Vst2WrapperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gHost = &host;
        TestSynth::sHasView = true;
        TestSynth::sHasTable = false;
        TestSynth::sExtraIds.clear();
    }
    void TearDown() override
    {
        // Closing may still call back into the host, so this comes before gHost is cleared.
        for (AEffect* effect : effects)
            effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
        gHost = nullptr;
    }

    AEffect* Open()
    {
        AEffect* effect = CreateVst2Effect(FakeHostCallback, MakeTestFactory, kTestClassId, kTestUniqueId);
        // A refused creation leaves a null pointer, which must neither be opened nor reach the
        // list that TearDown walks.
        if (effect != nullptr)
        {
            effects.push_back(effect);
            Call(effect, effOpen);
        }
        return effect;
    }
    static VstIntPtr Call(AEffect* effect, int opcode, int index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                          float opt = 0.0f)
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }
    static void Start(AEffect* effect, int blockSize = 256)
    {
        // Rate and size are announced before the resume, so that the processor gets a single setup
        // with both; the setup test checks this.
        Call(effect, effSetSampleRate, 0, 0, nullptr, 48000.0f);
        Call(effect, effSetBlockSize, 0, blockSize);
        Call(effect, effMainsChanged, 0, 1);
    }
    static std::vector<float> Render(AEffect* effect, int frames)
    {
        // There are no inputs to pass, and the left channel is enough to return because the synth
        // writes the same sample to both. Frames may exceed the announced block size.
        std::vector<float> left(static_cast<std::size_t>(frames)), right(static_cast<std::size_t>(frames));
        float* outputs[2] = {left.data(), right.data()};
        effect->processReplacing(effect, nullptr, outputs, frames);
        return left;
    }
    // Hands over all messages in one list with the same offset. The events live only until this
    // returns, and Render comes later, so the wrapper has to keep its own copies.
    static void SendMidi(AEffect* effect, std::vector<std::array<unsigned char, 3>> messages, int deltaFrames = 0)
    {
        // Sized in full up front, since the list stores pointers to these elements and growth
        // would move them.
        std::vector<VstMidiEvent> midi(messages.size());
        // VstEvents ends in a short pointer array that is meant to run on past its declared
        // length, so the header and one pointer per message get raw storage.
        std::vector<char> storage(sizeof(VstEvents) + sizeof(VstEvent*) * messages.size());
        auto* events = reinterpret_cast<VstEvents*>(storage.data());
        events->numEvents = static_cast<int>(messages.size());
        for (std::size_t i = 0; i < messages.size(); ++i)
        {
            midi[i] = VstMidiEvent{};
            midi[i].type = kVstMidiType;
            midi[i].byteSize = sizeof(VstMidiEvent);
            midi[i].deltaFrames = deltaFrames;
            std::memcpy(midi[i].midiData, messages[i].data(), 3);
            events->events[i] = reinterpret_cast<VstEvent*>(&midi[i]);
        }
        Call(effect, effProcessEvents, 0, 0, events);
    }
    static std::string Text(AEffect* effect, int opcode, int index = 0)
    {
        // Zeroed and larger than the text buffers of VST 2.4, so an opcode that writes nothing
        // yields an empty string.
        char buffer[256] = {};
        Call(effect, opcode, index, 0, buffer);
        return buffer;
    }

    FakeHost host;
    std::vector<AEffect*> effects;
};

TEST_F(Vst2WrapperTest, IdentifiesTheWrappedClass)
{
    AEffect* effect = Open();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->magic, kEffectMagic);
    EXPECT_EQ(effect->uniqueID, kTestUniqueId);
    EXPECT_EQ(effect->numParams, 3);
    EXPECT_EQ(effect->numInputs, 0);
    EXPECT_EQ(effect->numOutputs, 2);
    // The parts 1, 2 and 3 become the first three digits and the last digit is 0; the fourth part,
    // 4, does not show.
    EXPECT_EQ(effect->version, 1230);
    const auto expectedFlags = effFlagsIsSynth | effFlagsHasEditor | effFlagsCanReplacing | effFlagsProgramChunks;
    // The mask lets further flags pass and insists on these four.
    EXPECT_EQ(effect->flags & expectedFlags, expectedFlags);
    EXPECT_EQ(Call(effect, effGetPlugCategory), kPlugCategSynth);
    EXPECT_EQ(Text(effect, effGetEffectName), "TestSynth");
    EXPECT_EQ(Text(effect, effGetVendorString), "Test Vendor");
    EXPECT_EQ(Text(effect, effGetParamName, 1), "Pitch");
    EXPECT_EQ(Call(effect, effGetVstVersion), 2400);
    EXPECT_EQ(Call(effect, effCanBeAutomated, 0), 1);
    EXPECT_EQ(Call(effect, effCanBeAutomated, 2), 0);

    TUID cid{};
    // The index spells "stCA" and the value "FUID", each packed with its first letter in the top
    // byte. The answer is the raw class id, written to the buffer.
    EXPECT_EQ(Call(effect, effVendorSpecific, ('s' << 24) | ('t' << 16) | ('C' << 8) | 'A',
                   ('F' << 24) | ('U' << 16) | ('I' << 8) | 'D', cid),
              1);
    EXPECT_EQ(std::memcmp(cid, kTestClassId, sizeof(TUID)), 0);

    // The wrapped object learns that it runs under the VST 2.4 wrapper.
    FUnknown* context = TestSynth::sLast->getHostContext();
    ASSERT_NE(context, nullptr);
    String128 name{};
    FUnknownPtr<IHostApplication> application(context);
    ASSERT_TRUE(application);
    application->getName(name);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(name)), u"VST2 Wrapper");
}

TEST_F(Vst2WrapperTest, RefusedWhenTheHostGivesNoVersion)
{
    host.versionAnswer = 0;
    // Open stores nothing in this case, so TearDown has no effect to close.
    EXPECT_EQ(Open(), nullptr);
}

TEST_F(Vst2WrapperTest, CapabilityAnswers)
{
    AEffect* effect = Open();
    struct Case
    {
        const char* text;
        VstIntPtr expected;
    };
    // The pairs pin down the spelling rules: the NKS and Cockos texts must match exactly, letter
    // case and length included, while an all-capitals "RECEIVEVSTEVENTS" is accepted. An unknown
    // text gives 0 and a definite no gives -1. The cast keeps 0xBEEF0000 positive where VstIntPtr
    // has 64 bits.
    for (const Case& c : {Case{"NKSCallbacks", 1}, Case{"nkscallbacks", 0}, Case{"NKSCallbacks2", 0},
                          Case{"hasCockosViewAsConfig", static_cast<VstIntPtr>(0xBEEF0000)},
                          Case{"hascockosviewasconfig", 0}, Case{"receiveVstMidiEvent", 1},
                          Case{"RECEIVEVSTEVENTS", 1}, Case{"sendVstMidiEvent", -1}, Case{"receiveVstTimeInfo", 1},
                          Case{"somethingElse", 0}})
        EXPECT_EQ(Call(effect, effCanDo, 0, 0, const_cast<char*>(c.text)), c.expected) << c.text;
}

TEST_F(Vst2WrapperTest, SemitoneLabelsForNksHostsOnly)
{
    struct Case
    {
        VstIntPtr nks;
        bool hasView;
        const char* labels[3];
        bool hasEditor;
    };
    // The short "semi" takes both the host's yes and an editor. In the other two cases "Semitones"
    // is cut to seven letters plus the zero, "Semiton"; the other labels are the same in all
    // cases.
    for (const Case& c : {Case{1, true, {"dB", "semi", "st"}, true}, Case{0, true, {"dB", "Semiton", "st"}, true},
                          Case{1, false, {"dB", "Semiton", "st"}, false}})
    {
        // Both are set before Open because the AEffect it returns already carries the editor flag.
        host.nksAnswer = c.nks;
        TestSynth::sHasView = c.hasView;
        AEffect* effect = Open();
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ((effect->flags & effFlagsHasEditor) != 0, c.hasEditor);
        for (int i = 0; i < 3; ++i)
        {
            // Twice the permitted size and filled with 'x', so a write past the eighth byte shows
            // up without damaging the stack.
            char label[16];
            std::memset(label, 'x', sizeof(label));
            Call(effect, effGetParamLabel, i, 0, label);
            EXPECT_EQ(std::string(label), c.labels[i]) << "nks " << c.nks << " view " << c.hasView;
            // The buffer holds 8 bytes, the terminating zero included.
            EXPECT_EQ(label[8], 'x');
        }
    }
}

TEST_F(Vst2WrapperTest, VendorCallsReachTheNotifier)
{
    host.nksAnswer = 1;
    AEffect* effect = Open();
    int32_t answer = 0;
    // The second number shares its upper half with this accepted one and is refused all the same;
    // the third differs in the upper half too. The value 3 must come through the pointer.
    EXPECT_EQ(Call(effect, effVendorSpecific, 0x4E49000C, 0, &answer), 1);
    EXPECT_EQ(answer, 3);
    EXPECT_EQ(Call(effect, effVendorSpecific, 0x4E490016, 0, &answer), 0);
    EXPECT_EQ(Call(effect, effVendorSpecific, 0x12340001, 0, &answer), 0);
}

TEST_F(Vst2WrapperTest, DisplayUpdateNudgesParameterZeroForLive)
{
    struct Case
    {
        const char* product;
        std::vector<std::string> calls;
    };
    // The two automate calls sit between one begin and one end, and the display update follows.
    // Other hosts get the display update alone.
    const std::vector<std::string> nudge = {"begin 0", "automate 0", "automate 0", "end 0", "updateDisplay"};
    // The lower case name shows that letter case matters, and the empty one stands for a host that
    // gives no product name.
    for (const Case& c : {Case{"Ableton Live 11", nudge}, Case{"ableton live", {"updateDisplay"}},
                          Case{"", {"updateDisplay"}}})
    {
        host.product = c.product;
        AEffect* effect = Open();
        TestSynth::sLast->setParamNormalized(0, 0.25);
        // Drops whatever Open and the new value caused, so the lists hold just what
        // restartComponent sets off.
        host.calls.clear();
        host.automated.clear();
        TestSynth::sLast->Handler()->restartComponent(kParamValuesChanged);
        EXPECT_EQ(host.calls, c.calls) << c.product;
        if (c.calls.size() > 1)
        {
            // The first value differs from the current 0.25, so the host sees movement; the second
            // puts 0.25 back.
            EXPECT_EQ(host.automated, (std::vector<float>{0.75f, 0.25f}));
        }
        // Closed here and taken off the list, or TearDown would close it a second time.
        Call(effect, effClose);
        effects.pop_back();
    }
}

// Ids in several ascending runs, one listed twice: an edit reaches the host
// at its index (the later one for the repeated id); an unlisted id at none.
TEST_F(Vst2WrapperTest, ControllerEditsReachTheHostAtTheirIdsIndex)
{
    // The three fixed parameters come first, so these take indices 3 to 8. Id 41 then sits at 4
    // and at 7, and the table expects 7. The full order has three ascending runs: 0 1 2 40 41,
    // then 10 11 41, then 5.
    TestSynth::sExtraIds = {40, 41, 10, 11, 41, 5};
    Open();
    const std::vector<std::pair<ParamID, int>> table = {{0, 0}, {2, 2}, {40, 3}, {41, 7}, {10, 5}, {11, 6}, {5, 8}, {6, -1}};
    for (const auto& [id, index] : table)
    {
        host.calls.clear();
        const tresult result = TestSynth::sLast->Handler()->performEdit(id, 0.5);
        // An index of -1 marks the unlisted id: the edit must fail and leave no trace at the host.
        if (index < 0)
        {
            EXPECT_NE(result, kResultOk) << id;
            EXPECT_TRUE(host.calls.empty()) << id;
        }
        else
            EXPECT_EQ(host.calls, std::vector<std::string>{"automate " + std::to_string(index)}) << id;
    }
}

TEST_F(Vst2WrapperTest, NoteGivesAudioAtItsPitch)
{
    AEffect* effect = Open();
    Start(effect);
    effect->setParameter(effect, 0, 1.0f);
    SendMidi(effect, {{0x90, 81, 100}}, 10);
    // At 48 kHz these frames last 0.1 s, the span the pitch calculation below divides by.
    const std::vector<float> audio = Render(effect, 4800);

    TestSynth& synth = *TestSynth::sLast;
    ASSERT_FALSE(synth.receivedEvents.empty());
    EXPECT_EQ(synth.receivedEvents[0].type, Event::kNoteOnEvent);
    EXPECT_EQ(synth.receivedEvents[0].sampleOffset, 10);
    EXPECT_NEAR(synth.receivedEvents[0].noteOn.velocity, 100 / 127.0f, 1e-6);
    // Longer host blocks are cut to the announced block size.
    EXPECT_EQ(synth.blockSizes.front(), 256);
    // 18 blocks of 256 make 4608 frames, and the remaining 192 need a nineteenth call.
    EXPECT_EQ(synth.blockSizes.size(), 19u);

    // A sine changes sign twice per period, so 880 Hz gives about 176 changes in 0.1 s: 176 / 2 /
    // 0.1 = 880. One change more or less moves the result by 5 Hz, so the tolerance allows for
    // three.
    int crossings = 0;
    for (std::size_t i = 1; i < audio.size(); ++i)
        crossings += (audio[i - 1] < 0.0f) != (audio[i] < 0.0f);
    EXPECT_NEAR(crossings / 2.0 / 0.1, 880.0, 15.0);
    EXPECT_NEAR(*std::max_element(audio.begin(), audio.end()), 1.0f, 0.01f);

    // Note off (and note on with velocity 0) end it; controller 7 reaches
    // its mapped parameter.
    synth.receivedEvents.clear();
    // The middle message is a note on with velocity 0 and must arrive as a note off. Controller
    // value 127 is the top of the range and becomes 1.0.
    SendMidi(effect, {{0x80, 81, 0}, {0x90, 60, 0}, {0xB0, 7, 127}});
    Render(effect, 64);
    ASSERT_EQ(synth.receivedEvents.size(), 2u);
    EXPECT_EQ(synth.receivedEvents[0].type, Event::kNoteOffEvent);
    EXPECT_EQ(synth.receivedEvents[1].type, Event::kNoteOffEvent);
    EXPECT_EQ(synth.receivedChanges.back(), (std::pair<ParamID, ParamValue>{0, 1.0}));
    EXPECT_FLOAT_EQ(effect->getParameter(effect, 0), 1.0f);
    Call(effect, effMainsChanged, 0, 0);
}

// A host block longer than the announced size: each sub-block gets its own
// events in their order, offsets moved into it; those before the block go to
// its first sample, those after it to the last sub-block's last sample.
TEST_F(Vst2WrapperTest, EventsOfALongHostBlockReachTheirSubBlocks)
{
    AEffect* effect = Open();
    Start(effect);
    TestSynth& synth = *TestSynth::sLast;
    // The second round must give the same result, which shows that no event or offset is left over
    // from the first.
    for (int round = 0; round < 2; ++round)
    {
        synth.receivedEvents.clear();
        synth.blockSizes.clear();
        SendMidi(effect, {{0x90, 61, 100}}, 5);
        SendMidi(effect, {{0x90, 62, 100}}, 300);
        SendMidi(effect, {{0x90, 63, 100}}, 599);
        SendMidi(effect, {{0x90, 64, 100}}, -3);
        SendMidi(effect, {{0x90, 65, 100}}, 700);
        SendMidi(effect, {{0x90, 66, 100}}, 256);
        Render(effect, 600);
        // 600 frames split into 256, 256 and 88, starting at 0, 256 and 512.
        ASSERT_EQ(synth.blockSizes, (std::vector<int32>{256, 256, 88})) << round;
        std::vector<std::pair<int16, int32>> got;
        for (const Event& e : synth.receivedEvents)
            got.emplace_back(e.noteOn.pitch, e.sampleOffset);
        // Offset 300 becomes 300 - 256 = 44, 599 becomes 599 - 512 = 87, and 256 is the first
        // sample of the second part. -3 is raised to 0, and 700 lands on 87. Within a part the
        // order of arrival stays: 61 at 5 precedes 64 at 0.
        const std::vector<std::pair<int16, int32>> expected = {{61, 5}, {64, 0}, {62, 44}, {66, 0}, {63, 87}, {65, 87}};
        EXPECT_EQ(got, expected) << round;
    }
    // A block within the announced size passes every event, clamped into it.
    synth.receivedEvents.clear();
    // Offset 80 is past the 64 frames and becomes 63. This note still comes first, since events
    // are not sorted by offset.
    SendMidi(effect, {{0x90, 67, 100}}, 80);
    SendMidi(effect, {{0x90, 68, 100}}, 10);
    Render(effect, 64);
    ASSERT_EQ(synth.receivedEvents.size(), 2u);
    EXPECT_EQ(synth.receivedEvents[0].sampleOffset, 63);
    EXPECT_EQ(synth.receivedEvents[1].sampleOffset, 10);
    Call(effect, effMainsChanged, 0, 0);
}

TEST_F(Vst2WrapperTest, ValuesReportedInEverySubBlockReachTheController)
{
    AEffect* effect = Open();
    Start(effect);
    TestSynth& synth = *TestSynth::sLast;
    // 512 frames at a block size of 256 give two process calls, and each sends one of these
    // reports. If only one sub-block's output were kept, one of the values would be missing.
    synth.reports = {{1, 0.25}, {2, 0.75}};
    Render(effect, 512);
    // The answer is not used. What counts is a host call outside processing before the values are
    // read.
    Call(effect, effGetProgram);
    EXPECT_FLOAT_EQ(effect->getParameter(effect, 1), 0.25f);
    EXPECT_FLOAT_EQ(effect->getParameter(effect, 2), 0.75f);
    Call(effect, effMainsChanged, 0, 0);
}

TEST_F(Vst2WrapperTest, ChunkRestoresAnotherInstance)
{
    AEffect* first = Open();
    first->setParameter(first, 0, 0.2f);
    first->setParameter(first, 1, 0.7f);
    first->setParameter(first, 2, 0.33f);
    void* data = nullptr;
    const VstIntPtr size = Call(first, effGetChunk, 0, 0, &data);
    // Two 8 byte sizes and two states of three doubles. The first size is at 0, its state at 8,
    // the second size at 32 and its state at 40.
    ASSERT_EQ(size, 16 + 24 + 24);
    int64 componentSize = 0;
    std::memcpy(&componentSize, data, 8);
    EXPECT_EQ(componentSize, 24);
    // Copied because the pointer leads to memory held by the plug-in, which a later call may
    // replace.
    const std::vector<char> chunk(static_cast<char*>(data), static_cast<char*>(data) + size);

    AEffect* second = Open();
    EXPECT_EQ(Call(second, effSetChunk, 0, size, const_cast<char*>(chunk.data())), 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(second->getParameter(second, i), first->getParameter(first, i));

    std::vector<float> audio[2];
    for (int i = 0; i < 2; ++i)
    {
        AEffect* effect = i == 0 ? first : second;
        Start(effect);
        SendMidi(effect, {{0x90, 64, 90}});
        audio[i] = Render(effect, 1024);
        Call(effect, effMainsChanged, 0, 0);
    }
    // Exact equality is fair here: both synths start at phase zero and get the same blocks and the
    // same note. The second has its gain from the chunk alone.
    EXPECT_EQ(audio[0], audio[1]);
    EXPECT_NEAR(*std::max_element(audio[0].begin(), audio[0].end()), 0.2f, 0.01f);
}

TEST_F(Vst2WrapperTest, MalformedChunksAreRefusedWithoutChange)
{
    AEffect* effect = Open();
    void* data = nullptr;
    const VstIntPtr size = Call(effect, effGetChunk, 0, 0, &data);
    const std::vector<char> good(static_cast<char*>(data), static_cast<char*>(data) + size);
    // Builds a chunk of the given length from the good one and overwrites its sizes. The second
    // size goes right behind the first state, and only if it fits: with a first size of 49 it
    // would end at 8 + 49 + 8 = 65, past 64 bytes, so it is left out. Negative sizes are excluded
    // before the conversion to an unsigned type.
    auto withSizes = [&](int64 first, int64 second, std::size_t length) {
        std::vector<char> bytes(good);
        bytes.resize(length);
        std::memcpy(bytes.data(), &first, 8);
        if (first >= 0 && 8 + static_cast<std::size_t>(first) + 8 <= bytes.size())
            std::memcpy(bytes.data() + 8 + first, &second, 8);
        return bytes;
    };
    // Set after the good chunk was taken, which holds 0.5 here, so a chunk accepted by mistake
    // would show as a changed value.
    effect->setParameter(effect, 1, 0.9f);
    // Most entries break the size arithmetic. In the last one the sizes do add up, 16 + 20 + 28 =
    // 64, but neither state has the 24 bytes that setState demands.
    const std::vector<std::vector<char>> malformed = {
        {},
        std::vector<char>(good.begin(), good.begin() + 15),
        withSizes(24, 24, 63),                   // short by one byte
        withSizes(24, 25, 64),                   // second size too large
        withSizes(24, 23, 64),                   // second size too small
        withSizes(49, 0, 64),                    // first size past the data
        withSizes(-8, 0, 64),
        withSizes(INT64_MAX, 0, 64),
        withSizes(0, 0, 16),
        withSizes(20, 28, 64),                   // consistent sizes, unreadable states
    };
    for (const std::vector<char>& bytes : malformed)
    {
        // The empty case passes a null pointer together with size 0.
        EXPECT_EQ(Call(effect, effSetChunk, 0, static_cast<VstIntPtr>(bytes.size()),
                       bytes.empty() ? nullptr : const_cast<char*>(bytes.data())),
                  0)
            << bytes.size();
        EXPECT_FLOAT_EQ(effect->getParameter(effect, 1), 0.9f);
    }
    EXPECT_EQ(TestSynth::sLast->setStateCalls, 0);
}

TEST_F(Vst2WrapperTest, EditorGetsTheX11WindowAndResizes)
{
    AEffect* effect = Open();
    ERect* rect = nullptr;
    EXPECT_EQ(Call(effect, effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, 320);
    EXPECT_EQ(rect->bottom - rect->top, 200);

    // With X11 the window id itself travels in the pointer argument, so a plain number is cast and
    // does not point to anything.
    void* window = reinterpret_cast<void*>(static_cast<uintptr_t>(0x4a00007));
    TestView::sRemoved = 0;
    EXPECT_EQ(Call(effect, effEditOpen, 0, 0, window), 1);
    EXPECT_EQ(TestView::sParent, window);
    EXPECT_EQ(TestView::sType, "X11EmbedWindowID");
    ASSERT_NE(TestView::sInstance, nullptr);
    TestView::sInstance->RequestSize(640, 480);
    EXPECT_EQ(TestView::sInstance->resizeResult, kResultOk);
    EXPECT_EQ(host.sizeWidth, 640);
    EXPECT_EQ(host.sizeHeight, 480);

    // The frame offers the view a run loop driven by the editor idle calls.
    FUnknownPtr<Linux::IRunLoop> runLoop(TestView::sInstance->Frame());
    ASSERT_TRUE(runLoop);
    // Lives on the stack, so its reference counting does nothing, and it has to be unregistered
    // before the test ends.
    struct CountingTimer : Linux::ITimerHandler
    {
        int ticks = 0;
        void PLUGIN_API onTimer() override { ++ticks; }
        tresult PLUGIN_API queryInterface(const TUID, void**) override { return kNoInterface; }
        uint32 PLUGIN_API addRef() override { return 1; }
        uint32 PLUGIN_API release() override { return 1; }
    } timer;
    ASSERT_EQ(runLoop->registerTimer(&timer, 1), kResultOk);
    Call(effect, effEditIdle);
    EXPECT_EQ(timer.ticks, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Call(effect, effEditIdle);
    // Five periods of 1 ms have passed, yet one idle call gives one tick: missed periods are not
    // made up for.
    EXPECT_EQ(timer.ticks, 1);
    EXPECT_EQ(runLoop->unregisterTimer(&timer), kResultOk);
    // Waits until the timer would be due again, so that the unchanged count proves the removal.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Call(effect, effEditIdle);
    EXPECT_EQ(timer.ticks, 1);
    Call(effect, effEditClose);
    EXPECT_EQ(TestView::sRemoved, 1);
}
TEST_F(Vst2WrapperTest, TextsStayWithinTheHostBuffers)
{
    AEffect* effect = Open();
    struct Case
    {
        int opcode;
        std::size_t bufferSize;
    };
    // Each opcode is paired with the number of bytes its host buffer holds, the terminating zero
    // included.
    for (const Case& c : {Case{effGetParamLabel, 8}, Case{effGetParamName, 8}, Case{effGetParamDisplay, 8},
                          Case{effGetProgramName, 24}, Case{effGetProgramNameIndexed, 24},
                          Case{effGetEffectName, 64}, Case{effGetVendorString, 64}, Case{effGetProductString, 64}})
    {
        for (int index = 0; index < 3; ++index)
        {
            char buffer[128];
            std::memset(buffer, 'x', sizeof(buffer));
            Call(effect, c.opcode, index, 0, buffer);
            // This is the first byte beyond the host's buffer.
            EXPECT_EQ(buffer[c.bufferSize], 'x') << "opcode " << c.opcode << " index " << index;
            // An opcode may leave the buffer alone. If it wrote something, the terminating zero
            // must lie within the permitted size.
            if (buffer[0] != 'x')
            {
                EXPECT_LT(strnlen(buffer, sizeof(buffer)), c.bufferSize) << "opcode " << c.opcode;
            }
        }
    }
}

TEST_F(Vst2WrapperTest, HostBlocksAboveTheMixerLimitAreCut)
{
    AEffect* effect = Open();
    Start(effect, 10000);
    effect->setParameter(effect, 0, 1.0f);
    SendMidi(effect, {{0x90, 69, 100}});
    const std::vector<float> audio = Render(effect, 10000);
    // Even with 10000 announced, a call gets at most 4096 frames: 4096 + 4096 + 1808 = 10000.
    EXPECT_EQ(TestSynth::sLast->blockSizes, (std::vector<int32>{4096, 4096, 1808}));
    // Frame 9000 lies in the third part, which starts at 8192, so sound here shows that the output
    // position moves on with each part.
    EXPECT_GT(*std::max_element(audio.begin() + 9000, audio.end()), 0.5f);
    Call(effect, effMainsChanged, 0, 0);
}

// Each setup is costly for a real processor: one per resume, and a change
// while running gives exactly one more, between suspend and resume.
TEST_F(Vst2WrapperTest, ProcessorGetsOneSetupPerChange)
{
    using Setups = std::vector<std::pair<SampleRate, int32>>;
    AEffect* effect = Open();
    Start(effect, 512);
    EXPECT_EQ(TestSynth::sLast->setups, (Setups{{48000.0, 512}}));
    Call(effect, effSetBlockSize, 0, 512); // no change, nothing due
    // Changed while running: one further setup follows at once and keeps the block size of 512.
    Call(effect, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    EXPECT_EQ(TestSynth::sLast->setups, (Setups{{48000.0, 512}, {44100.0, 512}}));
    Render(effect, 512);
    EXPECT_EQ(TestSynth::sLast->blockSizes, (std::vector<int32>{512}));
    Call(effect, effMainsChanged, 0, 0);
    // Changed while suspended, so this and the resume together account for a single setup, with
    // the rate still at 44100.
    Call(effect, effSetBlockSize, 0, 128);
    Call(effect, effMainsChanged, 0, 1);
    EXPECT_EQ(TestSynth::sLast->setups, (Setups{{48000.0, 512}, {44100.0, 512}, {44100.0, 128}}));
    Call(effect, effMainsChanged, 0, 0);
}

TEST_F(Vst2WrapperTest, ChunkWithOneBrokenStateChangesNothing)
{
    AEffect* source = Open();
    source->setParameter(source, 0, 0.2f);
    source->setParameter(source, 1, 0.7f);
    void* data = nullptr;
    const VstIntPtr size = Call(source, effGetChunk, 0, 0, &data);
    ASSERT_EQ(size, 16 + 24 + 24);
    const std::vector<char> good(static_cast<char*>(data), static_cast<char*>(data) + size);

    AEffect* effect = Open();
    // Both values differ from the source's 0.2 and 0.7, so a half restored chunk could not pass
    // unnoticed.
    effect->setParameter(effect, 0, 0.9f);
    effect->setParameter(effect, 1, 0.1f);
    // Sizes agree with the data; one of the two states has a byte too many.
    std::vector<char> secondBroken(good.begin(), good.begin() + 8 + 24);
    // The result is 8 + 24 + 8 + 25 = 65 bytes: the intact first part, a size of 25, then the 24
    // good bytes from position 40 and one zero. The first state alone is readable, and it must not
    // be applied when the second is refused.
    const int64 longer = 25;
    secondBroken.resize(secondBroken.size() + 8);
    std::memcpy(secondBroken.data() + 8 + 24, &longer, 8);
    secondBroken.insert(secondBroken.end(), good.begin() + 40, good.end());
    secondBroken.push_back(0);
    EXPECT_EQ(Call(effect, effSetChunk, 0, static_cast<VstIntPtr>(secondBroken.size()), secondBroken.data()), 0);
    EXPECT_FLOAT_EQ(effect->getParameter(effect, 0), 0.9f);
    EXPECT_FLOAT_EQ(effect->getParameter(effect, 1), 0.1f);
}

TEST_F(Vst2WrapperTest, ControllerAssignmentsAreLookedUpOffTheAudioThread)
{
    AEffect* effect = Open();
    Start(effect);
    TestSynth& synth = *TestSynth::sLast;
    // Sends the controller and renders on a thread of its own, then joins it, so the synth's
    // records can be read without a lock.
    auto audioBlock = [&](unsigned char controller, unsigned char value) {
        std::thread audio([&] {
            SendMidi(effect, {{0xB0, controller, value}});
            Render(effect, 64);
        });
        // Has to be read before the join; afterwards the thread object no longer has an id.
        const std::thread::id audioId = audio.get_id();
        audio.join();
        return audioId;
    };
    const std::thread::id first = audioBlock(7, 127);
    EXPECT_EQ(std::count(synth.mappingThreads.begin(), synth.mappingThreads.end(), first), 0);
    ASSERT_FALSE(synth.receivedChanges.empty());
    EXPECT_EQ(synth.receivedChanges.back(), (std::pair<ParamID, ParamValue>{0, 1.0}));

    // A changed assignment is taken once the controller says so.
    synth.mappedController = 10;
    synth.Handler()->restartComponent(kMidiCCAssignmentChanged);
    // Emptied so that the comparison below sees the new controller's change and nothing older.
    synth.receivedChanges.clear();
    const std::thread::id second = audioBlock(10, 0);
    EXPECT_EQ(std::count(synth.mappingThreads.begin(), synth.mappingThreads.end(), second), 0);
    EXPECT_EQ(synth.receivedChanges, (std::vector<std::pair<ParamID, ParamValue>>{{0, 0.0}}));
    Call(effect, effMainsChanged, 0, 0);
}

// A controller that hands out its whole table is asked once per refresh, never per controller.
TEST_F(Vst2WrapperTest, ControllerTableReplacesSingleLookups)
{
    // Has to be on before Open, because the wrapper asks for the interface while it sets itself
    // up.
    TestSynth::sHasTable = true;
    AEffect* effect = Open();
    Start(effect);
    TestSynth& synth = *TestSynth::sLast;
    EXPECT_EQ(synth.tableCalls, 1);
    // Status 0xB3 is channel index 3, so the table has to be used beyond the first channel.
    SendMidi(effect, {{0xB3, 7, 127}});
    Render(effect, 64);
    EXPECT_EQ(synth.receivedChanges, (std::vector<std::pair<ParamID, ParamValue>>{{0, 1.0}}));

    synth.mappedController = 10;
    synth.Handler()->restartComponent(kMidiCCAssignmentChanged);
    EXPECT_EQ(synth.tableCalls, 2);
    synth.receivedChanges.clear();
    // Controller 7 has lost its assignment and must give no change, while controller 10 on the
    // last channel, index 15, gives the single one expected.
    SendMidi(effect, {{0xB0, 7, 0}, {0xBF, 10, 0}});
    Render(effect, 64);
    EXPECT_EQ(synth.receivedChanges, (std::vector<std::pair<ParamID, ParamValue>>{{0, 0.0}}));
    EXPECT_TRUE(synth.mappingThreads.empty());
    Call(effect, effMainsChanged, 0, 0);
}
} // namespace

} // namespace Vst2WrapperTestLocal
