// The demo engine's step gate: a part's sixteen step levels gate its sound
// in turn from the first note, over the sequencer's length, and the playing
// step comes back as a parameter.

#include "DemoEnginePartSupport.h"
#include "QuarvinProcessor/ProcessorInterface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace DemoStepGateTestsLocal
{

namespace
{
namespace P = Quarvin::Processor;

constexpr uint32_t kBlock = 200;
// 8 steps per second at 48 kHz.
constexpr int kStepSamples = 6000;

class DemoStepGate : public ::testing::Test, protected DemoEnginePartTesting::DemoEnginePart
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenDemoEnginePart());
    }
    float Get(const std::string& name)
    {
        float value = -1.f;
        EXPECT_TRUE(processor->GetParameterValue(ids[name], &value)) << name;
        return value;
    }
    // Renders samples with a held note from the first one; the left channel.
    std::vector<float> Play(int samples, std::vector<float>* positions = nullptr)
    {
        std::vector<float> out, left(kBlock), right(kBlock);
        float* outputs[2] = {left.data(), right.data()};
        P::SMidiEvent note;
        note.mBytes[0] = 0x90;
        note.mBytes[1] = 60;
        note.mBytes[2] = 100;
        bool first = true;
        while (static_cast<int>(out.size()) < samples)
        {
            P::SProcessData data;
            data.mOutputs = outputs;
            data.mOutputNumber = 2;
            data.mBlockLength = kBlock;
            data.mMidiEvents = first ? &note : nullptr;
            data.mMidiEventNumber = first ? 1 : 0;
            first = false;
            EXPECT_TRUE(processor->Process(&data));
            out.insert(out.end(), left.begin(), left.end());
            if (positions)
                positions->push_back(Get("seq_position"));
        }
        return out;
    }
    static double Rms(const std::vector<float>& audio, int step)
    {
        double sum = 0.0;
        const int from = step * kStepSamples + 800, to = (step + 1) * kStepSamples - 400;
        for (int i = from; i < to; ++i)
            sum += double(audio[size_t(i)]) * audio[size_t(i)];
        return std::sqrt(sum / (to - from));
    }

};

TEST_F(DemoStepGate, OffLeavesTheSoundAlone)
{
    Set("seq_step_2", 0.f);
    const auto audio = Play(3 * kStepSamples);
    EXPECT_GT(Rms(audio, 1), 0.5 * Rms(audio, 0));
}

TEST_F(DemoStepGate, StepLevelsGateTheSoundInTurnOverTheLength)
{
    // The same note without the gate, then silenced, is the reference.
    const auto plain = Play(5 * kStepSamples);
    Set("all_sounds_off", 1.f);
    Set("all_sounds_off", 0.f);
    Set("seq_on", 1.f);
    Set("seq_step_2", 0.f);
    Set("seq_step_3", 0.5f);
    // Three steps, then the pattern starts again.
    Set("seq_length", 2.f / 15.f);
    std::vector<float> positions;
    const auto gated = Play(5 * kStepSamples, &positions);
    const float expected[] = {1.f, 0.f, 0.5f, 1.f, 0.f};
    for (int step = 0; step < 5; ++step)
    {
        ASSERT_GT(Rms(plain, step), 0.01) << step;
        EXPECT_NEAR(Rms(gated, step) / Rms(plain, step), expected[step], 0.05) << step;
    }
    // The playing step reads as (step + 0.5) / 16.
    const auto blockOf = [](int sample) { return size_t(sample / int(kBlock)); };
    EXPECT_FLOAT_EQ(positions[blockOf(kStepSamples / 2)], 0.5f / 16.f);
    EXPECT_FLOAT_EQ(positions[blockOf(kStepSamples + kStepSamples / 2)], 1.5f / 16.f);
    EXPECT_FLOAT_EQ(positions[blockOf(3 * kStepSamples + kStepSamples / 2)], 0.5f / 16.f);
}

TEST_F(DemoStepGate, IgnoresWritesToItsReportAndRefusesNonNumbers)
{
    EXPECT_TRUE(processor->SetParameterValue(ids["seq_position"], 0.9f));
    EXPECT_FLOAT_EQ(Get("seq_position"), 0.5f / 16.f);
    EXPECT_FALSE(processor->SetParameterValue(ids["seq_step_1"], std::nanf("")));
    EXPECT_FLOAT_EQ(Get("seq_step_1"), 1.f);
}

}  // namespace

} // namespace DemoStepGateTestsLocal
