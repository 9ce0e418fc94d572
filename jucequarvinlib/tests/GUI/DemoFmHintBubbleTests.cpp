// The FM part's hints, in the editor the host opens on a sound that plays the
// FM instrument: pointing at a button or editor with a hint shows the hint in
// a bubble beside it, readable at every size, while the part's message line
// keeps the values; the main page's hints stay on its own line.

#include "../../../wrapperlib/tests/Controller/ControllerFixture.h"
#include "DemoEditorSupport.h"

#include "../Widgets/WidgetTestSupport.h"

#include "GUI/ControllerEditor.h"
#include "GUI/JucedUIBuilder.h"
#include "GUI/JucedBaseView.h"
#include "GUI/JucedViewComp.h"
#include "HostWindowTestX11.h"
#include "Preset/PresetTables.h"
#include "TestSupport.h"
#include "UIControls/Messages/MessageManager.h"
#include "UIControls/Messages/Tooltip.h"
#include "UIControls/Messages/TooltipManagers.h"
#include "VST3/MessageThread.h"
#include "VST3/PresetManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

// The file's own names: its unity batch holds other test files.
namespace DemoFmHintBubbleTestsLocal
{

namespace
{

using namespace Quarvin::WrapperLib;
using namespace Quarvin::WrapperLib::Testing;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;
namespace J = Quarvin::JuceQuarvinLib;

// Inside the bubble's body, clear of its outline: the body's colour (the most
// common one) and the contrast of the text's strongest pixel against it.
struct BubbleInk
{
    juce::Colour body;
    double contrast = 0.0;
    int textPixels = 0;
};

BubbleInk ReadBubbleInk(J::Tooltip& bubble)
{
    const juce::Image image = bubble.createComponentSnapshot(bubble.getLocalBounds(), false, 1.0f);
    const float scale = bubble.GetScale();
    // Without a compositor the window is the body alone, with no margin.
    const float margin = bubble.IsSeeThrough() ? J::Tooltip::kDistance : 0.0f;
    const int inset = juce::roundToInt((margin + 4.0f) * scale);
    const auto inside = image.getBounds().reduced(inset);
    std::map<juce::uint32, int> counts;
    for (int y = inside.getY(); y < inside.getBottom(); ++y)
        for (int x = inside.getX(); x < inside.getRight(); ++x)
            ++counts[image.getPixelAt(x, y).getARGB()];
    BubbleInk ink;
    if (counts.empty())
        return ink;
    ink.body = juce::Colour(std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                                return a.second < b.second;
                            })->first);
    for (const auto& [argb, count] : counts)
    {
        const juce::Colour colour(argb);
        if (colour == ink.body)
            continue;
        ink.textPixels += count;
        ink.contrast = std::max(ink.contrast, WidgetTests::ReadingContrast(colour, ink.body));
    }
    return ink;
}

class DemoFmHintBubble : public DemoMainEditorFixture
{
protected:
    void SetUp() override
    {
        // Taken before the controller starts its own message thread, so that
        // this one stays the message thread once the host's window shows the
        // editor: the OpenGL renderer's thread takes the message manager
        // lock, which a lock held from here would lose.
        HoldMessageThread();
        MakeDemoController();
        if (c->GetSlot(1).mInstrumentName.empty())
            GTEST_SKIP() << "the demo engine is not built: no parts";
        J::PresetData preset = TwoPartSound(J::kFmInstrumentId, "FM Hints");
        preset.mValues["_Slot1_fm_ienv_on"] = 1.0f;
        ASSERT_NO_FATAL_FAILURE(OpenHostEditorOnFmSound(preset, true));
        fm = hostEditor->GetSlotBuilder(1);
        base = dynamic_cast<JucedBaseView*>(opened->view);
        ASSERT_NE(base, nullptr);
        line = dynamic_cast<J::MessageManager*>(fm->FindWidget("FM Message Line"));
        ASSERT_NE(line, nullptr);
        mainLine = dynamic_cast<J::MessageManager*>(hostEditor->GetBuilder()->FindWidget("Message Line"));
        ASSERT_NE(mainLine, nullptr);
    }
    void TearDown() override
    {
        Close();
        // A bubble's fade runs on a stand-in window of the desktop's
        // animator: left to the end of the process, it is torn down after
        // the window system's connection.
        JuceTestSupport::PumpMessagesUntil([] { return !juce::Desktop::getInstance().getAnimator().isAnimating(); },
                                           2000);
        DemoMainEditorFixture::TearDown();
    }

