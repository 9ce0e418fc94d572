// The editor's root view and view rules that need no host: splash paths,
// the available height, the undo message, the version message.
#include "GUI/ControllerEditor.h"
#include "GUI/JucedBaseView.h"
#include "GUI/JucedViewComp.h"
#include "TestSupport.h"
#include "../../../wrapperlib/tests/Support/ErrorLogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using namespace Quarvin::WrapperLib;
using namespace Quarvin::JuceQuarvinLib::DeclarativeUI;

namespace
{

TEST(EditorRootView, GuiVariationPath)
{
    JucedViewComp root;
    std::vector<std::string> fired;
    root.mCurrentGuiVariation.connect([&](const std::string& path) { fired.push_back(path); });
    root.SetCurrentGuiVariation("Solvane");
    root.SetCurrentGuiVariation("");
    EXPECT_EQ(fired, (std::vector<std::string>{"bitmap/bmp/100%/instrument_splash/Solvane.jpg", ""}));
}

// The zoom gives the root its listed size in units: a root designed wider is
// cut to it (its children keep their place), and what resizer buttons added
// since stays through every zoom.
TEST(EditorRootView, TheZoomCutsTheRootAndKeepsWhatResizersAdded)
{
    JucedViewComp root;
    root.setSize(960, 792);
    auto* panel = new SmartComponent("Panel");
    panel->setBounds(760, 0, 200, 792);
    root.AddRelativeChild(panel);
    panel->setBounds(760, 0, 200, 792);
    root.SetViewScale(1.0f, 760, 792);
    EXPECT_EQ(root.getWidth(), 760);
    EXPECT_EQ(panel->getBounds(), juce::Rectangle<int>(760, 0, 200, 792)) << "cut, not squashed";
    // A resizer button grows the root, its children kept in place.
    root.SetSize(960, 792);
    root.SetRelativeChildBounds(panel, {760, 0, 200, 792});
    panel->setBounds(760, 0, 200, 792);
    EXPECT_EQ(root.GetResizerGrowth(), juce::Point<int>(200, 0));
    root.SetViewScale(1.5f, 760, 792);
    EXPECT_EQ(root.getWidth(), 960);
    EXPECT_EQ(panel->getBounds(), juce::Rectangle<int>(760, 0, 200, 792));
    root.SetSize(760, 792);
    root.SetViewScale(1.0f, 760, 792);
    EXPECT_EQ(root.getWidth(), 760);
}

TEST(EditorRootView, RegistersItsSignalsAndSlots)
{
    JucedViewComp root;
    SSignalSlotEntry entry;
    for (const char* name : {"CurrentGuiVariation", "CurrentGuiBuildInvalid", "CurrentSlotEdited", "SlotLoaded",
                             "KeyPressedEchap", "SetAudioSettingsEnabled", "GuiLoaded", "CanOptimizeSize",
                             "BaseViewLoaded"})
        EXPECT_TRUE(root.GetSignal(name, entry)) << name;
    for (const char* name : {"OpenAudioSettings", "OpenAbout", "OptimizeSize", "FocusSearchBar", "ZoomIn", "ZoomOut"})
        EXPECT_TRUE(root.HasRegisteredSlot(name)) << name;
    // Without an editor view the slots do nothing.
    ASSERT_TRUE(root.GetSlot("ZoomIn", entry));
    boost::any_cast<std::function<void()>>(entry.value)();
    EXPECT_FALSE(root.HasSizeUpdater());
}

struct HeightCase
{
    int minimum;
    bool onDisplay;
    int space;
    bool nks;
    int height;
};

class EditorAvailableHeight : public ::testing::TestWithParam<HeightCase>
{
};

TEST_P(EditorAvailableHeight, Rule)
{
    const auto& c = GetParam();
    EXPECT_EQ(JucedViewComp::AvailableHeight(c.minimum, c.onDisplay, c.space, c.nks), c.height);
}

INSTANTIATE_TEST_SUITE_P(Hosts, EditorAvailableHeight,
                         ::testing::Values(HeightCase{1150, true, 900, false, 1150}, HeightCase{1150, true, 1300, false, 1300},
                                           HeightCase{1150, true, 400, true, 387}, HeightCase{1150, true, 5, true, 0},
                                           HeightCase{1150, false, 400, true, JucedViewComp::kUnlimitedHeight}));

TEST(EditorView, UndoMessageIsCutAt150Characters)
{
    EXPECT_EQ(JucedBaseView::UndoMessage("Cutoff", " Undone !"), "\"Cutoff\" Undone !");
    const std::string name(199, 'x');
    const std::string expected = "\"" + std::string(146, 'x') + "...\" Undone !";
    EXPECT_EQ(JucedBaseView::UndoMessage(name, " Undone !"), expected);
}

// An editor opened in a host window, as a host attaches it.
class OpenEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mHost.setBounds(40, 40, 320, 240);
        mHost.addToDesktop(0);
        mHost.setVisible(true);
        mRoot.setSize(320, 240);
        mView = std::make_unique<JucedBaseView>(nullptr, &mRoot, nullptr, true);
        mRoot.SetBaseView(mView.get());
        ASSERT_EQ(mView->attached(mHost.getWindowHandle(), Steinberg::kPlatformTypeX11EmbedWindowID),
                  Steinberg::kResultTrue);
        ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil([this] { return Showing(); }, 3000));
    }

    void TearDown() override
    {
        if (mView)
            mView->removed();
        mView.reset();
    }

    bool Showing() const { return mView->IsShowingInHost(); }
    int Frames() const { return mRoot.GetRenderedFrameCount(); }
    // A frame drawn after the given count; the context is made on the render
    // thread, its first frame follows.
    bool FrameDrawnAfter(int count)
    {
        return JuceTestSupport::PumpMessagesUntil([this, count] { return Frames() > count; }, 3000);
    }
    void StartOpenGL()
    {
        mRoot.GetRenderContext().RegisterOpenGLUse();
        mRoot.UpdateRootViewFromParent();
        ASSERT_TRUE(FrameDrawnAfter(0));
    }
    // Pumps until a quiet spell of the given length (the events of opening
    // may still draw, later on a loaded machine).
    void SettleFrames(int quietMs)
    {
        for (int settle = 0; settle < 10; ++settle)
        {
            const int before = Frames();
            Pump(quietMs);
            if (Frames() == before)
                return;
        }
    }
    static void Pump(int ms)
    {
        JuceTestSupport::PumpMessagesUntil([] { return false; }, ms);
    }

    juce::Component mHost;
    JucedViewComp mRoot;
    std::unique_ptr<JucedBaseView> mView;
};

