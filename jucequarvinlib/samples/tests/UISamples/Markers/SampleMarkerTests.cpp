// The marker overlay's own operations, as an overlay that derives from it
// sees them: the margin, the clamp of dragged positions and the handles,
// worked out when positions, zoom or size change rather than when drawn.
#include "UISamples/SamplesTestSupport.h"

#include "UISamples/Markers/SampleMarker.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using namespace SampleViewsTests;
using Samples::EMarker;
using Samples::SampleMarker;

// Start, end, loop start, loop end, tune on parameters 1 to 5.
struct Overlay : SampleMarker
{
    Overlay(WidgetTests::FakeGenerator& generator, float margin)
        : SampleMarker("Markers", &generator, {1, 2, 3, 4, 5},
                       {"Sample Start", "Sample End", "Loop Start", "Loop End", "Tune Position"}, {}),
          margin(margin)
    {
    }
    void GetHorizontalMargin(float& m) override { m = margin; }
    float ClampPosition(float value) override { return std::clamp(value, 0.1f, 0.9f); }
    void UpdateMarkerShapes() override
    {
        ++shapeUpdates;
        SampleMarker::UpdateMarkerShapes();
    }
    float HandleX(EMarker marker) const { return GetShapes()[std::size_t(marker)].at(0).p[0].first; }

    float margin;
    int shapeUpdates = 0;
};

class MarkerOverlay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        generator.params[2].value = 1.0f;
        generator.params[4].value = 1.0f;
        overlay.setBounds(0, 0, 240, 100);
    }
    WidgetTests::FakeGenerator generator;
    Overlay overlay{generator, 20.0f};
};

} // namespace

TEST_F(MarkerOverlay, TheLayoutTakesTheMarginAndWorksTheHandlesOut)
{
    EXPECT_GE(overlay.shapeUpdates, 1);
    EXPECT_FLOAT_EQ(overlay.GetView().margin, 20.0f);
    EXPECT_FLOAT_EQ(overlay.GetView().drawingWidth, 200.0f);
    EXPECT_FLOAT_EQ(overlay.HandleX(EMarker::kStart), 20.0f);
    EXPECT_FLOAT_EQ(overlay.HandleX(EMarker::kEnd), 220.0f);

    // An outside change moves the handles at once, without a frame drawn.
    generator.Change(1, 0.25f);
    EXPECT_FLOAT_EQ(overlay.HandleX(EMarker::kStart), 70.0f);
    EXPECT_FLOAT_EQ(overlay.HandleX(EMarker::kLoopStart), 70.0f) << "the pushed loop start too";

    // A new zoom works them out again through the overlay's own operation.
    const int before = overlay.shapeUpdates;
    overlay.SetZoom(0.5, 0.25);
    EXPECT_EQ(overlay.shapeUpdates, before + 1);
    EXPECT_FLOAT_EQ(overlay.HandleX(EMarker::kStart), 20.0f);
}

TEST_F(MarkerOverlay, DragsGoThroughTheOverlaysClampAndHitItsHandles)
{
    overlay.HoverAt(21.0f, 5.0f); // on the start handle, margin included
    ASSERT_EQ(overlay.GetHover(), EMarker::kStart);
    overlay.DragTo(0.0f);
    EXPECT_FLOAT_EQ(overlay.GetPosition(EMarker::kStart), 0.1f) << "held by the overlay's clamp";
    EXPECT_FLOAT_EQ(generator.params[1].value, 0.1f);
}

TEST_F(MarkerOverlay, TuneStartsHalfwayAndAnUnboundIdChangesNothing)
{
    EXPECT_FLOAT_EQ(overlay.GetTunePosition(), 0.5f);
    // A value written behind the overlay's back is not read again for an
    // id the overlay is not bound to.
    generator.params[1].value = 0.4f;
    overlay.UpdateViewFromModel(99);
    EXPECT_FLOAT_EQ(overlay.GetPosition(EMarker::kStart), 0.0f);
    overlay.UpdateViewFromModel(1);
    EXPECT_FLOAT_EQ(overlay.GetPosition(EMarker::kStart), 0.4f);
}
