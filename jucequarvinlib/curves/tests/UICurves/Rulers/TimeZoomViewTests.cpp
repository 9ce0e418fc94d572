// The zoom view: where it goes for a ruler's zoom (a table), the values it
// refuses, and an envelope editor filling it following a ruler of the same
// width while a point is dragged past the edge and when the ruler fits the
// envelope (twice: a fit does not depend on the zoom it starts from).
#include "UICurves/Adsr/ADSREnvelope.h"
#include "UICurves/Rulers/TimeRuler.h"
#include "UICurves/Rulers/TimeZoomView.h"

#include "CurvesTestSupport.h"

#include "UIActions/RegisterUIActions.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;

struct ZoomCase
{
    const char* name;
    juce::Rectangle<int> place;
    double fraction;
    double start;
    juce::Rectangle<int> expected;
    int inset = 0;
};

class ZoomedBounds : public ::testing::TestWithParam<ZoomCase>
{
};

TEST_P(ZoomedBounds, StretchesByTheZoomAndShiftsToTheStart)
{
    const auto& c = GetParam();
    EXPECT_EQ(TimeZoomView::ZoomedBounds(c.place, c.fraction, c.start, c.inset), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZoomedBounds,
    ::testing::Values(ZoomCase{"whole", {0, 0, 300, 200}, 1.0, 0.0, {0, 0, 300, 200}},
                      ZoomCase{"quarter_from_the_middle", {0, 0, 300, 200}, 0.25, 0.5, {-600, 0, 1200, 200}},
                      ZoomCase{"placed_view_keeps_its_origin_and_height", {30, 5, 60, 10}, 0.5, 0.25, {0, 5, 120, 10}},
                      ZoomCase{"third_rounds_like_the_ruler", {0, 0, 300, 200}, 1.0 / 3.0, 0.0, {0, 0, 900, 200}},
                      // Only the time line between the insets zooms and scrolls.
                      ZoomCase{"inset_line_zooms_alone", {8, 22, 680, 170}, 0.5, 0.25, {-309, 22, 1314, 170}, 23},
                      ZoomCase{"inset_past_a_quarter_is_cut", {0, 0, 100, 10}, 0.5, 0.0, {0, 0, 150, 10}, 40}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TimeZoomViewSlot, RefusesFractionsOutsideTheRangeAndKeepsTheStartInside)
{
    TimeZoomView view("View");
    view.NewZoom(0.5, 0.25);
    for (const double bad : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity()})
    {
        view.NewZoom(bad, 0.0);
        EXPECT_EQ(view.GetVisibleFraction(), 0.5) << bad;
        EXPECT_EQ(view.GetStart(), 0.25) << bad;
    }
    view.NewZoom(2.0, 0.5);  // more than the whole: the whole, from its start
    EXPECT_EQ(view.GetVisibleFraction(), 1.0);
    EXPECT_EQ(view.GetStart(), 0.0);
    view.NewZoom(0.25, 0.9);
    EXPECT_EQ(view.GetStart(), 0.75);
    view.NewZoom(0.25, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(view.GetStart(), 0.0);
    view.NewZoom(1.0e-9, 0.0);
    EXPECT_EQ(view.GetVisibleFraction(), TimeZoomView::kMinFraction);
}

class ZoomViewFollowsTheRuler : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Actions::RegisterUIActions();
        // Stages of 0.2: the release point ends at 60 of 300 pixels.
        ui.builder.generator.params[1].value = 0.2f;
        ui.builder.generator.params[2].value = 0.2f;
        ui.builder.generator.params[3].value = 0.5f;
        ui.builder.generator.params[4].value = 0.2f;
        ASSERT_TRUE(ui.Build("zoomview_gui.xml")) << ui.builder.GetLastError();
        ruler = ui.Find<TimeRuler>("Ruler");
        env = ui.Find<ADSREnvelope>("Env");
        ASSERT_NE(ruler, nullptr);
        ASSERT_NE(env, nullptr);
    }
    juce::MouseEvent At(DraggablePoint* point, juce::Point<float> to)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent(source, to, juce::ModifierKeys::leftButtonModifier, 1.0f, 0, 0, 0, 0, point, point,
                                now, {32, 32}, now, 1, false);
    }
    void ExpectEditorUnderTheRuler()
    {
        const auto* view = env->getParentComponent();
        EXPECT_NEAR(env->getWidth(), ruler->getWidth(), 1);
        EXPECT_NEAR(view->getX(), ruler->getX(), 1);
    }

    CurvesTests::BuiltInterface ui;
    TimeRuler* ruler = nullptr;
    ADSREnvelope* env = nullptr;
};