TEST_F(OpenEditor, IdleEditorRunsNoTimer)
{
    JuceTestSupport::PumpMessagesUntil([] { return false; }, 300);
    // Polling the host window or the screen would keep a timer running.
    const auto* timer = dynamic_cast<const juce::Timer*>(mView.get());
    EXPECT_TRUE(timer == nullptr || !timer->isTimerRunning());
    EXPECT_FALSE(mView->GetComputerKeyboard().isTimerRunning());
    // Without OpenGL components there is no context to drive.
    EXPECT_FALSE(mRoot.IsFrameTimerRunning());
}

struct PaintCounter : juce::Component
{
    void paint(juce::Graphics&) override { ++paints; }
    int paints = 0;
};

TEST_F(OpenEditor, IdleEditorPaintsNothing)
{
    // A size poll would repaint the whole view each time it runs.
    PaintCounter counter;
    counter.setBounds(0, 0, 20, 20);
    mRoot.addAndMakeVisible(counter);
    mRoot.SetRepaintOnSizeUpdate();
    JuceTestSupport::PumpMessagesUntil([&] { return counter.paints > 0; }, 5000);
    // The events of opening, and other tests' windows on a shared display,
    // may still paint now and then: a quiet 600 ms must come (a poll at 10 Hz
    // never gives one).
    bool quiet = false;
    for (int settle = 0; settle < 10 && !quiet; ++settle)
    {
        counter.paints = 0;
        JuceTestSupport::PumpMessagesUntil([] { return false; }, 600);
        quiet = counter.paints == 0;
    }
    EXPECT_TRUE(quiet);
    mRoot.removeChildComponent(&counter);
}

