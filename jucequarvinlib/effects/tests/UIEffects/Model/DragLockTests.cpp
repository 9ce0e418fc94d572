#include "UIEffects/Model/DragLock.h"

#include <gtest/gtest.h>

// The file's own names: its unity batch holds other test files.
namespace DragLockTestsLocal
{

using namespace Quarvin::JuceQuarvinLib::Effects;
using Axis = DragLock::Axis;

namespace
{
struct Move
{
    int x, y;
    Axis axis;
    float delta;
};

struct DragCase
{
    const char* name;
    float pixels;
    std::vector<Move> moves;
};

class DragLockWalk : public ::testing::TestWithParam<DragCase>
{
};

TEST_P(DragLockWalk, LocksAndSteps)
{
    DragLock lock(GetParam().pixels);
    lock.Begin(100, 100);
    for (const Move& m : GetParam().moves)
    {
        const DragLock::Step step = lock.Move(m.x, m.y);
        EXPECT_EQ(step.axis, m.axis) << m.x << "," << m.y;
        EXPECT_NEAR(step.delta, m.delta, 1e-6f) << m.x << "," << m.y;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Drags, DragLockWalk,
    ::testing::Values(
        // Inside 15 pixels both ways nothing moves, and the anchor stays.
        DragCase{"Dead", 750.0f, {{115, 85, Axis::None, 0}, {85, 115, Axis::None, 0}, {114, 114, Axis::None, 0}}},
        // The move that locks is not counted; then 1/750 per pixel.
        DragCase{"Right", 750.0f, {{116, 100, Axis::Horizontal, 0}, {126, 100, Axis::Horizontal, 10.0f / 750.0f}}},
        // Upwards is positive.
        DragCase{"Up", 600.0f, {{100, 84, Axis::Vertical, 0}, {100, 74, Axis::Vertical, 10.0f / 600.0f}}},
        // Horizontal holds until the vertical move exceeds it by 2 pixels.
        DragCase{"Diagonal",
                 750.0f,
                 {{116, 100, Axis::Horizontal, 0},
                  {121, 95, Axis::Horizontal, 5.0f / 750.0f},
                  {124, 91, Axis::Horizontal, 3.0f / 750.0f},
                  {125, 88, Axis::Vertical, 3.0f / 750.0f}}},
        // Vertical gives way when the horizontal move exceeds it by 2.
        DragCase{"Back",
                 750.0f,
                 {{100, 116, Axis::Vertical, 0},
                  {101, 115, Axis::Vertical, 1.0f / 750.0f},
                  {104, 114, Axis::Horizontal, 3.0f / 750.0f}}}),
    [](const ::testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

TEST(DragLock, EndUnlocks)
{
    DragLock lock(600.0f);
    lock.Begin(0, 0);
    lock.Move(20, 0);
    EXPECT_EQ(lock.Locked(), Axis::Horizontal);
    lock.End();
    EXPECT_EQ(lock.Locked(), Axis::None);
}
}  // namespace

} // namespace DragLockTestsLocal
