// Loads the built bundle as a VST 2.4 host does and checks what such a host
// sees: identity, audio, automation, chunks, NKS calls, and the VST3 entry
// living beside it.
#include "VST3/VST2/FstInclude.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 512;

// One global answers for every instance, because HostCallback is a plain function and ignores the
// AEffect it is given. SetUp replaces it with a fresh one, so nothing a test sets or records
// carries over to the next.
struct HostState
{
    // Returned when the plug-in asks whether the host can do NIMKPIVendorSpecificCallbacks; other
    // capability questions get 0. A test that needs another answer sets it before Open, so that it
    // already holds while the instance is being created.
    VstIntPtr nksAnswer = 0;
    std::string product = "Solvane Test Host";
    std::vector<std::pair<int, int>> vendorCalls; // index, byte count
};
HostState gHostState;

// The plug-in may call this while its entry point is still running, before Open has a pointer to
// the instance, so the answers depend on gHostState and constants only. Unknown opcodes return 0,
// the VST 2 way of saying that the host does not handle them.
VstIntPtr HostCallback(AEffect*, int opcode, int index, VstIntPtr value, void* ptr, float)
{
    switch (opcode)
    {
    case audioMasterVersion:
        return 2400;
    case audioMasterGetSampleRate:
        return static_cast<VstIntPtr>(kSampleRate);
    case audioMasterGetBlockSize:
        return kBlockSize;
    case audioMasterGetProductString:
        // strncpy pads a shorter name with zeros up to the count, so the buffer behind ptr must
        // hold at least kVstMaxProductStrLen - 1 bytes.
        std::strncpy(static_cast<char*>(ptr), gHostState.product.c_str(), kVstMaxProductStrLen - 1);
        return 1;
    case audioMasterCanDo:
        return std::strcmp(static_cast<const char*>(ptr), "NIMKPIVendorSpecificCallbacks") == 0
                   ? gHostState.nksAnswer
                   : 0;
    case 35:
        // Only the index and the value are kept; ptr is not read, so nothing here depends on how
        // long the plug-in's data lives.
        gHostState.vendorCalls.emplace_back(index, static_cast<int>(value));
        return 1;
    default:
        return 0;
    }
}

using PluginMain = AEffect* (*)(audioMasterCallback);
using FactoryEntry = Steinberg::IPluginFactory* (*)();
using ModuleEntryFunction = bool (*)(void*);

// The static is initialised on the first call, and a failed load is kept as null, so every later
// test stops in SetUp too. RTLD_NOW makes an unresolved symbol fail here and not in the middle of
// a test. RTLD_LOCAL keeps the bundle's symbols out of the global scope, so entry points have to
// be looked up through this handle.
void* Bundle()
{
    // Loaded once and kept: hosts rarely unload plug-ins while threads run.
    static void* handle = dlopen(SOLVANE_TEST_BUNDLE_BINARY, RTLD_NOW | RTLD_LOCAL);
    return handle;
}

