#include "Widgets/OpenGLRendered.h"

#include "DeclarativeUI/RootViews.h"
#include "OpenGL/OpenGLGraphicalUtility.h"

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;

namespace
{

// The component's buffer. The frame draws it as a textured quad, and it is
// also composed where JUCE would have painted the component: JUCE lays its
// software-painted layer over the renderer's output, so a popup drawn only
// in the OpenGL pass would be hidden by its parent's paint. Without an image
// (no display, or the context closed) the component paints itself as usual.
class ComposedImage : public ACachedComponentImage
{
public:
    explicit ComposedImage(juce::Component* owner) : ACachedComponentImage(owner), mComponent(owner) {}

    void paint(juce::Graphics& g) override
    {
        if (!mReleased)
            Update();
        const juce::Image& image = GetImage();
        if (mReleased || !image.isValid())
        {
            mComponent->paintEntireComponent(g, false);
            return;
        }
        g.setOpacity(mComponent->getAlpha());
        g.drawImage(image, mComponent->getLocalBounds().toFloat());
    }

    void releaseResources() override { mReleased = true; }

private:
    juce::Component* mComponent;
    bool mReleased = false;
};

}  // namespace

OpenGLRenderedSmartComponent::OpenGLRenderedSmartComponent(const std::string& name) : SmartComponent(name)
{
    SetOpenGLRendered(true);
}

OpenGLRenderedSmartComponent::~OpenGLRenderedSmartComponent()
{
    ReleaseTexture();
}

void OpenGLRenderedSmartComponent::ReleaseTexture()
{
    if (!mTexture)
        return;
    // JUCE frees the texture's name only while the context that made it is
    // current; otherwise the object is just dropped.
    const RenderContext* context = FindRenderContext();
    juce::OpenGLContext* owner = context != nullptr ? context->GetContext() : nullptr;
    if (owner != nullptr && juce::OpenGLContext::getCurrentContext() == owner)
        mTexture->release();
    mTexture.reset();
}

SmartComponent* OpenGLRenderedSmartComponent::Create(const std::string& name)
{
    return new OpenGLRenderedSmartComponent(name);
}

void OpenGLRenderedSmartComponent::InstallCachedImage()
{
    auto image = std::make_unique<ComposedImage>(this);
    mCachedImage = image.get();
    // JUCE repaints the component when the image changes; it may do so only
    // on the message thread or under its lock, which the render pass holds.
    setCachedComponentImage(image.release());
}

void OpenGLRenderedSmartComponent::NewOpenGLContextCreated()
{
    SmartComponent::NewOpenGLContextCreated();
    InstallCachedImage();
}

void OpenGLRenderedSmartComponent::RenderOpenGLWithinParentContext()
{
    using namespace juce::gl;
    if (mCachedImage == nullptr)
        return;
    RenderContext* context = FindRenderContext();
    const float scale = context != nullptr ? context->renderScale.load() : 1.0f;
    if (scale != mLastRenderScale || mNeedsNewCache)
    {
        mLastRenderScale = scale;
        InstallCachedImage();
        mCachedImage->invalidateAll();
        mNeedsNewCache = false;
    }
    const bool changed = mCachedImage->Update();
    const juce::Image& image = mCachedImage->GetImage();
    if (!image.isValid() || juce::OpenGLContext::getCurrentContext() == nullptr)
        return;

    if (!mTexture)
        mTexture = std::make_unique<juce::OpenGLTexture>();
    if (mTexture->getTextureID() == 0 || changed)
    {
        mTexture->loadImage(image);
        ++mTextureLoads;
    }
    if (context != nullptr)
        if (auto* program = context->GetShaderProgram(RenderContext::kTextureProgram))
            program->setUniform("texture0", 0);
    glActiveTexture(GL_TEXTURE0);
    OpenGLGraphicalUtility::SetColour(1.0f, 1.0f, 1.0f, 0.0f);
    OpenGLGraphicalUtility::DrawTexture(mTexture->getTextureID(), {0, 0, getWidth(), getHeight()}, false, false);
    if (context != nullptr)
        context->GetShaderProgram(0);
}

void OpenGLRenderedSmartComponent::OpenGLContextClosing()
{
    if (mCachedImage != nullptr)
    {
        mCachedImage->releaseResources();
        mCachedImage = nullptr;
    }
    ReleaseTexture();
    mNeedsNewCache = true;
    SmartComponent::OpenGLContextClosing();
}

void OpenGLRenderedSmartComponent::UpdateLayout()
{
    SmartComponent::UpdateLayout();
    if (mCachedImage != nullptr)
        mCachedImage->invalidateAll();
}

// ---- BaseViewOpenGLAdapter -------------------------------------------------------------

BaseViewOpenGLAdapter::BaseViewOpenGLAdapter(const std::string& name) : SmartComponent(name)
{
    SetOpenGLRendered(true);
}

void BaseViewOpenGLAdapter::RenderOpenGLWithinParentContext()
{
    if (!mContextAnnounced)
        NewOpenGLContextCreated();
}

void BaseViewOpenGLAdapter::NewOpenGLContextCreated()
{
    mContextAnnounced = true;
    SmartComponent::NewOpenGLContextCreated();
}

}  // namespace Quarvin::JuceQuarvinLib
