// The basic curve editor and the velocity curve editor built from a gui file
// over fake parameters: points added by a click and dragged in the same
// gesture, removal, neighbours as bounds, gaps in the line, parameters moving
// the curve, quantised values sent as one edit, and the indicator bars.
#include "UICurves/Velocity/BasicCurveEditor.h"
#include "UICurves/Velocity/DeprecatedVelocityCurveEditor.h"
#include "UICurves/Velocity/VelocityCurveEditor.h"

#include "CurvesTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

// The file's own names: its unity batch holds other test files.
namespace BasicCurveEditorTestsLocal
{

namespace
{
using namespace Quarvin::JuceQuarvinLib;

enum : uint32_t
{
    kPlayed = 200,
    kCount = 201,
    kX1 = 202,
    kY1,
    kX2,
    kY2,
    kX3,
    kY3,
    kX4,
    kY4
};

juce::MouseEvent DragEvent(juce::Component& c, juce::Point<float> down, juce::Point<float> to)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(source, to, juce::ModifierKeys::leftButtonModifier, 1.0f, 0, 0, 0, 0, &c, &c, now, down,
                            now, 1, false);
}

class CurveEditors : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto& params = ui.builder.generator.params;
        params[kCount].discreteCount = 5;
        params[kCount].value = 2.0f / 4.0f;
        params[kX1].value = 0.5f;  // the first point stays on the left edge all the same
        params[kY1].value = 0.25f;
        params[kX2].value = 0.5f;  // and the last one on the right edge
        params[kY2].value = 1.0f;
        ASSERT_TRUE(ui.Build("curve_editors_gui.xml")) << ui.builder.GetLastError();
        basic = ui.Find<BasicCurveEditor>("Basic");
        pinned = ui.Find<BasicCurveEditor>("Pinned");
        velocity = ui.Find<VelocityCurveEditor>("Velocity");
        ASSERT_NE(basic, nullptr);
        ASSERT_NE(pinned, nullptr);
        ASSERT_NE(velocity, nullptr);
        ClearLogs();
    }
    void ClearLogs()
    {
        for (auto& [id, param] : ui.builder.generator.params)
            param.log.clear();
    }
    static std::vector<juce::Point<int>> Centres(const BasicCurveEditor* e)
    {
        std::vector<juce::Point<int>> centres;
        for (std::size_t i = 0; i < e->GetPointCount(); ++i)
            centres.push_back(e->Centre(i));
        return centres;
    }
    static void Click(juce::Component& c, juce::Point<float> at,
                      juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        juce::Component::SafePointer<juce::Component> alive(&c);
        c.mouseDown(WidgetTests::MouseAt(c, at, mods));
        if (alive != nullptr)
            c.mouseUp(WidgetTests::MouseAt(c, at, mods));
    }
    static void DragPoint(juce::Component& point, int dx, int dy)
    {
        const juce::Point<float> down(5.0f, 5.0f);
        const auto to = down + juce::Point<float>(float(dx), float(dy));
        point.mouseDown(WidgetTests::MouseAt(point, down));
        point.mouseDrag(DragEvent(point, down, to));
        point.mouseUp(DragEvent(point, down, to));
    }
    WidgetTests::FakeParam& Param(uint32_t id) { return ui.builder.generator.params[id]; }
    // The corners of the area point centres keep to: bottom left, top right.
    static std::vector<juce::Point<int>> Corners(const BasicCurveEditor* e)
    {
        const juce::Rectangle<int> area = e->PlotArea();
        return {{area.getX(), area.getBottom()}, {area.getRight(), area.getY()}};
    }
    // Where a curve pair (x, y in 0..1) puts a point of the velocity editor.
    juce::Point<int> At(float x, float y) const
    {
        const juce::Rectangle<int> area = velocity->PlotArea();
        return {static_cast<int>(static_cast<float>(area.getX()) + static_cast<float>(area.getWidth()) * x),
                static_cast<int>(static_cast<float>(area.getY()) + static_cast<float>(area.getHeight()) * (1.0f - y))};
    }

    CurvesTests::BuiltInterface ui;
    BasicCurveEditor* basic = nullptr;
    BasicCurveEditor* pinned = nullptr;
    VelocityCurveEditor* velocity = nullptr;
};

