#pragma once
// The plug-in's editor: the VST3 view the host receives and the top component
// of the interface. It embeds itself in the host's window, sizes the host
// window to the root view, reports visibility to the controller, handles the
// editor's shortcuts and owns the computer keyboard. It runs no timer:
// visibility and size follow component, peer and X map events.

#include "GUI/ComputerKeyboard.h"
#include "DeclarativeUI/RootViews.h"

#include <pluginterfaces/gui/iplugviewcontentscalesupport.h>
#include <public.sdk/source/vst/vsteditcontroller.h>

#include <atomic>
#include <string>

namespace Quarvin::JuceQuarvinLib::DeclarativeUI
{
class UIBuilder;
}

namespace Quarvin::WrapperLib
{

class BaseController;
class JucedViewComp;

class JucedBaseView : public Steinberg::Vst::EditorView,
                      public Steinberg::IPlugViewContentScaleSupport,
                      public JuceQuarvinLib::DeclarativeUI::BaseView,
                      private juce::ComponentPeer::ScaleFactorListener
{
public:
    JucedBaseView(BaseController* controller, JucedViewComp* rootView, JuceQuarvinLib::DeclarativeUI::UIBuilder* builder,
                  bool guiValid);
    ~JucedBaseView() override;

    // IPlugView. Host calls come on the host's UI thread, which may not be
    // the plug-in's message thread: each takes the message thread first.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return EditorView::addRef(); }
    Steinberg::uint32 PLUGIN_API release() override;
    // The host's scale of the view's content (a HiDPI display): multiplies
    // the zoom. Refused when not finite or beyond the zoom range.
    Steinberg::tresult PLUGIN_API setContentScaleFactor(ScaleFactor factor) override;
    Steinberg::tresult PLUGIN_API isPlatformTypeSupported(Steinberg::FIDString type) override;
    Steinberg::tresult PLUGIN_API attached(void* parent, Steinberg::FIDString type) override;
    Steinberg::tresult PLUGIN_API removed() override;
    Steinberg::tresult PLUGIN_API getSize(Steinberg::ViewRect* size) override;
    Steinberg::tresult PLUGIN_API onSize(Steinberg::ViewRect* size) override;
    Steinberg::tresult PLUGIN_API setFrame(Steinberg::IPlugFrame* frame) override;
    // Resizable when the interface lists its resolutions: a host's size
    // snaps to the nearest one, and a window larger than that is filled.
    Steinberg::tresult PLUGIN_API canResize() override;
    Steinberg::tresult PLUGIN_API checkSizeConstraint(Steinberg::ViewRect* rect) override;
    Steinberg::tresult PLUGIN_API onWheel(float) override { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API onKeyDown(Steinberg::char16, Steinberg::int16, Steinberg::int16) override
    {
        return Steinberg::kResultFalse;
    }
    Steinberg::tresult PLUGIN_API onKeyUp(Steinberg::char16, Steinberg::int16, Steinberg::int16) override
    {
        return Steinberg::kResultFalse;
    }
    Steinberg::tresult PLUGIN_API onFocus(Steinberg::TBool) override { return Steinberg::kResultFalse; }

    // JUCE
    bool keyPressed(const juce::KeyPress& key) override;
    bool keyStateChanged(bool isKeyDown) override;
    void focusLost(FocusChangeType cause) override;
    void focusGained(FocusChangeType cause) override;
    void focusOfChildComponentChanged(FocusChangeType cause) override;
    void resized() override;
    void moved() override;
    void parentSizeChanged() override;
    void visibilityChanged() override;
    void paint(juce::Graphics& g) override;

    bool MayRender() override { return mShowing.load(); }
    void Rebuild() override;
    void ResizeHostWindow(bool forced);
    void OpenAbout();
    // A map or focus change of the host's window or of one of its ancestors.
    void HostWindowChanged();
    // The host's window is the active one (the keys go to it); without an
    // answer of the X server, the editor or one of its children has the keys.
    bool EditorHasKeyFocus() const;
    bool HasKeyFocusInHost() const { return mKeyFocus.load(); }

    JucedViewComp* GetJucedRoot() const;
    BaseController* GetController() const { return mController; }
    ComputerKeyboard& GetComputerKeyboard() { return mKeyboard; }
    bool IsShowingInHost() const { return mShowing.load(); }
    bool IsResizing() const { return mResizing; }
    // Set while the root takes the size the host gave the view.
    bool IsFollowingHost() const { return mFollowingHost; }
    void SetResizing(bool resizing) { mResizing = resizing; }
    void* GetNativeView() const { return mNativeView; }
    const std::string& GetPlatformType() const { return mPlatformType; }

    // The shown text of an undo or redo: the quoted change name cut to 150
    // characters (with "...") and the suffix.
    static std::string UndoMessage(const std::string& changeName, const char* suffix);
    // How long the message area shows an undo or redo.
    static constexpr int kUndoMessageMs = 2000;
    // Logs the text and shows it in the interface's message area.
    void ShowUndoMessage(const std::string& text);

private:
    void nativeScaleFactorChanged(double newScaleFactor) override;
    // Reads whether the editor can be seen and tells the controller on change.
    void UpdateShowing();
    // Reads whether the host's window has the keys; when it loses them, the
    // parameter tooltip goes.
    void UpdateKeyFocus();
    // The host-named adjustments of the host's window when the editor joins it.
    void AdjustHostWindow(void* parent);
    void BringToFrontKeepingFocus();
    void LeaveDesktop();
    // The zoom the host's size asks for: a listed resolution becomes the
    // current one (the size parameter follows); another size scales the
    // interface to fit, the rest filled.
    void ZoomToHostSize(int width, int height);
    bool ZoomUnits(int& width, int& height) const;

    BaseController* mController;
    void* mNativeView = nullptr;
    bool mResizing = false;
    bool mFollowingHost = false;
    // A size the host gives is never asked back of it.
    bool mInOnSize = false;
    int mHeightBeforeResize = 0;
    std::string mPlatformType;
    std::atomic<bool> mShowing{true};
    std::atomic<bool> mKeyFocus{false};
    juce::ComponentPeer* mScalePeer = nullptr;
    // Set while attached() hides and shows the view: no flicker to report.
    bool mAttaching = false;
    ComputerKeyboard mKeyboard;
};

}  // namespace Quarvin::WrapperLib