    // The host puts the editor into a window of the editor's size at the
    // screen's corner.
    void Attach()
    {
        Steinberg::ViewRect size;
        ASSERT_EQ(opened->view->getSize(&size), Steinberg::kResultTrue);
        hostWindow = HostX11::CreateWindow(0, 0, size.getWidth(), size.getHeight(), 0x202020);
        ASSERT_NE(hostWindow, 0u);
        ASSERT_EQ(opened->view->attached(reinterpret_cast<void*>(hostWindow), Steinberg::kPlatformTypeX11EmbedWindowID),
                  Steinberg::kResultTrue);
        attached = true;
        ASSERT_NE(base->getPeer(), nullptr);
        // The screen's own pointer rests on the main page's corner, where
        // nothing has a hint: where the window opened or a bubble came and
        // went over it, the window system reports it to the editor.
        HostX11::MovePointer(4, 4);
        JuceTestSupport::PumpMessagesUntil([] { return false; }, 150);
        // The welcome of a first start stands over the page until it is answered.
        if (SmartComponent* welcome = hostEditor->GetBuilder()->FindWidget("First Start MessagePopup");
            welcome != nullptr && welcome->isVisible())
            welcome->CloseComponent({});
    }
    static bool OnTheScreen(const juce::Component& widget)
    {
        const auto display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
        return display.contains(widget.getScreenBounds());
    }
    // The host closes the editor's window.
    void Close()
    {
        if (attached)
            opened->view->removed();
        attached = false;
        HostX11::DestroyWindow(hostWindow);
        hostWindow = 0;
    }

    // The part's bubble, shown or not.
    J::Tooltip* Bubble()
    {
        J::TextTooltipManager* texts = fm->GetShared().textTooltipManager;
        return texts != nullptr ? dynamic_cast<J::Tooltip*>(texts->GetTarget()) : nullptr;
    }
    // Every hint bubble that stands on the screen.
    static int BubblesShown()
    {
        int shown = 0;
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* bubble = dynamic_cast<J::Tooltip*>(juce::Desktop::getInstance().getComponent(i)))
                shown += bubble->isVisible() ? 1 : 0;
        return shown;
    }
    // The mouse comes from an empty spot of the page and rests on the widget's centre.
    void PointAt(SmartComponent& widget)
    {
        MoveTo(EmptySpot());
        ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil([] { return BubblesShown() == 0; }, 2000))
            << "a bubble stays over an empty spot";
        MoveTo(base->getLocalPoint(&widget, widget.getLocalBounds().getCentre()).toFloat());
    }
    // Right of the FM panel, above the envelopes: the page's background.
    juce::Point<float> EmptySpot()
    {
        juce::Component* page = hostEditor->GetRootView()->FindChild("Slot 1 View", true);
        return base->getLocalPoint(page, juce::Point<int>(500, 80)).toFloat();
    }
    void MoveTo(juce::Point<float> at) { SendTo(*base->getPeer(), at, false); }
    SmartComponent& Part(const char* name)
    {
        SmartComponent* widget = fm->FindWidget(name);
        if (widget == nullptr)
            throw std::runtime_error(std::string("no FM widget ") + name);
        return *widget;
    }
    static std::string LineText(J::MessageManager& area)
    {
        return area.GetNotificationLine().isVisible() ? area.GetNotificationLine().GetText() : std::string();
    }

    UIBuilder* fm = nullptr;
    JucedBaseView* base = nullptr;
    unsigned long hostWindow = 0;
    bool attached = false;
    J::MessageManager* line = nullptr;
    J::MessageManager* mainLine = nullptr;
};

// What pointing at a widget of the part shows: its hint in the bubble (none
// for a widget without one) and its parameter's value on the line.
struct HintCase
{
    const char* name;
    const char* widget;
    const char* bubble;
    // How the line begins.
    const char* line;
};

class DemoFmHintBubbleCases : public DemoFmHintBubble, public ::testing::WithParamInterface<HintCase>
{
};

