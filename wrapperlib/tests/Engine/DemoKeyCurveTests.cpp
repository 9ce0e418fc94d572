// The demo engine's key curve: each note plays at the level its entry of the
// curve gives, a curve from a state is checked before it is played, and the
// engine reports which notes play.

#include "DemoEnginePartSupport.h"
#include "QuarvinProcessor/ProcessorInterface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace DemoKeyCurveTestsLocal
{
namespace
{
namespace P = Quarvin::Processor;

constexpr uint32_t kKeyBlock = 256;
constexpr int kLowNote = 48;
constexpr int kHighNote = 84;

class DemoKeyCurve : public ::testing::Test, protected DemoEnginePartTesting::DemoEnginePart
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenDemoEnginePart());
        ASSERT_TRUE(ids.count("key_curve"));
        ASSERT_TRUE(ids.count("note_played_1"));
        ASSERT_TRUE(ids.count("note_played_128"));
    }
    bool SendCurve(const std::vector<float>& levels)
    {
        uint32_t size = uint32_t(levels.size() * sizeof(float));
        return processor->SetData(ids["key_curve"], levels.data(), &size);
    }
    // Blocks with the given events in the first one; the left channel.
    std::vector<float> Run(int blocks, std::vector<P::SMidiEvent> events = {})
    {
        std::vector<float> out, left(kKeyBlock), right(kKeyBlock);
        float* outputs[2] = {left.data(), right.data()};
        for (int b = 0; b < blocks; ++b)
        {
            P::SProcessData data;
            data.mOutputs = outputs;
            data.mOutputNumber = 2;
            data.mBlockLength = kKeyBlock;
            data.mMidiEvents = b == 0 && !events.empty() ? events.data() : nullptr;
            data.mMidiEventNumber = b == 0 ? uint32_t(events.size()) : 0;
            EXPECT_TRUE(processor->Process(&data));
            out.insert(out.end(), left.begin(), left.end());
        }
        return out;
    }
    static P::SMidiEvent Note(uint8_t status, int note)
    {
        P::SMidiEvent event;
        event.mBytes[0] = status;
        event.mBytes[1] = uint8_t(note);
        event.mBytes[2] = 100;
        return event;
    }
    // The note alone, held for a fifth of a second, after its attack.
    double Level(int note)
    {
        const auto audio = Run(40, {Note(0x90, note)});
        Run(1, {Note(0x80, note)});
        Run(100);
        double sum = 0.0;
        for (size_t i = audio.size() / 2; i < audio.size(); ++i)
            sum += double(audio[i]) * audio[i];
        return std::sqrt(sum / double(audio.size() / 2));
    }
    float Played(int note)
    {
        float value = -1.f;
        EXPECT_TRUE(processor->GetParameterValue(ids["note_played_" + std::to_string(note + 1)], &value));
        return value;
    }

};

struct KeyCurveCase
{
    const char* name;
    std::vector<float> curve;  // sent as it is
    double low;                // the low note's level against the plain sound
    double high;
};

std::vector<float> Ramp(float from, float to)
{
    std::vector<float> levels(128);
    for (size_t k = 0; k < levels.size(); ++k)
        levels[k] = from + (to - from) * float(k) / 127.f;
    return levels;
}

std::vector<float> WithAt(std::vector<float> levels, int note, float value)
{
    levels[size_t(note)] = value;
    return levels;
}

class DemoKeyCurveLevels : public DemoKeyCurve, public ::testing::WithParamInterface<KeyCurveCase>
{
};