// Owns the instances a test opens and wraps the raw dispatcher calls. The usual order is Open,
// effMainsChanged with 1, Note and Render; TearDown suspends and closes whatever was opened, also
// when an ASSERT has left the test early.
class Vst2Host : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(Bundle(), nullptr) << dlerror();
        main = reinterpret_cast<PluginMain>(dlsym(Bundle(), "VSTPluginMain"));
        ASSERT_NE(main, nullptr);
        gHostState = HostState{};
    }
    void TearDown() override
    {
        // Suspending comes before closing, and is sent even to instances that were never resumed.
        // After effClose the pointers must not be used again.
        for (AEffect* effect : effects)
        {
            Call(effect, effMainsChanged, 0, 0);
            Call(effect, effClose);
        }
    }

    // Returns an instance that knows its sample rate and block size but is still suspended; tests
    // that render switch it on themselves with effMainsChanged. A caller that renders larger
    // blocks has to pass that size here as well. Null means the entry point refused, which callers
    // assert on.
    AEffect* Open(int blockSize = kBlockSize)
    {
        AEffect* effect = main(HostCallback);
        if (effect == nullptr)
            return nullptr;
        // Registered before the first dispatcher call, so TearDown closes it whatever happens
        // afterwards.
        effects.push_back(effect);
        Call(effect, effOpen);
        // The sample rate travels in the float argument, the block size below in the integer
        // value.
        Call(effect, effSetSampleRate, 0, 0, nullptr, static_cast<float>(kSampleRate));
        Call(effect, effSetBlockSize, 0, blockSize);
        return effect;
    }
    static VstIntPtr Call(AEffect* effect, int opcode, int index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                          float opt = 0.0f)
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }
    // The buffer is zeroed and larger than the texts asked for here, so the result ends at the
    // first zero byte even if the plug-in writes no terminator.
    static std::string Text(AEffect* effect, int opcode, int index = 0)
    {
        char buffer[256] = {};
        Call(effect, opcode, index, 0, buffer);
        return buffer;
    }
    // Sends any three-byte MIDI message, not just notes: the tests also use it for controllers
    // (0xB0) and pitch bend (0xE0). The zeroed deltaFrames places the event at the start of the
    // next block. The event lives on this stack frame, so the plug-in has to take what it needs
    // before the call returns.
    static void Note(AEffect* effect, unsigned char status, unsigned char key, unsigned char velocity)
    {
        VstMidiEvent midi{};
        midi.type = kVstMidiType;
        midi.byteSize = sizeof(VstMidiEvent);
        midi.midiData[0] = static_cast<char>(status);
        midi.midiData[1] = static_cast<char>(key);
        midi.midiData[2] = static_cast<char>(velocity);
        // Room for the header and one more event pointer, so events[0] fits however the header
        // declares its array.
        std::array<char, sizeof(VstEvents) + sizeof(VstEvent*)> storage{};
        auto* events = reinterpret_cast<VstEvents*>(storage.data());
        events->numEvents = 1;
        events->events[0] = reinterpret_cast<VstEvent*>(&midi);
        Call(effect, effProcessEvents, 0, 0, events);
    }
    // Renders whole blocks; the left channel.
    static std::vector<float> Render(AEffect* effect, int blocks, int blockSize = kBlockSize)
    {
        std::vector<float> result;
        std::vector<float> left(static_cast<std::size_t>(blockSize)), right(static_cast<std::size_t>(blockSize));
        // One silent buffer for each input the effect declares, since processReplacing may read
        // that many pointers. The outputs are fixed at two, which IdentifiesAsSynth checks.
        std::vector<std::vector<float>> inputs(static_cast<std::size_t>(effect->numInputs),
                                               std::vector<float>(static_cast<std::size_t>(blockSize), 0.0f));
        std::vector<float*> inputPointers;
        for (std::vector<float>& input : inputs)
            inputPointers.push_back(input.data());
        for (int b = 0; b < blocks; ++b)
        {
            float* outputs[2] = {left.data(), right.data()};
            effect->processReplacing(effect, inputPointers.data(), outputs, blockSize);
            // The same buffers are used for the next block, so the left channel is appended before
            // they are overwritten. Forty blocks of 512 give 20480 samples.
            result.insert(result.end(), left.begin(), left.end());
        }
        return result;
    }
    static std::vector<float> Parameters(AEffect* effect)
    {
        std::vector<float> values;
        for (int i = 0; i < effect->numParams; ++i)
            values.push_back(effect->getParameter(effect, i));
        return values;
    }
    // Index 0 asks for the whole bank. The memory belongs to the plug-in, so the bytes are copied
    // out at once; an empty vector stands for no chunk, and callers assert on the size.
    static std::vector<char> Chunk(AEffect* effect)
    {
        void* data = nullptr;
        const VstIntPtr size = Call(effect, effGetChunk, 0, 0, &data);
        if (size <= 0 || data == nullptr)
            return {};
        return std::vector<char>(static_cast<char*>(data), static_cast<char*>(data) + size);
    }
    // The parameters whose values are not the expected ones, by index and name.
    static std::string Differences(AEffect* effect, const std::vector<float>& expected)
    {
        std::ostringstream text;
        // Nine significant digits tell any two different floats apart, so a tiny mismatch does not
        // print as two equal numbers.
        text.precision(9);
        const std::vector<float> values = Parameters(effect);
        for (std::size_t i = 0; i < values.size() && i < expected.size(); ++i)
            if (values[i] != expected[i])
                text << i << " " << Text(effect, effGetParamName, static_cast<int>(i)) << ": " << values[i]
                     << " instead of " << expected[i] << "\n";
        return text.str();
    }
    // The values once they have held still for a while: the macros move the
    // settings they drive on the plug-in's message thread.
    static std::vector<float> SettledParameters(AEffect* effect)
    {
        std::vector<float> last = Parameters(effect);
        // Ten equal readings in a row, about 100 ms, count as settled, and a single change starts
        // the count again. After 300 rounds, about three seconds, the last reading is returned
        // even if the values still move.
        for (int round = 0, still = 0; round < 300 && still < 10; ++round)
        {
            Call(effect, effEditIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::vector<float> now = Parameters(effect);
            still = now == last ? still + 1 : 0;
            last = std::move(now);
        }
        return last;
    }
    // States are applied on the plug-in's message thread: wait for them.
    static bool WaitForParameters(AEffect* effect, const std::vector<float>& expected)
    {
        // The comparison is exact, float for float, so expected must come from settled values. On
        // timeout the result is false and the caller can print Differences.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline)
        {
            Call(effect, effEditIdle);
            if (Parameters(effect) == expected)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    PluginMain main = nullptr;
    // In order of opening; TearDown closes them in the same order.
    std::vector<AEffect*> effects;
};

// Fundamental from the first autocorrelation peak.
double EstimatePitch(const std::vector<float>& audio, std::size_t start, std::size_t length)
{
    // The search covers 50 to 2000 Hz, which at 48 kHz is lags 24 to 960. The audio must hold at
    // least start + length + 960 samples: with 9600 and 4800 that is 15360, well inside 40 blocks.
    const int minLag = static_cast<int>(kSampleRate / 2000.0);
    const int maxLag = static_cast<int>(kSampleRate / 50.0);
    std::vector<double> correlation(static_cast<std::size_t>(maxLag + 1), 0.0);
    for (int lag = minLag; lag <= maxLag; ++lag)
        for (std::size_t i = start; i < start + length; ++i)
            correlation[static_cast<std::size_t>(lag)] += audio[i] * audio[i + static_cast<std::size_t>(lag)];
    const double best = *std::max_element(correlation.begin(), correlation.end());
    // Multiples of the period correlate almost as well as the period itself, so taking the maximum
    // could report an octave too low. The first local peak above 90 percent of the best is taken
    // instead. For 440 Hz the period is 109.09 samples, so lag 109 wins over 218 and gives 440.4
    // Hz. The end lags are skipped because a peak needs both neighbours.
    for (int lag = minLag + 1; lag < maxLag; ++lag)
    {
        const double c = correlation[static_cast<std::size_t>(lag)];
        if (c > 0.9 * best && c >= correlation[static_cast<std::size_t>(lag - 1)]
            && c >= correlation[static_cast<std::size_t>(lag + 1)])
            return kSampleRate / lag;
    }
    // Silence ends here: the best correlation is 0 and nothing exceeds it, so a pitch check on
    // silent audio fails.
    return 0.0;
}

TEST_F(Vst2Host, IdentifiesAsSynth)
{
    AEffect* effect = Open();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->magic, kEffectMagic);
    EXPECT_EQ(effect->uniqueID, Quarvin::WrapperLib::Vst2::FourCC('S', 'O', 'L', '3'));
    EXPECT_NE(effect->flags & effFlagsIsSynth, 0);
    // Render relies on this flag, because it calls processReplacing directly.
    EXPECT_NE(effect->flags & effFlagsCanReplacing, 0);
    EXPECT_NE(effect->flags & effFlagsProgramChunks, 0);
    EXPECT_EQ(effect->numOutputs, 2);
    EXPECT_GT(effect->numParams, 0);
    EXPECT_EQ(Call(effect, effGetPlugCategory), kPlugCategSynth);
    EXPECT_EQ(Text(effect, effGetEffectName), "Solvane X3");
    EXPECT_EQ(Text(effect, effGetProductString), "Solvane X3");
    EXPECT_EQ(Text(effect, effGetVendorString), "Quarvin");
    EXPECT_EQ(Call(effect, effCanDo, 0, 0, const_cast<char*>("receiveVstMidiEvent")), 1);
}

TEST_F(Vst2Host, NotePlaysAtItsPitch)
{
    AEffect* effect = Open();
    ASSERT_NE(effect, nullptr);
    Call(effect, effMainsChanged, 0, 1);
    const std::vector<float> silence = Render(effect, 4);
    EXPECT_LT(*std::max_element(silence.begin(), silence.end()), 1e-6f);

    Note(effect, 0x90, 69, 110);
    // The pitch window starts at sample 9600, 0.2 seconds in, to leave the attack out, and spans
    // 0.1 seconds.
    const std::vector<float> audio = Render(effect, 40);
    float peak = 0.0f;
    for (float sample : audio)
        peak = std::max(peak, std::fabs(sample));
    EXPECT_GT(peak, 0.01f);
    // Whole-sample lags limit the precision: near 880 Hz, lags 54 and 55 give 888.9 and 872.7 Hz,
    // almost two percent apart. The three percent tolerance covers that and still rules out a
    // neighbouring semitone, which is about six percent away.
    EXPECT_NEAR(EstimatePitch(audio, 9600, 4800), 440.0, 440.0 * 0.03);

    // An octave up.
    Note(effect, 0x80, 69, 0);
    // 0.64 seconds for the release, so the old note does not mix into the measurement of the next
    // one.
    Render(effect, 60);
    Note(effect, 0x90, 81, 110);
    EXPECT_NEAR(EstimatePitch(Render(effect, 40), 9600, 4800), 880.0, 880.0 * 0.03);
}

TEST_F(Vst2Host, ChunkRestoresAnotherInstance)
{
    AEffect* first = Open();
    ASSERT_NE(first, nullptr);
    // Automate a few parameters away from their defaults (keeping it audible).
    const float automated[] = {0.75f, 0.8f, 0.6f, 0.25f, 0.5f};
    // The bound protects both sides: the array has five values, and the plug-in might have fewer
    // parameters.
    for (int i = 0; i < std::min(first->numParams, 5); ++i)
        first->setParameter(first, i, automated[i]);
    // The last parameters are the parts' own.
    first->setParameter(first, first->numParams - 1, 0.3f);
    first->setParameter(first, first->numParams - 20, 0.6f);
    // Macros move other parameters later, on the message thread. Taking the chunk before they
    // settle could save a state that differs from the values compared below.
    const std::vector<float> values = SettledParameters(first);
    const std::vector<char> chunk = Chunk(first);
    // Sixteen bytes are the two size fields alone, so a useful chunk is longer.
    ASSERT_GT(chunk.size(), 16u);

    // Two states, each after its 64-bit size.
    int64_t firstSize = 0;
    // memcpy, because the second size can lie at any offset and need not be aligned. With a first
    // state of 100 bytes, the second size is at offset 108 and the second state starts at 116.
    std::memcpy(&firstSize, chunk.data(), 8);
    ASSERT_GE(firstSize, 0);
    // Keeps the read of the second size inside the chunk.
    ASSERT_LE(static_cast<std::size_t>(firstSize) + 16, chunk.size());
    int64_t secondSize = 0;
    std::memcpy(&secondSize, chunk.data() + 8 + firstSize, 8);
    EXPECT_EQ(static_cast<std::size_t>(16 + firstSize + secondSize), chunk.size());

    AEffect* second = Open();
    ASSERT_NE(second, nullptr);
    // The return value says only that the chunk was accepted; the parameters follow later, hence
    // the wait below.
    EXPECT_EQ(Call(second, effSetChunk, 0, static_cast<VstIntPtr>(chunk.size()), const_cast<char*>(chunk.data())),
              1);
    EXPECT_TRUE(WaitForParameters(second, values)) << Differences(second, values);

    std::vector<float> audio[2];
    for (int i = 0; i < 2; ++i)
    {
        AEffect* effect = i == 0 ? first : second;
        Call(effect, effMainsChanged, 0, 1);
        // Both instances get the same sequence of blocks and events, so their output can be
        // compared sample by sample.
        Render(effect, 2);
        Note(effect, 0x90, 60, 100);
        audio[i] = Render(effect, 20);
    }
    ASSERT_EQ(audio[0].size(), audio[1].size());
    // Without this, two silent instances would pass the comparison.
    EXPECT_GT(*std::max_element(audio[0].begin(), audio[0].end()), 0.01f);
    float difference = 0.0f;
    for (std::size_t s = 0; s < audio[0].size(); ++s)
        difference = std::max(difference, std::fabs(audio[0][s] - audio[1][s]));
    EXPECT_LT(difference, 1e-4f);
}

TEST_F(Vst2Host, MalformedChunksAreRefused)
{
    AEffect* effect = Open();
    ASSERT_NE(effect, nullptr);
    for (int i = 0; i < std::min(effect->numParams, 4); ++i)
        effect->setParameter(effect, i, 0.3f);
    // Settled first, so that a macro still moving parameters is not mistaken for a refused chunk
    // taking effect.
    const std::vector<float> before = SettledParameters(effect);
    const std::vector<char> good = Chunk(effect);
    ASSERT_GT(good.size(), 16u);
    int64_t firstSize = 0;
    std::memcpy(&firstSize, good.data(), 8);

    // Takes the first bytes of the good chunk and overwrites its size fields. The second size is
    // written only if the first one leaves room for it; with a first size of -1 or INT64_MAX - 4
    // it is left alone, as its place would lie outside the buffer.
    auto mutated = [&](std::size_t length, int64_t first, int64_t second) {
        std::vector<char> bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length));
        std::memcpy(bytes.data(), &first, 8);
        if (first >= 0 && static_cast<std::size_t>(first) + 16 <= bytes.size())
            std::memcpy(bytes.data() + 8 + first, &second, 8);
        return bytes;
    };
    const int64_t secondSize = static_cast<int64_t>(good.size()) - 16 - firstSize;
    // In order: too short for both sizes, the last byte missing, the second size one too large,
    // then one too small so that a byte is left over, a first size as long as the whole chunk, a
    // negative one, one so large that adding 8 overflows a signed 64-bit integer, and the lowest
    // possible second size.
    const std::vector<std::vector<char>> malformed = {
        std::vector<char>(good.begin(), good.begin() + 8),
        mutated(good.size() - 1, firstSize, secondSize),
        mutated(good.size(), firstSize, secondSize + 1),
        mutated(good.size(), firstSize, secondSize - 1),
        mutated(good.size(), static_cast<int64_t>(good.size()), secondSize),
        mutated(good.size(), -1, secondSize),
        mutated(good.size(), INT64_MAX - 4, secondSize),
        mutated(good.size(), firstSize, INT64_MIN),
    };
    for (const std::vector<char>& bytes : malformed)
        EXPECT_EQ(Call(effect, effSetChunk, 0, static_cast<VstIntPtr>(bytes.size()), const_cast<char*>(bytes.data())),
                  0);
    // An accepted state would be applied on the message thread, so the values are compared only
    // after giving it time to show.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(Parameters(effect), before);
}