TEST_P(DemoFmHintBubbleCases, TheHintGoesToTheBubbleAndTheValueToTheLine)
{
    const HintCase& hint = GetParam();
    SmartComponent& widget = Part(hint.widget);
    ASSERT_NO_FATAL_FAILURE(Attach());
    ASSERT_NO_FATAL_FAILURE(PointAt(widget));
    J::Tooltip* bubble = Bubble();
    ASSERT_NE(bubble, nullptr) << "the part has its own bubble";
    if (hint.bubble[0] != '\0')
    {
        EXPECT_TRUE(bubble->isOnDesktop() && bubble->isVisible()) << "the hint stands beside the widget";
        EXPECT_EQ(bubble->GetText().toStdString(), hint.bubble);
        // Its body: the gap around it lets the widget through.
        const auto body = bubble->getScreenBounds().reduced(juce::roundToInt(J::Tooltip::kDistance));
        EXPECT_FALSE(body.intersects(widget.getScreenBounds()))
            << "the bubble hides the widget: " << body.toString() << " over " << widget.getScreenBounds().toString();
    }
    else
    {
        EXPECT_EQ(BubblesShown(), 0) << "no hint, no bubble";
    }
    if (hint.line[0] != '\0')
    {
        EXPECT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return LineText(*line).rfind(hint.line, 0) == 0; }, 3000))
            << "the line reads \"" << LineText(*line) << "\"";
    }
    if (hint.bubble[0] != '\0')
    {
        EXPECT_EQ(LineText(*line).find(hint.bubble), std::string::npos) << "the hint is on the line as well";
    }

    // Gone a little after the mouse leaves.
    MoveTo(EmptySpot());
    EXPECT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return BubblesShown() == 0; }, 2000))
        << "the bubble stays after the mouse has left";
}

INSTANTIATE_TEST_SUITE_P(
    Widgets, DemoFmHintBubbleCases,
    ::testing::Values(
        // A tool button: the hint says what it draws, the line which tool is chosen.
        HintCase{"ToolButton", "FM Index Tool Ramp Up", "Drag over a half to draw a rising ramp",
                 "Index Drawing Tool: Points"},
        // The drawn editor's hint is two lines long.
        HintCase{"DrawnEditor", "FM Index Env Editor",
                 "Click to add a point, right-click a point to remove it; with a tool, drag over a half to draw", ""},
        // A fader with a hint: the hint in the bubble, its time on the line.
        HintCase{"Fader", "FM Index Amount", "How far the levels move towards their random targets", ""},
        // A knob without a hint: its value alone.
        HintCase{"KnobWithoutHint", "FM Ratio", "", "Ratio: "}),
    [](const auto& info) { return std::string(info.param.name); });

// At every size of the editor the bubble takes the size the editor is drawn
// at, its text dark on its light body and whole on the screen.
TEST_F(DemoFmHintBubble, TheBubbleIsReadableAndWholeAtEverySize)
{
    const ResolutionBackAtEnd back{*hostEditor};
    struct Size
    {
        const char* name;
        float scale;
    };
    for (const Size size : {Size{"75%", 0.75f}, Size{"100%", 1.0f}, Size{"200%", 2.0f}})
    {
        SCOPED_TRACE(size.name);
        // The editor opens at the size it was left at.
        hostEditor->SetGuiResolution(size.name);
        SmartComponent& button = Part("FM Index Tool Ramp Up");
        ASSERT_NO_FATAL_FAILURE(Attach());
        ASSERT_NO_FATAL_FAILURE(PointAt(button));
        J::Tooltip* bubble = Bubble();
        ASSERT_NE(bubble, nullptr);
        ASSERT_TRUE(bubble->isVisible());
        EXPECT_NEAR(bubble->GetScale(), size.scale, 0.02f);
        const juce::TextLayout& layout = bubble->GetLayout();
        ASSERT_EQ(layout.getNumLines(), 1);
        EXPECT_NEAR(layout.getHeight(), 14.0f * size.scale, 4.0f * size.scale) << "the text's size";
        int width = 0;
        int height = 0;
        bubble->getContentSize(width, height);
        EXPECT_GE(static_cast<float>(width), layout.getWidth()) << "the text is cut off";
        EXPECT_GE(static_cast<float>(height), layout.getHeight()) << "the text is cut off";
        // At 200 % the page lies below the tests' screen.
        if (OnTheScreen(button))
        {
            EXPECT_TRUE(OnTheScreen(*bubble)) << bubble->getScreenBounds().toString();
        }
        const BubbleInk ink = ReadBubbleInk(*bubble);
        EXPECT_GT(ink.textPixels, 0) << "nothing is written in the bubble";
        EXPECT_GE(ink.contrast, 4.5) << "body " << ink.body.toDisplayString(true);
        MoveTo(EmptySpot());
        ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return BubblesShown() == 0; }, 2000));
        Close();
    }
}

// The main page keeps its message line for its hints: the part's bubble is
// the part's alone.
TEST_F(DemoFmHintBubble, TheMainPagesHintsStayOnItsLine)
{
    SmartComponent* about = hostEditor->GetBuilder()->FindWidget("About Button");
    ASSERT_NE(about, nullptr);
    ASSERT_NO_FATAL_FAILURE(Attach());
    ASSERT_NO_FATAL_FAILURE(PointAt(*about));
    EXPECT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return LineText(*mainLine) == "About"; }, 2000))
        << "the main line reads \"" << LineText(*mainLine) << "\"";
    EXPECT_EQ(BubblesShown(), 0);
}

