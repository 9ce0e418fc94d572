// Ruler ticks, labels and drag steps as pure functions.
#include "UISamples/Ruler/RulerModel.h"

#include <gtest/gtest.h>

// The file's own names: its unity batch holds other test files.
namespace RulerModelTestsLocal
{

namespace
{
using namespace Quarvin::JuceQuarvinLib::Samples;

// One row for ChooseTickSteps: labelWidth is in pixels and perUnit is pixels per ruler unit, while
// tick and label are the expected steps in ruler units.
struct StepCase
{
    double labelWidth, perUnit, tick, label;
};

class TickSteps : public ::testing::TestWithParam<StepCase>
{
};

TEST_P(TickSteps, FirstRowThatFits)
{
    const auto& c = GetParam();
    const STickSteps steps = ChooseTickSteps(c.labelWidth, c.perUnit);
    EXPECT_EQ(steps.tick, c.tick);
    EXPECT_EQ(steps.label, c.label);
}

// The rows agree with taking the first step pair whose label is narrower than two ticks,
// labelWidth < 2 * tick * perUnit. At 50 px per unit a tick of 1 allows less than 100 px, so 99
// still gets 1 and 5 while 100 moves on to 5 and 10. At 2000 px and 1 px per unit even a tick of
// 1000 is too small, and the result falls back to 1 and 1.
INSTANTIATE_TEST_SUITE_P(Rows, TickSteps,
                         ::testing::Values(StepCase{10, 50, 0.125, 0.25}, StepCase{20, 50, 0.25, 0.5},
                                           StepCase{40, 50, 0.5, 1}, StepCase{50, 50, 1, 5},
                                           StepCase{99, 50, 1, 5}, StepCase{100, 50, 5, 10},
                                           StepCase{39, 1, 20, 100}, StepCase{40, 1, 100, 500}, StepCase{1999, 1, 1000, 1000},
                                           StepCase{2000, 1, 1, 1}));

TEST(RulerTicks, HalfStepsWithLabelsOnWholeNumbers)
{
    // 10 units on 500 px: P = 50, a 40 px label gives ticks at 0.5, labels at 1.
    const auto ticks = MakeTicks({0, 1}, 10, 500, 40);
    // Ticks at 0, 0.5 and so on up to 10 make 21, both ends included. The size is asserted because
    // the lines below index up to 20.
    ASSERT_EQ(ticks.size(), 21u);
    EXPECT_TRUE(ticks[0].labelled);
    EXPECT_FALSE(ticks[1].labelled);
    EXPECT_DOUBLE_EQ(ticks[1].x, 25.0);
    EXPECT_TRUE(ticks[2].labelled);
    EXPECT_DOUBLE_EQ(ticks[20].value, 10.0);
}

TEST(RulerTicks, ZoomedWindowSkipsValuesOutside)
{
    // The window covers 2.5 to 5.0 of the 10 units, so 2.5 units share 500 px: 200 px per unit,
    // with x counted from the window's start.
    const auto ticks = MakeTicks({0.25, 0.5}, 10, 500, 40);
    ASSERT_FALSE(ticks.empty());
    EXPECT_GE(ticks.front().value, 2.5);
    EXPECT_LE(ticks.back().value, 5.0);
    EXPECT_DOUBLE_EQ(ticks.front().x, (ticks.front().value - 2.5) * 200.0);
    // An empty window or a range of 0 has no pixels-per-unit scale to work with, so the result is
    // no ticks.
    EXPECT_TRUE(MakeTicks({0.5, 0.5}, 10, 500, 40).empty());
    EXPECT_TRUE(MakeTicks({0, 1}, 0, 500, 40).empty());
}

TEST(RulerLabels, WholeQuarterOrThreeDecimals)
{
    EXPECT_EQ(TickLabel(3.0), "3");
    EXPECT_EQ(TickLabel(2.25), "2.25");
    // 2.5 counts as a quarter step and keeps two decimals; 0.125 is not a multiple of 0.25 and
    // needs three.
    EXPECT_EQ(TickLabel(2.5), "2.50");
    EXPECT_EQ(TickLabel(0.125), "0.125");
}

struct DragCase
{
    // Becomes the test's name suffix, so it must be unique and hold only characters valid in a
    // test name.
    const char* name;
    SZoomWindow window;
    // Positive dx is a drag to the left, positive dy a drag downwards.
    int dx, dy;
    double anchor;
    bool changes;
    SZoomWindow expected;
};

class RulerDrag : public ::testing::TestWithParam<DragCase>
{
};

TEST_P(RulerDrag, ScrollsOrZoomsAroundThePress)
{
    const auto& c = GetParam();
    const auto next = DragZoom(c.window, c.dx, c.dy, 500, c.anchor, 1.0 / 512.0);
    // Asserted first, so the expected window is compared only when there is a result; a case with
    // changes false can leave it empty.
    ASSERT_EQ(next.has_value(), c.changes);
    if (next)
    {
        EXPECT_NEAR(next->start, c.expected.start, 1e-9);
        EXPECT_NEAR(next->end, c.expected.end, 1e-9);
    }
}

// Scrolling moves by dx / 500 of the window's width and keeps that width at the limits: 400 px on
// 0.4..0.9 asks for 0.8..1.3 and gives 0.5..1.0. Zooming divides the width by f = 1 + dy / 100, so
// 100 up makes f zero and there is no new window. With dx equal to dy, f = 2 halves the window.
INSTANTIATE_TEST_SUITE_P(
    Cases, RulerDrag,
    ::testing::Values(
        // Left by 50 px on a half window: moves towards the end by 0.05.
        DragCase{"ScrollTowardsEnd", {0.2, 0.7}, 50, 0, 0, true, {0.25, 0.75}},
        DragCase{"ScrollStopsAtZero", {0.1, 0.6}, -200, 0, 0, true, {0.0, 0.5}},
        DragCase{"ScrollStopsAtOne", {0.4, 0.9}, 400, 0, 0, true, {0.5, 1.0}},
        DragCase{"HundredUpDoesNothing", {0.2, 0.4}, 0, -100, 0.5, false, {}},
        // Fifty up: f = 0.5 doubles the window around the press (the middle).
        DragCase{"FiftyUpDoubles", {0.4, 0.6}, 0, -50, 0.5, true, {0.3, 0.7}},
        DragCase{"ZoomOutLimited", {0.0, 0.8}, 0, -50, 0.5, true, {0.0, 1.0}},
        // Down zooms in, never below the shortest window.
        DragCase{"ZoomInFloor", {0.5, 0.5 + 1.0 / 512.0}, 0, 90, 0.5, true, {0.5, 0.5 + 1.0 / 512.0}},
        DragCase{"EqualGoesToZoom", {0.0, 1.0}, 100, 100, 0.0, true, {0.0, 0.5}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

} // namespace RulerModelTestsLocal
