/*
 * Checks the response curves of the equaliser and the low-pass and high-pass filters, and the
 * helpers that place a spectrum on screen. The response tests fill a band struct, pass a list of
 * frequencies and read back one dB value per frequency, in the same order. Expected values come
 * from closed formulas or from comparing two curves. The axis tests call functions that keep no
 * state between calls.
 */
#include "UIEffects/Model/EqCurves.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Quarvin::JuceQuarvinLib::Effects;

namespace
{
// Spaces n frequencies evenly by ratio from 20 Hz to 20 kHz: the middle one of three is 20 x
// sqrt(1000), about 632 Hz. n must be at least 2, since n - 1 is the divisor.
std::vector<float> LogColumns(int n)
{
    std::vector<float> f(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        f[static_cast<std::size_t>(i)] = 20.0f * std::pow(1000.0f, static_cast<float>(i) / static_cast<float>(n - 1));
    return f;
}

// Returns the value at the frequency nearest to f by ratio, not by difference. Both vectors must
// match in length and not be empty, and f must be positive for the logarithm. On a tie the earlier
// entry wins.
float At(const std::vector<float>& values, const std::vector<float>& freqs, float f)
{
    std::size_t best = 0;
    for (std::size_t i = 0; i < freqs.size(); ++i)
        if (std::fabs(std::log(freqs[i] / f)) < std::fabs(std::log(freqs[best] / f)))
            best = i;
    return values[best];
}

TEST(EqResponse, AllGainsAtZeroAreFlatWhateverTheShape)
{
    EqBands bands;
    bands.lowCurve = 1.0f;
    bands.highCurve = 0.3f;
    bands.bellQ = 12.0f;
    std::vector<float> out;
    ComputeEqResponse(bands, LogColumns(200), out);
    ASSERT_EQ(out.size(), 200u);
    for (float v : out)
        EXPECT_NEAR(v, 0.0f, 1e-4f);
}

TEST(EqResponse, BellPeaksAtItsGainExactlyAtItsFrequency)
{
    EqBands bands;
    bands.bellFreq = 1000.0f;
    bands.bellGain = 9.0f;
    bands.bellQ = 2.0f;
    std::vector<float> out;
    // The frequencies need not be sorted; out[0] belongs to the first one given.
    ComputeEqResponse(bands, {1000.0f, 500.0f, 2000.0f}, out);
    EXPECT_NEAR(out[0], 9.0f, 1e-3f);
    EXPECT_LT(out[1], 9.0f);
    EXPECT_LT(out[2], 9.0f);
}

TEST(EqResponse, LowShelfCurveSteepensAndDipsAtItsFrequency)
{
    const auto freqs = LogColumns(400);
    EqBands gentle;
    gentle.lowFreq = 200.0f;
    gentle.lowGain = 12.0f;
    EqBands steep = gentle;
    steep.lowCurve = 1.0f;
    std::vector<float> a, b;
    ComputeEqResponse(gentle, freqs, a);
    ComputeEqResponse(steep, freqs, b);
    // The first column is 20 Hz, a decade below the shelf frequency, where both shapes are already
    // close to the full 12 dB.
    EXPECT_NEAR(a.front(), 12.0f, 0.3f);
    EXPECT_NEAR(b.front(), 12.0f, 0.3f);
    // The compensation peak takes 0.9 x 12 dB at the shelf frequency.
    std::vector<float> at;
    ComputeEqResponse(steep, {200.0f}, at);
    std::vector<float> atGentle;
    ComputeEqResponse(gentle, {200.0f}, atGentle);
    EXPECT_NEAR(atGentle[0] - at[0], 10.8f, 0.6f);
    // Steeper: further from the plateau one octave above.
    EXPECT_LT(At(b, freqs, 400.0f), At(a, freqs, 400.0f));
}

TEST(EqResponse, FixedMappingsOfQAndResonance)
{
    EXPECT_FLOAT_EQ(BellQFromNormalized(0.0f), 0.1f);
    EXPECT_NEAR(BellQFromNormalized(1.0f), 12.0f, 1e-5f);
    EXPECT_FLOAT_EQ(ResonanceFromNormalized(0.0f), 0.0f);
    EXPECT_NEAR(ResonanceFromNormalized(1.0f), 1.0f, 1e-6f);
    // Outside values are clamped before the mapping.
    EXPECT_FLOAT_EQ(BellQFromNormalized(-3.0f), 0.1f);
    EXPECT_NEAR(ResonanceFromNormalized(NAN), 0.0f, 1e-6f);
}

TEST(FilterResponse, FullResonancePeaksAboutTwentyEightPointEightDb)
{
    FilterBands bands;
    bands.lowPassOn = true;
    bands.lowPassFreq = 1000.0f;
    bands.lowPassRes = ResonanceFromNormalized(1.0f);
    std::vector<float> out;
    ComputeFilterResponse(bands, {1000.0f, 10.0f, 10000.0f}, out);
    // 27.5 times the amplitude is 20 x log10(27.5), about 28.8 dB.
    EXPECT_NEAR(out[0], 20.0f * std::log10(27.5f), 0.1f);
    EXPECT_NEAR(out[1], 0.0f, 0.05f);
    EXPECT_LT(out[2], -30.0f);
}

TEST(FilterResponse, FiltersOffAreFlatAndAHighPassAtZeroHertzIsMinusInfinity)
{
    FilterBands off;
    std::vector<float> out;
    ComputeFilterResponse(off, {0.0f, 100.0f, 20000.0f}, out);
    for (float v : out)
        EXPECT_EQ(v, 0.0f);
    FilterBands both;
    both.lowPassOn = both.highPassOn = true;
    both.lowPassFreq = 5000.0f;
    both.highPassFreq = 100.0f;
    both.highPassOn = true;
    // The same vector is used again: three values from the call before give way to one.
    ComputeFilterResponse(both, {0.0f}, out);
    // A high-pass lets nothing through at 0 Hz, and the logarithm of zero is minus infinity. Code
    // that draws these values has to cope with that.
    EXPECT_TRUE(std::isinf(out[0]) && out[0] < 0.0f);
    FilterBands lowOnly;
    lowOnly.lowPassOn = true;
    ComputeFilterResponse(lowOnly, {0.0f}, out);
    EXPECT_EQ(out[0], 0.0f);
}

TEST(SpectrumAxis, FastLogarithmAndColumns)
{
    for (float v : {1.0f, 2.0f, 10.0f, 1000.0f, 0.3f})
        EXPECT_NEAR(FastLog10(v), std::log10(v), 2e-3f) << v;
    EXPECT_NEAR(FrequencyToColumn(20.0f, 20.0f, 20000.0f, 500, true), 0.0f, 1e-3f);
    EXPECT_NEAR(FrequencyToColumn(20000.0f, 20.0f, 20000.0f, 500, true), 499.0f, 0.1f);
    // On the linear axis 10010 Hz is the midpoint of 20 and 20000, so it falls at half of the last
    // column, 499 / 2 = 249.5.
    EXPECT_NEAR(FrequencyToColumn(10010.0f, 20.0f, 20000.0f, 500, false), 249.5f, 0.01f);
}

TEST(SpectrumAxis, DbLabelsSkipTheTopAndStopAboveTheBottom)
{
    // Labels are multiples of the step strictly between the ends: 18 is the first below 20, and
    // -30 is left out because it is the bottom itself.
    EXPECT_EQ(DbLabelValues(20.0f, -30.0f, 6), (std::vector<int>{18, 12, 6, 0, -6, -12, -18, -24}));
    EXPECT_EQ(DbLabelValues(12.0f, -12.0f, 6), (std::vector<int>{6, 0, -6}));
    // A step of 0 could never move on to the next label, so the list is empty.
    EXPECT_TRUE(DbLabelValues(20.0f, -30.0f, 0).empty());
}

TEST(SpectrumAxis, HandleHitIsStrictAtTwentyScaledPixels)
{
    // Handle at x 100, 30 pixels above the bottom of a 200-pixel widget: row 170.
    EXPECT_TRUE(HandleHit(100.0f, 30.0f, 200.0f, 100.0f, 170.0f, 1.0f));
    // 19 pixels away is a hit, exactly 20 is not. At scale 2 the limit is 40, so 39 still hits.
    EXPECT_TRUE(HandleHit(100.0f, 30.0f, 200.0f, 119.0f, 170.0f, 1.0f));
    EXPECT_FALSE(HandleHit(100.0f, 30.0f, 200.0f, 120.0f, 170.0f, 1.0f));
    EXPECT_TRUE(HandleHit(100.0f, 30.0f, 200.0f, 139.0f, 170.0f, 2.0f));
}
}  // namespace
