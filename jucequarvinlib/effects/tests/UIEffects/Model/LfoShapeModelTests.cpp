/*
 * Checks the LFO picture: how two neighbouring waveforms are blended, and the values that result.
 * BuildTables makes the waveform tables for a given number of columns, and ComputeShape reads them
 * with a list of waveforms and a ShapeInput of position, symmetry and smoothing. The result has
 * one value per column plus the weight of sample-and-hold. Tables are built once per test and used
 * for several inputs.
 */
#include "UIEffects/Model/LfoShapeModel.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Quarvin::JuceQuarvinLib::Effects::Lfo;

namespace
{
// The order matters: the shape position counts along this list, so 2 is Square and 3 is
// SampleAndHold.
const std::vector<Waveform> kDefaultList{Waveform::Sine, Waveform::Triangle, Waveform::Square,
                                         Waveform::SampleAndHold};

struct OffsetCase
{
    Waveform current;
    Waveform next;
    float f;
    float a;
};

class MorphOffsetTable : public ::testing::TestWithParam<OffsetCase>
{
};

TEST_P(MorphOffsetTable, KeepsTheMorphAligned)
{
    const OffsetCase& c = GetParam();
    EXPECT_NEAR(MorphOffset(c.current, c.next, c.f), c.a, 1e-4f);
}

// For Triangle to Square below 0.5 the expected values follow (1 - 2f) / (2 - 2f): f = 0.25 gives
// 0.5 / 1.5, a third. The pair at 0.4999 and 0.5 pins the jump from almost 0 back to 1/2.
INSTANTIATE_TEST_SUITE_P(
    Pairs, MorphOffsetTable,
    ::testing::Values(OffsetCase{Waveform::Sine, Waveform::Triangle, 0.3f, 0.5f},
                      OffsetCase{Waveform::Square, Waveform::Saw, 0.3f, 0.5f},
                      // Triangle to Square: 1/2 at 0, towards 0 just below 0.5, 1/2 again from 0.5.
                      OffsetCase{Waveform::Triangle, Waveform::Square, 0.0f, 0.5f},
                      OffsetCase{Waveform::Triangle, Waveform::Square, 0.25f, 0.5f / 1.5f},
                      OffsetCase{Waveform::Triangle, Waveform::Square, 0.4999f, 0.0002f / 1.0002f},
                      OffsetCase{Waveform::Triangle, Waveform::Square, 0.5f, 0.5f},
                      // Current above next: the fraction itself, then 0 once past the middle.
                      OffsetCase{Waveform::Square, Waveform::Sine, 0.3f, 0.3f},
                      OffsetCase{Waveform::Square, Waveform::Sine, 0.7f, 0.0f}));

TEST(LfoShape, ShapeZeroIsASineFromTheMiddleGoingUp)
{
    const Tables tables = BuildTables(200);
    ShapeInput input;
    const ShapeResult r = ComputeShape(tables, kDefaultList, input);
    ASSERT_EQ(r.values.size(), 200u);
    EXPECT_NEAR(r.values[0], 0.0f, 0.02f);
    EXPECT_GT(r.values[10], r.values[0]);
    // Column 50 of 200 is a quarter of the period, where a sine peaks.
    EXPECT_NEAR(r.values[50], 1.0f, 0.01f);
    EXPECT_FLOAT_EQ(r.sampleAndHoldWeight, 0.0f);
}

TEST(LfoShape, LastShapeIsTheSquareOfSampleAndHold)
{
    const Tables tables = BuildTables(100);
    ShapeInput input;
    input.shapePosition = 3.0f;
    const ShapeResult r = ComputeShape(tables, kDefaultList, input);
    EXPECT_FLOAT_EQ(r.sampleAndHoldWeight, 1.0f);
    // No value may go beyond 1 in size by more than 1e-4.
    for (float v : r.values)
        EXPECT_TRUE(std::fabs(std::fabs(v) - 1.0f) < 1e-4f || std::fabs(v) < 1.0f);
    // 2.25 is a quarter of the way from Square to SampleAndHold, so the weight is 0.25.
    input.shapePosition = 2.25f;
    EXPECT_FLOAT_EQ(ComputeShape(tables, kDefaultList, input).sampleAndHoldWeight, 0.25f);
}

TEST(LfoShape, SymmetryBendsAndOneWaveformListsIgnoreShape)
{
    const Tables tables = BuildTables(100);
    ShapeInput input;
    input.symmetry = 0.1f;
    const std::vector<Waveform> saw{Waveform::Ramp};
    const ShapeResult bent = ComputeShape(tables, saw, input);
    input.shapePosition = 7.0f;  // beyond the list: still the one waveform
    EXPECT_EQ(ComputeShape(tables, saw, input).values, bent.values);
    // Symmetry 0 and 1 stay finite.
    for (float s : {0.0f, 1.0f})
    {
        input.symmetry = s;
        for (float v : ComputeShape(tables, kDefaultList, input).values)
            EXPECT_TRUE(std::isfinite(v));
    }
    // With an empty list there is no waveform to read, and the values are all zero.
    const ShapeResult empty = ComputeShape(tables, {}, input);
    EXPECT_TRUE(std::all_of(empty.values.begin(), empty.values.end(), [](float v) { return v == 0.0f; }));
}

TEST(LfoShape, SmoothingRoundsTheSquare)
{
    const Tables tables = BuildTables(100);
    ShapeInput input;
    input.shapePosition = 2.0f;
    const ShapeResult sharp = ComputeShape(tables, kDefaultList, input);
    input.smoothTime = 0.2f;
    const ShapeResult smooth = ComputeShape(tables, kDefaultList, input);
    // The smoothing starts from zero, not from the first value. With a time constant of 0.1 x 100
    // = 10 columns the first step covers 1 - exp(-0.1), about 9.5 percent of the way.
    EXPECT_FLOAT_EQ(smooth.values[0], sharp.values[0] * (1.0f - std::exp(-1.0f / (0.1f * 100.0f))));
    EXPECT_LT(std::fabs(smooth.values[1]), std::fabs(sharp.values[1]));
}

TEST(LfoShape, WaveformNamesAreExact)
{
    // The result is a number, with -1 for no match. Case counts, so "sine" is not found.
    EXPECT_EQ(WaveformFromName("SampleAndHold"), 3);
    EXPECT_EQ(WaveformFromName("Ramp"), 5);
    EXPECT_EQ(WaveformFromName("sine"), -1);
}
}  // namespace