TEST_F(Vst2Host, NksCallsAndCapabilities)
{
    // Set before Open, so the instance sees a host that supports the callbacks from its first
    // question on.
    gHostState.nksAnswer = 1;
    AEffect* effect = Open();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(Call(effect, effCanDo, 0, 0, const_cast<char*>("NKSCallbacks")), 1);
    // Capability names are matched with their exact case.
    EXPECT_EQ(Call(effect, effCanDo, 0, 0, const_cast<char*>("nkscallbacks")), 0);
    EXPECT_EQ(Call(effect, effCanDo, 0, 0, const_cast<char*>("hasCockosViewAsConfig")),
              static_cast<VstIntPtr>(0xBEEF0000));

    int32_t answer = 0;
    // The index selects the call, ptr carries its data, and the return value says whether it was
    // handled.
    EXPECT_EQ(Call(effect, effVendorSpecific, 0x4E49000C, 0, &answer), 1);
    EXPECT_EQ(answer, 3);
    // The same lower half as the call two lines below but another upper half: the whole index has
    // to match.
    EXPECT_EQ(Call(effect, effVendorSpecific, 0x4E490016, 0, &answer), 0);
    unsigned char size[9] = {};
    EXPECT_EQ(Call(effect, effVendorSpecific, 0x4E690016, 0, size), 1);
    EXPECT_EQ(size[0], 1);
    EXPECT_EQ(size[8], 0);
    uint64_t hostVersion = 7;
    // Here the value is the size of the data behind ptr. Four bytes are refused and the eight of a
    // uint64_t accepted.
    EXPECT_EQ(Call(effect, effVendorSpecific, 0x6E690020, 4, &hostVersion), 0);
    EXPECT_EQ(Call(effect, effVendorSpecific, 0x6E690020, 8, &hostVersion), 1);
}

