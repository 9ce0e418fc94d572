// The modulation curve over fake parameters: which handle a press takes,
// the jump to the click and the drag, always within 0..1 and as one
// gesture per parameter, and the drawn curve.
#include "UICurves/Modulation/ModulationCurve.h"

#include "UICurves/Mseg/MsegTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace Quarvin::JuceQuarvinLib;

// Parameter 701 is the level of the start handle at input 0, 702 and 703 are the input and level
// of the control handle, and 704 is the level of the end handle at input 1.
class ModCurve : public MsegTests::MsegFixture
{
protected:
    void SetUp() override
    {
        // The values are set before the build, so the curve starts out from them.
        Fake(701).value = 0.2f;
        Fake(702).value = 0.5f;
        Fake(703).value = 0.5f;
        Fake(704).value = 0.8f;
        BuildAndShow("modcurve_gui.xml");
        curve = ui.Find<ModulationCurve>("Curve");
        // A fatal failure in SetUp keeps the test body from running, so the tests use the pointer
        // without checking it.
        ASSERT_NE(curve, nullptr);
        // Drops what building has logged; the tests count entries from here on.
        ClearLogs();
    }
    // The mouse position of a model point (200 pixels over -0.055..1.045 and 1.1..-0.1).
    static juce::Point<float> Mouse(float x, float y) { return {(x + 0.055f) * 200.0f / 1.1f, (1.1f - y) * 200.0f / 1.2f}; }
    void PressAt(juce::Point<float> at) { curve->mouseDown(Event(*curve, at, at, juce::ModifierKeys::leftButtonModifier)); }
    void DragTo(juce::Point<float> down, juce::Point<float> at)
    {
        curve->mouseDrag(Event(*curve, down, at, juce::ModifierKeys::leftButtonModifier));
    }
    void ReleaseAt(juce::Point<float> down, juce::Point<float> at)
    {
        curve->mouseUp(Event(*curve, down, at, juce::ModifierKeys::leftButtonModifier));
    }

    ModulationCurve* curve = nullptr;
};

TEST_F(ModCurve, PressJumpsTheNearHandleToTheClickThenDragsItWithinRange)
{
    // About 11 pixels right of the control handle at 0.5, 0.5 and 17 above it: near enough to take
    // it, far enough to show the jump.
    const auto down = Mouse(0.56f, 0.6f);
    PressAt(down);
    EXPECT_EQ(curve->GetSelectedPoint(), ModulationCurve::kControl);
    EXPECT_NEAR(Fake(702).value, 0.56f, 1e-3f);
    EXPECT_NEAR(Fake(703).value, 0.6f, 1e-3f);
    // 400 pixels are more than two whole ranges on either axis, so both values must stop at 1.
    DragTo(down, down + juce::Point<float>(400.0f, -400.0f));
    EXPECT_FLOAT_EQ(Fake(702).value, 1.0f);
    EXPECT_FLOAT_EQ(Fake(703).value, 1.0f);
    ReleaseAt(down, down);
    EXPECT_EQ(curve->GetSelectedPoint(), ModulationCurve::kNone);
    for (const uint32_t id : {702u, 703u})
    {
        EXPECT_EQ(Log(id).front(), "begin");
        EXPECT_EQ(Log(id).back(), "end");
        // Begin, the write of the press, the write of the drag, end: the release adds no write of
        // its own, though it comes at another place than the last drag.
        EXPECT_EQ(Log(id).size(), 4u);
    }
    EXPECT_TRUE(Log(701).empty());
    EXPECT_TRUE(Log(704).empty());
}

TEST_F(ModCurve, ClicksNearTheEdgeWriteNoValueOutsideTheRange)
{
    // Below the end handle's level 0 and right of input 1: the end handle at 0.
    Change(704, 0.02f);
    // This point is still inside the 200 pixel component, in the margin around the range; taken as
    // it is, its level would be written as -0.08.
    PressAt(Mouse(1.04f, -0.08f));
    EXPECT_EQ(curve->GetSelectedPoint(), ModulationCurve::kEnd);
    EXPECT_FLOAT_EQ(Fake(704).value, 0.0f);
    ReleaseAt(Mouse(1.04f, -0.08f), Mouse(1.04f, -0.08f));
}

// The four parameter values, then the asked position in model units rather than pixels, then the
// handle expected there.
struct PressCase
{
    const char* name;
    float start, controlX, controlY, end;
    float x, y;
    int handle;
};

// WithParamInterface adds only GetParam; TestWithParam would bring in a second Test base beside
// the one of the fixture.
class ModCurvePress : public ModCurve, public ::testing::WithParamInterface<PressCase>
{
};

TEST_P(ModCurvePress, TakesTheNearestHandleWithinReach)
{
    const auto& c = GetParam();
    Change(701, c.start);
    Change(702, c.controlX);
    Change(703, c.controlY);
    Change(704, c.end);
    EXPECT_EQ(curve->HandleAt({c.x, c.y}), c.handle);
}

// The last two rows put two handles on the same place, so distance can't decide: start wins over
// control, and control wins over end.
INSTANTIATE_TEST_SUITE_P(Mseg, ModCurvePress,
                         ::testing::Values(PressCase{"Start", 0.2f, 0.5f, 0.5f, 0.8f, 0.05f, 0.25f, ModulationCurve::kStart},
                                           PressCase{"End", 0.2f, 0.5f, 0.5f, 0.8f, 0.9f, 0.8f, ModulationCurve::kEnd},
                                           PressCase{"OutOfReach", 0.2f, 0.5f, 0.5f, 0.8f, 0.25f, 0.9f, ModulationCurve::kNone},
                                           PressCase{"StartBeatsControl", 0.5f, 0.0f, 0.5f, 0.8f, 0.0f, 0.5f, ModulationCurve::kStart},
                                           PressCase{"ControlBeatsEnd", 0.2f, 1.0f, 0.8f, 0.8f, 1.0f, 0.8f, ModulationCurve::kControl}),
                         [](const auto& info) { return std::string(info.param.name); });

// A press that takes no handle must not open a gesture, and its release must not close one: the
// logs hold neither "begin" nor "end".
TEST_F(ModCurve, PressOutOfReachWritesNothing)
{
    PressAt(Mouse(0.25f, 0.95f));
    ReleaseAt(Mouse(0.25f, 0.95f), Mouse(0.25f, 0.95f));
    for (const uint32_t id : {701u, 702u, 703u, 704u})
        EXPECT_TRUE(Log(id).empty()) << id;
}

TEST_F(ModCurve, ControlOnTheMiddleDrawsAStraightDiagonal)
{
    // With the ends at 0 and 1 and the control handle still at 0.5, 0.5 from SetUp, the level
    // equals the input, so the curve passes through 0.25, 0.25.
    Change(701, 0.0f);
    Change(704, 1.0f);
    const juce::Image image = curve->createComponentSnapshot(curve->getLocalBounds(), false, 1.0f);
    const auto on = curve->ToPixels(0.25f, 0.25f);
    EXPECT_GT(image.getPixelAt(on.x, on.y).getRed(), 150);
    // Off the diagonal, away from the axes: the background.
    const auto off = curve->ToPixels(0.25f, 0.75f);
    EXPECT_LT(image.getPixelAt(off.x, off.y).getRed(), 30);
    // The level axis arrow.
    const auto axis = curve->ToPixels(0.0f, 0.3f);
    // At input 0 the curve is at level 0, so what shows at level 0.3 is the axis and not the
    // curve.
    EXPECT_GT(image.getPixelAt(axis.x, axis.y).getGreen(), 150);
}

}  // namespace