TEST_P(DemoKeyCurveLevels, EachNotePlaysAtItsLevel)
{
    const auto& c = GetParam();
    const double plainLow = Level(kLowNote);
    const double plainHigh = Level(kHighNote);
    ASSERT_GT(plainLow, 1e-4);
    ASSERT_GT(plainHigh, 1e-4);
    SendCurve(c.curve);
    EXPECT_NEAR(Level(kLowNote) / plainLow, c.low, 0.02);
    EXPECT_NEAR(Level(kHighNote) / plainHigh, c.high, 0.02);
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Curves, DemoKeyCurveLevels,
    ::testing::Values(KeyCurveCase{"Flat", std::vector<float>(128, 1.f), 1.0, 1.0},
                      // From full level at note 0 down to a quarter at note 127.
                      KeyCurveCase{"FallingToTheTop", Ramp(1.f, 0.25f), 1.f - 0.75f * kLowNote / 127.f,
                                   1.f - 0.75f * kHighNote / 127.f},
                      KeyCurveCase{"OneNoteSilent", WithAt(std::vector<float>(128, 1.f), kHighNote, 0.f), 1.0, 0.0},
                      // A state's broken curve plays at full level, never louder.
                      KeyCurveCase{"NotANumber", WithAt(std::vector<float>(128, 0.5f), kHighNote, kNaN), 0.5, 1.0},
                      KeyCurveCase{"Infinite", WithAt(std::vector<float>(128, 0.5f), kHighNote, kInf), 0.5, 1.0},
                      KeyCurveCase{"AboveFull", WithAt(std::vector<float>(128, 0.5f), kHighNote, 4.f), 0.5, 1.0},
                      KeyCurveCase{"Negative", WithAt(std::vector<float>(128, 0.5f), kHighNote, -1.f), 0.5, 0.0},
                      // A block of another size is not read at all.
                      KeyCurveCase{"ShortBlock", std::vector<float>(100, 0.25f), 1.0, 1.0},
                      KeyCurveCase{"LongBlock", std::vector<float>(129, 0.25f), 1.0, 1.0}),
    [](const auto& info) { return std::string(info.param.name); });

// A curve changed while a note holds reaches the note, against the same
// note held as long with the curve left alone.
TEST_F(DemoKeyCurve, AHeldNoteFollowsTheCurve)
{
    const auto held = [this](bool halved) {
        Run(50, {Note(0x90, kLowNote)});
        if (halved)
            SendCurve(std::vector<float>(128, 0.5f));
        const auto audio = Run(20);
        Run(1, {Note(0x80, kLowNote)});
        Run(100);
        SendCurve(std::vector<float>(128, 1.f));
        double sum = 0.0;
        for (size_t i = audio.size() / 2; i < audio.size(); ++i)
            sum += double(audio[i]) * audio[i];
        return std::sqrt(sum);
    };
    const double plain = held(false);
    ASSERT_GT(plain, 1e-4);
    EXPECT_NEAR(held(true) / plain, 0.5, 0.02);
}

// A note is reported while its key is down; a short one for a moment after
// its start, so that the interface sees it.
TEST_F(DemoKeyCurve, TheNotesPlayedAreReported)
{
    Run(1);
    EXPECT_EQ(Played(kLowNote), 0.f);
    Run(1, {Note(0x90, kLowNote), Note(0x80, kHighNote)});
    EXPECT_EQ(Played(kLowNote), 1.f);
    EXPECT_EQ(Played(kHighNote), 0.f) << "a key released that was never down";
    Run(100);
    EXPECT_EQ(Played(kLowNote), 1.f) << "held";
    Run(1, {Note(0x80, kLowNote)});
    Run(20);
    EXPECT_EQ(Played(kLowNote), 0.f) << "released a while ago";

    // A note on and off in one block.
    Run(1, {Note(0x90, kHighNote), Note(0x80, kHighNote)});
    EXPECT_EQ(Played(kHighNote), 1.f);
    Run(int(0.1f * 48000.f / kKeyBlock) + 2);
    EXPECT_EQ(Played(kHighNote), 0.f);
    EXPECT_EQ(Played(0), 0.f);
    EXPECT_EQ(Played(127), 0.f);
}

} // namespace
} // namespace DemoKeyCurveTestsLocal
