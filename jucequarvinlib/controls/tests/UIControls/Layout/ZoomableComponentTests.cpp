// Proportions kept across resizes, zoom spans and the scrolling signal.
#include "UIControls/Layout/ZoomableComponent.h"

#include "UIControls/ControlsTestSupport.h"

#include <gtest/gtest.h>

namespace
{

using namespace ControlsTests;
using namespace Quarvin::JuceQuarvinLib::Controls;

// One axis of a zoom: x and width are the content's span, and anchor is a position in the view. In
// the three ordinary cases shift equals 1 - factor, which is what keeps the anchored point in
// place.
struct SpanCase
{
    const char* name;
    int x;
    int width;
    int anchor;
    double factor;
    double shift;
    int minWidth;
    int expectedX;
    int expectedWidth;
};

class ZoomSpan : public ::testing::TestWithParam<SpanCase>
{
};

TEST_P(ZoomSpan, ScalesAroundTheAnchorNeverBelowTheView)
{
    const auto& c = GetParam();
    const auto span = ZoomMaths::ZoomedSpan(c.x, c.width, c.anchor, c.factor, c.shift, c.minWidth);
    EXPECT_EQ(span.getStart(), c.expectedX);
    EXPECT_EQ(span.getLength(), c.expectedWidth);
}

// Zooming out from x -40 with the anchor at 100: the content point under the anchor is 100 + 40 =
// 140, it shrinks to 126, and -26 + 126 is 100 again. In the third case 210 * 0.9 = 189 is raised
// to the view's 200. The last one must stop at the largest int instead of overflowing.
INSTANTIATE_TEST_SUITE_P(Cases, ZoomSpan,
                         ::testing::Values(SpanCase{"ZoomInButton", 0, 400, 100, 1.1, -0.1, 200, -10, 440},
                                           SpanCase{"ZoomOutButton", -40, 400, 100, 0.9, 0.1, 200, -26, 360},
                                           SpanCase{"ZoomOutStopsAtViewWidth", 0, 210, 0, 0.9, 0.1, 200, 0, 200},
                                           SpanCase{"HugeFactorSaturates", 0, 400, 0, 1e300, 0.0, 200, 0,
                                                    2147483647}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ZoomProportion, StoredProportionRestoresThePosition)
{
    // Scrolled to the middle of a 1000 wide content in a 200 wide view.
    const float p = ZoomMaths::ProportionOf(-400, 1000, 200);
    // The position is divided by the scrollable range, -400 / (1000 - 200), not by the content
    // width. Restoring uses the new range and gives a positive view position: 0.5 * (1000 - 400) =
    // 300.
    EXPECT_FLOAT_EQ(p, -0.5f);
    // After the view grows to 400 the view is again in the middle.
    EXPECT_EQ(ZoomMaths::RestoredViewPosition(1000, 400, p), 300);
    // A content no larger than the view, and a NaN proportion, restore to 0.
    EXPECT_FLOAT_EQ(ZoomMaths::ProportionOf(0, 200, 200), 0.0f);
    EXPECT_EQ(ZoomMaths::RestoredViewPosition(1000, 200, std::nanf("")), 0);
}

class ZoomView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zoom.setBounds(0, 0, 200, 100);
        content = new SmartComponent("Content");
        content->setBounds(0, 0, 800, 400);
        // The view resolves the name "Content" in UpdateAfterChildrenLoading, so the child has to
        // be added before that call.
        zoom.AddRelativeChild(content);
        content->setVisible(true);
        zoom.UpdateAfterChildrenLoading();
        zoom.UpdateLayout();
        // Connected after the layout, so signals sent during set-up are not recorded. The any_cast
        // throws unless it names exactly the stored type, here a pointer to the signal.
        SSignalSlotEntry entry;
        EXPECT_TRUE(zoom.GetSignal("IsScrolling", entry));
        boost::any_cast<boost::signals2::signal<void(int)>*>(entry.value)->connect(
            [this](int v) { scrolling.push_back(v); });
    }
    ZoomableComponent zoom{"Zoom", "Content", "", true, false, true, true, true};
    SmartComponent* content = nullptr;
    std::vector<int> scrolling;
};