// Painted in software, the meters' repaints still wait for the animation
// tick: the window paints them together, never faster than its pace.
TEST_F(OpenEditor, WithoutOpenGLAnimationRepaintsWaitForTheTick)
{
    ASSERT_EQ(mRoot.GetOpenGLContext(), nullptr);
    PaintCounter first, second;
    first.setBounds(0, 0, 20, 20);
    second.setBounds(0, 20, 20, 20);
    mRoot.addAndMakeVisible(first);
    mRoot.addAndMakeVisible(second);
    // The view's first paints, whenever they come.
    JuceTestSupport::PumpMessagesUntil([&] { return first.paints > 0 && second.paints > 0; }, 3000);
    Pump(200);
    first.paints = second.paints = 0;
    mRoot.RepaintAtNextFrame(first);
    mRoot.RepaintAtNextFrame(second);
    EXPECT_EQ(mRoot.GetPendingRepaintCount(), 2u);
    EXPECT_TRUE(mRoot.IsAnimationTickRunning());
    ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return first.paints > 0 && second.paints > 0; }, 5000));
    EXPECT_EQ(mRoot.GetPendingRepaintCount(), 0u);
    // Asked for every few milliseconds, they paint at most once a tick (a
    // loaded machine only slows the tick down; a window of another test may
    // add an exposure or two).
    first.paints = 0;
    const double start = juce::Time::getMillisecondCounterHiRes();
    for (int step = 0; step < 60; ++step)
    {
        mRoot.RepaintAtNextFrame(first);
        Pump(5);
    }
    const double elapsed = juce::Time::getMillisecondCounterHiRes() - start;
    EXPECT_GT(first.paints, 0);
    EXPECT_LE(first.paints, int(elapsed / mRoot.AnimationIntervalMs()) + 3) << elapsed << " ms";
    mRoot.removeChildComponent(&first);
    mRoot.removeChildComponent(&second);
}

TEST_F(OpenEditor, VisibilityFollowsTheHostWindow)
{
    mHost.setVisible(false);
    EXPECT_TRUE(JuceTestSupport::PumpMessagesUntil([this] { return !Showing(); }, 3000));
    mHost.setVisible(true);
    EXPECT_TRUE(JuceTestSupport::PumpMessagesUntil([this] { return Showing(); }, 3000));
    mView->setVisible(false);
    EXPECT_FALSE(Showing());
}

TEST_F(OpenEditor, OpenGLFramesStopWhileTheHostWindowIsHidden)
{
    StartOpenGL();
    mHost.setVisible(false);
    ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil([this] { return !Showing(); }, 3000));
    EXPECT_FALSE(mRoot.IsFrameTimerRunning());
    // Asked for while hidden, the frame waits for the window.
    SettleFrames(200);
    const int hidden = Frames();
    mRoot.RequestFrame();
    Pump(200);
    EXPECT_FALSE(mRoot.IsFrameTimerRunning());
    EXPECT_EQ(Frames(), hidden);
    EXPECT_TRUE(mRoot.IsFrameWanted());
    mHost.setVisible(true);
    ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil([this] { return Showing(); }, 3000));
    EXPECT_TRUE(FrameDrawnAfter(hidden));
    // Closed and opened again: the new view draws frames.
    const int closed = Frames();
    mView->removed();
    mView = std::make_unique<JucedBaseView>(nullptr, &mRoot, nullptr, true);
    mRoot.SetBaseView(mView.get());
    ASSERT_EQ(mView->attached(mHost.getWindowHandle(), Steinberg::kPlatformTypeX11EmbedWindowID),
              Steinberg::kResultTrue);
    EXPECT_TRUE(FrameDrawnAfter(closed));
    mRoot.DetachOpenGLContext();
}

