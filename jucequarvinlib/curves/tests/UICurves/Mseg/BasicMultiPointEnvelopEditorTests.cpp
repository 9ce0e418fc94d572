// The multi-segment editor built from a gui file over fake parameters: the
// points it makes from them, the writes and edit gestures of drags, clicks
// and handle bends, snapping, the role parameters and the refusals.
#include "UICurves/Mseg/BasicMultiPointEnvelopEditor.h"

#include "MsegTestSupport.h"

#include <boost/any.hpp>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace
{
using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;
using MsegTests::Param;

// Four points at 0, 0.25, 0.5 and 1; levels 0, 1, 0.5, 0; straight segments.
void FourPoints(MsegTests::MsegFixture& f)
{
    f.SetPoints({{0.0f, 0.0f}, {0.25f, 1.0f}, {0.5f, 0.5f}, {1.0f, 0.0f}});
    for (uint32_t id : {Param::kCurve1, Param::kCurve2, Param::kCurve3})
        f.Fake(id).value = 0.5f;
    f.Fake(Param::kCount).discreteCount = 4;
    f.Fake(Param::kCount).value = 1.0f;
    f.Fake(Param::kEditedPoint).discreteCount = 4;
    f.Fake(Param::kFeedbackPhase).discreteCount = 4;
}

class Mseg : public MsegTests::MsegFixture
{
protected:
    void SetUp() override
    {
        FourPoints(*this);
        BuildAndShow("mseg_gui.xml");
        editor = ui.Find<BasicMultiPointEnvelopEditor>("Mseg");
        ASSERT_NE(editor, nullptr);
        ClearLogs();
    }

    int X(float u) { return MsegFixture::X(*editor, u); }
    float U(int x) { return MsegFixture::U(*editor, x); }

    BasicMultiPointEnvelopEditor* editor = nullptr;
};

TEST_F(Mseg, PointsComeFromTheParameters)
{
    ASSERT_EQ(editor->GetNumPoints(), 4);
    // 400 wide; times inside the reach of a hovered point's ring from each
    // side, so the ends draw whole; levels over 264 - 64 pixels below a half point.
    EXPECT_EQ(editor->EdgeInsetX(), DraggablePoint::Reach(64, true));
    EXPECT_EQ(editor->GetPointCentre(0), juce::Point<int>(editor->EdgeInsetX(), 232));
    EXPECT_EQ(editor->GetPointCentre(1), juce::Point<int>(X(0.25f), 32));
    EXPECT_EQ(editor->GetPointCentre(2), juce::Point<int>(X(0.5f), 132));
    EXPECT_EQ(editor->GetPointCentre(3), juce::Point<int>(400 - editor->EdgeInsetX(), 232));
    EXPECT_EQ(editor->GetPoint(0)->getWidth(), 64);
    // A straight segment puts its handle on the middle of the line.
    EXPECT_NEAR(editor->GetSegment(1)->getBounds().getCentreX(), (X(0.25f) + X(0.5f)) / 2, 1);
    EXPECT_EQ(editor->GetSegment(1)->getBounds().getCentreY(), 82);
    EXPECT_TRUE(editor->GetPoint(0)->GetStyle().mShowRing);
}

TEST_F(Mseg, DragIsOneGesturePerParameterInBeginSetEndOrder)
{
    Drag(*editor->GetPoint(1), {20, 50});
    const auto& time = Log(Param::kP2Time);
    ASSERT_GE(time.size(), 3u);
    EXPECT_EQ(time.front(), "begin");
    EXPECT_EQ(time.back(), "end");
    EXPECT_EQ(std::count(time.begin(), time.end(), "begin"), 1);
    EXPECT_NEAR(Fake(Param::kP2Time).value, U(X(0.25f) + 20), 1e-6f);
    EXPECT_NEAR(Fake(Param::kP2Level).value, 0.75f, 1e-6f);
    EXPECT_EQ(Log(Param::kP2Level).front(), "begin");
    EXPECT_EQ(Log(Param::kP2Level).back(), "end");
    // The dragged point is the selected one: its mirror follows in the same gesture.
    EXPECT_EQ(Log(Param::kEditedX).front(), "begin");
    EXPECT_EQ(Log(Param::kEditedX).back(), "end");
    EXPECT_NEAR(Fake(Param::kEditedX).value, U(X(0.25f) + 20), 1e-6f);
    EXPECT_EQ(editor->GetPointCentre(1), juce::Point<int>(X(0.25f) + 20, 82));
}

TEST_F(Mseg, DragStaysBetweenItsNeighboursAndTheEndsStayPinned)
{
    Drag(*editor->GetPoint(1), {300, 0});
    EXPECT_EQ(editor->GetPointCentre(1).x, X(0.5f));
    EXPECT_NEAR(Fake(Param::kP2Time).value, 0.5f, 1e-6f);
    Drag(*editor->GetPoint(3), {-150, -100});
    EXPECT_EQ(editor->GetPointCentre(3).x, X(1.0f));
    EXPECT_NEAR(Fake(Param::kP4Time).value, 1.0f, 1e-6f);
    Drag(*editor->GetPoint(0), {60, 0});
    EXPECT_EQ(editor->GetPointCentre(0).x, X(0.0f));
}

TEST_F(Mseg, ClickOnFreeSpaceAddsAPointAsOneUndoableStep)
{
    MsegTests::RecordingUndo undo;
    editor->SetUndoSystem(&undo);
    // Three points: 0, 0.25 and the end.
    Fake(Param::kP3Time).value = 1.0f;
    Fake(Param::kP3Level).value = 0.0f;
    Change(Param::kCount, 2.0f / 3.0f);
    ASSERT_EQ(editor->GetNumPoints(), 3);
    ClearLogs();
    Press(*editor, {300, 132});
    Release(*editor, {300, 132});
    ASSERT_EQ(editor->GetNumPoints(), 4);
    EXPECT_EQ(undo.names, (std::vector<std::string>{"begin Mseg : Adding Point", "end"}));
    EXPECT_NEAR(Fake(Param::kCount).value, 1.0f, 1e-6f);
    // The new point is third: times and levels from it on were written.
    EXPECT_NEAR(Fake(Param::kP3Time).value, U(300), 1e-6f);
    EXPECT_NEAR(Fake(Param::kP3Level).value, 0.5f, 1e-6f);
    EXPECT_NEAR(Fake(Param::kP4Time).value, 1.0f, 1e-6f);
    EXPECT_EQ(Log(Param::kCount), (std::vector<std::string>{"begin", "set 1.000000", "end"}));
    // Its right segment is straight.
    EXPECT_FLOAT_EQ(editor->GetSegmentCurve(2), 0.5f);
    // A full editor adds nothing.
    Press(*editor, {350, 50});
    Release(*editor, {350, 50});
    EXPECT_EQ(editor->GetNumPoints(), 4);
}

TEST_F(Mseg, RightPressRemovesOnReleaseButNeverTheFirstOrThePinnedLast)
{
    const auto right = juce::ModifierKeys::rightButtonModifier;
    Drag(*editor->GetPoint(0), {0, 0}, right);
    Drag(*editor->GetPoint(3), {0, 0}, right);
    EXPECT_EQ(editor->GetNumPoints(), 4);
    Drag(*editor->GetPoint(1), {0, 0}, right);
    ASSERT_EQ(editor->GetNumPoints(), 3);
    EXPECT_NEAR(Fake(Param::kCount).value, 2.0f / 3.0f, 1e-6f);
    // The later points moved down one place.
    EXPECT_NEAR(Fake(Param::kP2Time).value, 0.5f, 1e-6f);
    EXPECT_NEAR(Fake(Param::kP2Level).value, 0.5f, 1e-6f);
    // Two points is the minimum.
    Drag(*editor->GetPoint(1), {0, 0}, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ(editor->GetNumPoints(), 2);
    Drag(*editor->GetPoint(1), {0, 0}, right);
    EXPECT_EQ(editor->GetNumPoints(), 2);
}

TEST_F(Mseg, HandleDragBendsTheSegmentAsOneGesture)
{
    auto* handle = editor->GetSegment(0);  // a rising segment
    Drag(*handle, {0, -25});
    // Half a unit up: the bend of a rising segment goes negative.
    EXPECT_NEAR(editor->GetSegmentBend(0), std::expm1(-0.5f), 1e-5f);
    EXPECT_NEAR(Fake(Param::kCurve1).value, (10.0f + std::expm1(-0.5f)) / 20.0f, 1e-5f);
    EXPECT_EQ(Log(Param::kCurve1).front(), "begin");
    EXPECT_EQ(Log(Param::kCurve1).back(), "end");
    EXPECT_EQ(std::count(Log(Param::kCurve1).begin(), Log(Param::kCurve1).end(), "begin"), 1);
    // The fine drag is ten times slower; a falling segment bends the other way.
    Drag(*editor->GetSegment(2), {0, -25}, juce::ModifierKeys::rightButtonModifier);
    EXPECT_NEAR(editor->GetSegmentBend(2), std::expm1(0.05f), 1e-5f);
    // A double click straightens it again.
    editor->GetSegment(0)->mouseDoubleClick(WidgetTests::MouseAt(*editor->GetSegment(0), {5, 5}));
    EXPECT_FLOAT_EQ(Fake(Param::kCurve1).value, 0.5f);
}

TEST_F(Mseg, CurveParameterReshapesThePath)
{
    const auto straight = editor->GetCurvePath();
    Change(Param::kCurve2, 1.0f);  // bend +10: stays near the start level
    EXPECT_NEAR(editor->GetSegmentBend(1), 10.0f, 1e-5f);
    EXPECT_NE(editor->GetCurvePath(), straight);
    // The handle sits on the bent curve, near the start level.
    EXPECT_LT(std::abs(editor->GetSegment(1)->getBounds().getCentreY() - 32), 3);
}

// Points and handles that move together redraw the curve once at the end:
// after each such change the shown curve is the one their places make.
TEST_F(Mseg, CurveFollowsEveryChangeThatMovesManyPoints)
{
    const auto right = juce::ModifierKeys::rightButtonModifier;
    Fake(Param::kP3Time).value = 1.0f;
    Fake(Param::kP3Level).value = 0.0f;
    const std::vector<std::pair<std::string, std::function<void()>>> steps = {
        {"built", [] {}},
        {"model count down", [this] { Change(Param::kCount, 2.0f / 3.0f); }},
        {"click adds", [this] {
             Press(*editor, {300, 132});
             Release(*editor, {300, 132});
         }},
        {"right press removes", [this, right] { Drag(*editor->GetPoint(1), {0, 0}, right); }},
        {"model count up", [this] { Change(Param::kCount, 1.0f); }},
        {"drag moves a point", [this] { Drag(*editor->GetPoint(1), {10, 20}); }},
        {"model moves a point", [this] { Change(Param::kP2Level, 0.2f); }},
        {"model bends a segment", [this] { Change(Param::kCurve1, 0.9f); }},
        {"bigger", [this] { editor->setSize(500, 300); }},
    };
    juce::Path before;
    for (const auto& [name, step] : steps)
    {
        step();
        const juce::Path shown = editor->GetCurvePath();
        editor->UpdateCurvePath();
        EXPECT_EQ(shown, editor->GetCurvePath()) << name;
        EXPECT_NE(shown, before) << name;
        before = shown;
    }
}

TEST_F(Mseg, SnappingPullsOntoGridLinesWithinTheMagnetism)
{
    Change(Param::kSnap, 1.0f);
    ASSERT_TRUE(editor->IsSnapping());
    // Eight columns over the time line, the point on the second line: 25
    // pixels on lies more than half a cell from a line, 8 only a fifth of one.
    const int line = X(0.25f);
    Drag(*editor->GetPoint(1), {25, 0});
    EXPECT_EQ(editor->GetPointCentre(1).x, line + 25);
    Drag(*editor->GetPoint(1), {-17, 0});
    EXPECT_EQ(editor->GetPointCentre(1).x, line);
    EXPECT_NEAR(Fake(Param::kP2Time).value, 0.25f, 1e-6f);
}

TEST_F(Mseg, GridSizeSlotAndAZeroGridLeaveSnappingOff)
{
    SSignalSlotEntry slot;
    ASSERT_TRUE(editor->GetSlot("SetGridSize", slot));
    auto setGrid = boost::any_cast<std::function<void(double, double)>>(slot.value);
    setGrid(0.34, 0.0);
    EXPECT_EQ(editor->GetGridSizeX(), 64);
    Change(Param::kSnap, 1.0f);
    EXPECT_TRUE(editor->IsSnapping());

    // A grid of 0 from the file turns snapping off instead of dividing by it.
    MsegTests::MsegFixture other;
    FourPoints(other);
    other.Fake(Param::kSnap).value = 1.0f;
    other.BuildAndShow(other.WithAttributes("mseg_gui.xml", {{"grid-size=\"8\"", "grid-size=\"0\""}}));
    auto* zero = other.ui.Find<BasicMultiPointEnvelopEditor>("Mseg");
    ASSERT_NE(zero, nullptr);
    other.Change(Param::kSnap, 1.0f);
    EXPECT_FALSE(zero->IsSnapping());
    other.Drag(*zero->GetPoint(1), {7, 0});
    EXPECT_EQ(zero->GetPointCentre(1).x, MsegFixture::X(*zero, 0.25f) + 7);
    const juce::Image image = zero->createComponentSnapshot(zero->getLocalBounds(), false, 1.0f);
    EXPECT_EQ(image.getWidth(), 400);
}

TEST_F(Mseg, EditedPointBeyondTheLastSelectsTheLastAndWritesItBack)
{
    Fake(Param::kEditedPoint).discreteCount = 8;
    Change(Param::kEditedPoint, 1.0f);  // index 7 of 4 points
    EXPECT_EQ(editor->GetSelectedPoint(), 3);
    EXPECT_NEAR(Fake(Param::kEditedPoint).value, 3.0f / 7.0f, 1e-6f);
    EXPECT_EQ(Log(Param::kEditedPoint).back(), "end");
}

TEST_F(Mseg, EditedXMovesTheSelectedPointWithinItsNeighbours)
{
    Change(Param::kEditedPoint, 1.0f / 3.0f);
    ASSERT_EQ(editor->GetSelectedPoint(), 1);
    Change(Param::kEditedX, 0.9f);
    EXPECT_FLOAT_EQ(editor->GetPointX(1), 0.5f);
    EXPECT_NEAR(Fake(Param::kP2Time).value, 0.5f, 1e-6f);
    Change(Param::kEditedY, 0.25f);
    EXPECT_EQ(editor->GetPointCentre(1).y, 182);
}

TEST_F(Mseg, LinkedEndsShareTheirLevel)
{
    Change(Param::kLink, 1.0f);
    ASSERT_TRUE(editor->IsLinked());
    Change(Param::kP1Level, 0.5f);
    EXPECT_FLOAT_EQ(editor->GetPointY(3), 0.5f);
    EXPECT_NEAR(Fake(Param::kP4Level).value, 0.5f, 1e-6f);
    // A time change does not travel.
    Change(Param::kP1Time, 0.2f);
    EXPECT_NEAR(Fake(Param::kP4Time).value, 1.0f, 1e-6f);
    // A double click resets both ends.
    editor->GetPoint(3)->mouseDoubleClick(WidgetTests::MouseAt(*editor->GetPoint(3), {32, 32}));
    EXPECT_NEAR(Fake(Param::kP1Level).value, 0.0f, 1e-6f);
    EXPECT_NEAR(Fake(Param::kP4Level).value, 0.0f, 1e-6f);
}

TEST_F(Mseg, StatusSlotAnswersOnlyItsOwnNumber)
{
    SSignalSlotEntry slot;
    ASSERT_TRUE(editor->GetSlot("Status", slot));
    auto status = boost::any_cast<std::function<void(int, int)>>(slot.value);
    status(1, 1);
    EXPECT_EQ(editor->GetStatus(), BasicMultiPointEnvelopEditor::kActive);
    status(0, 1);
    EXPECT_EQ(editor->GetStatus(), BasicMultiPointEnvelopEditor::kDisplayed);
    EXPECT_FALSE(editor->IsEditable());
    EXPECT_FALSE(editor->GetPoint(1)->isVisible());
    EXPECT_EQ(editor->GetSegmentColour(), juce::Colour(0xFF808080u));
    status(0, 3);
    EXPECT_TRUE(editor->GetPoint(1)->isVisible());
    EXPECT_EQ(editor->GetSegmentColour(), juce::Colour(0xFF40C0FFu));
}

TEST_F(Mseg, FeedbackMarkerFollowsThePlayedSegment)
{
    Change(Param::kFeedbackPhase, 1.0f / 3.0f);  // the segment ending on point 1
    Change(Param::kPhasePosition, 0.5f);
    const auto marker = editor->ComputeFeedbackMarker();
    EXPECT_NEAR(marker.getCentreX(), (X(0.0f) + X(0.25f)) / 2.0f, 1e-3f);
    EXPECT_NEAR(marker.getCentreY(), 132.0f, 1e-3f);
    const juce::Image image = editor->createComponentSnapshot(editor->getLocalBounds(), false, 1.0f);
    // Inside the dot, above the curve: the segment colour at 0x66 without glow.
    const auto dot = image.getPixelAt(juce::roundToInt(marker.getCentreX()) - 8, 132);
    EXPECT_GT(dot.getBlue(), 200);
    EXPECT_NEAR(dot.getAlpha(), 0x66, 12);
    Change(Param::kFeedbackPhase, 0.0f);
    EXPECT_TRUE(editor->ComputeFeedbackMarker().isEmpty());
}

TEST_F(Mseg, ModelCountAboveTheMostPointsIsClamped)
{
    Fake(Param::kCount).discreteCount = 64;
    Change(Param::kCount, 1.0f);
    EXPECT_EQ(editor->GetNumPoints(), 4);
    Change(Param::kCount, 0.0f);
    EXPECT_EQ(editor->GetNumPoints(), 2);
}

TEST_F(Mseg, PaintsGridCurveAndFill)
{
    const juce::Image image = editor->createComponentSnapshot(editor->getLocalBounds(), false, 1.0f);
    // On the falling line between the handle and the next point.
    const auto on = editor->GetPointCentre(1).toFloat() +
                    (editor->GetPointCentre(2) - editor->GetPointCentre(1)).toFloat() * 0.66f;
    const auto line = image.getPixelAt(juce::roundToInt(on.x), juce::roundToInt(on.y));
    EXPECT_GT(line.getBlue(), 150);
    EXPECT_GT(line.getAlpha(), 150);
    // Under the curve: the faint fill of the segment colour.
    const auto fill = image.getPixelAt(150, 220);
    EXPECT_GT(fill.getAlpha(), 10);
    EXPECT_LT(fill.getAlpha(), 80);
    // Above the curve and off the grid lines: nothing.
    EXPECT_EQ(image.getPixelAt(310, 20).getAlpha(), 0);
    // A grid line every eighth of the time line, the fourth stronger.
    EXPECT_GT(image.getPixelAt(X(0.5f), 10).getAlpha(), image.getPixelAt(X(0.125f), 10).getAlpha());
    EXPECT_GT(image.getPixelAt(X(0.125f), 10).getAlpha(), 0);
}

struct RefusalCase
{
    const char* name;
    const char* attributes;
    const char* fifthParam;
    const char* message;
};

class MsegRefusal : public ::testing::TestWithParam<RefusalCase>
{
};

TEST_P(MsegRefusal, IsRefusedAtBuild)
{
    MsegTests::MsegFixture fixture;
    const std::string file = fixture.WithAttributes(
        "mseg_bad_gui.xml", {{"ATTRS", GetParam().attributes}, {"TITLE", GetParam().fifthParam}});
    EXPECT_FALSE(fixture.ui.Build(file));
    EXPECT_NE(fixture.ui.builder.GetLastError().find(GetParam().message), std::string::npos)
        << fixture.ui.builder.GetLastError();
}

INSTANTIATE_TEST_SUITE_P(
    Mseg, MsegRefusal,
    ::testing::Values(RefusalCase{"NoMaxPoints", "", "E", "Attribute (max-points) required not defined"},
                      RefusalCase{"OnePoint", "max-points=\"1\"", "E", "max-points must be between 2"},
                      RefusalCase{"MinAboveMax", "max-points=\"2\" min-points=\"3\"", "E", "min-points must be between"},
                      RefusalCase{"BadTruthValue", "max-points=\"2\" bipolar=\"yes\"", "E", "required 0 or 1"},
                      RefusalCase{"SnapWithoutGrid", "max-points=\"2\"", "Snap To Grid",
                                  "Attribute (grid-size) required not defined"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
