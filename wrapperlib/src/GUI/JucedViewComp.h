#pragma once
// The root view of the plug-in's interface: fits its height to the screen,
// carries the editor's life to the GUI description as signals and offers the
// slots by which its buttons reach the editor view and the controller.

#include "DeclarativeUI/RootViews.h"

#include <boost/signals2/signal.hpp>

#include <climits>
#include <memory>
#include <string>

namespace Quarvin::WrapperLib
{

class JucedBaseView;

class JucedViewComp : public JuceQuarvinLib::DeclarativeUI::ViewComp
{
public:
    static constexpr int kUnlimitedHeight = INT_MAX;

    JucedViewComp();
    ~JucedViewComp() override;

    void SetBaseView(JuceQuarvinLib::DeclarativeUI::BaseView* baseView);
    void SetCurrentGuiVariation(const std::string& name);
    // The splash path fired for a variation name ("" for none).
    static std::string GuiVariationPath(const std::string& name);
    void UpdateSize();
    // Runs UpdateSize once from the message queue (no-op without an editor
    // view): asked for by the events that may change the size.
    void RequestSizeUpdate();

    void UpdateRootViewFromParent() override;
    // The same once the view has been painted in software: an editor that
    // opens shows at once instead of waiting for the OpenGL context and its
    // shaders, which take over from the next frame. Not painted yet (the
    // host's window was not mapped), the context waits for the first paint
    // of the window on the screen.
    void UpdateRootViewAfterFirstPaint(bool painted);
    // Drops a context still waiting for that paint (the view leaves its window).
    void CancelAttachAfterPaint();
    bool IsAttachWaitingForPaint() const { return mAttachAfterPaint; }
    // Sizes the editor view to the root at the view scale.
    void SizeRenderTarget() override;
    // The interface's zoom in the editor: the root keeps its own units and is
    // drawn through a scale transform, so text, paths and large pictures stay
    // sharp. Out-of-range or non-finite scales are ignored.
    void SetViewScale(float scale);
    // The same, and the root takes that size in its own units, plus what the
    // resizer buttons have added to it.
    void SetViewScale(float scale, int width, int height);
    // The resizer buttons' size: their growth is kept across zooms.
    void SetSize(int width, int height) override;
    juce::Point<int> GetResizerGrowth() const { return mResizerGrowth; }
    // The zoom times the host's content scale: screen pixels per unit.
    float GetViewScale() const { return mViewScale * mHostScale; }
    float GetZoom() const { return mViewScale; }
    // The host's content scale (IPlugViewContentScaleSupport), applied on
    // top of the zoom; false, and nothing changes, for a scale out of range.
    bool SetHostScale(float scale);
    float GetHostScale() const { return mHostScale; }
    // The root's size on screen at the view scale.
    int GetScaledWidth() const;
    int GetScaledHeight() const;
    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    // Screen room below the editor's top; never less than 1150 units at the
    // global scale outside NKS hosts.
    int GetAvailableScreenHeight() override;
    // The pure rule behind it: s the scaled minimum, space the room below
    // the editor's top (absent when no display holds the view).
    static int AvailableHeight(int scaledMinimum, bool onDisplay, int space, bool nksHost);

    JucedBaseView* GetEditorView() const;
    void SetFitHeightPending()
    {
        mFitHeightPending = true;
        RequestSizeUpdate();
    }
    void SetRepaintOnSizeUpdate() { mRepaintOnSizeUpdate = true; }
    void SetRequestedHeight(int height)
    {
        mRequestedHeight = height;
        RequestSizeUpdate();
    }
    bool CanOptimize() const { return mCanOptimize; }
    bool HasSizeUpdater() const { return mSizeUpdater != nullptr; }

    // Signals fired by the controller and the editor view.
    boost::signals2::signal<void(const std::string&)> mCurrentGuiVariation;
    boost::signals2::signal<void(int)> mCurrentSlotEdited;
    boost::signals2::signal<void()> mCurrentGuiBuildInvalid;
    boost::signals2::signal<void()> mSlotLoaded;
    boost::signals2::signal<void()> mKeyPressedEchap;
    boost::signals2::signal<void(int)> mSetAudioSettingsEnabled;
    boost::signals2::signal<void()> mGuiLoaded;
    boost::signals2::signal<void(int)> mCanOptimizeSize;
    boost::signals2::signal<void()> mBaseViewLoaded;
    // What became of a sample chosen for the part on show: its name, or why it
    // does not play.
    boost::signals2::signal<void(const std::string&)> mSampleShown;

private:
    class SizeUpdateRequest : public juce::AsyncUpdater
    {
    public:
        explicit SizeUpdateRequest(JucedViewComp& owner) : mOwner(owner) {}
        void handleAsyncUpdate() override;

    private:
        JucedViewComp& mOwner;
    };

    // The context's set-up holds the message thread for tens of milliseconds
    // (more on a software renderer): it starts a moment after the first
    // picture, so that the host's thread shows the window and handles its
    // own events first.
    class AttachRequest : public juce::Timer
    {
    public:
        static constexpr int kAfterPictureMs = 30;
        explicit AttachRequest(JucedViewComp& owner) : mOwner(owner) {}
        void timerCallback() override;

    private:
        JucedViewComp& mOwner;
    };

    void ApplyViewTransform();

    std::unique_ptr<SizeUpdateRequest> mSizeUpdater;
    AttachRequest mAttachRequest{*this};
    bool mAttachAfterPaint = false;
    int mLastAvailableHeight = kUnlimitedHeight;
    float mLastDisplayScale = 0.0f;
    bool mFitHeightPending = false;
    bool mCanOptimize = false;
    bool mRepaintOnSizeUpdate = false;
    juce::Point<int> mResizerGrowth;
    float mViewScale = 1.0f;
    float mHostScale = 1.0f;
};

}  // namespace Quarvin::WrapperLib