TEST_F(CurveEditors, StartFromTheCornersOrTheirParameters)
{
    // Inset by how far a point draws, so the corner points draw whole.
    EXPECT_EQ(basic->PlotArea(), basic->getLocalBounds().reduced(DraggablePoint::Reach(50, false)));
    EXPECT_EQ(Centres(basic), Corners(basic));
    EXPECT_EQ(basic->PointSide(), 50);
    EXPECT_EQ(basic->GetMaxPoints(), 32);
    // "true" is not "1".
    EXPECT_FALSE(pinned->mFirstXFixed);
    EXPECT_TRUE(pinned->mLastXFixed);
    // x = 0.5 on the end points is not obeyed, and not written back.
    EXPECT_EQ(velocity->GetMaxPoints(), 4);
    EXPECT_EQ(Centres(velocity), (std::vector<juce::Point<int>>{At(0.0f, Param(kY1).value), At(1.0f, 1.0f)}));
    EXPECT_FLOAT_EQ(Param(kX1).value, 0.5f);
}

TEST_F(CurveEditors, AClickAddsAPointThatTheSameGestureDrags)
{
    basic->mouseDown(WidgetTests::MouseAt(*basic, {100.0f, 150.0f}));
    EXPECT_EQ(basic->GetAddedPointIndex(), 1);
    // Past the right neighbour: stopped at its x.
    basic->mouseDrag(DragEvent(*basic, {100.0f, 150.0f}, {400.0f, 120.0f}));
    basic->mouseUp(DragEvent(*basic, {100.0f, 150.0f}, {400.0f, 120.0f}));
    EXPECT_EQ(basic->GetAddedPointIndex(), -1);
    const auto corners = Corners(basic);
    EXPECT_EQ(Centres(basic),
              (std::vector<juce::Point<int>>{corners[0], {corners[1].x, 120}, corners[1]}));
    // Only middle points go, by right or control click.
    for (const auto mods : {juce::ModifierKeys::rightButtonModifier, juce::ModifierKeys::ctrlModifier})
    {
        Click(*basic->GetPoint(0), {5.0f, 5.0f}, mods);
        Click(*basic->GetPoint(2), {5.0f, 5.0f}, mods);
        EXPECT_EQ(basic->GetPointCount(), 3u);
    }
    Click(*basic->GetPoint(1), {5.0f, 5.0f}, juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ(Centres(basic), corners);
}

TEST_F(CurveEditors, AFullEditorAddsNothing)
{
    for (int i = 0; i < 40; ++i)
        Click(*pinned, {float(10 + i * 7), 100.0f});
    EXPECT_EQ(pinned->GetPointCount(), 32u);
}

TEST_F(CurveEditors, OnlyAPinnedEndIsHeldOnItsEdge)
{
    const auto corners = Corners(pinned);
    DragPoint(*pinned->GetPoint(1), -120, 40);
    EXPECT_EQ(pinned->Centre(1), corners[1] + juce::Point<int>(0, 40));
    // The first point is free on its axis (between the edge and its neighbour).
    DragPoint(*pinned->GetPoint(0), 80, -30);
    EXPECT_EQ(pinned->Centre(0), corners[0] + juce::Point<int>(80, -30));
}

struct GapCase
{
    int distance;
    float pieceLength;
};

class CurveGaps : public CurveEditors, public ::testing::WithParamInterface<GapCase>
{
};

TEST_P(CurveGaps, LeaveTheGapOnEachSideOfEveryPoint)
{
    // Two points on a horizontal line at the reference height.
    basic->GetPoint(0)->SetCentre({0, 100});
    basic->GetPoint(1)->SetCentre({GetParam().distance, 100});
    basic->UpdateCurve();
    const auto bounds = basic->GetCurvePath().getBounds();
    EXPECT_FLOAT_EQ(bounds.getWidth(), GetParam().pieceLength);
    EXPECT_FLOAT_EQ(bounds.getX(), 5.0f);
}

INSTANTIATE_TEST_SUITE_P(Distances, CurveGaps, ::testing::Values(GapCase{30, 20.0f}, GapCase{10, 0.0f}));

TEST_F(CurveEditors, VelocityEditsAreQuantisedAndOneGesture)
{
    // A press at the middle of the 254-pixel editor sends x = 64/127 (127 / 2 rounded away from zero).
    Click(*velocity, {127.0f, 127.0f});
    ASSERT_EQ(velocity->GetPointCount(), 3u);
    EXPECT_EQ(Param(kCount).log, (std::vector<std::string>{"begin", "set 0.750000", "end"}));
    EXPECT_FLOAT_EQ(Param(kX2).value, 64.0f / 127.0f);
    EXPECT_FLOAT_EQ(Param(kY2).value, 64.0f / 127.0f);
    EXPECT_FLOAT_EQ(Param(kX1).value, 0.0f);
    ClearLogs();
    DragPoint(*velocity->GetPoint(1), 0, -127);
    const auto& log = Param(kY2).log;
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log.front(), "begin");
    EXPECT_EQ(log.back(), "end");
    EXPECT_EQ(std::count(log.begin(), log.end(), "begin"), 1);
    EXPECT_FLOAT_EQ(Param(kY2).value, 1.0f);
}

