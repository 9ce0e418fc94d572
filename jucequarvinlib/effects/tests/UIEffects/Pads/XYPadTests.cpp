// The XY pad's maths as tables, and the pad with a pin built from a gui file
// over fake parameters.
#include "UIEffects/Pads/XYPad.h"
#include "UIEffects/RegisterUIEffects.h"

#include "EffectsTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>

// The file's own names: its unity batch holds other test files.
namespace XYPadTestsLocal
{

namespace
{
using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;
namespace M = Effects::XYPadMaths;

// A mouse position in pixels, the pad's size, and the expected target as fractions of that size.
// Here y runs downwards, as on screen.
struct DragCase
{
    int mx, my, w, h;
    float x, y;
};
class XYPadDrag : public ::testing::TestWithParam<DragCase>
{
};
TEST_P(XYPadDrag, StaysInsideTheInscribedCircle)
{
    const auto c = GetParam();
    const auto got = M::DragTarget(c.mx, c.my, c.w, c.h);
    ASSERT_TRUE(got.has_value());
    EXPECT_NEAR(got->x, c.x, 1e-5f);
    EXPECT_NEAR(got->y, c.y, 1e-5f);
}
// The point at 45 degrees on a circle of radius 0.5 around (0.5, 0.5): 0.5 + 0.5 / 1.4142 =
// 0.8536. The pad's corner (1, 1) is 0.7071 from the centre, so a drag there is pulled back along
// the same direction to this point.
const float kCorner = 0.5f + 0.5f / std::sqrt(2.0f);
INSTANTIATE_TEST_SUITE_P(Table, XYPadDrag,
                         ::testing::Values(DragCase{100, 100, 100, 100, kCorner, kCorner},  // corner: on the circle
                                           DragCase{0, 0, 100, 100, 1.0f - kCorner, 1.0f - kCorner},
                                           DragCase{50, 50, 100, 100, 0.5f, 0.5f},
                                           DragCase{60, 30, 100, 100, 0.6f, 0.3f},  // inside: as is
                                           DragCase{500, 50, 100, 100, 1.0f, 0.5f},
                                           DragCase{-900, 50, 100, 100, 0.0f, 0.5f}));

TEST(XYPadMaths, EmptyPadsAndZeroReferenceHeightAreGuarded)
{
    // A side of zero gives no fraction to compute, so the result is empty and not a made-up
    // position.
    EXPECT_FALSE(M::DragTarget(10, 10, 0, 100).has_value());
    EXPECT_FALSE(M::DragTarget(10, 10, 100, 0).has_value());
    // A reference height of zero cannot be divided by, so the scale falls back to 1.
    const auto unscaled = M::HandleGeometry(0.5f, 0.5f, 100, 100, 0);
    EXPECT_FLOAT_EQ(unscaled.scale, 1.0f);
    EXPECT_FLOAT_EQ(unscaled.radius, 0.0f);  // handle on the centre: no ring
    // The scale is 200 / 100 = 2, which makes the handle 48 wide, and its left edge is 1.0 x (200
    // - 48) = 152. Its centre is then at (176, 24), 76 away from the pad's centre on both axes,
    // hence the ring's radius.
    const auto doubled = M::HandleGeometry(1.0f, 0.0f, 200, 200, 100);
    EXPECT_FLOAT_EQ(doubled.size, 48.0f);
    EXPECT_FLOAT_EQ(doubled.topLeft.x, 152.0f);
    EXPECT_FLOAT_EQ(doubled.radius, std::hypot(76.0f, 76.0f));
    // Out-of-range values stay on the pad.
    const auto clamped = M::HandleGeometry(7.0f, std::nanf(""), 100, 100, 100);
    // 7 is clamped to 1, which leaves 100 - 24 = 76 for a handle at scale 1. The NaN ends at 0 and
    // does not spread into the geometry.
    EXPECT_FLOAT_EQ(clamped.topLeft.x, 76.0f);
    EXPECT_FLOAT_EQ(clamped.topLeft.y, 0.0f);
}

// The pad's size, the pin's size, the two parameter values, and the expected top-left corner of
// the pin in pixels.
struct PinCase
{
    int pw, ph, w, h;
    float xv, yv;
    int x, y;
};
class XYPinPlacement : public ::testing::TestWithParam<PinCase>
{
};
TEST_P(XYPinPlacement, FollowsItsValuesAndBack)
{
    const auto c = GetParam();
    const auto at = M::PinTarget(c.pw, c.ph, c.w, c.h, c.xv, c.yv);
    EXPECT_EQ(at.x, c.x);
    EXPECT_EQ(at.y, c.y);
    // Without room to move, each value gives the same place, so the way back is checked only when
    // the pad is larger than the pin on both axes.
    if (c.pw > c.w && c.ph > c.h)
    {
        const auto back = M::PinValues(at, c.pw, c.ph, c.w, c.h, {});
        // Compared with the clamped input, since 3.0 can only come back as 1.0. The tolerance
        // covers whole pixels: over a travel of 80, one pixel is 0.0125.
        EXPECT_NEAR(back.x, std::clamp(c.xv, 0.0f, 1.0f), 0.02f);
        EXPECT_NEAR(back.y, std::clamp(c.yv, 0.0f, 1.0f), 0.02f);
    }
}
// The travel is the pad's size less the pin's, and y is turned over so that larger values sit
// higher. For 0.5 and 0.25 that gives 0.5 x 180 = 90 and (1 - 0.25) x 80 = 60.
INSTANTIATE_TEST_SUITE_P(Table, XYPinPlacement,
                         ::testing::Values(PinCase{200, 100, 20, 20, 1.0f, 1.0f, 180, 0},  // top-right
                                           PinCase{200, 100, 20, 20, 0.0f, 0.0f, 0, 80},
                                           PinCase{200, 100, 20, 20, 0.5f, 0.25f, 90, 60},
                                           PinCase{200, 100, 20, 20, 3.0f, -1.0f, 180, 80},  // clamped
                                           PinCase{20, 20, 20, 20, 0.7f, 0.7f, 0, 0}));      // no room

TEST(XYPadMaths, PinDragsClampAndLeaveAnAxisWithoutRoom)
{
    // x = 500 is past the travel of 180 and becomes 1. y = -40 is above the top edge, which is
    // also 1 because the vertical axis is turned over.
    const auto far = M::PinValues({500, -40}, 200, 100, 20, 20, {});
    EXPECT_FLOAT_EQ(far.x, 1.0f);
    EXPECT_FLOAT_EQ(far.y, 1.0f);
    // Pad and pin are the same size, so the position says nothing about the values, and the
    // current ones passed in last are returned.
    const auto stuck = M::PinValues({5, 5}, 20, 20, 20, 20, {0.3f, 0.8f});
    EXPECT_FLOAT_EQ(stuck.x, 0.3f);
    EXPECT_FLOAT_EQ(stuck.y, 0.8f);
    EXPECT_EQ(M::GlideAt({0, 0}, {100, 50}, 0, 200), (M::IntPoint{0, 0}));
    EXPECT_EQ(M::GlideAt({0, 0}, {100, 50}, 100, 200), (M::IntPoint{50, 25}));
    // 99.5 and 49.75 are cut down to whole pixels, not rounded, so the target is reached only when
    // the full time has passed.
    EXPECT_EQ(M::GlideAt({0, 0}, {100, 50}, 199, 200), (M::IntPoint{99, 49}));
    EXPECT_EQ(M::GlideAt({0, 0}, {100, 50}, 200, 200), (M::IntPoint{100, 50}));
}

class XYPadWidget : public ::testing::Test
{
public:
    void SetUp() override
    {
        JuceTestSupport::UseRepoResources();
        Effects::RegisterUIEffects();
        root.setBounds(0, 0, 400, 300);
        root.addToDesktop(0);
        root.setVisible(true);
    }
    void TearDown() override
    {
        root.removeFromDesktop();
        std::remove(path.c_str());
    }
    // Takes a whole element, so a test can nest a pin in a pad, and returns null if no widget with
    // this title was built.
    SmartComponent* Build(const std::string& element, const std::string& title)
    {
        path = ::testing::TempDir() + "/xypad-" + std::to_string(::getpid()) + "_gui.xml";
        std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rootnode><components x=\"0\" y=\"0\" "
                               "w=\"400\" h=\"300\">"
                            << element << "</components></rootnode>\n";
        builder.BuildUI(path, "", false);
        return builder.FindWidget(title);
    }
    // Writing through this reference changes only the stored value. Tests use generator.Change
    // where the widgets have to hear of it.
    float& Value(uint32_t id) { return builder.generator.params[id].value; }

