#pragma once
// The two components above a built interface: the root view (ViewComp), which
// owns the OpenGL context and draws the OpenGL parts of the tree, and the base
// view, the surface the context draws into, which shows loading errors and
// rebuilds the interface on request.
//
// Stock JUCE has no hooks for three things the views need; they are built
// here: the base view skips its software paint once an OpenGL frame has been
// drawn (the native-paint query), the renderer returns early from a frame the
// base view does not allow (the draw query), and frames are drawn only when
// asked for (continuous repainting stays off): a repaint of any component
// asks JUCE for one, and OpenGL drawing that changes without a repaint asks
// the root view, which draws at most one frame per tick of the frame limit.

#include <algorithm>
#include "DeclarativeUI/FrameClock.h"
#include "DeclarativeUI/SmartComponent.h"

#include <juce_opengl/juce_opengl.h>

#include <array>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{
class MessagePopup;
}

namespace Quarvin::JuceQuarvinLib::DeclarativeUI
{

class UIBuilder;
class BaseView;

// The OpenGL state of one root view, shared by the components of its tree.
class RenderContext
{
public:
    static constexpr int kProgramCount = 6;
    static constexpr int kNoProgram = 6;
    // Samples "texture0" at the fixed-function texture coordinate.
    static constexpr int kTextureProgram = 3;

    explicit RenderContext(SmartComponent* root) : mRoot(root) {}
    ~RenderContext();

    void SetContext(juce::OpenGLContext* context) { mContext = context; }
    juce::OpenGLContext* GetContext() const { return mContext; }
    // A component of the tree declares that it renders through OpenGL.
    void RegisterOpenGLUse() { mOpenGLUsed = true; }
    bool UsesOpenGL() const { return mOpenGLUsed; }

    // The cached frame follows the root's bounds at the render scale.
    void RefreshCachedFrame();
    bool NeedsNewCachedFrame() const;
    static juce::Point<int> CachedFrameSize(juce::Rectangle<int> bounds, float scale);
    const juce::Image& GetCachedFrame() const { return mCachedFrame; }

    // Render thread only. Null for index 0, out of range, or a program that
    // failed to compile (it is never used).
    juce::OpenGLShaderProgram* GetShaderProgram(int index);
    void DeleteShaderPrograms();
    int GetCurrentProgram() const { return mCurrentProgram; }

    // Render thread: clips to region (root pixels, y up) within the current
    // clip and makes it the viewport; Pop restores the previous one.
    void PushClipRegion(juce::Rectangle<int> region);
    void PopClipRegion();
    std::size_t GetClipDepth() const { return mScissorStack.size(); }
    juce::Rectangle<int> GetTopClip() const { return mScissorStack.empty() ? juce::Rectangle<int>() : mScissorStack.back(); }
    juce::Rectangle<int> GetTopViewport() const
    {
        return mViewportStack.empty() ? juce::Rectangle<int>() : mViewportStack.back();
    }
    SmartComponent* GetRoot() const { return mRoot; }
    // Any thread: what the OpenGL pass draws has changed.
    void RequestFrame();
    // Message thread: component repaints at the root view's next animation
    // frame, together with every other one asked for meanwhile.
    void RepaintAtNextFrame(juce::Component& component);
    // The same for an area of the component (local pixels).
    void RepaintAtNextFrame(juce::Component& component, juce::Rectangle<int> area);

    // Written on the message thread, read on the render thread.
    std::atomic<float> sizeFactor{1.0f};
    std::atomic<float> displayScale{1.0f};
    std::atomic<float> renderScale{1.0f};

private:
    juce::Rectangle<int> ScaledRegion(juce::Rectangle<int> region) const;
    void ApplyClip(juce::Rectangle<int> scissor, juce::Rectangle<int> viewport);

    SmartComponent* mRoot;
    juce::OpenGLContext* mContext = nullptr;
    juce::Image mCachedFrame;
    std::deque<juce::Rectangle<int>> mScissorStack;
    std::deque<juce::Rectangle<int>> mViewportStack;
    int mCurrentProgram = kNoProgram;
    std::array<std::unique_ptr<juce::OpenGLShaderProgram>, kProgramCount> mPrograms;
    std::array<bool, kProgramCount> mProgramFailed{};
    std::atomic<bool> mOpenGLUsed{false};
};

class ViewComp : public SmartComponent, public juce::DragAndDropContainer, public juce::OpenGLRenderer
{
public:
    explicit ViewComp(const std::string& name);
    ~ViewComp() override;

    void UpdateRootViewFromParent() override;
    void resized() override;
    void UpdateLayout() override;
    // The display under the view's centre gives the render scale.
    void OnScreenBoundsChanged() override;
    // The room below the view on its display, less a title bar's height.
    int GetAvailableScreenHeight() override;
    // The message popup showing the last loading error; null when none.
    MessagePopup* GetErrorPopup() const;
    // The width at the first layout that had one; 0 before.
    float GetReferenceWidth() const { return mReferenceWidth; }
    // The drop groups it holds follow the pointer while its drags last.
    void dragOperationStarted(const juce::DragAndDropTarget::SourceDetails& details) override;
    void dragOperationEnded(const juce::DragAndDropTarget::SourceDetails& details) override;

