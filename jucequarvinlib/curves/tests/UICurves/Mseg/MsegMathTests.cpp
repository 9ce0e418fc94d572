// The multi-segment arithmetic without a window: segment shapes in both
// forms, handle bending, snapping and the grid tables.
#include "UICurves/Mseg/MsegMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// The file's own names: its unity batch holds other test files.
namespace MsegMathTestsLocal
{

namespace
{
using namespace Quarvin::JuceQuarvinLib;

struct ShapeCase
{
    const char* name;
    float x, x0, y0, x1, y1, bend;
    float expected;
};

class SegmentShape : public ::testing::TestWithParam<ShapeCase>
{
};

TEST_P(SegmentShape, LevelOnTheSegment)
{
    const auto& c = GetParam();
    EXPECT_NEAR(MsegMath::SegmentLevel(c.x, c.x0, c.y0, c.x1, c.y1, c.bend), c.expected, 1e-4f);
}

// Expected values from y0 + (y1 - y0) (e^(b t) - 1) / (e^b - 1), worked by hand.
INSTANTIATE_TEST_SUITE_P(
    Mseg, SegmentShape,
    ::testing::Values(ShapeCase{"Straight", 50, 0, 0, 100, 1, 0, 0.5f},
                      ShapeCase{"StraightFalling", 25, 0, 200, 100, 0, 0, 150.0f},
                      ShapeCase{"EqualEndsGiveTheMiddle", 10, 10, 0, 10, 1, 4, 0.5f},
                      // Negative bends change early: (e^-2.5 - 1) / (e^-5 - 1).
                      ShapeCase{"NegativeChangesEarly", 50, 0, 0, 100, 1, -5, 0.924142f},
                      // Positive bends stay near the start: the mirrored form gives the plain formula.
                      ShapeCase{"PositiveStaysLate", 50, 0, 0, 100, 1, 5, 0.0758582f},
                      ShapeCase{"PositiveQuarter", 25, 0, 0, 100, 1, 3, 0.0585260f},
                      ShapeCase{"PositiveFalling", 50, 0, 1, 100, 0, 5, 0.924142f},
                      ShapeCase{"StepUpKeepsStart", 99, 0, 0, 100, 1, 1000, 0.0f},
                      ShapeCase{"StepDownIsAtEnd", 1, 0, 0, 100, 1, -1000, 1.0f},
                      // A bend whose plain exponential overflows a float stays finite.
                      ShapeCase{"HugeBendStaysFinite", 50, 0, 0, 100, 1, 200, 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MsegMath, BendAndCurveAreInverse)
{
    EXPECT_FLOAT_EQ(MsegMath::BendFromCurve(0.5f, 10.0f), 0.0f);
    EXPECT_FLOAT_EQ(MsegMath::BendFromCurve(1.0f, 10.0f), 10.0f);
    EXPECT_FLOAT_EQ(MsegMath::BendFromCurve(0.0f, 10.0f), -10.0f);
    EXPECT_FLOAT_EQ(MsegMath::CurveFromBend(-2.5f, 10.0f), 0.375f);
    // Without a tension range every bend stores 0.
    EXPECT_FLOAT_EQ(MsegMath::CurveFromBend(3.0f, 0.0f), 0.0f);
}

TEST(MsegMath, HandleDragMovesOnTheLogarithmOfTheBendAndStopsAtTheTension)
{
    const float up = MsegMath::DraggedBend(0.0f, 0.5f, 10.0f);
    EXPECT_NEAR(up, std::expm1(-0.5f), 1e-6f);
    EXPECT_NEAR(MsegMath::DraggedBend(0.0f, -0.5f, 10.0f), std::expm1(0.5f), 1e-6f);
    // A negative bend moves on its mirrored logarithm.
    EXPECT_NEAR(MsegMath::DraggedBend(up, 0.5f, 10.0f), -std::expm1(std::log1p(-up) + 0.5f), 1e-5f);
    EXPECT_FLOAT_EQ(MsegMath::DraggedBend(9.0f, -5.0f, 10.0f), 10.0f);
    EXPECT_FLOAT_EQ(MsegMath::DraggedBend(-9.0f, 5.0f, 10.0f), -10.0f);
}

struct SnapCase
{
    float pixel;
    float expected;
};

class Snapping : public ::testing::TestWithParam<SnapCase>
{
};

// 32 cells over 320 pixels, magnetism 0.2 of a cell.
TEST_P(Snapping, LandsOnALineOnlyWithinTheMagnetism)
{
    EXPECT_NEAR(MsegMath::SnapCell(GetParam().pixel, 32, 320.0f, 0.2f), GetParam().expected, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Mseg, Snapping,
                         ::testing::Values(SnapCase{101.0f, 10.0f}, SnapCase{98.5f, 10.0f}, SnapCase{103.0f, 10.3f},
                                           SnapCase{97.0f, 9.7f}, SnapCase{0.0f, 0.0f}, SnapCase{319.0f, 32.0f}));

TEST(MsegMath, GridSizeSlotPicksOneOfThreeColumnCounts)
{
    EXPECT_EQ(MsegMath::GridColumnsFromSlot(0.0), 128);
    EXPECT_EQ(MsegMath::GridColumnsFromSlot(0.34), 64);
    EXPECT_EQ(MsegMath::GridColumnsFromSlot(0.9), 32);
    EXPECT_EQ(MsegMath::GridColumnsFromSlot(1.0), 32);
    EXPECT_EQ(MsegMath::GridColumnsFromSlot(-4.0), 128);
    EXPECT_EQ(MsegMath::GridColumnsFromSlot(std::numeric_limits<double>::quiet_NaN()), 128);
    EXPECT_EQ(MsegMath::GridColumnsFromSlot(std::numeric_limits<double>::infinity()), 32);
}

TEST(MsegMath, EveryFourthGridLineIsStrongerButNotTheLast)
{
    EXPECT_EQ(MsegMath::GridLineAlpha(20, 1, 8), 20);
    EXPECT_EQ(MsegMath::GridLineAlpha(20, 4, 8), 56);
    EXPECT_EQ(MsegMath::GridLineAlpha(20, 8, 8), 20);
    EXPECT_EQ(MsegMath::GridLineAlpha(200, 4, 8), 255);
}

TEST(MsegMath, IndexValuesAndDisplayLevel)
{
    EXPECT_FLOAT_EQ(MsegMath::IndexToValue(3, 4), 1.0f);
    EXPECT_FLOAT_EQ(MsegMath::IndexToValue(1, 5), 0.25f);
    EXPECT_FLOAT_EQ(MsegMath::IndexToValue(2, 1), 0.0f);
    EXPECT_FLOAT_EQ(MsegMath::DisplayLevel(0.0f, 200.0f, 0.5f), 50.0f);
    EXPECT_FLOAT_EQ(MsegMath::DisplayLevel(150.0f, 200.0f, -1.0f), 50.0f);
    EXPECT_FLOAT_EQ(MsegMath::Unit(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_FLOAT_EQ(MsegMath::Unit(3.0f), 1.0f);
}

}  // namespace

namespace
{
using Quarvin::JuceQuarvinLib::MsegMath::CurvePoint;
using Quarvin::JuceQuarvinLib::MsegMath::CutPolyline;

struct CutCase
{
    const char* name;
    std::vector<CurvePoint> points;
    float left;
    float right;
    std::vector<CurvePoint> kept;
};

class CutCurve : public ::testing::TestWithParam<CutCase>
{
};

TEST_P(CutCurve, KeepsTheBandWithItsCrossings)
{
    const CutCase& c = GetParam();
    EXPECT_EQ(CutPolyline(c.points, c.left, c.right), c.kept);
}

// A drawn curve: from its base (y 100) up at x -5, across, and back down
// beyond its right end (x 105).
const std::vector<CurvePoint> kCurve{{-5, 100}, {-5, 20}, {0, 20}, {50, 80}, {100, 40}, {105, 40}, {105, 100}};

INSTANTIATE_TEST_SUITE_P(
    MsegMath, CutCurve,
    ::testing::Values(
        CutCase{"Whole", kCurve, -10, 110, kCurve},
        CutCase{"Middle", kCurve, 25, 75, {{25, 50}, {50, 80}, {75, 60}}},
        CutCase{"OnAPoint", kCurve, 50, 60, {{50, 80}, {60, 72}}},
        CutCase{"RightEnd", kCurve, 90, 200, {{90, 48}, {100, 40}, {105, 40}, {105, 100}}},
        CutCase{"BeyondTheCurve", kCurve, 200, 300, {}},
        CutCase{"EmptyBand", kCurve, 50, 50, {}},
        CutCase{"BackwardsSegment", {{10, 0}, {0, 10}}, 2, 8, {{8, 2}, {2, 8}}}),
    [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });
}  // namespace

} // namespace MsegMathTestsLocal
