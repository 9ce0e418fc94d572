// Drawing, erasing and regeneration on a multi-segment editor over fake
// parameters: four points per drawn column, range erasing, repeatable
// random targets, and no drawing without a grid.
#include "UICurves/Mseg/MsegRegenDrawingFeature.h"

#include "MsegTestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
using namespace Quarvin::JuceQuarvinLib;
using DrawEditor = MsegRegenDrawingFeature<BasicMultiPointEnvelopEditor>;

enum : uint32_t
{
    kCount = 248,
    kRegenOn = 250,
    kRegenAmount = 251,
    kTool = 252
};

class Drawing : public MsegTests::MsegFixture
{
protected:
    void SetUp() override { Open("mseg_loop_gui.xml"); }
    void Open(const std::string& file)
    {
        Fake(kCount).discreteCount = 16;
        Fake(kCount).value = 1.0f / 15.0f;  // two points
        Fake(201).value = 0.0f;
        Fake(202).value = 0.0f;
        Fake(203).value = 1.0f;
        Fake(204).value = 0.0f;
        Fake(kTool).discreteCount = 4;
        for (uint32_t id = 233; id <= 247; ++id)
            Fake(id).value = 0.5f;  // straight segments
        BuildAndShow(file);
        editor = ui.Find<DrawEditor>("Draw");
        ASSERT_NE(editor, nullptr);
        ClearLogs();
    }
    std::vector<int> CentresX()
    {
        std::vector<int> xs;
        for (int i = 0; i < editor->GetNumPoints(); ++i)
            xs.push_back(editor->GetPointCentre(i).x);
        return xs;
    }

    int X(float u) { return MsegFixture::X(*editor, u); }

    DrawEditor* editor = nullptr;
};

TEST_F(Drawing, FlatStrokeFillsAnEmptyColumnWithFourPoints)
{
    Change(kTool, 1.0f / 3.0f);
    ASSERT_EQ(editor->GetDrawingMode(), DrawEditor::kFlat);
    Press(*editor, {350, 100});  // the press adds a point of its own
    Move(*editor, {250, 150});   // column 2 of 4 of the time line
    Release(*editor, {250, 150});
    EXPECT_EQ(CentresX(), (std::vector<int>{X(0.0f), X(0.5f), X(0.5f), X(0.75f), X(0.75f), 350, X(1.0f)}));
    // In: the curve's level at the column's start; the shape at the mouse;
    // out: the curve's level at its end, on the line from the first point
    // (at the bottom, 232) to the one the press added (350, 100).
    // Levels go through the 0..1 model and back: a pixel may be lost to truncation.
    const auto level = [&](int x) {
        return 232.0f - 132.0f * static_cast<float>(x - X(0.0f)) / static_cast<float>(350 - X(0.0f));
    };
    EXPECT_NEAR(editor->GetPointCentre(1).y, level(X(0.5f)), 1);
    EXPECT_NEAR(editor->GetPointCentre(2).y, 150, 1);
    EXPECT_NEAR(editor->GetPointCentre(3).y, 150, 1);
    EXPECT_NEAR(editor->GetPointCentre(4).y, level(X(0.75f)), 1);
    EXPECT_EQ(editor->GetPointCentres().size(), 7u);
    EXPECT_NEAR(Fake(kCount).value, 6.0f / 15.0f, 1e-6f);
}

TEST_F(Drawing, RampUpStartsTheFirstColumnAtTheBottom)
{
    Change(kTool, 2.0f / 3.0f);
    Press(*editor, {350, 100});
    Move(*editor, {50, 40});  // column 0
    Release(*editor, {50, 40});
    // The first point stays pinned at 0; the ramp rises from the bottom to the mouse.
    EXPECT_EQ(editor->GetPointCentre(1), juce::Point<int>(X(0.0f), 232));
    EXPECT_EQ(editor->GetPointCentre(2).x, X(0.25f));
    EXPECT_NEAR(editor->GetPointCentre(2).y, 40, 1);
    EXPECT_EQ(editor->GetPointCentre(3).x, X(0.25f));
}

