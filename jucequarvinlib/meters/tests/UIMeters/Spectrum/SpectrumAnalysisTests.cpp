// The spectrum analysis without a component: the transform against a plain
// DFT, a sine's column, silence, hops, sizes and frequency ranges.
#include "UIMeters/Spectrum/RealFft.h"
#include "UIMeters/Spectrum/SpectrumAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace
{
using namespace Quarvin::JuceQuarvinLib::Meters;

constexpr double kPi = 3.14159265358979323846;

class FftSizes : public ::testing::TestWithParam<std::size_t>
{
};

// Compares each bin with the sum written out from the definition, unscaled and with a negative
// exponent. The fixed seed repeats the same input on every run, and the tolerance grows with n
// because the sums do.
TEST_P(FftSizes, MatchesAPlainDft)
{
    const std::size_t n = GetParam();
    std::mt19937 random(7);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> input(n);
    for (float& x : input)
        x = uniform(random);
    RealFft fft(n);
    // Real input needs only the bins 0 to n / 2, each stored as a real and an imaginary float: n =
    // 8 gives 5 bins and 10 floats, which is n + 2.
    std::vector<float> output(n + 2);
    fft.Forward(input.data(), output.data());
    for (std::size_t k = 0; k <= n / 2; ++k)
    {
        std::complex<double> sum;
        for (std::size_t t = 0; t < n; ++t)
            sum += double(input[t]) * std::polar(1.0, -2.0 * kPi * double(k * t) / double(n));
        EXPECT_NEAR(output[2 * k], sum.real(), 1e-3 * double(n)) << k;
        EXPECT_NEAR(output[2 * k + 1], sum.imag(), 1e-3 * double(n)) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(PowersOfTwo, FftSizes, ::testing::Values(2, 8, 64, 512));

TEST(RealFft, RefusesSizesOutsidePowersOfTwo)
{
    // 0 and 1 are too small, 1000 is no power of two and the last size is beyond the maximum. The
    // constructor itself has to throw, so no transform of such a size can exist.
    for (const std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(1000), RealFft::kMaxSize * 2})
        EXPECT_THROW(RealFft{size}, std::invalid_argument) << size;
}

std::vector<float> Sine(float frequency, float amplitude, float rate, std::size_t count)
{
    std::vector<float> samples(count);
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = amplitude * float(std::sin(2.0 * kPi * frequency * double(i) / rate));
    return samples;
}

// Makes an analysis of a single stream, which is why the tests feed stream 0. Settings, columns
// and rate are all in place before any sample arrives.
SpectrumAnalysis Analyser(std::size_t columns, SpectrumSettings settings, float rate)
{
    SpectrumAnalysis analysis(1);
    analysis.SetSettings(settings);
    analysis.SetColumns(columns);
    analysis.SetSampleRate(rate);
    return analysis;
}

TEST(SpectrumAnalysis, SinePeaksInItsColumnAtItsLevel)
{
    SpectrumSettings settings;
    settings.windowSize = 4096;
    settings.minFrequency = 20.0f;
    settings.maxFrequency = 20000.0f;
    auto analysis = Analyser(300, settings, 48000.0f);
    const auto sine = Sine(1000.0f, 0.5f, 48000.0f, 48000);
    // Feed returns true when the samples completed at least one frame. A full second gives the
    // smoothed levels many frames to settle before they are compared.
    EXPECT_TRUE(analysis.Feed(0, sine.data(), sine.size()));
    const auto& db = analysis.LevelDb(0);
    const std::size_t peak = std::size_t(std::max_element(db.begin(), db.end()) - db.begin());
    EXPECT_LE(std::abs(long(peak) - long(analysis.ColumnOf(1000.0f))), 1L);
    // An amplitude of 0.5 is about -6.02 dB, so a full-scale sine reads as 0 dB. The tolerance
    // leaves room for a tone between two bins: they are 11.72 Hz apart here, which puts 1000 Hz at
    // bin 85.3.
    EXPECT_NEAR(db[peak], 20.0f * std::log10(0.5f), 1.5f);
    // Far from the tone the Hann window keeps the floor low.
    EXPECT_LT(db[analysis.ColumnOf(100.0f)], -60.0f);
    EXPECT_TRUE(analysis.HasSignal(0));
}

TEST(SpectrumAnalysis, SilenceIsNotTransformedAndDecays)
{
    SpectrumSettings settings;
    settings.windowSize = 1024;
    auto analysis = Analyser(64, settings, 48000.0f);
    // 8,192 samples are 16 whole hops of 512, so a frame ends exactly with the tone and each
    // silent block that follows completes one more.
    const auto sine = Sine(2000.0f, 0.5f, 48000.0f, 8192);
    analysis.Feed(0, sine.data(), sine.size());
    const std::size_t column = analysis.ColumnOf(2000.0f);
    const float before = analysis.LevelDb(0)[column];
    const std::vector<float> silence(512, 0.0f);  // one hop: one frame, still holding half of the tone
    analysis.Feed(0, silence.data(), silence.size());
    analysis.Feed(0, silence.data(), silence.size());  // a fully silent frame
    const float decayed = analysis.LevelDb(0)[column];
    analysis.Feed(0, silence.data(), silence.size());
    // With no input left, a frame multiplies the level by 1 - alpha, which in decibels is a
    // constant step down; an alpha of 0.5 would give about -6 dB. The step is measured between two
    // fully silent frames, as the first silent block still has tone in its window.
    const float expected = decayed + 20.0f * std::log10(1.0f - analysis.Alpha());
    EXPECT_NEAR(analysis.LevelDb(0)[column], expected, 1e-3f);
    EXPECT_LT(decayed, before);
}

TEST(SpectrumAnalysis, HiddenStreamKeepsItsValuesAndRestartsFromZero)
{
    SpectrumSettings settings;
    settings.windowSize = 256;
    auto analysis = Analyser(16, settings, 48000.0f);
    const auto sine = Sine(3000.0f, 0.5f, 48000.0f, 2048);
    analysis.Feed(0, sine.data(), sine.size());
    // A copy, not a reference, since the comparison after the hidden feed needs the values as they
    // were.
    const auto kept = analysis.LevelDb(0);
    analysis.SetVisible(0, false);
    analysis.Feed(0, sine.data(), sine.size());
    EXPECT_EQ(analysis.LevelDb(0), kept);
    analysis.SetVisible(0, true);
    analysis.Feed(0, sine.data(), 128);  // one hop: one frame from a zero start
    const std::size_t column = analysis.ColumnOf(3000.0f);
    // Smoothing from zero reaches only part of the tone's level in one frame. Had the old levels
    // been carried over, the column would already stand near the kept value.
    EXPECT_LT(analysis.LevelDb(0)[column], kept[column]);
    analysis.SetVisible(5, false);  // out of range: nothing happens
}

// One row of settings with the hop expected from it. An overlap or hop time of -1 stands for not
// given, and the name becomes part of the test's name.
struct HopCase
{
    const char* name;
    float overlap;
    float hopMs;
    float rate;
    std::size_t hop;
};

class Hops : public ::testing::TestWithParam<HopCase>
{
};

TEST_P(Hops, HopStaysWithinTheWindow)
{
    SpectrumSettings settings;
    settings.windowSize = 16384;
    settings.overlapFactor = GetParam().overlap;
    settings.hopMs = GetParam().hopMs;
    auto analysis = Analyser(100, settings, GetParam().rate);
    EXPECT_EQ(analysis.Hop(), GetParam().hop);
    // Alpha has to stay above 0, or the levels would never move, and at most 1, or the decay
    // factor 1 - alpha would turn negative. The table takes the hop to both of its limits, 1 and
    // the full window.
    EXPECT_GT(analysis.Alpha(), 0.0f);
    EXPECT_LE(analysis.Alpha(), 1.0f);
}

// The hop is the window divided by the overlap, 16384 / 4 = 4096, or the time in samples, 10 ms ×
// 48 = 480. With neither given it is half the window. Results are held between 1 and the window:
// an overlap of 0.5 would ask for 32768, and 10,000 ms for 480,000.
INSTANTIATE_TEST_SUITE_P(Settings, Hops,
                         ::testing::Values(HopCase{"Default", -1.0f, -1.0f, 48000.0f, 8192},
                                           HopCase{"Overlap4", 4.0f, -1.0f, 48000.0f, 4096},
                                           HopCase{"TenMs", -1.0f, 10.0f, 48000.0f, 480},
                                           HopCase{"ZeroOverlapIsAbsent", 0.0f, -1.0f, 48000.0f, 8192},
                                           HopCase{"OverlapBelowOne", 0.5f, -1.0f, 48000.0f, 16384},
                                           HopCase{"HugeOverlap", 1e9f, -1.0f, 48000.0f, 1},
                                           HopCase{"LongHopMs", -1.0f, 10000.0f, 48000.0f, 16384}),
                         [](const auto& info) { return std::string(info.param.name); });

// The first frame needs all 256 samples, so 255 give nothing and one more completes it. After that
// 256 / 4 = 64 new samples are enough, counted across calls: 63, then 1.
TEST(SpectrumAnalysis, FramesCompleteEveryHopOnceAWindowArrived)
{
    SpectrumSettings settings;
    settings.windowSize = 256;
    settings.overlapFactor = 4.0f;
    auto analysis = Analyser(8, settings, 48000.0f);
    const auto sine = Sine(1000.0f, 0.5f, 48000.0f, 256);
    EXPECT_FALSE(analysis.Feed(0, sine.data(), 255));
    EXPECT_TRUE(analysis.Feed(0, sine.data(), 1));
    EXPECT_FALSE(analysis.Feed(0, sine.data(), 63));
    EXPECT_TRUE(analysis.Feed(0, sine.data(), 1));
}

// Following the rate doubles the window at 96 kHz and makes it four times as long at 192 kHz,
// while 22,050 Hz does not shrink it below the size set. The minimum of 0 is raised to 1 Hz, and
// the maximum of 30,000 is lowered to just under half the rate, 22,050.
TEST(SpectrumAnalysis, WindowFollowsTheRateAndFrequenciesAreBounded)
{
    SpectrumSettings settings;
    settings.windowFollowsRate = true;
    settings.minFrequency = 0.0f;
    settings.maxFrequency = 30000.0f;
    for (const auto& [rate, size] : {std::pair{44100.0f, 16384u}, std::pair{48000.0f, 16384u},
                                     std::pair{96000.0f, 32768u}, std::pair{192000.0f, 65536u},
                                     std::pair{22050.0f, 16384u}})
    {
        settings.windowSize = 16384;
        auto analysis = Analyser(200, settings, rate);
        EXPECT_EQ(analysis.FftSize(), size) << rate;
    }
    settings.windowFollowsRate = false;
    auto analysis = Analyser(200, settings, 44100.0f);
    EXPECT_EQ(analysis.MinFrequency(), 1.0f);
    EXPECT_EQ(analysis.MaxFrequency(), 22047.0f);
    EXPECT_THROW(analysis.SetSettings(SpectrumSettings{1000}), std::invalid_argument);
}

TEST(SpectrumAnalysis, ColumnsCoverTheAxisAndOneColumnIsEnough)
{
    SpectrumSettings settings;
    settings.windowSize = 2048;
    settings.minFrequency = 20.0f;
    settings.maxFrequency = 20000.0f;
    for (const bool log : {true, false})
    {
        settings.logAxis = log;
        auto analysis = Analyser(100, settings, 48000.0f);
        const auto& centres = analysis.ColumnCentres();
        const auto& edges = analysis.ColumnEdges();
        // 100 columns share their inner borders, so there is one edge more than columns, and
        // column j lies between edges j and j + 1.
        ASSERT_EQ(edges.size(), 101u);
        EXPECT_NEAR(centres.front(), 20.0f, 1e-3f);
        EXPECT_NEAR(centres.back(), 20000.0f, 1.0f);
        for (std::size_t j = 0; j < centres.size(); ++j)
        {
            // The outermost centres sit on the frequency limits themselves, so an edge may
            // coincide with a centre; the small margin absorbs float rounding there.
            EXPECT_LE(edges[j], centres[j] + 1e-2f) << j;
            EXPECT_GE(edges[j + 1], centres[j] - 1e-2f) << j;
        }
        // A lone column has no neighbour to take a spacing from, so this checks on both axes that
        // its level is still a finite number.
        auto single = Analyser(1, settings, 48000.0f);
        const auto sine = Sine(1000.0f, 0.5f, 48000.0f, 4096);
        single.Feed(0, sine.data(), sine.size());
        EXPECT_EQ(single.LevelDb(0).size(), 1u);
        EXPECT_TRUE(std::isfinite(single.LevelDb(0)[0]));
    }
}

}  // namespace