    // Render thread, without the message manager lock: the tree hears of the
    // context at the next frame that holds the lock.
    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;
    virtual bool MayRender();
    virtual void SizeRenderTarget();

    void SetBaseView(BaseView* baseView);
    BaseView* GetRenderTarget() const { return mRenderTarget; }
    // The size the interface asks for: the height shown is limited to the
    // screen's room, the asked height is kept, so a later grow or shrink
    // starts from it rather than from what the screen allowed.
    virtual void SetSize(int width, int height);
    // The last height asked through SetSize; the current height before any.
    int GetRequestedHeight() const { return mRequestedHeight > 0 ? mRequestedHeight : getHeight(); }
    void SetAntiAliasing(bool on);
    void SetFrameLimit(int framesPerSecond);
    int GetFrameLimit() const { return mFrameLimit; }
    // The repaint interval of a frame limit.
    static int RepaintIntervalMs(int framesPerSecond);
    void SetOpenGLRendering(bool on);
    void DetachOpenGLContext();
    // Frames stop while the editor cannot be seen: no tick without work.
    // The frame timer runs only while a frame is wanted, the context lives
    // (created on the render thread), rendering is on and the render target
    // is showing; a frame wanted meanwhile is drawn once they all hold.
    void SetFramesPaused(bool paused);
    void visibilityChanged() override;
    // Any thread: one more frame, at the next tick of the frame limit (at
    // once when no frame was drawn within the last tick), or at the next
    // animation tick while that runs. The timer stops at the first tick
    // that finds no request.
    void RequestFrame();
    bool IsFrameWanted() const { return mFrameWanted.load(); }
    // Message thread: animating widgets repaint here rather than each on its
    // own timer, so that one frame carries them all. The repaints wait for
    // the next animation tick (at most kAnimationRate a second and never
    // faster than the frame limit), or for a frame drawn earlier, and reach
    // the context as one request; the tick stops a few ticks after the last
    // repaint. With no
    // frames to wait for (no context yet, hidden, rendering off) they happen
    // at once.
    void RepaintAtNextFrame(juce::Component& component);
    // An area (local pixels) of the component; areas asked for meanwhile are
    // joined, and a whole repaint covers them.
    void RepaintAtNextFrame(juce::Component& component, juce::Rectangle<int> area);
    static constexpr int kAnimationRate = 30;
    int AnimationIntervalMs() const;
    bool IsAnimationTickRunning() const { return mAnimationTick.isTimerRunning(); }
    std::size_t GetPendingRepaintCount() const { return mPendingRepaints.size(); }
    bool IsRepaintPending(const juce::Component& component) const
    {
        return std::any_of(mPendingRepaints.begin(), mPendingRepaints.end(),
                           [&](const SPendingRepaint& p) { return p.component.getComponent() == &component; });
    }
    // The area (local pixels) waiting for the component's next frame: empty
    // when nothing waits, its whole bounds for a whole repaint.
    juce::Rectangle<int> PendingRepaintArea(const juce::Component& component) const
    {
        for (const auto& p : mPendingRepaints)
            if (p.component.getComponent() == &component)
                return p.area.isEmpty() ? component.getLocalBounds() : p.area;
        return {};
    }
    bool IsFrameTimerRunning() const { return mFrameTimer.isTimerRunning(); }
    bool HasDrawnFrame() const { return mFrameDrawn.load(); }
    // Whether JUCE's 2D shaders were ready before the first frame that
    // paints components (and holds the message thread) began.
    bool HasWarmRenderer() const { return mRendererWarm.load(); }
    // Frames the renderer has drawn since the context was made.
    int GetRenderedFrameCount() const { return mRenderedFrames.load(); }
    RenderContext& GetRenderContext() { return mRenderContext; }
    RenderContext* GetOwnRenderContext() override { return &mRenderContext; }
    // Set by the builder while a resolution change rescales the whole
    // interface: containers take their new lengths at once meanwhile.
    bool IsResolutionChanging() const { return mResolutionChanging; }
    void SetResolutionChanging(bool changing) { mResolutionChanging = changing; }
    juce::OpenGLContext* GetOpenGLContext() const { return mContext.get(); }

    bool RegisterSlotImpl(const std::string& name) override;

private:
    // Paces the wanted frames at the frame limit, one per tick.
    class FrameTimer : public juce::Timer
    {
    public:
        explicit FrameTimer(ViewComp& owner) : mOwner(owner) {}
        void timerCallback() override;

    private:
        ViewComp& mOwner;
    };

    // Gathers the animation repaints into one frame per tick; on the
    // widgets' shared clock, so that a meter's step and its repaint come in
    // one wake-up.
    class AnimationTick : public ClockedTimer
    {
    public:
        explicit AnimationTick(ViewComp& owner) : mOwner(owner) {}
        void Start(int intervalMs);
        void timerCallback() override;