    SmartComponent root{"View Component"};
    EffectsTests::FakeBuilder builder{&root};
    std::string path;
};

TEST_F(XYPadWidget, NeedsTwoParametersAndAWholeNumberGlide)
{
    EXPECT_EQ(Build("<vocalfilter title=\"Pad\" x=\"0\" y=\"0\" w=\"100\" h=\"100\" param=\"1\"/>", "Pad"), nullptr);
    EXPECT_NE(builder.GetLastError().find("needs an X and a Y parameter"), std::string::npos)
        << builder.GetLastError();
    // Both parameters are given, so the glide time that is not a number is the only thing wrong.
    EXPECT_EQ(Build("<xyparameterpin title=\"Pin\" x=\"0\" y=\"0\" w=\"10\" h=\"10\" time-ms=\"soon\">"
                    "<multiple_params param=\"1\"/><multiple_params param=\"2\"/></xyparameterpin>",
                    "Pin"),
              nullptr);
}

TEST_F(XYPadWidget, DragsResetsAndInitialisesThroughItsParameters)
{
    Value(1) = 0.5f;
    Value(2) = 0.5f;
    Value(3) = 1.0f;
    Value(4) = 1.0f;
    // The defaults differ from the starting values, so the reset at the end shows in the
    // parameters.
    builder.generator.params[1].defaultValue = 0.2f;
    builder.generator.params[3].defaultValue = 0.0f;
    // The pin is a child of the pad but has its own parameters: 1 and 2 belong to the pad, 3 and 4
    // to the pin.
    auto* pad = dynamic_cast<Effects::VocalFilterComponentXY*>(
        Build("<vocalfilter title=\"Pad\" x=\"0\" y=\"0\" w=\"100\" h=\"100\">"
              "<multiple_params param=\"1\"/><multiple_params param=\"2\"/>"
              "<xyparameterpin title=\"Pin\" x=\"0\" y=\"0\" w=\"20\" h=\"20\" time-ms=\"200\">"
              "<multiple_params param=\"3\"/><multiple_params param=\"4\"/></xyparameterpin></vocalfilter>",
              "Pad"));
    ASSERT_NE(pad, nullptr) << builder.GetLastError();
    auto* pin = dynamic_cast<Effects::XYParameterPin*>(builder.FindWidget("Pin"));
    ASSERT_NE(pin, nullptr);
    ASSERT_TRUE(pad->isShowing());
    // With false the pin is placed without a glide, which gives the later steps a known start. Its
    // travel is 100 - 20 = 80 on each axis.
    pin->Place(false);
    EXPECT_EQ(pin->getPosition(), juce::Point<int>(80, 0));  // X = Y = 1: top-right, at once
    EXPECT_EQ(pin->Duration(), 200);

    // A drag with no press on the pad does nothing.
    pad->mouseDrag(WidgetTests::MouseAt(*pad, {90.0f, 90.0f}));
    EXPECT_FLOAT_EQ(Value(1), 0.5f);

    // Untouched pad: "initcurrentxy" nudges it right and down, once.
    pad->InitCurrentXY();
    EXPECT_FLOAT_EQ(Value(1), 0.6f);
    // Moving down lowers the Y parameter, since it grows upwards while the screen's y grows
    // downwards.
    EXPECT_FLOAT_EQ(Value(2), 0.4f);
    pad->mouseDown(WidgetTests::MouseAt(*pad, {50.0f, 50.0f}));
    pad->mouseDrag(WidgetTests::MouseAt(*pad, {100.0f, 100.0f}));
    pad->mouseUp(WidgetTests::MouseAt(*pad, {100.0f, 100.0f}));
    EXPECT_NEAR(Value(1), kCorner, 1e-5f);
    // The drag ends in the bottom-right corner and is held on the circle at 0.8536 from the top,
    // so the turned-over Y parameter receives 0.1464.
    EXPECT_NEAR(Value(2), 1.0f - kCorner, 1e-5f);
    EXPECT_NEAR(pad->X(), kCorner, 1e-5f);
    pad->InitCurrentXY();  // moved: left alone
    EXPECT_NEAR(Value(1), kCorner, 1e-5f);

    // A later change glides: steps on the way, exactly on target at the end.
    builder.generator.Change(3, 0.0f);
    EXPECT_TRUE(pin->IsGliding());
    // The change only starts the glide; the pin has not moved until a step is taken.
    EXPECT_EQ(pin->getPosition(), juce::Point<int>(80, 0));
    // The test does not know the glide's own starting time exactly, so for the step at 100 ms it
    // only bounds x between the two ends. The step at 250 ms is past the duration of 200 and must
    // land on the target.
    const auto start = std::chrono::steady_clock::now();
    pin->StepGlide(start + std::chrono::milliseconds(100));
    EXPECT_GT(pin->getX(), 0);
    EXPECT_LT(pin->getX(), 80);
    pin->StepGlide(start + std::chrono::milliseconds(250));
    EXPECT_EQ(pin->getPosition(), juce::Point<int>(0, 0));
    EXPECT_FALSE(pin->IsGliding());

    // Dragging the pin writes both of its parameters.
    pin->DragTo({40, 60});
    // 40 of the travel of 80 is 0.5, and y = 60 gives 1 - 60 / 80 = 0.25.
    EXPECT_FLOAT_EQ(Value(3), 0.5f);
    EXPECT_FLOAT_EQ(Value(4), 0.25f);

    // One call on the pad resets its own parameters and those of the pin inside it.
    pad->ResetAllToDefault(false);
    EXPECT_FLOAT_EQ(Value(1), 0.2f);
    EXPECT_FLOAT_EQ(Value(3), 0.0f);  // its pin too
}
TEST_F(XYPadWidget, CatchesUpWhenItsWindowOpens)
{
    Value(5) = 0.5f;
    Value(6) = 0.5f;
    // The frame is what is hidden, not the pad, so the pad has to go by whether it is really
    // showing and not by its own visible flag.
    auto* frame = Build("<smartcomponent title=\"Frame\" x=\"0\" y=\"0\" w=\"100\" h=\"100\" hide=\"1\">"
                        "<vocalfilter title=\"Hidden Pad\" x=\"0\" y=\"0\" w=\"100\" h=\"100\">"
                        "<multiple_params param=\"5\"/><multiple_params param=\"6\"/></vocalfilter></smartcomponent>",
                        "Frame");
    ASSERT_NE(frame, nullptr) << builder.GetLastError();
    auto* pad = dynamic_cast<Effects::VocalFilterComponentXY*>(builder.FindWidget("Hidden Pad"));
    ASSERT_NE(pad, nullptr);
    // Both changes arrive while the frame is hidden, and no further one follows, so the values
    // read at the end must have been fetched when the frame was shown.
    builder.generator.Change(5, 0.9f);
    builder.generator.Change(6, 0.8f);
    EXPECT_FLOAT_EQ(pad->X(), 0.5f);  // hidden: not followed
    frame->setVisible(true);
    EXPECT_FLOAT_EQ(pad->X(), 0.9f);
    // Y() is the position from the top, 1 - 0.8 = 0.2. The subtraction is not exact in float,
    // hence the tolerance.
    EXPECT_NEAR(pad->Y(), 0.2f, 1e-6f);
}
}  // namespace

} // namespace XYPadTestsLocal
