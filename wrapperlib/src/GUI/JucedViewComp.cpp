/*
 * Fits the plug-in's root view to the editor and the screen, and starts its OpenGL context. Size
 * events queue one UpdateSize pass on the message thread; it caps the height under NKS hosts,
 * reacts to a new display scale and tells the description whether the view could grow. Zoom and
 * host scale multiply into one transform, after which the editor view is resized to match. Context
 * attachment goes through a paint flag, then a short timer, and a direct attach cancels both.
 * Signals and slots registered in the constructor tie this to the GUI description, and the slots
 * look the editor view up at each call because it comes and goes.
 */
#include "GUI/JucedViewComp.h"

#include "GUI/EditorZoom.h"
#include "GUI/JucedBaseView.h"
#include "VST3/BaseController.h"
#include "VST3/VST2/NKSHostNotifier.h"

#include "DeclarativeUI/UIBuilder.h"
#include "Preset/IPresetManager.h"

#include "CLog.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace Quarvin::WrapperLib
{

namespace DUI = JuceQuarvinLib::DeclarativeUI;

namespace
{
// The root shows more or less of the interface at its new size: the
// children keep their place and size instead of stretching with it.
void ResizeKeepingChildren(DUI::SmartComponent& root, int width, int height)
{
    // Bounds are copied before setSize, since the resize lays out children in the scaling mode
    // again. A child at (10, 10, 200, 50) is put back exactly there when the root goes from 1000
    // to 1200 wide. Children in other modes are left to the normal layout.
    std::vector<std::pair<DUI::SmartComponent*, juce::Rectangle<int>>> kept;
    for (const auto& record : root.GetRelativeChildren())
        if (record.child != nullptr && record.child->GetScaleMode() == DUI::kScaleResizing)
            kept.emplace_back(record.child.get(), record.child->getBounds());
    root.setSize(width, height);
    for (const auto& [child, bounds] : kept)
    {
        // Both the recorded relative bounds and the live bounds are restored; with only the live
        // ones set, a later layout could work from the stale record.
        root.SetRelativeChildBounds(child, bounds);
        child->setBounds(bounds);
    }
}
}  // namespace

JucedViewComp::JucedViewComp() : ViewComp("JUCED_VIEW_COMP")
{
    using namespace DUI;
    // The names are what the GUI description connects to, so renaming one breaks its link. The
    // signals are registered by address and must live as long as this object does.
    RegisterSignal("CurrentGuiVariation", e_void_string, &mCurrentGuiVariation);
    RegisterSignal("CurrentGuiBuildInvalid", e_void_void, &mCurrentGuiBuildInvalid);
    RegisterSignal("CurrentSlotEdited", e_void_int, &mCurrentSlotEdited);
    RegisterSignal("SlotLoaded", e_void_void, &mSlotLoaded);
    RegisterSignal("KeyPressedEchap", e_void_void, &mKeyPressedEchap);
    RegisterSignal("SetAudioSettingsEnabled", e_void_int, &mSetAudioSettingsEnabled);
    RegisterSignal("GuiLoaded", e_void_void, &mGuiLoaded);
    RegisterSignal("CanOptimizeSize", e_void_int, &mCanOptimizeSize);
    RegisterSignal("BaseViewLoaded", e_void_void, &mBaseViewLoaded);
    RegisterSignal("SampleShown", e_void_string, &mSampleShown);

    RegisterSlot<void()>("OpenAudioSettings", e_void_void, [this] {
        if (JucedBaseView* view = GetEditorView(); view && view->GetController())
            view->GetController()->GetStandaloneHostNotifier().NotifyHost(kStandaloneEventOpenAudioSettings, nullptr);
    });
    RegisterSlot<void()>("OpenAbout", e_void_void, [this] {
        if (JucedBaseView* view = GetEditorView())
            view->OpenAbout();
    });
    RegisterSlot<void()>("InitSound", e_void_void, [this] {
        JucedBaseView* view = GetEditorView();
        BaseController* controller = view ? view->GetController() : nullptr;
        auto* presets = controller ? controller->GetPresetManager() : nullptr;
        try
        {
            // As a preset load: the engines and the host take every value after it.
            const auto asLoad = [controller](const std::function<bool()>& apply) {
                controller->RunPresetLoad(0, apply);
            };
            if (presets == nullptr || !presets->InitSound(asLoad))
                CLog::Log("gui", CLog::kError, "The sound could not be set back to its initial state");
        }
        catch (const std::exception& error)
        {
            CLog::Log("gui", CLog::kError, "Setting the sound back to its initial state failed: ", error.what());
        }
    });
    RegisterSlot<void()>("OptimizeSize", e_void_void, [this] {
        // Sets the flag directly and runs the pass at once; SetFitHeightPending would instead wait
        // for the message queue.
        mFitHeightPending = true;
        UpdateSize();
    });
    RegisterSlot<void()>("FocusSearchBar", e_void_void, [this] {
        if (JucedBaseView* view = GetEditorView())
            view->keyPressed(juce::KeyPress(102, juce::ModifierKeys::ctrlModifier, 102));
    });
    RegisterSlot<void()>("Automap", e_void_void, [this] {
        JucedBaseView* view = GetEditorView();
        BaseController* controller = view ? view->GetController() : nullptr;
        if (controller == nullptr)
            return;
        try
        {
            controller->GetParamMappingMgr().LoadCurrentSlot(2, true, true, 0, false);
        }
        catch (const std::exception& error)
        {
            CLog::Log("gui", CLog::kError, "Automap failed: ", error.what());
        }
    });
    RegisterSlot<void()>("ZoomIn", e_void_void, [this] {
        JucedBaseView* view = GetEditorView();
        if (view && view->GetBuilder())
            view->GetBuilder()->NextResolution();
    });
    RegisterSlot<void()>("ZoomOut", e_void_void, [this] {
        JucedBaseView* view = GetEditorView();
        if (view && view->GetBuilder())
            view->GetBuilder()->PreviousResolution();
    });
    // A listed size by name, as the size menu chooses it: the menu follows.
    RegisterSlot<void(const std::string&)>("SetResolution", e_void_string, [this](const std::string& name) {
        JucedBaseView* view = GetEditorView();
        // Choosing the size already in use does nothing, so a menu that echoes the current name
        // back does not start another change.
        if (view && view->GetBuilder() && name != view->GetBuilder()->GetCurrentResolution())
            view->GetBuilder()->SetResolution(name);
    });
}

JucedViewComp::~JucedViewComp()
{
    // Incoming connections go first, as the slots capture this object. The updater follows,
    // because it holds a reference to its owner and destroying it drops an update still queued.
    DisconnectAllIncoming();
    mSizeUpdater.reset();
}

JucedBaseView* JucedViewComp::GetEditorView() const
{
    // Null both when there is no render target and when the target is another kind of base view,
    // so callers have to test it.
    return dynamic_cast<JucedBaseView*>(GetRenderTarget());
}

void JucedViewComp::SetBaseView(DUI::BaseView* baseView)
{
    // A requested height set earlier is kept. Otherwise the height at attachment becomes the wish
    // that later screen fitting is measured against, even after the view itself has been
    // shortened.
    if (mRequestedHeight <= 0)
        mRequestedHeight = getHeight();
    ViewComp::SetBaseView(baseView);
    if (JucedBaseView* view = GetEditorView())
    {
        // The updater exists only while there is an editor view, which is what turns
        // RequestSizeUpdate into a no-op after closing. The first pass is queued, so it runs after
        // this attachment has finished.
        mSizeUpdater = std::make_unique<SizeUpdateRequest>(*this);
        mSizeUpdater->triggerAsyncUpdate();
        // A view-mode switch of the host is taken at once, on the message
        // thread; a listener left behind by a closed editor finds no view.
        if (view->GetBuilder() != nullptr && view->GetBuilder()->IsNksHost() && view->GetController() != nullptr)
            if (Quarvin::NKSHostNotifier* notifier = view->GetController()->GetVst2HostLink())
                notifier->SetViewModeListener([safe = juce::Component::SafePointer<JucedViewComp>(this)] {
                    juce::MessageManager::callAsync([safe] {
                        if (JucedViewComp* comp = safe.getComponent())
                            comp->RequestSizeUpdate();
                    });
                });
    }
    else
    {
        mSizeUpdater.reset();
    }
    // Fires for any base view that is not null, even one that is not the plug-in's own editor
    // view.
    if (baseView != nullptr)
        mBaseViewLoaded();
    // The standalone application that listens to the plug-in opens its audio settings.
    if (JucedBaseView* view = GetEditorView();
        view && view->GetController() && view->GetController()->GetStandaloneHostNotifier().HasListener())
        mSetAudioSettingsEnabled(1);
}

void JucedViewComp::RequestSizeUpdate()
{
    // Triggers made before the message thread gets to them merge into a single pass.
    if (mSizeUpdater != nullptr)
        mSizeUpdater->triggerAsyncUpdate();
}

void JucedViewComp::SizeUpdateRequest::handleAsyncUpdate()
{
    try
    {
        // Exceptions are caught here because this runs straight from the message loop, where no
        // caller could handle them.
        mOwner.UpdateSize();
    }
    catch (const std::exception& error)
    {
        CLog::Log("gui", CLog::kError, "Updating the editor's size failed: ", error.what());
    }
}

std::string JucedViewComp::GuiVariationPath(const std::string& name)
{
    // The name "blue" gives "bitmap/bmp/100%/instrument_splash/blue.jpg"; an empty name stays
    // empty instead of becoming a path to ".jpg".
    return name.empty() ? std::string() : "bitmap/bmp/100%/instrument_splash/" + name + ".jpg";
}

void JucedViewComp::SetCurrentGuiVariation(const std::string& name)
{
    mCurrentGuiVariation(GuiVariationPath(name));
}

void JucedViewComp::paint(juce::Graphics& g)
{
    // The view is opaque: the window behind it is never seen.
    const uint32_t background = GetBackgroundColour();
    g.fillAll(background == DUI::kColourNotSet ? juce::Colour(0xFF1B1D22u) : juce::Colour(background));
}

void JucedViewComp::paintOverChildren(juce::Graphics& g)
{
    ViewComp::paintOverChildren(g);
    // The first picture is painted on the screen (JUCE calls this even where
    // opaque children hide the view itself): the context may come now.
    const JucedBaseView* view = GetEditorView();
    // A paint made while the editor is not showing in its host leaves the flag up for a later one.
    // Once accepted, the flag is lowered so that further paints do not keep restarting the timer.
    if (mAttachAfterPaint && (view == nullptr || view->IsShowingInHost()))
    {
        mAttachAfterPaint = false;
        mAttachRequest.startTimer(AttachRequest::kAfterPictureMs);
    }
}

void JucedViewComp::UpdateRootViewAfterFirstPaint(bool painted)
{
    // An earlier wait is dropped first, so two requests never overlap. Zeroing the display scale
    // makes the next UpdateSize on a showing view treat its display as new.
    CancelAttachAfterPaint();
    mLastDisplayScale = 0.0f;
    DetachOpenGLContext();
    if (!GetRenderContext().UsesOpenGL())
        return;
    if (painted)
        mAttachRequest.startTimer(AttachRequest::kAfterPictureMs);
    else
        mAttachAfterPaint = true;
}

void JucedViewComp::CancelAttachAfterPaint()
{
    // Clears both stages of the wait: the flag before the first paint and the timer after it.
    mAttachAfterPaint = false;
    mAttachRequest.stopTimer();
}

void JucedViewComp::AttachRequest::timerCallback()
{
    // JUCE timers repeat until stopped; stopping first makes this a single attempt, even if
    // attaching throws.
    stopTimer();
    // A view that left its window meanwhile cancelled this request.
    try
    {
        if (mOwner.GetRenderTarget() != nullptr)
            mOwner.UpdateRootViewFromParent();
    }
    catch (const std::exception& error)
    {
        CLog::Log("gui", CLog::kError, "attaching the OpenGL context: ", error.what());
    }
    catch (...)
    {
        CLog::Log("gui", CLog::kError, "attaching the OpenGL context failed");
    }
}

void JucedViewComp::UpdateRootViewFromParent()
{
    // A direct call replaces any waiting request, so the timer cannot attach a second time
    // afterwards.
    CancelAttachAfterPaint();
    mLastDisplayScale = 0.0f;
    // An interface without OpenGL components is painted by JUCE alone: no
    // context, no render thread.
    if (!GetRenderContext().UsesOpenGL())
    {
        DetachOpenGLContext();
        return;
    }
    ViewComp::UpdateRootViewFromParent();
}

void JucedViewComp::SizeRenderTarget()
{
    JucedBaseView* view = GetEditorView();
    // While the root follows a size the host gave, the view keeps that size.
    if (view == nullptr || view->IsFollowingHost())
        return;
    // The resizing flag is up only around this setBounds call; an exit added between the two calls
    // would leave it raised.
    view->SetResizing(true);
    view->setBounds(0, 0, GetScaledWidth(), GetScaledHeight());
    view->SetResizing(false);
}

void JucedViewComp::SetViewScale(float scale)
{
    SetViewScale(scale, getWidth(), getHeight());
}

void JucedViewComp::SetViewScale(float scale, int width, int height)
{
    // Tested before any member changes, so a rejected scale leaves zoom, size and transform as
    // they were.
    if (!std::isfinite(scale) || scale < EditorZoom::kMinScale || scale > EditorZoom::kMaxScale)
        return;
    const bool rescaled = scale != mViewScale;
    mViewScale = scale;
    if (rescaled)
        ApplyViewTransform();
    // What resizer buttons added stays through every zoom; a root of
    // another size is cut or widened, its children kept in place.
    if (width > 0 && height > 0)
    {
        // With a growth of 200, a layout width of 1000 becomes 1200. Growth can be negative, so
        // the result is held to at least 1.
        width = std::max(1, width + mResizerGrowth.x);
        height = std::max(1, height + mResizerGrowth.y);
        if (width != getWidth() || height != getHeight())
            ResizeKeepingChildren(*this, width, height);
    }
    // Runs after both the scale and the root's size are final, as the editor view's bounds are
    // computed from the two together.
    SizeRenderTarget();
    if (rescaled)
        repaint();
}

void JucedViewComp::SetSize(int width, int height)
{
    // Measured before the base call changes the size. Height is compared with the requested
    // height, not the current one, because fitting to the screen may have shortened the view and
    // that loss is not the user's resizing.
    mResizerGrowth += {width - getWidth(), height - GetRequestedHeight()};
    ViewComp::SetSize(width, height);
}

bool JucedViewComp::SetHostScale(float scale)
{
    if (!std::isfinite(scale) || scale < EditorZoom::kMinScale || scale > EditorZoom::kMaxScale)
        return false;
    // An unchanged scale still counts as accepted, but skips the transform and the repaint.
    if (scale == mHostScale)
        return true;
    mHostScale = scale;
    ApplyViewTransform();
    SizeRenderTarget();
    repaint();
    return true;
}

void JucedViewComp::ApplyViewTransform()
{
    // The zoom and host scale are multiplied: 1.5 and 2 draw the root at 3. Exactly 1 uses the
    // identity transform. Callers must run SizeRenderTarget afterwards, or the editor view keeps
    // its old size.
    const float scale = GetViewScale();
    SetViewTransform(scale == 1.0f ? juce::AffineTransform() : juce::AffineTransform::scale(scale));
}

int JucedViewComp::GetScaledWidth() const
{
    return EditorZoom::Scaled(getWidth(), GetViewScale());
}

int JucedViewComp::GetScaledHeight() const
{
    return EditorZoom::Scaled(getHeight(), GetViewScale());
}

int JucedViewComp::AvailableHeight(int scaledMinimum, bool onDisplay, int space, bool nksHost)
{
    if (!onDisplay)
        return kUnlimitedHeight;
    // Under NKS a space of 713 gives 700, and a negative space gives 0. Elsewhere the minimum
    // wins: with 1150 scaled and 900 free the answer is 1150, more than the screen has.
    if (nksHost)
        return std::max(0, space - 13);
    return std::max(scaledMinimum, space);
}

int JucedViewComp::GetAvailableScreenHeight()
{
    const double scaled = static_cast<double>(GetGlobalScale()) * 1150.0;
    // The range is tested before the cast, since converting a NaN or a too large double to int is
    // undefined; such values become the unlimited height. A global scale of 1.5 gives 1725.
    const int minimum = std::isfinite(scaled) && scaled < kUnlimitedHeight ? static_cast<int>(scaled) : kUnlimitedHeight;
    JucedBaseView* view = GetEditorView();
    if (view == nullptr || !view->isShowing())
        return std::max(minimum, getHeight());
    const auto topLeft = localPointToGlobal(juce::Point<int>());
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(topLeft);
    if (display == nullptr)
        return kUnlimitedHeight;
    // The display is picked by the root's top left corner, but the room is counted from the editor
    // view's top. It goes negative when that top lies below the usable area.
    const int space = display->userArea.getBottom() - view->getScreenY();
    const bool nks = view->GetBuilder() != nullptr && view->GetBuilder()->IsNksHost();
    return AvailableHeight(minimum, true, space, nks);
}

void JucedViewComp::UpdateSize()
{
    JucedBaseView* view = GetEditorView();
    const bool nks = view && view->GetBuilder() && view->GetBuilder()->IsNksHost();
    if (nks)
    {
        // A host that switched its view mode (big, compact, not embedded)
        // shows the editor anew: it is drawn again.
        Quarvin::NKSHostNotifier* notifier =
            view->GetController() != nullptr ? view->GetController()->GetVst2HostLink() : nullptr;
        if (notifier != nullptr && notifier->TakeViewModeChanged())
            repaint();
        // NKS room never counts as less than 500 here, even when the screen offers 0.
        const int room = std::max(GetAvailableScreenHeight(), 500);
        const int height = std::min(mRequestedHeight, room);
        // The stored value is the last room, not the last height. With 900 requested and 700 of
        // room, the first pass sets 700 and stores it; the next finds 700 equal and skips
        // SetHeight.
        if (height != mLastAvailableHeight)
            SetHeight(height);
        if (mLastAvailableHeight != room)
        {
            mLastAvailableHeight = room;
            repaint();
        }
    }
    // Screen coordinates mean something only for a showing view, so the display is not looked up
    // before then.
    if (view != nullptr && isShowing())
    {
        const auto topLeft = localPointToGlobal(juce::Point<int>());
        if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(topLeft))
        {
            const auto scale = static_cast<float>(display->scale);
            if (scale != mLastDisplayScale)
            {
                mLastDisplayScale = scale;
                // The display's pictures and the tree's screen bounds, through
                // the view; then the root's layout.
                view->OnScreenBoundsChanged();
                resized();
                repaint();
            }
        }
    }
    // With 1400 requested, 1200 available and a height of 1000, fitted is 1200 and the view can
    // grow. The signal fires only when that answer changes.
    const int fitted = std::min(mRequestedHeight, GetAvailableScreenHeight());
    const bool can = fitted > getHeight();
    if (can != mCanOptimize)
    {
        mCanOptimize = can;
        mCanOptimizeSize(can ? 1 : 0);
    }
    if (mFitHeightPending)
    {
        // Position and width stay; only the height moves to the fitted value, and the request is
        // then used up.
        setBounds(getX(), getY(), getWidth(), fitted);
        mFitHeightPending = false;
    }
    // This flag is not cleared after use, so once set it repaints on every later pass.
    if (mRepaintOnSizeUpdate)
        repaint();
}

}  // namespace Quarvin::WrapperLib
