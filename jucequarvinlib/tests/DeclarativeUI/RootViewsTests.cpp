/*
 * Exercises the top of a declarative interface: the render context's cached frame, clips and
 * programs, the root view's size and repaint pace, the base view's rebuilds and error display, the
 * children's scale modes and the shared frame clock. Many tests build a root on the stack, change
 * its bounds or scale and read the result back at once. Those that depend on timers, posted
 * messages or a shown window pump the message loop until a condition holds or a time limit passes.
 * The clock's timers are counted together, so its tests stop what they start and expect a count of
 * zero at the end.
 */
#include "DeclarativeUI/FrameClock.h"
#include "DeclarativeUI/RootViews.h"
#include "DeclarativeUI/UIBuilder.h"
#include "Widgets/Button.h"
#include "Widgets/MessagePopup.h"

#include "../JuceTestEnvironment.h"
#include "../OpenGL/RootViewReadBack.h"
#include "../TestSupport.h"

#include "xml_tools.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>

using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;

namespace
{

TEST(RenderContext, CachedFrameCoversTheRootAtTheRenderScale)
{
    EXPECT_EQ(RenderContext::CachedFrameSize({0, 0, 400, 300}, 1.0f), juce::Point<int>(400, 300));
    // Edges are rounded outwards after scaling: 1 x 1.5 = 1.5 goes down to 1 and 4 x 1.5 = 6
    // stays, which leaves 5 pixels.
    EXPECT_EQ(RenderContext::CachedFrameSize({1, 1, 3, 3}, 1.5f), juce::Point<int>(5, 5));
    // 2000000000 x 4 does not fit an int, so the width stops at the largest int instead of
    // wrapping.
    EXPECT_EQ(RenderContext::CachedFrameSize({0, 0, 2000000000, 10}, 4.0f).x, std::numeric_limits<int>::max());

    SmartComponent root("root");
    root.setBounds(0, 0, 40, 30);
    RenderContext context(&root);
    // Nothing has asked for OpenGL yet, so the refresh makes no image. After RegisterOpenGLUse the
    // same call makes one, 40 x 2 = 80 pixels wide.
    context.RefreshCachedFrame();
    EXPECT_FALSE(context.GetCachedFrame().isValid());
    context.RegisterOpenGLUse();
    context.renderScale = 2.0f;
    context.RefreshCachedFrame();
    EXPECT_EQ(context.GetCachedFrame().getWidth(), 80);
    EXPECT_FALSE(context.NeedsNewCachedFrame());
}

TEST(RenderContext, CachedFrameOnlyGrows)
{
    SmartComponent root("root");
    RenderContext context(&root);
    context.RegisterOpenGLUse();
    // An empty root wants no frame, also where the other side is larger than the frame.
    for (const auto size : {juce::Point<int>(0, 30), juce::Point<int>(40, 0), juce::Point<int>(0, 0)})
    {
        root.setBounds(0, 0, size.x, size.y);
        EXPECT_FALSE(context.NeedsNewCachedFrame()) << size.toString();
    }
    root.setBounds(0, 0, 40, 30);
    context.RefreshCachedFrame();
    // A juce::Image is a handle to shared pixels and compares by them, so the equality below shows
    // that the smaller root kept the very same frame and nothing was allocated.
    const juce::Image first = context.GetCachedFrame();
    root.setSize(0, 31);
    EXPECT_FALSE(context.NeedsNewCachedFrame());
    root.setSize(20, 10);
    EXPECT_FALSE(context.NeedsNewCachedFrame());
    context.RefreshCachedFrame();
    EXPECT_EQ(context.GetCachedFrame(), first);
    // One pixel too many on either side is enough to ask for a new frame. The loop only asks and
    // does not refresh, so the root is left at its last size, 40 x 31, and the refresh below makes
    // a frame of that size; the 41 leaves no trace.
    for (const auto size : {juce::Point<int>(41, 30), juce::Point<int>(40, 31)})
    {
        root.setSize(size.x, size.y);
        EXPECT_TRUE(context.NeedsNewCachedFrame()) << size.toString();
    }
    context.RefreshCachedFrame();
    EXPECT_EQ(context.GetCachedFrame().getBounds(), juce::Rectangle<int>(0, 0, 40, 31));
}

// Draws through the texture program in the root view's frames.
class ProgramUser : public SmartComponent
{
public:
    ProgramUser() : SmartComponent("Programs") { SetOpenGLRendered(true); }
    void RenderOpenGLWithinParentContext() override
    {
        if (RenderContext* context = FindRenderContext())
            built = context->GetShaderProgram(RenderContext::kTextureProgram) != nullptr;
        // Raised after built is stored, so a test that sees a frame counted also sees that frame's
        // result.
        ++frames;
    }
    // Atomic, so that a rendering thread may write them while the test polls them from the message
    // loop.
    std::atomic<bool> built{false};
    std::atomic<int> frames{0};
};

// The window's context closing deletes the programs but keeps the one in
// use; the frames of the next context build it again.
TEST(ViewComp, ClosingTheContextKeepsTheProgramInUseAndTheNextContextBuildsIt)
{
    ViewComp root("View Component");
    ProgramUser user;
    root.addAndMakeVisible(user);
    user.setBounds(0, 0, 40, 40);
    // Declared last and so destroyed first: the window goes while the root view and its child
    // still exist.
    JuceTestSupport::RootViewWindow window{root, 120, 80};
    ASSERT_TRUE(window.ShowFreshFrame());
    ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return user.frames > 0; }, 5000));
    ASSERT_TRUE(user.built) << "the display's OpenGL builds the texture program";

    root.DetachOpenGLContext();
    EXPECT_EQ(root.GetRenderContext().GetCurrentProgram(), RenderContext::kTextureProgram);
    // Both are cleared after the context was closed, so what the second wait sees can come only
    // from frames drawn after this point and not from the first context.
    user.built = false;
    user.frames = 0;
    root.UpdateRootViewFromParent();
    ASSERT_TRUE(window.ShowFreshFrame());
    ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return user.frames > 0; }, 5000));
    EXPECT_TRUE(user.built) << "built again in the new context";
}