// The host closes the editor's window while a hint shows, the mouse still
// on the button: no bubble is left floating over the host; opened again,
// the hint shows again.
TEST_F(DemoFmHintBubble, ClosingTheEditorsWindowTakesTheBubbleAway)
{
    SmartComponent& button = Part("FM Index Tool Flat");
    ASSERT_NO_FATAL_FAILURE(Attach());
    ASSERT_NO_FATAL_FAILURE(PointAt(button));
    ASSERT_EQ(BubblesShown(), 1);
    Close();
    EXPECT_TRUE(JuceTestSupport::PumpMessagesUntil([] { return BubblesShown() == 0; }, 2000))
        << "the bubble stays on the screen without its editor";

    ASSERT_NO_FATAL_FAILURE(Attach());
    ASSERT_NO_FATAL_FAILURE(PointAt(button));
    EXPECT_EQ(BubblesShown(), 1);
    ASSERT_NE(Bubble(), nullptr);
    EXPECT_EQ(Bubble()->GetText().toStdString(), "Drag over a half to draw a step");
}

// The host closes the window and then the plug-in while the bubble fades
// out: the fade ends with it, before the plug-in's share of the window system
// goes.
TEST_F(DemoFmHintBubble, ThePlugInClosedDuringAFadeEndsIt)
{
    // A bubble fades out only where a compositor draws the fade.
    const unsigned long compositor = HostX11::ClaimCompositorSelection();
    const struct Release
    {
        unsigned long window;
        ~Release() { HostX11::DestroyWindow(window); }
    } release{compositor};
    SmartComponent& button = Part("FM Index Tool Ramp Up");
    ASSERT_NO_FATAL_FAILURE(Attach());
    ASSERT_NO_FATAL_FAILURE(PointAt(button));
    ASSERT_EQ(BubblesShown(), 1);
    Close();
    ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil(
        [] { return juce::Desktop::getInstance().getAnimator().isAnimating(); }, 2000))
        << "the bubble goes without its fade";
    opened.reset();
    hostEditor = nullptr;
    c.reset();
    EXPECT_FALSE(juce::Desktop::getInstance().getAnimator().isAnimating());
}

// Automation turns the envelope panel to the amp page while the mouse rests
// on a tool button of the index page: the button leaves the screen without
// the mouse leaving it, and its bubble goes with it.
TEST_F(DemoFmHintBubble, APageTurnedByTheHostTakesItsBubbleAway)
{
    SmartComponent& button = Part("FM Index Tool Ramp Up");
    ASSERT_NO_FATAL_FAILURE(Attach());
    ASSERT_NO_FATAL_FAILURE(PointAt(button));
    ASSERT_EQ(BubblesShown(), 1);
    uint32_t page = kInvalidParamId;
    ASSERT_TRUE(c->GetParamDescProxy().FindParamId(1, "FM Env Page", page));
    ASSERT_TRUE(c->PerformEdit(kOriginInternal, page, ParamValue(0.0f)));
    ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return !button.isShowing(); }, 2000))
        << "the index page stays";
    EXPECT_TRUE(JuceTestSupport::PumpMessagesUntil([] { return BubblesShown() == 0; }, 2000))
        << "the bubble points at a button that is no longer there";
}

// Pixels of pure black the screen shows in an area around a widget's
// window, leaving out the area within its edge (-1: not on the screen).
int BlackAround(juce::Rectangle<int> window, int margin, int edge)
{
    const juce::Rectangle<int> area = window.expanded(margin);
    const std::vector<uint32_t> pixels = HostX11::ScreenPixels(area.getX(), area.getY(), area.getWidth(),
                                                               area.getHeight());
    if (pixels.empty())
        return -1;
    const juce::Rectangle<int> inside = window.reduced(edge);
    int black = 0;
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
            if (!inside.contains(area.getX() + x, area.getY() + y) &&
                pixels[static_cast<size_t>(y) * static_cast<size_t>(area.getWidth()) + static_cast<size_t>(x)] == 0)
                ++black;
    return black;
}

