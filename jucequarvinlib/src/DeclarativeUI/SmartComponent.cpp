#include "DeclarativeUI/SmartComponent.h"

#include "CLog.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>

namespace Quarvin::JuceQuarvinLib::DeclarativeUI
{

uint32_t ParseSlotColour(const std::string& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(begin, &end, 16);
    if (end == begin || errno == ERANGE)
        return kColourNotSet;
    return static_cast<uint32_t>(value & 0xFFFFFFFFull);
}

std::string ToUpperUtf8(const std::string& text)
{
    return juce::String::fromUTF8(text.data(), static_cast<int>(text.size())).toUpperCase().toStdString();
}

SmartComponent::SmartComponent(const std::string& title) : mTitle(title)
{
    setName(juce::String::fromUTF8(title.c_str()));
}

SmartComponent::~SmartComponent()
{
    // Nothing may call into this component once its members start to go.
    DisconnectAllIncoming();
    mExtension = nullptr;
    mRelativeChildren.clear();
}

void SmartComponent::AddRelativeChild(SmartComponent* child)
{
    if (!child)
        return;
    SRelativeChild record;
    record.name = child->getName().toStdString();
    record.child.reset(child);
    const auto bounds = child->getBounds();
    record.boundsAtScale1 = bounds;
    // A parent without a size yet keeps the child's absolute bounds only.
    if (getWidth() > 0 && getHeight() > 0)
        record.relativeBounds = {static_cast<float>(bounds.getX()) / static_cast<float>(getWidth()),
                                 static_cast<float>(bounds.getY()) / static_cast<float>(getHeight()),
                                 static_cast<float>(bounds.getWidth()) / static_cast<float>(getWidth()),
                                 static_cast<float>(bounds.getHeight()) / static_cast<float>(getHeight())};
    if (child->getParentComponent() != this)
        addChildComponent(child);
    mRelativeChildren.push_back(std::move(record));
}

SmartComponent* SmartComponent::FindChild(const std::string& name, bool recursive) const
{
    for (const auto& record : mRelativeChildren)
        if (record.name == name)
            return record.child.get();
    if (recursive)
        for (const auto& record : mRelativeChildren)
            if (auto* found = record.child->FindChild(name, true))
                return found;
    return nullptr;
}

void SmartComponent::RemoveRelativeChildrenFrom(std::size_t index)
{
    while (mRelativeChildren.size() > index)
        mRelativeChildren.pop_back();
}

void SmartComponent::resized()
{
    LayOutRelativeChildren();
}

void SmartComponent::LayOutRelativeChildren()
{
    if (mLayingOut || getWidth() <= 0 || getHeight() <= 0)
        return;
    mLayingOut = true;
    for (auto& record : mRelativeChildren)
    {
        if (record.child->GetResizeMode() != 1 || record.relativeBounds.isEmpty())
            continue;
        const auto w = static_cast<float>(getWidth());
        const auto h = static_cast<float>(getHeight());
        record.child->setBounds(juce::Rectangle<float>(record.relativeBounds.getX() * w,
                                                       record.relativeBounds.getY() * h,
                                                       record.relativeBounds.getWidth() * w,
                                                       record.relativeBounds.getHeight() * h)
                                    .toNearestInt());
    }
    mLayingOut = false;
    if (mHeightChanged)
        (*mHeightChanged)(getHeight());
    if (mWidthChanged)
        (*mWidthChanged)(getWidth());
}

void SmartComponent::SetText(const std::string& text)
{
    if (text == GetText())
        return;
    mText = text;
    if (mTextChanged)
        (*mTextChanged)(GetText());
    if (mTextChangedVoid)
        (*mTextChangedVoid)();
}

void SmartComponent::SetTextColour(uint32_t colour)
{
    mTextColour = colour;
    mEnabledTextColour = colour;
}

void SmartComponent::SetSkin(const std::string& skin)
{
    mSkinName = skin;
    for (auto& record : mRelativeChildren)
        record.child->SetSkin(skin);
    repaint();
}

void SmartComponent::OpenComponent(const std::string&)
{
    const bool wasHidden = !isVisible();
    setVisible(true);
    if (mIsVisible)
        (*mIsVisible)();
    if (wasHidden && mSwitchToVisible)
        (*mSwitchToVisible)();
    if (mVisibilityChanged)
        (*mVisibilityChanged)(1);
}

void SmartComponent::CloseComponent(const std::string&)
{
    const bool wasVisible = isVisible();
    setVisible(false);
    if (mIsNotVisible)
        (*mIsNotVisible)();
    if (wasVisible && mSwitchToNotVisible)
        (*mSwitchToNotVisible)();
    if (mVisibilityChanged)
        (*mVisibilityChanged)(0);
}

void SmartComponent::OpenOrClose(int value)
{
    if (value >= 1)
        OpenComponent({});
    else
        CloseComponent({});
}

void SmartComponent::CloseOrOpen(int value)
{
    if (value >= 1)
        CloseComponent({});
    else
        OpenComponent({});
}

void SmartComponent::SetWidth(int width)
{
    setBounds(getX(), getY(), width, getHeight());
}

void SmartComponent::SetHeight(int height)
{
    setBounds(getX(), getY(), getWidth(), height);
}

void SmartComponent::mouseDown(const juce::MouseEvent&)
{
    if (mMouseDown)
        (*mMouseDown)(getName().toStdString());
    if (mMouseDownVoid)
        (*mMouseDownVoid)();
}

void SmartComponent::mouseUp(const juce::MouseEvent&)
{
    if (mMouseUpVoid)
        (*mMouseUpVoid)();
}

void SmartComponent::mouseDoubleClick(const juce::MouseEvent&)
{
    if (mMouseDoubleClickVoid)
        (*mMouseDoubleClickVoid)();
}

void SmartComponent::mouseEnter(const juce::MouseEvent&)
{
    if (mMouseHover)
        (*mMouseHover)(1);
}

void SmartComponent::mouseExit(const juce::MouseEvent&)
{
    if (mMouseHover)
        (*mMouseHover)(0);
}

void SmartComponent::mouseDrag(const juce::MouseEvent& event)
{
    if (mComponentDraggedY)
        (*mComponentDraggedY)(event.getPosition().getY());
}

template <typename Sig>
bool SmartComponent::CreateSignal(std::unique_ptr<boost::signals2::signal<Sig>>& member, const std::string& name,
                                  ESignalSlotType type)
{
    member = std::make_unique<boost::signals2::signal<Sig>>();
    RegisterSignal<Sig>(name, type, member.get());
    return true;
}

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
        return text([](S) {});  // images arrive with the image manager
    if (name == "SetBackgroundImage")
        return text([this](S) { repaint(); });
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
            mTextDisableColour = ParseSlotColour(s);
            mTextColour = isEnabled() ? mEnabledTextColour : mTextDisableColour;
            repaint();
        });
    if (name == "SetBackgroundColor")
        return text([this](S s) { mBackgroundColour = ParseSlotColour(s); repaint(); });
    if (name == "SetBorderColor")
        return text([this](S s) { mBorderColour = ParseSlotColour(s); repaint(); });
    if (name == "DisplayBorder")
        return integer([this](int v) { mBorderShown = v > 0; repaint(); });
    if (name == "SetForegroundColor")
        return text([this](S s) { mForegroundColour = ParseSlotColour(s); repaint(); });
    if (name == "OpenComponent")
        return text([this](S s) { OpenComponent(s); });
    if (name == "CloseComponent")
        return text([this](S s) { CloseComponent(s); });
    if (name == "OpenComponentVoid")
        return none([this] { OpenComponent({}); });
    if (name == "CloseComponentVoid")
        return none([this] { CloseComponent({}); });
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
            if (desktop.getNumMouseSources() == 0)
                return;
            const juce::MouseEvent event(*desktop.getMouseSource(0), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, this,
                                         this, juce::Time(), {}, juce::Time(), 0, false);
            mouseDown(event);
        });
    if (name == "SetEnabled")
        return integer([this](int v) { setEnabled(v > 0); });
    if (name == "SetDisabled")
        return integer([this](int v) { setEnabled(v <= 0); });
    if (name == "SetEnabledVoid")
        return none([this] { setEnabled(true); });
    if (name == "SetDisabledVoid")
        return none([this] { setEnabled(false); });
    if (name == "SetInterceptMouseClick")
        return integer([this](int v) { setInterceptsMouseClicks(v > 0, v > 0); });
    if (name == "SetInterceptMouseClickAllowClickOnChildren")
        return integer([this](int v) { setInterceptsMouseClicks(v > 0, true); });
    if (name == "SetNotInterceptMouseClickAllowClickOnChildren")
        return integer([this](int v) { setInterceptsMouseClicks(v == 0, true); });
    if (name == "SetUnderlined")
        return integer([this](int v) { mUnderlined = v > 0; repaint(); });
    return mExtension ? mExtension->onSmartComponentSlotRegistered(this, name) : false;
}

}  // namespace Quarvin::JuceQuarvinLib::DeclarativeUI
