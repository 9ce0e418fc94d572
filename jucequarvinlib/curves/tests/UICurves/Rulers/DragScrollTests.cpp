// An envelope editor and a time ruler joined by the drag-scroll and shared
// zoom actions, built from a gui file.
#include "UICurves/Adsr/ADSREnvelope.h"
#include "UICurves/Rulers/TimeRuler.h"

#include "CurvesTestSupport.h"

#include "UIActions/RegisterUIActions.h"

#include <gtest/gtest.h>

namespace
{
using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;

class DragScroll : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Actions::RegisterUIActions();
        for (const uint32_t id : {1u, 2u, 4u})
            ui.builder.generator.params[id].value = 1.0f;
        ui.builder.generator.params[3].value = 0.5f;
        ASSERT_TRUE(ui.Build("scroll_gui.xml")) << ui.builder.GetLastError();
        ruler = ui.Find<TimeRuler>("Ruler");
        env = ui.Find<ADSREnvelope>("Env");
        ASSERT_NE(ruler, nullptr);
        ASSERT_NE(env, nullptr);
    }
    juce::MouseEvent At(DraggablePoint* point, juce::Point<float> to)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        const juce::Point<float> down(32, 32);
        return juce::MouseEvent(source, to, juce::ModifierKeys::leftButtonModifier, 1.0f, 0, 0, 0, 0, point, point,
                                now, down, now, 1, false);
    }

    CurvesTests::BuiltInterface ui;
    TimeRuler* ruler = nullptr;
    ADSREnvelope* env = nullptr;
};

TEST_F(DragScroll, DraggingPastTheVisibleEdgeScrollsTheRuler)
{
    ruler->NewZoom(0.25, 0.0);  // 1200 wide, 0..300 shown
    auto* point = env->GetPoint(4);
    point->mouseDown(At(point, {32, 32}));
    point->mouseDrag(At(point, {52, 32}));
    // The drag reports where the release point now is, at the editor's end
    // inside its inset (c(3) + a third of the time line of a three-stage
    // envelope): the ruler moves so that it shows up to there + the point's
    // half size. Each segment may lose a pixel to truncation.
    EXPECT_NEAR(point->GetCentre().x, 400 - env->EdgeInset(), 3);
    EXPECT_EQ(ruler->getX(), 300 - point->GetCentre().x - 32);
    point->mouseUp(At(point, {52, 32}));
}

TEST_F(DragScroll, DoubleClickOnTheRulerZoomsToTheEnvelopeEnd)
{
    ruler->mouseDoubleClick(WidgetTests::MouseAt(*ruler, {10, 10}));
    const auto* last = env->GetPoint(4);
    const float end = static_cast<float>(last->getX() + last->getWidth()) / 600.0f;
    EXPECT_NEAR(ruler->GetZoom(), 1.0f / (end * 1.05f), 1e-4f);
}

}  // namespace
