#include "UISpecial/Blur/BlurableComponent.h"

#include "DeclarativeUI/RootViews.h"
#include "OpenGL/OpenGLGraphicalUtility.h"

#include "CLog.h"

#include <cmath>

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

void BlurableComponent::SetBlur(int mode, float amount)
{
    if (mode < kOff || mode > kBoth)
        return;
    const int current = mMode.load();
    if (mode != kOff && current == kOff)
    {
        mSourceLoaded = false;
        getInterceptsMouseClicks(mSavedClicksSelf, mSavedClicksChildren);
        setInterceptsMouseClicks(false, false);
        mCapturePending = true;
    }
    else if (mode == kOff && current != kOff)
    {
        setInterceptsMouseClicks(mSavedClicksSelf, mSavedClicksChildren);
        SetChildrenVisible(true);
        mCapturePending = false;
    }
    if (mode != kOff)
        mAmount = std::isfinite(amount) ? amount : 0.0f;
    mMode = mode;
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
        juce::Image image = CreateSnapshot();
        {
            const std::lock_guard<std::mutex> lock(mImageLock);
            mCaptured = image;
        }
        mSourceLoaded = false;
        mCapturePending = false;
        SetChildrenVisible(false);
    }
    SmartComponent::Refresh();
}

bool BlurableComponent::IsOpenGLRenderingNeeded() const
{
    // While blurred the children are hidden and the blur itself is drawn.
    if (mMode.load() != kOff)
        return true;
    const auto& children = GetRelativeChildren();
    if (children.empty())
        return IsOpenGLRendered();
    for (const auto& record : children)
        if (record.child && record.child->IsOpenGLRenderingNeeded())
            return true;
    return false;
}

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
            if (mIntermediate == 0)
                glGenTextures(1, &mIntermediate);
            if (mFrameBuffer == 0)
                glGenFramebuffers(1, &mFrameBuffer);
            // The first pass renders into a texture of the component's size.
            GLint viewport[4] = {0, 0, 0, 0};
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
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        OpenGLGraphicalUtility::DrawTexture(texture, area, false, false);
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "blur drawing failed: ", e.what());
    }
}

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
    ReleaseGLResources();
    SmartComponent::OpenGLContextClosing();
}

}  // namespace Quarvin::JuceQuarvinLib::Special
