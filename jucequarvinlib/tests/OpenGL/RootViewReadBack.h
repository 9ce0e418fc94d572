#pragma once
// A root view attached to a desktop window through its base view, as an
// editor is, and what the window shows, read back from the X server (rows
// from the top).

#include "DeclarativeUI/RootViews.h"
#include "TestSupport.h"

#include <juce_opengl/juce_opengl.h>

#include <vector>

namespace JuceTestSupport
{

class RootViewWindow
{
public:
    // zoom: the editor's zoom, a scale of the root view in its window.
    RootViewWindow(Quarvin::JuceQuarvinLib::DeclarativeUI::ViewComp& root, int width, int height, float zoom = 1.0f)
        : mRoot(root), mWidth(juce::roundToInt(float(width) * zoom)), mHeight(juce::roundToInt(float(height) * zoom))
    {
        root.setSize(width, height);
        root.SetBaseView(&mBase);
        if (zoom != 1.0f)
            root.setTransform(juce::AffineTransform::scale(zoom));
        mBase.setBounds(0, 0, mWidth, mHeight);
        mBase.addToDesktop(0);
        mBase.setVisible(true);
        root.GetRenderContext().RegisterOpenGLUse();
        root.UpdateRootViewFromParent();
    }
    ~RootViewWindow() { mRoot.DetachOpenGLContext(); }

    // The first frame drawn, then one more after a repaint of everything.
    bool ShowFreshFrame()
    {
        if (!PumpMessagesUntil([this] { return mRoot.HasDrawnFrame(); }, 10000))
            return false;
        const int before = mRoot.GetRenderedFrameCount();
        mRoot.repaint();
        mRoot.RequestFrame();
        return PumpMessagesUntil([&] { return mRoot.GetRenderedFrameCount() > before; }, 5000);
    }
    // The window's pixels as the X server shows them; empty without a window.
    std::vector<juce::Colour> ReadBack()
    {
        std::vector<juce::Colour> pixels;
        const juce::Image shot = juce::createSnapshotOfNativeWindow(mBase.getWindowHandle());
        if (shot.getWidth() < mWidth || shot.getHeight() < mHeight)
            return pixels;
        for (int y = 0; y < mHeight; ++y)
            for (int x = 0; x < mWidth; ++x)
                pixels.push_back(shot.getPixelAt(x, y).withAlpha(uint8_t(255)));
        return pixels;
    }
    juce::Colour At(const std::vector<juce::Colour>& pixels, int x, int y) const
    {
        return pixels.at(std::size_t(y * mWidth + x));
    }

private:
    Quarvin::JuceQuarvinLib::DeclarativeUI::ViewComp& mRoot;
    Quarvin::JuceQuarvinLib::DeclarativeUI::BaseView mBase{nullptr, &mRoot, true};
    const int mWidth, mHeight;
};

}  // namespace JuceTestSupport
