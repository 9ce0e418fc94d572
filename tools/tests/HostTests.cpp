// The bundle through JUCE's VST3 hosting, as JUCE-based hosts and the
// headless host solvane-demo load it.

#include "HeadlessHost.h"
#include "HostileGuiFiles.h"
#include "basictools/tests/PrivateXServer.h"
#include "StandaloneRun.h"
#include "X11Capture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include <signal.h>

namespace juce
{
// PumpHost calls this JUCE function directly, so it is declared here by hand; name, namespace and
// parameters have to match the definition that gets linked in.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

// The file's own names: its unity batch holds other test files.
namespace HostTestsLocal
{

using namespace Quarvin::Tools;

namespace
{

// The sample positions in the tests are written for this rate: 4410 is 0.1 s and 22050 is 0.5 s.
// Another rate would move those windows against the notes they measure.
constexpr double kRate = 44100.0;
constexpr int kBlock = 256;

// The path comes from the build as a macro. Tests that change files in a bundle work on a
// StandaloneRun copy, so this one stays the same for the others.
juce::File Bundle()
{
    return juce::File(SOLVANE_TEST_BUNDLE);
}

// The failure is an EXPECT because an ASSERT can't be used in a function that returns a value. The
// result may therefore be null, and a caller has to check it before use.
std::unique_ptr<juce::AudioPluginInstance> Create()
{
    juce::String error;
    auto instance = CreateInstance(Bundle(), "Solvane X3", kRate, kBlock, error);
    EXPECT_TRUE(instance) << error;
    return instance;
}

// Times are in seconds, both here and in the renders. The MIDI file tests turn them into ticks
// themselves.
juce::MidiMessageSequence OneNote(int key, double length)
{
    juce::MidiMessageSequence sequence;
    sequence.addEvent(juce::MidiMessage::noteOn(1, key, juce::uint8(100)), 0.0);
    sequence.addEvent(juce::MidiMessage::noteOff(1, key), length);
    return sequence;
}

// Measures channel 0 from `from` up to, not including, `to`. The end is cut to the buffer, and a
// buffer that ends before `from` gives a length of 0, not a negative one. With 4410 and 22050 it
// covers 0.1 s to 0.5 s, past the attack and before the release of a half-second note.
double Rms(const juce::AudioBuffer<float>& audio, int from, int to)
{
    return audio.getRMSLevel(0, from, std::max(0, std::min(to, audio.getNumSamples()) - from));
}

// Fundamental by autocorrelation over a stretch of channel 0.
double Pitch(const juce::AudioBuffer<float>& audio, int from, int length)
{
    const float* x = audio.getReadPointer(0, from);
    // The lags searched are 22 to 882 samples, which is 2000 Hz down to 50 Hz; a pitch outside
    // that range isn't found.
    const int minLag = int(kRate / 2000), maxLag = int(kRate / 50);
    // Each lag sums the same number of products, so the sums can be compared, and x[i + lag] stays
    // inside the stretch: the furthest read is n - 1 + maxLag, which is length - 1. A length of
    // 9192 leaves 8310 products; one of 882 or less leaves none and gives 0. The caller must see
    // to it that the stretch lies inside the buffer.
    const int n = length - maxLag;
    if (n <= 0)
        return 0;
    std::vector<double> corr(size_t(maxLag) + 1, 0.0);
    double best = 0;
    for (int lag = minLag; lag <= maxLag; ++lag)
    {
        double sum = 0;
        for (int i = 0; i < n; ++i)
            sum += double(x[i]) * x[i + lag];
        corr[size_t(lag)] = sum;
        best = std::max(best, sum);
    }
    // Takes the first peak that comes near the best one, not the best itself. A periodic sound
    // matches itself almost as well at two or three periods, so for 440 Hz the lag near 200 could
    // win over the one near 100 and give an octave too low. Both end lags are left out because a
    // peak needs a neighbour on each side.
    for (int lag = minLag + 1; lag < maxLag; ++lag)
    {
        const double a = corr[size_t(lag - 1)], b = corr[size_t(lag)], c = corr[size_t(lag + 1)];
        // Without the test on best, silence would pass: every sum is 0 and the other three
        // conditions hold. As it is, silence falls through to the 0 at the end.
        if (best > 0 && b >= 0.9 * best && b >= a && b >= c)
        {
            // The top of a parabola through the three sums gives the part of a sample the lag
            // lacks. At 440 Hz the period is 100.23 samples, and the whole lag 100 would read as
            // 441 Hz. Three equal sums make this 0/0, which the isfinite check below turns into no
            // shift.
            const double shift = (a - c) / (2 * (a - 2 * b + c));
            return kRate / (lag + (std::isfinite(shift) ? shift : 0.0));
        }
    }
    return 0;
}

// Runs the host side's own messages for a while (parameter updates from
// the plug-in arrive through them).
void PumpHost(int milliseconds)
{
    // A steady clock keeps the wait at its length even if the system time is set meanwhile.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // Messages that are waiting are handled back to back; the 2 ms sleep comes only when the queue
    // is empty, so that the wait doesn't keep a processor core busy.
    while (std::chrono::steady_clock::now() < end)
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// A file that is missing or in no known format gives a buffer with no channels and no samples.
// Check the size before handing it to Pitch or Rms, which read channel 0.
juce::AudioBuffer<float> ReadWav(const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // createReaderFor hands over ownership of the reader, hence the unique_ptr.
    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(file));
    juce::AudioBuffer<float> audio;
    if (reader)
    {
        audio.setSize(int(reader->numChannels), int(reader->lengthInSamples));
        reader->read(&audio, 0, int(reader->lengthInSamples), 0, true, true);
    }
    return audio;
}

// An X server of the test's own. The server picks a free display and names it
// on its output, so parallel tests never race for one (xvfb-run's lock-file
// search does, and its clean-up can replace the tool's exit code).
// With ownScreen the tool gets an X server of its own: tests running side by
// side share one screen, and a window on top of the tool's would be in its
// picture.
int RunDemo(const juce::StringArray& arguments, juce::String& output, bool ownScreen = false)
{
    // Declared before the child process, so it is destroyed after it and the display stays up
    // until the tool's exit code has been read.
    std::unique_ptr<PrivateXServer> server;
    juce::ChildProcess child;
    juce::StringArray command;
    if (ownScreen)
    {
        server = std::make_unique<PrivateXServer>();
        // If no server could start, the command goes without the env prefix and the tool uses the
        // display of the test process. Going through env sets DISPLAY for the tool alone.
        if (!server->Display().empty())
            command.addArray({"/usr/bin/env", "DISPLAY=" + juce::String(server->Display())});
    }
    command.add(SOLVANE_DEMO_EXE);
    command.addArray(arguments);
    // -1 means the tool did not start; output then still holds what the caller had in it.
    if (!child.start(command))
        return -1;
    // The output is read to its end before the wait. The other way round, a tool that prints more
    // than the pipe holds would block on writing while this side waits for it to exit.
    output = child.readAllProcessOutput();
    child.waitForProcessToFinish(60000);
    return int(child.getExitCode());
}

} // namespace

TEST(Host, FindsTheClassWithItsCategories)
{
    juce::String error;
    auto types = ScanBundle(Bundle(), error);
    // Asserted, not expected, because the checks below index entry 0.
    ASSERT_EQ(types.size(), 1) << error;
    EXPECT_EQ(types[0]->name, "Solvane X3");
    EXPECT_EQ(types[0]->category, "Instrument|Synth");
    EXPECT_EQ(types[0]->manufacturerName, "Quarvin");
    EXPECT_TRUE(types[0]->isInstrument);
    EXPECT_EQ(types[0]->pluginFormatName, "VST3");
}

TEST(Host, ListsParametersWithTitlesRangesAndDefaults)
{
    auto instance = Create();
    ASSERT_TRUE(instance);
    ASSERT_GT(instance->getParameters().size(), 0);
    const int volume = FindParameter(*instance, "Master Volume");
    ASSERT_GE(volume, 0);
    auto* parameter = instance->getParameters()[volume];
    // Parameters take normalized values, so 0 and 1 are the two ends of the range. Comparing only
    // the start of the text leaves the number of decimals open.
    EXPECT_TRUE(parameter->getText(0.f, 32).startsWith("-60"));
    EXPECT_TRUE(parameter->getText(1.f, 32).startsWith("12"));
    // The range runs from -60 to 12 dB, 72 dB wide, so 0 dB lies at (0 + 60) / 72 = 0.8333.
    EXPECT_NEAR(parameter->getDefaultValue(), 60.0 / 72.0, 1e-4); // 0 dB
    EXPECT_NEAR(parameter->getValue(), parameter->getDefaultValue(), 1e-4);

    // The same facts once more as the tool lists them from its own process, in fields separated by
    // tabs.
    juce::String output;
    ASSERT_EQ(RunDemo({"--list", "--bundle", Bundle().getFullPathName()}, output), 0) << output;
    EXPECT_TRUE(output.contains("class\tSolvane X3\tInstrument|Synth")) << output;
    EXPECT_TRUE(output.contains("param\tMaster Volume\t-60")) << output;
}

// The musical settings a host automates and undoes, the parts' and those
// shared by both, with their titles, units and the texts of both ends of
// their ranges.
struct PublishedCase
{
    // Becomes the end of the test's name, so GoogleTest wants it unique and made of letters and
    // digits only.
    const char* test;
    // Looked up by FindParameter; a renamed parameter fails its case at the index check.
    const char* title;
    // Compared in full with the parameter's label; an empty string means the parameter must have
    // no unit.
    const char* unit;
    // Only the start of the text at normalized 0, so "20" also accepts a text such as "20.0". The
    // highest is matched the same way at 1.
    const char* lowest;
    const char* highest;
};

// Each row becomes a test of its own through ValuesIn below, so covering another parameter takes
// just a new row.
const PublishedCase kPublishedPartParameters[] = {
    {"Part1Cutoff", "Part 1 Filter Cutoff", "Hz", "20", "20000"},
    {"Part2Resonance", "Part 2 Filter Resonance", "", "0", "1"},
    {"Part1FilterType", "Part 1 Filter Type", "", "Low Pass", "High Pass"},
    {"Part1AmpAttack", "Part 1 Amp Attack", "s", "0.001", "10"},
    {"Part2FilterRelease", "Part 2 Filter Release", "s", "0.001", "10"},
    {"Part2LfoRate", "Part 2 LFO Rate", "Hz", "0.05", "20"},
    {"Part1LfoWave", "Part 1 LFO Wave", "", "Sine", "Sample & Hold"},
    {"Part1Velocity", "Part 1 Velocity Sensitivity", "", "0", "1"},
    {"Part2Voices", "Part 2 Voices", "", "1", "32"},
    {"Part1Volume", "Part 1 Volume", "dB", "-60", "12"},
    {"Transpose", "Transpose", "st", "-24", "24"},
    {"VelocityCurve", "Velocity Curve", "", "Soft", "Custom"},
    {"ArpMode", "Arp Mode", "", "Off", "Random"},
    {"ArpRate", "Arp Rate", "", "1/4", "1/32"},
    {"ArpOctaves", "Arp Octaves", "oct", "1", "4"},
    {"ArpGate", "Arp Gate", "%", "5", "100"},
    {"ArpSwing", "Arp Swing", "%", "0", "75"},
    {"Limiter", "Master Limiter", "", "Off", "On"},
    {"EqBands", "EQ Bands", "", "No band", "All bands"},
    {"ToneBands", "Tone Bands", "", "No band", "All bands"},
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside PublishedCase.
// Without it a failure would show the struct as raw bytes, here pointers that differ from run to
// run.
void PrintTo(const PublishedCase& c, std::ostream* os)
{
    *os << c.title;
}

// The cases share one instance, since loading the plug-in for each row would be slow. That works
// because they only read from it; a case that set a value would change what later ones see.
class PublishedParameter : public ::testing::TestWithParam<PublishedCase>
{
protected:
    // The suite owns the instance through a raw pointer. If Create fails the pointer is null, and
    // each case stops at its own ASSERT.
    static void SetUpTestSuite() { sInstance = Create().release(); }
    static void TearDownTestSuite()
    {
        // Deleted with the suite, while JUCE is still running. A static smart pointer would hold
        // on to the plug-in until after main had shut JUCE down.
        delete sInstance;
        sInstance = nullptr;
    }
    static juce::AudioPluginInstance* sInstance;
};

juce::AudioPluginInstance* PublishedParameter::sInstance = nullptr;

TEST_P(PublishedParameter, HostSeesItWithTitleUnitAndRange)
{
    ASSERT_TRUE(sInstance);
    const PublishedCase& c = GetParam();
    const int index = FindParameter(*sInstance, c.title);
    ASSERT_GE(index, 0) << c.title << " is not a host parameter";
    auto* parameter = sInstance->getParameters()[index];
    EXPECT_TRUE(parameter->isAutomatable());
    EXPECT_EQ(parameter->getLabel(), c.unit);
    EXPECT_TRUE(parameter->getText(0.f, 32).startsWith(c.lowest)) << parameter->getText(0.f, 32);
    EXPECT_TRUE(parameter->getText(1.f, 32).startsWith(c.highest)) << parameter->getText(1.f, 32);
}

// The name function puts the row's test field at the end, as in
// Demo/PublishedParameter.HostSeesItWithTitleUnitAndRange/Part1Cutoff; without it the cases would
// be numbered.
INSTANTIATE_TEST_SUITE_P(Demo, PublishedParameter, ::testing::ValuesIn(kPublishedPartParameters),
                         [](const ::testing::TestParamInfo<PublishedCase>& info) { return info.param.test; });

// The band switches are one bit per band: a host (and the undo history)
// reads which bands run, not the number of the bit pattern.
TEST(Host, BandSwitchesReadAsTheBandsThatRun)
{
    auto instance = Create();
    ASSERT_TRUE(instance);
    const int index = FindParameter(*instance, "Tone Bands");
    ASSERT_GE(index, 0);
    auto* parameter = instance->getParameters()[index];
    // Five bands make masks from 0 to 31, so dividing by 31 gives the normalized value. Mask 27 is
    // 16 + 8 + 2 + 1, which sets the bits of bands 5, 4, 2 and 1.
    const auto text = [&](int mask) { return parameter->getText(static_cast<float>(mask) / 31.f, 32); };
    EXPECT_EQ(text(1), "Band 1");
    EXPECT_EQ(text(16), "Band 5");
    EXPECT_EQ(text(27), "Bands 1 2 4 5");
    EXPECT_EQ(text(30), "Bands 2 3 4 5");
}

// Hosts keep parameters by index or id: the shared settings and the parts'
// parameters come after every parameter published before them, which keep
// their places.
TEST(Host, PartParametersFollowEveryEarlierParameter)
{
    auto instance = Create();
    ASSERT_TRUE(instance);
    const auto& parameters = instance->getParameters();
    // The indexes below are written out on purpose: a parameter inserted in the middle moves the
    // ones after it and fails here. New ones belong at the end.
    EXPECT_EQ(FindParameter(*instance, "Master Volume"), 0);
    // The output's effects, the hardware knob and the bypass (automatable) sit before the read-only peak,
    // which nothing automatable may follow.
    EXPECT_EQ(FindParameter(*instance, "EQ On"), 20);
    EXPECT_EQ(FindParameter(*instance, "FX Board On"), 50);
    EXPECT_EQ(FindParameter(*instance, "Tone High Shelf Gain"), 68);
    EXPECT_EQ(FindParameter(*instance, "Reverb Gate Follower"), 72);
    EXPECT_EQ(FindParameter(*instance, "Tone Bands"), 74);
    EXPECT_EQ(FindParameter(*instance, "Stomp 2"), 76);
    EXPECT_EQ(FindParameter(*instance, "Stomp 2 Input"), 83);
    EXPECT_EQ(FindParameter(*instance, "FX Filter Slope"), 85);
    EXPECT_EQ(FindParameter(*instance, "FX High Cut Resonance"), 89);
    EXPECT_EQ(FindParameter(*instance, "Bypass"), 92);
    EXPECT_EQ(FindParameter(*instance, "Output Peak"), 93);
    // After it, hidden: the parts' own copies of the seven controllers.
    EXPECT_EQ(FindParameter(*instance, "Part 1 Pitch Bend"), 94);
    EXPECT_EQ(FindParameter(*instance, "Part 2 All Sounds Off"), 107);
    EXPECT_EQ(FindParameter(*instance, "VST_ProgramChange_0"), 108);
    EXPECT_EQ(FindParameter(*instance, "MPE_GlobalBrightness"), 188);
    // 108 parameters come before the first program change, 81 run from there to
    // MPE_GlobalBrightness (108 to 188), then 130 controller helpers for each of 16 channels. That
    // makes 2269, so the last helper is at 2268.
    constexpr int kEarlierCount = 108 + 81 + 16 * 130;
    ASSERT_GT(parameters.size(), kEarlierCount);
    EXPECT_TRUE(parameters[kEarlierCount - 1]->getName(64).startsWith("MIDI CC helper 129 [16]"))
        << parameters[kEarlierCount - 1]->getName(64);
    // The shared settings fill 2269 to 2277: Master Limiter is the first, Arp Swing the eighth at
    // 2276 and Edit Part the ninth at 2277. The parts' parameters start at 2278. A new shared
    // setting changes this number.
    constexpr int kSettings = 9;
    EXPECT_EQ(FindParameter(*instance, "Master Limiter"), kEarlierCount);
    EXPECT_EQ(FindParameter(*instance, "Arp Swing"), kEarlierCount + kSettings - 2);
    EXPECT_EQ(FindParameter(*instance, "Edit Part"), kEarlierCount + kSettings - 1);
    int partOne = 0, partTwo = 0;
    // Counts the rest of the list by name. Equal counts show that both parts publish as many, and
    // the sum below shows that nothing else stands among them. The limit of 30 is a lower one, so
    // the parts can gain parameters without a change here.
    for (int i = kEarlierCount + kSettings; i < parameters.size(); ++i)
    {
        const juce::String name = parameters[i]->getName(64);
        partOne += name.startsWith("Part 1 ") ? 1 : 0;
        partTwo += name.startsWith("Part 2 ") ? 1 : 0;
    }
    EXPECT_EQ(partOne, partTwo);
    EXPECT_GE(partOne, 30);
    EXPECT_EQ(partOne + partTwo, parameters.size() - kEarlierCount - kSettings) << "only the parts' parameters follow";
}

TEST(Host, AutomationOfAPartParameterChangesThatPartsSound)
{
    auto instance = Create();
    ASSERT_TRUE(instance);
    // The level with both filters at their defaults is the measure for the two renders below. It
    // has to be well above silence, or the ratios would mean nothing.
    const double open = Rms(Render(*instance, OneNote(57, 0.5), 0.6, kBlock), 4410, 22050);
    ASSERT_GT(open, 1e-3);
    const int cutoff[] = {FindParameter(*instance, "Part 1 Filter Cutoff"),
                          FindParameter(*instance, "Part 2 Filter Cutoff")};
    ASSERT_GE(cutoff[0], 0);
    ASSERT_GE(cutoff[1], 0);
    // Each part's filter closed in turn: the first leaves the other part sounding.
    std::vector<double> levels;
    // Nothing opens a filter again between the rounds, since both use the same instance. The first
    // level therefore has part 1 closed and the second has both closed, which is why their limits
    // differ: between 20 and 90 % of the open level, then below 5 %. The order of the cutoff array
    // matters for this.
    for (const int index : cutoff)
    {
        // The callback gets the position of the block about to be rendered; testing for 0 sets the
        // value once, before the first sound.
        auto audio = Render(*instance, OneNote(57, 0.5), 0.6, kBlock, [&](juce::AudioPluginInstance& p, juce::int64 at) {
            if (at == 0)
                p.getParameters()[index]->setValueNotifyingHost(0.f); // 20 Hz
        });
        levels.push_back(Rms(audio, 4410, 22050));
    }
    EXPECT_LT(levels[0], open * 0.9);
    EXPECT_GT(levels[0], open * 0.2);
    EXPECT_LT(levels[1], open * 0.05);
}

TEST(Host, PartParametersComeBackExactlyFromTheState)
{
    auto first = Create();
    ASSERT_TRUE(first);
    // Values away from the ends, for each part and for the shared settings, so that a mix-up of
    // parts or a value left at its default would show.
    const std::pair<const char*, float> edits[] = {
        {"Part 1 Filter Cutoff", 0.3f}, {"Part 2 Pan", 0.2f},  {"Part 1 Osc 1 Wave", 0.8f},
        {"Part 2 Amp Attack", 0.37f},   {"Arp Mode", 0.5f},    {"Arp Gate", 0.3f}};
    for (const auto& [name, value] : edits)
    {
        const int index = FindParameter(*first, name);
        ASSERT_GE(index, 0) << name;
        first->getParameters()[index]->setValueNotifyingHost(value);
    }
    // In VST3 the processor receives parameter changes along with the audio it processes, so a
    // short silent render has to come before the state is taken.
    Render(*first, {}, 0.05, kBlock);
    juce::MemoryBlock state;
    first->getStateInformation(state);

    auto second = Create();
    ASSERT_TRUE(second);
    second->setStateInformation(state.getData(), int(state.getSize()));
    const auto& parameters = first->getParameters();
    const int pan = FindParameter(*second, "Part 2 Pan");
    // Restored values reach the host's parameters through messages. The loop waits until one
    // edited value has arrived, at most 200 times 10 ms, or 2 s; if it never does, the comparison
    // below reports it.
    for (int i = 0; i < 200 && second->getParameters()[pan]->getValue() != parameters[pan]->getValue(); ++i)
        PumpHost(10);
    // Compared without a tolerance and over the whole list, so the parameters that were not edited
    // must match too.
    for (int i = 0; i < parameters.size(); ++i)
        EXPECT_EQ(second->getParameters()[i]->getValue(), parameters[i]->getValue()) << parameters[i]->getName(64);
}

TEST(Host, NotePlaysAtItsPitchAndAutomationChangesIt)
{
    auto instance = Create();
    ASSERT_TRUE(instance);
    auto audio = Render(*instance, OneNote(69, 0.5), 1.0, kBlock);
    // Key 69 is A4, 440 Hz. The 9192 samples from 0.1 s end at 0.31 s, while the note is still
    // held. The 2 % allowed is well below a semitone, which is about 6 %.
    EXPECT_NEAR(Pitch(audio, 4410, 8192 + 1000), 440.0, 440.0 * 0.02);
    const double loud = Rms(audio, 4410, 22050);
    ASSERT_GT(loud, 1e-3);

    const int volume = FindParameter(*instance, "Master Volume");
    ASSERT_GE(volume, 0);
    // -60 dB is a factor of 0.001 against the default of 0 dB; the limit of 0.01 below leaves ten
    // times that.
    auto soft = Render(*instance, OneNote(69, 0.5), 1.0, kBlock, [&](juce::AudioPluginInstance& p, juce::int64 at) {
        if (at == 0)
            p.getParameters()[volume]->setValueNotifyingHost(0.f); // -60 dB
    });
    EXPECT_LT(Rms(soft, 4410, 22050), loud * 0.01);
}

// Times (s) where the sound starts after at least 20 ms of silence.
static std::vector<double> Onsets(const juce::AudioBuffer<float>& audio)
{
    const int n = audio.getNumSamples();
    // The threshold follows the loudest sample, so the result doesn't depend on the volume. In a
    // silent buffer it is 0, and the <= below then counts every sample as quiet and gives no
    // onsets.
    const float threshold = audio.getMagnitude(0, 0, n) * 0.05f;
    const float* x = audio.getReadPointer(0);
    std::vector<double> onsets;
    // Starts as if a second of silence had gone before, so a sound at the very first sample counts
    // as an onset.
    int quiet = int(kRate);
    for (int i = 0; i < n; ++i)
    {
        // A loud wave also passes near zero, but only for a few samples at a time. The next louder
        // one sets the count back, so such crossings stay far below the 882 samples that make a
        // silence.
        if (std::abs(x[i]) <= threshold)
        {
            ++quiet;
            continue;
        }
        if (quiet >= int(kRate * 0.02))
            onsets.push_back(i / kRate);
        quiet = 0;
    }
    return onsets;
}

// Sets host parameters by name (normalized values) during a short silent render.
static void SetParameters(juce::AudioPluginInstance& instance, const std::vector<std::pair<juce::String, float>>& values)
{
    // The values stay in the instance after this, so a test can call it several times and build on
    // what it set before.
    Render(instance, {}, 0.05, kBlock, [&](juce::AudioPluginInstance& p, juce::int64 at) {
        if (at != 0)
            return;
        for (const auto& [name, value] : values)
        {
            const int index = FindParameter(p, name);
            // Inside the callback an ASSERT leaves only the callback: an unknown name is recorded
            // as a failure and the values after it are not set, but the test goes on.
            ASSERT_GE(index, 0) << name;
            p.getParameters()[index]->setValueNotifyingHost(value);
        }
    });
    // Lets the messages caused by the new values run, then renders again, so that a change they
    // bring is processed before the caller's own render.
    PumpHost(100);
    Render(instance, {}, 0.05, kBlock);
}

TEST(Host, TheArpeggiatorPlaysAHeldChordAsSeparateNotesAtTheRatesSpacing)
{
    auto instance = Create();
    ASSERT_TRUE(instance);
    juce::MidiMessageSequence chord;
    for (const int key : {60, 64, 67})
    {
        // The three keys go down at the same moment, so without the arpeggiator they make a single
        // onset. They are held for 0.9 s of the 1 s render.
        chord.addEvent(juce::MidiMessage::noteOn(1, key, juce::uint8(100)), 0.0);
        chord.addEvent(juce::MidiMessage::noteOff(1, key), 0.9);
    }
    // Short notes that stop at once, so that each one stands apart.
    SetParameters(*instance, {{"Arp Gate", 0.f}, {"Part 1 Amp Release", 0.f}, {"Part 2 Amp Release", 0.f}});
    EXPECT_EQ(Onsets(Render(*instance, chord, 1.0, kBlock)).size(), 1u) << "Off plays the chord as it comes";

    SetParameters(*instance, {{"Arp Mode", 0.25f}}); // Up, at the default 1/16 of 120 BPM
    const auto onsets = Onsets(Render(*instance, chord, 1.0, kBlock));
    ASSERT_GE(onsets.size(), 6u);
    // At 120 BPM a beat lasts 0.5 s and a sixteenth a quarter of that, 0.125 s. The chord is held
    // long enough for eight of them, at 0 to 0.875 s; six are enough here.
    for (size_t i = 1; i < onsets.size(); ++i)
        EXPECT_NEAR(onsets[i] - onsets[i - 1], 0.125, 0.002) << i;

    SetParameters(*instance, {{"Arp Rate", 0.f}}); // 1/4
    const auto quarters = Onsets(Render(*instance, chord, 1.0, kBlock));
    // The arpeggiator is still on from the step before. Quarter notes fall at 0 and 0.5 s, and the
    // next would come at 1.0 s, after the keys are up and the render has ended.
    ASSERT_EQ(quarters.size(), 2u);
    EXPECT_NEAR(quarters[1] - quarters[0], 0.5, 0.002);
}

TEST(Host, TheSharedTransposeMovesThePartsNotes)
{
    auto instance = Create();
    ASSERT_TRUE(instance);
    // The range is -24 to 24 semitones, so +12 lies at (12 + 24) / 48 = 0.75. Key 57 then sounds
    // as 69, which is 440 Hz.
    SetParameters(*instance, {{"Transpose", 36.f / 48.f}}); // +12
    auto audio = Render(*instance, OneNote(57, 0.5), 1.0, kBlock);
    EXPECT_NEAR(Pitch(audio, 4410, 8192 + 1000), 440.0, 440.0 * 0.02);
}

TEST(Host, PitchWheelBendsThePitch)
{
    auto instance = Create();
    ASSERT_TRUE(instance);
    juce::MidiMessageSequence bent;
    // 16383 is the top of the wheel's 14 bits. It comes 50 ms before the note, so the note starts
    // already bent.
    bent.addEvent(juce::MidiMessage::pitchWheel(1, 16383), 0.0);
    bent.addEvent(juce::MidiMessage::noteOn(1, 69, juce::uint8(100)), 0.05);
    auto audio = Render(*instance, bent, 0.5, kBlock);
    const double up = 440.0 * std::pow(2.0, 2.0 / 12.0); // the default bend range
    // 6615 samples is 0.15 s, 0.1 s into the note. Two semitones up is 493.9 Hz, and with only 1 %
    // allowed a bend of one semitone would not pass.
    EXPECT_NEAR(Pitch(audio, 6615, 8000), up, up * 0.01);
}

TEST(Host, RenderOfNoValidLengthGivesNoSamples)
{
    auto instance = Create();
    ASSERT_TRUE(instance);
    // NaN is in the list because it fails every comparison, so a plain "longer than the limit"
    // test would let it by. A billion seconds would be about 4.4e13 samples, far more than an int
    // holds.
    for (const double seconds : {-1.0, std::nan(""), kMaxRenderSeconds + 1.0, 1e9})
        EXPECT_EQ(Render(*instance, {}, seconds, kBlock).getNumSamples(), 0) << seconds;
}

TEST(Host, StateRestoresIntoANewInstance)
{
    auto first = Create();
    ASSERT_TRUE(first);
    const int volume = FindParameter(*first, "Master Volume");
    ASSERT_GE(volume, 0);
    // 0.5 is -24 dB, clearly apart from the default of 0.8333, so the waiting loop below can't end
    // on a value that was not restored.
    first->getParameters()[volume]->setValueNotifyingHost(0.5f);
    Render(*first, {}, 0.05, kBlock);
    juce::MemoryBlock state;
    first->getStateInformation(state);
    ASSERT_GT(state.getSize(), 0u);

    auto second = Create();
    ASSERT_TRUE(second);
    second->setStateInformation(state.getData(), int(state.getSize()));
    auto* restored = second->getParameters()[volume];
    for (int i = 0; i < 200 && std::abs(restored->getValue() - 0.5f) > 1e-4f; ++i)
        PumpHost(10);
    EXPECT_NEAR(restored->getValue(), 0.5f, 1e-4);
    for (int i = 0; i < first->getParameters().size(); ++i)
        EXPECT_NEAR(second->getParameters()[i]->getValue(), first->getParameters()[i]->getValue(), 1e-4)
            << first->getParameters()[i]->getName(64);

    // Gives the second instance the same short silent render the first has had, so both have
    // processed equally much when their notes are compared.
    Render(*second, {}, 0.05, kBlock);
    auto a = Render(*first, OneNote(60, 0.3), 0.5, kBlock);
    auto b = Render(*second, OneNote(60, 0.3), 0.5, kBlock);
    ASSERT_GT(Rms(a, 0, a.getNumSamples()), 1e-4);
    // Asserted, so the first sample that differs ends the test instead of printing thousands of
    // failures.
    for (int i = 0; i < a.getNumSamples(); ++i)
        ASSERT_FLOAT_EQ(a.getSample(0, i), b.getSample(0, i)) << "sample " << i;
}

// A new instance starts on the first preset of the featured list, whose
// every value is its default: both parts play, and the demo's phrase comes
// out sample for sample as from a bundle that ships no list.
TEST(Host, ANewInstanceStartsOnTheFirstFeaturedPresetAndSoundsAsWithoutTheList)
{
    const std::filesystem::path list =
        std::filesystem::path(SOLVANE_TEST_BUNDLE) / "Contents" / "preset" / "Solvane X3" / "presets.featured.xml";
    ASSERT_TRUE(std::filesystem::is_regular_file(list)) << "the bundle ships the featured list";
    auto instance = Create();
    ASSERT_TRUE(instance);
    juce::MemoryBlock state;
    instance->getStateInformation(state);
    // The host keeps the controller's state encoded in its own document.
    std::string controllerState;
    // getXmlFromBinary gives null for data that isn't in JUCE's format. The text then stays empty
    // and the check below fails.
    if (const auto xml = juce::AudioProcessor::getXmlFromBinary(state.getData(), int(state.getSize())))
        for (const char* part : {"IComponent", "IEditController"})
            if (const auto* element = xml->getChildByName(part))
            {
                // Appended with its size because the decoded state is binary: a zero byte inside
                // must not cut it short.
                juce::MemoryBlock decoded;
                if (decoded.fromBase64Encoding(element->getAllSubText()))
                    controllerState.append(static_cast<const char*>(decoded.getData()), decoded.getSize());
            }
    EXPECT_NE(controllerState.find(" 7 Welcome 10 Essentials "), std::string::npos)
        << "the state names the starting preset";
    const int mute = FindParameter(*instance, "Part 2 Mute");
    ASSERT_GE(mute, 0);
    EXPECT_EQ(instance->getParameters()[mute]->getValue(), 0.f) << "part 2 plays";

    // Private bundles with the shipped presets, one without the list.
    SolvaneHostTests::StandaloneRun listed("solvane-featured");
    // Both copies get the shipped presets and then differ in one file only, so a difference in
    // sound can come from nothing but the list.
    SolvaneHostTests::StandaloneRun unlisted("solvane-unfeatured");
    for (const auto* run : {&listed, &unlisted})
        std::filesystem::copy(list.parent_path().parent_path(), run->Presets(),
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
    // remove returns false when there was no such file, so this also proves that the copied folder
    // did contain the list.
    ASSERT_TRUE(std::filesystem::remove(unlisted.Presets() / "Solvane X3" / "presets.featured.xml"));
    juce::String output;
    ASSERT_EQ(RunDemo({listed.Wav().string(), "--seconds", "2", "--bundle", listed.Bundle().string()}, output), 0)
        << output;
    ASSERT_EQ(RunDemo({unlisted.Wav().string(), "--seconds", "2", "--bundle", unlisted.Bundle().string()}, output),
              0)
        << output;
    const auto a = ReadWav(juce::File(listed.Wav().string()));
    const auto b = ReadWav(juce::File(unlisted.Wav().string()));
    ASSERT_EQ(a.getNumSamples(), b.getNumSamples());
    ASSERT_GT(Rms(a, 0, a.getNumSamples()), 1e-3) << "the phrase sounds";
    // Compared exactly, across two runs of the tool in separate processes, so the phrase has to
    // come out the same each time it is rendered.
    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ(a.getSample(channel, i), b.getSample(channel, i)) << "channel " << channel << " sample " << i;
}

// Both instances are alive before either renders. Their levels must be exactly equal, which they
// would not be if the first render left something behind that the second one hears.
TEST(Host, SeveralInstancesPlayTogether)
{
    auto a = Create();
    auto b = Create();
    ASSERT_TRUE(a && b);
    auto outA = Render(*a, OneNote(64, 0.3), 0.4, kBlock);
    auto outB = Render(*b, OneNote(64, 0.3), 0.4, kBlock);
    EXPECT_GT(Rms(outA, 0, outA.getNumSamples()), 1e-3);
    EXPECT_EQ(Rms(outA, 0, outA.getNumSamples()), Rms(outB, 0, outB.getNumSamples()));
}

TEST(Demo, WritesTheBuiltInPhraseAndAMidiFile)
{
    // createTempFile only picks an unused name; the folder exists once createDirectory has made
    // it.
    const juce::File dir = juce::File::createTempFile("solvane-demo");
    ASSERT_TRUE(dir.createDirectory());
    juce::String output;

    const juce::File phrase = dir.getChildFile("phrase.wav");
    ASSERT_EQ(RunDemo({phrase.getFullPathName()}, output), 0) << output;
    auto audio = ReadWav(phrase);
    ASSERT_EQ(audio.getNumChannels(), 2);
    EXPECT_GT(audio.getNumSamples(), int(7 * kRate)); // eight beats and the release
    EXPECT_GT(audio.getMagnitude(0, audio.getNumSamples()), 0.01f);
    EXPECT_NEAR(Pitch(audio, 2205, 12000), 261.63, 261.63 * 0.02); // the phrase opens on C4

    juce::MidiMessageSequence track = OneNote(69, 1.0);
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote(960);
    // Seconds become ticks: at 120 bpm there are two quarter notes a second, 2 * 960 = 1920 ticks.
    // The file carries no tempo event, and MIDI's default is that same 120 bpm. Do this before
    // addTrack, which takes a copy of the sequence.
    for (auto* event : track)
        event->message.setTimeStamp(event->message.getTimeStamp() * 1920); // 120 bpm
    midi.addTrack(track);
    const juce::File midiFile = dir.getChildFile("a4.mid");
    {
        // The block closes the stream, so the whole file is on disk before the tool opens it.
        juce::FileOutputStream stream(midiFile);
        ASSERT_TRUE(midi.writeTo(stream));
    }
    const juce::File a4 = dir.getChildFile("a4.wav");
    ASSERT_EQ(RunDemo({a4.getFullPathName(), "--midi", midiFile.getFullPathName()}, output), 0) << output;
    auto note = ReadWav(a4);
    EXPECT_NEAR(Pitch(note, 4410, 12000), 440.0, 440.0 * 0.02);

    EXPECT_NE(RunDemo({dir.getChildFile("x.wav").getFullPathName(), "--midi", "/nonexistent.mid"}, output), 0);

    // A file whose last event lies ten hours in is refused before any render.
    juce::MidiMessageSequence endless = OneNote(60, 1.0);
    // The note is over after one second; this controller event alone makes the file long. 36000 s
    // is 69,120,000 ticks, which a MIDI file can still express.
    endless.addEvent(juce::MidiMessage::controllerEvent(1, 7, 100), 36000.0);
    for (auto* event : endless)
        event->message.setTimeStamp(event->message.getTimeStamp() * 1920);
    juce::MidiFile longMidi;
    longMidi.setTicksPerQuarterNote(960);
    longMidi.addTrack(endless);
    const juce::File longFile = dir.getChildFile("long.mid");
    {
        juce::FileOutputStream stream(longFile);
        ASSERT_TRUE(longMidi.writeTo(stream));
    }
    const juce::File longWav = dir.getChildFile("long.wav");
    EXPECT_EQ(RunDemo({longWav.getFullPathName(), "--midi", longFile.getFullPathName()}, output), 1);
    EXPECT_TRUE(output.contains("the longest is 600 s")) << output;
    // The refusal must leave no empty or partial sound file behind.
    EXPECT_FALSE(longWav.exists());
    dir.deleteRecursively();
}

// With a log configured, loading and playing the demo instrument is clean:
// not one error line, and nothing of the plug-in's in the program's output.
TEST(Demo, LoadsWithoutAnErrorInTheLogAndPrintsOnlyItsOwnLine)
{
    SolvaneHostTests::StandaloneRun run("solvane-quiet"); // a private copy of the bundle
    const std::filesystem::path log = run.Dir() / "log.txt";
    {
        // Has to be written and closed before the tool runs, since the plug-in reads it in the
        // tool's process.
        std::ofstream conf(run.Bundle() / "Contents" / "Resources" / "log.conf");
        conf << "OutputFile " << log.string() << "\nExtendedFilename 0\n";
    }
    juce::String output;
    ASSERT_EQ(RunDemo({run.Wav().string(), "--seconds", "1", "--bundle", run.Bundle().string()}, output), 0)
        << output;
    // With the line break at the end trimmed, another one would mean a second line. The text holds
    // both output streams of the tool, so a stray message on either fails this.
    EXPECT_TRUE(output.startsWith("wrote ") && output.trimEnd().indexOfChar('\n') < 0) << output;
    std::ifstream lines(log);
    // Without this check a log that was never written would count as one with no errors.
    ASSERT_TRUE(lines.is_open()) << "the log file was written";
    std::string line, errors;
    int count = 0;
    while (std::getline(lines, line))
        if (line.find("| error ") != std::string::npos)
            errors += line + "\n", ++count;
    EXPECT_EQ(count, 0) << errors;
}

// Interface authors' shots: an interface file of their own, built with the
// instrument's resources, at a chosen window size.
class DemoScreenshot : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture object for each test, so each has a temporary folder of its
    // own.
    void SetUp() override { ASSERT_TRUE(mDir.createDirectory()); }
    void TearDown() override { mDir.deleteRecursively(); }
    // Wraps the given elements in a page of 320 by 200 without actions. A test that needs actions
    // or another page size writes its file itself.
    juce::File Write(const juce::String& name, const juce::String& components)
    {
        const juce::File file = mDir.getChildFile(name);
        file.replaceWithText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rootnode>\n"
                             "  <components x=\"0\" y=\"0\" w=\"320\" h=\"200\">\n" +
                             components + "\n  </components>\n</rootnode>\n");
        return file;
    }
    // Asks for a screen of its own, so that no other window gets into the picture. Each shot of a
    // test goes to the same file.
    int Shot(const juce::StringArray& arguments, juce::String& output)
    {
        juce::StringArray all{"--screenshot", Png().getFullPathName(), "--bundle", Bundle().getFullPathName()};
        all.addArray(arguments);
        return RunDemo(all, output, true);
    }
    juce::File Png() const { return mDir.getChildFile("shot.png"); }

    juce::File mDir = juce::File::createTempFile("solvane-shot");
};

TEST_F(DemoScreenshot, BuildsTheAuthorsFileWithTheInstrumentsImagesAtTheChosenSize)
{
    const juce::File gui = Write("page.xml", R"(
    <label title="Banner" x="0" y="0" w="320" h="40" text="" bg-color="FF20C040"/>
    <knob title="Master Volume" x="40" y="100" w="56" h="56" param="master_volume"
          image="images/synth/dial.png" image-nb="64"/>)");
    juce::String output;
    // The size differs from the page's own 320 by 200, so an image that ignored the option would
    // fail the checks on width and height.
    ASSERT_EQ(Shot({"--gui", gui.getFullPathName(), "--set", "Mix Mode=Part 2 Solo", "--size", "500x400"}, output), 0)
        << output;
    EXPECT_TRUE(output.contains("set Mix Mode = Part 2 Solo")) << output;
    const juce::Image image = juce::ImageFileFormat::loadFrom(Png());
    ASSERT_TRUE(image.isValid());
    EXPECT_EQ(image.getWidth(), 500);
    EXPECT_EQ(image.getHeight(), 400);
    // The point lies inside the banner whether the page is drawn at its own size from the corner
    // or stretched to the window.
    EXPECT_EQ(image.getPixelAt(160, 20).getARGB(), 0xFF20C040u) << "the author's banner, not the instrument's page";
}

// A check build of an author's file: the element names it uses go to the
// used-names file beside it, and the files it includes are listed.
TEST_F(DemoScreenshot, ACheckBuildRecordsTheNamesAndFilesItUses)
{
    // Put beside page.xml, which names it by its bare file name.
    const juce::File strip = mDir.getChildFile("strip_gui.xml");
    ASSERT_TRUE(strip.replaceWithText(R"(<rootnode><components x="0" y="0" w="100" h="20">
  <label title="Strip" x="0" y="0" w="100" h="20" text="strip"/></components></rootnode>)"));
    const juce::File gui = Write("page.xml", R"(
    <smartcomponent title="Banner" x="0" y="0" w="320" h="40" bg-color="FF20C040"/>
    <xmlfile_component title="Strip Area" filename="strip_gui.xml"/>)");
    const juce::File names = mDir.getChildFile("usedcomponents_page.csv");
    juce::String output;
    ASSERT_EQ(Shot({"--gui", gui.getFullPathName(), "--check"}, output), 0) << output;
    EXPECT_TRUE(output.contains("used " + strip.getFullPathName() + "\n")) << output;
    ASSERT_TRUE(names.existsAsFile()) << output;
    // The page itself has no label; that name comes from the strip it includes, so included files
    // count as well. The names are sorted, each followed by a comma, and rootnode and components
    // are not among them.
    EXPECT_EQ(names.loadFileAsString(), "label,smartcomponent,xmlfile_component,");

    // Removed first, or the file left by the check build would still be there when the ordinary
    // build is tested.
    ASSERT_TRUE(names.deleteFile());
    ASSERT_EQ(Shot({"--gui", gui.getFullPathName()}, output), 0) << output;
    EXPECT_FALSE(output.contains("used ")) << output;
    EXPECT_FALSE(names.existsAsFile()) << "an ordinary build records nothing";
    EXPECT_EQ(Shot({"--check"}, output), 2) << "a check needs an author's file";
}

// The editor's builds check each tab group against its parameter: a page
// whose three tabs share the part parameter's two items does not build.
TEST_F(DemoScreenshot, ATabGroupWithMoreTabsThanItsParametersItemsDoesNotBuild)
{
    juce::String output;
    const juce::File page = mDir.getChildFile("tabs.xml");
    // Written directly because Write makes no actions block, and the tab group needs one.
    ASSERT_TRUE(page.replaceWithText(R"(<?xml version="1.0" encoding="UTF-8"?>
<rootnode>
  <components x="0" y="0" w="320" h="200">
    <button title="Tab 1" x="0" y="0" w="40" h="20" bg-color="FF202020"/>
    <button title="Tab 2" x="40" y="0" w="40" h="20" bg-color="FF202020"/>
    <button title="Tab 3" x="80" y="0" w="40" h="20" bg-color="FF202020"/>
    <smartcomponent title="Page 1" x="0" y="20" w="320" h="180"/>
    <smartcomponent title="Page 2" x="0" y="20" w="320" h="180"/>
    <smartcomponent title="Page 3" x="0" y="20" w="320" h="180"/>
  </components>
  <actions>
    <tabbed_group title="Three Tabs">
      <controller control="Tab 1" component="Page 1"/>
      <controller control="Tab 2" component="Page 2"/>
      <controller control="Tab 3" component="Page 3"/>
      <default param="Edit Part"/>
    </tabbed_group>
  </actions>
</rootnode>
)"));
    EXPECT_EQ(Shot({"--gui", page.getFullPathName()}, output), 1) << output;
    EXPECT_TRUE(output.contains("There is not as many parameter id as buttons in the tabbed group 'Three Tabs'. "
                                "comp: 3 param: 2"))
        << output;
}

TEST_F(DemoScreenshot, AFileThatDoesNotBuildFailsWithTheBuildersMessage)
{
    // The page around it is well formed, so the unknown element is the one reason for the build to
    // fail.
    const juce::File gui = Write("broken.xml", R"(<no_such_widget title="X" x="0" y="0" w="10" h="10"/>)");
    juce::String output;
    EXPECT_EQ(Shot({"--gui", gui.getFullPathName()}, output), 1);
    EXPECT_TRUE(output.contains("does not build")) << output;
    EXPECT_TRUE(output.contains("no_such_widget")) << output;

    // An author's file that can't be used ends with 1, broken or absent; the wrong arguments
    // tested further on end with 2.
    EXPECT_EQ(Shot({"--gui", mDir.getChildFile("missing.xml").getFullPathName()}, output), 1);
    EXPECT_TRUE(output.contains("no interface file")) << output;
}

TEST_F(DemoScreenshot, RefusesUnknownParametersAndSizes)
{
    juce::String output;
    EXPECT_EQ(Shot({"--set", "No Such Parameter=1"}, output), 2);
    EXPECT_TRUE(output.contains("no parameter named No Such Parameter")) << output;
    // Zero, a missing side, a negative, a side far too large and a number with an exponent, which
    // a parser for floating-point numbers would read as 1000.
    for (const char* size : {"0x100", "100x", "x100", "-5x100", "100x100000", "1e3x100"})
    {
        EXPECT_EQ(Shot({"--size", size}, output), 2) << size;
        EXPECT_TRUE(output.contains("usage")) << size;
    }
    EXPECT_EQ(RunDemo({"--gui", "page.xml"}, output), 2) << "no shot to take";
    // Holds for all the calls above: a refused command line must not leave a picture.
    EXPECT_FALSE(Png().exists());
}

// A local preset manager whose names give no parameter is built and goes
// with the interface without an assertion in the log.
TEST(Demo, APresetManagerControllingNothingGoesWithoutAnAssertion)
{
    SolvaneHostTests::StandaloneRun run("solvane-lpm");
    const std::filesystem::path log = run.Dir() / "log.txt";
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the tool starts. The page below is written the same way.
    std::ofstream(run.Bundle() / "Contents" / "Resources" / "log.conf")
        << "OutputFile " << log.string() << "\nExtendedFilename 0\n";
    const std::filesystem::path gui = run.Dir() / "page.xml";
    std::ofstream(gui) << R"(<?xml version="1.0" encoding="UTF-8"?>
<rootnode>
  <components x="0" y="0" w="320" h="200">
    <label title="Banner" x="0" y="0" w="320" h="40" text=""/>
  </components>
  <actions>
    <localpresetmanager title="Empty Presets" extension="e" path="LocalPresets/Empty">
      <controlled-block><controlled name="Banner"/></controlled-block>
    </localpresetmanager>
  </actions>
</rootnode>
)";
    juce::String output;
    // The picture itself is not looked at. Taking it makes the tool build the interface and take
    // it down again, and the log is read after that.
    ASSERT_EQ(RunDemo({"--screenshot", (run.Dir() / "shot.png").string(), "--bundle", run.Bundle().string(), "--gui",
                       gui.string()},
                      output, true),
              0)
        << output;
    std::ifstream lines(log);
    ASSERT_TRUE(lines.is_open()) << "the log file was written";
    std::string line, asserts;
    while (std::getline(lines, line))
        if (line.find("assert fail") != std::string::npos)
            asserts += line + "\n";
    // Compared as text so that a failure shows the lines themselves.
    EXPECT_EQ(asserts, "");
}

// The builder's hostile files through the bundle: the screenshot run ends
// with the builder's message, neither crashing nor hanging.
class DemoHostileGui : public ::testing::TestWithParam<SolvaneTest::HostileCase>
{
protected:
    // Creating res also creates mDir above it. The case's files go into res, and the picture would
    // go beside it.
    void SetUp() override { ASSERT_TRUE(mDir.getChildFile("res").createDirectory()); }
    void TearDown() override { mDir.deleteRecursively(); }

    juce::File mDir = juce::File::createTempFile("solvane-hostile");
};

TEST_P(DemoHostileGui, FailsWithTheBuildersMessage)
{
    const juce::File res = mDir.getChildFile("res");
    // A case can consist of several files. The first is the page handed to the tool; all of them
    // lie in the same folder.
    for (const auto& [name, text] : GetParam().files)
        ASSERT_TRUE(res.getChildFile(juce::String(name)).replaceWithText(juce::String(text)));
    juce::ChildProcess child;
    const juce::StringArray command{SOLVANE_DEMO_EXE, "--screenshot", mDir.getChildFile("shot.png").getFullPathName(),
                                    "--bundle", Bundle().getFullPathName(), "--gui",
                                    res.getChildFile(juce::String(GetParam().files.front().first)).getFullPathName()};
    ASSERT_TRUE(child.start(command));
    // Unlike RunDemo this waits before it reads the output. Reading first would last until the
    // tool closes its output, so a run that hangs would hang the test too instead of being ended
    // after 60 s.
    const bool finished = child.waitForProcessToFinish(60000);
    if (!finished)
        child.kill();
    ASSERT_TRUE(finished) << "the run hung";
    // What the tool wrote stays in the pipe after it has ended, so it can still be read here.
    const juce::String output = child.readAllProcessOutput();
    // 1 is a refused file; a crash ends with a signal instead.
    EXPECT_EQ(child.getExitCode(), 1u) << output;
    EXPECT_TRUE(output.contains("does not build")) << output;
    EXPECT_TRUE(output.contains(juce::String(GetParam().message))) << output.substring(0, 600);
}

// One test for each case in the shared list, named after it; a case added there is run through the
// bundle as well.
INSTANTIATE_TEST_SUITE_P(Demo, DemoHostileGui, ::testing::ValuesIn(SolvaneTest::HostileGuiCases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace HostTestsLocal
