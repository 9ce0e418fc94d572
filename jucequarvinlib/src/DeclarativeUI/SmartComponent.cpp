/*
 * Gives widgets their common behaviour: JUCE mouse and visibility calls become listener callbacks
 * and named signals, and named slots change text, colours, images, size and visibility. Signals
 * and slots are made on demand by name; a signal pointer stays null until its name is asked for,
 * so emissions test it first. Listeners and components hold raw pointers to each other, and both
 * destructors unlink them. Opening and closing go through setVisible, where listeners can veto,
 * and the result travels down the relative children. Callbacks run while the listener set is being
 * walked, so a callback must not remove its own listener.
 */
#include "DeclarativeUI/SmartComponent.h"

#include "DeclarativeUI/RootViews.h"
#include "LookAndFeel/AColour.h"

#include "CLog.h"

#include <cerrno>
#include <cmath>
#include <limits>
#include <charconv>
#include <cstdlib>

namespace Quarvin::JuceQuarvinLib::DeclarativeUI
{

// Reads hexadecimal digits, with or without "0x", up to the first character that is not one.
// "FF102030" gives 0xFF102030, while "102030" gives a colour with alpha 0. Empty text gives
// kColourNotSet.
uint32_t ParseSlotColour(const std::string& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would be taken for an overflow.
    errno = 0;
    const unsigned long long value = std::strtoull(begin, &end, 16);
    if (end == begin || errno == ERANGE)
        return kColourNotSet;
    // A value wider than 32 bits that still fits 64 keeps its low half: "1FF000000" gives
    // 0xFF000000.
    return static_cast<uint32_t>(value & 0xFFFFFFFFull);
}

namespace
{
// Upper case of one code point, independent of the process locale (which a
// host may set): ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic.
juce::juce_wchar UpperCodePoint(juce::juce_wchar c)
{
    if (c >= 'a' && c <= 'z')
        return c - 0x20;
    // 0xF7 is the division sign; it sits among the lower-case letters but has no upper case.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return c - 0x20;
    // The capital of 0xFF lies outside Latin-1, so the fixed distance of 0x20 does not hold for
    // it.
    if (c == 0xFF)
        return 0x178;
    // Case pairs are neighbours in Latin Extended-A, but the lower-case one is odd up to 0x137,
    // even from 0x139 to 0x148, then odd again. So 0x101 becomes 0x100, and 0x13A becomes 0x139.
    if (c >= 0x100 && c <= 0x137 && (c & 1))
        return c - 1;
    if (c >= 0x139 && c <= 0x148 && !(c & 1))
        return c - 1;
    if (c >= 0x14A && c <= 0x177 && (c & 1))
        return c - 1;
    if (c == 0x17A || c == 0x17C || c == 0x17E)
        return c - 1;
    // Final sigma shares its capital with the ordinary sigma, 0x3C3. It has to be tested before
    // the range below, which would turn it into 0x3A2, not a letter.
    if (c == 0x3C2)
        return 0x3A3;
    if (c >= 0x3B1 && c <= 0x3CB)
        return c - 0x20;
    if (c >= 0x430 && c <= 0x44F)
        return c - 0x20;
    // These letters have their capitals 0x50 lower, at 0x400 to 0x40F: 0x451 becomes 0x401.
    if (c >= 0x450 && c <= 0x45F)
        return c - 0x50;
    return c;
}
}  // namespace

// Text that is not valid UTF-8 comes back unchanged. Otherwise it is decoded one code point at a
// time, and characters without a rule in UpperCodePoint pass through as they are.
std::string ToUpperUtf8(const std::string& text)
{
    if (!juce::CharPointer_UTF8::isValidString(text.c_str(), static_cast<int>(text.size())))
        return text;
    std::string result;
    result.reserve(text.size());
    juce::CharPointer_UTF8 in(text.c_str());
    while (!in.isEmpty())
    {
        // A code point takes at most four bytes. write moves out past the bytes it wrote, so its
        // distance from encoded is the number to append.
        char encoded[8] = {};
        juce::CharPointer_UTF8 out(encoded);
        out.write(UpperCodePoint(in.getAndAdvance()));
        result.append(encoded, static_cast<std::size_t>(out.getAddress() - encoded));
    }
    return result;
}

SmartComponent::SmartComponent(const std::string& title) : ADrawable(title)
{
    setName(juce::String::fromUTF8(title.c_str()));
    setRepaintsOnMouseActivity(false);
    mHoverColour = AColour::GetInstance()->GetColour(ColourNames::kScHover);
}

ISmartComponentListener::~ISmartComponentListener()
{
    // RemoveListener would otherwise erase the component from mWatched while the loop below walks
    // that set. The flag makes it leave the set alone, and the set is cleared afterwards.
    mBeingDestroyed = true;
    for (SmartComponent* component : mWatched)
        component->RemoveListener(this);
    mWatched.clear();
}

SmartComponent::~SmartComponent()
{
    // Listeners hear of the deletion while this class's members and children still exist, but the
    // part of a derived widget is already gone. A listener that is itself being destroyed keeps
    // its mWatched, because its destructor is walking it.
    for (ISmartComponentListener* listener : mListeners)
    {
        listener->onSmartComponentBeingDeleted(this);
        if (!listener->mBeingDestroyed)
            listener->mWatched.erase(this);
    }
    mListeners.clear();
    mExtension = nullptr;
    // Nothing may call into this component once its members start to go.
    DisconnectAllIncoming();
    // Children go last to first, while the other members of this component still exist.
    while (!mRelativeChildren.empty())
        mRelativeChildren.pop_back();
    // JUCE keeps only a raw pointer to the effect, and mDropShadow is destroyed before the
    // juce::Component base, so the pointer is cleared first. A different effect is left in place.
    if (mDropShadow && getComponentEffect() == mDropShadow.get())
        setComponentEffect(nullptr);
}

// Both sides are sets, so adding the same listener twice changes nothing. Callbacks run in the
// order of the listeners' addresses, not in the order they were added.
void SmartComponent::AddListener(ISmartComponentListener* listener)
{
    if (!listener)
        return;
    CLog::Log("gui", CLog::kDebug, "Add Listeners for widget ", getName().toStdString(), " : ",
              listener->GetListenerName());
    listener->mWatched.insert(this);
    mListeners.insert(listener);
}

void SmartComponent::RemoveListener(ISmartComponentListener* listener)
{
    // A null listener is not dereferenced here: AddListener refuses null, so erase finds nothing.
    if (mListeners.erase(listener) != 0)
        CLog::Log("gui", CLog::kDebug, "Remove Listeners for widget ", getName().toStdString(), " : ",
                  listener->GetListenerName());
    if (listener && !listener->mBeingDestroyed)
        listener->mWatched.erase(this);
}

void SmartComponent::SetAlphaRecursive(bool recursive, float alpha)
{
    setAlpha(alpha);
    if (recursive)
        for (auto& record : mRelativeChildren)
            record.child->SetAlphaRecursive(true, alpha);
}

std::string SmartComponent::DescribeEventPosition(int x, int y) const
{
    std::string text = "Component " + getName().toStdString() + " (x:" + std::to_string(x) + ",y:" +
                       std::to_string(y) + ")(w:" + std::to_string(getWidth()) + ",h:" + std::to_string(getHeight()) + ")";
    if (const auto* parent = getParentComponent())
        text += " Parent " + parent->getName().toStdString() + " (w:" + std::to_string(parent->getWidth()) +
                ",h:" + std::to_string(parent->getHeight()) + ")";
    return text;
}

void SmartComponent::LogGuiEvent(const char* word, const juce::MouseEvent& event) const
{
    // Tested first so that the position text is not built for each mouse move while this log is
    // off.
    if (!CLog::IsEnabled("gui_event", CLog::kInfo))
        return;
    const auto position = event.getPosition();
    CLog::Log("gui_event", CLog::kInfo, word, " ", DescribeEventPosition(position.x, position.y), " on component ",
              getName().toStdString());
}

void SmartComponent::SetURL(const std::string& url)
{
    mUrl = url;
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

void SmartComponent::NotifyChanged()
{
    for (auto* listener : mListeners)
        listener->onSmartComponentChanged(this);
}

void SmartComponent::setVisible(bool shouldBeVisible)
{
    // Stored before the listeners are asked, so a vetoed request is remembered and
    // RestoreVisibility can apply it later.
    mRequestedVisibility = shouldBeVisible;
    bool allowed = true;
    for (auto* listener : mListeners)
        allowed = listener->onSmartComponentVisibilityChanging(this, shouldBeVisible) && allowed;
    if (!allowed)
        return;
    juce::Component::setVisible(shouldBeVisible);
    // isShowing also depends on the parents: making a component visible inside a hidden parent
    // reports false.
    OnShowingChanged(isShowing());
    // JUCE tells only this component; children that build on showing
    // (an embedded browser) hear it too.
    for (const auto& record : mRelativeChildren)
        if (record.child)
            record.child->visibilityChanged();
}

// The qualified call goes past the override above, so no veto applies and OnShowingChanged is not
// run from here.
void SmartComponent::RestoreVisibility()
{
    juce::Component::setVisible(mRequestedVisibility);
}

void SmartComponent::OnShowingChanged(bool showing)
{
    for (auto* listener : mListeners)
        listener->onSmartComponentShowingChanged(this, showing);
    // A hidden child is off screen whatever its parent does, so its whole branch is skipped.
    for (const auto& record : mRelativeChildren)
        if (record.child && record.child->isVisible())
            record.child->OnShowingChanged(showing);
}

void SmartComponent::moved()
{
    for (auto* listener : mListeners)
        listener->onSmartComponentMoved(this);
}

// Direct children are compared first, so one of them wins over a deeper child of the same name.
// Deeper levels go through FindChildBelow, which does not log, so a miss is logged once and not
// once per component searched.
SmartComponent* SmartComponent::FindChild(const std::string& name, bool recursive) const
{
    for (const auto& record : mRelativeChildren)
        if (record.name == name)
            return record.child.get();
    if (recursive)
        for (const auto& record : mRelativeChildren)
            if (auto* found = record.child->FindChildBelow(name))
                return found;
    CLog::Log("gui", CLog::kInfo, "Child ", name, " not found for component ", getName().toStdString(),
              " - recursive search : ", recursive ? 1 : 0);
    return nullptr;
}

// Checks its own level before going down, then finishes one child's whole branch before the next.
// A match deep under the first child is found before one directly under the second.
SmartComponent* SmartComponent::FindChildBelow(const std::string& name) const
{
    for (const auto& record : mRelativeChildren)
        if (record.name == name)
            return record.child.get();
    for (const auto& record : mRelativeChildren)
        if (auto* found = record.child->FindChildBelow(name))
            return found;
    return nullptr;
}

void SmartComponent::SetText(const std::string& text)
{
    // Unchanged text emits nothing. This also ends the loop when two components feed each other's
    // SetText from their TextChanged signals.
    if (text == GetText())
        return;
    // The qualified name is needed: this class overrides the string_view overload to call this
    // method, so an unqualified call would recurse without end.
    ADrawable::SetText(std::string_view(text));
    EmitTextChanged();
    // Fitting the height of multi-line text takes precedence; the width is fitted only when that
    // does not apply.
    if (mMultiline && mFitHeightToText)
        FitSizeToText(GetText(), 0);
    else if (mFitWidthToText)
        FitWidthToText();
}

void SmartComponent::EmitTextChanged()
{
    // Both signals go out after the new text is stored, so a receiver that reads the component
    // sees the same text as the argument.
    if (mTextChanged)
        (*mTextChanged)(GetText());
    if (mTextChangedVoid)
        (*mTextChangedVoid)();
}

// IsVisible and VisibilityChanged(1) go out on each call, even if the component was visible
// already. SwitchToVisible needs the component to have been hidden before the call.
void SmartComponent::OpenComponent(const std::string&)
{
    const bool wasHidden = !isVisible();
    setVisible(true);
    if (mIsVisible)
        (*mIsVisible)();
    if (mVisibilityChanged)
        (*mVisibilityChanged)(1);
    if (wasHidden && mSwitchToVisible)
        (*mSwitchToVisible)();
}

void SmartComponent::CloseComponent(const std::string&)
{
    // Has to be read before setVisible changes it; SwitchToNotVisible depends on the earlier
    // state, the other two signals do not.
    const bool wasVisible = isVisible();
    setVisible(false);
    if (mIsNotVisible)
        (*mIsNotVisible)();
    if (mVisibilityChanged)
        (*mVisibilityChanged)(0);
    if (wasVisible && mSwitchToNotVisible)
        (*mSwitchToNotVisible)();
}

void SmartComponent::OpenOrClose(int value)
{
    if (value >= 1)
        OpenComponent({});
    else
        CloseComponent({});
}

// The inverse of OpenOrClose for the same integer. With VisibilityChanged of another component
// wired to this slot, its 1 on opening closes this component and its 0 on closing opens it.
void SmartComponent::CloseOrOpen(int value)
{
    if (value >= 1)
        CloseComponent({});
    else
        OpenComponent({});
}

void SmartComponent::SetSize(int width, int height)
{
    setBounds(getX(), getY(), width, height);
}

void SmartComponent::SetWidth(int width)
{
    setBounds(getX(), getY(), width, getHeight());
}

void SmartComponent::SetHeight(int height)
{
    setBounds(getX(), getY(), getWidth(), height);
}

namespace
{
// Enabled: neither the component nor an ancestor is disabled.
bool Enabled(const juce::Component& c)
{
    return c.isEnabled();
}
}  // namespace

void SmartComponent::mouseDown(const juce::MouseEvent& event)
{
    // The signals and the log come before the enabled test, so a disabled component still emits
    // them. The address and the listeners are reached only when enabled.
    if (mMouseDown)
        (*mMouseDown)(getName().toStdString());
    if (mMouseDownVoid)
        (*mMouseDownVoid)();
    LogGuiEvent("Down", event);
    if (!Enabled(*this))
        return;
    if (const juce::URL url(juce::String::fromUTF8(mUrl.c_str())); !url.toString(false).isEmpty())
        url.launchInDefaultBrowser();
    // A click is reported either here or in mouseUp, depending on mClickOnMouseDown, and in both
    // places before the plain button callback.
    if (mClickOnMouseDown)
        for (auto* listener : mListeners)
            listener->onSmartComponentClicked(this, event);
    for (auto* listener : mListeners)
        listener->onSmartComponentMouseDown(this, event);
}

void SmartComponent::mouseUp(const juce::MouseEvent& event)
{
    if (mMouseUpVoid)
        (*mMouseUpVoid)();
    LogGuiEvent("Up", event);
    if (!Enabled(*this))
        return;
    if (!mClickOnMouseDown)
        for (auto* listener : mListeners)
            listener->onSmartComponentClicked(this, event);
    for (auto* listener : mListeners)
        listener->onSmartComponentMouseUp(this, event);
}

void SmartComponent::mouseMove(const juce::MouseEvent& event)
{
    LogGuiEvent("Move", event);
    if (!Enabled(*this))
        return;
    for (auto* listener : mListeners)
        listener->onSmartComponentMouseMove(this, event);
}

// Unlike presses and moves, double clicks, enter and exit reach the listeners of a disabled
// component too.
void SmartComponent::mouseDoubleClick(const juce::MouseEvent& event)
{
    if (mMouseDoubleClickVoid)
        (*mMouseDoubleClickVoid)();
    LogGuiEvent("Double Click", event);
    for (auto* listener : mListeners)
        listener->onSmartComponentDoubleClicked(this, event);
}

void SmartComponent::mouseEnter(const juce::MouseEvent& event)
{
    if (mMouseHover)
        (*mMouseHover)(1);
    LogGuiEvent("Enter", event);
    for (auto* listener : mListeners)
        listener->onSmartComponentMouseEnter(this, event);
}

void SmartComponent::mouseExit(const juce::MouseEvent& event)
{
    if (mMouseHover)
        (*mMouseHover)(0);
    LogGuiEvent("Exit", event);
    for (auto* listener : mListeners)
        listener->onSmartComponentMouseExit(this, event);
}

void SmartComponent::mouseDrag(const juce::MouseEvent& event)
{
    LogGuiEvent("Drag", event);
    if (Enabled(*this))
        for (auto* listener : mListeners)
            listener->onSmartComponentMouseDrag(this, event);
    // The y is relative to this component, so a drag beyond its top edge gives a negative value
    // and one beyond the bottom exceeds the height. It is emitted for a disabled component as
    // well.
    if (mComponentDraggedY)
        (*mComponentDraggedY)(event.getPosition().getY());
}

// The names below are tried before the extension, so an extension cannot replace one of them. The
// type given must agree with the member's signature, because the registry holds the signal pointer
// as a boost::any.
bool SmartComponent::RegisterSignalImpl(const std::string& name)
{
    if (name == "ComponentChanged")
        return CreateSignal(mComponentChanged, name, e_void_string);
    if (name == "MouseDown")
        return CreateSignal(mMouseDown, name, e_void_string);
    if (name == "MouseDownVoid")
        return CreateSignal(mMouseDownVoid, name, e_void_void);
    if (name == "MouseUpVoid")
        return CreateSignal(mMouseUpVoid, name, e_void_void);
    if (name == "MouseDoubleClickVoid")
        return CreateSignal(mMouseDoubleClickVoid, name, e_void_void);
    if (name == "MouseHover")
        return CreateSignal(mMouseHover, name, e_void_int);
    if (name == "IsVisible")
        return CreateSignal(mIsVisible, name, e_void_void);
    if (name == "IsNotVisible")
        return CreateSignal(mIsNotVisible, name, e_void_void);
    if (name == "SwitchToVisible")
        return CreateSignal(mSwitchToVisible, name, e_void_void);
    if (name == "SwitchToNotVisible")
        return CreateSignal(mSwitchToNotVisible, name, e_void_void);
    if (name == "HeightChanged")
        return CreateSignal(mHeightChanged, name, e_void_int);
    if (name == "WidthChanged")
        return CreateSignal(mWidthChanged, name, e_void_int);
    if (name == "ComponentDraggedY")
        return CreateSignal(mComponentDraggedY, name, e_void_int);
    if (name == "TextChanged")
        return CreateSignal(mTextChanged, name, e_void_string);
    if (name == "TextChangedVoid")
        return CreateSignal(mTextChangedVoid, name, e_void_void);
    if (name == "VisibilityChanged")
        return CreateSignal(mVisibilityChanged, name, e_void_int);
    if (name == "NewTooltipMessage")
        return CreateSignal(mNewTooltipMessage, name, e_void_string);
    return mExtension ? mExtension->onSmartComponentSignalRegistered(this, name) : false;
}

bool SmartComponent::RegisterSlotImpl(const std::string& name)
{
    using S = const std::string&;
    // These three helpers tie each C++ signature to its type value, so a slot cannot be registered
    // under the wrong kind. They capture name by reference, which holds because they are used only
    // during this call; the stored functions capture this instead.
    auto text = [&](std::function<void(S)> f) {
        RegisterSlot<void(S)>(name, e_void_string, std::move(f));
        return true;
    };
    auto integer = [&](std::function<void(int)> f) {
        RegisterSlot<void(int)>(name, e_void_int, std::move(f));
        return true;
    };
    auto none = [&](std::function<void()> f) {
        RegisterSlot<void()>(name, e_void_void, std::move(f));
        return true;
    };
    if (name == "SetSkin")
        return text([this](S s) { SetSkin(s); });
    if (name == "SetImage")
        return text([this](S s) { SetImage("image", s); });
    if (name == "SetBackgroundImage")
        return text([this](S s) {
            // An empty name takes the image away instead of trying to load one.
            if (s.empty())
                RemoveImage("bg-image");
            else
                LoadImage("bg-image", s, true);
            repaint();
        });
    if (name == "UpdateOnColorChanged")
        return none([this] { UpdateOnColorChanged(); });
    if (name == "SetText")
        return text([this](S s) { SetText(s); repaint(); });
    if (name == "SetTextUpperCase")
        return text([this](S s) { SetText(ToUpperUtf8(s)); repaint(); });
    if (name == "SetTextColor")
        return text([this](S s) { SetTextColour(ParseSlotColour(s)); repaint(); });
    if (name == "SetTextDisableColor")
        return text([this](S s) {
            mTextDisableColour = juce::Colour(ParseSlotColour(s));
            // The colour in use is chosen again at once, so a component that is already disabled
            // shows the new colour without waiting for its enabled state to change.
            mTextColour = isEnabled() ? mEnabledTextColour : mTextDisableColour;
            repaint();
        });
    if (name == "SetBackgroundColor")
        return text([this](S s) { mBackgroundColour = juce::Colour(ParseSlotColour(s)); repaint(); });
    if (name == "SetBorderColor")
        return text([this](S s) { mBorderColour = juce::Colour(ParseSlotColour(s)); repaint(); });
    if (name == "DisplayBorder")
        return integer([this](int v) { mBorder = v > 0; repaint(); });
    if (name == "SetForegroundColor")
        return text([this](S s) { mForegroundColour = juce::Colour(ParseSlotColour(s)); repaint(); });
    if (name == "OpenComponent")
        return text([this](S s) { OpenComponent(s); });
    if (name == "CloseComponent")
        return text([this](S s) { CloseComponent(s); });
    if (name == "OpenComponentVoid")
        return none([this] { OpenComponent({}); });
    if (name == "CloseComponentVoid")
        return none([this] { CloseComponent({}); });
    // A toggle: a visible component passes 1 to CloseOrOpen and closes, a hidden one passes 0 and
    // opens. isVisible is the component's own flag, so a hidden parent does not affect the choice.
    if (name == "OpenOrCloseVoid")
        return none([this] { CloseOrOpen(isVisible() ? 1 : 0); });
    if (name == "OpenOrClose")
        return integer([this](int v) { OpenOrClose(v); });
    if (name == "CloseOrOpen")
        return integer([this](int v) { CloseOrOpen(v); });
    if (name == "SetHeight")
        return integer([this](int v) { SetHeight(v); });
    if (name == "SetWidth")
        return integer([this](int v) { SetWidth(v); });
    if (name == "SimulateMouseDown")
        return none([this] {
            auto& desktop = juce::Desktop::getInstance();
            // The event needs a reference to a mouse source, so without one the slot does nothing.
            if (desktop.getNumMouseSources() == 0)
                return;
            const juce::MouseEvent event(*desktop.getMouseSource(0), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, this,
                                         this, juce::Time(), {}, juce::Time(), 0, false);
            // Only the press is simulated, at position 0,0 and without a release. Listeners
            // therefore get the click callback only when mClickOnMouseDown is set and the
            // component is enabled.
            mouseDown(event);
        });
    if (name == "SetEnabled")
        return integer([this](int v) { setEnabled(v > 0); });
    // The mirror of SetEnabled for the same integer: 0 or a negative value enables, 1 disables.
    if (name == "SetDisabled")
        return integer([this](int v) { setEnabled(v <= 0); });
    if (name == "SetEnabledVoid")
        return none([this] { setEnabled(true); });
    if (name == "SetDisabledVoid")
        return none([this] { setEnabled(false); });
    // JUCE's first argument covers clicks on the component itself, the second clicks on its
    // children. A 0 here shuts off both, while the next two slots keep the children reachable.
    if (name == "SetInterceptMouseClick")
        return integer([this](int v) { setInterceptsMouseClicks(v > 0, v > 0); });
    if (name == "SetInterceptMouseClickAllowClickOnChildren")
        return integer([this](int v) { setInterceptsMouseClicks(v > 0, true); });
    // Only exactly 0 lets the component take clicks; a negative value turns them off here just as
    // it does in the slot above.
    if (name == "SetNotInterceptMouseClickAllowClickOnChildren")
        return integer([this](int v) { setInterceptsMouseClicks(v == 0, true); });
    if (name == "SetUnderlined")
        return integer([this](int v) { SetUnderline(v > 0); repaint(); });
    return mExtension ? mExtension->onSmartComponentSlotRegistered(this, name) : false;
}

}  // namespace Quarvin::JuceQuarvinLib::DeclarativeUI
