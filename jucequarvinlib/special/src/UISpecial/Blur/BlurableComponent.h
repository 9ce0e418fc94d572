#pragma once
// A container whose content can be shown blurred: switched on, it captures an
// image of itself with its children at the next refresh, hides the children
// and draws the image through the render context's one-dimensional blur
// programs (horizontal, vertical, or both in two passes). Off, it is a plain
// container.

#include "DeclarativeUI/SmartComponent.h"

#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Special
{

// Final: the window blur finds pages by their exact type.
class BlurableComponent final : public DeclarativeUI::SmartComponent
{
public:
    enum Mode : int
    {
        kOff = 0,
        kHorizontal = 1,
        kVertical = 2,
        kBoth = 3,
    };

    // One drawing pass: the program, its size uniform and its blur size.
    struct SPass
    {
        int program;
        const char* sizeUniform;
        float blurSize;
        bool operator==(const SPass& other) const
        {
            return program == other.program && std::string(sizeUniform) == other.sizeUniform &&
                   blurSize == other.blurSize;
        }
    };

    explicit BlurableComponent(const std::string& name);
    ~BlurableComponent() override;

    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    // The passes a mode draws; none when off (or for an unknown mode).
    static std::vector<SPass> Passes(int mode, float amount);
    // The same passes on the processor: the picture the programs draw.
    static juce::Image BlurImage(const juce::Image& source, int mode, float amount);

    // Message thread. A mode outside 0-3 is refused.
    void SetBlur(int mode, float amount);
    int GetBlurMode() const { return mMode.load(); }
    float GetBlurAmount() const { return mAmount.load(); }
    bool IsCapturePending() const { return mCapturePending.load(); }
    juce::Image GetCapturedImage() const;

    void Refresh() override;
    // The editor paints its components over the OpenGL pass: the blurred
    // picture is painted as well, so it shows wherever the pass is hidden.
    void PaintSmartComponent(juce::Graphics& g) override;
    // Worked out on first use after a capture or a change of the blur.
    juce::Image GetBlurredImage();
    bool IsSoftwareBlurPending() const { return mBlurredStale; }
    bool IsOpenGLRenderingNeeded() const override;
    void RenderOpenGLWithinParentContext() override;
    void OpenGLContextClosing() override;

private:
    void SetChildrenVisible(bool visible);
    void ReleaseGLResources();

    std::atomic<int> mMode{kOff};
    std::atomic<float> mAmount{0.0f};
    std::atomic<bool> mCapturePending{false};
    // The capture goes from the message thread to the render thread.
    mutable std::mutex mImageLock;
    juce::Image mCaptured;
    // Message thread only.
    juce::Image mBlurred;
    bool mBlurredStale = false;
    std::atomic<bool> mSourceLoaded{false};
    juce::OpenGLTexture mSource;
    GLuint mIntermediate = 0;
    GLuint mFrameBuffer = 0;
    bool mSavedClicksSelf = true;
    bool mSavedClicksChildren = true;
};

}  // namespace Quarvin::JuceQuarvinLib::Special
