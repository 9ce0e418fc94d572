// The parametric EQ's response paths: a flat line for neutral bands, and a
// fill between the curve and the middle line that follows a boosted bell.
#include "UIEffects/Eq/ParamEqPaths.h"

#include <gtest/gtest.h>

namespace
{
using namespace Quarvin::JuceQuarvinLib::Effects::ParamEq;

Axis Wide()
{
    Axis axis;
    axis.lowest = 12;
    axis.highest = 20000;
    axis.right = 1;
    axis.top = 1;
    axis.width = 500;
    axis.height = 200;
    return axis;
}

std::vector<Band> Bands(float bellGain)
{
    std::vector<Band> bands(3);
    bands[0].kind = BandKind::LowShelf;
    bands[1].kind = BandKind::Peak;
    bands[1].gainValue = bellGain;
    bands[1].qValue = 0.4f;
    bands[2].kind = BandKind::HighShelf;
    return bands;
}

TEST(ParamEqPaths, NeutralBandsDrawAFlatLineAtZeroDecibels)
{
    Paths paths;
    RebuildCurve(Bands(0.5f), Wide(), paths);
    const auto bounds = paths.curve.getBounds();
    EXPECT_NEAR(bounds.getHeight(), 0.0f, 1e-3f);
    EXPECT_NEAR(bounds.getY(), ResponseToY(0.0f, Wide()), 1e-3f);
    EXPECT_FLOAT_EQ(bounds.getX(), 0.0f);
    EXPECT_FLOAT_EQ(bounds.getRight(), 498.0f) << "the last sample before xEnd = 499";
    // The fill spans the whole width, from the left edge to the right one.
    EXPECT_FLOAT_EQ(paths.fill.getBounds().getX(), 0.0f);
    EXPECT_FLOAT_EQ(paths.fill.getBounds().getRight(), 500.0f);
}

TEST(ParamEqPaths, ABoostedBellRisesAndIsFilledDownToTheMiddle)
{
    const Axis axis = Wide();
    Paths paths;
    RebuildCurve(Bands(1.0f), axis, paths);
    const float middle = float(axis.PlotHeight()) / 2.0f;
    const float peakX = float(FreqValueToX(Bands(1.0f)[1], axis));
    const float peakY = paths.curve.getBounds().getY();
    EXPECT_LT(peakY, middle - 60.0f) << "about +20 dB over a +-20 dB axis";
    EXPECT_TRUE(paths.fill.contains(peakX, middle - 5.0f));
    EXPECT_TRUE(paths.fill.contains(peakX, peakY + 3.0f));
    EXPECT_FALSE(paths.fill.contains(peakX, peakY - 3.0f)) << "nothing above the curve";
    EXPECT_FALSE(paths.fill.contains(20.0f, middle - 20.0f)) << "flat far from the bell";
}

}  // namespace
