#include "DeclarativeUI/RootViews.h"
#include "DeclarativeUI/DropComponentMouseGroup.h"
#include "DeclarativeUI/OpenGLScreens.h"
#include "DeclarativeUI/RendererChoice.h"
#include "DeclarativeUI/Showing.h"

#include "DeclarativeUI/UIBuilder.h"
#include "Images/QuarvinImageManager.h"
#include "Widgets/Button.h"
#include "Widgets/MessagePopup.h"
#include "OpenGL/ShaderSources.h"

#include "CLog.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quarvin::JuceQuarvinLib::DeclarativeUI
{
namespace
{

int SaturatedInt(double value)
{
    if (!(value > std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (!(value < std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

}  // namespace

// ---- RenderContext --------------------------------------------------------------------

// Programs from the last to the first, then the stacks and the cached frame.
RenderContext::~RenderContext()
{
    for (auto it = mPrograms.rbegin(); it != mPrograms.rend(); ++it)
        it->reset();
    mViewportStack.clear();
    mScissorStack.clear();
    mCachedFrame = {};
}

juce::Point<int> RenderContext::CachedFrameSize(juce::Rectangle<int> bounds, float scale)
{
    const double s = scale;
    const double width = std::ceil((bounds.getX() + bounds.getWidth()) * s) - std::floor(bounds.getX() * s);
    const double height = std::ceil((bounds.getY() + bounds.getHeight()) * s) - std::floor(bounds.getY() * s);
    return {SaturatedInt(width), SaturatedInt(height)};
}

bool RenderContext::NeedsNewCachedFrame() const
{
    // An empty root has nothing to cache.
    if (!mRoot || mRoot->getWidth() <= 0 || mRoot->getHeight() <= 0)
        return false;
    const auto size = CachedFrameSize(mRoot->getBounds(), renderScale.load());
    // The frame only grows: a smaller root reads the corner it covers.
    return !mCachedFrame.isValid() || mCachedFrame.getWidth() < size.x || mCachedFrame.getHeight() < size.y;
}

void RenderContext::RefreshCachedFrame()
{
    if (!mOpenGLUsed)
    {
        mCachedFrame = {};
        return;
    }
    if (!NeedsNewCachedFrame())
        return;
    const auto size = CachedFrameSize(mRoot->getBounds(), renderScale.load());
    if (size.x > 0 && size.y > 0)
        mCachedFrame = juce::Image(juce::Image::ARGB, size.x, size.y, true);
}

static_assert(RenderContext::kProgramCount == static_cast<int>(std::tuple_size_v<decltype(ShaderSources)>));

juce::OpenGLShaderProgram* RenderContext::GetShaderProgram(int index)
{
    using namespace juce::gl;
    if (index <= 0 || index >= kProgramCount || !mContext)
    {
        if (index == 0 && mContext)
        {
            glUseProgram(0);
            mCurrentProgram = kNoProgram;
        }
        return nullptr;
    }
    const auto slot = static_cast<std::size_t>(index);
    if (mProgramFailed[slot])
        return nullptr;
    if (!mPrograms[slot])
    {
        auto program = std::make_unique<juce::OpenGLShaderProgram>(*mContext);
        // The programs read the fixed-function matrices and texture
        // coordinates, which a "#version 150" (core) shader cannot see: they
        // stay in the compatibility context's default language version.
        const SShaderSource& source = ShaderSources[slot];
        const bool built = program->addVertexShader(source.vertexShader) &&
                           program->addFragmentShader(source.fragmentShader) && program->link();
        if (!built)
        {
            // A program that did not compile is never selected again.
            CLog::Log("gui", CLog::kError, "shader program ", index, " failed: ",
                      program->getLastError().toStdString());
            mProgramFailed[slot] = true;
            return nullptr;
        }
        mPrograms[slot] = std::move(program);
    }
    mPrograms[slot]->use();
    mCurrentProgram = index;
    return mPrograms[slot].get();
}

void RenderContext::RequestFrame()
{
    // The root of a built tree is its root view; a bare tree has no frames to ask for.
    if (auto* view = dynamic_cast<ViewComp*>(mRoot))
        view->RequestFrame();
}

void RenderContext::RepaintAtNextFrame(juce::Component& component)
{
    if (auto* view = dynamic_cast<ViewComp*>(mRoot))
        view->RepaintAtNextFrame(component);
    else
        component.repaint();
}

void RepaintAtNextFrame(SmartComponent& component)
{
    if (auto* context = component.FindRenderContext())
        context->RepaintAtNextFrame(component);
    else
        component.repaint();
}

void RenderContext::RepaintAtNextFrame(juce::Component& component, juce::Rectangle<int> area)
{
    if (auto* view = dynamic_cast<ViewComp*>(mRoot))
        view->RepaintAtNextFrame(component, area);
    else
        component.repaint(area);
}

void RepaintAtNextFrame(SmartComponent& component, juce::Rectangle<int> area)
{
    if (area.isEmpty())
        return;
    if (auto* context = component.FindRenderContext())
        context->RepaintAtNextFrame(component, area);
    else
        component.repaint(area);
}

void RenderContext::DeleteShaderPrograms()
{
    for (auto& program : mPrograms)
        program.reset();
    // The index stays: the next use of that program builds it again.
    mProgramFailed.fill(false);
}

juce::Rectangle<int> RenderContext::ScaledRegion(juce::Rectangle<int> region) const
{
    const float s = renderScale.load();
    const float x = static_cast<float>(region.getX()) * s;
    const float y = static_cast<float>(region.getY()) * s;
    const int left = SaturatedInt(std::floor(x));
    const int top = SaturatedInt(std::floor(y));
    const int right = SaturatedInt(std::ceil(x + static_cast<float>(region.getWidth()) * s));
    const int bottom = SaturatedInt(std::ceil(y + static_cast<float>(region.getHeight()) * s));
    return {left, top, SaturatedInt(static_cast<double>(right) - left), SaturatedInt(static_cast<double>(bottom) - top)};
}

// Regions are in OpenGL pixels of the root (y up), before the render scale.
void RenderContext::PushClipRegion(juce::Rectangle<int> region)
{
    const auto scaled = ScaledRegion(region);
    mViewportStack.push_back(scaled);
    juce::Rectangle<int> clip = scaled;
    if (!mScissorStack.empty())
    {
        clip = scaled.getIntersection(mScissorStack.back());
        if (clip.isEmpty())
            clip = {};
    }
    mScissorStack.push_back(clip);
    ApplyClip(clip, scaled);
}

void RenderContext::PopClipRegion()
{
    if (!mScissorStack.empty())
        mScissorStack.pop_back();
    if (!mViewportStack.empty())
        mViewportStack.pop_back();
    if (!mScissorStack.empty())
        ApplyClip(mScissorStack.back(), mViewportStack.empty() ? mScissorStack.back() : mViewportStack.back());
    else if (mRoot)
    {
        const auto whole = ScaledRegion(mRoot->getBounds());
        ApplyClip(whole, whole);
    }
}

void RenderContext::ApplyClip(juce::Rectangle<int> scissor, juce::Rectangle<int> viewport)
{
    using namespace juce::gl;
    if (!mContext || !juce::OpenGLContext::getCurrentContext())
        return;
    glEnable(GL_SCISSOR_TEST);
    glScissor(scissor.getX(), scissor.getY(), scissor.getWidth(), scissor.getHeight());
    glViewport(viewport.getX(), viewport.getY(), viewport.getWidth(), viewport.getHeight());
}

// ---- ViewComp ---------------------------------------------------------------------------

ViewComp::ViewComp(const std::string& name) : SmartComponent(name)
{
    setOpaque(true);
    // Leaves the areas of the screens the OpenGL pass draws transparent.
    setCachedComponentImage(OpenGLScreens::MakeLayerPainter(*this));
    mDisplayRefresh = juce::VBlankAttachment(this, [] {
        try
        {
            DisplayRefreshed();
        }
        catch (const std::exception& e)
        {
            CLog::Log("gui", CLog::kError, "ViewComp [ display refresh ] ", e.what());
        }
    });
}

void ViewComp::dragOperationStarted(const juce::DragAndDropTarget::SourceDetails&)
{
    try
    {
        DropComponentMouseGroup::ContainerDragChanged(*this, true);
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "ViewComp [ dragOperationStarted ] ", e.what());
    }
}

void ViewComp::dragOperationEnded(const juce::DragAndDropTarget::SourceDetails&)
{
    try
    {
        DropComponentMouseGroup::ContainerDragChanged(*this, false);
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "ViewComp [ dragOperationEnded ] ", e.what());
    }
}

ViewComp::~ViewComp()
{
    mAnimationTick.stopTimer();
    mPendingRepaints.clear();
    mFrameTimer.stopTimer();
    DetachOpenGLContext();
    mFrameTimerUpdate.cancelPendingUpdate();
}

namespace
{
// JUCE compiles the programs of its 2D renderer at the first component paint,
// a frame that holds the message thread; on a software renderer that takes
// longer than the paint itself. Drawing once off screen here, on the render
// thread before any lock, builds them and the rasteriser's common variants.
bool WarmUpComponentRenderer(juce::OpenGLContext& context)
{
    juce::OpenGLFrameBuffer target;
    if (!target.initialise(context, 32, 32))
        return false;
    {
        const auto renderer = juce::createOpenGLGraphicsContext(context, target);
        if (!renderer)
            return false;
        juce::Graphics g(*renderer);
        g.fillAll(juce::Colours::black);
        g.setColour(juce::Colours::white.withAlpha(0.5f));
        g.fillEllipse(2.0f, 2.0f, 20.5f, 20.5f);
        g.setGradientFill(juce::ColourGradient(juce::Colours::red, 0.0f, 0.0f, juce::Colours::blue, 0.0f, 32.0f,
                                               false));
        g.fillRect(4, 4, 20, 20);
        juce::Image picture(juce::Image::ARGB, 8, 8, true);
        picture.setPixelAt(1, 1, juce::Colours::white);
        g.drawImageTransformed(picture, juce::AffineTransform::scale(1.5f), false);
        g.drawImageAt(picture, 3, 3);
    }
    target.release();
    // Not read back through getAssociatedObject: it finds the context's state
    // through the component, which the message thread may be changing now.
    return true;
}
}  // namespace

namespace
{
// The driver's verdict, on the render thread with the new context current.
RendererVerdict JudgeCurrentRenderer(std::string& versionText)
{
    using namespace juce::gl;
    const auto text = [](GLenum name) { return reinterpret_cast<const char*>(glGetString(name)); };
    const char* version = text(GL_VERSION);
    const char* renderer = text(GL_RENDERER);
    const auto verdict = JudgeRenderer(version, renderer);
    if (version != nullptr)
        versionText = version;
    if (verdict == RendererVerdict::NoVersion)
        CLog::Log("gui", CLog::kWarning, "glGetString returned nullptr");
    else if (verdict == RendererVerdict::SoftwareRasterizer)
        CLog::Log("gui", CLog::kNotice, "OpenGL renderer ", renderer,
                  IsOpenGLForced() ? " rasterizes in software; kept (SOLVANE_FORCE_OPENGL=1)"
                                   : " rasterizes in software: the interface paints without OpenGL, which redraws "
                                     "only what changed (SOLVANE_FORCE_OPENGL=1 keeps OpenGL)");
    return verdict;
}
}  // namespace

void ViewComp::newOpenGLContextCreated()
{
    std::string version;
    const auto verdict = JudgeCurrentRenderer(version);
    if (!version.empty())
    {
        const std::lock_guard<std::mutex> lock(mVersionMutex);
        mPendingVersion = std::move(version);
    }
    SetLastRendererVerdict(verdict);
    if (DropsContext(verdict, IsOpenGLForced()))
    {
        // The message thread removes the context (see FrameTimerUpdate).
        juce::OpenGLContext::deactivateCurrentContext();
        mDropContext = true;
        mFrameTimerUpdate.triggerAsyncUpdate();
        return;
    }
    // The context paints the components (see UpdateRootViewFromParent).
    if (mContext)
    {
        try
        {
            mRendererWarm = WarmUpComponentRenderer(*mContext);
        }
        catch (const std::exception& error)
        {
            CLog::Log("gui", CLog::kWarning, "OpenGL warm-up failed: ", error.what());
        }
    }
    mContextToAnnounce = true;
    mContextLive = true;
    // The tree hears of the context in a frame that holds the lock.
    mFrameWanted = true;
    mFrameTimerUpdate.triggerAsyncUpdate();
    // JUCE leaves a new context current on the shared render thread when no
    // frame follows at once; another editor's context made current there
    // later would first flush this one, whose window may be gone by then.
    // Frames make it current again themselves.
    juce::OpenGLContext::deactivateCurrentContext();
}

void ViewComp::SetOpenGLRendering(bool on)
{
    // The screens the pass drew paint themselves again, or the other way round.
    if (mRenderingOn.load() != on)
        repaint();
    mRenderingOn = on;
    mFrameWanted = mFrameWanted.load() || on;
    StartFrameTimer();
}

void ViewComp::visibilityChanged()
{
    SmartComponent::visibilityChanged();
    mFrameWanted = true;
    StartFrameTimer();
}

void ViewComp::RequestFrame()
{
    mFrameWanted = true;
    if (juce::MessageManager::existsAndIsCurrentThread())
        StartFrameTimer();
    else
        mFrameTimerUpdate.triggerAsyncUpdate();
}

int ViewComp::RepaintIntervalMs(int framesPerSecond)
{
    return framesPerSecond > 0 ? std::max(1, 1000 / framesPerSecond) : 0;
}

bool ViewComp::RegisterSlotImpl(const std::string& name)
{
    if (name != "SetOpenGLRendering")
        return SmartComponent::RegisterSlotImpl(name);
    // 0 turns OpenGL rendering on, any other value off.
    RegisterSlot<void(int)>(name, e_void_int, [this](int value) { SetOpenGLRendering(value == 0); });
    return true;
}

void ViewComp::UpdateRootViewFromParent()
{
    if (!mRenderTarget)
        return;
    DetachOpenGLContext();
    // A driver already found unfit gets no context to remove again.
    if (DropsContext(LastRendererVerdict(), IsOpenGLForced()))
    {
        mRenderTarget->repaint();
        return;
    }
    mContext = std::make_unique<juce::OpenGLContext>();
    mContext->setContinuousRepainting(false);
    mContext->setImageCacheSize(0x4000000);
    mContext->setComponentPaintingEnabled(true);
    mContext->setTextureMagnificationFilter(juce::OpenGLContext::linear);
    mContext->setRenderer(this);
    ApplyOpenGLSettings();
    mContext->attachTo(*mRenderTarget);
    if (MessagePopup* popup = GetErrorPopup())
        popup->UpdateLayout();
    mRenderContext.SetContext(mContext.get());
    StartFrameTimer();
}

void ViewComp::ApplyOpenGLSettings()
{
    if (!mContext)
        return;
    const bool attached = mContext->isAttached();
    if (attached)
        mContext->detach();
    juce::OpenGLPixelFormat format(8, 8, 16, 1);
    format.multisamplingLevel = mAntiAliasing ? 4 : 0;
    mContext->setPixelFormat(format);
    mContext->setMultisamplingEnabled(mAntiAliasing);
    if (attached && mRenderTarget)
    {
        mContext->attachTo(*mRenderTarget);
        StartFrameTimer();
    }
}

void ViewComp::SetAntiAliasing(bool on)
{
    mAntiAliasing = on;
    ApplyOpenGLSettings();
}

void ViewComp::SetFrameLimit(int framesPerSecond)
{
    mFrameLimit = framesPerSecond;
    // A running timer takes the new pace.
    if (mFrameTimer.isTimerRunning())
    {
        mFrameTimer.stopTimer();
        mFrameWanted = true;
    }
    if (mAnimationTick.isTimerRunning() && AnimationIntervalMs() > 0)
        mAnimationTick.Start(AnimationIntervalMs());
    StartFrameTimer();
}

void ViewComp::SetFramesPaused(bool paused)
{
    mFramesPaused = paused;
    // What changed while hidden is drawn when the editor shows again.
    if (!paused)
        mFrameWanted = true;
    StartFrameTimer();
}

bool ViewComp::MayPace() const
{
    return RepaintIntervalMs(mFrameLimit) > 0 && !mFramesPaused && mRenderTarget && IsShownInWindow(*mRenderTarget) &&
           isVisible();
}

bool ViewComp::MayDrawFrames() const
{
    return MayPace() && mContext && mContextLive.load() && mRenderingOn.load();
}

bool ViewComp::MayAnimate() const
{
    // Without a context the animation tick still gathers the meters'
    // repaints, so that the window paints them together, at the animation
    // pace rather than at each value's own.
    return MayDrawFrames() || (!mContext && MayPace());
}

void ViewComp::StartFrameTimer()
{
    if (!MayDrawFrames())
    {
        // A wanted frame waits until frames may be drawn; repaints do not
        // wait for frames that will not come.
        mFrameTimer.stopTimer();
        if (MayAnimate())
            return;
        mAnimationTick.stopTimer();
        FlushPendingRepaints();
        return;
    }
    // A running timer draws the wanted frame at its next tick; while meters
    // animate, their tick carries it, so that one frame holds both.
    if (!mFrameWanted.load() || mFrameTimer.isTimerRunning() || mAnimationTick.isTimerRunning())
        return;
    mFrameWanted = false;
    IssueFrame();
    mFrameTimer.startTimer(RepaintIntervalMs(mFrameLimit));
}

namespace
{
// The longest the render thread waits for the repaints of one frame.
constexpr int kFlushWaitMs = 50;

// Runs flush, which repaints several components, so that one frame of
// context draws them all.
template <typename Flush>
void FlushTogether(juce::OpenGLContext& context, Flush&& flush)
{
    // JUCE's render thread takes a repaint's request at once and paints what
    // is invalid once it holds the lock; every repaint that comes after it
    // took the request asks for one more frame, which paints nothing but
    // still composes and swaps the whole window. So the render thread first
    // waits in queued work until every repaint is in, and further work makes
    // it give up the request it took and take them all again, as one frame.
    auto flushed = std::make_shared<juce::WaitableEvent>();
    context.executeOnGLThread([flushed](juce::OpenGLContext&) { flushed->wait(kFlushWaitMs); }, false);
    const juce::ScopeGuard release{[&] {
        context.executeOnGLThread([](juce::OpenGLContext&) {}, false);
        flushed->signal();
    }};
    flush();
}
}  // namespace

void ViewComp::IssueFrame()
{
    if (!(mContext && mContext->isAttached() && mRenderingOn.load()))
    {
        // No frame comes: what waits for one is repainted now.
        FlushPendingRepaints();
        return;
    }
    // The frame carries the animation repaints that wait. A frame that
    // repaints components runs with the message thread locked, the only
    // frames in which the tree may be walked: when nothing waits, a
    // one-pixel repaint makes the frame one of them while parts of the tree
    // draw through OpenGL.
    if (mPendingRepaints.size() > 1)
    {
        FlushTogether(*mContext, [this] { FlushPendingRepaints(); });
        return;
    }
    if (FlushPendingRepaints())
        return;
    if (mRenderContext.UsesOpenGL() && mRenderTarget)
        mRenderTarget->repaint(0, 0, 1, 1);
    else
        mContext->triggerRepaint();
}

void ViewComp::PublishOpenGLVersion()
{
    std::string version;
    {
        const std::lock_guard<std::mutex> lock(mVersionMutex);
        version.swap(mPendingVersion);
    }
    if (version.empty())
        return;
    if (mRenderTarget)
        mRenderTarget->openGLVersion = version;
    // The major version is the first digit of the driver's text ("4.6 ...",
    // "OpenGL ES 3.2 ...").
    const auto digit = std::find_if(version.begin(), version.end(), [](char c) { return c >= '0' && c <= '9'; });
    const int major = digit == version.end() ? 0 : *digit - '0';
    CLog::Log("gui", CLog::kNotice, "Found OpenGl version : ", major);
    CLog::Log("timing", CLog::kNotice, "[Images] Total Loading time : ",
              QuarvinImageManager::GetInstance()->GetTotalLoadTimeMs(), " ms.");
}

void ViewComp::FrameTimerUpdate::handleAsyncUpdate()
{
    mOwner.PublishOpenGLVersion();
    if (mOwner.mDropContext.exchange(false))
    {
        // The window paints in software from now on, all of it once.
        mOwner.DetachOpenGLContext();
        if (mOwner.mRenderTarget)
            mOwner.mRenderTarget->repaint();
        return;
    }
    mOwner.StartFrameTimer();
}

void ViewComp::FrameTimer::timerCallback()
{
    // An interface that holds still draws nothing: the timer stops at the
    // first tick without a request.
    // The animation tick, once it runs, takes over the wanted frames.
    if (!mOwner.MayDrawFrames() || mOwner.mAnimationTick.isTimerRunning() || !mOwner.mFrameWanted.exchange(false))
    {
        stopTimer();
        return;
    }
    mOwner.IssueFrame();
}

int ViewComp::AnimationIntervalMs() const
{
    const int frameInterval = RepaintIntervalMs(mFrameLimit);
    return frameInterval > 0 ? std::max(RepaintIntervalMs(kAnimationRate), frameInterval) : 0;
}

void ViewComp::RepaintAtNextFrame(juce::Component& component)
{
    RepaintAtNextFrame(component, {});
}

void ViewComp::RepaintAtNextFrame(juce::Component& component, juce::Rectangle<int> area)
{
    if (!MayAnimate())
    {
        if (area.isEmpty())
            component.repaint();
        else
            component.repaint(area);
        return;
    }
    // A hidden widget is drawn when it shows; it keeps no tick running.
    if (!IsShownInWindow(component))
        return;
    const auto same = [&](const auto& pending) { return pending.component.getComponent() == &component; };
    if (auto it = std::find_if(mPendingRepaints.begin(), mPendingRepaints.end(), same); it == mPendingRepaints.end())
        mPendingRepaints.push_back({&component, area});
    else if (!it->area.isEmpty())
        it->area = area.isEmpty() ? area : it->area.getUnion(area);
    // Even the first one waits for the tick: meters on timers of their own
    // would otherwise each restart the pace out of step with the others.
    if (!mAnimationTick.isTimerRunning())
        mAnimationTick.Start(AnimationIntervalMs());
}

bool ViewComp::FlushPendingRepaints()
{
    if (mPendingRepaints.empty())
        return false;
    // A repaint may ask for the next frame: it goes to a fresh list.
    const auto pending = std::move(mPendingRepaints);
    mPendingRepaints.clear();
    for (const auto& entry : pending)
        if (auto* live = entry.component.getComponent())
        {
            if (entry.area.isEmpty())
                live->repaint();
            else
                live->repaint(entry.area);
        }
    return true;
}

void ViewComp::AnimationTick::Start(int intervalMs)
{
    mIdleTicks = 0;
    startTimer(intervalMs);
}

void ViewComp::AnimationTick::timerCallback()
{
    // A few ticks without a repaint bridge the gaps between the meters'
    // own steps; after them the tick stops until something moves again.
    // A frame the OpenGL parts asked for meanwhile comes with the repaints.
    if (!mOwner.MayAnimate())
    {
        stopTimer();
        mOwner.FlushPendingRepaints();
        return;
    }
    const bool frameWanted = mOwner.mFrameWanted.exchange(false);
    if (frameWanted || !mOwner.mPendingRepaints.empty())
    {
        mIdleTicks = 0;
        mOwner.IssueFrame();
    }
    else if (++mIdleTicks >= kIdleTicksBeforeStop)
        stopTimer();
}

void ViewComp::DetachOpenGLContext()
{
    mFrameTimer.stopTimer();
    // The window paints in software now.
    mAnimationTick.stopTimer();
    FlushPendingRepaints();
    if (mContext)
    {
        mContext->detach();
        mContext.reset();
    }
    // The render thread is done with the context: no drop is left for it.
    mDropContext = false;
    mRenderContext.SetContext(nullptr);
    mContextLive = false;
    mFrameDrawn = false;
    mRendererWarm = false;
}

bool ViewComp::MayRender()
{
    return mRenderTarget ? mRenderTarget->MayRender() : true;
}

void ViewComp::renderOpenGL()
{
    using namespace juce::gl;
    // The message thread may change the tree at any time it is not locked.
    const auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    const bool locked = messageManager && messageManager->currentThreadHasLockedMessageManager();
    // Only frames that hold the lock paint components over the screens.
    if (locked)
        OpenGLScreens::FrameBegins(mRenderContext);
    // The draw query: a frame the views do not allow is not drawn at all,
    // nor one of a context about to be removed.
    if (!mRenderingOn.load() || !mContextLive.load() || !MayRender() || !mContext)
        return;
    // The editor's zoom scales the root view inside the render target: the
    // pass draws the tree at the size its components are painted. The
    // transform is read only while the message thread is locked.
    if (locked)
    {
        auto scale = static_cast<float>(mContext->getRenderingScale());
        const auto zoom = getTransform();
        if (zoom.mat01 == 0.0f && zoom.mat10 == 0.0f && zoom.mat00 > 0.0f && zoom.mat00 == zoom.mat11)
            scale *= zoom.mat00;
        if (scale > 0 && scale != mRenderContext.renderScale.load())
            mRenderContext.renderScale = scale;
        // Children laid out at the desktop's scale follow the sharpest display.
        float largest = 1.0f;
        for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
            if (std::isfinite(display.scale) && display.scale > largest)
                largest = static_cast<float>(display.scale);
        if (largest != mRenderContext.displayScale.load())
            mRenderContext.displayScale = largest;
    }
    ++mRenderedFrames;
    // Nothing draws with a depth test, so the depth buffer is never cleared:
    // on a software renderer that clear costs a pass over the whole window.
    if (locked)
    {
        // Nothing may leave the render thread: the host would end.
        try
        {
            if (mContextToAnnounce.exchange(false))
                NewOpenGLContextCreated();
            mRenderContext.PushClipRegion(getLocalBounds());
            RenderOpenGLTree({0, 0});
        }
        catch (const std::exception& e)
        {
            CLog::Log("gui", CLog::kError, "ViewComp [ render ] ", e.what());
        }
        catch (...)
        {
            CLog::Log("gui", CLog::kError, "ViewComp [ render ] unknown error");
        }
        mRenderContext.PopClipRegion();
    }
    mFrameDrawn = true;
}

void ViewComp::openGLContextClosing()
{
    // The context closes while the message thread waits for it (detach), so
    // the tree holds still.
    mContextToAnnounce = false;
    mContextLive = false;
    mFrameTimerUpdate.triggerAsyncUpdate();
    OpenGLContextClosing();
    mRenderContext.DeleteShaderPrograms();
    mFrameDrawn = false;
}

void ViewComp::SizeRenderTarget()
{
    if (mRenderTarget)
        mRenderTarget->setBounds(0, 0, getWidth(), getHeight());
}

void ViewComp::SetSize(int width, int height)
{
    mRequestedHeight = height;
    const int shown = std::max(0, std::min(height, GetAvailableScreenHeight()));
    if (mSizing)
    {
        setBounds(getX(), getY(), width, shown);
        return;
    }
    mSizing = true;
    setBounds(getX(), getY(), width, shown);
    SizeRenderTarget();
    mSizing = false;
}

void ViewComp::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    if (mReferenceWidth == 0.0f)
        mReferenceWidth = static_cast<float>(getWidth());
}

void ViewComp::OnScreenBoundsChanged()
{
    SmartComponent::OnScreenBoundsChanged();
    const auto bounds = getScreenBounds();
    if (bounds.getWidth() > 0 && bounds.getHeight() > 0 && juce::MessageManager::getInstanceWithoutCreating())
        if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(bounds.getCentre()))
            if (std::isfinite(display->scale) && display->scale > 0.0)
                mRenderContext.renderScale = static_cast<float>(display->scale);
    mRenderContext.RefreshCachedFrame();
}

int ViewComp::GetAvailableScreenHeight()
{
    constexpr int kTitleBar = 22;
    const auto* display = juce::MessageManager::getInstanceWithoutCreating()
                              ? juce::Desktop::getInstance().getDisplays().getDisplayForPoint(getScreenPosition())
                              : nullptr;
    if (!display)
        return std::numeric_limits<int>::max() - kTitleBar;
    return display->userArea.getHeight() - getY() - kTitleBar;
}

MessagePopup* ViewComp::GetErrorPopup() const
{
    return mErrorPopup.getComponent();
}

void ViewComp::resized()
{
    SmartComponent::resized();
    mRenderContext.RefreshCachedFrame();
    SizeRenderTarget();
}

void ViewComp::SetBaseView(BaseView* baseView)
{
    mRenderTarget = baseView;
    if (!baseView)
        return;
    setVisible(true);
    baseView->addAndMakeVisible(this);
    setBounds(0, 0, getWidth(), getHeight());
    UIBuilder* builder = baseView->GetBuilder();
    mErrorPopup = nullptr;
    if (!builder || builder->GetLastError().empty())
    {
        baseView->SetGuiValid(true);
        return;
    }
    // The message popup of the tree shows loading errors; without one the
    // base view paints the error itself.
    auto* popup = dynamic_cast<MessagePopup*>(FindChild("MessagePopup", true));
    if (popup == nullptr)
    {
        baseView->SetGuiValid(false);
        return;
    }
    mErrorPopup = popup;
    const std::string& error = builder->GetLastError();
    popup->Reset();
    popup->SetTitle("Error on GUI loading");
    if (SmartComponent* message = popup->FindChild("MessagePopup Message", true))
        message->SetMultiline(true);
    popup->SetMessage(error);
    if (Button* first = popup->GetButton(0))
        first->setVisible(false);
    popup->mKeepOpenOnOtherClicks = true;
    popup->OpenComponent({});
    baseView->SetGuiValid(true);
}

// ---- BaseView ---------------------------------------------------------------------------

BaseView::BaseView(UIBuilder* builder, ViewComp* rootView, bool guiValid)
    : SmartComponent("JUCE_BASE_VIEW"), mRootView(rootView), mBuilder(builder), mGuiValid(guiValid)
{
    CLog::Log("gui", CLog::kNotice, "CTOR BaseView");
    // The builder's debug tools rebuild through the view.
    if (builder != nullptr)
        builder->SetBaseView(this);
}

BaseView::~BaseView()
{
    mRebuildHelper.stopTimer();
    // The builder outlives its views; a view going leaves it without one.
    if (mBuilder != nullptr)
        mBuilder->SetBaseView(nullptr);
    if (mRootView)
        mRootView->DetachOpenGLContext();
    CLog::Log("gui", CLog::kNotice, "DTOR BaseView");
}

void BaseView::ScheduleRebuild()
{
    mRebuildHelper.startTimer(100);
}

void BaseView::RebuildHelper::timerCallback()
{
    stopTimer();
    // Runs inside the host's event loop: a failed rebuild is logged, never thrown.
    try
    {
        mOwner.Rebuild();
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "Rebuild failed: ", e.what());
    }
    catch (...)
    {
        CLog::Log("gui", CLog::kError, "Rebuild failed");
    }
}

bool BaseView::ShouldPaintNatively() const
{
    return !(mRootView && mRootView->HasDrawnFrame());
}

void BaseView::paint(juce::Graphics& g)
{
    if (!ShouldPaintNatively())
        return;
    g.fillAll(juce::Colour(0xEE2A2A2Au));
}

juce::Rectangle<int> BaseView::ErrorBounds() const
{
    if (mGuiValid)
        return {};
    const int w = getWidth();
    const int h = getHeight();
    return {w / 4, h / 4, w / 2, h / 2};
}

void BaseView::paintOverChildren(juce::Graphics& g)
{
    const auto box = ErrorBounds();
    if (box.isEmpty())
        return;
    const int w = getWidth();
    const int h = getHeight();
    g.fillAll(juce::Colours::black.withAlpha(static_cast<juce::uint8>(0x80)));
    g.setColour(juce::Colours::black);
    g.fillRect(box);
    g.setColour(juce::Colours::white);
    g.drawRect(box, 1);
    g.setFont(juce::Font(13.0f));
    g.drawText("Unexpected error on gui loading", juce::Rectangle<int>(w / 4, h / 4, w / 2, h / 8),
               juce::Justification::centred, false);
    const std::string error = mBuilder ? mBuilder->GetLastError() : std::string("Unknown error");
    g.drawMultiLineText(juce::String::fromUTF8(error.c_str()), w / 4 + w / 16, h / 4 + h / 8, w / 2 - w / 8,
                        juce::Justification::left);
}

void BaseView::OnScreenBoundsChanged()
{
    SmartComponent::OnScreenBoundsChanged();
    if (!mBuilder)
        return;
    mBuilder->UpdateImageSizeFolder();
    if (mRootView)
        mRootView->OnScreenBoundsChanged();
    repaint();
}

}  // namespace Quarvin::JuceQuarvinLib::DeclarativeUI