TEST_F(CurveEditors, VelocityCurveFollowsItsParameters)
{
    struct Case
    {
        float count;
        std::size_t points;
    };
    Param(kX1).value = 0.0f;
    Param(kX2).value = 0.5f;
    Param(kY2).value = 0.5f;
    Param(kX3).value = 1.0f;
    Param(kY3).value = 1.0f;
    // 3 of 4; 1 is below 2 and is ignored.
    for (const Case c : {Case{3.0f / 4.0f, 3}, Case{1.0f / 4.0f, 3}})
    {
        Param(kCount).value = c.count;
        velocity->UpdateViewFromModel(kCount);
        EXPECT_EQ(velocity->GetPointCount(), c.points);
    }
    EXPECT_EQ(Centres(velocity),
              (std::vector<juce::Point<int>>{At(0.0f, Param(kY1).value), At(0.5f, 0.5f), At(1.0f, 1.0f)}));
    Param(kY2).value = 0.75f;
    velocity->UpdateViewFromModel(kY2);
    EXPECT_EQ(velocity->Centre(1), At(0.5f, 0.75f));
    // A pair beyond the points moves nothing.
    velocity->UpdateViewFromModel(kY4);
    EXPECT_EQ(velocity->GetPointCount(), 3u);
}

TEST_F(CurveEditors, IndicatorBarsLightOnlyInsideTheRangeAndFade)
{
    for (const float v : {0.0f, 1.5f})
    {
        Param(kPlayed).value = v;
        velocity->UpdateViewFromModel(kPlayed);
        EXPECT_EQ(velocity->GetIndicatorAge(0), 0) << v;
    }
    Param(kPlayed).value = 1.0f;
    velocity->UpdateViewFromModel(kPlayed);
    EXPECT_EQ(velocity->GetIndicatorAge(0), 20);
    EXPECT_TRUE(velocity->isTimerRunning());
    // The bar meets the line between the two ends.
    const auto bar = velocity->IndicatorBar(0.5f);
    const juce::Rectangle<float> area = velocity->PlotArea().toFloat();
    EXPECT_EQ(bar.x, area.getX() + std::trunc(area.getWidth() * 0.5f));
    const auto p = velocity->Centre(0).toFloat();
    const auto q = velocity->Centre(1).toFloat();
    EXPECT_NEAR(bar.y, p.y + (q.y - p.y) * (bar.x - p.x) / (q.x - p.x), 0.01f);
    for (int tick = 0; tick < 20; ++tick)
        velocity->timerCallback();
    EXPECT_EQ(velocity->GetIndicatorAge(0), 0);
    EXPECT_FALSE(velocity->isTimerRunning());
}

TEST_F(CurveEditors, TheProfileBrowserKeepsItsOlderEditor)
{
    CurvesTests::BuiltInterface other;
    ASSERT_TRUE(other.Build("velocity_gui.xml")) << other.builder.GetLastError();
    EXPECT_NE(other.Find<DeprecatedVelocityCurveEditor>("Vel Editor"), nullptr);
}

}  // namespace

} // namespace BasicCurveEditorTestsLocal