TEST_F(Vst2Host, Vst3AndVst2LiveTogether)
{
    using namespace Steinberg;
    auto moduleEntry = reinterpret_cast<ModuleEntryFunction>(dlsym(Bundle(), "ModuleEntry"));
    auto moduleExit = reinterpret_cast<bool (*)()>(dlsym(Bundle(), "ModuleExit"));
    auto getFactory = reinterpret_cast<FactoryEntry>(dlsym(Bundle(), "GetPluginFactory"));
    ASSERT_NE(moduleEntry, nullptr);
    ASSERT_NE(getFactory, nullptr);
    // The module must be entered before its factory is used. It receives the handle from dlopen,
    // as a VST3 host on Linux would pass it.
    ASSERT_TRUE(moduleEntry(Bundle()));

    // Created before the VST3 component, while the later one is created beside it, so both orders
    // of creation are covered.
    AEffect* before = Open();
    ASSERT_NE(before, nullptr);

    IPluginFactory* factory = getFactory();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->countClasses(), 1);
    // A class ID is sixteen raw bytes, here sixteen characters without a terminator.
    const TUID cid = {'Q', 'u', 'a', 'r', 'A', 'V', 'I', 'S', 'S', 'O', 'L', '3', 'P', 'r', 'o', 'c'};
    void* object = nullptr;
    ASSERT_EQ(factory->createInstance(cid, Vst::IComponent::iid, &object), kResultOk);
    auto* component = static_cast<Vst::IComponent*>(object);
    ASSERT_EQ(component->initialize(nullptr), kResultOk);

    // A VST 2.4 instance made while the VST3 one lives, and the earlier one,
    // both play.
    AEffect* during = Open();
    ASSERT_NE(during, nullptr);
    for (AEffect* effect : {before, during})
    {
        Call(effect, effMainsChanged, 0, 1);
        Note(effect, 0x90, 64, 100);
        const std::vector<float> audio = Render(effect, 10);
        EXPECT_GT(*std::max_element(audio.begin(), audio.end()), 0.01f);
    }

    // Undone in the reverse order: terminate the component, release it, release the factory, then
    // leave the module. The VST 2.4 instances are still open at that point, so leaving the module
    // must not take down anything they use.
    component->terminate();
    component->release();
    factory->release();
    // ModuleExit was not asserted above, so a bundle without it skips this step.
    if (moduleExit != nullptr)
        moduleExit();

    // The VST 2.4 instances outlive the VST3 one.
    Note(during, 0x90, 67, 100);
    const std::vector<float> audio = Render(during, 10);
    EXPECT_GT(*std::max_element(audio.begin(), audio.end()), 0.01f);
}
TEST_F(Vst2Host, PlaysWithHostBlocksAboveTheMixerLimit)
{
    constexpr int kLargeBlock = 8192;
    AEffect* effect = Open(kLargeBlock);
    ASSERT_NE(effect, nullptr);
    Call(effect, effMainsChanged, 0, 1);
    Render(effect, 1, kLargeBlock);
    Note(effect, 0x90, 69, 110);
    // Three blocks give 24576 samples, enough for the 15360 that the pitch estimate reads.
    const std::vector<float> audio = Render(effect, 3, kLargeBlock);
    EXPECT_GT(*std::max_element(audio.begin(), audio.end()), 0.01f);
    EXPECT_NEAR(EstimatePitch(audio, 9600, 4800), 440.0, 440.0 * 0.03);
}