TEST_F(OpenEditor, OpenGLFramesTickOnlyWithWork)
{
    StartOpenGL();
    // Rendering switched off by the interface: nothing to drive.
    mRoot.SetOpenGLRendering(false);
    EXPECT_FALSE(mRoot.IsFrameTimerRunning());
    mRoot.RequestFrame();
    EXPECT_FALSE(mRoot.IsFrameTimerRunning());
    // Switched on again, it draws a frame at once and paces what follows.
    mRoot.SetOpenGLRendering(true);
    EXPECT_TRUE(mRoot.IsFrameTimerRunning());
    // The context goes with the editor's window: so do the frames.
    mRoot.DetachOpenGLContext();
    JuceTestSupport::PumpMessagesUntil([] { return false; }, 100);
    EXPECT_FALSE(mRoot.IsFrameTimerRunning());
}

TEST_F(OpenEditor, IdleOpenGLEditorDrawsNoFrames)
{
    StartOpenGL();
    // A longer quiet spell: on a loaded machine the opening's last repaints come late.
    SettleFrames(800);
    // A frame timer that ticks on its own would draw 50 frames here.
    const int idle = Frames();
    Pump(1000);
    EXPECT_EQ(Frames(), idle);
    EXPECT_FALSE(mRoot.IsFrameTimerRunning());
    // Asked for, a frame comes, and the timer stops again after it.
    mRoot.RequestFrame();
    EXPECT_TRUE(FrameDrawnAfter(idle));
    EXPECT_TRUE(JuceTestSupport::PumpMessagesUntil([this] { return !mRoot.IsFrameTimerRunning(); }, 1000));
    mRoot.DetachOpenGLContext();
}

