// The joystick: frame choice and drag arithmetic headless, then the widget
// over fake parameters and built from gui text.
#include "UISpecial/Joystick/Joystick.h"
#include "UISpecial/Joystick/JoystickModel.h"

#include "SpecialTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace
{
using namespace Quarvin::JuceQuarvinLib::Special;
using JuceTestSupport::Pixel;
using SpecialTests::BuiltInterface;
using WidgetTests::MouseAt;

// Feeds the two cases that pass values which are not numbers: the frame choice reads them as zero,
// and the drag leaves the press values alone.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct NameCase
{
    // Becomes the test's name suffix through the lambda at the instantiation, so it must be unique
    // within the list and made of letters and digits.
    const char* name;
    const char* image;
    // The optional keeps "no number found" apart from a number that makes no sense as a count,
    // such as -4, which is still returned as read.
    std::optional<int> frames;
};

class JoystickFrameCount : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(JoystickFrameCount, ReadsTheNumberAfterTheStemsLastUnderscore)
{
    EXPECT_EQ(JoystickModel::FrameCountFromName(GetParam().image), GetParam().frames);
}

// The number starts after the last underscore of the whole path, so "pads_3/stick.png" reads the 3
// and stops at the slash. With no underscore the text is read from its start, as in "36.png". A
// leading space is skipped and trailing text ignored, so "pad_ 9x.png" gives 9, while 99999999999
// does not fit an int and gives no number instead of a clamped one.
INSTANTIATE_TEST_SUITE_P(
    Names, JoystickFrameCount,
    ::testing::Values(NameCase{"Suffix", "joystick_25.png", 25}, NameCase{"NoNumber", "stick.png", std::nullopt},
                      NameCase{"FolderUnderscore", "pads_3/stick.png", 3},
                      NameCase{"DotInFolder", "v1.2/pad_16", 16}, NameCase{"TrailingText", "pad_ 9x.png", 9},
                      NameCase{"Signed", "pad_-4.png", -4}, NameCase{"WholeStem", "36.png", 36},
                      NameCase{"Overflow", "pad_99999999999.png", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct FrameCase
{
    const char* name;
    float x;
    float y;
    int frames;
    bool rotate;
    // Frames count from 1, row by row from the top left.
    int frame;
};

class JoystickFrame : public ::testing::TestWithParam<FrameCase>
{
};

TEST_P(JoystickFrame, PicksTheGridCellOfBothValues)
{
    const auto& c = GetParam();
    EXPECT_EQ(JoystickModel::FrameFor(c.x, c.y, c.frames, c.rotate), c.frame);
}

// With 25 frames the grid is 5 by 5: x picks the column and y, counted upwards, the row. The
// centre is column 2 of row 2 from zero, so 2 * 5 + 2 + 1 = 13. Ten frames use the largest square
// that fits, 3 by 3, so the bottom right is 9. Values outside 0..1 are clamped first, and NaN acts
// as 0, which is the bottom left, 4 * 5 + 1 = 21. Rotated, both values at 1 point to the middle of
// the right edge, 2 * 5 + 4 + 1 = 15.
INSTANTIATE_TEST_SUITE_P(
    Values, JoystickFrame,
    ::testing::Values(FrameCase{"TopLeft", 0.0f, 1.0f, 25, false, 1}, FrameCase{"BottomRight", 1.0f, 0.0f, 25, false, 25},
                      FrameCase{"Centre", 0.5f, 0.5f, 25, false, 13}, FrameCase{"RightEdge", 1.0f, 1.0f, 25, false, 5},
                      FrameCase{"RotatedCentre", 0.5f, 0.5f, 25, true, 13},
                      FrameCase{"RotatedCorner", 1.0f, 1.0f, 25, true, 15},
                      FrameCase{"NotASquare", 1.0f, 0.0f, 10, false, 9}, FrameCase{"NoFrames", 0.7f, 0.2f, 0, false, 1},
                      FrameCase{"OutOfRange", 3.0f, -2.0f, 25, false, 25}, FrameCase{"NaN", kNaN, kNaN, 25, false, 21}),
    [](const auto& info) { return std::string(info.param.name); });

struct DragCase
{
    const char* name;
    float pressX;
    float pressY;
    // Offsets are in pixels from the press point, with y growing downwards as on screen, so a
    // negative dy raises the y value.
    float dx;
    float dy;
    bool fine;
    bool rotate;
    // The expected values after the drag, in parameter range 0..1.
    float x;
    float y;
};

class JoystickDrag : public ::testing::TestWithParam<DragCase>
{
};

TEST_P(JoystickDrag, MovesFromThePressValues)
{
    const auto& c = GetParam();
    const auto moved = JoystickModel::Drag(c.pressX, c.pressY, c.dx, c.dy, c.fine, c.rotate);
    // One pixel is worth 0.004, or 0.00025 in fine mode, so this tolerance hides float error but
    // not a drag that is one pixel off.
    EXPECT_NEAR(moved.x, c.x, 1e-5f);
    EXPECT_NEAR(moved.y, c.y, 1e-5f);
}

// A full sweep takes 250 pixels, so 125 pixels add 0.5; fine mode divides that by 16 and adds
// 0.03125. Rotated, 25 pixels to the right add 0.1 to both axes. The offset is rounded to whole
// pixels: 0.4 would otherwise add 0.0016 and fail the tolerance. The sum is clamped to 0..1, and a
// NaN offset counts as no movement.
INSTANTIATE_TEST_SUITE_P(
    Offsets, JoystickDrag,
    ::testing::Values(DragCase{"Unmoved", 0.2f, 0.6f, 0.0f, 0.0f, false, false, 0.2f, 0.6f},
                      DragCase{"UnmovedRotated", 0.2f, 0.6f, 0.0f, 0.0f, false, true, 0.2f, 0.6f},
                      DragCase{"Right", 0.2f, 0.5f, 125.0f, 0.0f, false, false, 0.7f, 0.5f},
                      DragCase{"RightFine", 0.2f, 0.5f, 125.0f, 0.0f, true, false, 0.23125f, 0.5f},
                      DragCase{"UpRaisesY", 0.5f, 0.5f, 0.0f, -50.0f, false, false, 0.5f, 0.7f},
                      DragCase{"Clamped", 0.9f, 0.1f, 500.0f, 500.0f, false, false, 1.0f, 0.0f},
                      DragCase{"SubPixelRounds", 0.5f, 0.5f, 0.4f, -0.4f, false, false, 0.5f, 0.5f},
                      DragCase{"RotatedRightMovesBoth", 0.5f, 0.5f, 25.0f, 0.0f, false, true, 0.6f, 0.6f},
                      DragCase{"NaNOffset", 0.3f, 0.4f, kNaN, kNaN, false, false, 0.3f, 0.4f}),
    [](const auto& info) { return std::string(info.param.name); });

// Drives the real widget over two fake parameters by calling its mouse handlers directly, without
// a window or message loop.
class JoystickGesture : public ::testing::Test
{
protected:
    JoystickGesture()
    {
        generator.params[1].value = 0.2f;
        generator.params[2].value = 0.5f;
        // The order of the ids sets the axes: parameter 1 is x and parameter 2 is y.
        stick = std::make_unique<Joystick>("Stick", &generator, std::vector<uint32_t>{1, 2});
        stick->setSize(96, 96);
    }

    // Must stay declared before the stick, which holds its address: members are destroyed in
    // reverse order, so the generator outlives the widget.
    WidgetTests::FakeGenerator generator;
    std::unique_ptr<Joystick> stick;
};

TEST_F(JoystickGesture, OneEditPerAxisAroundTheDrag)
{
    stick->mouseDown(MouseAt(*stick, {40.0f, 40.0f}));
    // A drag event without movement must leave both values as they were, so taking hold of the
    // stick does not make it jump to the pointer.
    stick->mouseDrag(SpecialTests::DragEvent(*stick, {40.0f, 40.0f}, {40.0f, 40.0f}));
    EXPECT_FLOAT_EQ(generator.params[1].value, 0.2f);
    EXPECT_FLOAT_EQ(generator.params[2].value, 0.5f);
    // The offset is 125 to the right and 25 up, so x becomes 0.2 + 125 / 250 = 0.7 and y 0.5 + 25
    // / 250 = 0.6. The 96 pixel size of the widget plays no part.
    stick->mouseDrag(SpecialTests::DragEvent(*stick, {40.0f, 40.0f}, {165.0f, 15.0f}));
    stick->mouseUp(MouseAt(*stick, {165.0f, 15.0f}));
    EXPECT_FLOAT_EQ(generator.params[1].value, 0.7f);
    EXPECT_FLOAT_EQ(generator.params[2].value, 0.6f);
    for (uint32_t id : {1u, 2u})
    {
        const auto& log = generator.params[id].log;
        // A begin, at least one change and an end. It is an assertion because front() and back()
        // below need a log that is not empty.
        ASSERT_GE(log.size(), 3u) << id;
        EXPECT_EQ(log.front(), "begin") << id;
        EXPECT_EQ(log.back(), "end") << id;
        // Two drag events came in, yet the edit was opened once, so a host sees one gesture per
        // axis.
        EXPECT_EQ(std::count(log.begin(), log.end(), "begin"), 1) << id;
    }
}

TEST_F(JoystickGesture, DisabledTakesNoPress)
{
    stick->setEnabled(false);
    stick->mouseDown(MouseAt(*stick, {40.0f, 40.0f}));
    // These 100 pixels would take x from 0.2 to 0.6 if the press had been accepted. The empty log
    // also rules out an edit that was opened and closed without a change.
    stick->mouseDrag(SpecialTests::DragEvent(*stick, {40.0f, 40.0f}, {140.0f, 40.0f}));
    stick->mouseUp(MouseAt(*stick, {140.0f, 40.0f}));
    EXPECT_TRUE(generator.params[1].log.empty());
    EXPECT_FLOAT_EQ(generator.params[1].value, 0.2f);
}

TEST_F(JoystickGesture, DoubleClickCentresUnlessAParameterCannotReset)
{
    // Both axes go to 0.5 wherever the click lands; the point (10, 10) is far from the centre on
    // purpose.
    stick->mouseDoubleClick(MouseAt(*stick, {10.0f, 10.0f}));
    EXPECT_FLOAT_EQ(generator.params[1].value, 0.5f);
    EXPECT_FLOAT_EQ(generator.params[2].value, 0.5f);

    // Moves x off the centre again, so that a reset would show. One parameter that cannot be reset
    // blocks the other one too: the reset is for both axes or none.
    generator.params[1].value = 0.1f;
    generator.params[2].resetable = false;
    stick->mouseDoubleClick(MouseAt(*stick, {10.0f, 10.0f}));
    EXPECT_FLOAT_EQ(generator.params[1].value, 0.1f);

    // Both parameters can be reset again, which leaves the ctrl key as the one reason for the
    // double click to do nothing.
    generator.params[2].resetable = true;
    const auto ctrl = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    stick->mouseDoubleClick(MouseAt(*stick, {10.0f, 10.0f}, ctrl));
    EXPECT_FLOAT_EQ(generator.params[1].value, 0.1f);
}

TEST_F(JoystickGesture, FrameFollowsEitherParameter)
{
    stick->SetFrameCount(25);
    // y is still 0.5 from the fixture, so the puck is at the centre, frame 13. Raising y to 1
    // below moves it to the top row of the same column, frame 3.
    generator.Change(1, 0.5f);
    EXPECT_EQ(stick->GetCurrentFrame(), 13);
    generator.Change(2, 1.0f);
    EXPECT_EQ(stick->GetCurrentFrame(), 3);
    // The centre is frame 13 in both layouts, since turning the grid leaves its middle cell in
    // place.
    stick->SetRotated(true);
    generator.Change(2, 0.5f);
    EXPECT_EQ(stick->GetCurrentFrame(), 13);
}

TEST_F(JoystickGesture, TooltipShowsBothAxes)
{
    generator.params[2].value = 0.25f;
    // Starts with three entries to show that the call sets the list's size itself: both axes share
    // a single entry, whatever the list held before.
    std::vector<Quarvin::JuceQuarvinLib::DeclarativeUI::STooltipEntry> entries(3);
    stick->GetDisplayedParamInfo(entries);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].valueText, "X:0.200, Y:0.250");
    // Mappings are indexed by axis from 0, so 1 is y, which belongs to parameter id 2. The default
    // shows three decimals, as in the text above.
    stick->GetMapping(1).mPrecision = 2;
    EXPECT_EQ(stick->GetValueTextForAxis(1), "0.25");
    // Asked by parameter id, the joystick answers for that axis.
    EXPECT_EQ(stick->GetParamValueText(2), "0.25");
}

struct BuildCase
{
    const char* name;
    // Raw markup pasted into the element's opening tag, so a case can leave out or spoil exactly
    // the attribute it is about.
    const char* attributes;
    const char* error;
};

class JoystickBuildErrors : public ::testing::TestWithParam<BuildCase>
{
};

TEST_P(JoystickBuildErrors, RefusesTheElement)
{
    BuiltInterface ui;
    // Title, bounds and the two parameters are the same for all cases, so the refusal comes from
    // the case's attributes.
    EXPECT_FALSE(ui.Build(std::string("<joystick title=\"Stick\" x=\"0\" y=\"0\" w=\"96\" h=\"96\" ") +
                          GetParam().attributes + "><params><multiple_params param=\"1\"/>"
                                                  "<multiple_params param=\"2\"/></params></joystick>"));
    // Looks for a fragment, so the wording around it may change; the full error is printed when
    // the fragment is not found.
    EXPECT_NE(ui.builder.GetLastError().find(GetParam().error), std::string::npos) << ui.builder.GetLastError();
}

// The image path in the first case holds no number to take a frame count from, so image-nb becomes
// required. The last case gives a count so that the build gets as far as loading the image, and
// its error must name both the path and the element's title.
INSTANTIATE_TEST_SUITE_P(
    Attributes, JoystickBuildErrors,
    ::testing::Values(BuildCase{"NoFrameCount", "image=\"images/special/joystick.png\"", "image-nb"},
                      BuildCase{"HalfMapping", "mapping=\"linear\" mapping-min=\"0\"", "mapping-max"},
                      BuildCase{"BadRotate", "rotate=\"yes\"", "rotate"},
                      BuildCase{"MissingImage", "image=\"images/special/none.png\" image-nb=\"4\"",
                                "Can't find image images/special/none.png for joystick Stick"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JoystickBuilt, CentredValuesShowThePuckInTheMiddle)
{
    BuiltInterface ui;
    // x at 0 and y at 1 is the top left cell, frame 1, so the puck starts away from the middle and
    // the later move to it can be seen.
    ui.Param(1).value = 0.0f;
    ui.Param(2).value = 1.0f;
    ASSERT_TRUE(ui.Build("<joystick title=\"Stick\" x=\"0\" y=\"0\" w=\"96\" h=\"96\" "
                         "image=\"images/special/joystick.png\" image-nb=\"25\" mapping-min=\"-1\" mapping-max=\"1\">"
                         "<params><multiple_params param=\"1\"/><multiple_params param=\"2\"/></params></joystick>"))
        << ui.builder.GetLastError();
    auto* stick = ui.Find<Joystick>("Stick");
    ASSERT_NE(stick, nullptr);
    EXPECT_EQ(stick->GetFrameCount(), 25);
    EXPECT_EQ(stick->GetCurrentFrame(), 1);
    // The colour of the puck in the test image. The same pixels are probed before and after the
    // move, so the drawn frame is checked and not just the frame number.
    const juce::uint32 puck = 0xFF008FF7u;
    // Scale 1 keeps image pixels equal to component pixels, which the fixed probe points rely on.
    auto image = stick->createComponentSnapshot(stick->getLocalBounds(), true, 1.0f);
    EXPECT_NE(Pixel(image, 48, 48), puck);
    EXPECT_EQ(Pixel(image, 18, 18), puck);
    // Change goes through the generator, so the widget hears of it. With the mapping of -1..1, the
    // new 0.5 is then displayed as -1 + 0.5 * 2 = 0.
    ui.builder.generator.Change(1, 0.5f);
    ui.builder.generator.Change(2, 0.5f);
    EXPECT_EQ(stick->GetCurrentFrame(), 13);
    image = stick->createComponentSnapshot(stick->getLocalBounds(), true, 1.0f);
    EXPECT_EQ(Pixel(image, 48, 48), puck);
    // The element's own mapping shows -1..1.
    EXPECT_FLOAT_EQ(stick->GetDisplayValue(0), 0.0f);
}

}  // namespace
