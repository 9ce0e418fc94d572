// The demo engine's tremolo: a part's level follows the chosen shape from
// the phase it starts at, down to one minus the depth.

#include "DemoEnginePartSupport.h"
#include "QuarvinProcessor/ProcessorInterface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace
{
namespace P = Quarvin::Processor;

constexpr uint32_t kTremoloBlock = 200;
// At 1 Hz and 48 kHz, half a period.
constexpr int kHalf = 24000;

struct TremoloCase
{
    const char* name;
    float wave;  // normalized: 0 sine ... 0.5 rising saw ... 1 square
    float phase;
    float depth;
    double firstHalf;  // level over the first half period, against the plain sound
    double secondHalf;
};

class DemoTremolo : public ::testing::TestWithParam<TremoloCase>, protected DemoEnginePartTesting::DemoEnginePart
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenDemoEnginePart());
    }
    // A note held from the first sample; the left channel.
    std::vector<float> Play(int samples)
    {
        std::vector<float> out, left(kTremoloBlock), right(kTremoloBlock);
        float* outputs[2] = {left.data(), right.data()};
        P::SMidiEvent note;
        note.mBytes[0] = 0x90;
        note.mBytes[1] = 60;
        note.mBytes[2] = 100;
        for (bool first = true; static_cast<int>(out.size()) < samples; first = false)
        {
            P::SProcessData data;
            data.mOutputs = outputs;
            data.mOutputNumber = 2;
            data.mBlockLength = kTremoloBlock;
            data.mMidiEvents = first ? &note : nullptr;
            data.mMidiEventNumber = first ? 1 : 0;
            EXPECT_TRUE(processor->Process(&data));
            out.insert(out.end(), left.begin(), left.end());
        }
        Set("all_sounds_off", 1.f);
        Set("all_sounds_off", 0.f);
        return out;
    }
    static double Rms(const std::vector<float>& audio, int from, int to)
    {
        double sum = 0.0;
        for (int i = from; i < to; ++i)
            sum += double(audio[size_t(i)]) * audio[size_t(i)];
        return std::sqrt(sum / (to - from));
    }

};

TEST_P(DemoTremolo, LevelFollowsTheShapeFromItsPhase)
{
    const auto& c = GetParam();
    const auto plain = Play(2 * kHalf);
    Set("trem_wave", c.wave);
    Set("trem_phase", c.phase);
    Set("trem_rate", (1.f - 0.1f) / 19.9f);
    Set("trem_depth", c.depth);
    const auto shaped = Play(2 * kHalf);
    // Away from the edges, where the level glides.
    const double first = Rms(shaped, 2000, kHalf - 2000) / Rms(plain, 2000, kHalf - 2000);
    const double second = Rms(shaped, kHalf + 2000, 2 * kHalf - 2000) / Rms(plain, kHalf + 2000, 2 * kHalf - 2000);
    EXPECT_NEAR(first, c.firstHalf, 0.05);
    EXPECT_NEAR(second, c.secondHalf, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Shapes, DemoTremolo,
                         ::testing::Values(TremoloCase{"DepthZeroChangesNothing", 1.f, 0.f, 0.f, 1.0, 1.0},
                                           TremoloCase{"Square", 1.f, 0.f, 1.f, 1.0, 0.0},
                                           TremoloCase{"SquareHalfPhase", 1.f, 0.5f, 1.f, 0.0, 1.0},
                                           TremoloCase{"SquareHalfDepth", 1.f, 0.f, 0.5f, 1.0, 0.5},
                                           // The falling saw seen from phase 0.5: from 0.5 down to 0, then 1 to 0.5.
                                           TremoloCase{"FallingSawHalfPhase", 0.75f, 0.5f, 1.f, 0.29, 0.76}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