// The root view's height stops a title bar's height above its display's end;
// the height asked for is kept.
TEST(ViewComp, SetSizeLeavesRoomForATitleBar)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE(display, nullptr);
    ViewComp root("root");
    root.setTopLeftPosition(0, 10);
    root.SetSize(100, 100000);
    // The room left below the view's top, less the title bar. With a user area 1080 high this is
    // 1080 - 10 - 22 = 1048.
    EXPECT_EQ(root.getHeight(), display->userArea.getHeight() - 10 - 22);
    EXPECT_EQ(root.GetRequestedHeight(), 100000);
    // A height that fits is taken as it is, so the earlier limit does not stick.
    root.SetSize(100, 50);
    EXPECT_EQ(root.getHeight(), 50);
}

// Each pushed clip is cut down to the one below it: (0, 0, 100, 100) and (50, 50, 100, 100) share
// (50, 50, 50, 50).
TEST(RenderContext, ClipRegionsNest)
{
    SmartComponent root("root");
    RenderContext context(&root);
    context.PushClipRegion({0, 0, 100, 100});
    context.PushClipRegion({50, 50, 100, 100});
    EXPECT_EQ(context.GetTopClip(), juce::Rectangle<int>(50, 50, 50, 50));
    context.PopClipRegion();
    context.PopClipRegion();
    // One pop more than there were pushes: the depth must stay at zero and not wrap around.
    context.PopClipRegion();
    EXPECT_EQ(context.GetClipDepth(), 0u);
    // Without a context nothing is selected.
    EXPECT_EQ(context.GetShaderProgram(1), nullptr);
    EXPECT_EQ(context.GetCurrentProgram(), RenderContext::kNoProgram);
}

// The interval is 1000 divided by the limit, cut to whole milliseconds: 1000 / 60 = 16.7 gives 16.
// A limit of 0 gives 0, meaning no interval. At 5000 the division would also give 0, so the result
// is raised to 1 to keep the two apart.
TEST(ViewComp, FrameLimitGivesTheRepaintInterval)
{
    EXPECT_EQ(ViewComp::RepaintIntervalMs(50), 20);
    EXPECT_EQ(ViewComp::RepaintIntervalMs(60), 16);
    EXPECT_EQ(ViewComp::RepaintIntervalMs(0), 0);
    EXPECT_EQ(ViewComp::RepaintIntervalMs(5000), 1);
}

struct AnimationPaceCase
{
    int frameLimit;
    int intervalMs;
};

class ViewCompAnimationPace : public ::testing::TestWithParam<AnimationPaceCase>
{
};

