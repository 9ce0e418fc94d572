// The loopable multi-segment editor over fake parameters: the sustain
// point's rules, the pins and their limits, loops that follow added and
// removed points.
#include "UICurves/Mseg/LoopableMultipointEnvelopEditor.h"

#include "MsegTestSupport.h"

#include <gtest/gtest.h>

// The file's own names: its unity batch holds other test files.
namespace LoopableMultipointEnvelopEditorTestsLocal
{

namespace
{
using namespace Quarvin::JuceQuarvinLib;

enum : uint32_t
{
    kCount = 118,
    kSustain = 119,
    kLoopStart = 120,
    kLoopOn = 121
};

class Loop : public MsegTests::MsegFixture
{
protected:
    void SetUp() override
    {
        // Six points at 0, 0.2, ..., 1, all at half level.
        for (uint32_t i = 0; i < 6; ++i)
        {
            Fake(101 + 2 * i).value = 0.2f * static_cast<float>(i);
            Fake(102 + 2 * i).value = 0.5f;
        }
        for (uint32_t id = 113; id <= 117; ++id)
            Fake(id).value = 0.5f;
        for (uint32_t id : std::initializer_list<uint32_t>{kCount, kSustain, kLoopStart, 248u})
            Fake(id).discreteCount = id == 248u ? 16 : 6;
        Fake(kCount).value = 1.0f;
        SetIndex(kSustain, 3);
        SetIndex(kLoopStart, 1);
        Fake(248).value = 1.0f / 15.0f;
        Fake(202).value = 0.0f;
        Fake(203).value = 1.0f;
        BuildAndShow("mseg_loop_gui.xml");
        editor = ui.Find<LoopableMultipointEnvelopEditor>("Loop");
        ASSERT_NE(editor, nullptr);
        ClearLogs();
    }
    void SetIndex(uint32_t id, int index) { Fake(id).value = static_cast<float>(index) / 5.0f; }
    void ChangeIndex(uint32_t id, int index) { Change(id, static_cast<float>(index) / 5.0f); }
    int Index(uint32_t id) { return static_cast<int>(std::lround(Fake(id).value * 5.0f)); }
    bool Marked(int i) { return editor->GetPoint(i)->GetStyle().mClipImageToCircle; }

