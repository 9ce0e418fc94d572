// The demo engine's harmonic levels: oscillator 2's sine becomes the sum of
// its first sixteen harmonics as weighed by their levels.

#include "DemoEnginePartSupport.h"
#include "QuarvinProcessor/ProcessorInterface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace DemoHarmonicsTestsLocal
{

namespace
{
namespace P = Quarvin::Processor;

class DemoHarmonics : public ::testing::Test, protected DemoEnginePartTesting::DemoEnginePart
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenDemoEnginePart());
        // Oscillator 2's sine alone, wide open.
        Set("osc1_level", 0.f);
        Set("osc2_level", 1.f);
        Set("osc2_wave", 0.f);
        Set("filter_cutoff", 1.f);
    }
    // Rising zero crossings per second of A3 (220 Hz) held for 0.3 s, after its attack.
    double Frequency()
    {
        std::vector<float> out, left(240), right(240);
        float* outputs[2] = {left.data(), right.data()};
        P::SMidiEvent note;
        note.mBytes[0] = 0x90;
        note.mBytes[1] = 57;
        note.mBytes[2] = 100;
        for (int block = 0; block < 60; ++block)
        {
            P::SProcessData data;
            data.mOutputs = outputs;
            data.mOutputNumber = 2;
            data.mBlockLength = 240;
            data.mMidiEvents = block == 0 ? &note : nullptr;
            data.mMidiEventNumber = block == 0 ? 1 : 0;
            EXPECT_TRUE(processor->Process(&data));
            out.insert(out.end(), left.begin(), left.end());
        }
        int crossings = 0;
        double energy = 0.0;
        for (std::size_t i = 4800; i < out.size(); ++i)
        {
            crossings += out[i - 1] < 0.f && out[i] >= 0.f;
            energy += double(out[i]) * out[i];
        }
        level = std::sqrt(energy / double(out.size() - 4800));
        return crossings * 48000.0 / double(out.size() - 4800);
    }

    // The RMS of the last Frequency() run, after the attack.
    double level = 0.0;
};

TEST_F(DemoHarmonics, LevelsChooseTheHarmonicsOfOscillatorTwosSine)
{
    EXPECT_NEAR(Frequency(), 220.0, 12.0) << "the first harmonic alone is the plain sine";
    Set("harm_1", 0.f);
    Set("harm_3", 1.f);
    Set("all_sounds_off", 1.f);
    Set("all_sounds_off", 0.f);
    EXPECT_NEAR(Frequency(), 660.0, 12.0) << "the third harmonic alone";
    // Values outside 0..1 are held to it; not a number is refused.
    EXPECT_FALSE(processor->SetParameterValue(ids["harm_2"], std::numeric_limits<float>::quiet_NaN()));
}

// The solo list: All, then harmonics 1 to 16.
TEST_F(DemoHarmonics, ASoloHarmonicPlaysAloneWhateverTheLevels)
{
    Set("harm_solo", 4.f / 16.f);
    EXPECT_NEAR(Frequency(), 880.0, 12.0) << "harmonic 4, although its level is 0";
    Set("all_sounds_off", 1.f);
    Set("all_sounds_off", 0.f);
    Set("harm_solo", std::numeric_limits<float>::quiet_NaN());
    EXPECT_NEAR(Frequency(), 220.0, 12.0) << "not a number means all, at their levels";
    float value = 1.f;
    EXPECT_TRUE(processor->GetParameterValue(ids["harm_solo"], &value));
    EXPECT_EQ(value, 0.f);
}

}  // namespace

namespace
{

// The voice slots' spread: the first note takes slot 0, whose detune and
// level come from the first float of each block.
TEST_F(DemoHarmonics, TheFirstVoiceSlotsSpreadDetunesAndLevelsItsNote)
{
    const auto spread = [&](const char* name, std::vector<float> values) {
        ASSERT_TRUE(ids.count(name)) << name;
        uint32_t size = uint32_t(values.size() * sizeof(float));
        EXPECT_TRUE(processor->SetData(ids[name], values.data(), &size));
    };
    Frequency();
    const double plain = level;
    spread("voice_level", {-1.f});
    Set("all_sounds_off", 1.f);
    Set("all_sounds_off", 0.f);
    Frequency();
    EXPECT_NEAR(20.0 * std::log10(level / plain), -9.0, 0.5);
    spread("voice_level", {});
    spread("voice_detune", {1.f, 0.f, 0.f, 0.f});
    Set("all_sounds_off", 1.f);
    Set("all_sounds_off", 0.f);
    EXPECT_NEAR(Frequency(), 220.0 * std::exp2(1.0 / 12.0), 4.0) << "a semitone up";
    Set("all_sounds_off", 1.f);
    Set("all_sounds_off", 0.f);
    spread("voice_detune", {0.f, 1.f});
    EXPECT_NEAR(Frequency(), 220.0, 4.0) << "slot 1's value does not reach slot 0";
    // Out of range values are held to -1 .. 1; not a number counts as 0.
    spread("voice_detune", {std::numeric_limits<float>::quiet_NaN()});
    Set("all_sounds_off", 1.f);
    Set("all_sounds_off", 0.f);
    EXPECT_NEAR(Frequency(), 220.0, 4.0);
}

}  // namespace

} // namespace DemoHarmonicsTestsLocal