// Animation repaints tick at 30 a second at most, and never faster than the
// frame limit; without frames they are not gathered at all.
TEST_P(ViewCompAnimationPace, FollowsTheFrameLimit)
{
    ViewComp view("root");
    view.SetFrameLimit(GetParam().frameLimit);
    EXPECT_EQ(view.AnimationIntervalMs(), GetParam().intervalMs);
}

// A limit of 50 would allow 20 ms, but the cap of 30 a second holds it at 1000 / 30 = 33. Below
// the cap the frame limit decides: 1000 / 20 = 50 and 1000 / 1 = 1000. Zero stays zero and does
// not fall back to the cap.
INSTANTIATE_TEST_SUITE_P(Limits, ViewCompAnimationPace,
                         ::testing::Values(AnimationPaceCase{50, 33}, AnimationPaceCase{30, 33},
                                           AnimationPaceCase{20, 50}, AnimationPaceCase{1, 1000},
                                           AnimationPaceCase{0, 0}));

TEST(ViewComp, WithoutFramesAnAnimationRepaintHappensAtOnce)
{
    ViewComp view("root");
    view.setSize(40, 30);
    SmartComponent meter("meter");
    meter.setBounds(0, 0, 10, 10);
    view.addAndMakeVisible(meter);
    // The view is on no desktop and draws no frames, so a gathered repaint would wait for a frame
    // that does not come. Hence nothing is left pending and no tick is started.
    RepaintAtNextFrame(meter);
    EXPECT_EQ(view.GetPendingRepaintCount(), 0u);
    EXPECT_FALSE(view.IsAnimationTickRunning());
    // The meter lives on the stack, so it leaves the view before either of them is destroyed.
    view.removeChildComponent(&meter);
}

TEST(ViewComp, OpenGLRenderingSlotTakesZeroForOn)
{
    ViewComp view("root");
    SSignalSlotEntry entry;
    ASSERT_TRUE(view.GetSlot("SetOpenGLRendering", entry));
    // Registered as taking an int, the kind that int and bool signals can be connected to.
    EXPECT_EQ(entry.type, e_void_int);
    EXPECT_TRUE(view.GetSlot("SetText", entry));
}

// A base view whose rebuild only counts and, on demand, fails.
class CountingView : public BaseView
{
public:
    using BaseView::BaseView;
    void Rebuild() override
    {
        // Counted before the throw, so that a failed attempt shows in the count too.
        ++rebuilds;
        if (throwOnRebuild)
            throw std::runtime_error("broken file");
    }
    int rebuilds = 0;
    bool throwOnRebuild = false;
};

