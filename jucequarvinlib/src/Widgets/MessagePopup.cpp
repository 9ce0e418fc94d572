#include "Widgets/MessagePopup.h"

#include "Widgets/Button.h"

#include "CException.h"
#include "CLog.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;

namespace
{
constexpr const char* kPopupWord = "MessagePopup";

bool RunPopupCallback(const MessagePopup::Callback& callback)
{
    // An empty callback does nothing and counts as success.
    return callback ? callback() : true;
}
}  // namespace

MessagePopup::MessagePopup(const std::string& name) : ATopLevelComponent(name, kDarkenParent)
{
    const auto at = name.rfind(kPopupWord);
    if (at == std::string::npos)
        throw CException("The message popup name " + name + " must contain " + kPopupWord, __FILE__, __LINE__);
    mNamePrefix = name.substr(0, at);
}

MessagePopup::~MessagePopup()
{
    for (auto& entry : mButtons)
        if (entry.button != nullptr)
            entry.button->RemoveListener(this);
}

SmartComponent* MessagePopup::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    auto popup = std::make_unique<MessagePopup>(name);
    popup->ReadTopLevelAttributes(node, shared);
    return popup.release();
}

void MessagePopup::UpdateAfterChildrenLoading()
{
    ATopLevelComponent::UpdateAfterChildrenLoading();
    const auto child = [this](const char* suffix) { return FindChild(mNamePrefix + suffix, true); };
    mTitle = dynamic_cast<Button*>(child("MessagePopup Title"));
    mMessage = child("MessagePopup Message");
    if (mTitle == nullptr)
        throw CException("Mandatory component " + mNamePrefix + "MessagePopup Title not found", __FILE__, __LINE__);
    if (mMessage == nullptr)
        throw CException("Mandatory component " + mNamePrefix + "MessagePopup Message not found", __FILE__, __LINE__);
    mSeparator = child("MessagePopup Separator");
    mCheckboxBox = dynamic_cast<Button*>(child("MessagePopup Checkbox"));
    mCheckboxText = child("MessagePopup Checkbox Text");
    for (std::size_t i = 0; i < mButtons.size(); ++i)
    {
        mButtons[i].button = dynamic_cast<Button*>(child(("MessagePopup Buttons " + std::to_string(i + 1)).c_str()));
        if (mButtons[i].button != nullptr)
            mButtons[i].button->AddListener(this);
    }
    mRestHeight = getHeight() - mMessage->getHeight();
    Reset();
}

void MessagePopup::Reset()
{
    if (mTitle != nullptr)
        mTitle->SetText("Info");
    if (mMessage != nullptr)
        SetMessage({});
    SetButton(0, "Ok", {}, true, true);
    SetButton(1, {}, {}, true, true);
    SetButton(2, {}, {}, true, true);
    mCheckboxUsed = false;
    if (mCheckboxBox != nullptr)
        mCheckboxBox->setVisible(false);
    if (mCheckboxText != nullptr)
    {
        mCheckboxText->setVisible(false);
        mCheckboxText->SetText(std::string());
    }
    mCheckboxCallback = {};
    mCheckboxButtons.clear();
    mKeepOpenOnOtherClicks = false;
    bool first = true;
    for (auto& entry : mButtons)
        if (entry.button != nullptr)
        {
            if (!first)
                entry.button->CloseComponent({});
            first = false;
        }
}

void MessagePopup::SetTitle(const std::string& text)
{
    if (mTitle != nullptr)
        mTitle->SetText(text);
}

int MessagePopup::MessageHeight(int restHeight, float textHeight)
{
    const float height = 0.15f * static_cast<float>(restHeight) + textHeight;
    return std::isfinite(height) && height > 0.0f && height < 1.0e6f ? static_cast<int>(height) : 0;
}

void MessagePopup::SetMessage(const std::string& text)
{
    if (mMessage == nullptr)
        return;
    mMessage->SetText(text);
    FitToMessage(text);
}

void MessagePopup::FitToMessage(const std::string& text)
{
    const juce::Font font(14.0f);
    juce::GlyphArrangement glyphs;
    glyphs.addJustifiedText(font, juce::String::fromUTF8(text.c_str()), 0.0f, 0.0f,
                            static_cast<float>(std::max(1, mMessage->getWidth())), juce::Justification::centred);
    const int messageHeight = MessageHeight(mRestHeight, glyphs.getBoundingBox(0, -1, true).getHeight());
    std::array<int, 3> distances{};
    for (std::size_t i = 0; i < mButtons.size(); ++i)
        if (mButtons[i].button != nullptr)
            distances[i] = getHeight() - mButtons[i].button->getY();
    // The popup first: its relative layout places the children, which are
    // then given their fitted geometry.
    setSize(getWidth(), messageHeight + mRestHeight);
    mMessage->setSize(mMessage->getWidth(), messageHeight);
    for (std::size_t i = 0; i < mButtons.size(); ++i)
        if (Button* button = mButtons[i].button)
            button->setTopLeftPosition(button->getX(), getHeight() - distances[i]);
    repaint();
}

void MessagePopup::SetButton(unsigned index, const std::string& text, Callback callback, bool visible, bool closeOnClick)
{
    if (index > 2)
        throw std::out_of_range("MessagePopup::SetButton index " + std::to_string(index));
    PopupButton& entry = mButtons[index];
    if (entry.button == nullptr)
        return;
    entry.button->SetText(text);
    entry.button->OpenComponent({});
    entry.button->setVisible(visible);
    entry.callback = std::move(callback);
    entry.closeOnClick = closeOnClick;
}

Button* MessagePopup::GetButton(unsigned index) const
{
    if (index > 2)
        throw std::out_of_range("MessagePopup::GetButton index " + std::to_string(index));
    return mButtons[index].button;
}

void MessagePopup::SetCheckbox(const std::string& text, Callback callback, const std::vector<int>& buttonIndices,
                               bool ticked)
{
    if (mCheckboxBox == nullptr || mCheckboxText == nullptr)
    {
        CLog::Log("gui", CLog::kError, "MessagePopup ", getName().toStdString(), ": no checkbox to set");
        return;
    }
    mCheckboxUsed = true;
    mCheckboxText->SetText(text);
    mCheckboxCallback = std::move(callback);
    mCheckboxButtons = buttonIndices;
    mCheckboxBox->setVisible(true);
    mCheckboxText->setVisible(true);
    mCheckboxBox->SetToggleState(ticked);
}

void MessagePopup::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event)
{
    for (std::size_t i = 0; i < mButtons.size(); ++i)
    {
        if (component != mButtons[i].button || component == nullptr)
            continue;
        // Copies: a callback may reset the popup and replace the entries.
        const Callback callback = mButtons[i].callback;
        const bool close = mButtons[i].closeOnClick;
        const bool checkbox = mCheckboxUsed && mCheckboxBox != nullptr && mCheckboxBox->GetToggleState() &&
                              std::find(mCheckboxButtons.begin(), mCheckboxButtons.end(), static_cast<int>(i)) !=
                                  mCheckboxButtons.end();
        const Callback checkboxCallback = mCheckboxCallback;
        if (close)
            CloseComponent({});
        RunPopupCallback(callback);
        if (checkbox)
            RunPopupCallback(checkboxCallback);
        return;
    }
    if (component == &GetPanel() && !mKeepOpenOnOtherClicks)
        ATopLevelComponent::onSmartComponentClicked(component, event);
}

}  // namespace Quarvin::JuceQuarvinLib