    LoopableMultipointEnvelopEditor* editor = nullptr;
};

TEST_F(Loop, SustainModeMarksTheSustainPointAndHidesThePins)
{
    EXPECT_FALSE(editor->IsLoopActive());
    EXPECT_EQ(editor->GetLoopEnd(), 3);
    EXPECT_TRUE(Marked(3));
    EXPECT_FALSE(editor->GetStartPin()->isVisible());
    // The last point cannot hold it: the one before takes it and is written back.
    ChangeIndex(kSustain, 5);
    EXPECT_EQ(editor->GetLoopEnd(), 4);
    EXPECT_EQ(Index(kSustain), 4);
    EXPECT_TRUE(Marked(4));
    EXPECT_FALSE(Marked(3));
    // Nor the first: a sustain value of 0 is ignored.
    ChangeIndex(kSustain, 0);
    EXPECT_EQ(editor->GetLoopEnd(), 4);
    // A double click moves it.
    editor->GetPoint(2)->mouseDoubleClick(WidgetTests::MouseAt(*editor->GetPoint(2), {32, 32}));
    EXPECT_EQ(Index(kSustain), 2);
    EXPECT_TRUE(Marked(2));
}

TEST_F(Loop, PinsJumpFromPointToPointWithinTheirLimits)
{
    Change(kLoopOn, 1.0f);
    ASSERT_TRUE(editor->IsLoopActive());
    auto* start = editor->GetStartPin();
    auto* end = editor->GetEndPin();
    ASSERT_TRUE(start->isVisible());
    // Each pin on its point.
    EXPECT_EQ(start->getX(), editor->GetPointCentre(editor->GetLoopStart()).x);
    EXPECT_EQ(end->getRight(), editor->GetPointCentre(editor->GetLoopEnd()).x);
    // Past the end pin: one point before the end.
    Drag(*start, {350, 0});
    EXPECT_EQ(editor->GetLoopStart(), 2);
    EXPECT_EQ(Index(kLoopStart), 2);
    EXPECT_EQ(Log(kLoopStart).front(), "begin");
    EXPECT_EQ(Log(kLoopStart).back(), "end");
    // Onto the last point: the end stays on the point before it.
    Drag(*end, {300, 0});
    EXPECT_EQ(editor->GetLoopEnd(), 4);
    EXPECT_EQ(Index(kSustain), 4);
    EXPECT_EQ(end->getRight(), editor->GetPointCentre(4).x);
    // Back before the start: one after it.
    Drag(*end, {-400, 0});
    EXPECT_EQ(editor->GetLoopEnd(), 3);
}

TEST_F(Loop, LoopFollowsPointsAddedAndRemovedBeforeIt)
{
    Change(kLoopOn, 1.0f);
    ChangeIndex(kCount, 4);  // five points: room for one more
    Fake(109).value = 1.0f;  // the fifth point is the end
    Change(109, 1.0f);
    ASSERT_EQ(editor->GetNumPoints(), 5);
    ASSERT_EQ(editor->GetLoopStart(), 1);
    ASSERT_EQ(editor->GetLoopEnd(), 3);
    Press(*editor, {50, 100});
    Release(*editor, {50, 100});
    ASSERT_EQ(editor->GetNumPoints(), 6);
    EXPECT_EQ(editor->GetLoopStart(), 2);
    EXPECT_EQ(editor->GetLoopEnd(), 4);
    EXPECT_EQ(Index(kLoopStart), 2);
    EXPECT_EQ(Index(kSustain), 4);
    Drag(*editor->GetPoint(1), {0, 0}, juce::ModifierKeys::rightButtonModifier);
    ASSERT_EQ(editor->GetNumPoints(), 5);
    EXPECT_EQ(editor->GetLoopStart(), 1);
    EXPECT_EQ(editor->GetLoopEnd(), 3);
    EXPECT_EQ(Index(kLoopStart), 1);
    EXPECT_EQ(Index(kSustain), 3);
}

TEST_F(Loop, LoopStartBeyondTheEndPushesTheEnd)
{
    Change(kLoopOn, 1.0f);
    ChangeIndex(kLoopStart, 3);
    EXPECT_EQ(editor->GetLoopStart(), 3);
    EXPECT_EQ(editor->GetLoopEnd(), 4);
    EXPECT_EQ(Index(kSustain), 4);
}

TEST_F(Loop, SustainOnTheFirstPointNeverGivesANegativeLoopStart)
{
    Change(kLoopOn, 1.0f);
    ChangeIndex(kLoopStart, 2);
    ChangeIndex(kSustain, 0);
    EXPECT_EQ(editor->GetLoopStart(), 0);
    EXPECT_EQ(Index(kLoopStart), 0);
    EXPECT_GE(editor->GetStartPin()->getX(), 0);
}

TEST_F(Loop, PinsHideOutsideTheActiveStatus)
{
    Change(kLoopOn, 1.0f);
    editor->SetStatus(BasicMultiPointEnvelopEditor::kHighlighted);
    EXPECT_FALSE(editor->GetStartPin()->isVisible());
    EXPECT_FALSE(editor->GetEndPin()->isVisible());
    editor->SetStatus(BasicMultiPointEnvelopEditor::kActive);
    EXPECT_TRUE(editor->GetEndPin()->isVisible());
}

TEST_F(Loop, PaintsTheLoopRegionBetweenThePins)
{
    Change(kLoopOn, 1.0f);
    const juce::Image image = editor->createComponentSnapshot(editor->getLocalBounds(), false, 1.0f);
    // Inside the loop, below the pins and away from the curve: the loop tint.
    EXPECT_GT(image.getPixelAt(250, 40).getAlpha(), 0);
    // Outside it: nothing.
    EXPECT_EQ(image.getPixelAt(450, 40).getAlpha(), 0);
    // The pin line on the loop's first point.
    EXPECT_GT(image.getPixelAt(editor->GetStartPin()->getX(), 250).getAlpha(), 100);
}

}  // namespace

} // namespace LoopableMultipointEnvelopEditorTestsLocal