// The tests' X server has no compositor, which would show a window's
// transparent pixels black: at every size the bubble is an opaque window
// of its body, and around it and in its corners the screen shows no pure
// black (the FM page has none there).
TEST_F(DemoFmHintBubble, WithoutACompositorNoBlackShowsAroundTheBubble)
{
    const ResolutionBackAtEnd back{*hostEditor};
    for (const char* size : {"75%", "100%", "200%"})
    {
        SCOPED_TRACE(size);
        hostEditor->SetGuiResolution(size);
        SmartComponent& button = Part("FM Index Tool Ramp Up");
        ASSERT_NO_FATAL_FAILURE(Attach());
        ASSERT_NO_FATAL_FAILURE(PointAt(button));
        J::Tooltip* bubble = Bubble();
        ASSERT_NE(bubble, nullptr);
        ASSERT_TRUE(bubble->isVisible());
        EXPECT_FALSE(bubble->IsSeeThrough());
        EXPECT_TRUE(bubble->isOpaque());
        const juce::Rectangle<int> window = bubble->getScreenBounds();
        const int margin = juce::roundToInt(J::Tooltip::kDistance * bubble->GetScale());
        // Clear of the outline and the corners: the body and its text.
        const int edge = juce::roundToInt(4.0f * bubble->GetScale());
        // ctest gives this test a screen the editor fits on at 200 %; a
        // smaller one run by hand cannot show the pixels around the bubble.
        const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
        if (!screen.contains(window.expanded(margin)))
            GTEST_SKIP() << "the bubble at " << size << " lies off the " << screen.getWidth() << "x"
                         << screen.getHeight() << " screen: run it on a screen of 2560x1800";
        {
            // Once the screen shows the bubble's body, inside its outline and left of its text.
            const juce::Colour body = ReadBubbleInk(*bubble).body;
            const juce::Point<int> inBody(window.getX() + edge + 1, window.getCentreY());
            uint32_t seen = 0;
            const auto onScreen = [&] {
                const std::vector<uint32_t> pixel = HostX11::ScreenPixels(inBody.x, inBody.y, 1, 1);
                seen = pixel.empty() ? 0 : pixel.front();
                return seen == (body.getARGB() & 0xFFFFFFu);
            };
            ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil(onScreen, 3000))
                << "the bubble's body is not on the screen at " << inBody.toString() << ": "
                << juce::String::toHexString(static_cast<int>(seen)) << ", not " << body.toDisplayString(false);
            EXPECT_EQ(BlackAround(window, margin, edge), 0) << "black around the bubble at " << window.toString();
            // Gone, its place shows the page again.
            MoveTo(EmptySpot());
            ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return BubblesShown() == 0; }, 2000));
            EXPECT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return !onScreen(); }, 3000))
                << "the bubble's picture stays on the screen";
        }
        MoveTo(EmptySpot());
        ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return BubblesShown() == 0; }, 2000));
        Close();
    }
}

// With a compositor the bubble keeps its see-through margin and shadow; one
// that comes or goes between two hints changes the next bubble.
TEST_F(DemoFmHintBubble, WithACompositorTheBubbleKeepsItsMarginAndShadow)
{
    SmartComponent& button = Part("FM Index Tool Ramp Up");
    ASSERT_NO_FATAL_FAILURE(Attach());
    unsigned long compositor = HostX11::ClaimCompositorSelection();
    ASSERT_NE(compositor, 0u);
    ASSERT_NO_FATAL_FAILURE(PointAt(button));
    J::Tooltip* bubble = Bubble();
    ASSERT_NE(bubble, nullptr);
    ASSERT_TRUE(bubble->isVisible());
    EXPECT_TRUE(bubble->IsSeeThrough());
    EXPECT_FALSE(bubble->isOpaque());
    EXPECT_NE(bubble->getComponentEffect(), nullptr) << "the shadow";
    int width = 0;
    int height = 0;
    bubble->getContentSize(width, height);
    const int margin = juce::roundToInt(J::Tooltip::kDistance * bubble->GetScale());
    EXPECT_EQ(bubble->getWidth(), width + 2 * margin);
    EXPECT_EQ(bubble->getHeight(), height + 2 * margin);

    HostX11::DestroyWindow(compositor);
    ASSERT_NO_FATAL_FAILURE(PointAt(button));
    ASSERT_TRUE(bubble->isVisible());
    EXPECT_FALSE(bubble->IsSeeThrough()) << "the compositor went";
    EXPECT_TRUE(bubble->isOpaque());
    EXPECT_EQ(bubble->getComponentEffect(), nullptr);
    EXPECT_EQ(bubble->getWidth(), width);
    EXPECT_EQ(bubble->getHeight(), height);
}

}  // namespace

}  // namespace DemoFmHintBubbleTestsLocal
