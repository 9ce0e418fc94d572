// Marker constraints, drags, shapes and hit tests as pure functions.
#include "UISamples/Markers/MarkerModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace
{
using namespace Quarvin::JuceQuarvinLib::Samples;

// Takes the markers in the order of the array: start, end, loop start, loop end.
SMarkerPositions At(float s, float e, float ls, float le)
{
    SMarkerPositions p;
    p.at = {s, e, ls, le};
    return p;
}

// The positions after applying the moves in order.
SMarkerPositions After(SMarkerPositions p, const std::vector<SMarkerMove>& moves)
{
    // Moves carry absolute positions, so a later move of the same marker wins, and a marker
    // without a move stays where it was. The positions come in by value, which leaves the caller's
    // "before" untouched.
    for (const auto& m : moves)
        p[m.marker] = m.position;
    return p;
}

struct ChangeCase
{
    const char* name;
    SMarkerPositions before;
    EMarker marker;
    float value;
    // Smallest distance to keep between markers, as a fraction of the sample.
    float minLoop;
    SMarkerPositions expected;
};

class OutsideChange : public ::testing::TestWithParam<ChangeCase>
{
};

// Compares where the markers end up rather than the list of moves, so the moves may change as long
// as the result holds.
TEST_P(OutsideChange, ClampedAndKeptInOrder)
{
    const auto& c = GetParam();
    const auto result = After(c.before, ApplyOutsideChange(c.before, c.marker, c.value, c.minLoop));
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(result.at[i], c.expected.at[i]) << i;
}

// The changed marker is limited first and then pushes the loop. In StartStopsShortOfEnd 0.45 is
// held at 0.5 - 0.1 = 0.4, and the loop start follows to 0.4. Pushed loop markers may fall
// together: a start of 0.5 puts both on 0.5, with no minimum kept between them.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutsideChange,
    ::testing::Values(
        ChangeCase{"StartStopsShortOfEnd", At(0, 0.5f, 0, 0.5f), EMarker::kStart, 0.45f, 0.1f, At(0.4f, 0.5f, 0.4f, 0.5f)},
        ChangeCase{"StartPushesBothLoopMarkers", At(0, 1, 0.1f, 0.2f), EMarker::kStart, 0.5f, 0.01f,
                   At(0.5f, 1, 0.5f, 0.5f)},
        ChangeCase{"EndPushesLoopDown", At(0, 1, 0.6f, 0.9f), EMarker::kEnd, 0.5f, 0.01f, At(0, 0.5f, 0.5f, 0.5f)},
        ChangeCase{"EndAboveOne", At(0, 0.5f, 0, 0.5f), EMarker::kEnd, 7.0f, 0.01f, At(0, 1, 0, 0.5f)},
        ChangeCase{"EndBelowStart", At(0.3f, 0.5f, 0.3f, 0.5f), EMarker::kEnd, 0.0f, 0.1f, At(0.3f, 0.4f, 0.3f, 0.4f)},
        ChangeCase{"LoopStartWithinStartAndLoopEnd", At(0.2f, 0.8f, 0.3f, 0.6f), EMarker::kLoopStart, 0.9f, 0.1f,
                   At(0.2f, 0.8f, 0.5f, 0.6f)},
        ChangeCase{"LoopStartNotBeforeStart", At(0.2f, 0.8f, 0.3f, 0.6f), EMarker::kLoopStart, 0.0f, 0.1f,
                   At(0.2f, 0.8f, 0.2f, 0.6f)},
        ChangeCase{"LoopEndNotPastEnd", At(0.2f, 0.8f, 0.3f, 0.6f), EMarker::kLoopEnd, 1.0f, 0.1f,
                   At(0.2f, 0.8f, 0.3f, 0.8f)},
        ChangeCase{"NaNIsZero", At(0.2f, 0.8f, 0.3f, 0.6f), EMarker::kStart, std::nanf(""), 0.1f,
                   At(0, 0.8f, 0.3f, 0.6f)},
        ChangeCase{"InfinityClamped", At(0, 0.8f, 0.3f, 0.6f), EMarker::kStart, HUGE_VALF, 0.1f,
                   At(0.7f, 0.8f, 0.7f, 0.7f)}),
    [](const auto& info) { return std::string(info.param.name); });

struct DragCase
{
    const char* name;
    SMarkerPositions before;
    EMarker marker;
    float v;
    // With preserve set the loop keeps the size given in saved; otherwise saved is not needed and
    // the rows pass 0.
    bool preserve;
    float saved;
    SMarkerPositions expected;
    // Whether dragging the start or the end moved the loop. It stays false when a loop marker
    // itself is dragged, even if the other loop marker moves along.
    bool pushed;
};

