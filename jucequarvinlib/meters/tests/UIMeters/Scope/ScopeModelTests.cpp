/*
 * Runs ScopeModel without a component or real time, feeding it computed samples and a clock that
 * moves only when a test steps it. Each tick adds to that clock and hands the model a source; the
 * model asks the source for the samples the elapsed time is worth and returns whether it made a
 * new frame. The tests then read the columns, window, period and history size. Two static
 * functions, for the display period and the trigger level, are checked directly with tables of
 * values.
 */
#include "UIMeters/Scope/ScopeModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Meters
{
namespace
{

constexpr double kTwoPi = 6.283185307179586;
constexpr int64_t kTickNs = 20'000'000;

// A generator standing in for the engine's stream: it has produced exactly
// what real time asked for, up to its capacity.
class ToneSource : public IScopeSource
{
public:
    ToneSource(std::vector<double> frequencies, double offset = 0.0, double gain = 0.4)
        : mFrequencies(std::move(frequencies)), mOffset(offset), mGain(gain)
    {
    }
    // Always fills the whole request, so mPopped adds up exactly what the model asked for. The
    // running index keeps the phase continuous from one call to the next.
    std::size_t Pop(float* out, std::size_t max) override
    {
        for (std::size_t i = 0; i < max; ++i, ++mIndex)
        {
            double v = mOffset;
            for (const double f : mFrequencies)
                v += mGain * std::sin(kTwoPi * f * double(mIndex) / 44100.0);
            out[i] = float(v);
        }
        mPopped += max;
        return max;
    }
    // 8,820 samples are 200 ms at 44.1 kHz, or ten ticks.
    std::size_t Capacity() const override { return 8820; }

    std::size_t mPopped = 0;

private:
    std::vector<double> mFrequencies;
    double mOffset;
    double mGain;
    std::size_t mIndex = 0;
};

struct PeriodCase
{
    std::vector<float> frequencies;
    double period;
};

class ScopePeriod : public ::testing::TestWithParam<PeriodCase>
{
};

TEST_P(ScopePeriod, HoldsWholeCyclesOfEveryNote)
{
    EXPECT_NEAR(ScopeModel::DisplayPeriod(GetParam().frequencies, 0.02f), GetParam().period, 1e-6);
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
INSTANTIATE_TEST_SUITE_P(
    Cases, ScopePeriod,
    ::testing::Values(PeriodCase{{440.f, 880.f}, 1.0 / 440.0}, PeriodCase{{440.f, 440.f}, 1.0 / 440.0},
                      PeriodCase{{440.f, 660.f}, 1.0 / 440.0 + 9.0 / 660.0},
                      PeriodCase{{660.f, 0.f, 440.f}, 1.0 / 440.0 + 9.0 / 660.0}, PeriodCase{{20.f}, 0.05},
                      PeriodCase{{5.f}, 0.08}, PeriodCase{{}, 0.02}, PeriodCase{{0.f, -3.f, kNaN}, 0.02}));

// The arguments are the lowest and highest sample. A range around zero triggers at 0, a one-sided
// one at its middle: (0.2 + 0.8) / 2 = 0.5.
TEST(ScopeTrigger, LevelFollowsTheSignalsSide)
{
    EXPECT_FLOAT_EQ(ScopeModel::TriggerLevel(-1.f, 1.f), 0.f);
    EXPECT_FLOAT_EQ(ScopeModel::TriggerLevel(0.2f, 0.8f), 0.5f);
    EXPECT_FLOAT_EQ(ScopeModel::TriggerLevel(-0.8f, -0.2f), -0.5f);
    EXPECT_FLOAT_EQ(ScopeModel::TriggerLevel(-0.0005f, 0.0005f), 0.f);
}

class ScopeTicks : public ::testing::Test
{
protected:
    // Builds a fresh model with one slot for each given frequency, so a test can call this again
    // for its next case. StartReading sets the time from which the first tick counts its samples.
    void SetUpScope(std::vector<float> frequencies, int width = 200)
    {
        model = ScopeModel(frequencies.size());
        model.SetFrequencies(frequencies.data(), frequencies.size());
        model.SetSampleRate(44100.f);
        model.SetWidth(width);
        model.StartReading(now);
    }
    bool Tick(IScopeSource& source, bool showing = true, int64_t step = kTickNs)
    {
        now += step;
        return model.Tick(now, showing, &source);
    }

    ScopeModel model;
    int64_t now = 1'000'000'000;
};

TEST_F(ScopeTicks, NoteStandsStillAcrossTicks)
{
    // A 440 Hz period is about 100.2 samples, so each tick brings some 8.8 periods. Frames cut at
    // tick boundaries would shift by most of a cycle; only a start at the trigger keeps them
    // within 0.02.
    SetUpScope({440.f});
    ToneSource source({440.0});
    std::vector<std::vector<float>> frames;
    for (int i = 0; i < 12; ++i)
        if (Tick(source))
            frames.push_back(model.Columns());
    ASSERT_GE(frames.size(), 5u);
    EXPECT_EQ(model.Window(), 100);
    for (std::size_t f = 1; f < frames.size(); ++f)
        for (std::size_t c = 0; c < frames[f].size(); ++c)
            ASSERT_NEAR(frames[f][c], frames[0][c], 0.02f) << "frame " << f << " column " << c;
    // The history stays near two windows plus a tick.
    EXPECT_LT(model.HistorySize(), std::size_t(3 * model.Window() + 882));
}

// Every frame of a chord starts on a rising crossing of the middle and
// shows one display period.
TEST_F(ScopeTicks, ChordFramesStartOnARisingCrossing)
{
    SetUpScope({440.f, 660.f});
    ToneSource source({440.0, 660.0});
    int drawn = 0;
    for (int i = 0; i < 12; ++i)
    {
        if (!Tick(source))
            continue;
        ++drawn;
        const auto& columns = model.Columns();
        EXPECT_NEAR(columns[0], 0.f, 0.03f) << i;
        EXPECT_GT(columns[2], columns[0]) << i;
    }
    EXPECT_GE(drawn, 5);
    // The period of 1/440 + 9/660 s is 701.6 samples at 44.1 kHz, cut down to 701.
    EXPECT_EQ(model.Window(), 701);
}

TEST_F(ScopeTicks, OneSidedSignalsTriggerAtTheirMiddle)
{
    struct Case
    {
        double offset;
        bool rising;
    } cases[] = {{0.5, true}, {-0.5, false}};
    for (const Case& c : cases)
    {
        SetUpScope({440.f});
        ToneSource source({440.0}, c.offset, 0.3);
        bool drawn = false;
        // Tick stands first so that it runs on every pass; with drawn in front, the short circuit
        // would stop the clock after the first frame.
        for (int i = 0; i < 6; ++i)
            drawn = Tick(source) || drawn;
        ASSERT_TRUE(drawn);
        const auto& columns = model.Columns();
        EXPECT_NEAR(columns[0], c.offset, 0.02) << c.offset;
        // The signal above zero starts its frame rising, the one below zero starts it falling.
        EXPECT_EQ(columns[3] > columns[0], c.rising) << c.offset;
    }
}

class Silence : public IScopeSource
{
public:
    std::size_t Pop(float* out, std::size_t max) override
    {
        std::fill_n(out, max, 0.f);
        return max;
    }
    std::size_t Capacity() const override { return 8820; }
};

TEST_F(ScopeTicks, SilenceIsDrawnOnceUntilShownAgain)
{
    SetUpScope({});
    Silence silence;
    int draws = 0;
    for (int i = 0; i < 10; ++i)
        draws += Tick(silence) ? 1 : 0;
    EXPECT_EQ(draws, 1);
    EXPECT_TRUE(std::all_of(model.Columns().begin(), model.Columns().end(), [](float v) { return v == 0.f; }));
    // Unchanged silence gives no second frame by itself. The request brings back exactly one, and
    // the tick after it is quiet again.
    model.RequestRedraw();
    EXPECT_TRUE(Tick(silence));
    EXPECT_FALSE(Tick(silence));
}

TEST_F(ScopeTicks, HiddenScopeReadsAndDropsWithoutDrawing)
{
    SetUpScope({440.f});
    ToneSource source({440.0});
    for (int i = 0; i < 50; ++i)
        EXPECT_FALSE(Tick(source, false));
    // The 50 hidden ticks bring 44,100 samples, yet fewer than 3,528 may remain, so old ones have
    // to be dropped while nothing is drawn.
    EXPECT_LT(model.HistorySize(), 4u * 882u);
    EXPECT_TRUE(Tick(source) || Tick(source));
}

// A stall longer than a 32-bit nanosecond count still reads, but no more
// than the stream can have kept.
TEST_F(ScopeTicks, LongStallReadsAtMostTheSourcesCapacity)
{
    SetUpScope({440.f});
    ToneSource source({440.0});
    // Three seconds are 3,000,000,000 ns, above the signed 32-bit limit of 2,147,483,647. They are
    // worth 132,300 samples, cut to the capacity of 8,820, and the next tick is back at 882 with
    // no backlog.
    Tick(source, true, int64_t(3) * 1'000'000'000);
    EXPECT_EQ(model.SamplesThisTick(), source.Capacity());
    Tick(source);
    EXPECT_EQ(model.SamplesThisTick(), 882u);
    // The clock going back reads nothing.
    const std::size_t popped = source.mPopped;
    Tick(source, true, -kTickNs);
    EXPECT_EQ(source.mPopped, popped);
}

TEST_F(ScopeTicks, FrequenciesChangeThePeriodOnlyWhileShown)
{
    // Two frequencies make two slots, so the third note of the chord is dropped. The hidden tick
    // leaves the period at its fallback; the first shown one takes up the new notes.
    SetUpScope({0.f, 0.f});
    ToneSource source({440.0});
    const float chord[] = {440.f, 660.f, 880.f};
    model.SetFrequencies(chord, 3);
    EXPECT_EQ(model.Frequencies(), (std::vector<float>{440.f, 660.f}));
    Tick(source, false);
    EXPECT_FLOAT_EQ(model.Period(), 0.02f);
    Tick(source);
    EXPECT_NEAR(model.Period(), 1.0 / 440.0 + 9.0 / 660.0, 1e-6);
    EXPECT_EQ(model.Window(), 701);
}

}  // namespace
}  // namespace Quarvin::JuceQuarvinLib::Meters
