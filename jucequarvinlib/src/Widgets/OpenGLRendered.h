#pragma once
// Components drawn from a buffer while the root view has an OpenGL context:
// the subtree is painted into an image only where it changed, and that image
// is composed as one texture. The adapter is the container of a part's
// interface; it tells the part's components that a context exists the first
// time a frame reaches it. Message thread, or the render thread while it
// holds the message manager lock.

#include "DeclarativeUI/SmartComponent.h"
#include "Drawables/ACachedComponentImage.h"

#include <juce_opengl/juce_opengl.h>

#include <memory>
#include <string>

namespace Quarvin::JuceQuarvinLib
{

class OpenGLRenderedSmartComponent : public DeclarativeUI::SmartComponent
{
public:
    explicit OpenGLRenderedSmartComponent(const std::string& name);
    ~OpenGLRenderedSmartComponent() override;

    // The XML factory of "opengl-smartcomponent": a plain container.
    static DeclarativeUI::SmartComponent* Create(const std::string& name);

    void NewOpenGLContextCreated() override;
    void RenderOpenGLWithinParentContext() override;
    void OpenGLContextClosing() override;
    void RegisterOpenGLUseInRoot() override {}
    bool IsOpenGLRenderingNeeded() const override { return false; }
    void UpdateLayout() override;

    // Null while there is no context.
    ACachedComponentImage* GetCachedImage() const { return mCachedImage; }
    float GetLastRenderScale() const { return mLastRenderScale; }
    bool NeedsNewCache() const { return mNeedsNewCache; }
    // Null until the first frame with an image; render thread.
    const juce::OpenGLTexture* GetTexture() const { return mTexture.get(); }
    int GetTextureLoadCount() const { return mTextureLoads; }

private:
    void InstallCachedImage();
    void ReleaseTexture();

    ACachedComponentImage* mCachedImage = nullptr;  // owned by JUCE as the cached image
    std::unique_ptr<juce::OpenGLTexture> mTexture;
    float mLastRenderScale = 1.0f;
    bool mNeedsNewCache = false;
    int mTextureLoads = 0;
};

class BaseViewOpenGLAdapter : public DeclarativeUI::SmartComponent
{
public:
    explicit BaseViewOpenGLAdapter(const std::string& name);

    void RenderOpenGLWithinParentContext() override;
    void NewOpenGLContextCreated() override;
    bool HasAnnouncedContext() const { return mContextAnnounced; }

    // While a part's interface is built the adapter is not in the tree yet:
    // it answers with the root's context meanwhile.
    void SetRenderContext(DeclarativeUI::RenderContext* context) { mRenderContext = context; }
    DeclarativeUI::RenderContext* GetOwnRenderContext() override { return mRenderContext; }

private:
    bool mContextAnnounced = false;
    DeclarativeUI::RenderContext* mRenderContext = nullptr;
};

}  // namespace Quarvin::JuceQuarvinLib