class MarkerDrag : public ::testing::TestWithParam<DragCase>
{
};

TEST_P(MarkerDrag, MovesAndPushes)
{
    const auto& c = GetParam();
    // Each row uses a minimum loop of 0.1.
    const SDragResult r = ApplyDrag(c.before, c.marker, c.v, 0.1f, c.preserve, c.saved);
    const auto result = After(c.before, r.moves);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(result.at[i], c.expected.at[i]) << i;
    EXPECT_EQ(r.pushedLoop, c.pushed);
    // back() on an empty vector is undefined, so this has to stop the test first.
    ASSERT_FALSE(r.moves.empty());
    // The dragged marker must come last, after the markers it pushes.
    EXPECT_EQ(r.moves.back().marker, c.marker);
}

// Unlike an outside change, a drag keeps the minimum inside a pushed loop: in EndPushesLoop the
// loop end goes to 0.55 and the loop start to 0.55 - 0.1 = 0.45. With the size preserved, a start
// at 0.4 takes a loop of 0.2 to 0.4..0.6.
INSTANTIATE_TEST_SUITE_P(
    Cases, MarkerDrag,
    ::testing::Values(
        // A drag pushes the loop end to the new start + m, an outside change only to the start.
        DragCase{"StartPushesLoopEndPlusM", At(0, 1, 0.1f, 0.2f), EMarker::kStart, 0.5f, false, 0, At(0.5f, 1, 0.5f, 0.6f),
                 true},
        DragCase{"StartWithinRange", At(0, 1, 0.5f, 0.9f), EMarker::kStart, 0.3f, false, 0, At(0.3f, 1, 0.5f, 0.9f),
                 false},
        DragCase{"StartKeepsLoopSize", At(0, 1, 0.1f, 0.3f), EMarker::kStart, 0.4f, true, 0.2f,
                 At(0.4f, 1, 0.4f, 0.6f), true},
        DragCase{"EndPushesLoop", At(0, 1, 0.5f, 0.9f), EMarker::kEnd, 0.55f, false, 0, At(0, 0.55f, 0.45f, 0.55f),
                 true},
        DragCase{"EndNotBeforeStartPlusM", At(0.3f, 1, 0.3f, 0.5f), EMarker::kEnd, 0.0f, false, 0,
                 At(0.3f, 0.4f, 0.3f, 0.4f), true},
        DragCase{"LoopStartKeepsSize", At(0, 1, 0.2f, 0.4f), EMarker::kLoopStart, 0.5f, true, 0.2f,
                 At(0, 1, 0.5f, 0.7f), false},
        DragCase{"LoopStartStopsBeforeLoopEnd", At(0, 1, 0.2f, 0.4f), EMarker::kLoopStart, 0.5f, false, 0,
                 At(0, 1, 0.3f, 0.4f), false},
        DragCase{"LoopEndWithinLoopStartAndEnd", At(0, 0.8f, 0.2f, 0.4f), EMarker::kLoopEnd, 0.95f, false, 0,
                 At(0, 0.8f, 0.2f, 0.8f), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MarkerMinLoop, FromFramesAndMilliseconds)
{
    // 44100 frames at 44100 Hz last 1000 ms, so 1 ms is 0.001 of the sample.
    EXPECT_FLOAT_EQ(MinLoopFromMs(44100, 44100, 1.0f), 0.001f);
    // An empty sample gives 0 instead of a division by zero.
    EXPECT_FLOAT_EQ(MinLoopFromMs(0, 44100, 1.0f), 0.0f);
    // Ten frames are far shorter than the 1000 ms asked for, so the fraction is capped at 1, the
    // whole sample.
    EXPECT_FLOAT_EQ(MinLoopFromMs(10, 44100, 1000.0f), 1.0f);
    EXPECT_FLOAT_EQ(MinLoopFromFrames(1000, 10.0f), 0.01f);
    EXPECT_FLOAT_EQ(MinLoopFromFrames(0, 10.0f), 0.0f);
}

struct NegativeLoopCase
{
    const char* name;
    // Already the result of the conversion, worked out where the cases are listed.
    float minLoop;
};

class MarkerNegativeMinLoop : public ::testing::TestWithParam<NegativeLoopCase>
{
};

// Checks the conversion and then its use. A negative minimum would move the limit beyond the loop
// end: with -0.1 the loop start could reach 0.4 + 0.1 = 0.5.
TEST_P(MarkerNegativeMinLoop, CountsAsNoneAndKeepsTheLoopInOrder)
{
    const float m = GetParam().minLoop;
    EXPECT_FLOAT_EQ(m, 0.0f);
    // The loop start asked past the loop end stops at it.
    const auto moves = ApplyOutsideChange(At(0, 1, 0.2f, 0.4f), EMarker::kLoopStart, 0.9f, m);
    ASSERT_FALSE(moves.empty());
    EXPECT_LE(moves.back().position, 0.4f);
}

// Each row makes a different input negative, and both conversion functions are covered.
INSTANTIATE_TEST_SUITE_P(
    Inputs, MarkerNegativeMinLoop,
    ::testing::Values(NegativeLoopCase{"NegativeRate", MinLoopFromMs(1000, -44100, 1.0f)},
                      NegativeLoopCase{"NegativeMilliseconds", MinLoopFromMs(1000, 44100, -5.0f)},
                      NegativeLoopCase{"NegativeFrames", MinLoopFromFrames(1000, -10.0f)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MarkerShapes, HalfAndFullLoopHandles)
{
    SMarkerView view;
    view.drawingWidth = 200;
    view.height = 100;
    view.ratio = 0.2f;
    const STriangle start = MarkerShape(view, EMarker::kStart, 0.5f);
    // The handle is ratio x height = 0.2 x 100 = 20 px in size. The start's handle reaches from x
    // = 100 right to 120, the loop end's from 100 left to 80.
    EXPECT_EQ(start.p[0], std::make_pair(100.0f, 20.0f));
    EXPECT_EQ(start.p[1], std::make_pair(120.0f, 10.0f));
    EXPECT_EQ(MarkerShape(view, EMarker::kLoopEnd, 0.5f).p[2], std::make_pair(80.0f, 100.0f));
    view.fullLoopHandles = true;
    // A full loop handle has its outer corner half a handle above the bottom edge, 100 - 10 = 90;
    // the half handle has it on the edge itself.
    EXPECT_EQ(MarkerShape(view, EMarker::kLoopEnd, 0.5f).p[2], std::make_pair(80.0f, 90.0f));
}

// The markers stand at x = 50, 150, 80 and 120. The upper half of the view answers for start and
// end, the lower half for the loop markers.
TEST(MarkerHits, HandlesLinesAndStackedMarkers)
{
    SMarkerView view;
    view.drawingWidth = 200;
    view.height = 100;
    view.ratio = 0.1f;
    const auto p = At(0.25f, 0.75f, 0.4f, 0.6f);
    EXPECT_EQ(HitTest(view, p, 52, 5), EMarker::kStart);      // inside the start handle
    EXPECT_EQ(HitTest(view, p, 145, 40), EMarker::kEnd);      // near the end line, upper half
    EXPECT_EQ(HitTest(view, p, 82, 70), EMarker::kLoopStart); // near the loop start, lower half
    EXPECT_EQ(HitTest(view, p, 118, 99), EMarker::kLoopEnd);
    // 50 px away from both the start and the end, and the loop markers do not answer in the upper
    // half.
    EXPECT_EQ(HitTest(view, p, 100, 40), EMarker::kNone);
    // The start at 0 with the end within 1.5 px: pointing picks the end.
    EXPECT_EQ(HitTest(view, At(0, 0.005f, 0, 0.005f), 1, 40), EMarker::kEnd);
    // Loop markers stacked on the start: the loop end.
    EXPECT_EQ(HitTest(view, At(0.5f, 1, 0.5f, 0.5f), 101, 70), EMarker::kLoopEnd);
}

TEST(MarkerView, ZoomMapsPositionsBothWays)
{
    SMarkerView view;
    view.drawingWidth = 400;
    view.zoomStart = 0.25f;
    view.zoomWidth = 0.5f;
    // (0.5 - 0.25) / 0.5 x 400 = 200, and PositionAt takes the same pixel back to 0.5.
    EXPECT_FLOAT_EQ(view.X(0.5f), 200.0f);
    EXPECT_FLOAT_EQ(view.PositionAt(200.0f), 0.5f);
    view.zoomWidth = 0;
    // The mapping divides by the zoom width, so a width of 0 must not reach the division.
    EXPECT_TRUE(std::isfinite(view.X(0.5f)));
    // Comparisons with NaN are false, so an ordinary clamp would let it through.
    EXPECT_FLOAT_EQ(ClampPosition(std::nanf("")), 0.0f);
    EXPECT_FLOAT_EQ(ClampPosition(2.0f), 1.0f);
}

}  // namespace