TEST_F(Drawing, RightDragErasesTheRangeButKeepsTheFirstPoint)
{
    Change(kTool, 1.0f / 3.0f);
    Press(*editor, {350, 100});
    Move(*editor, {250, 150});
    Release(*editor, {250, 150});
    ASSERT_EQ(editor->GetNumPoints(), 7);
    const auto right = juce::ModifierKeys::rightButtonModifier;
    Press(*editor, {150, 50}, right);
    Move(*editor, {320, 50}, right);
    EXPECT_EQ(editor->GetEraseRect(), juce::Rectangle<int>(150, 0, 170, 264));
    Release(*editor, {320, 50}, right);
    EXPECT_EQ(CentresX(), (std::vector<int>{X(0.0f), 350, X(1.0f)}));
    EXPECT_TRUE(editor->GetEraseRect().isEmpty());
    // Over everything: down to the fewest points, the first one kept.
    Press(*editor, {0, 50}, right);
    Move(*editor, {400, 50}, right);
    Release(*editor, {400, 50}, right);
    ASSERT_EQ(editor->GetNumPoints(), 2);
    EXPECT_EQ(editor->GetPointCentre(0).x, X(0.0f));
}

TEST_F(Drawing, RegenerationBlendsTowardsRepeatableTargets)
{
    Change(204, 0.5f);  // the end at half level
    Change(kRegenOn, 1.0f);
    ASSERT_TRUE(editor->IsRegenOn());
    // The standard generator with its default seed: the same targets every run.
    std::mt19937 expected;
    const float r0 = static_cast<float>(expected()) * 0x1p-31f;
    const float r1 = static_cast<float>(expected()) * 0x1p-31f;
    ASSERT_EQ(editor->GetRegenTargets().size(), 2u);
    EXPECT_FLOAT_EQ(editor->GetRegenTargets()[0], 0.0f - 1.0f + r0);
    EXPECT_FLOAT_EQ(editor->GetRegenTargets()[1], 0.5f - 1.0f + r1);
    // Switching on again without switching off takes no new targets.
    Change(kRegenOn, 1.0f);
    EXPECT_FLOAT_EQ(editor->GetRegenTargets()[1], 0.5f - 1.0f + r1);

    Change(kRegenAmount, 1.0f);
    EXPECT_NEAR(Fake(202).value, std::clamp(-1.0f + r0, 0.0f, 1.0f), 1e-6f);
    EXPECT_NEAR(Fake(204).value, std::clamp(-0.5f + r1, 0.0f, 1.0f), 1e-6f);
    Change(kRegenAmount, 0.0f);
    EXPECT_NEAR(Fake(202).value, 0.0f, 1e-6f);
    EXPECT_NEAR(Fake(204).value, 0.5f, 1e-6f);
}

TEST(DrawingWithoutGrid, DrawsNothing)
{
    MsegTests::MsegFixture fixture;
    fixture.Fake(kCount).discreteCount = 16;
    fixture.Fake(kCount).value = 1.0f / 15.0f;
    fixture.Fake(203).value = 1.0f;
    fixture.Fake(kTool).discreteCount = 4;
    fixture.BuildAndShow(fixture.WithAttributes("mseg_loop_gui.xml", {{"grid-size=\"4\"", "grid-size=\"0\""}}));
    auto* editor = fixture.ui.Find<DrawEditor>("Draw");
    ASSERT_NE(editor, nullptr);
    fixture.Change(kTool, 1.0f / 3.0f);
    fixture.Press(*editor, {350, 100});
    fixture.Move(*editor, {250, 150});
    fixture.Release(*editor, {250, 150});
    // Only the press's point.
    EXPECT_EQ(editor->GetNumPoints(), 3);
}

}  // namespace