TEST_F(OpenEditor, FramesAskedForFromAnyThreadArePacedByTheFrameLimit)
{
    // A component of the tree that animates what it draws through OpenGL
    // asks for a frame on every step, here from the render side.
    SmartComponent animated("animated");
    animated.setBounds(0, 0, 20, 20);
    mRoot.addAndMakeVisible(animated);
    StartOpenGL();
    SettleFrames(200);
    const int before = Frames();
    std::atomic<bool> stop{false};
    std::thread asker([&] {
        while (!stop)
        {
            if (RenderContext* context = animated.FindRenderContext())
                context->RequestFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    Pump(500);
    stop = true;
    asker.join();
    const int drawn = Frames() - before;
    EXPECT_GT(drawn, 0);
    // 50 frames a second at most (with a few of JUCE's own on top), not one per request.
    EXPECT_LE(drawn, 25 + 5);
    mRoot.removeChildComponent(&animated);
    mRoot.DetachOpenGLContext();
}

// Meters step on timers of their own; their repaints wait for the root
// view's animation tick so that one frame carries them all, and the tick
// stops once nothing moves.
TEST_F(OpenEditor, AnimationRepaintsWaitForOneSharedFrame)
{
    // A busy message thread: each repaint of a meter takes a while, so that
    // the render thread wakes between them.
    struct SlowRepaint : juce::CachedComponentImage
    {
        explicit SlowRepaint(juce::Component& owner) : owner(owner) {}
        void paint(juce::Graphics& g) override { owner.paintEntireComponent(g, false); }
        bool invalidateAll() override { return Wait(); }
        bool invalidate(const juce::Rectangle<int>&) override { return Wait(); }
        void releaseResources() override {}
        static bool Wait()
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            return true;
        }
        juce::Component& owner;
    };
    struct Meter : juce::Component
    {
        explicit Meter(const JucedViewComp& root) : root(root) { setCachedComponentImage(new SlowRepaint(*this)); }
        void paint(juce::Graphics&) override { frame = root.GetRenderedFrameCount(); }
        const JucedViewComp& root;
        std::atomic<int> frame{-1};
    };
    std::vector<std::unique_ptr<Meter>> meters;
    for (int i = 0; i < 4; ++i)
    {
        meters.push_back(std::make_unique<Meter>(mRoot));
        // The attached view is one pixel wide here: the meters stand in a column.
        meters.back()->setBounds(0, i * 30, 1, 20);
        mRoot.addAndMakeVisible(*meters.back());
    }
    StartOpenGL();
    SettleFrames(200);
    const int before = Frames();
    for (auto& meter : meters)
        meter->frame = -1;
    // Asked for in turn, even after a still spell, each waits once for the tick.
    for (auto& meter : meters)
        mRoot.RepaintAtNextFrame(*meter);
    mRoot.RepaintAtNextFrame(*meters[1]);
    EXPECT_TRUE(mRoot.IsAnimationTickRunning());
    // A frame the OpenGL parts ask for meanwhile comes with them.
    mRoot.RequestFrame();
    EXPECT_EQ(mRoot.GetPendingRepaintCount(), meters.size());
    EXPECT_TRUE(std::all_of(meters.begin(), meters.end(), [](const auto& m) { return m->frame < 0; }));
    ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil(
        [&] { return std::all_of(meters.begin(), meters.end(), [](const auto& m) { return m->frame >= 0; }); }, 3000));
    for (auto& meter : meters)
        EXPECT_EQ(meter->frame, meters[0]->frame) << "painted in one frame";
    EXPECT_TRUE(JuceTestSupport::PumpMessagesUntil([this] { return !mRoot.IsAnimationTickRunning(); }, 1000));
    // One frame in all: none after it that would paint nothing.
    EXPECT_EQ(Frames() - before, 1);
    // A detached context leaves nothing waiting for a frame.
    mRoot.RepaintAtNextFrame(*meters[2]);
    mRoot.RepaintAtNextFrame(*meters[3]);
    mRoot.DetachOpenGLContext();
    EXPECT_EQ(mRoot.GetPendingRepaintCount(), 0u);
    EXPECT_FALSE(mRoot.IsAnimationTickRunning());
    for (auto& meter : meters)
        mRoot.removeChildComponent(meter.get());
}

// On a software renderer JUCE's 2D shaders take longer to build than the
// whole interface to paint: they are built on the render thread before the
// first frame that holds the message thread, and again for a new context.
TEST_F(OpenEditor, TheFirstFrameFindsTheRendererReady)
{
    StartOpenGL();
    EXPECT_TRUE(mRoot.HasWarmRenderer());
    mRoot.DetachOpenGLContext();
    EXPECT_FALSE(mRoot.HasWarmRenderer());
    const int before = Frames();
    mRoot.UpdateRootViewFromParent();
    ASSERT_TRUE(FrameDrawnAfter(before));
    EXPECT_TRUE(mRoot.HasWarmRenderer());
    mRoot.DetachOpenGLContext();
}

// The editor keeps the driver's version text and logs its major version
// with the images' loading time; the root keeps the width of its first layout.
TEST_F(OpenEditor, KeepsTheDriversVersionAndTheFirstLayoutsWidth)
{
    EXPECT_FLOAT_EQ(mRoot.GetReferenceWidth(), 320.0f);
    mRoot.setSize(400, 240);
    EXPECT_FLOAT_EQ(mRoot.GetReferenceWidth(), 320.0f) << "taken once";

    Quarvin::WrapperLib::Testing::ErrorLogCapture log({"gui", "timing"}, "notice");
    StartOpenGL();
    ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil([this] { return !mView->openGLVersion.empty(); }, 3000));
    const char first = *std::find_if(mView->openGLVersion.begin(), mView->openGLVersion.end(),
                                     [](char c) { return c >= '0' && c <= '9'; });
    EXPECT_TRUE(log.Logged(std::string("Found OpenGl version : ") + first)) << log.Text();
    EXPECT_TRUE(log.Logged("[Images] Total Loading time : ")) << log.Text();
    mRoot.DetachOpenGLContext();
}

