#include "GUI/JucedBaseView.h"

#include "GUI/EditorZoom.h"
#include "GUI/HostWindowX11.h"
#include "GUI/JucedViewComp.h"
#include "VST3/BaseController.h"
#include "VST3/ControllerTables.h"
#include "VST3/MessageThread.h"
#include "VST3/UndoSystem.h"

#include "DeclarativeUI/UIBuilder.h"
#include "UIControls/Messages/MessageManager.h"
#include "UIControls/Messages/TooltipManagers.h"
#include "Widgets/FileDialog.h"
#include "Widgets/TopLevel.h"

#include "CLog.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Quarvin::WrapperLib
{

using namespace Steinberg;
namespace DUI = JuceQuarvinLib::DeclarativeUI;

namespace
{

constexpr const char* kStandaloneHost = "Standalone Quarvin";

ViewRect RootRect(const JucedViewComp* root)
{
    return root ? ViewRect(0, 0, root->GetScaledWidth(), root->GetScaledHeight()) : ViewRect();
}

std::vector<EditorZoom::Step> ZoomSteps(const DUI::UIBuilder* builder)
{
    return builder ? EditorZoom::Steps(builder->GetResolutions()) : std::vector<EditorZoom::Step>();
}

uint32_t KeyboardNoteBase(BaseController* controller)
{
    const int32_t id = controller ? controller->GetSpecialParamId(0, 0) : -1;
    // Internal ids have bit 31 set: only -1 means none.
    return id == -1 ? 0xFFFFFFFFu : static_cast<uint32_t>(id);
}

bool IsStandalone(const BaseController* controller)
{
    return controller && controller->GetHostName() == kStandaloneHost;
}

// The open editors that watch their host window: one read callback on our X
// connection serves them all.
class HostWindowEvents : private juce::AsyncUpdater
{
public:
    static HostWindowEvents& Get()
    {
        static HostWindowEvents events;
        return events;
    }

    void Add(JucedBaseView* view)
    {
        if (std::find(mViews.begin(), mViews.end(), view) != mViews.end())
            return;
        if (mViews.empty())
            Register();
        mViews.push_back(view);
    }

    void Remove(JucedBaseView* view)
    {
        const auto found = std::find(mViews.begin(), mViews.end(), view);
        if (found == mViews.end())
            return;
        mViews.erase(found);
        if (mViews.empty() && mFd >= 0)
        {
            juce::LinuxEventLoop::unregisterFdCallback(mFd);
            mFd = -1;
        }
    }

    // Events our own queries read off the socket are handled from the queue.
    void ProcessQueuedSoon()
    {
        if (!mViews.empty() && HostWindowEventsQueued())
            triggerAsyncUpdate();
    }

private:
    void Register()
    {
        mFd = HostWindowEventFd();
        if (mFd >= 0)
            juce::LinuxEventLoop::registerFdCallback(mFd, [this](int) { Process(); });
    }

    void handleAsyncUpdate() override { Process(); }

    void Process()
    {
        try
        {
            // Bounded: each view's query may queue further events.
            constexpr int kMaxRounds = 8;
            for (int round = 0; round < kMaxRounds && DrainHostWindowEvents(); ++round)
            {
                // A view may close its editor while told.
                const auto views = mViews;
                for (JucedBaseView* view : views)
                    if (std::find(mViews.begin(), mViews.end(), view) != mViews.end())
                        view->HostWindowChanged();
            }
        }
        catch (const std::exception& error)
        {
            CLog::Log("gui", CLog::kError, "Reading the host window's events failed: ", error.what());
        }
    }

    std::vector<JucedBaseView*> mViews;
    int mFd = -1;
};

}  // namespace

JucedBaseView::JucedBaseView(BaseController* controller, JucedViewComp* rootView, DUI::UIBuilder* builder,
                             bool guiValid)
    : EditorView(controller, nullptr),
      BaseView(builder, rootView, guiValid),
      mController(controller),
      mKeyboard(controller, KeyboardNoteBase(controller),
                controller && controller->GetHostName().compare(0, 18, kStandaloneHost) == 0,
                kProductKind != 0 && kProductKind != 5)
{
    setRect(RootRect(rootView));
    setWantsKeyboardFocus(true);
}

JucedBaseView::~JucedBaseView()
{
    HostWindowEvents::Get().Remove(this);
    mKeyboard.stopTimer();
    // The root view belongs to the controller and outlives this view.
    JucedViewComp* root = GetJucedRoot();
    if (root != nullptr && root->GetRenderTarget() == this)
    {
        root->CancelAttachAfterPaint();
        root->DetachOpenGLContext();
        removeChildComponent(root);
        root->SetBaseView(nullptr);
    }
    SetRootView(nullptr);
    LeaveDesktop();
}

void JucedBaseView::LeaveDesktop()
{
    if (mScalePeer != nullptr && mScalePeer == getPeer())
        mScalePeer->removeScaleFactorListener(this);
    mScalePeer = nullptr;
    if (isOnDesktop())
        removeFromDesktop();
}

JucedViewComp* JucedBaseView::GetJucedRoot() const
{
    return dynamic_cast<JucedViewComp*>(GetRootView());
}

tresult PLUGIN_API JucedBaseView::queryInterface(const TUID iid, void** obj)
{
    if (obj != nullptr && FUnknownPrivate::iidEqual(iid, IPlugViewContentScaleSupport::iid))
    {
        addRef();
        *obj = static_cast<IPlugViewContentScaleSupport*>(this);
        return kResultOk;
    }
    return EditorView::queryInterface(iid, obj);
}

tresult PLUGIN_API JucedBaseView::setContentScaleFactor(ScaleFactor factor)
{
    ScopedMessageThreadAccess access;
    JucedViewComp* root = GetJucedRoot();
    if (root == nullptr)
        return kResultFalse;
    const float before = root->GetHostScale();
    if (!root->SetHostScale(factor))
        return kResultFalse;
    if (root->GetHostScale() != before)
    {
        CLog::Log("gui", CLog::kInfo, "host content scale ", factor);
        // The host reads the new size back (getSize) or is asked for it.
        ResizeHostWindow(true);
    }
    return kResultTrue;
}

uint32 PLUGIN_API JucedBaseView::release()
{
    // The last release destroys the view and its components.
    ScopedMessageThreadAccess access;
    return EditorView::release();
}

tresult PLUGIN_API JucedBaseView::isPlatformTypeSupported(FIDString type)
{
    return type != nullptr && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API JucedBaseView::attached(void* parent, FIDString type)
{
    ScopedMessageThreadAccess access;
    if (parent == nullptr)
    {
        CLog::Log("gui", CLog::kError, "JucedBaseView::attached called with a null parent.");
        return kResultFalse;
    }
    if (isPlatformTypeSupported(type) != kResultTrue)
    {
        CLog::Log("gui", CLog::kError, "JucedBaseView::attached called with unsupported type ",
                  type ? type : "(null)");
        return kResultFalse;
    }
    CLog::Log("gui", CLog::kNotice, "In : ", "JucedBaseView::attached");
    mAttaching = true;
    LeaveDesktop();
    mPlatformType = type;
    setOpaque(true);
    setVisible(false);
    // The host's X11 window becomes the parent of our own window.
    addToDesktop(0, parent);
    AdjustHostWindow(parent);
    mScalePeer = getPeer();
    if (mScalePeer != nullptr)
        mScalePeer->addScaleFactorListener(this);
    mNativeView = parent;
    WatchHostWindow(reinterpret_cast<unsigned long>(parent));
    HostWindowEvents::Get().Add(this);
    EditorView::attached(parent, type);
    setVisible(true);
    // The first picture goes on the screen now, not at the repaint timer's
    // next tick; the OpenGL context comes after it. A host that maps its
    // window only after this call (JUCE's hosts do) would lose that picture
    // and wait for ours: the picture is painted when the window maps
    // (UpdateShowing). Both run inside the host's call: nothing may reach
    // the host.
    const bool hostWindowMapped =
        QueryHostWindowMapState(reinterpret_cast<unsigned long>(parent)) != HostWindowMapState::kUnmapped;
    try
    {
        BringToFrontKeepingFocus();
        if (juce::ComponentPeer* peer = getPeer(); peer != nullptr && hostWindowMapped)
            peer->performAnyPendingRepaintsNow();
    }
    catch (const std::exception& error)
    {
        CLog::Log("gui", CLog::kError, "bringing the editor to the front and its first paint: ", error.what());
    }
    catch (...)
    {
        CLog::Log("gui", CLog::kError, "bringing the editor to the front and its first paint failed");
    }
    if (JucedViewComp* root = GetJucedRoot())
    {
        root->UpdateRootViewAfterFirstPaint(hostWindowMapped);
        root->setVisible(true);
        setRect(ViewRect(0, 0, getWidth(), getHeight()));
        root->SetFitHeightPending();
    }
    mAttaching = false;
    UpdateShowing();
    UpdateKeyFocus();
    CLog::Log("gui", CLog::kNotice, "Out : ", "JucedBaseView::attached");
    if (IsStandalone(mController))
        ResizeHostWindow(true);
    return kResultTrue;
}

tresult PLUGIN_API JucedBaseView::removed()
{
    ScopedMessageThreadAccess access;
    if (JucedViewComp* root = GetJucedRoot())
    {
        root->CancelAttachAfterPaint();
        root->DetachOpenGLContext();
        root->setVisible(false);
    }
    HostWindowEvents::Get().Remove(this);
    setVisible(false);
    LeaveDesktop();
    mNativeView = nullptr;
    UpdateShowing();
    UpdateKeyFocus();
    EditorView::removed();
    return kResultTrue;
}

tresult PLUGIN_API JucedBaseView::getSize(ViewRect* size)
{
    ScopedMessageThreadAccess access;
    JucedViewComp* root = GetJucedRoot();
    if (size == nullptr || root == nullptr)
        return kResultFalse;
    *size = RootRect(root);
    return kResultTrue;
}

tresult PLUGIN_API JucedBaseView::onSize(ViewRect* size)
{
    ScopedMessageThreadAccess access;
    if (size != nullptr)
    {
        const juce::ScopedValueSetter<bool> inOnSize(mInOnSize, true);
        ZoomToHostSize(size->getWidth(), size->getHeight());
        setRect(*size);
        setBounds(getX(), getY(), size->getWidth(), size->getHeight());
    }
    return kResultTrue;
}

tresult PLUGIN_API JucedBaseView::canResize()
{
    ScopedMessageThreadAccess access;
    int width = 0, height = 0;
    return ZoomUnits(width, height) ? kResultTrue : kResultFalse;
}

bool JucedBaseView::ZoomUnits(int& width, int& height) const
{
    const DUI::UIBuilder* builder = GetBuilder();
    if (GetJucedRoot() == nullptr || builder == nullptr || ZoomSteps(builder).empty() ||
        !EditorZoom::UnitSize(builder->GetResolutions(), width, height))
        return false;
    // The listed sizes are the interface's own; resizer buttons add to them.
    const auto growth = GetJucedRoot()->GetResizerGrowth();
    width = std::max(1, width + growth.x);
    height = std::max(1, height + growth.y);
    return true;
}

void JucedBaseView::ZoomToHostSize(int width, int height)
{
    int unitWidth = 0, unitHeight = 0;
    if (!ZoomUnits(unitWidth, unitHeight))
        return;
    // The interface's own size, as a window resizer button asked for it,
    // keeps the zoom: fitted to the listed sizes it would shrink the page.
    if (JucedViewComp* root = GetJucedRoot();
        width == root->GetScaledWidth() && height == root->GetScaledHeight())
        return;
    DUI::UIBuilder* builder = GetBuilder();
    const auto steps = ZoomSteps(builder);
    // the host's content scale stays: the zoom takes the rest
    const float host = GetJucedRoot()->GetHostScale();
    const float scale = EditorZoom::FitScale(EditorZoom::Units(width, host), EditorZoom::Units(height, host), unitWidth,
                                             unitHeight, steps);
    if (const EditorZoom::Step* step = EditorZoom::AtScale(steps, scale))
    {
        if (step->name != builder->GetCurrentResolution())
            builder->SetResolution(step->name);
    }
    else
    {
        GetJucedRoot()->SetViewScale(scale);
    }
}

tresult PLUGIN_API JucedBaseView::setFrame(IPlugFrame* frame)
{
    MessageThreadAttachment* messageThread = mController != nullptr ? mController->GetMessageThread() : nullptr;
    {
        ScopedMessageThreadAccess access;
        EditorView::setFrame(frame);
        // The host's run loop drives the message thread while the editor is open.
        if (messageThread != nullptr)
            messageThread->AttachPlugFrame(frame);
        if (JucedViewComp* root = GetJucedRoot())
        {
            setSize(root->GetScaledWidth(), root->GetScaledHeight());
            root->resized();
        }
    }
    return kResultTrue;
}

tresult PLUGIN_API JucedBaseView::checkSizeConstraint(ViewRect* rect)
{
    ScopedMessageThreadAccess access;
    JucedViewComp* root = GetJucedRoot();
    if (rect == nullptr || root == nullptr)
        return kResultFalse;
    int unitWidth = 0, unitHeight = 0;
    if (!ZoomUnits(unitWidth, unitHeight))
    {
        rect->right = rect->left + root->GetScaledWidth();
        rect->bottom = rect->top + root->GetScaledHeight();
        return kResultTrue;
    }
    // The nearest listed resolution to what fits in the asked size.
    const auto steps = ZoomSteps(GetBuilder());
    const float host = root->GetHostScale();
    const EditorZoom::Step* step = EditorZoom::Nearest(
        steps, EditorZoom::FitScale(EditorZoom::Units(rect->getWidth(), host), EditorZoom::Units(rect->getHeight(), host),
                                    unitWidth, unitHeight, steps));
    rect->right = rect->left + EditorZoom::Scaled(unitWidth, step->scale * host);
    rect->bottom = rect->top + EditorZoom::Scaled(unitHeight, step->scale * host);
    return kResultTrue;
}

void JucedBaseView::resized()
{
    BaseView::resized();
    if (mResizing)
        ResizeHostWindow(false);
    else if (JucedViewComp* root = GetJucedRoot())
    {
        // The root covers the view in its own units: a window larger than
        // the interface shows the interface's background, not the host's.
        const juce::ScopedValueSetter<bool> following(mFollowingHost, true);
        const float scale = root->GetViewScale();
        root->setBounds(0, 0, EditorZoom::Units(getWidth(), scale), EditorZoom::Units(getHeight(), scale));
    }
}

void JucedBaseView::paint(juce::Graphics& g)
{
    JucedViewComp* root = GetJucedRoot();
    if (root == nullptr || !IsGuiValid() || !ShouldPaintNatively())
    {
        BaseView::paint(g);
        return;
    }
    // Only seen around a root that does not reach the edges.
    const uint32_t background = root->GetBackgroundColour();
    g.fillAll(background == DUI::kColourNotSet ? juce::Colour(0xFF1B1D22u) : juce::Colour(background));
}

void JucedBaseView::moved()
{
    // The room below the editor depends on where it sits.
    if (JucedViewComp* root = GetJucedRoot())
        root->RequestSizeUpdate();
}

void JucedBaseView::parentSizeChanged()
{
    // A display was added, removed or resized.
    if (JucedViewComp* root = GetJucedRoot())
        root->RequestSizeUpdate();
}

void JucedBaseView::nativeScaleFactorChanged(double)
{
    if (JucedViewComp* root = GetJucedRoot())
        root->RequestSizeUpdate();
}

void JucedBaseView::visibilityChanged()
{
    UpdateShowing();
}

void JucedBaseView::HostWindowChanged()
{
    if (mNativeView != nullptr)
        WatchHostWindow(reinterpret_cast<unsigned long>(mNativeView));
    UpdateShowing();
    UpdateKeyFocus();
}

void JucedBaseView::AdjustHostWindow(void* parent)
{
    // Reason paints the window it gives the editor itself; every other host's
    // shows black around and behind the editor, not the host's colour while
    // the editor grows. The host's own top-level window is left alone: its
    // toolkit draws into it, and a background there would flash over that
    // drawing at every exposure.
    const std::string hostName = mController != nullptr ? mController->GetHostApplicationName() : std::string();
    if (hostName.find("Reason") == std::string::npos)
        SetHostWindowBackgroundBlack(reinterpret_cast<unsigned long>(parent));
}

void JucedBaseView::BringToFrontKeepingFocus()
{
    juce::ComponentPeer* peer = getPeer();
    if (peer == nullptr)
        return;
    // JUCE's toFront asks the window manager to activate the window, which
    // would take the keys from the host: our window lies inside the host's,
    // so raising it among that window's children is all that is needed.
    RaiseAmongSiblings(reinterpret_cast<unsigned long>(peer->getNativeHandle()));
    peer->handleBroughtToFront();
}

bool JucedBaseView::EditorHasKeyFocus() const
{
    if (mNativeView != nullptr)
    {
        const HostWindowFocus focus = QueryHostWindowFocus(reinterpret_cast<unsigned long>(mNativeView));
        if (focus != HostWindowFocus::kUnknown)
            return focus == HostWindowFocus::kInHostWindow;
    }
    return hasKeyboardFocus(true);
}

void JucedBaseView::UpdateKeyFocus()
{
    if (mAttaching)
        return;
    try
    {
        const bool focused = EditorHasKeyFocus();
        HostWindowEvents::Get().ProcessQueuedSoon();
        if (mKeyFocus.exchange(focused) == focused || focused)
            return;
        // A tooltip left by a pointer that then went to another window.
        DUI::UIBuilder* builder = GetBuilder();
        if (builder != nullptr && builder->GetShared().paramTooltipManager != nullptr)
            builder->GetShared().paramTooltipManager->HideTooltip(JuceQuarvinLib::ParamTooltipManager::kHideDelayMs);
    }
    catch (const std::exception& error)
    {
        CLog::Log("gui", CLog::kError, "Following the host window's keys failed: ", error.what());
    }
}

void JucedBaseView::ResizeHostWindow(bool forced)
{
    JucedViewComp* root = GetJucedRoot();
    if ((!mResizing && !forced) || root == nullptr || mInOnSize)
        return;
    const auto size = getLocalArea(root, root->getLocalBounds());
    if (plugFrame == nullptr)
        return;
    ViewRect wanted(0, 0, size.getWidth(), size.getHeight());
    plugFrame->resizeView(this, &wanted);
}

void JucedBaseView::OpenAbout()
{
    if (DUI::UIBuilder* builder = GetBuilder())
        builder->OpenAboutBox();
}

void JucedBaseView::Rebuild()
{
    if (mController == nullptr)
        return;
    mController->RebuildGui();
}

std::string JucedBaseView::UndoMessage(const std::string& changeName, const char* suffix)
{
    std::string quoted = "\"" + changeName;
    if (quoted.size() > 150)
        quoted = quoted.substr(0, 147) + "...";
    return quoted + "\"" + suffix;
}

bool JucedBaseView::keyPressed(const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();
    const int code = key.getKeyCode();
    const juce::juce_wchar text = key.getTextCharacter();
    const auto only = [&](int flags) { return modifiers.getRawFlags() == flags; };
    const int shift = juce::ModifierKeys::shiftModifier;
    const int command = juce::ModifierKeys::commandModifier;
    const int ctrl = juce::ModifierKeys::ctrlModifier;
    const auto letter = [&](char c) {
        return code == c || code == juce::CharacterFunctions::toUpperCase(static_cast<juce::juce_wchar>(c)) ||
               text == c || text == juce::CharacterFunctions::toUpperCase(static_cast<juce::juce_wchar>(c));
    };
    DUI::UIBuilder* builder = GetBuilder();

    if (letter('d') && only(shift))
    {
        if (builder == nullptr || !DUI::UIBuilder::IsModeFilePresent("debug"))
            return false;
        builder->ToggleDebugWindow();
        // The debug window leaves the keys with the editor.
        if (isShowing())
            grabKeyboardFocus();
        return true;
    }
    if (letter('f') && (only(command) || only(ctrl)))
    {
        if (builder != nullptr)
            builder->FocusSearchBar();
        return true;
    }
    if (letter('r') && only(shift))
    {
        if (builder == nullptr || !DUI::UIBuilder::IsModeFilePresent("debug"))
            return false;
        ScheduleRebuild();
        return true;
    }
    if (code == juce::KeyPress::escapeKey && modifiers.getRawFlags() == 0 && (text == 0 || text == 27))
    {
        // A file window in front takes Escape first, whatever has the keys.
        if (JucedViewComp* root = GetJucedRoot(); root != nullptr && JuceQuarvinLib::FileDialog::CancelOpenIn(*root))
            return true;
        if (builder != nullptr)
            builder->CloseSoundStorePanels();
        // The keys left the popup (a menu opened from it took them): Escape
        // still closes the popup in front.
        if (JucedViewComp* root = GetJucedRoot())
            if (auto* front = JuceQuarvinLib::ATopLevelComponent::FrontEscapeClosable(*root))
            {
                front->CloseFrontOnEscape();
                return true;
            }
        if (JucedViewComp* root = GetJucedRoot())
            root->mKeyPressedEchap();
        return true;
    }
    if (IsStandalone(mController) && (modifiers.isCommandDown() || modifiers.isCtrlDown()))
    {
        UndoSystem& undo = mController->GetUndoSystem();
        if (letter('z') && !modifiers.isShiftDown() && undo.CanUndo())
        {
            ShowUndoMessage(
                UndoMessage(undo.GetTransactionName(static_cast<uint32_t>(undo.GetCurrentTransactionNumber() - 1)),
                            " Undone !"));
            undo.Undo();
            return true;
        }
        if ((letter('y') || (letter('z') && modifiers.isShiftDown())) && undo.CanRedo())
        {
            ShowUndoMessage(
                UndoMessage(undo.GetTransactionName(static_cast<uint32_t>(undo.GetCurrentTransactionNumber())),
                            " Redone !"));
            undo.Redo();
            return true;
        }
    }
    if (mKeyboard.KeyPressed(key, GetPhysicalKeyCode(key)))
        return true;
    const bool plus = code == '+' || code == juce::KeyPress::numberPadAdd;
    const bool minus = code == '-' || code == juce::KeyPress::numberPadSubtract;
    if (plus && (only(command) || only(command | shift)))
    {
        if (builder != nullptr)
            builder->NextResolution();
        return true;
    }
    if (minus && only(command))
    {
        if (builder != nullptr)
            builder->PreviousResolution();
        return true;
    }
    return false;
}

void JucedBaseView::ShowUndoMessage(const std::string& text)
{
    CLog::Log("gui", CLog::kNotice, text);
    DUI::UIBuilder* builder = GetBuilder();
    if (builder == nullptr || builder->GetShared().messageManager == nullptr)
        return;
    // Shown over the interface for a while, then hidden again.
    builder->GetShared().messageManager->ShowMessageFor(text, kUndoMessageMs);
}

bool JucedBaseView::keyStateChanged(bool isKeyDown)
{
    if (!isKeyDown)
        mKeyboard.KeyStateChanged();
    return false;
}

void JucedBaseView::focusLost(FocusChangeType)
{
    mKeyboard.ReleaseAll();
    UpdateKeyFocus();
}

void JucedBaseView::focusGained(FocusChangeType)
{
    UpdateKeyFocus();
}

// A field of the page taking the keys (a name being typed) must not leave a
// note of the computer keyboard sounding.
void JucedBaseView::focusOfChildComponentChanged(FocusChangeType)
{
    mKeyboard.ReleaseAll();
    UpdateKeyFocus();
}

void JucedBaseView::UpdateShowing()
{
    if (mAttaching)
        return;
    bool showing = isShowing();
    if (showing && mNativeView != nullptr)
        showing = QueryHostWindowMapState(reinterpret_cast<unsigned long>(mNativeView)) !=
                  HostWindowMapState::kUnmapped;
    HostWindowEvents::Get().ProcessQueuedSoon();
    const bool changed = mShowing.exchange(showing) != showing;
    if (changed && mController != nullptr)
        mController->SetGuiVisible(showing);
    JucedViewComp* root = GetJucedRoot();
    if (root == nullptr || root->GetRenderTarget() != this)
        return;
    // Also when unchanged: a new view must not inherit the last one's pause.
    root->SetFramesPaused(!showing);
    if (changed && showing)
    {
        root->RequestSizeUpdate();
        // The window that just mapped shows its first picture at once.
        if (root->IsAttachWaitingForPaint())
            if (juce::ComponentPeer* peer = getPeer())
            {
                // Also reached inside host calls: nothing may escape.
                try
                {
                    repaint();
                    peer->performAnyPendingRepaintsNow();
                }
                catch (const std::exception& error)
                {
                    CLog::Log("gui", CLog::kError, "the first paint as the window maps: ", error.what());
                }
                catch (...)
                {
                    CLog::Log("gui", CLog::kError, "the first paint as the window maps failed");
                }
            }
    }
}

}  // namespace Quarvin::WrapperLib