TEST_F(ZoomView, ProportionSlotClampsAndScrollingEndsWithOneZero)
{
    // The range comes from the viewport's visible size, since scroll bars can make that smaller
    // than the component's 200 by 100.
    const int rangeX = 800 - zoom.GetViewport().getViewWidth();
    const int rangeY = 400 - zoom.GetViewport().getViewHeight();
    zoom.ScrollToProportion(2.0, -1.0);
    EXPECT_EQ(zoom.GetViewArea().getPosition(), juce::Point<int>(rangeX, 0));
    // Not a number counts as the end.
    zoom.ScrollToProportion(0.0, std::nan(""));
    EXPECT_EQ(zoom.GetViewArea().getPosition(), juce::Point<int>(0, rangeY));
    EXPECT_EQ(scrolling, (std::vector<int>{1, 1}));
    EXPECT_TRUE(zoom.IsScrolling());
    // The timer is called by hand, so the test need not wait. The first call ends the scrolling
    // with a 0; the second finds nothing to end and sends nothing.
    zoom.timerCallback(ZoomableComponent::kScrollEndTimer);
    zoom.timerCallback(ZoomableComponent::kScrollEndTimer);
    EXPECT_EQ(scrolling, (std::vector<int>{1, 1, 0}));
}

TEST_F(ZoomView, ResizeKeepsTheScrollProportion)
{
    zoom.ScrollToProportion(0.5, 0.0);
    zoom.setBounds(0, 0, 400, 100);
    zoom.UpdateLayout();
    // The content follows the view's size; the view stays in its middle.
    const int range = content->getWidth() - zoom.GetViewport().getViewWidth();
    // The proportion is kept, not the pixel position, so the expected value is half of the new
    // range. One pixel is allowed for rounding.
    EXPECT_NEAR(zoom.GetViewArea().getX(), range / 2, 1);
}

// The viewed component hears each showing change once: from the view's
// children when it is visible, from the view itself when it is hidden.
class ShowingCounter : public SmartComponent
{
public:
    using SmartComponent::SmartComponent;
    void OnShowingChanged(bool showing) override
    {
        notices.push_back(showing);
        SmartComponent::OnShowingChanged(showing);
    }
    // Comparing the whole vector checks value and count together, so a notice delivered twice
    // fails too.
    std::vector<bool> notices;
};

TEST(ZoomShowing, TheViewedComponentHearsEachChangeOnce)
{
    ZoomableComponent zoom{"Zoom", "Content", "", true, false, true, true, true};
    zoom.setBounds(0, 0, 200, 100);
    auto* content = new ShowingCounter("Content");
    content->setBounds(0, 0, 800, 400);
    zoom.AddRelativeChild(content);
    content->setVisible(true);
    zoom.UpdateAfterChildrenLoading();
    content->notices.clear();

    zoom.OnShowingChanged(true);
    EXPECT_EQ(content->notices, std::vector<bool>{true});
    // Hiding may itself notify the content, so the notes are cleared afterwards and what remains
    // must come from the view's own call.
    content->setVisible(false);
    content->notices.clear();
    zoom.OnShowingChanged(false);
    EXPECT_EQ(content->notices, std::vector<bool>{false});
}

TEST_F(ZoomView, MissingAttachedComponentIsRefused)
{
    ZoomableComponent lonely("Lonely", "Nobody", "", true, false, true, true, true);
    try
    {
        // Caught by hand instead of with EXPECT_THROW so that the message can be checked;
        // ADD_FAILURE is reached when nothing was thrown.
        lonely.UpdateAfterChildrenLoading();
        ADD_FAILURE() << "no refusal";
    }
    catch (const ::Quarvin::CException& e)
    {
        EXPECT_NE(std::string(e.what()).find("ZoomableComponent Lonely : undefined attached_comp Nobody"),
                  std::string::npos);
    }
}

TEST(ZoomCreate, BothAdaptFlagsAreRefused)
{
    JuceTestSupport::XmlFragment xml(
        R"(<zoomablecomponent attached_comp="L" adapt-to-children-height="1" adapt-to-children-width="1"/>)");
    SShared shared;
    // If Create returns instead of throwing, delete frees the component, so a failing test does
    // not leak it.
    EXPECT_THROW(delete ZoomableComponent::Create(xml.Root(), "Z", shared), ::Quarvin::CException);
    // An absent attached_comp is refused in Create, whereas a name that matches no child is
    // refused later, in UpdateAfterChildrenLoading.
    JuceTestSupport::XmlFragment missing(R"(<zoomablecomponent zooming="1"/>)");
    EXPECT_THROW(delete ZoomableComponent::Create(missing.Root(), "Z", shared), ::Quarvin::CException);
}

}  // namespace