// On a software renderer the context and its shaders take longer to set up
// than the whole interface to paint: an editor that opens shows its first
// picture painted in software, and the context takes over after it.
TEST_F(OpenEditor, TheFirstPictureDoesNotWaitForTheOpenGLContext)
{
    mView->removed();
    mRoot.GetRenderContext().RegisterOpenGLUse();
    struct FirstPaint : juce::Component
    {
        explicit FirstPaint(const JucedViewComp& root) : root(root) {}
        void paint(juce::Graphics&) override
        {
            if (paints++ == 0)
                withoutContext = root.GetOpenGLContext() == nullptr;
        }
        const JucedViewComp& root;
        std::atomic<int> paints{0};
        std::atomic<bool> withoutContext{false};
    } first(mRoot);
    first.setBounds(0, 0, 20, 20);
    mRoot.addAndMakeVisible(first);
    ASSERT_EQ(mView->attached(mHost.getWindowHandle(), Steinberg::kPlatformTypeX11EmbedWindowID),
              Steinberg::kResultTrue);
    EXPECT_EQ(mRoot.GetOpenGLContext(), nullptr);
    ASSERT_TRUE(JuceTestSupport::PumpMessagesUntil([&] { return first.paints > 0; }, 3000));
    EXPECT_TRUE(first.withoutContext);
    EXPECT_TRUE(FrameDrawnAfter(0)) << "the context takes over after that paint";
    // Its 2D shaders were built before its first frame locked the message thread.
    EXPECT_TRUE(mRoot.HasWarmRenderer());
    EXPECT_FALSE(mRoot.IsAttachWaitingForPaint());
    mRoot.removeChildComponent(&first);
    mRoot.DetachOpenGLContext();
}

TEST(EditorRootView, OpenGLFramesWaitForAShownEditor)
{
    // A view that is on no screen: the context cannot draw, the timer must not tick.
    JucedViewComp root;
    root.setSize(100, 80);
    JucedBaseView view(nullptr, &root, nullptr, true);
    root.SetBaseView(&view);
    root.GetRenderContext().RegisterOpenGLUse();
    root.UpdateRootViewFromParent();
    JuceTestSupport::PumpMessagesUntil([] { return false; }, 200);
    EXPECT_FALSE(root.IsFrameTimerRunning());
}

TEST(EditorView, VersionMismatchMessage)
{
    EXPECT_TRUE(ControllerEditor::VersionMismatchMessage("3.9.1.1843", "3.9.1.1843").empty());
    const std::string message = ControllerEditor::VersionMismatchMessage("3.9.1.1843", "");
    EXPECT_EQ(message.rfind("The instrument version (3.9.1.1843) does not match its resources version ().", 0), 0u);
    EXPECT_NE(message.find("- Make sure the VST paths matches the plugin folder defined in your DAW.\n"),
              std::string::npos);
}

struct ToolbarCase
{
    int placeWidth, placeHeight, right, barHeight;
    juce::Rectangle<int> bounds;
};

class PartToolbarPlacement : public ::testing::TestWithParam<ToolbarCase>
{
};

TEST_P(PartToolbarPlacement, RightAlignedAndCentred)
{
    const auto& c = GetParam();
    EXPECT_EQ(ControllerEditor::SpecificToolbarBounds(c.placeWidth, c.placeHeight, c.right, c.barHeight), c.bounds);
}

INSTANTIATE_TEST_SUITE_P(
    Places, PartToolbarPlacement,
    ::testing::Values(ToolbarCase{310, 28, 296, 28, {7, 0, 296, 28}},
                      // Children that span nothing give a bar of width 0.
                      ToolbarCase{310, 40, 0, 28, {303, 6, 0, 28}},
                      // A place lower than the bar puts it at the top.
                      ToolbarCase{310, 20, 200, 30, {103, 0, 200, 30}},
                      // Odd room: the divisions truncate.
                      ToolbarCase{100, 33, 50, 10, {48, 11, 50, 10}}));

}  // namespace
