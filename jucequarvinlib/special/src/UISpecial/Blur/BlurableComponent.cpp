/*
 * Shows a container's content blurred, both as an OpenGL drawing and as a software picture for
 * painting. SetBlur stores mode and amount and, when leaving kOff, marks a capture as pending;
 * Refresh then takes the snapshot, hides the children and clears the mark. From there
 * RenderOpenGLWithinParentContext uploads the capture and runs the passes, while
 * PaintSmartComponent draws what BlurImage works out from the same Passes. The mode, the amount
 * and the pending and loaded flags are atomic and the capture sits behind a mutex, because the
 * message thread and the render thread share them.
 */
#include "UISpecial/Blur/BlurableComponent.h"

#include "DeclarativeUI/RootViews.h"
#include "OpenGL/OpenGLGraphicalUtility.h"

#include "CLog.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Special
{

using namespace DeclarativeUI;

BlurableComponent::BlurableComponent(const std::string& name) : SmartComponent(name)
{
    SetOpenGLRendered(true);
}

BlurableComponent::~BlurableComponent() = default;

SmartComponent* BlurableComponent::Create(xml_tools::Node*, const std::string& name, SShared&)
{
    return new BlurableComponent(name);
}

// The sizes are the amount plus one, so an amount of 0 gives size 1, which leaves the picture as
// it is. In kBoth the horizontal pass gets half the amount: 10 gives 6 across and 11 down. The
// order matters, as the second pass works on the result of the first.
std::vector<BlurableComponent::SPass> BlurableComponent::Passes(int mode, float amount)
{
    switch (mode)
    {
        case kHorizontal:
            return {{1, "width", amount + 1.0f}};
        case kVertical:
            return {{2, "height", amount + 1.0f}};
        case kBoth:
            return {{1, "width", amount * 0.5f + 1.0f}, {2, "height", amount + 1.0f}};
        default:
            return {};
    }
}

juce::Image BlurableComponent::BlurImage(const juce::Image& source, int mode, float amount)
{
    if (!source.isValid())
        return {};
    // An image that is already ARGB comes back sharing its pixels with the source. That does no
    // harm here, as the loop reads from current and writes to a new image.
    juce::Image current = source.convertedToFormat(juce::Image::ARGB);
    const int w = current.getWidth();
    const int h = current.getHeight();
    for (const SPass& pass : Passes(mode, amount))
    {
        const bool alongX = pass.program == 1;
        // The programs' weights: n taps each side, r texels apart, a cosine taper.
        const float radius = std::max(pass.blurSize, 0.0f);
        // The tap count grows with the radius and, above a radius of about 20, with its square
        // root, which limits the cost per pixel. Radius 11 gives min(7.7, 10.4), so 7 taps a side,
        // 11 / 7 = 1.57 apart, at the rounded offsets 2, 3, 5, 6, 8, 9 and 11. Radius 1 gives no
        // side taps: the centre alone, with weight 1.
        const int n = static_cast<int>(std::min(0.7f * radius, juce::MathConstants<float>::pi * std::sqrt(radius)));
        const float spacing = n > 0 ? radius / static_cast<float>(n) : 0.0f;
        const float t = 1.0f / static_cast<float>(2 * n + 1);
        std::vector<std::pair<int, float>> taps{{0, t}};
        for (int i = 1; i <= n; ++i)
        {
            const float v = (std::cos(static_cast<float>(i) / static_cast<float>(n + 1) /
                                      juce::MathConstants<float>::pi) +
                             1.0f) *
                            0.5f;
            const int offset = juce::roundToInt(static_cast<float>(i) * spacing);
            taps.emplace_back(offset, t * v);
            taps.emplace_back(-offset, t * v);
        }
        juce::Image next(juce::Image::ARGB, w, h, true);
        const juce::Image::BitmapData in(current, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData out(next, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
                for (const auto& [offset, weight] : taps)
                {
                    // Clamped at the edges, as the textures are.
                    const int sx = alongX ? std::clamp(x + offset, 0, w - 1) : x;
                    const int sy = alongX ? y : std::clamp(y + offset, 0, h - 1);
                    // PixelARGB holds colours already multiplied by alpha, so the four channels
                    // can be averaged alike and transparent pixels add no colour of their own. The
                    // result is stored in the same form.
                    const juce::PixelARGB p = *reinterpret_cast<const juce::PixelARGB*>(in.getPixelPointer(sx, sy));
                    sum[0] += weight * p.getAlpha();
                    sum[1] += weight * p.getRed();
                    sum[2] += weight * p.getGreen();
                    sum[3] += weight * p.getBlue();
                }
                // Adding 0.5 before the cast rounds to the nearest byte; the clamp keeps the cast
                // within range.
                const auto byte = [](float value) { return static_cast<juce::uint8>(std::clamp(value + 0.5f, 0.0f, 255.0f)); };
                reinterpret_cast<juce::PixelARGB*>(out.getPixelPointer(x, y))
                    ->setARGB(byte(sum[0]), byte(sum[1]), byte(sum[2]), byte(sum[3]));
            }
        current = next;
    }
    return current;
}

void BlurableComponent::PaintSmartComponent(juce::Graphics& g)
{
    SmartComponent::PaintSmartComponent(g);
    // While a capture is pending the children are still visible and there is no new picture to lay
    // over them.
    if (mMode.load() == kOff || mCapturePending.load())
        return;
    const juce::Image blurred = GetBlurredImage();
    if (blurred.isValid())
        g.drawImage(blurred, getLocalBounds().toFloat());
}

juce::Image BlurableComponent::GetBlurredImage()
{
    // The software picture is only for painting: it is worked out when a paint needs it.
    if (mBlurredStale)
    {
        mBlurredStale = false;
        mBlurred = mMode.load() == kOff ? juce::Image() : BlurImage(GetCapturedImage(), mMode.load(), mAmount.load());
    }
    return mBlurred;
}

// Switching on saves the mouse settings and asks for a capture; switching off restores them, shows
// the children and drops a capture still pending. Between two blur modes the existing capture is
// kept and just blurred anew.
void BlurableComponent::SetBlur(int mode, float amount)
{
    if (mode < kOff || mode > kBoth)
        return;
    const int current = mMode.load();
    if (mode != kOff && current == kOff)
    {
        // The texture still holds the previous capture, so it must be loaded again.
        mSourceLoaded = false;
        // Saved only on the way from off to on. Saving again on a change of mode would record the
        // blocked state, and the component would never take the mouse back.
        getInterceptsMouseClicks(mSavedClicksSelf, mSavedClicksChildren);
        setInterceptsMouseClicks(false, false);
        mCapturePending = true;
        // Nothing refreshes the tree on its own here: the capture is taken
        // at the next turn of the message loop, once the children are drawn.
        if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
            juce::MessageManager::callAsync([self = juce::Component::SafePointer<BlurableComponent>(this)] {
                // By the time the message arrives the component may be gone, switched off, hidden,
                // or already captured by another Refresh; in these cases there is nothing to do.
                if (self != nullptr && self->mCapturePending.load() && self->isShowing())
                    self->Refresh();
            });
    }
    else if (mode == kOff && current != kOff)
    {
        setInterceptsMouseClicks(mSavedClicksSelf, mSavedClicksChildren);
        SetChildrenVisible(true);
        mCapturePending = false;
    }
    // An infinite or NaN amount becomes 0, as the tap count is worked out from it.
    const float stored = std::isfinite(amount) ? amount : 0.0f;
    // Compared before the new values are stored. Switching off leaves the last amount in place,
    // and repeating a call with the same values keeps the finished picture.
    const bool changed = mode != mMode.load() || (mode != kOff && mAmount.load() != stored);
    if (mode != kOff)
        mAmount = stored;
    // Stored after the pending flag: a render pass that already sees the new mode also sees that
    // the capture is pending, and does not draw the old one.
    mMode = mode;
    if (mode == kOff)
    {
        mBlurred = juce::Image();
        // With a capture pending the picture is not marked here; Refresh marks it once the new
        // capture is there.
        mBlurredStale = false;
    }
    else if (changed && !mCapturePending.load())
        mBlurredStale = true;
    repaint();
    // The blur is drawn only in the OpenGL pass: nothing else asks for its frame.
    if (RenderContext* context = FindRenderContext())
        context->RequestFrame();
}

juce::Image BlurableComponent::GetCapturedImage() const
{
    const std::lock_guard<std::mutex> lock(mImageLock);
    return mCaptured;
}

void BlurableComponent::SetChildrenVisible(bool visible)
{
    for (const auto& record : GetRelativeChildren())
        if (record.child)
            record.child->setVisible(visible);
}

void BlurableComponent::Refresh()
{
    if (mCapturePending.load())
    {
        // Taken while the children are still visible, before they are hidden below. It is made
        // outside the lock, so the render thread waits just for the handover of the image.
        juce::Image image = CreateSnapshot();
        {
            const std::lock_guard<std::mutex> lock(mImageLock);
            mCaptured = image;
        }
        // Cleared before the pending flag, so that a render pass no longer held back by the flag
        // loads the new capture instead of reusing the old texture.
        mSourceLoaded = false;
        mCapturePending = false;
        mBlurredStale = true;
        SetChildrenVisible(false);
        repaint();
    }
    SmartComponent::Refresh();
}

bool BlurableComponent::IsOpenGLRenderingNeeded() const
{
    // While blurred the children are hidden and the blur itself is drawn.
    if (mMode.load() != kOff)
        return true;
    const auto& children = GetRelativeChildren();
    // A container without children answers for itself; otherwise one child that needs the pass is
    // enough.
    if (children.empty())
        return IsOpenGLRendered();
    for (const auto& record : children)
        if (record.child && record.child->IsOpenGLRenderingNeeded())
            return true;
    return false;
}

// Draws nothing until a capture exists and a context is there. One pass draws the capture straight
// to the screen; with two, the first goes into mIntermediate and the second draws that texture.
void BlurableComponent::RenderOpenGLWithinParentContext()
{
    using namespace juce::gl;
    const int mode = mMode.load();
    RenderContext* context = FindRenderContext();
    if (mCapturePending.load() || mode == kOff || context == nullptr || context->GetContext() == nullptr)
        return;
    const auto passes = Passes(mode, mAmount.load());
    if (passes.empty())
        return;
    // Whatever way the drawing ends (a pass that cannot be selected, a failure), the fixed pipeline is
    // selected again so the next component does not draw through a blur program.
    struct ProgramReset
    {
        RenderContext* context;
        ~ProgramReset() { context->GetShaderProgram(0); }
    } const reset{context};
    try
    {
        const int w = getWidth();
        const int h = getHeight();
        if (w <= 0 || h <= 0)
            return;
        // The capture is uploaded once and reused for later frames, until Refresh, SetBlur or a
        // closing context clears the flag.
        if (!mSourceLoaded.load())
        {
            const juce::Image image = GetCapturedImage();
            if (!image.isValid())
                return;
            mSource.loadImage(image);
            mSourceLoaded = true;
        }
        const juce::Rectangle<int> area(0, 0, w, h);
        const auto resetMatrices = [] {
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
        };
        const auto select = [&](const SPass& pass) {
            juce::OpenGLShaderProgram* program = context->GetShaderProgram(pass.program);
            if (program == nullptr)
                return false;
            program->use();
            // Each program blurs along one axis and needs the length of that axis: "width" starts
            // with w and gets the width, "height" gets the height.
            const float size = pass.sizeUniform[0] == 'w' ? static_cast<float>(w) : static_cast<float>(h);
            program->setUniform(pass.sizeUniform, size);
            program->setUniform("texture0", 0);
            program->setUniform("blurSize", pass.blurSize);
            program->setUniform("bloom", 1.0f);
            return true;
        };
        GLuint texture = mSource.getTextureID();
        if (passes.size() == 2)
        {
            if (!select(passes[0]))
                return;
            glActiveTexture(GL_TEXTURE0);
            // Created on first use and kept for later frames; 0 means not created yet.
            if (mIntermediate == 0)
                glGenTextures(1, &mIntermediate);
            if (mFrameBuffer == 0)
                glGenFramebuffers(1, &mFrameBuffer);
            // The first pass renders into a texture of the component's size.
            GLint viewport[4] = {0, 0, 0, 0};
            // The first pass draws into a texture of w by h, so the viewport is changed for it and
            // put back before the second pass draws to the screen. An active scissor would clip
            // the texture, so it is switched off meanwhile and on again only if it was on.
            glGetIntegerv(GL_VIEWPORT, viewport);
            GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
            glDisable(GL_SCISSOR_TEST);
            glViewport(0, 0, w, h);
            resetMatrices();
            OpenGLGraphicalUtility::RenderTextureToTexture(texture, mIntermediate, mFrameBuffer, area, false, true);
            glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
            if (scissor)
                glEnable(GL_SCISSOR_TEST);
            texture = mIntermediate;
        }
        if (!select(passes.back()))
            return;
        resetMatrices();
        glEnable(GL_BLEND);
        // The blend for colours already multiplied by alpha, which is how the captured image
        // stores them.
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        OpenGLGraphicalUtility::DrawTexture(texture, area, false, false);
    }
    catch (const std::exception& e)
    {
        // A failed drawing costs this frame's blur, not the render thread: the exception is logged
        // and goes no further.
        CLog::Log("gui", CLog::kError, "blur drawing failed: ", e.what());
    }
}

// Deletes GL objects, so their context must still be current. The cleared flag and the zeroed
// names make the next drawing load the kept capture and create the objects again.
void BlurableComponent::ReleaseGLResources()
{
    using namespace juce::gl;
    mSource.release();
    mSourceLoaded = false;
    if (mIntermediate != 0)
        glDeleteTextures(1, &mIntermediate);
    if (mFrameBuffer != 0)
        glDeleteFramebuffers(1, &mFrameBuffer);
    mIntermediate = 0;
    mFrameBuffer = 0;
}

void BlurableComponent::OpenGLContextClosing()
{
    // Released before the base class handles the closing.
    ReleaseGLResources();
    SmartComponent::OpenGLContextClosing();
}

}  // namespace Quarvin::JuceQuarvinLib::Special
