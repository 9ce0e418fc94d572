// The curve views' arithmetic: step quantisation, the tracking trail and its
// gradient, the drawing tools' shapes and the undo history.
#include "UICurves/CurveViews/CurveMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace
{
namespace CM = Quarvin::JuceQuarvinLib::CurveMath;

// Checks the curve arithmetic on plain vectors and small state structs, without a view.
// Quantisation maps an index to the start of its flat run, and tracking turns a position value
// into a direction, an index and a list of ages from which the gradient stops are made. The
// drawing tools write into a work buffer between two indices. The random tool's state and the
// history's position carry over from call to call, so the order of calls matters in those tests.
TEST(CurveQuantisation, StepsAreFractionsOf48Indices)
{
    // 16 steps over 49 values: flat runs three wide, the last value alone.
    std::set<int> drawn;
    // 48 / 16 = 3, so indices 0 to 2 fall to 0 and 3 to 5 fall to 3. Index 48 starts a run of its
    // own, which makes 17 values from 16 steps.
    for (int i = 0; i < 49; ++i)
    {
        const int q = CM::QuantizedIndex(i, CM::QuantizeSteps(1), 49);
        EXPECT_EQ(q, i / 3 * 3) << i;
        drawn.insert(q);
    }
    EXPECT_EQ(drawn.size(), 17u);
    // Off, and indexes outside the table: every value its own.
    for (const int index : {0, 8, -1, 1000})
    {
        // A step count of 0 means no quantisation, and QuantizedIndex must then return the index
        // unchanged instead of dividing by it.
        EXPECT_EQ(CM::QuantizeSteps(index), 0) << index;
        EXPECT_EQ(CM::QuantizedIndex(7, CM::QuantizeSteps(index), 49), 7) << index;
    }
    // 3 steps over a shorter curve stay inside it.
    EXPECT_EQ(CM::QuantizedIndex(31, CM::QuantizeSteps(6), 32), 16);
    // The run width comes from 48 and not from the curve's length: 48 / 3 = 16, so 15 falls to 0
    // and 31 to 16.
    EXPECT_EQ(CM::QuantizedIndex(15, CM::QuantizeSteps(6), 32), 0);
}

struct TrackingCase
{
    const char* label;
    int from;
    // Holds direction and position together: plus or minus 100, with a position from -1 to 1
    // added. With a half range of 5, 100.2 is forward at 0.2 * 5 + 5 = 6, and -99.2 is backward at
    // 0.8 * 5 + 5 = 9.
    float value;
    int direction;
    int to;
    std::vector<int> lit;  // indices whose trail restarts; all others aged by one
};

class Tracking : public ::testing::TestWithParam<TrackingCase>
{
};

TEST_P(Tracking, LightsTheIndicesPassed)
{
    const TrackingCase& c = GetParam();
    CM::TrackingState state;
    // Starting all ages at 50 tells the two outcomes apart: a passed index drops to 0, another one
    // goes to 51.
    state.ages.assign(11, 50);
    state.index = c.from;
    CM::UpdateTracking(state, c.value, 5.0f);
    EXPECT_EQ(state.direction, c.direction);
    // Moving forward from 8 to 2 wraps past the end and lights 8, 9, 10, 0 and 1. Zero and NaN
    // have no direction, so they light the whole curve and put the index in the middle.
    EXPECT_EQ(state.index, c.to);
    for (int i = 0; i < 11; ++i)
    {
        const bool lit = std::find(c.lit.begin(), c.lit.end(), i) != c.lit.end();
        EXPECT_EQ(state.ages[static_cast<std::size_t>(i)], lit ? 0 : 51) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Positions, Tracking,
    ::testing::Values(TrackingCase{"Forward", 2, 100.2f, 1, 6, {2, 3, 4, 5, 6}},
                      TrackingCase{"Backward", 8, -100.6f, -1, 2, {2, 3, 4, 5, 6, 7, 8}},
                      TrackingCase{"ForwardWrapped", 8, 99.4f, 1, 2, {8, 9, 10, 0, 1}},
                      TrackingCase{"BackwardWrapped", 2, -99.2f, -1, 9, {0, 1, 9, 10}},
                      TrackingCase{"StandingStill", 4, 100.0f - 100.0f, 0, 5, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
                      TrackingCase{"SameIndex", 5, 100.0f, 1, 5, {5}},
                      TrackingCase{"NaNStandsStill", 3, std::nanf(""), 0, 5, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(TrackingGradient, FadesBehindTheMovingPosition)
{
    CM::TrackingState still;
    still.ages.assign(4, 90);
    // Without a direction the ages of 90 are ignored, and two stops keep the curve evenly opaque.
    EXPECT_EQ(CM::TrackingStops(still).size(), 2u);
    EXPECT_EQ(CM::TrackingStops(still)[0].alpha, 255);

    // Moving forward to index 5: just passed is opaque, older fades.
    CM::TrackingState moving;
    moving.ages = {100, 100, 40, 30, 20, 0, 100, 100, 100, 100};
    moving.direction = 1;
    const auto stops = CM::TrackingStops(moving);
    ASSERT_GE(stops.size(), 3u);
    EXPECT_EQ(stops[0].alpha, 0);
    // Looks up the alpha at a position with a small tolerance. A missing stop gives -1, which
    // cannot be mistaken for a transparent stop of 0.
    const auto at = [&](float position) {
        for (const auto& s : stops)
            if (std::abs(s.position - position) < 1e-6f)
                return static_cast<int>(s.alpha);
        return -1;
    };
    EXPECT_EQ(at(0.1f), 0) << "the trail starts where it had faded";
    EXPECT_EQ(at(0.5f), 255);
    EXPECT_EQ(at(0.6f), 0) << "ahead of the position nothing is lit";
    EXPECT_EQ(CM::AgeAlpha(0), 255);
    EXPECT_EQ(CM::AgeAlpha(100), 0);
    // Halfway through the fade, 255 * 0.5 = 127.5 is rounded up to 128.
    EXPECT_EQ(CM::AgeAlpha(50), 128);
}

TEST(CurveShapes, EachToolFillsItsRange)
{
    // 9 lies outside what the tools draw here, so an index they left alone is easy to recognise.
    std::vector<float> work(11, 9.0f);
    CM::DrawExponential(work, 2, 8, 0.8f, 1.0f);
    EXPECT_FLOAT_EQ(work[2], 0.0f);
    EXPECT_NEAR(work[8], 0.8f, 1e-6f) << "reaches the amplitude at the last index";
    EXPECT_GT(work[5], 0.4f) << "rises fastest at the start";
    EXPECT_FLOAT_EQ(work[9], 9.0f) << "outside the range untouched";

    CM::DrawSine(work, 0, 8, 0.5f);
    EXPECT_NEAR(work[0], 0.0f, 1e-6f);
    // One full period spans indices 0 to 8, which puts the peak at 2 and the trough at 6.
    EXPECT_NEAR(work[2], 0.5f, 1e-6f);
    EXPECT_NEAR(work[6], -0.5f, 1e-6f);
    EXPECT_NEAR(work[8], 0.0f, 1e-6f);

    CM::DrawSquare(work, 0, 4, 0.25f);
    EXPECT_EQ(std::vector<float>(work.begin(), work.begin() + 5),
              (std::vector<float>{-0.25f, -0.25f, 0.25f, 0.25f, 0.25f}));

    // A line between two normalised points, in index units (half range 5).
    std::vector<float> line(11, 0.0f);
    // The points are given right to left: 0.6 * 5 + 5 = 8 and -1 * 5 + 5 = 0. The line must still
    // fill 0 to 8, climbing 0.25 per index.
    CM::DrawLine(line, 0.6f, 1.0f, -1.0f, -1.0f, 5.0f);
    EXPECT_FLOAT_EQ(line[0], -1.0f);
    EXPECT_FLOAT_EQ(line[4], 0.0f);
    EXPECT_FLOAT_EQ(line[8], 1.0f);
    EXPECT_FLOAT_EQ(line[9], 0.0f);

    // Same start and end index: nothing.
    std::vector<float> untouched(11, 0.3f);
    CM::DrawSine(untouched, 4, 4, 1.0f);
    // An end index below the start counts as an empty range too.
    CM::DrawExponential(untouched, 6, 3, 1.0f, 2.0f);
    EXPECT_EQ(untouched, std::vector<float>(11, 0.3f));
}

TEST(CurveShapes, RandomStartsSilentAndRunsOnAcrossDrags)
{
    const std::vector<float> curve(8, 0.1f);
    std::vector<float> work(8, 0.0f);
    uint32_t state = 0;
    CM::DrawRandom(work, curve, 0, 3, 1.0f, state);
    EXPECT_FLOAT_EQ(work[0], 0.1f) << "state 0 adds nothing";
    EXPECT_NE(work[1], 0.1f);
    const uint32_t after = state;
    std::vector<float> again(8, 0.0f);
    // Passing the same state on, without setting it back to 0, makes the second drag differ from
    // the first.
    CM::DrawRandom(again, curve, 0, 3, 1.0f, state);
    EXPECT_NE(again[0], work[0]) << "the sequence continues";
    EXPECT_NE(state, after);
    for (const float v : again)
        EXPECT_LE(std::abs(v), 1.0f);
}

TEST(CurveHistory, UndoAndRedoWholeCurves)
{
    CM::CurveHistory history;
    const std::vector<float> first(4, 0.0f);
    const std::vector<float> second(4, 0.5f);
    std::vector<float> shown;
    EXPECT_TRUE(history.Record(first));
    // The refused copy must not add an undo step, or the next Undo would find something to return.
    EXPECT_FALSE(history.Record(first)) << "an unchanged curve is not recorded twice";
    EXPECT_FALSE(history.Undo(shown)) << "nothing before the first curve";
    EXPECT_TRUE(history.Record(second));
    // Redo right after an edit repeats the current curve; the undo after it shows it again.
    ASSERT_TRUE(history.Redo(shown));
    EXPECT_EQ(shown, second);
    ASSERT_TRUE(history.Undo(shown));
    EXPECT_EQ(shown, second);
    ASSERT_TRUE(history.Undo(shown));
    EXPECT_EQ(shown, first);
    ASSERT_TRUE(history.Redo(shown));
    EXPECT_EQ(shown, second);
}

}  // namespace
