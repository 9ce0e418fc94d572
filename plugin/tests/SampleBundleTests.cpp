// Samples through the built bundle: a part's sample reference set by the
// host (in a state) reaches the demo engine as a full path and plays.

#include "TestHost.h"

#include "Interfaces/ISamplesManager.h"
#include "Preset/PresetArchive.h"
#include "Preset/PresetData.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

using namespace TestHost;

namespace
{
using AudioSample = Quarvin::JuceQuarvinLib::ISamplesManager::AudioSample;

// The instance's state with part 1's sample reference replaced and the
// parts' oscillators silenced, so that only the sample sounds.
std::vector<char> StateWithSample(Instance& instance, const AudioSample& sample, const std::string& enginePath = {})
{
    const std::vector<char> bytes = instance.GetState();
    Quarvin::JuceQuarvinLib::PresetData state;
    Quarvin::JuceQuarvinLib::ReadPresetDataFromString(std::string(bytes.begin(), bytes.end()), state);
    state.mStringValues["_Slot1_Layer Sample"] = sample.Serialize();
    if (!enginePath.empty())
        state.mStringValues["_Slot1_Layer Sample Path"] = enginePath;
    for (const char* name : {"_Slot1_osc1_level", "_Slot1_osc2_level", "_Slot2_osc1_level", "_Slot2_osc2_level"})
        state.mValues[name] = 0.f;
    const std::string text = Quarvin::JuceQuarvinLib::WritePresetDataToString(state);
    return std::vector<char>(text.begin(), text.end());
}

Quarvin::JuceQuarvinLib::PresetData CurrentState(Instance& instance)
{
    const std::vector<char> bytes = instance.GetState();
    Quarvin::JuceQuarvinLib::PresetData state;
    Quarvin::JuceQuarvinLib::ReadPresetDataFromString(std::string(bytes.begin(), bytes.end()), state);
    return state;
}

// A state may be applied on the message thread after setState returns: wait
// until the parts' oscillators are off and the sample path is what is expected.
bool WaitForApplied(Instance& instance, bool withPath)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end)
    {
        const auto state = CurrentState(instance);
        const auto level = state.mValues.find("_Slot1_osc1_level");
        const auto path = state.mStringValues.find("_Slot1_Layer Sample Path");
        const bool hasPath = path != state.mStringValues.end() && !path->second.empty() && path->second[0] == '/';
        if (level != state.mValues.end() && level->second == 0.f && hasPath == withPath)
            return true;
        instance.Render(0.01);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

std::vector<float> Note(Instance& instance, int16 pitch, double seconds)
{
    Events events;
    events.NoteOn(pitch, 0.9f);
    std::vector<float> out = instance.Render(seconds, &events);
    Events off;
    off.NoteOff(pitch);
    instance.Render(0.1, &off);
    return out;
}

double Peak(const std::vector<float>& x)
{
    double peak = 0.0;
    for (float v : x)
        peak = std::max(peak, double(std::fabs(v)));
    return peak;
}

// The sample is read off the audio thread: give it a few blocks.
double PitchOnceLoaded(Instance& instance, int16 pitch)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    double found = 0.0;
    while (std::chrono::steady_clock::now() < end)
    {
        const std::vector<float> out = Note(instance, pitch, 0.3);
        if (Peak(out) > 0.01)
        {
            found = EstimatePitch(std::vector<float>(out.begin() + 2000, out.end()), Instance::kSampleRate);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return found;
}

TEST(BundleSamples, HostSetSampleReferencePlaysAndRestoresInANewInstance)
{
    Instance first;
    ASSERT_TRUE(first.Ok());
    const std::vector<char> state = StateWithSample(first, AudioSample("Factory/sine_c4.wav", 0, 0));
    ASSERT_EQ(first.SetState(state), kResultOk);
    ASSERT_TRUE(WaitForApplied(first, true));
    EXPECT_NEAR(PitchOnceLoaded(first, 72), 523.25, 6.0);

    const std::vector<char> saved = first.GetState();
    Instance second;
    ASSERT_TRUE(second.Ok());
    ASSERT_EQ(second.SetState(saved), kResultOk);
    ASSERT_TRUE(WaitForApplied(second, true));
    EXPECT_NEAR(PitchOnceLoaded(second, 72), 523.25, 6.0);
    EXPECT_NEAR(PitchOnceLoaded(second, 60), 261.63, 4.0);
}

// A state saved on another machine names that machine's full path for the
// engine; the portable reference decides what plays here.
TEST(BundleSamples, StateFromAnotherMachinePlaysThisMachinesSample)
{
    Instance instance;
    ASSERT_TRUE(instance.Ok());
    const std::string foreign = std::string("/home/someone/Samples/Solvane/Factory/sine_c4.wav") + '\0';
    ASSERT_EQ(instance.SetState(StateWithSample(instance, AudioSample("Factory/sine_c4.wav", 0, 0), foreign)),
              kResultOk);
    ASSERT_TRUE(WaitForApplied(instance, true));
    EXPECT_NEAR(PitchOnceLoaded(instance, 72), 523.25, 6.0);
    const auto state = CurrentState(instance);
    EXPECT_EQ(AudioSample(state.mStringValues.at("_Slot1_Layer Sample")).GetPath(), "Factory/sine_c4.wav")
        << "the reference stays portable";
}

TEST(BundleSamples, MissingOrEscapingSamplesLeaveThePartSilent)
{
    Instance instance;
    ASSERT_TRUE(instance.Ok());
    // A playable wave outside every samples folder, once under a sample
    // name and once under another: neither may reach the engine.
    namespace fs = std::filesystem;
    const fs::path outside = fs::temp_directory_path() / ("solvane-outside-" + std::to_string(::getpid()));
    fs::create_directories(outside);
    const fs::path wave =
        fs::path(SOLVANE_TEST_BUNDLE) / "Contents" / "Resources" / "Samples" / "Solvane" / "Factory" / "sine_c4.wav";
    fs::copy_file(wave, outside / "copy.wav", fs::copy_options::overwrite_existing);
    fs::copy_file(wave, outside / "notes.txt", fs::copy_options::overwrite_existing);
    for (const AudioSample& sample :
         {AudioSample("Factory/none.wav", 0, 0), AudioSample("../../../../../../etc/passwd", 0, 0),
          AudioSample("Factory/sine_c4.wav", 9, 0), AudioSample("/nonexistent/x.wav", 0, -1),
          AudioSample((outside / "copy.wav").string(), 0, -1), AudioSample((outside / "notes.txt").string(), 0, -1)})
    {
        ASSERT_EQ(instance.SetState(StateWithSample(instance, sample)), kResultOk);
        ASSERT_TRUE(WaitForApplied(instance, false)) << sample.GetPath();
        for (int i = 0; i < 10; ++i)
        {
            instance.Render(0.02);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_LT(Peak(Note(instance, 60, 0.3)), 1e-4) << sample.GetPath();
    }
    fs::remove_all(outside);
}

} // namespace