    private:
        static constexpr int kIdleTicksBeforeStop = 3;
        ViewComp& mOwner;
        int mIdleTicks = 0;
    };

    // Starts or stops the frame timer on the message thread, for the
    // render thread's context events; removes a context it found unfit.
    class FrameTimerUpdate : public juce::AsyncUpdater
    {
    public:
        explicit FrameTimerUpdate(ViewComp& owner) : mOwner(owner) {}
        void handleAsyncUpdate() override;

    private:
        ViewComp& mOwner;
    };

    void ApplyOpenGLSettings();
    // Starts the frame timer when frames have work, stops it otherwise.
    void StartFrameTimer();
    bool MayDrawFrames() const;
    // Animation repaints wait for a tick: while frames may be drawn, or
    // without a context while the window paints them in software.
    bool MayAnimate() const;
    // What frames and paced repaints both need: a pace, not paused, shown.
    bool MayPace() const;
    // Asks the context for the wanted frame.
    void IssueFrame();
    // Repaints what waits for a frame; true when there was any.
    bool FlushPendingRepaints();

    std::unique_ptr<juce::OpenGLContext> mContext;
    std::atomic<bool> mRenderingOn{true};

protected:
    bool mResolutionChanging = false;
    int mRequestedHeight = 0;

private:
    bool mAntiAliasing = false;
    int mFrameLimit = 50;
    bool mFramesPaused = false;
    std::atomic<bool> mFrameDrawn{false};
    std::atomic<bool> mRendererWarm{false};
    std::atomic<bool> mContextToAnnounce{false};
    std::atomic<bool> mContextLive{false};
    // Set by the render thread for a driver found unfit.
    std::atomic<bool> mDropContext{false};
    std::atomic<bool> mFrameWanted{false};
    std::atomic<int> mRenderedFrames{0};
    BaseView* mRenderTarget = nullptr;
    bool mSizing = false;
    float mReferenceWidth = 0.0f;
    juce::Component::SafePointer<MessagePopup> mErrorPopup;
    // The driver's version text, from the render thread to the base view.
    std::mutex mVersionMutex;
    std::string mPendingVersion;
    // Hands the version text to the base view and logs it (message thread).
    void PublishOpenGLVersion();
    RenderContext mRenderContext{this};
    FrameTimer mFrameTimer{*this};
    FrameTimerUpdate mFrameTimerUpdate{*this};
    struct SPendingRepaint
    {
        juce::Component::SafePointer<juce::Component> component;
        juce::Rectangle<int> area;  // empty: the whole component
    };
    std::vector<SPendingRepaint> mPendingRepaints;
    AnimationTick mAnimationTick{*this};
    // The frame clock's frames come from this view's display while it shows.
    juce::VBlankAttachment mDisplayRefresh;
};

// Message thread: the component repaints at its root view's next animation
// frame, or at once outside a root view.
void RepaintAtNextFrame(SmartComponent& component);
void RepaintAtNextFrame(SmartComponent& component, juce::Rectangle<int> area);

class BaseView : public SmartComponent
{
public:
    BaseView(UIBuilder* builder, ViewComp* rootView, bool guiValid);
    ~BaseView() override;

    void SetBuilder(UIBuilder* builder) { mBuilder = builder; }
    UIBuilder* GetBuilder() const { return mBuilder; }
    ViewComp* GetRootView() const { return mRootView; }
    void SetRootView(ViewComp* rootView) { mRootView = rootView; }
    bool IsGuiValid() const { return mGuiValid; }
    void SetGuiValid(bool valid) { mGuiValid = valid; }

    virtual bool MayRender() { return true; }
    virtual void Rebuild() {}
    // Runs Rebuild from a 100 ms timer, once.
    void ScheduleRebuild();
    bool IsRebuildScheduled() const { return mRebuildHelper.isTimerRunning(); }

    // False once the root view's OpenGL frames cover the window: the
    // software paint would only be drawn over.
    bool ShouldPaintNatively() const;
    void paint(juce::Graphics& g) override;
    // A build error that no message popup shows is drawn over the
    // darkened interface, in this box at its centre.
    void paintOverChildren(juce::Graphics& g) override;
    juce::Rectangle<int> ErrorBounds() const;
    // The display's pictures, then the tree's screen bounds.
    void OnScreenBoundsChanged() override;

    std::string openGLVersion;

private:
    class RebuildHelper : public juce::Timer
    {
    public:
        explicit RebuildHelper(BaseView& owner) : mOwner(owner) {}
        void timerCallback() override;

    private:
        BaseView& mOwner;
    };

    ViewComp* mRootView;
    UIBuilder* mBuilder;
    bool mGuiValid;
    RebuildHelper mRebuildHelper{*this};
};

}  // namespace Quarvin::JuceQuarvinLib::DeclarativeUI