// Pumps messages until done() holds, for at most 600 rounds of 10 ms, about six seconds plus the
// time spent in the messages. It reports nothing on a timeout, so callers must check their
// condition again afterwards. The condition is tested before each round, so the pumping stops soon
// after it is met.
void WaitFor(const std::function<bool()>& done)
{
    for (int i = 0; i < 600 && !done(); ++i)
    {
        JuceTests::DispatchPendingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

TEST(BaseView, ScheduledRebuildRunsOnceAndSurvivesAFailure)
{
    ViewComp root("root");
    CountingView view(nullptr, &root, true);
    view.throwOnRebuild = true;
    // The rebuild itself runs from the message loop that WaitFor pumps. Its exception must not
    // come out of that loop, and the scheduled mark must be gone although Rebuild did not finish.
    view.ScheduleRebuild();
    WaitFor([&] { return view.rebuilds > 0; });
    EXPECT_EQ(view.rebuilds, 1);
    EXPECT_FALSE(view.IsRebuildScheduled());
}

TEST(BaseView, PaintsNativelyUntilAnOpenGLFrameWasDrawn)
{
    ViewComp root("root");
    BaseView view(nullptr, &root, true);
    EXPECT_TRUE(view.ShouldPaintNatively());
    // Makes the root a child of the base view. There is no builder and so no build error, which
    // leaves the interface valid.
    root.SetBaseView(&view);
    EXPECT_TRUE(view.IsGuiValid());
    EXPECT_EQ(root.getParentComponent(), &view);
    // Neither a builder nor a root: the question must still be answerable.
    BaseView empty(nullptr, nullptr, true);
    EXPECT_TRUE(empty.ShouldPaintNatively());
}

// A builder without parameters, since it creates no controllers. It opens up the last error's
// text, so that a test can set an error after a build that succeeded.
class ErrorBuilder : public UIBuilder
{
public:
    explicit ErrorBuilder(SmartComponent* root) : UIBuilder(nullptr, nullptr, root, 0) {}
    IParameterController* CreateParameterController(uint32_t, SmartComponent*, IViewControlled*) override
    {
        return nullptr;
    }
    void SetParameterControllerId(IParameterController*, uint32_t) override {}
    void SetError(const std::string& text) { mLastError = text; }
};

// A build error that no popup shows darkens the interface and is drawn in
// a box at its centre.
TEST(BaseView, DrawsTheBuildErrorOverTheDarkenedInterface)
{
    ViewComp root("root");
    root.setBounds(0, 0, 400, 300);
    root.mBackgroundColour = juce::Colour(0xFF808080u);
    ErrorBuilder builder(&root);
    // The file does not exist, so the build fails and leaves an error but no widgets, and with
    // them no popup that could show it.
    ASSERT_FALSE(builder.BuildUI("/nonexistent/none_gui.xml", "", false));
    BaseView view(&builder, &root, true);
    view.setBounds(0, 0, 400, 300);
    root.SetBaseView(&view);
    ASSERT_FALSE(view.IsGuiValid());
    // Half the view's size, centred: 200 x 150, starting at (400 - 200) / 2 = 100 and (300 - 150)
    // / 2 = 75.
    EXPECT_EQ(view.ErrorBounds(), juce::Rectangle<int>(100, 75, 200, 150));
    // The same view is drawn once as valid and once as not, so the two pictures differ only by the
    // error's overlay. The point (20, 20) lies outside the box and shows the darkening alone.
    view.SetGuiValid(true);
    const auto clean = view.createComponentSnapshot(view.getLocalBounds(), true, 1.0f);
    view.SetGuiValid(false);
    const auto shot = view.createComponentSnapshot(view.getLocalBounds(), true, 1.0f);
    EXPECT_LT(shot.getPixelAt(20, 20).getBrightness(), clean.getPixelAt(20, 20).getBrightness()) << "darkened";
    EXPECT_EQ(shot.getPixelAt(100, 75), juce::Colour(0xFFFFFFFFu)) << "the box's outline";
    // Near the lower right corner of the box, which ends at (300, 225), and so clear of its
    // outline.
    EXPECT_EQ(shot.getPixelAt(290, 215), juce::Colour(0xFF000000u)) << "the box";
    // Its title and the error's text are drawn in it.
    int lit = 0;
    // The ranges leave out the white outline, which would otherwise count as lit. What is bright
    // inside the black box is then its text.
    for (int y = 76; y < 224; ++y)
        for (int x = 101; x < 299; ++x)
            lit += shot.getPixelAt(x, y).getBrightness() > 0.5f ? 1 : 0;
    EXPECT_GT(lit, 100);
    view.SetGuiValid(true);
    EXPECT_TRUE(view.ErrorBounds().isEmpty());
}

// A loading error with a message popup in the tree: the popup shows it,
// stays open on clicks beside its buttons and the base view paints nothing.
TEST(BaseView, ShowsTheLoadingErrorInTheTreesMessagePopup)
{
    JuceTestSupport::TempFolder folder;
    // The popup starts hidden, so seeing it later proves that the error opened it. Its title and
    // message are found by their widget names, so the names here must match those looked up below.
    const std::string file = folder.Write(
        "popup_gui.xml",
        R"(<rootnode><components x="0" y="0" w="400" h="300">
             <message-popup title="MessagePopup" x="0" y="0" w="300" h="140" hide="1" close-on-escape="1">
               <button title="MessagePopup Title" x="0" y="0" w="300" h="24" text="Info"/>
               <label title="MessagePopup Message" x="10" y="30" w="280" h="50"/>
               <button title="MessagePopup Buttons 1" x="100" y="100" w="100" h="24" text="Ok"/>
             </message-popup>
           </components></rootnode>)");
    ViewComp root("root");
    ErrorBuilder builder(&root);
    ASSERT_TRUE(builder.BuildUI(file, "", false)) << builder.GetLastError();
    // Set only after the build succeeded: a failed build would leave no tree and no popup to show
    // the text.
    builder.SetError("The instrument version (2) does not match its resources version (1).");
    BaseView view(&builder, &root, true);
    view.setBounds(0, 0, 400, 300);
    // This is the step that passes a pending error to the popup. The view then counts as valid,
    // because its own overlay would show the same error twice.
    root.SetBaseView(&view);
    EXPECT_TRUE(view.IsGuiValid()) << "the popup shows it: no overlay";
    EXPECT_TRUE(view.ErrorBounds().isEmpty());
    auto* popup = dynamic_cast<Quarvin::JuceQuarvinLib::MessagePopup*>(builder.FindWidget("MessagePopup"));
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(builder.FindWidget("MessagePopup Title")->GetText(), "Error on GUI loading");
    EXPECT_EQ(builder.FindWidget("MessagePopup Message")->GetText(), builder.GetLastError());
    EXPECT_FALSE(popup->GetButton(0)->isVisible());
    // A click beside it leaves it open; Escape closes it.
    popup->GetPanel().mouseDown(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {2.0f, 2.0f},
                                                 juce::ModifierKeys::leftButtonModifier, 1.0f, 0, 0, 0, 0,
                                                 &popup->GetPanel(), &popup->GetPanel(), juce::Time::getCurrentTime(),
                                                 {2.0f, 2.0f}, juce::Time::getCurrentTime(), 1, false));
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(popup->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_FALSE(popup->isVisible());

    // Without an error the popup stays closed.
    builder.SetError({});
    // Repeats the call that opened the popup above, now with an empty error, so the popup's
    // staying closed depends on the error alone.
    root.SetBaseView(&view);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_TRUE(view.IsGuiValid());
}

}  // namespace

namespace
{

// A child of each scale mode under a root view whose global scale and display scale change.
TEST(ScaleModes, ChildrenFollowTheirMode)
{
    ViewComp root("root");
    root.setBounds(0, 0, 100, 200);
    // The index is the mode's place in the expectations below: fixed, resizing with the parent (no
    // attribute needed), global scale and desktop scale.
    const char* xml[4] = {R"(<e x="10" y="20" w="30" h="40" is-resizing="0"/>)", R"(<e x="10" y="20" w="30" h="40"/>)",
                          R"(<e x="10" y="20" w="30" h="40" using-scale="1"/>)",
                          R"(<e x="10" y="20" w="30" h="40" using-desktop-scale="1"/>)"};
    SShared shared;
    SmartComponent* children[4] = {};
    for (int mode = 0; mode < 4; ++mode)
    {
        // The parser gets a writable buffer, so each round makes its own copy of the text. It is
        // declared before the document and therefore outlives it.
        std::string text = std::string(xml[mode]) + '\0';
        xml_tools::Document document;
        document.parse<0>(text.data());
        auto* child = new SmartComponent("c" + std::to_string(mode));
        root.addChildComponent(child);
        SmartComponent::GetSmartComponentAttribute(document.first_node(), child, shared);
        // Records the child's place against the parent's 100 x 200, so the attributes must have
        // been read before. The root owns the child from here on, which is why nothing below
        // deletes it.
        root.AddRelativeChild(child);
        children[mode] = child;
    }
    // The scales are set before the bounds, because the change of bounds lays the children out
    // with the scales of that moment. Fixed stays at x = 10; resizing follows the parent, 10 x 150
    // / 100 = 15; global uses the size factor, 10 x 2 = 20; desktop uses half the display scale,
    // 10 x 1 / 2 = 5.
    root.GetRenderContext().sizeFactor = 2.0f;
    root.GetRenderContext().displayScale = 1.0f;
    root.setBounds(0, 0, 150, 300);
    EXPECT_EQ(children[0]->getBounds(), juce::Rectangle<int>(10, 20, 30, 40));
    EXPECT_EQ(children[1]->getBounds(), juce::Rectangle<int>(15, 30, 45, 60));
    EXPECT_EQ(children[2]->getBounds(), juce::Rectangle<int>(20, 40, 60, 80));
    EXPECT_EQ(children[3]->getBounds(), juce::Rectangle<int>(5, 10, 15, 20));
}

// Widgets' ticks come from one frame clock: timers of different periods are
// called in the same frames, at their own average pace, and a timer stopped
// or deleted by another's call during a frame is not called.
struct Counting : ClockedTimer
{
    void timerCallback() override
    {
        // Raised before onCall, so that a callback can tell from the count which call it is in.
        ++calls;
        if (onCall)
            onCall();
    }
    int calls = 0;
    std::function<void()> onCall;
};

TEST(FrameClock, TimersOfDifferentPeriodsShareTheFramesAtTheirOwnPace)
{
    Counting frame, meter, slow, fast;
    frame.startTimer(kFrameIntervalMs);
    meter.startTimer(40);
    slow.startTimer(100);
    fast.startTimer(5);
    EXPECT_EQ(ClockedTimerCount(), 4u);
    // The exact count below needs the wait to end between the twelfth frame and the thirteenth;
    // the condition is therefore tested after every 10 ms round.
    WaitFor([&] { return frame.calls >= 12; });
    ASSERT_EQ(frame.calls, 12) << "every frame calls the frame-rate timer once";
    // 40 ms ticks on five frames of six; 100 ms on every third; none more
    // often than the frames.
    EXPECT_EQ(meter.calls, 10);
    EXPECT_EQ(slow.calls, 4);
    // Twelve frames give 12 x 5 / 6 = 10 calls at 40 ms and 12 / 3 = 4 at 100 ms. The 5 ms timer
    // is due several times within a frame but is called once, without catching up.
    EXPECT_EQ(fast.calls, 12);
    frame.stopTimer();
    meter.stopTimer();
    slow.stopTimer();
    fast.stopTimer();
    EXPECT_FALSE(meter.isTimerRunning());
    EXPECT_EQ(ClockedTimerCount(), 0u);
}

TEST(FrameClock, ATimerStoppedOrDeletedDuringAFrameIsNotCalled)
{
    Counting first, stopped;
    auto deleted = std::make_unique<Counting>();
    // Started first, so it is called first in the frame, while the other two are still due in that
    // same frame. Its callback then stops one and destroys the other, and the clock must touch
    // neither afterwards.
    first.startTimer(kFrameIntervalMs);
    stopped.startTimer(kFrameIntervalMs);
    deleted->startTimer(kFrameIntervalMs);
    first.onCall = [&] {
        stopped.stopTimer();
        deleted.reset();
        first.stopTimer();
    };
    WaitFor([&] { return first.calls >= 1; });
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(stopped.calls, 0);
    EXPECT_EQ(deleted, nullptr);
    EXPECT_EQ(ClockedTimerCount(), 0u);

    // Started again from a call, a timer is called from the next frame on.
    Counting again;
    // The first call stops and restarts its own timer, the second stops it for good. A total of
    // two shows that the restart neither got lost nor led to a second call within the same frame.
    again.onCall = [&] {
        if (again.calls == 1)
        {
            again.stopTimer();
            again.startTimer(kFrameIntervalMs);
        }
        else
            again.stopTimer();
    };
    again.startTimer(kFrameIntervalMs);
    WaitFor([&] { return !again.isTimerRunning(); });
    EXPECT_EQ(again.calls, 2);
}

// While a root view shows, its display's refreshes pace the frames (nothing
// else wakes the process for them) and timers keep their own pace: a 40 ms
// timer runs about five times for six frame-rate calls. When the view goes,
// the clock's timer takes over.
TEST(FrameClock, FramesFollowTheDisplayOfAShownRootViewUntilItGoes)
{
    Counting frame, meter;
    frame.startTimer(kFrameIntervalMs);
    meter.startTimer(40);
    {
        ViewComp root{"View Component"};
        root.setSize(120, 80);
        root.addToDesktop(0);
        root.setVisible(true);
        WaitFor([&] { return FrameClockFollowsDisplay(); });
        ASSERT_TRUE(FrameClockFollowsDisplay());
        // Counts from before the display took over are left out of the ratio.
        const int frames = frame.calls, meters = meter.calls;
        WaitFor([&] { return frame.calls >= frames + 24; });
        ASSERT_GE(frame.calls, frames + 24);
        // Near 5 / 6 = 0.83, or 20 calls of the 40 ms timer for 24 frames. The limits leave room
        // for uneven refreshes, but the upper one stays below 1, so a timer called on every frame
        // would fail.
        const double ratio = double(meter.calls - meters) / double(frame.calls - frames);
        EXPECT_GT(ratio, 0.7);
        EXPECT_LT(ratio, 0.92);
    }
    const int atClose = frame.calls;
    // Waits for both: the display is let go, and three more calls arrive, which shows that the
    // timers did not stall when the view was destroyed.
    WaitFor([&] { return !FrameClockFollowsDisplay() && frame.calls >= atClose + 3; });
    EXPECT_FALSE(FrameClockFollowsDisplay());
    EXPECT_GE(frame.calls, atClose + 3);
    frame.stopTimer();
    meter.stopTimer();
    EXPECT_EQ(ClockedTimerCount(), 0u);
}

}  // namespace
