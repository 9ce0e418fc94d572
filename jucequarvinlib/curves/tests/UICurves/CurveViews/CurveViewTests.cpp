// The curve views built from a gui file over fake data parameters: the
// drawn steps, the tracking trail, remanence dots and trails, and the
// editor's tools, edit gestures and undo through what it sends.
#include "UICurves/CurveViews/CurveEditor.h"
#include "UICurves/CurveViews/CurveSmallView.h"

#include "CurvesTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>

namespace
{
using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;

// Builds a small curve view and a curve editor from a gui file and drives them through fake
// parameters. Tests write a parameter's value or bytes and then call Change, which passes the news
// to the views listening to that id. Mouse strokes go the other way: the editor sends its curve to
// the fake parameter, where the tests read the bytes and the log of begin, write and end. The
// fixture sets up the data before the build and empties the logs afterwards, so a test sees just
// its own edits.
enum : uint32_t
{
    kCurve = 400,
    kRemanence = 401,
    kQuantization = 402,
    kTracking = 403,
    kActive = 404,
    kEditorCurve = 410
};

// A controller whose discrete index follows its value, as the plug-in's do.
class DiscreteController : public WidgetTests::FakeController
{
public:
    using FakeController::FakeController;
    int32_t GetDiscreteIndex() const override
    {
        // n values span n - 1 intervals, so with 8 of them 1/7 is index 1. Rounding absorbs the
        // float error, and a count of 0 or 1 gives index 0.
        const int32_t n = GetNbDiscreteValues();
        return n > 1 ? static_cast<int32_t>(std::lround(GetValue() * static_cast<float>(n - 1))) : 0;
    }
};

// Replaces the creation of controllers, so that views built from the gui file talk to the fake
// parameters. It also notes which views use which id, which Change relies on.
class CurveBuilder : public UIBuilder
{
public:
    explicit CurveBuilder(SmartComponent* root) : UIBuilder(nullptr, nullptr, root, 0) {}
    IParameterController* CreateParameterController(uint32_t id, SmartComponent*, IViewControlled* view) override
    {
        params[id].views.push_back(view);
        return new DiscreteController(id, params[id], view);
    }
    void SetParameterControllerId(IParameterController*, uint32_t) override {}
    // Announces a change but does not make one: write the value or data into params first, then
    // call this.
    void Change(uint32_t id)
    {
        for (auto* view : params[id].views)
            view->UpdateViewFromModel(id);
    }
    // Entries appear on first use, so tests can fill them before the build. A std::map leaves its
    // entries in place when others are added, so references to them stay valid.
    std::map<uint32_t, WidgetTests::FakeParam> params;
};

// Copies the floats as raw memory, four bytes each, the form in which a data parameter holds a
// curve: 49 values become 196 bytes.
std::vector<uint8_t> Bytes(const std::vector<float>& values)
{
    std::vector<uint8_t> bytes(values.size() * 4);
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

std::vector<float> Floats(const std::vector<uint8_t>& bytes)
{
    // Leftover bytes that do not make a whole float are dropped by the division. Copying with
    // memcpy avoids reading floats from a byte buffer in place.
    std::vector<float> values(bytes.size() / 4);
    std::memcpy(values.data(), bytes.data(), values.size() * 4);
    return values;
}

class CurveViews : public ::testing::Test
{
protected:
    void SetUp() override
    {
        JuceTestSupport::UseRepoResources();
        Quarvin::JuceQuarvinLib::Curves::RegisterUICurves();
        // Rises evenly from -1 through 0 at index 24 to 1 at index 48, so no two values are equal
        // and merged steps can be counted.
        std::vector<float> ramp(49);
        for (int i = 0; i < 49; ++i)
            ramp[static_cast<std::size_t>(i)] = -1.0f + 2.0f * static_cast<float>(i) / 48.0f;
        Data(kCurve, ramp);
        Data(kEditorCurve, std::vector<float>(49, 0.0f));
        Data(kRemanence, std::vector<float>(32 * 3, 0.0f));
        builder.params[kQuantization].discreteCount = 8;
        builder.params[kActive].value = 1.0f;
        // A fatal failure here makes GoogleTest skip the test body, which would otherwise use null
        // view pointers.
        ASSERT_TRUE(builder.BuildUI(CurvesTests::kData + "curveviews_gui.xml", "", false)) << builder.GetLastError();
        small = dynamic_cast<CurveSmallView*>(builder.FindWidget("Small"));
        editor = dynamic_cast<CurveEditor*>(builder.FindWidget("Editor"));
        ASSERT_NE(small, nullptr);
        ASSERT_NE(editor, nullptr);
        builder.Change(kCurve);
        builder.Change(kEditorCurve);
        // The build and the first updates may leave log entries, and tests such as the one with
        // drawing off compare the whole log.
        for (auto& [id, param] : builder.params)
            param.log.clear();
    }
    // Fills the parameter without telling the views; call Change afterwards once they are built.
    void Data(uint32_t id, const std::vector<float>& values)
    {
        builder.params[id].isData = true;
        builder.params[id].data = Bytes(values);
    }
    std::vector<float> EditorCurve() { return Floats(builder.params[kEditorCurve].data); }
    // Press, drag through the points and release, in the editor's pixels.
    void Stroke(std::initializer_list<juce::Point<float>> points)
    {
        // Needs at least one point, as the first is pressed and the last is released without a
        // check for an empty list.
        auto it = points.begin();
        editor->mouseDown(WidgetTests::MouseAt(*editor, *it));
        for (++it; it != points.end(); ++it)
            editor->mouseDrag(WidgetTests::MouseAt(*editor, *it));
        editor->mouseUp(WidgetTests::MouseAt(*editor, *(points.end() - 1)));
    }
    // The starting point of a sub path is included, so a curve of 49 values gives 50 points and
    // value i is found at i + 1.
    static std::vector<juce::Point<float>> Points(const juce::Path& path)
    {
        std::vector<juce::Point<float>> points;
        for (juce::Path::Iterator it(path); it.next();)
            points.emplace_back(it.x1, it.y1);
        return points;
    }

    // Must stay above builder, which takes its address on construction. Members are destroyed in
    // reverse order, so the builder goes before the root.
    SmartComponent root{"View Component"};
    CurveBuilder builder{&root};
    CurveSmallView* small = nullptr;
    CurveEditor* editor = nullptr;
};

TEST_F(CurveViews, SixteenStepsDrawFlatRunsOfThreeAndALastValue)
{
    ASSERT_EQ(small->GetValueCount(), 49);
    // 1/7 of the 8 settings is index 1, which stands for 16 steps.
    builder.params[kQuantization].value = 1.0f / 7.0f;
    builder.Change(kQuantization);
    EXPECT_EQ(small->GetQuantizeSteps(), 16);
    const auto points = Points(small->GetCurvePath());
    ASSERT_EQ(points.size(), 50u);
    std::set<float> heights;
    // Skips the starting point, so that the heights counted are those of the curve values.
    for (std::size_t i = 1; i < points.size(); ++i)
        heights.insert(points[i].y);
    EXPECT_EQ(heights.size(), 17u);
    EXPECT_EQ(points[2].y, points[1].y);
    EXPECT_EQ(points[3].y, points[1].y);
    // Points 1 to 3 are indices 0 to 2, the first flat run; point 4 is index 3 and begins the
    // next.
    EXPECT_NE(points[4].y, points[3].y);
    EXPECT_FLOAT_EQ(points[49].x, 480.0f);
    EXPECT_FLOAT_EQ(points[49].y, 0.0f) << "the last value, 1, at the top";
}

TEST_F(CurveViews, TrackingFollowsThePositionWhileActive)
{
    builder.params[kTracking].value = 100.2f;
    builder.Change(kTracking);
    EXPECT_EQ(small->GetTracking().direction, 1);
    // 0.2 * 24 + 24 = 28.8, rounded to 29.
    EXPECT_EQ(small->GetTracking().index, 29);
    EXPECT_GT(small->GetTrackingStops().size(), 2u);

    // No change is announced for the active parameter, so the view has to look it up itself. If it
    // did not, -100.5 would move the index to 12.
    builder.params[kActive].value = 0.0f;
    builder.params[kTracking].value = -100.5f;
    builder.Change(kTracking);
    EXPECT_FALSE(small->IsTrackingActive());
    EXPECT_EQ(small->GetTracking().index, 29) << "an inactive view does not move its trail";
}

TEST_F(CurveViews, ADataBlockOfAnotherSizeDrawsNothing)
{
    Data(kCurve, std::vector<float>(10, 0.5f));
    builder.Change(kCurve);
    EXPECT_TRUE(small->GetCurvePath().isEmpty());
    // Values from outside are kept within the curve's range.
    std::vector<float> wild(49, std::nanf(""));
    wild[1] = 1.0e30f;
    Data(kCurve, wild);
    builder.Change(kCurve);
    const auto points = Points(small->GetCurvePath());
    ASSERT_EQ(points.size(), 50u);
    // NaN is drawn as 0, on the middle line, and the huge value is held at 1, at the top. Neither
    // may reach the path, where it would spoil the bounds.
    EXPECT_FLOAT_EQ(points[1].y, 50.0f);
    EXPECT_FLOAT_EQ(points[2].y, 0.0f);
}

TEST_F(CurveViews, AViewWithoutItsCurveIsRefusedAtBuild)
{
    // A root and builder of its own keep the refused build away from the views the fixture has
    // already made.
    SmartComponent otherRoot{"View Component"};
    CurveBuilder other{&otherRoot};
    EXPECT_FALSE(other.BuildUI(CurvesTests::kData + "curveviews_missing_gui.xml", "", false));
    EXPECT_NE(other.GetLastError().find("Not curve param id for curve-small-view Lost"), std::string::npos)
        << other.GetLastError();
}

TEST_F(CurveViews, RemanenceRowsDrawADotAndTrails)
{
    // The data is laid out row by row, so column c of row r is at r * 3 + c.
    ASSERT_EQ(editor->GetRemanenceColumns(), 3);
    std::vector<float> rows(32 * 3, 0.0f);
    rows[0] = 10.0f;  // row 0: at 10, then back to 5, then on to 12
    rows[1] = 5.0f;
    rows[2] = 12.0f;
    rows[3] = -1.0f;  // row 1 starts at -1: nothing
    rows[4] = 30.0f;
    Data(kRemanence, rows);
    builder.Change(kRemanence);
    const auto dots = editor->GetRemanenceDots().getBounds();
    EXPECT_FLOAT_EQ(dots.getCentreX(), 100.0f);
    // The bounds cover all dots together, so a width of one dot also shows that row 1 drew none.
    EXPECT_FLOAT_EQ(dots.getWidth(), 16.0f);
    ASSERT_EQ(editor->GetRemanenceTrails().size(), 3u);
    const auto back = editor->GetRemanenceTrails()[1].getBounds();
    // The second trail is the way back from 10 to 5, at 10 pixels per index from 50 to 100.
    EXPECT_FLOAT_EQ(back.getX(), 50.0f);
    EXPECT_FLOAT_EQ(back.getRight(), 100.0f);
}

TEST_F(CurveViews, FreehandDrawsAndSendsAsOneEdit)
{
    const std::size_t before = editor->GetHistory().UndoDepth();
    // From the top-left corner to the middle of the top edge.
    Stroke({{0.0f, 0.0f}, {122.5f, 0.0f}, {245.0f, 0.0f}});
    const auto curve = EditorCurve();
    EXPECT_FLOAT_EQ(curve[0], 1.0f);
    EXPECT_FLOAT_EQ(curve[24], 1.0f);
    // 490 pixels over 49 values give 10 per index, so x = 245 is still index 24 and the next one
    // keeps its 0.
    EXPECT_FLOAT_EQ(curve[25], 0.0f);
    const auto& log = builder.params[kEditorCurve].log;
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log.front(), "begin");
    EXPECT_EQ(log.back(), "end");
    // The press, the drags and the release share one gesture, so the log must not open a second
    // one for a later drag.
    EXPECT_EQ(std::count(log.begin(), log.end(), "begin"), 1);
    EXPECT_EQ(editor->GetHistory().UndoDepth(), before + 1) << "the stroke is one undo step";
}

TEST_F(CurveViews, AShapeToolPreviewsThenWritesOnRelease)
{
    editor->SetTool(CurveEditor::kLine);
    // From the middle line at index 24 up to the top at index 48.
    editor->mouseDown(WidgetTests::MouseAt(*editor, {245.0f, 100.0f}));
    editor->mouseDrag(WidgetTests::MouseAt(*editor, {490.0f, 0.0f}));
    EXPECT_TRUE(editor->IsPreviewActive());
    EXPECT_FALSE(editor->GetPreviewPath().isEmpty());
    EXPECT_EQ(EditorCurve(), std::vector<float>(49, 0.0f)) << "nothing written while dragging";
    editor->mouseUp(WidgetTests::MouseAt(*editor, {490.0f, 0.0f}));
    const auto curve = EditorCurve();
    EXPECT_FLOAT_EQ(curve[24], 0.0f) << "the start index stays";
    // Index 36 is halfway between 24 and 48, so it gets half of the rise.
    EXPECT_NEAR(curve[36], 0.5f, 1e-5f);
    EXPECT_NEAR(curve[48], 1.0f, 1e-5f);
    EXPECT_FALSE(editor->IsPreviewActive());

    // A shape that starts and ends on one index changes nothing.
    editor->SetTool(CurveEditor::kSquare);
    // Both x positions fall in index 10, so the different heights do not matter.
    Stroke({{100.0f, 50.0f}, {101.0f, 20.0f}});
    EXPECT_EQ(EditorCurve(), curve);
}

TEST_F(CurveViews, TheExponentialToolHandsOverToTheCurvatureDrag)
{
    editor->SetTool(CurveEditor::kExponential);
    Stroke({{0.0f, 100.0f}, {245.0f, 20.0f}});
    EXPECT_EQ(editor->GetTool(), CurveEditor::kCurvature);
    // Rising from the middle line to 0.8 at index 24, fastest at first.
    const auto curve = EditorCurve();
    EXPECT_NEAR(curve[24], 0.8f, 1e-5f);
    // A straight line would be at 0.4 halfway, so anything above it shows the fast start.
    EXPECT_GT(curve[12], 0.4f);
    editor->mouseDown(WidgetTests::MouseAt(*editor, {300.0f, 100.0f}));
    EXPECT_EQ(editor->GetTool(), CurveEditor::kExponential) << "a press leaves the curvature drag";
    editor->mouseUp(WidgetTests::MouseAt(*editor, {300.0f, 100.0f}));
}

TEST_F(CurveViews, UndoAndRedoRestoreWholeCurves)
{
    Stroke({{0.0f, 0.0f}, {490.0f, 0.0f}});
    const auto drawn = EditorCurve();
    // One drag event crosses the whole width, so the indices between the two mouse positions must
    // be filled in as well.
    ASSERT_EQ(drawn, std::vector<float>(49, 1.0f));
    editor->Undo();
    EXPECT_EQ(EditorCurve(), std::vector<float>(49, 0.0f));
    editor->Redo();
    EXPECT_EQ(EditorCurve(), drawn);
    // Nothing left to redo; undo twice reaches the start and stops there.
    editor->Redo();
    EXPECT_EQ(EditorCurve(), drawn);
    // A redo at the end can make the next undo repeat the current curve, so three undos are enough
    // to reach the start whether or not that happens.
    editor->Undo();
    editor->Undo();
    editor->Undo();
    EXPECT_EQ(EditorCurve(), std::vector<float>(49, 0.0f));
}

TEST_F(CurveViews, WithDrawingOffThePressStillEndsItsEdit)
{
    editor->SetDrawingAllowed(false);
    Stroke({{0.0f, 0.0f}, {490.0f, 0.0f}});
    EXPECT_EQ(EditorCurve(), std::vector<float>(49, 0.0f));
    // The gesture must be closed even though nothing is written, or the parameter would be left in
    // an open edit.
    EXPECT_EQ(builder.params[kEditorCurve].log, (std::vector<std::string>{"begin", "end"}));
}

}  // namespace