TEST_F(ZoomViewFollowsTheRuler, ZoomAndScrollOfTheRulerMoveTheEditor)
{
    ruler->NewZoom(0.25, 0.5);
    ruler->EmitZoom();
    EXPECT_EQ(env->getWidth(), 1200);
    ExpectEditorUnderTheRuler();
    ruler->ScrollBy(-37);
    ExpectEditorUnderTheRuler();
}

TEST_F(ZoomViewFollowsTheRuler, APointHeldPastTheEdgeScrollsUntilItsLongestReleaseIsInView)
{
    ruler->NewZoom(0.25, 0.0);  // 1200 wide: a stage is 400 pixels at most
    ruler->EmitZoom();
    auto* point = env->GetPoint(4);
    const auto* view = env->getParentComponent();
    point->mouseDown(At(point, {32, 32}));
    // The mouse stops 40 pixels right of the shown 300.
    const int beyond = 300 - (point->GetCentre().x + view->getX()) + 40;
    point->mouseDrag(At(point, {32.0f + static_cast<float>(beyond), 32}));
    const int rulerX = ruler->getX();
    const float release = ui.builder.generator.params[4].value;
    EXPECT_EQ(rulerX, 300 - point->GetCentre().x - 32) << "the first drag scrolls at once";
    ExpectEditorUnderTheRuler();
    // The ticks replay the drag while the mouse stays still: the content
    // scrolls on, the point follows it up to the longest release, and the
    // scrolling stops once that point is in view.
    JuceTestSupport::PumpMessagesUntil([] { return false; }, 800);
    EXPECT_LT(ruler->getX(), rulerX - 40);
    ExpectEditorUnderTheRuler();
    EXPECT_GT(ui.builder.generator.params[4].value, release);
    EXPECT_NEAR(ui.builder.generator.params[4].value, 1.0f, 1e-3f);
    EXPECT_EQ(point->GetCentre().x + view->getX() + 32, 300);
    point->mouseUp(At(point, {32.0f + static_cast<float>(beyond), 32}));
}

TEST_F(ZoomViewFollowsTheRuler, DoubleClickFitsTheWholeEnvelopeInTheView)
{
    // The release point ends at its centre + 32 of 300 pixels: the fit zooms
    // by 300 / (that * 1.05), and the point (whose size does not zoom) ends
    // inside the view. The envelope's time is no line (its sustain keeps its
    // width) and its strip has no ticks: it zooms whole, insets and all, so
    // the point's offset from the inset stretches by the editor's width.
    const auto* last = env->GetPoint(4);
    const int inset = env->EdgeInset();
    const int centre = last->GetCentre().x;
    ruler->mouseDoubleClick(WidgetTests::MouseAt(*ruler, {10, 10}));
    ExpectEditorUnderTheRuler();
    const float zoom = 300.0f / (static_cast<float>(centre + 32) * 1.05f);
    EXPECT_NEAR(ruler->GetZoom(), zoom, 0.05f);
    const float stretched = static_cast<float>(inset) + static_cast<float>(centre - inset) *
                                                            static_cast<float>(env->getWidth() - 2 * inset) /
                                                            static_cast<float>(300 - 2 * inset);
    EXPECT_NEAR(last->GetCentre().x + env->getParentComponent()->getX(), stretched, 2.0f);
    EXPECT_LE(last->getRight() + env->getParentComponent()->getX(), 300);
    // Fitted again from there, it zooms on: the point's size is a smaller
    // share of the wider editor.
    ruler->mouseDoubleClick(WidgetTests::MouseAt(*ruler, {10, 10}));
    ExpectEditorUnderTheRuler();
    EXPECT_GT(ruler->GetZoom(), zoom);
    EXPECT_LE(last->getRight() + env->getParentComponent()->getX(), 300);
}

}  // namespace
