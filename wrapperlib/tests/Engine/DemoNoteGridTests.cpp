// The demo engine's note grid: notes written as a block play by themselves
// at their rows' keys from step 1 once the grid is on, for their length, and
// the playing step comes back as parameters.

#include "DemoEnginePartSupport.h"
#include "QuarvinProcessor/ProcessorInterface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace DemoNoteGridTestsLocal
{

namespace
{
namespace P = Quarvin::Processor;

constexpr uint32_t kBlock = 200;
// 8 steps per second at 48 kHz.
constexpr int kStepSamples = 6000;
constexpr int kRows = 12;
constexpr int kSteps = 16;

class DemoNoteGrid : public ::testing::Test, protected DemoEnginePartTesting::DemoEnginePart
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenDemoEnginePart());
    }
    // Short envelopes: a note's sound stays within its steps.
    void Envelopes()
    {
        Set("amp_attack", 0.f);
        Set("amp_release", 0.f);
    }
    float Get(const std::string& name)
    {
        float value = -1.f;
        EXPECT_TRUE(processor->GetParameterValue(ids[name], &value)) << name;
        return value;
    }
    void SetBlock(const std::string& name, std::vector<float> cells)
    {
        ASSERT_TRUE(ids.count(name)) << name;
        uint32_t size = uint32_t(cells.size() * sizeof(float));
        EXPECT_TRUE(processor->SetData(ids[name], cells.data(), &size)) << name;
    }
    // Renders without keys; the left channel, and the reported step per block.
    std::vector<float> Play(int samples, std::vector<float>* steps = nullptr)
    {
        std::vector<float> out, left(kBlock), right(kBlock);
        float* outputs[2] = {left.data(), right.data()};
        while (static_cast<int>(out.size()) < samples)
        {
            P::SProcessData data;
            data.mOutputs = outputs;
            data.mOutputNumber = 2;
            data.mBlockLength = kBlock;
            EXPECT_TRUE(processor->Process(&data));
            out.insert(out.end(), left.begin(), left.end());
            if (steps)
                steps->push_back(Get("roll_step"));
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
    // Rising zero crossings per second over a step.
    static double Frequency(const std::vector<float>& audio, int step)
    {
        const int from = step * kStepSamples + 800, to = (step + 1) * kStepSamples - 400;
        int crossings = 0;
        for (int i = from + 1; i < to; ++i)
            crossings += audio[size_t(i - 1)] < 0.f && audio[size_t(i)] >= 0.f;
        return crossings * 48000.0 / (to - from);
    }

};

TEST_F(DemoNoteGrid, NotesPlayAtTheirRowsKeysForTheirLengthOnceOn)
{
    Envelopes();
    // A sine makes the pitch countable.
    Set("osc1_wave", 0.f);
    Set("osc2_level", 0.f);
    std::vector<float> notes(kRows * kSteps, 0.f), velocities(kRows * kSteps, 0.8f);
    notes[11 * kSteps + 0] = 1.f; // C4 on step 1
    notes[2 * kSteps + 2] = 3.f;  // A4 on steps 3 to 5
    SetBlock("roll_notes", notes);
    SetBlock("roll_velocities", velocities);

    EXPECT_LT(Rms(Play(2 * kStepSamples), 0), 1e-5) << "off, the grid is silent";

    Set("roll_on", 1.f);
    std::vector<float> steps;
    const auto audio = Play(8 * kStepSamples, &steps);
    EXPECT_GT(Rms(audio, 0), 0.01);
    EXPECT_NEAR(Frequency(audio, 0), 261.6, 12.0);
    EXPECT_LT(Rms(audio, 1), 0.3 * Rms(audio, 0)) << "the C4 ends with its step";
    EXPECT_NEAR(Frequency(audio, 2), 440.0, 12.0);
    EXPECT_NEAR(Frequency(audio, 3), 440.0, 12.0);
    EXPECT_LT(Rms(audio, 6), 0.3 * Rms(audio, 2));
    // The step reads as step / 15.
    EXPECT_FLOAT_EQ(steps[size_t(kStepSamples / 2 / int(kBlock))], 0.f);
    EXPECT_FLOAT_EQ(steps[size_t((2 * kStepSamples + kStepSamples / 2) / int(kBlock))], 2.f / 15.f);
    EXPECT_EQ(Get("roll_running"), 1.f);

    Set("roll_on", 0.f);
    Play(kStepSamples);
    EXPECT_EQ(Get("roll_running"), 0.f);
}

TEST_F(DemoNoteGrid, LengthWrapsTheGridAndBadCellsAreSilent)
{
    Envelopes();
    std::vector<float> notes(kRows * kSteps, 0.f);
    notes[0] = 1.f;
    notes[1] = std::nanf("");
    notes[2] = -3.f;
    SetBlock("roll_notes", notes);
    // Two steps, then step 1 again.
    Set("roll_length", 1.f / 15.f);
    Set("roll_on", 1.f);
    const auto audio = Play(4 * kStepSamples);
    EXPECT_GT(Rms(audio, 0), 0.01);
    EXPECT_LT(Rms(audio, 1), 0.3 * Rms(audio, 0));
    EXPECT_GT(Rms(audio, 2), 0.5 * Rms(audio, 0));
}

}  // namespace

} // namespace DemoNoteGridTestsLocal
