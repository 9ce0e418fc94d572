// The envelope drawing maths: curved segments, time lengths and the phase marker.
#include "UICurves/Adsr/AdsrMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace Quarvin::JuceQuarvinLib;
using Quarvin::MappingTools::PotardMappingVariant;

// Checks the envelope drawing maths as plain functions, without opening a view. Each SegmentCase
// row is drawn into a path, which is then walked to count its lines and look at its middle point.
// TimeCase rows go through a mapping built by Range and are measured against a segment of 100
// pixels. The remaining tests cover the end of a curved run, empty ranges, the way back from a
// dragged fraction to a length, and the phase marker, which must lie on the same curve as the
// drawn segment.
struct SegmentCase
{
    const char* name;
    juce::Point<float> from;
    juce::Point<float> to;
    float k;
    int lines;          // line segments added
    float midY;         // y after half the run (NaN: not checked)
};

class CurvedSegment : public ::testing::TestWithParam<SegmentCase>
{
};

TEST_P(CurvedSegment, AddsOneLinePerPixelAndStartsFlatForPositiveCurves)
{
    const auto& c = GetParam();
    juce::Path path;
    path.startNewSubPath(c.from);
    AdsrMath::AddCurvedSegment(path, c.to, c.k);
    juce::Path::Iterator it(path);
    int lines = 0;
    juce::Point<float> last = c.from;
    std::vector<juce::Point<float>> points;
    // The iterator also reports the opening startNewSubPath, so filtering on lineTo keeps that
    // point out of the count and out of points.
    while (it.next())
        if (it.elementType == juce::Path::Iterator::lineTo)
        {
            ++lines;
            last = {it.x1, it.y1};
            points.push_back(last);
        }
    EXPECT_EQ(lines, c.lines);
    // Rows that give one line or none have no inner point to compare, so they carry NaN and skip
    // this block.
    if (!std::isnan(c.midY))
    {
        // With fewer than two points the unsigned index below would wrap round. For 100 points it
        // is 49, the end of the fiftieth line, which lies at x = 50.
        ASSERT_GE(points.size(), 2u);
        EXPECT_NEAR(points[points.size() / 2 - 1].y, c.midY, 0.01f);
    }
}

