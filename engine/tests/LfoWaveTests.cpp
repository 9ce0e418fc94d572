// The demo engine's LFO as its shape screen draws it: symmetry, phase
// offset, smoothing and unipolar change the reported output (the screen's
// dot) the way they change the drawn curve; key tracking changes the rate,
// the fade ramps the output in after a note, and unipolar what the routes
// hear.

#include "EngineLibrary.h"
#include "UIEffects/Model/LfoShapeModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace LfoWaveTestsLocal
{

namespace
{
namespace P = Quarvin::Processor;

constexpr uint32_t kBlock = 64;
// The default 5 Hz LFO at 48 kHz: 150 blocks a period.
constexpr int kBlocksPerPeriod = 150;

struct Point
{
    float phase = 0.f, value = 0.f, level = 0.f;
};

class LfoEngine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        factory = EngineTests::OpenFactory();
        ASSERT_NE(factory, nullptr);
        processor = EngineTests::StartProcessor(*factory, 48000.f);
        ASSERT_NE(processor, nullptr);
        ids = EngineTests::ParameterIds(*processor);
    }
    void TearDown() override
    {
        if (processor)
            processor->Release();
        if (factory)
            factory->Release();
    }
    void Set(const std::string& name, float normalized)
    {
        ASSERT_TRUE(ids.count(name)) << name;
        processor->SetParameterValue(ids[name], normalized);
    }
    float Get(const std::string& name)
    {
        float value = -1.f;
        EXPECT_TRUE(ids.count(name) && processor->GetParameterValue(ids[name], &value)) << name;
        return value;
    }
    // Each block's LFO phase and output as reported, and the block's RMS;
    // a note (when given) starts with the first block.
    std::vector<Point> Run(int blocks, int note = -1)
    {
        std::vector<Point> points;
        std::vector<float> left(kBlock), right(kBlock);
        float* outputs[2] = {left.data(), right.data()};
        P::SMidiEvent on;
        on.mBytes[0] = 0x90;
        on.mBytes[1] = uint8_t(std::max(note, 0));
        on.mBytes[2] = 100;
        for (int b = 0; b < blocks; ++b)
        {
            P::SProcessData data;
            data.mOutputs = outputs;
            data.mOutputNumber = 2;
            data.mBlockLength = kBlock;
            data.mTime.mTempo = 120.f;
            data.mMidiEvents = b == 0 && note >= 0 ? &on : nullptr;
            data.mMidiEventNumber = b == 0 && note >= 0 ? 1 : 0;
            EXPECT_TRUE(processor->Process(&data));
            double sum = 0.0;
            for (float s : left)
                sum += double(s) * s;
            points.push_back({Get("lfo_phase"), Get("lfo_value"), float(std::sqrt(sum / kBlock))});
        }
        return points;
    }

    P::IProcessorFactory* factory = nullptr;
    P::IProcessor_V2* processor = nullptr;
    std::map<std::string, uint32_t> ids;
};

float CircularDistance(float a, float b)
{
    const float d = std::fabs(a - b);
    return std::min(d, 1.f - d);
}

struct ShapeCase
{
    const char* label;
    const char* param;  // nullptr: all at their defaults
    float value;        // normalized
    float peakPhase;    // where the output peaks within the period
    float swing;        // the output's max - min
};

class LfoOutput : public LfoEngine, public ::testing::WithParamInterface<ShapeCase>
{
};

TEST_P(LfoOutput, PeaksWhereTheScreenDrawsTheTop)
{
    const ShapeCase& c = GetParam();
    if (c.param)
        Set(c.param, c.value);
    Run(4 * kBlocksPerPeriod);
    const auto period = Run(kBlocksPerPeriod);
    const auto top = std::max_element(period.begin(), period.end(),
                                      [](const Point& a, const Point& b) { return a.value < b.value; });
    const auto bottom = std::min_element(period.begin(), period.end(),
                                         [](const Point& a, const Point& b) { return a.value < b.value; });
    EXPECT_LT(CircularDistance(top->phase, c.peakPhase), 0.015f) << top->phase;
    EXPECT_NEAR(top->value - bottom->value, c.swing, 0.03f);
}

// The sine by default: up from the middle at phase 0, top at a quarter.
INSTANTIATE_TEST_SUITE_P(
    Parameters, LfoOutput,
    ::testing::Values(ShapeCase{"Default", nullptr, 0.f, 0.25f, 1.f},
                      // The rising half takes the symmetry's share of the period, centred on phase 0.
                      ShapeCase{"SymmetryShort", "lfo_symmetry", 0.2f, 0.1f, 1.f},
                      ShapeCase{"SymmetryLong", "lfo_symmetry", 0.9f, 0.45f, 1.f},
                      ShapeCase{"SymmetryAboveRange", "lfo_symmetry", 5.f, 0.5f, 1.f},
                      // Values that are no numbers leave the last one.
                      ShapeCase{"SymmetryNaN", "lfo_symmetry", std::numeric_limits<float>::quiet_NaN(), 0.25f, 1.f},
                      ShapeCase{"Offset", "lfo_offset", 0.25f, 0.f, 1.f},
                      ShapeCase{"OffsetInfinite", "lfo_offset", std::numeric_limits<float>::infinity(), 0.25f, 1.f},
                      // A one-pole of half a period: the sine falls to 1 / sqrt(1 + pi^2) and lags atan(pi) / 2pi.
                      ShapeCase{"Smooth", "lfo_smooth", 1.f, 0.451f, 0.303f},
                      // Unipolar moves the routes, not the drawn curve.
                      ShapeCase{"Unipolar", "lfo_unipolar", 1.f, 0.25f, 1.f}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.label); });

