// The step sequencer: its rules headless, then a sequencer of fader steps
// built from gui text, driven through its steps' mouse events.
#include "UISpecial/Sequencer/StepSequencer.h"
#include "UISpecial/Sequencer/StepSequencerModel.h"

#include "UISliders/ISlider.h"
#include "UISliders/RegisterUISliders.h"
#include "Widgets/Slider.h"

#include "SpecialTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

// The file's own names: its unity batch holds other test files.
namespace StepSequencerTestsLocal
{

namespace
{
using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::Special;
namespace Model = Quarvin::JuceQuarvinLib::Special::StepSequencerModel;
using JuceTestSupport::Pixel;
using SpecialTests::BuiltInterface;
using SpecialTests::DragEvent;
using WidgetTests::MouseAt;

// NaN compares false with everything, so plain min and max comparisons may let it through. The
// length and position tables each feed it in to pin the result.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct LengthCase
{
    const char* name;
    float value;
    int minStep;
    int steps;
    int active;
};

class SequencerLength : public ::testing::TestWithParam<LengthCase>
{
};

// A row gives the knob value, the shortest length and the step count, and expects the active
// count. The rounding tie itself comes up in PaintsTrailAndCover, where 1 + 0.5 * 3 = 2.5 has to
// become 3.
TEST_P(SequencerLength, ActiveStepsRoundHalfAwayFromZero)
{
    const auto& c = GetParam();
    EXPECT_EQ(Model::ActiveSteps(c.value, c.minStep, c.steps), c.active);
}

INSTANTIATE_TEST_SUITE_P(Values, SequencerLength,
                         ::testing::Values(LengthCase{"Zero", 0.0f, 1, 16, 1}, LengthCase{"Full", 1.0f, 1, 16, 16},
                                           LengthCase{"Half", 0.5f, 2, 16, 9}, LengthCase{"MinStepAtZero", 0.0f, 4, 16, 4},
                                           LengthCase{"NaN", kNaN, 3, 8, 3}, LengthCase{"Above", 7.0f, 1, 8, 8},
                                           LengthCase{"MinAboveSteps", 0.0f, 40, 8, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PositionCase
{
    const char* name;
    float value;
    int step;
};

class SequencerPosition : public ::testing::TestWithParam<PositionCase>
{
};

TEST_P(SequencerPosition, PlayingStepTruncatesWithinTheSteps)
{
    EXPECT_EQ(Model::PlayingStep(GetParam().value, 16), GetParam().step);
}

// With 16 steps, 0.1874 * 16 = 2.9984 must stay on step 2, which rounding would turn into 3. The
// value 1.0 would give 16, one past the last index, so 15 is expected. Negative and NaN input land
// on step 0.
INSTANTIATE_TEST_SUITE_P(Values, SequencerPosition,
                         ::testing::Values(PositionCase{"Start", 0.0f, 0}, PositionCase{"Middle", 0.5f, 8},
                                           PositionCase{"JustBelowNext", 0.1874f, 2},
                                           PositionCase{"End", 1.0f, 15}, PositionCase{"Negative", -1.0f, 0},
                                           PositionCase{"NaN", kNaN, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A left edge belongs to its own step: x 9 is still step 0 and x 10 is already step 1. Positions
// before the first edge or beyond the last one stick to the nearest step, so a pointer outside the
// row still yields a valid index.
TEST(SequencerModel, StepsAreFoundByTheirLeftEdges)
{
    const std::vector<int> edges{0, 10, 20, 30};
    const std::vector<std::pair<int, int>> cases{{-5, 0}, {0, 0}, {9, 0}, {10, 1}, {29, 2}, {30, 3}, {500, 3}};
    for (const auto& [x, step] : cases)
        EXPECT_EQ(Model::StepAt(edges, x), step) << x;
    // With no edges the result is 0, so a caller must know that steps exist before indexing with
    // it.
    EXPECT_EQ(Model::StepAt({}, 12), 0);
}

TEST(SequencerModel, LineRunsBetweenBothEndsWhicheverComesFirst)
{
    // The same two ends in both orders. The result holds (step, value) pairs in rising step order
    // with both ends included, so 3 to 7 gives five pairs.
    const auto forward = Model::LineValues(3, 0.2f, 7, 0.6f);
    const auto backward = Model::LineValues(7, 0.6f, 3, 0.2f);
    ASSERT_EQ(forward.size(), 5u);
    EXPECT_EQ(forward, backward);
    for (std::size_t k = 0; k < forward.size(); ++k)
    {
        EXPECT_EQ(forward[k].first, 3 + static_cast<int>(k));
        // From 0.2 to 0.6 over four intervals the value rises by 0.1 a step. The tolerance absorbs
        // the float rounding of the interpolation.
        EXPECT_NEAR(forward[k].second, 0.2f + 0.1f * static_cast<float>(k), 1e-6f);
    }
    // When both ends are the same step there is no span to divide by. One pair comes back, and it
    // carries the second value, so the latest pointer position wins over the press.
    const auto single = Model::LineValues(4, 0.1f, 4, 0.9f);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_FLOAT_EQ(single[0].second, 0.9f);
}

TEST(SequencerModel, ColumnsAndTrail)
{
    // Nine steps: 0-3 full, 4-7 at 60 %, 8 full again.
    const std::vector<int> expected{200, 200, 200, 200, 120, 120, 120, 120, 200};
    for (int step = 0; step < 9; ++step)
    {
        EXPECT_EQ(Model::ColumnAlpha(200, step, false), expected[static_cast<std::size_t>(step)]) << step;
        EXPECT_EQ(Model::ColumnAlpha(200, step, true), 200) << step;
    }
    // 60 % of 255 is 153 exactly, and step 5 lies in the dimmed group 4-7.
    EXPECT_EQ(Model::ColumnAlpha(255, 5, false), 153);
    EXPECT_EQ(Model::TrailStart(30, 10, 2), 0);
    EXPECT_EQ(Model::TrailStart(60, 10, 5), 10);
    // The top of a step is 1 and the bottom 0, so y 25 of 100 gives 1 - 0.25 = 0.75. A y above the
    // step is held at 1, and a height of 0 gives 0 instead of a division by zero.
    EXPECT_EQ(Model::ValueAt(25, 100), 0.75f);
    EXPECT_EQ(Model::ValueAt(-10, 100), 1.0f);
    EXPECT_EQ(Model::ValueAt(10, 0), 0.0f);
}

// Four 20 x 100 fader steps (params 10..13) of a sequencer on params 1
// (length) and 2 (playing step); the tests add links (3..6) or accents
// (20..23, after three unread places when there are no links).
std::string SequencerText(const std::string& attributes, int sliders = 4, const std::string& extraParams = "")
{
    // The default step count is added only when the caller gave none, because an XML element must
    // not carry the same attribute twice. The OneStep error case relies on this to set its own.
    const std::string steps = attributes.find("max-step") == std::string::npos ? "max-step=\"4\" " : "";
    // Parameters are told apart by their place in the list, so length and playing step come first
    // and the extra ones follow in the order the caller joined them.
    std::string text = "<step-sequencer title=\"Seq\" x=\"0\" y=\"0\" w=\"80\" h=\"100\" " + steps +
                       attributes + "><params><multiple_params param=\"1\"/><multiple_params param=\"2\"/>" +
                       extraParams + "</params>";
    // Step i covers x from 20 * i up to 20 * i + 20 and writes parameter 10 + i. The foreground
    // and disable colours are compared with exact values in the colour and paint tests, so change
    // them together.
    for (int i = 0; i < sliders; ++i)
        text += "<fader title=\"Step " + std::to_string(i) + "\" x=\"" + std::to_string(20 * i) +
                "\" y=\"0\" w=\"20\" h=\"100\" style=\"kVerticalBar\" param=\"" + std::to_string(10 + i) +
                "\" bg-color=\"FF202020\" fg-color=\"FF00FF00\" disable-color=\"FF000080\"/>";
    return text + "</step-sequencer>";
}

// Lists count consecutive ids starting at first: Params(30, 3) names 30, 31 and 32.
std::string Params(uint32_t first, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "<multiple_params param=\"" + std::to_string(first + static_cast<uint32_t>(i)) + "\"/>";
    return text;
}

class SequencerWidget : public ::testing::Test
{
protected:
    // A failed ASSERT leaves only this function, not the test that called it. That is why the
    // tests wrap the call in ASSERT_NO_FATAL_FAILURE; without it they would go on with null
    // pointers.
    void Build(const std::string& attributes = "link=\"0\" accent=\"0\"", const std::string& extra = "")
    {
        // Full length before building, so all four steps are active in the tests that don't change
        // it.
        ui.Param(1).value = 1.0f;
        ASSERT_TRUE(ui.Build(SequencerText(attributes, 4, extra))) << ui.builder.GetLastError();
        seq = ui.Find<StepSequencer>("Seq");
        ASSERT_NE(seq, nullptr);
        for (int i = 0; i < 4; ++i)
        {
            steps.push_back(ui.Find<Slider>("Step " + std::to_string(i)));
            ASSERT_NE(steps.back(), nullptr);
        }
        // Drops whatever was logged while building, so that the begin and end entries counted
        // later come from the test's own gestures.
        for (uint32_t id = 10; id < 14; ++id)
            ui.Param(id).log.clear();
    }
    float Value(int step) { return ui.Param(10u + static_cast<uint32_t>(step)).value; }
    const std::vector<std::string>& Log(int step) { return ui.Param(10u + static_cast<uint32_t>(step)).log; }
    // The point is in the step's own coordinates, not the sequencer's: x 10 is the middle of
    // whichever 20-pixel step is pressed.
    void Press(int step, juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        steps[static_cast<std::size_t>(step)]->mouseDown(MouseAt(*steps[static_cast<std::size_t>(step)], at, mods));
    }
    // JUCE keeps sending drags to the component that took the press, so step names the pressed
    // slider even when the pointer is over another one. The points stay relative to that slider,
    // and x may run past its width of 20.
    void DragTo(int step, juce::Point<float> down, juce::Point<float> to)
    {
        auto* slider = steps[static_cast<std::size_t>(step)];
        slider->mouseDrag(DragEvent(*slider, down, to));
    }
    void Release(int step, juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        steps[static_cast<std::size_t>(step)]->mouseUp(MouseAt(*steps[static_cast<std::size_t>(step)], at, mods));
    }

    // Holds the built widgets. The pointers below are looked up in it and are not deleted by the
    // fixture.
    BuiltInterface ui;
    StepSequencer* seq = nullptr;
    std::vector<Slider*> steps;
};

// The drag jumps from x 10 to x 50 in a single event. The draw tool writes just the step found at
// each event, so step 1 keeps its value and sees no edit at all. Heights map as 1 - 25 / 100 =
// 0.75 and 1 - 60 / 100 = 0.4.
TEST_F(SequencerWidget, DrawingSetsOnlyTheStepsUnderThePointer)
{
    ASSERT_NO_FATAL_FAILURE(Build());
    Press(0, {10.0f, 25.0f});
    EXPECT_FLOAT_EQ(Value(0), 0.75f);
    // Dragging from step 0 to step 2 (x 50 in the sequencer) skips step 1.
    DragTo(0, {10.0f, 25.0f}, {50.0f, 60.0f});
    Release(0, {50.0f, 60.0f});
    EXPECT_FLOAT_EQ(Value(2), 0.4f);
    EXPECT_FLOAT_EQ(Value(1), 0.0f);
    EXPECT_TRUE(Log(1).empty());
    // Every touched step's edit is closed once the button is up.
    for (int step : {0, 2})
    {
        // A single begin shows that press, drag and release share one edit per step instead of
        // opening a new one for each event.
        EXPECT_EQ(std::count(Log(step).begin(), Log(step).end(), "begin"), 1) << step;
        EXPECT_EQ(Log(step).back(), "end") << step;
    }
}

TEST_F(SequencerWidget, LineToolSetsEveryStepBetweenPressAndPointer)
{
    ASSERT_NO_FATAL_FAILURE(Build());
    seq->SelectCurrentTool(1);
    Press(0, {10.0f, 0.0f});
    DragTo(0, {10.0f, 0.0f}, {70.0f, 100.0f});
    Release(0, {70.0f, 100.0f});
    // The press at y 0 is 1 on step 0 and the pointer at y 100 is 0 on step 3 (x 70 lies in 60 to
    // 80). Three intervals between them lower the value by a third each.
    const float expected[] = {1.0f, 2.0f / 3.0f, 1.0f / 3.0f, 0.0f};
    for (int step = 0; step < 4; ++step)
    {
        EXPECT_NEAR(Value(step), expected[step], 1e-5f) << step;
        EXPECT_EQ(Log(step).back(), "end") << step;
    }
}

TEST_F(SequencerWidget, ToolSlotIgnoresUnknownTools)
{
    ASSERT_NO_FATAL_FAILURE(Build());
    seq->SelectCurrentTool(2);
    // Both sides of the valid range are tried after choosing tool 2. An ignored number has to
    // leave the earlier choice in place, not fall back to a default tool.
    for (int tool : {3, -1, 9})
    {
        seq->SelectCurrentTool(tool);
        EXPECT_EQ(seq->GetSelectedTool(), StepTool::kErase) << tool;
    }
    // Starts away from the erased value so the write is visible. Drawing at y 90 would give 0.1,
    // so 0.5 shows that the erase tool ignores the pointer's height.
    ui.Param(11).value = 0.9f;
    Press(1, {10.0f, 90.0f});
    Release(1, {10.0f, 90.0f});
    EXPECT_FLOAT_EQ(Value(1), 0.5f);
}

TEST_F(SequencerWidget, SlotEditsAreClosedByTheSlot)
{
    ASSERT_NO_FATAL_FAILURE(Build());
    // No mouse release follows a slot call, so the slot has to send both the begin and the end for
    // every step itself. An edit left open would show in IsEditOpen.
    seq->EraseAll();
    for (int step = 0; step < 4; ++step)
    {
        EXPECT_FLOAT_EQ(Value(step), 0.5f) << step;
        EXPECT_EQ(Log(step).front(), "begin") << step;
        EXPECT_EQ(Log(step).back(), "end") << step;
        EXPECT_FALSE(steps[static_cast<std::size_t>(step)]->IsEditOpen()) << step;
    }
    seq->Randomize();
    for (int step = 0; step < 4; ++step)
    {
        EXPECT_GE(Value(step), 0.0f);
        EXPECT_LT(Value(step), 1.0f);
        EXPECT_EQ(Log(step).back(), "end") << step;
    }
}

// A right press puts the sequencer in pass-through mode and frees the slider's own dragging until
// the release. Drawing at y 10 would have written 0.9, so a value still at 0 shows that nothing
// was drawn.
TEST_F(SequencerWidget, PopupPressIsTheStepSlidersOwn)
{
    ASSERT_NO_FATAL_FAILURE(Build());
    const auto right = juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier);
    Press(1, {10.0f, 10.0f}, right);
    EXPECT_EQ(seq->GetMode(), StepTool::kPassThrough);
    EXPECT_FLOAT_EQ(Value(1), 0.0f);
    EXPECT_FALSE(steps[1]->mDragDisabled);
    Release(1, {10.0f, 10.0f}, right);
    EXPECT_EQ(seq->GetMode(), StepTool::kDraw);
    EXPECT_TRUE(steps[1]->mDragDisabled);
}

TEST_F(SequencerWidget, PlayingStepAccentsAndLength)
{
    // Links are off, yet their places still count: 30 to 32 fill the three unread ones so that 20
    // to 23 are taken as the accents of steps 0 to 3.
    ASSERT_NO_FATAL_FAILURE(Build("link=\"0\" current-color=\"FFFF0000\" accent-color=\"FF0000FF\"", Params(30, 3) + Params(20, 4)));
    // Playing position 0.5 * 4 is step 2, and parameter 22 is that same step's accent. The playing
    // colour has to win while both apply; the accent colour shows once the position moves to step
    // 0.
    ui.builder.generator.Change(2, 0.5f);
    ui.builder.generator.Change(22, 1.0f);
    EXPECT_EQ(seq->GetPlayingStep(), 2);
    EXPECT_EQ(steps[2]->GetForegroundColour(), 0xFFFF0000u);
    EXPECT_EQ(steps[0]->GetForegroundColour(), 0xFF00FF00u);
    ui.builder.generator.Change(2, 0.0f);
    EXPECT_EQ(steps[2]->GetForegroundColour(), 0xFF0000FFu);
    ui.builder.generator.Change(1, 0.0f);
    EXPECT_EQ(seq->GetActiveSteps(), 1);
}

TEST_F(SequencerWidget, LinkWidensAStepUntilItIsUnlinked)
{
    ASSERT_NO_FATAL_FAILURE(Build("accent=\"0\"", Params(3, 4)));
    ui.builder.generator.Change(3, 1.0f);
    EXPECT_EQ(steps[0]->getWidth(), 20);
    // Narrows the linked step by hand, so the next UpdateLayout has a width to restore.
    steps[0]->setSize(12, 100);
    seq->UpdateLayout();
    EXPECT_EQ(steps[0]->getWidth(), 20);
    ui.builder.generator.Change(3, 0.0f);
    EXPECT_EQ(steps[0]->getWidth(), 20);
    // A press near the right edge of a widened step still finds it by its left edge.
    EXPECT_EQ(seq->StepAt(39), 1);
}

struct SequencerErrorCase
{
    const char* name;
    const char* attributes;
    int steps;
    const char* error;
};

class SequencerBuildErrors : public ::testing::TestWithParam<SequencerErrorCase>
{
};

TEST_P(SequencerBuildErrors, RefusesTheElement)
{
    // The list of cases breaks one rule at a time and looks for a fragment of the message, so the
    // builder may add text around it.
    BuiltInterface ui;
    const auto& c = GetParam();
    EXPECT_FALSE(ui.Build(SequencerText(c.attributes, c.steps)));
    EXPECT_NE(ui.builder.GetLastError().find(c.error), std::string::npos) << ui.builder.GetLastError();
}

// OneStep also has one slider, so the counts agree and the step number alone is wrong. NoLinks and
// NoAccents leave out one flag, which shows that both features are on unless switched off and then
// need their parameters. FewerSliders has three faders against the default max-step of 4.
INSTANTIATE_TEST_SUITE_P(
    Attributes, SequencerBuildErrors,
    ::testing::Values(
        SequencerErrorCase{"OneStep", "max-step=\"1\" link=\"0\" accent=\"0\"", 1, "Invalid number of steps"},
        SequencerErrorCase{"NoLinks", "accent=\"0\"", 4, "Not enough link parameters given"},
        SequencerErrorCase{"NoAccents", "link=\"0\"", 4, "Not enough accent parameters given"},
        SequencerErrorCase{"FewerSliders", "link=\"0\" accent=\"0\"", 3, "Incompatible number of steps and sliders"},
        SequencerErrorCase{"BadFlag", "link=\"2\" accent=\"0\"", 4, "link"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SequencerWidget, PaintsTrailAndCover)
{
    ASSERT_NO_FATAL_FAILURE(Build("link=\"0\" accent=\"0\" axis-color=\"FFFFFFFF\" gradient-alpha=\"1\" draw-gradient=\"1\""));
    seq->setSize(80, 100);
    // Position 0.3 * 4 = 1.2 is step 1, whose right edge is x 40. Length 1 + 0.5 * 3 = 2.5 rounds
    // to 3, which leaves only step 3, from x 60 to 80, inactive.
    ui.builder.generator.Change(2, 0.3f);
    ui.builder.generator.Change(1, 0.5f);
    ASSERT_EQ(seq->GetActiveSteps(), 3);
    // At scale 1 the image's pixels match the sequencer's coordinates, so x 38 is just inside the
    // playing step and x 70 is the middle of the covered one.
    const auto image = seq->createComponentSnapshot(seq->getLocalBounds(), true, 1.0f);
    // The trail brightens towards the playing step's right edge.
    const auto brightness = [&](int x) { return juce::Colour(Pixel(image, x, 10)).getBrightness(); };
    EXPECT_GT(brightness(38), brightness(5));
    // Steps from the active length on are covered.
    EXPECT_EQ(Pixel(image, 70, 10), 0xFF000080u);
}

// Composed steps are written as their own view writes them: a discrete step
// is quantized, a reversed one flipped.
TEST(SequencerComposedSteps, DrawnValuesGoThroughTheStepsOwnWrite)
{
    Sliders::RegisterUISliders();
    BuiltInterface ui;
    ui.Param(1).value = 1.0f;
    // Three discrete values are 0, 0.5 and 1, so the drawn 0.4 must reach the parameter as 0.5.
    ui.Param(11).discreteCount = 3;
    std::string text = "<step-sequencer title=\"Seq\" x=\"0\" y=\"0\" w=\"80\" h=\"100\" max-step=\"4\" "
                       "link=\"0\" accent=\"0\"><params><multiple_params param=\"1\"/>"
                       "<multiple_params param=\"2\"/></params>";
    for (int i = 0; i < 4; ++i)
        text += "<softbar title=\"Step " + std::to_string(i) + "\" x=\"" + std::to_string(20 * i) +
                "\" y=\"0\" w=\"20\" h=\"100\" type=\"fader\" fader-size=\"10\" param=\"" + std::to_string(10 + i) + "\"" +
                (i == 2 ? " reverse=\"1\"" : "") + "/>";
    ASSERT_TRUE(ui.Build(text + "</step-sequencer>")) << ui.builder.GetLastError();
    auto* first = ui.Find<Sliders::ISlider>("Step 0");
    ASSERT_NE(first, nullptr);
    // All events go to the first slider. At its y 60 the drawn value is 1 - 60 / 100 = 0.4, and x
    // 30 and x 50 reach steps 1 and 2. Step 3 is never touched, so its log has to stay empty.
    first->mouseDown(MouseAt(*first, {10.0f, 60.0f}, juce::ModifierKeys::leftButtonModifier));
    first->mouseDrag(DragEvent(*first, {10.0f, 60.0f}, {30.0f, 60.0f}));
    first->mouseDrag(DragEvent(*first, {10.0f, 60.0f}, {50.0f, 60.0f}));
    first->mouseUp(MouseAt(*first, {50.0f, 60.0f}, juce::ModifierKeys::leftButtonModifier));
    EXPECT_NEAR(ui.Param(10).value, 0.4f, 1e-3f);
    EXPECT_FLOAT_EQ(ui.Param(11).value, 0.5f) << "three values: 0.4 is the middle one";
    EXPECT_NEAR(ui.Param(12).value, 0.6f, 1e-3f) << "reversed";
    EXPECT_EQ(ui.Param(13).log.size(), 0u);
}

// Before its steps are loaded the sequencer shows the parameters' indices.
TEST(SequencerCreation, ReadsPlayingStepAndLengthAsIndices)
{
    BuiltInterface ui;
    // Indices are taken as they are, without the scaling used for normalised values: 3 means three
    // active steps and 1 means step 1.
    ui.Param(1).discreteIndex = 3;
    ui.Param(2).discreteIndex = 1;
    SStepSequencerAttribute attributes;
    attributes.maxStep = 4;
    attributes.link = false;
    attributes.accent = false;
    // The ids follow the same order as in the gui text: length, playing step, then one per step.
    // With links and accents off none are needed in between.
    StepSequencer seq("Seq", attributes, &ui.builder.generator, {1, 2, 10, 11, 12, 13});
    EXPECT_EQ(seq.GetActiveSteps(), 3);
    EXPECT_EQ(seq.GetPlayingStep(), 1);
}

}  // namespace

} // namespace StepSequencerTestsLocal