// Rise -100 over 100 pixels: a straight line is halfway at 50; k = 3 is still
// near its start at half the run, (e^1.5 - 1) / (e^3 - 1) = 0.1824 of the rise.
INSTANTIATE_TEST_SUITE_P(
    Shapes, CurvedSegment,
    ::testing::Values(SegmentCase{"straight", {0, 100}, {100, 0}, 0.0f, 1, NAN},
                      SegmentCase{"curved", {0, 100}, {100, 0}, 3.0f, 100, 100.0f - 18.24f},
                      SegmentCase{"concave", {0, 100}, {100, 0}, -3.0f, 100, 100.0f - 81.76f},
                      SegmentCase{"backwards", {50, 0}, {20, 40}, 3.0f, 1, NAN},
                      SegmentCase{"under one pixel", {10, 0}, {10.6f, 40}, 3.0f, 0, NAN}),
    [](const auto& info) {
        // GoogleTest does not accept spaces in parameter names, so "under one pixel" becomes
        // "under_one_pixel".
        std::string name = info.param.name;
        for (auto& ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });

TEST(CurvedSegment, CurvedRunEndsOnTheTarget)
{
    // At the full run the whole rise must be reached for both signs of k, or the drawn curve would
    // miss the next point.
    EXPECT_NEAR(AdsrMath::CurvedRise(-100.0f, 5.0f, 80.0f, 80.0f), -100.0f, 1e-3f);
    EXPECT_NEAR(AdsrMath::CurvedRise(-100.0f, -5.0f, 80.0f, 80.0f), -100.0f, 1e-3f);
    // With k = 0 the exponential ratio would be 0 / 0, so the straight line has to be its own
    // case: 20 / 80 of -100 is -25.
    EXPECT_FLOAT_EQ(AdsrMath::CurvedRise(-100.0f, 0.0f, 20.0f, 80.0f), -25.0f);
}

PotardMappingVariant Range(float min, float max, bool reversed = false)
{
    PotardMappingVariant mapping;
    if (reversed)
        mapping.Emplace(Quarvin::MappingTools::ReversePotardMapping());
    mapping.mMin = min;
    mapping.mMax = max;
    return mapping;
}

struct TimeCase
{
    const char* name;
    float v;
    bool rates;
    bool linear;
    bool reversed;
    float pixels;  // width 300, 3 segments: a full segment is 100
};

class TimeLength : public ::testing::TestWithParam<TimeCase>
{
};

TEST_P(TimeLength, MapsTheValueOntoOneSegmentWidth)
{
    const auto& c = GetParam();
    // Rates run the other way, as a higher rate is a shorter time: 0.25 leaves 0.75 of a segment,
    // 75 pixels. Out of range input is held at the ends, so 7 gives 100, and NaN gives 0.
    EXPECT_NEAR(AdsrMath::TimeToPixels(Range(0.0f, 10.0f, c.reversed), c.v, {c.rates, c.linear}, 300.0f, 3), c.pixels,
                1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, TimeLength,
    ::testing::Values(TimeCase{"top", 1.0f, false, true, false, 100.0f},
                      TimeCase{"half", 0.5f, false, true, false, 50.0f},
                      TimeCase{"normalised", 0.25f, false, false, false, 25.0f},
                      TimeCase{"rate_top_linear", 1.0f, true, true, false, 0.0f},
                      TimeCase{"rate_top", 1.0f, true, false, false, 0.0f},
                      TimeCase{"rate_low", 0.25f, true, false, false, 75.0f},
                      TimeCase{"reversed_top", 1.0f, false, true, true, 100.0f},
                      TimeCase{"reversed_quarter", 0.25f, false, true, true, 25.0f},
                      TimeCase{"out_of_range", 7.0f, false, true, false, 100.0f},
                      TimeCase{"nan", NAN, false, true, false, 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TimeLength, EmptyRangeGivesNoLengthAndDragsToZero)
{
    // The linear flag is off, so the normalised 0.5 is used as it is and the zero-width range does
    // not matter: half of 100 pixels.
    EXPECT_EQ(AdsrMath::TimeToPixels(Range(2.0f, 2.0f), 0.5f, {false, false}, 300.0f, 3), 50.0f);
    // A range without width cannot be divided by, so the fraction 0.7 must come back as 0 and not
    // as NaN or infinity.
    EXPECT_EQ(AdsrMath::FractionToNormalised(Range(0.0f, 0.0f), 0.7f), 0.0f);
}

TEST(TimeLength, DraggedFractionComesBackAsTheSameLength)
{
    for (const float f : {0.0f, 0.2f, 0.5f, 1.0f})
    {
        const auto mapping = Range(0.0f, 10.0f);
        const float v = AdsrMath::FractionToNormalised(mapping, f);
        // The fraction is turned into a value and measured again, so 0.2 has to give 20 pixels.
        // Both directions must use the same mapping for this to hold.
        EXPECT_NEAR(AdsrMath::TimeToPixels(mapping, v, {false, true}, 300.0f, 3), 100.0f * f, 1e-3f) << f;
    }
    const auto reversed = Range(0.0f, 10.0f, true);
    const float v = AdsrMath::FractionToNormalised(reversed, 0.25f);
    EXPECT_NEAR(AdsrMath::TimeToPixels(reversed, v, {false, true}, 300.0f, 3), 25.0f, 1e-3f);
}

TEST(PhaseMarker, FollowsTheSegmentAndItsCurvature)
{
    const juce::Point<float> a(0, 100);
    const juce::Point<float> b(100, 0);
    EXPECT_EQ(AdsrMath::PhaseMarker(a, b, 0.5f, 0.0f, 0.0f), juce::Point<float>(50, 50));
    // The sustain line is crossed before the release starts.
    EXPECT_EQ(AdsrMath::PhaseMarker(a, b, 0.0f, 0.0f, 40.0f), juce::Point<float>(40, 100));
    // The first 40 pixels are level, so the phase runs over the remaining 60: 40 + 0.5 * 60 = 70.
    EXPECT_EQ(AdsrMath::PhaseMarker(a, b, 0.5f, 0.0f, 40.0f).x, 70.0f);
    const auto curved = AdsrMath::PhaseMarker(a, b, 0.5f, 3.0f, 0.0f);
    // This is the height of the "curved" segment above at half its run, so the marker sits on the
    // drawn line.
    EXPECT_NEAR(curved.y, 100.0f - 18.24f, 0.01f);
}

}  // namespace