namespace Lfo = Quarvin::JuceQuarvinLib::Effects::Lfo;

struct WarpCase
{
    const char* label;
    int wave;  // item of lfo_wave
    float symmetry;
    float offset;
};

class LfoWarp : public LfoEngine, public ::testing::WithParamInterface<WarpCase>
{
};

// Over a period, the output reported at each phase lies on the curve the
// shape screen draws from the same wave, symmetry and phase offset (the
// demo's screen lists the engine's four waves).
TEST_P(LfoWarp, TheOutputAtEachPhaseIsWhatTheScreenDraws)
{
    const WarpCase& c = GetParam();
    const std::vector<Lfo::Waveform> waves{Lfo::Waveform::Sine, Lfo::Waveform::Triangle, Lfo::Waveform::Square,
                                           Lfo::Waveform::SampleAndHold};
    const float wave = float(c.wave) / float(waves.size() - 1);
    Set("lfo_wave", wave);
    Set("lfo_symmetry", c.symmetry);
    Set("lfo_offset", c.offset);
    Run(kBlocksPerPeriod);
    const auto period = Run(kBlocksPerPeriod);

    constexpr int kColumns = 600;
    Lfo::ShapeInput input;
    input.shapePosition = wave * float(waves.size() - 1);
    input.symmetry = c.symmetry;
    input.phase = c.offset;
    const std::vector<float> drawn = Lfo::ComputeShape(Lfo::BuildTables(kColumns), waves, input).values;
    ASSERT_EQ(drawn.size(), size_t(kColumns));
    int compared = 0;
    for (const Point& p : period)
    {
        const float column = p.phase * kColumns;
        const int left = std::clamp(int(column), 0, kColumns - 1);
        const float a = drawn[size_t(left)], b = drawn[size_t((left + 1) % kColumns)];
        // A square's edge falls between two columns.
        if (std::fabs(a - b) > 0.5f)
            continue;
        const float expected = a + (b - a) * (column - float(left));
        EXPECT_NEAR(2.f * p.value - 1.f, expected, 0.02f) << "phase " << p.phase;
        ++compared;
    }
    EXPECT_GT(compared, kBlocksPerPeriod - 6);
}

INSTANTIATE_TEST_SUITE_P(Waves, LfoWarp,
                         ::testing::Values(WarpCase{"Sine", 0, 0.5f, 0.f}, WarpCase{"SineShortRise", 0, 0.2f, 0.f},
                                           WarpCase{"SineLongRiseShifted", 0, 0.85f, 0.3f},
                                           WarpCase{"TriangleShifted", 1, 0.5f, 0.6f},
                                           WarpCase{"TriangleShortRise", 1, 0.1f, 0.f},
                                           WarpCase{"SquareLongRise", 2, 0.7f, 0.2f}),
                         [](const ::testing::TestParamInfo<WarpCase>& info) { return std::string(info.param.label); });

struct KeyTrackCase
{
    float keyTrack;
    int note;
    float rateRatio;
};

class LfoKeyTrack : public LfoEngine, public ::testing::WithParamInterface<KeyTrackCase>
{
};

TEST_P(LfoKeyTrack, ScalesTheRateByTheLastNote)
{
    const KeyTrackCase& c = GetParam();
    Set("lfo_keytrack", c.keyTrack);
    const auto points = Run(11, c.note);
    // Phases are reported at each block's start: the tenth step is the note's.
    float step = points[10].phase - points[9].phase;
    step -= std::floor(step);
    EXPECT_NEAR(step * kBlocksPerPeriod, c.rateRatio, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Notes, LfoKeyTrack,
                         ::testing::Values(KeyTrackCase{1.f, 60, 1.f}, KeyTrackCase{1.f, 72, 2.f},
                                           KeyTrackCase{1.f, 48, 0.5f}, KeyTrackCase{0.5f, 84, 2.f},
                                           KeyTrackCase{0.f, 72, 1.f}));

TEST_F(LfoEngine, FadeRampsTheOutputInAfterEachNote)
{
    Set("lfo_fade", 1.f);  // one period
    Run(kBlocksPerPeriod);
    const auto first = Run(kBlocksPerPeriod, 60);
    // Each block reports its output once its own length has faded in.
    for (int b = 0; b < kBlocksPerPeriod; ++b)
        EXPECT_LE(std::fabs(first[size_t(b)].value - 0.5f), 0.5f * float(b + 1) / kBlocksPerPeriod + 1e-4f) << b;
    const auto second = Run(kBlocksPerPeriod);
    const auto [low, high] = std::minmax_element(second.begin(), second.end(),
                                                 [](const Point& a, const Point& b) { return a.value < b.value; });
    EXPECT_NEAR(high->value - low->value, 1.f, 0.02f);
}

TEST_F(LfoEngine, UnipolarHalvesTheDeepestAmpRouteSwing)
{
    Set("lfo_to_amp", 1.f);
    // The loudest block over two periods once the envelope sustains.
    const auto loudest = [this] {
        const auto points = Run(6 * kBlocksPerPeriod, 60);
        float top = 0.f;
        for (size_t b = 4 * kBlocksPerPeriod; b < points.size(); ++b)
            top = std::max(top, points[b].level);
        Set("all_sounds_off", 1.f);
        Set("all_sounds_off", 0.f);
        Run(kBlocksPerPeriod);
        return top;
    };
    const float bipolar = loudest();
    Set("lfo_unipolar", 1.f);
    const float unipolar = loudest();
    ASSERT_GT(bipolar, 0.01f);
    EXPECT_NEAR(unipolar / bipolar, 0.5f, 0.05f);
}

}  // namespace

} // namespace LfoWaveTestsLocal
