// The draggable point: what it reports to its owner, its colours, its hover
// animation, and the point style read from an element.
#include "UICurves/Points/DraggablePoint.h"

#include "CurvesTestSupport.h"

#include "CException.h"

#include <gtest/gtest.h>

namespace
{
using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;
using WidgetTests::MouseAt;

// Drives draggable points by calling their mouse, timer and paint methods directly, without a
// window. A recording owner writes each press, drag and release down as text and never moves the
// point, so what a point reports can be told apart from where it is. The owner also carries the
// point style, which the later tests set by hand or read from an xml element over a predefined
// style. The randomness marker is painted into an image and checked by its pixels.
class RecordingOwner : public SmartComponent, public DraggablePoint::Owner
{
public:
    // The size matters: reported positions are held within 0 to 200 across and 0 to 100 down.
    RecordingOwner() : SmartComponent("Owner") { setBounds(0, 0, 200, 100); }
    void OnPointDragged(DraggablePoint*, int index, juce::Point<int> position, const juce::MouseEvent&) override
    {
        log.push_back("drag " + std::to_string(index) + " " + position.toString().toStdString());
    }
    void OnPointPressed(DraggablePoint*, int index, juce::Point<int> position, const juce::MouseEvent&) override
    {
        log.push_back("press " + std::to_string(index) + " " + position.toString().toStdString());
    }
    void OnPointReleased(DraggablePoint*, int index, juce::Point<int> position, const juce::MouseEvent&) override
    {
        log.push_back("release " + std::to_string(index) + " " + position.toString().toStdString());
    }
    std::vector<std::string> log;
};

// A drag event from the point's press at local (13, 13) to (13 + dx, 13 + dy).
juce::MouseEvent DragBy(juce::Component& component, float dx, float dy)
{
    // The press position travels inside the event, so the offset from it is exactly (dx, dy),
    // fractions included.
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> down(13.0f, 13.0f);
    return juce::MouseEvent(source, down + juce::Point<float>(dx, dy), juce::ModifierKeys::leftButtonModifier, 1.0f,
                            0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now, down, now, 1, false);
}

struct DragCase
{
    const char* name;
    float dx;
    float dy;
    // The text after "drag 3 ", in the form "x, y" that a JUCE point prints.
    const char* reported;
};

class PointDrag : public ::testing::TestWithParam<DragCase>
{
protected:
    void SetUp() override
    {
        owner.mPointStyle.mShadow = false;
        point = std::make_unique<DraggablePoint>("P", &owner, 3, juce::Point<int>(50, 50));
        owner.addAndMakeVisible(*point);
    }
    // Declared before the point, so it is destroyed after it: the point is its child and was given
    // its address.
    RecordingOwner owner;
    std::unique_ptr<DraggablePoint> point;
};

TEST_P(PointDrag, ReportsTheClampedRoundedPositionAndStaysPut)
{
    const auto& c = GetParam();
    point->mouseDown(MouseAt(*point, {13, 13}));
    point->mouseDrag(DragBy(*point, c.dx, c.dy));
    point->mouseUp(DragBy(*point, c.dx, c.dy));
    // Checked with an assert, because the lines below index the log and would read past its end if
    // a report were missing.
    ASSERT_EQ(owner.log.size(), 3u);
    EXPECT_EQ(owner.log[0], "press 3 50, 50");
    EXPECT_EQ(owner.log[1], std::string("drag 3 ") + c.reported);
    // The release reports the point's own centre and not the drag's offset. It is still 50, 50
    // because this owner leaves the point where it was; moving it is the owner's business.
    EXPECT_EQ(owner.log[2], "release 3 50, 50");
    EXPECT_EQ(point->GetCentre(), juce::Point<int>(50, 50));
}

// The point starts at 50, 50. Halves go to the even number: 52.5 becomes 52 and 53.5 becomes 54.
// Positions outside stop on the owner's edge, which itself is allowed: -30 becomes 0, 550 becomes
// 200 and 140 becomes 100.
INSTANTIATE_TEST_SUITE_P(Offsets, PointDrag,
                         ::testing::Values(DragCase{"plain", 10, -5, "60, 45"},
                                           DragCase{"tie_down_to_even", 2.5f, 0, "52, 50"},
                                           DragCase{"tie_up_to_even", 3.5f, 0, "54, 50"},
                                           DragCase{"left_of_owner", -80, 0, "0, 50"},
                                           DragCase{"right_of_owner", 500, 0, "200, 50"},
                                           DragCase{"above_owner", 0, -90, "50, 0"},
                                           DragCase{"below_owner", 0, 90, "50, 100"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DraggablePoint, DisabledEditorLetsClicksThrough)
{
    RecordingOwner owner;
    DraggablePoint point("P", &owner, 0, {20, 20});
    owner.addAndMakeVisible(point);
    // Even the corner of the bounds catches the mouse while the owner is enabled, not just the
    // drawn circle.
    EXPECT_TRUE(point.hitTest(0, 0));
    owner.setEnabled(false);
    EXPECT_FALSE(point.hitTest(13, 13));
}

// With a null owner there is nobody to report to, so the three mouse calls must neither crash nor
// move the point.
TEST(DraggablePoint, OwnerlessPointIgnoresTheMouse)
{
    DraggablePoint point("P", nullptr, 0, {20, 20});
    point.mouseDown(MouseAt(point, {13, 13}));
    point.mouseDrag(DragBy(point, 5, 5));
    point.mouseUp(DragBy(point, 5, 5));
    EXPECT_EQ(point.GetCentre(), juce::Point<int>(20, 20));
}

TEST(DraggablePoint, FillFollowsOutlineWithHoverAlpha)
{
    RecordingOwner owner;
    owner.mPointStyle.mColour = juce::Colour(0xFF336699u);
    DraggablePoint point("P", &owner, 0, {20, 20});
    // No fill colour is set, so the fill borrows the outline's red, green and blue. Its alpha is
    // 0x4C = 76 of 255, about 0.3, at rest and 0x99 = 153, which is 0.6, under the mouse.
    EXPECT_EQ(point.FillColour(false).getARGB(), 0x4C336699u);
    EXPECT_EQ(point.FillColour(true).getARGB(), 0x99336699u);
    auto style = owner.mPointStyle;
    style.mFillColour = juce::Colour(0x20102030u);
    style.mKeepFillAlpha = true;
    point.SetStyle(style);
    // A fill that keeps its alpha is used as it stands, and hovering does not change it.
    EXPECT_EQ(point.FillColour(true).getARGB(), 0x20102030u);
}

TEST(DraggablePoint, QuickEnterAndExitGrowsFullyThenShrinksAndStops)
{
    RecordingOwner owner;
    DraggablePoint point("P", &owner, 0, {20, 20});
    point.UpdateLayout();
    // At rest the label font is 0.8 of the diameter: 0.8 * 10.4 = 8.32.
    EXPECT_NEAR(point.GetDiameter(), 10.4f, 1e-4f);
    EXPECT_NEAR(point.LabelFontHeight(), 8.32f, 1e-4f);
    point.mouseEnter(MouseAt(point, {13, 13}));
    // The exit arrives before the first timer tick. The growth must still run to its end, 1.5 *
    // 10.4 = 15.6, before the point shrinks again; turning round at once would leave the peak at
    // 10.4.
    point.mouseExit(MouseAt(point, {40, 40}));
    float peak = 0.0f;
    // The bound of 40 keeps an animation that never ends from hanging the test; the check on the
    // timer below then fails instead.
    for (int tick = 0; tick < 40 && point.isTimerRunning(); ++tick)
    {
        point.timerCallback();
        peak = std::max(peak, point.GetDiameter());
    }
    EXPECT_NEAR(peak, 15.6f, 1e-4f);
    EXPECT_NEAR(point.GetDiameter(), 10.4f, 1e-4f);
    EXPECT_FALSE(point.isTimerRunning());
}

juce::Image Paint(DraggablePoint& point)
{
    // The image starts out transparent, so a pixel with any alpha was drawn by the point.
    juce::Image image(juce::Image::ARGB, point.getWidth(), point.getHeight(), true);
    juce::Graphics g(image);
    point.PaintSmartComponent(g);
    return image;
}

TEST(DraggablePoint, OtherShapesDrawOnlyTheirLabel)
{
    RecordingOwner owner;
    owner.mPointStyle.mShadow = false;
    DraggablePoint point("P", &owner, 0, {20, 20});
    point.setSize(40, 40);
    point.UpdateLayout();
    EXPECT_NE(Paint(point).getPixelAt(20, 20 - 8).getAlpha(), 0);  // the circle's outline
    auto style = owner.mPointStyle;
    // Neither the circle (0) nor the square (1). The point was given no label, so the whole image
    // must stay empty.
    style.mShape = 2;
    point.SetStyle(style);
    const juce::Image blank = Paint(point);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(blank.getPixelAt(x, y).getAlpha(), 0) << x << "," << y;
}

TEST(RandomnessMarker, DrawsFadingRangesOnlyBeyondThePoint)
{
    RandomnessMarker marker("M");
    marker.setSize(100, 100);
    marker.mColour = juce::Colour(0xFFFF0000u);
    marker.mPointSize = 20;
    marker.mHighlighted = true;
    // Captures by reference, so each call paints with the fields as they are set at that moment.
    const auto paint = [&] {
        juce::Image image(juce::Image::ARGB, 100, 100, true);
        juce::Graphics g(image);
        marker.PaintSmartComponent(g);
        return image;
    };
    EXPECT_EQ(paint().getPixelAt(50, 30).getAlpha(), 0);  // no range, nothing
    marker.mRandomY = 0.8f;                                // tips at 10 and 90
    const juce::Image vertical = paint();
    EXPECT_GT(vertical.getPixelAt(50, 30).getAlpha(), 0);
    EXPECT_GT(vertical.getPixelAt(50, 70).getAlpha(), 0);  // mirrored below
    EXPECT_EQ(vertical.getPixelAt(30, 50).getAlpha(), 0);  // no horizontal range
    EXPECT_EQ(vertical.getPixelAt(50, 5).getAlpha(), 0);   // beyond the tip
    // A range of 0.1 over 100 pixels reaches from 45 to 55, which a point of size 20 around the
    // centre covers.
    marker.mRandomY = 0.1f;                                // within the point: hidden
    marker.mRandomX = 0.8f;
    const juce::Image horizontal = paint();
    EXPECT_GT(horizontal.getPixelAt(30, 50).getAlpha(), 0);
    EXPECT_GT(horizontal.getPixelAt(70, 50).getAlpha(), 0);
    EXPECT_EQ(horizontal.getPixelAt(50, 30).getAlpha(), 0);
}

struct StyleCase
{
    const char* name;
    const char* attributes;
    int shape;
    uint32_t colour;
    bool shadow;
    bool ring;
};

// The cases run as the suite "Attributes/PointStyle", so the plain test further down can use the
// name PointStyle without a clash.
class PointStyle : public ::testing::TestWithParam<StyleCase>
{
};

TEST_P(PointStyle, ReadsTheElementOverItsStyle)
{
    const auto& c = GetParam();
    JuceTestSupport::UseRepoResources();
    JuceTestSupport::XmlFragment xml(std::string("<root><styles><style name=\"S\" circled-pt=\"1\" pt-color=\"FF00FF00\"/>"
                                                 "</styles><e ") + c.attributes + "/></root>");
    SmartComponent root("View Component");
    CurvesTests::FakeBuilder builder(&root);
    SShared& shared = builder.GetShared();
    // The map refers to a node owned by the xml document, so the document has to outlive the
    // reading of the style.
    shared.predefinedStyles["S"] = xml.Root()->first_node("styles")->first_node("style");
    RecordingOwner owner;
    owner.ReadPointStyle(xml.Root()->first_node("e"), shared);
    EXPECT_EQ(owner.mPointStyle.mShape, c.shape);
    EXPECT_EQ(owner.mPointStyle.mColour.getARGB(), c.colour);
    // No case sets a fill colour, so it stays transparent white, even where the outline's colour
    // is given.
    EXPECT_EQ(owner.mPointStyle.mFillColour.getARGB(), 0x00FFFFFFu);
    EXPECT_EQ(owner.mPointStyle.mShadow, c.shadow);
    EXPECT_EQ(owner.mPointStyle.mShowRing, c.ring);
}

// An attribute on the element beats the one in the style: circled-pt="0" turns off the ring that
// the style asks for. Shape names are case sensitive, and an unknown one leaves the circle. The
// shadow is on only in the case that asks for it by attribute.
INSTANTIATE_TEST_SUITE_P(
    Attributes, PointStyle,
    ::testing::Values(StyleCase{"square", "pt-shape=\"square\"", 1, 0xFFFFFFFFu, false, false},
                      StyleCase{"wrong_case_keeps_circle", "pt-shape=\"Square\"", 0, 0xFFFFFFFFu, false, false},
                      StyleCase{"only_colour_drops_shadow", "pt-color=\"FF112233\"", 0, 0xFF112233u, false, false},
                      StyleCase{"shadow_kept_when_asked", "display-pt-shadow=\"1\"", 0, 0xFFFFFFFFu, true, false},
                      StyleCase{"style_fills_the_gaps", "predefined-style=\"S\"", 0, 0xFF00FF00u, false, true},
                      StyleCase{"element_wins_over_style", "predefined-style=\"S\" pt-color=\"FF0000FF\" circled-pt=\"0\"",
                                0, 0xFF0000FFu, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty truth value is an error and is not read as false or as a missing attribute.
TEST(PointStyle, EmptyTruthValueRefusesTheOwner)
{
    JuceTestSupport::XmlFragment xml("<e circled-pt=\"\"/>");
    SmartComponent root("View Component");
    CurvesTests::FakeBuilder builder(&root);
    RecordingOwner owner;
    EXPECT_THROW(owner.ReadPointStyle(xml.Root(), builder.GetShared()), ::Quarvin::CException);
}

}  // namespace
