// The window-resizer buttons: the root view grows by the scaled amounts while
// a button is on and shrinks back when it goes off, also when the root view
// only appears later or the state comes from the parameter.
#include "UISpecial/Buttons/WindowResizerButton.h"
#include "UISpecial/Buttons/WindowResizerButtonControlled.h"

#include "DeclarativeUI/RootViews.h"

#include "SpecialTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace Quarvin::JuceQuarvinLib;
using namespace Quarvin::JuceQuarvinLib::Special;

// One row of the size rule: amounts are the unscaled changes, and sign is +1 to grow or -1 to
// shrink.
struct SizeCase
{
    const char* name;
    int width, height;
    ResizerAttributes amounts;
    float scale;
    int sign;
    int expectedWidth, expectedHeight;
};

class ResizedSizeRule : public ::testing::TestWithParam<SizeCase>
{
};

TEST_P(ResizedSizeRule, MovesBothSidesByTheScaledAmounts)
{
    const SizeCase& c = GetParam();
    const auto size = IWindowResizer::ResizedSize(c.width, c.height, c.amounts, c.scale, c.sign);
    EXPECT_EQ(size.x, c.expectedWidth);
    EXPECT_EQ(size.y, c.expectedHeight);
}

// GrowScaled adds 300 x 1.5 = 450 to 1000 and ShrinkBack takes the same 450 off again. In
// FractionTruncates 3 x 1.25 = 3.75 adds 3 and 5 x 1.25 = 6.25 adds 6, giving 103 and 106. A
// starting height of -20 is taken as 0 before 40 is added, and 100 - 300 stops at 0 instead of
// going negative.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResizedSizeRule,
    ::testing::Values(SizeCase{"GrowScaled", 1000, 600, {300, 0}, 1.5f, +1, 1450, 600},
                      SizeCase{"ShrinkBack", 1450, 600, {300, 0}, 1.5f, -1, 1000, 600},
                      SizeCase{"ZeroAmountsKeepSize", 760, 480, {0, 0}, 2.0f, +1, 760, 480},
                      SizeCase{"FractionTruncates", 100, 100, {3, 5}, 1.25f, +1, 103, 106},
                      SizeCase{"NegativeHeightCountsAsNothing", 500, -20, {0, 40}, 1.0f, +1, 500, 40},
                      SizeCase{"ShrinkStopsAtNothing", 100, 50, {300, 300}, 1.0f, -1, 0, 0}),
    [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

// An interface built under a root view whose global scale is 1.5.
class ResizerInterface : public ::testing::Test
{
protected:
    void SetUp() override
    {
        JuceTestSupport::UseRepoResources();
        RegisterUISpecial();
        view.GetRenderContext().sizeFactor = 1.5f;
    }
    bool Build(const std::string& components)
    {
        const std::string file = folder.Write("test_gui.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                              "<rootnode><components x=\"0\" y=\"0\" w=\"400\" "
                                                              "h=\"300\">" +
                                                                  components + "</components></rootnode>");
        const bool built = builder.BuildUI(file, "", false);
        // Sized only after the build, the way an editor applies its zoom size. The resize amounts
        // follow the 1.5 scale factor and not the ratio of this size to the 400 x 300 layout.
        view.setSize(1000, 600);
        return built;
    }

    // The order of these members matters: the builder holds a pointer to the view, so the view is
    // declared before it and destroyed after it.
    JuceTestSupport::TempFolder folder;
    DeclarativeUI::ViewComp view{"View Component"};
    WidgetTests::FakeBuilder builder{&view};
};

TEST_F(ResizerInterface, ToggleGrowsAndShrinksTheRootView)
{
    ASSERT_TRUE(Build("<windowresizerbutton title=\"Panel\" x=\"0\" y=\"0\" w=\"60\" h=\"20\" text=\"PANEL\" "
                      "width-resize=\"300\" height-resize=\"20\"/>"))
        << builder.GetLastError();
    auto* button = dynamic_cast<WindowResizerButton*>(builder.FindWidget("Panel"));
    ASSERT_NE(button, nullptr);
    button->SetToggleState(true);
    // 300 x 1.5 = 450 on the width and 20 x 1.5 = 30 on the height.
    EXPECT_EQ(view.getWidth(), 1450);
    EXPECT_EQ(view.getHeight(), 630);
    button->SetToggleState(false);
    EXPECT_EQ(view.getWidth(), 1000);
    EXPECT_EQ(view.getHeight(), 600);
    EXPECT_FALSE(button->IsPending());
}

TEST_F(ResizerInterface, AFoldCutsTheRootWithoutSquashingItsChildren)
{
    ASSERT_TRUE(Build("<windowresizerbutton title=\"Fold\" x=\"0\" y=\"0\" w=\"60\" h=\"20\" text=\"FOLD\" "
                      "height-resize=\"-40\"/>"
                      "<smartcomponent title=\"Strip\" x=\"0\" y=\"260\" w=\"400\" h=\"40\"/>"))
        << builder.GetLastError();
    auto* button = dynamic_cast<WindowResizerButton*>(builder.FindWidget("Fold"));
    auto* strip = builder.FindWidget("Strip");
    ASSERT_NE(button, nullptr);
    ASSERT_NE(strip, nullptr);
    // Both bounds are taken at the full 1000 x 600 size, before the fold, and serve as the
    // reference for every later check.
    const juce::Rectangle<int> fold = button->getBounds();
    const juce::Rectangle<int> bottom = strip->getBounds();
    button->SetToggleState(true);
    // A negative amount makes turning on shrink the view: -40 x 1.5 = -60, so 600 becomes 540.
    EXPECT_EQ(view.getHeight(), 540);
    EXPECT_EQ(button->getBounds(), fold);
    EXPECT_EQ(strip->getBounds(), bottom);
    // Laid out again at the folded size, the children still keep their place.
    view.resized();
    EXPECT_EQ(strip->getBounds(), bottom);
    button->SetToggleState(false);
    EXPECT_EQ(view.getHeight(), 600);
    // Forces another layout, so bounds that were merely left untouched by the resize can't pass
    // for correct ones.
    view.resized();
    EXPECT_EQ(button->getBounds(), fold);
    EXPECT_EQ(strip->getBounds(), bottom);
}

// The view keeps the asked height apart from the shown one. Growing by 100 x 1.5 = 150 has to
// start from the asked 5000; counting from the shown height would lose the part beyond the screen,
// and shrinking back would end too low.
TEST_F(ResizerInterface, GrowingPastTheScreenShrinksBackToTheAskedHeight)
{
    ASSERT_TRUE(Build("<windowresizerbutton title=\"Panel\" x=\"0\" y=\"0\" w=\"60\" h=\"20\" text=\"PANEL\" "
                      "height-resize=\"100\"/>"))
        << builder.GetLastError();
    auto* button = dynamic_cast<WindowResizerButton*>(builder.FindWidget("Panel"));
    ASSERT_NE(button, nullptr);
    // Taller than the test display: the screen limits what is shown.
    view.SetSize(1000, 5000);
    const int shown = view.getHeight();
    // Guards the premise: on a display tall enough for 5000 pixels the limit wouldn't apply and
    // the checks below would mean nothing.
    ASSERT_LT(shown, 5000);
    button->SetToggleState(true);
    EXPECT_EQ(view.GetRequestedHeight(), 5150);
    EXPECT_EQ(view.getHeight(), shown);
    button->SetToggleState(false);
    EXPECT_EQ(view.GetRequestedHeight(), 5000);
    EXPECT_EQ(view.getHeight(), shown);
    EXPECT_EQ(view.getWidth(), 1000);
}

TEST_F(ResizerInterface, ControlledButtonFollowsItsParameter)
{
    ASSERT_TRUE(Build("<windowresizerbuttoncontrolled title=\"Panel\" x=\"0\" y=\"0\" w=\"60\" h=\"20\" param=\"5\" "
                      "text=\"PANEL\" width-resize=\"200\"/>"))
        << builder.GetLastError();
    auto* button = dynamic_cast<WindowResizerButtonControlled*>(builder.FindWidget("Panel"));
    ASSERT_NE(button, nullptr);
    // A preset turns the parameter on, then off.
    builder.generator.params[5].value = 1.0f;
    // Setting the fake parameter's value notifies nobody, so the test makes the update call
    // itself. The button then moves the width by 200 x 1.5 = 300.
    button->UpdateViewFromModel(5);
    EXPECT_EQ(view.getWidth(), 1300);
    builder.generator.params[5].value = 0.0f;
    button->UpdateViewFromModel(5);
    EXPECT_EQ(view.getWidth(), 1000);
}

// A button that starts on grows at the first tick after the build, once the
// editor has given the root its zoom size.
TEST_F(ResizerInterface, StartingOnGrowsAfterTheEditorSizedTheRoot)
{
    // Set before the build, so that the button already finds its parameter on when it is created.
    builder.generator.params[5].value = 1.0f;
    ASSERT_TRUE(Build("<windowresizerbuttoncontrolled title=\"Panel\" x=\"0\" y=\"0\" w=\"60\" h=\"20\" param=\"5\" "
                      "text=\"PANEL\" width-resize=\"200\"/>"
                      "<smartcomponent title=\"Strip\" x=\"200\" y=\"0\" w=\"200\" h=\"300\"/>"))
        << builder.GetLastError();
    auto* button = dynamic_cast<WindowResizerButtonControlled*>(builder.FindWidget("Panel"));
    auto* strip = builder.FindWidget("Strip");
    ASSERT_NE(button, nullptr);
    ASSERT_NE(strip, nullptr);
    ASSERT_TRUE(button->GetToggleState());
    // The root view exists here, yet the growth is still held back. Build calls setSize(1000, 600)
    // after the widgets are made, so a button that grew during the build would have its change
    // overwritten.
    EXPECT_TRUE(button->IsPending());
    EXPECT_EQ(view.getWidth(), 1000);
    const auto kept = strip->getBounds();
    // Called by hand in place of the running timer, so the test needs no message loop and no
    // waiting.
    button->timerCallback();
    EXPECT_FALSE(button->IsPending());
    EXPECT_EQ(view.getWidth(), 1300);
    EXPECT_EQ(strip->getBounds(), kept) << "the children keep the zoom size's layout";
}

// The interface is built under a plain SmartComponent, so at first there is no root view to
// resize. The button has to remember the request, keep its timer running, and apply the change
// once a ViewComp has become an ancestor.
TEST(WindowResizerPending, WaitsForTheRootViewThenGrowsAtTheNextTick)
{
    JuceTestSupport::UseRepoResources();
    RegisterUISpecial();
    JuceTestSupport::TempFolder folder;
    DeclarativeUI::SmartComponent root{"View Component"};
    WidgetTests::FakeBuilder builder{&root};
    const std::string file =
        folder.Write("test_gui.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rootnode><components x=\"0\" "
                                     "y=\"0\" w=\"400\" h=\"300\"><windowresizerbutton title=\"Panel\" x=\"0\" y=\"0\" "
                                     "w=\"60\" h=\"20\" width-resize=\"100\"/></components></rootnode>");
    ASSERT_TRUE(builder.BuildUI(file, "", false)) << builder.GetLastError();
    auto* button = dynamic_cast<WindowResizerButton*>(builder.FindWidget("Panel"));
    ASSERT_NE(button, nullptr);
    // There is no ViewComp above the button yet, so this can only record the request.
    button->SetToggleState(true);
    EXPECT_TRUE(button->IsPending());
    EXPECT_TRUE(button->isTimerRunning());

    DeclarativeUI::ViewComp view{"Root"};
    view.setSize(500, 400);
    // Puts the whole built interface under a root view, which the next tick can then find.
    view.addChildComponent(root);
    button->timerCallback();
    EXPECT_FALSE(button->IsPending());
    EXPECT_FALSE(button->isTimerRunning()) << "an idle editor runs no retry timer";
    // This view's scale factor was left alone and counts as 1, so the width grows by the plain
    // 100, from 500 to 600.
    EXPECT_EQ(view.getWidth(), 600);
    EXPECT_EQ(view.getHeight(), 400);
    // Later ticks with nothing pending leave the size alone.
    button->timerCallback();
    EXPECT_EQ(view.getWidth(), 600);
    // The view was declared last and so is destroyed first; the root is detached while both are
    // still alive.
    view.removeChildComponent(&root);
}

}  // namespace