TEST_F(Vst2Host, ChunkWithABrokenSecondStateChangesNothing)
{
    AEffect* effect = Open();
    ASSERT_NE(effect, nullptr);
    const std::vector<float> before = Parameters(effect);
    AEffect* source = Open();
    ASSERT_NE(source, nullptr);
    for (int i = 0; i < std::min(source->numParams, 4); ++i)
        source->setParameter(source, i, 0.25f);
    const std::vector<char> good = Chunk(source);
    ASSERT_GT(good.size(), 16u);
    int64_t firstSize = 0;
    std::memcpy(&firstSize, good.data(), 8);
    ASSERT_GT(firstSize, 0);

    // The first state as it was written, the second one unreadable.
    const std::string broken = "22 serialization::archive 19 not a state";
    // Both sizes in this chunk agree with its length, so checking sizes cannot reject it; only
    // reading the second state can. The first state is valid and differs from the current values,
    // so applying it before the second has been read would show up as changed parameters.
    std::vector<char> chunk(good.begin(), good.begin() + 8 + firstSize);
    const int64_t brokenSize = static_cast<int64_t>(broken.size());
    chunk.insert(chunk.end(), reinterpret_cast<const char*>(&brokenSize),
                 reinterpret_cast<const char*>(&brokenSize) + 8);
    chunk.insert(chunk.end(), broken.begin(), broken.end());
    EXPECT_EQ(Call(effect, effSetChunk, 0, static_cast<VstIntPtr>(chunk.size()), chunk.data()), 0);
    // About 200 ms of idle calls, so a state applied late would be seen.
    for (int i = 0; i < 20; ++i)
    {
        Call(effect, effEditIdle);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(Parameters(effect), before);
}

TEST_F(Vst2Host, ParameterTextsFitTheirBuffers)
{
    AEffect* effect = Open();
    ASSERT_NE(effect, nullptr);
    for (int opcode : {effGetParamLabel, effGetParamName, effGetParamDisplay})
    {
        for (int i = 0; i < effect->numParams; ++i)
        {
            // The fill makes an overrun visible: byte 8 must still be an x, so a text may use
            // eight bytes at most, seven characters and the terminator. The 64 bytes give a longer
            // text room to land without damaging the test's stack.
            char buffer[64];
            std::memset(buffer, 'x', sizeof(buffer));
            Call(effect, opcode, i, 0, buffer);
            ASSERT_EQ(buffer[8], 'x') << "opcode " << opcode << " parameter " << i;
        }
    }
}
// Covers from up to but not including to, which must not exceed the audio's size. An empty range
// gives 0 instead of dividing by zero.
double Rms(const std::vector<float>& audio, std::size_t from, std::size_t to)
{
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i)
        sum += static_cast<double>(audio[i]) * audio[i];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

TEST_F(Vst2Host, PitchBendBendsThePitch)
{
    AEffect* effect = Open();
    ASSERT_NE(effect, nullptr);
    Call(effect, effMainsChanged, 0, 1);
    Render(effect, 2);
    // Full bend up with the default range of two semitones.
    Note(effect, 0xE0, 0x7F, 0x7F);
    // The low seven bits come first, so 0x7F, 0x7F is 16383, the top of the 14-bit range, and
    // 0x00, 0x40 further down is 8192, its centre.
    Render(effect, 2);
    Note(effect, 0x90, 69, 110);
    // Two semitones above 440 Hz is 493.9 Hz. Its period is about 97.2 samples, and lag 97 gives
    // 494.8 Hz, inside the one percent allowed.
    const double bent = 440.0 * std::pow(2.0, 2.0 / 12.0);
    EXPECT_NEAR(EstimatePitch(Render(effect, 40), 9600, 4800), bent, bent * 0.01);

    // Back to the centre.
    Note(effect, 0xE0, 0x00, 0x40);
    Render(effect, 2);
    // The note is still held from above, so there is no attack to wait for and the window can
    // start earlier.
    EXPECT_NEAR(EstimatePitch(Render(effect, 20), 2400, 4800), 440.0, 440.0 * 0.01);
}

TEST_F(Vst2Host, SustainHoldsNotesAndAllNotesOffEndsThem)
{
    AEffect* effect = Open();
    ASSERT_NE(effect, nullptr);
    Call(effect, effMainsChanged, 0, 1);
    Render(effect, 2);
    // Controller 64 is the sustain pedal; 127 presses it.
    Note(effect, 0xB0, 64, 127);
    Render(effect, 2);
    Note(effect, 0x90, 60, 110);
    Render(effect, 10);
    Note(effect, 0x80, 60, 0);
    // The release would be over long before the end of this stretch.
    const std::vector<float> held = Render(effect, 100);
    // Only the last 0.1 seconds count. The stretch lasts over a second after the note-off, so
    // sound at its end comes from the pedal.
    EXPECT_GT(Rms(held, held.size() - 4800, held.size()), 0.005);

    // Controller 123 is all notes off. The pedal has not been raised, and the note must end all
    // the same.
    Note(effect, 0xB0, 123, 0);
    Render(effect, 2);
    const std::vector<float> ended = Render(effect, 100);
    EXPECT_LT(Rms(ended, ended.size() - 4800, ended.size()), 1e-4);

    // Pedal up lets a held note go.
    Note(effect, 0x90, 64, 110);
    Render(effect, 10);
    Note(effect, 0x80, 64, 0);
    // The key is up while the pedal is still to be released, so the note ends through the pedal
    // message that follows.
    Render(effect, 20);
    Note(effect, 0xB0, 64, 0);
    Render(effect, 2);
    const std::vector<float> released = Render(effect, 100);
    EXPECT_LT(Rms(released, released.size() - 4800, released.size()), 1e-4);
}
TEST_F(Vst2Host, ValueReportedByTheEngineReachesTheHostParameter)
{
    AEffect* effect = Open();
    ASSERT_NE(effect, nullptr);
    int peak = -1;
    // The loop runs through all parameters instead of stopping at the first match, so a duplicate
    // name fails the test. The name is compared with its trailing space, seven characters, the
    // most that ParameterTextsFitTheirBuffers allows.
    for (int i = 0; i < effect->numParams; ++i)
        if (Text(effect, effGetParamName, i) == "Output ")
        {
            ASSERT_EQ(peak, -1) << "two parameters named Output";
            peak = i;
        }
    ASSERT_GE(peak, 0);
    EXPECT_EQ(effect->getParameter(effect, peak), 0.0f);

    Call(effect, effMainsChanged, 0, 1);
    Note(effect, 0x90, 69, 110);
    float reported = 0.0f;
    float played = 0.0f;
    // The value reaches the parameter some time after the audio it belongs to, so both maxima are
    // collected over many rounds instead of comparing single blocks.
    for (int i = 0; i < 30; ++i)
    {
        const std::vector<float> audio = Render(effect, 4);
        for (float sample : audio)
            played = std::max(played, std::fabs(sample));
        Call(effect, effEditIdle);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        reported = std::max(reported, effect->getParameter(effect, peak));
    }
    ASSERT_GT(played, 0.01f);
    // The output's peak as the engine measured it.
    EXPECT_GT(reported, 0.3f * played);
    // The bounds are wide because the two are sampled at different moments and played covers the
    // left channel only. A played peak of 0.2 allows a report from 0.06 to 0.3.
    EXPECT_LT(reported, 1.5f * played);

    // It falls back once the note has ended.
    Note(effect, 0x80, 69, 0);
    Render(effect, 200);
    // Starts above the threshold so that the loop runs at least once. It ends early when the value
    // has fallen and gives up after 100 rounds.
    float last = 1.0f;
    for (int i = 0; i < 100 && last > 1e-3f; ++i)
    {
        Render(effect, 4);
        Call(effect, effEditIdle);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        last = effect->getParameter(effect, peak);
    }
    EXPECT_LE(last, 1e-3f);
}
} // namespace
