/*
 * Checks the parametric equaliser from control values to the drawn curve. A Band holds values from
 * 0 to 1, which the tables turn into hertz, dB and Q for the range set by an Axis. DesignSection
 * makes a filter section from a band, Magnitude combines bands with their sections at a frequency,
 * and ResponseToY places the dB value. SampleCurve gives the points of the whole curve. The
 * sections must be in the same order as the bands.
 */
#include "UIEffects/Model/ParamEqModel.h"

#include <gtest/gtest.h>

using namespace Quarvin::JuceQuarvinLib::Effects::ParamEq;

namespace
{
// A plot of 500 by 200 pixels. Left, right, top and bottom are margins in pixels, so with 1 on the
// right the curve ends at column 499.
Axis WideAxis()
{
    Axis axis;
    axis.lowest = 12;
    axis.highest = 20000;
    axis.left = 0;
    axis.bottom = 0;
    axis.right = 1;
    axis.top = 1;
    axis.width = 500;
    axis.height = 200;
    return axis;
}

struct FreqCase
{
    int lowest;
    float value;
    float hz;
};

class BandFrequencyTable : public ::testing::TestWithParam<FreqCase>
{
};

TEST_P(BandFrequencyTable, ValueToHertz)
{
    Axis axis = WideAxis();
    axis.lowest = GetParam().lowest;
    Band band;
    band.freqValue = GetParam().value;
    EXPECT_NEAR(BandFrequency(band, axis), GetParam().hz, 0.01f);
}

// Values below 0 are held at the low end: -0.5 gives the same 20 Hz as 0.
INSTANTIATE_TEST_SUITE_P(Limits, BandFrequencyTable,
                         ::testing::Values(FreqCase{12, 0.0f, 20.0f}, FreqCase{12, 0.5f, 2018.0f},
                                           FreqCase{12, 1.0f, 20000.0f}, FreqCase{12, -0.5f, 20.0f},
                                           // From the first entry above the lowest frequency's index.
                                           FreqCase{20, 0.0f, 130.105f}));

TEST(ParamEqAxis, TwentyKilohertzAtPixel499OfFiveHundred)
{
    const Axis axis = WideAxis();
    EXPECT_EQ(FrequencyToX(20000.0, axis), 499);
    EXPECT_EQ(CurveEndX(axis), 499);
    Band band;
    for (float v : {0.1f, 0.37f, 0.5f, 0.81f})
    {
        band.freqValue = v;
        // Goes from value to pixel and back, so dragging a handle to where it is drawn leaves the
        // value almost as it was.
        EXPECT_NEAR(XToFreqValue(band, FreqValueToX(band, axis), axis), v, 0.01f) << v;
    }
}

TEST(ParamEqAxis, CustomRangeMapsTheTableEndsAndInverts)
{
    const Axis axis = WideAxis();
    Band band;
    // A custom range replaces the limits of the table: value 0 is now 100 Hz and value 1 is 5000
    // Hz.
    band.customLow = 100.0f;
    band.customHigh = 5000.0f;
    band.freqValue = 0.0f;
    EXPECT_NEAR(BandFrequency(band, axis), 100.0f, 0.01f);
    band.freqValue = 1.0f;
    EXPECT_NEAR(BandFrequency(band, axis), 5000.0f, 0.01f);
    band.freqValue = 0.6f;
    EXPECT_NEAR(XToFreqValue(band, FreqValueToX(band, axis), axis), 0.6f, 0.01f);
}

TEST(ParamEqBands, GainAndQTables)
{
    EXPECT_NEAR(GainDb(0.5f), 0.0f, 1e-5f);
    EXPECT_NEAR(GainDb(1.0f), 20.0f, 1e-5f);
    EXPECT_NEAR(GainDb(0.0f), -20.0f, 1e-5f);
    EXPECT_FLOAT_EQ(TableQ(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(TableQ(1.0f), 20.0f);
    // The Q table is not a straight line: halfway between 1 and 20 would be 10.5, but 0.5 gives 6.
    EXPECT_FLOAT_EQ(TableQ(0.5f), 6.0f);
    EXPECT_NEAR(EffectiveQ(1.0f, WideAxis()), 0.95007f, 1e-4f);
}

TEST(ParamEqBands, BoostedPeakRisesAboveTheZeroLineAtItsFrequency)
{
    const Axis axis = WideAxis();
    std::vector<Band> bands(1);
    bands[0].kind = BandKind::Peak;
    bands[0].freqValue = 0.5f;  // 2018 Hz
    bands[0].gainValue = 0.75f;
    // One section per band, at the same index.
    std::vector<Section> sections{DesignSection(bands[0], axis)};
    const double db = ResponseDb(Magnitude(bands, sections, 2018.0));
    EXPECT_NEAR(db, GainDb(0.75f), 0.2);
    // Rows grow downwards, so a boost has the smaller y.
    EXPECT_LT(ResponseToY(static_cast<float>(db), axis), ResponseToY(0.0f, axis));
    // The section is not designed again. Magnitude looks at the band's switch itself and counts a
    // band that is off as a factor of 1.
    bands[0].on = false;
    EXPECT_DOUBLE_EQ(Magnitude(bands, sections, 2018.0), 1.0);
}

TEST(ParamEqBands, ShelvesReachTheirGainAtTheirEnd)
{
    const Axis axis = WideAxis();
    for (BandKind kind : {BandKind::LowShelf, BandKind::HighShelf})
        for (float value : {0.2f, 0.8f})
        {
            std::vector<Band> bands(1);
            bands[0].kind = kind;
            bands[0].freqValue = 0.5f;
            bands[0].gainValue = value;
            std::vector<Section> sections{DesignSection(bands[0], axis)};
            // Both frequencies lie far from the 2018 Hz corner, on the side where the shelf has
            // levelled out.
            const double f = kind == BandKind::LowShelf ? 15.0 : 21000.0;
            EXPECT_NEAR(ResponseDb(Magnitude(bands, sections, f)), GainDb(value), 0.5)
                << static_cast<int>(kind) << " " << value;
        }
}

TEST(ParamEqCurve, FlatOnlyWhenEveryBandIsNeutral)
{
    const Axis axis = WideAxis();
    // Gains are left at their defaults, which are neutral for the shelves and the band between
    // them.
    std::vector<Band> bands(3);
    bands[0].kind = BandKind::LowShelf;
    bands[2].kind = BandKind::HighShelf;
    Curve flat = SampleCurve(bands, axis);
    ASSERT_FALSE(flat.ys.empty());
    for (float y : flat.ys)
        EXPECT_FLOAT_EQ(y, ResponseToY(0.0f, axis));
    // The last sample stops more than half a pixel before the end column, so the final stretch is
    // not part of xs.
    EXPECT_LT(flat.xs.back(), CurveEndX(axis) - 0.5f);
    bands[2].gainValue = 0.9f;
    Curve boosted = SampleCurve(bands, axis);
    // The high shelf lifts the right end, so the last point moves up to a smaller y.
    EXPECT_LT(boosted.ys.back(), flat.ys.back());
}

TEST(ParamEqCurve, YIsClampedIntoThePlot)
{
    const Axis axis = WideAxis();
    EXPECT_FLOAT_EQ(ResponseToY(100.0f, axis), static_cast<float>(axis.top));
    EXPECT_FLOAT_EQ(ResponseToY(-100.0f, axis), static_cast<float>(axis.top + axis.PlotHeight()));
}

struct FormatCase
{
    double value;
    const char* text;
};

class GridLabel : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(GridLabel, Formats) { EXPECT_EQ(FormatValue(GetParam().value), GetParam().text); }

// Decimals are cut, not rounded: 142.26 becomes "142.2". From 1000 on the value is given in
// thousands, so 1204.197 is "1.2K", and a zero decimal is dropped, as in "20K".
INSTANTIATE_TEST_SUITE_P(Values, GridLabel,
                         ::testing::Values(FormatCase{12.0, "12"}, FormatCase{142.26, "142.2"},
                                           FormatCase{1204.197, "1.2K"}, FormatCase{20000.0, "20K"},
                                           FormatCase{-7.5, "-7.5"}, FormatCase{0.0, "0"},
                                           FormatCase{1000.0, "1K"}));
}  // namespace
