#include "Widgets/OpenGLRendered.h"

#include "DeclarativeUI/RootViews.h"

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;

namespace
{

// The component's buffer, composed where JUCE would have painted the
// component: the renderer's own output lies beneath the software-painted
// layer, so a popup drawn there would be hidden by its parent. JUCE's OpenGL
// renderer keeps the image as a texture and loads it again only when its
// pixels changed. Without an image (no display, or the context closed) the
// component paints itself as usual.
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
    if (mCachedImage == nullptr)
        return;
    const RenderContext* context = FindRenderContext();
    const float scale = context != nullptr ? context->renderScale.load() : 1.0f;
    if (scale != mLastRenderScale || mNeedsNewCache)
    {
        mLastRenderScale = scale;
        InstallCachedImage();
        mCachedImage->invalidateAll();
        mNeedsNewCache = false;
    }
    mCachedImage->Update();
}

void OpenGLRenderedSmartComponent::OpenGLContextClosing()
{
    if (mCachedImage != nullptr)
    {
        mCachedImage->releaseResources();
        mCachedImage = nullptr;
    }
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
