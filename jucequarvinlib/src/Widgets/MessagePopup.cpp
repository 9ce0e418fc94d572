/*
 * Shows a message box that resizes itself to its text and runs a callback for the button clicked.
 * The children are looked up once by a name prefix; after that a caller resets the popup, fills in
 * title, message, buttons and checkbox, and opens it. The rest height, meaning all of the popup
 * but the message, is the base for every fit, and a flag keeps the relative layout out while
 * geometry changes. A reset counter tells the click handler whether a callback has set the popup
 * up anew.
 */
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
// The information glyph of the title's icon.
constexpr const char* kInfoIcon = "\xEE\xA4\x8E";  // U+E90E
}  // namespace

MessagePopup::MessagePopup(const std::string& name) : ATopLevelComponent(name, kDarkenParent)
{
    // The last occurrence counts and what precedes it becomes the prefix: "Preset MessagePopup"
    // gives "Preset ", the bare word gives an empty prefix.
    const auto at = name.rfind(kPopupWord);
    if (at == std::string::npos)
        throw CException(std::string("Popup title must have the format \"<some optional string> ") + kPopupWord + "\"",
                         __FILE__, __LINE__);
    mNamePrefix = name.substr(0, at);
    // Sized by the interface's global scale, as "using-scale" asks.
    SetScaleMode(kScaleGlobal);
}

MessagePopup::~MessagePopup()
{
    // The buttons hold this popup as a listener, so it signs off before it goes away.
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
    // With the prefix "Preset " the title is sought as "Preset MessagePopup Title", so each popup
    // finds children of its own name.
    const auto child = [this](const char* suffix) { return FindChild(mNamePrefix + suffix, true); };
    mTitle = dynamic_cast<Button*>(child("MessagePopup Title"));
    mMessage = child("MessagePopup Message");
    // Only the title, which has to be a Button, and the message are mandatory. The separator,
    // checkbox and buttons may stay null, and the methods below test for that.
    if (mTitle == nullptr || mMessage == nullptr)
        throw CException("Missing mandatory button in MessagePopup", __FILE__, __LINE__);
    mSeparator = child("MessagePopup Separator");
    mCheckboxBox = dynamic_cast<Button*>(child("MessagePopup Checkbox"));
    mCheckboxText = child("MessagePopup Checkbox Text");
    for (std::size_t i = 0; i < mButtons.size(); ++i)
    {
        // Names count from 1 and indices from 0: "MessagePopup Buttons 1" is entry 0.
        mButtons[i].button = dynamic_cast<Button*>(child(("MessagePopup Buttons " + std::to_string(i + 1)).c_str()));
        if (mButtons[i].button != nullptr)
        {
            mButtons[i].button->AddListener(this);
            // A button centred at 100 in a popup 400 wide is recorded as 0.25. With no width the
            // entry stays 0, which PlaceButtons reads as "no place known".
            if (getWidth() > 0)
                mButtonCentres[i] = static_cast<float>(mButtons[i].button->getBounds().getCentreX()) /
                                    static_cast<float>(getWidth());
        }
    }
    // Has to come before Reset, which sets an empty message and so fits the popup by this height.
    // A popup 200 high with a message of 80 has a rest of 120.
    mRestHeight = getHeight() - mMessage->getHeight();
    Reset();
}

void MessagePopup::UpdateLayout()
{
    // While the popup moves its own children, a layout pass would put them back by old fractions
    // and measure the rest height from a half-changed state.
    if (mLayoutInProgress)
        return;
    ATopLevelComponent::UpdateLayout();
    mRestHeight = getHeight() - (mMessage != nullptr ? mMessage->getHeight() : 0);
}

void MessagePopup::OpenComponent(const std::string& text)
{
    // Done on opening rather than in SetButton, because only now is it settled how many buttons
    // are visible.
    PlaceButtons();
    ATopLevelComponent::OpenComponent(text);
    // A question darkens the window it is asked from too: open windows stay
    // on top of the page, so its veil goes on top as well, right under it.
    if ((mFlags & kDarkenParent) != 0 && mPanel->isVisible())
    {
        mPanel->setAlwaysOnTop(true);
        mPanel->toBehind(this);
    }
}

// Places from the recorded centres, which a lone button's move to the middle does not alter, so
// the same button returns to its own place when others are shown again.
void MessagePopup::PlaceButtons()
{
    int shown = 0;
    for (const auto& entry : mButtons)
        if (entry.button != nullptr && entry.button->isVisible())
            ++shown;
    mLayoutInProgress = true;
    for (std::size_t i = 0; i < mButtons.size(); ++i)
        if (Button* button = mButtons[i].button)
        {
            const float centre = shown == 1 && button->isVisible() ? 0.5f : mButtonCentres[i];
            // Written as a negation so that NaN is skipped along with 0 and negative values.
            if (!(centre > 0.0f))
                continue;
            // For a popup 400 wide and a lone button 100 wide this is 200 - 50 = 150.
            const int x = juce::roundToInt(centre * static_cast<float>(getWidth())) - button->getWidth() / 2;
            if (x != button->getX())
            {
                button->setTopLeftPosition(x, button->getY());
                // Records the new place as the button's fraction, so the next relative layout
                // keeps it there.
                SetRelativeChildBounds(button, button->getBounds());
            }
        }
    mLayoutInProgress = false;
}

void MessagePopup::Reset()
{
    // onSmartComponentClicked compares this count before and after the callbacks to learn whether
    // one of them reset the popup.
    ++mResetCount;
    if (mTitle != nullptr)
    {
        mTitle->SetText("Info");
        mTitle->SetIconText(kInfoIcon);
    }
    if (mMessage != nullptr)
        SetMessage({});
    // All three buttons are opened with fresh text, empty callbacks and close-on-click; the loop
    // at the end then closes all but the first existing one. A later SetButton opens a closed
    // button again.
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
    // A rest of 120 and a text height of 40 give 18 + 40 = 58; fractions are dropped. NaN,
    // infinite, non-positive and huge values become 0, since converting a float outside the range
    // of int is undefined.
    const float height = 0.15f * static_cast<float>(restHeight) + textHeight;
    return std::isfinite(height) && height > 0.0f && height < 1.0e6f ? static_cast<int>(height) : 0;
}

void MessagePopup::SetMessage(const std::string& text)
{
    if (mMessage == nullptr)
        return;
    // Long messages wrap at the message's width instead of shrinking.
    mMessage->SetMultiline(true);
    mMessage->SetFitted(false);
    mMessage->SetText(text);
    FitToMessage(text);
}

// Expects a message component, which SetMessage has checked. The text is measured at the message's
// width, then the message, the popup and the buttons follow in that order.
void MessagePopup::FitToMessage(const std::string& text)
{
    // The children keep their fitted geometry: the relative layout must not
    // place them by their old fractions while the popup changes size.
    mLayoutInProgress = true;
    const juce::Font font = mMessage->GetCurrentFont();
    juce::GlyphArrangement glyphs;
    glyphs.addJustifiedText(font, juce::String::fromUTF8(text.c_str()), 0.0f, 0.0f,
                            static_cast<float>(std::max(1, mMessage->getWidth())),
                            juce::Justification(mMessage->mJustification));
    // The -1 takes in all glyphs, and true counts white space as well.
    const int messageHeight = MessageHeight(mRestHeight, glyphs.getBoundingBox(0, -1, true).getHeight());
    mMessage->SetHeight(messageHeight);
    // The font stays the one measured, not one scaled to the new height.
    mMessage->SetFont(font);
    // Distances to the bottom edge are taken before the popup is resized. A button at y 160 in a
    // height of 200 is 40 from the bottom; if the popup shrinks to 178, it moves to y 138.
    std::array<int, 3> distances{};
    for (std::size_t i = 0; i < mButtons.size(); ++i)
        if (mButtons[i].button != nullptr)
            distances[i] = getHeight() - mButtons[i].button->getY();
    // The rest height stays the same across fits, so repeated messages do not make the popup creep
    // larger or smaller.
    setSize(getWidth(), messageHeight + mRestHeight);
    if (dynamic_cast<SmartComponent*>(getParentComponent()) != nullptr)
        UpdateScaledPosition();
    ResizeDrawables();
    for (SmartComponent* child : {static_cast<SmartComponent*>(mTitle), mSeparator, mMessage})
        if (child != nullptr)
            SetRelativeChildBounds(child, child->getBounds());
    for (std::size_t i = 0; i < mButtons.size(); ++i)
        if (Button* button = mButtons[i].button)
        {
            button->setTopLeftPosition(button->getX(), getHeight() - distances[i]);
            SetRelativeChildBounds(button, button->getBounds());
        }
    mLayoutInProgress = false;
    repaint();
}

void MessagePopup::SetButton(unsigned index, const std::string& text, Callback callback, bool visible, bool closeOnClick)
{
    if (index > 2)
        throw std::out_of_range("MessagePopup::SetButton index " + std::to_string(index));
    // For a button the popup does not have, the text and callback are dropped silently; only an
    // index out of range throws.
    PopupButton& entry = mButtons[index];
    if (entry.button == nullptr)
        return;
    entry.button->SetText(text);
    // Opening comes first because Reset may have closed the button; setVisible follows so that the
    // visible argument has the last word.
    entry.button->OpenComponent({});
    entry.button->setVisible(visible);
    // The popup's buttons act on a click; a toggling one would stay lit.
    entry.button->SetToggleMode(false);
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
        CLog::Log("gui", CLog::kWarning, "Trying to use a checkbox in a popup that does not have it.");
        return;
    }
    mCheckboxUsed = true;
    mCheckboxText->SetText(text);
    mCheckboxCallback = std::move(callback);
    // Entries 0 to 2 mean the buttons and 3 a click elsewhere: {0, 3} runs the checkbox callback
    // for the first button and for a click beside the buttons, if the box is ticked.
    mCheckboxButtons = buttonIndices;
    mCheckboxBox->setVisible(true);
    mCheckboxText->setVisible(true);
    mCheckboxBox->SetToggleState(ticked);
}

// The bool a callback returns is not used; whether the popup closes depends on closeOnClick and
// the reset count.
void MessagePopup::RunCallback(const Callback& callback, const char* what) const
{
    if (!callback)
        return;
    try
    {
        callback();
    }
    catch (const std::exception& error)
    {
        CLog::Log("gui", CLog::kError, "MessagePopup ", getName().toStdString(), " ", what, ": ", error.what());
    }
    catch (...)
    {
        CLog::Log("gui", CLog::kError, "MessagePopup ", getName().toStdString(), " ", what, ": unknown exception");
    }
}

void MessagePopup::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    // A click beside the buttons (the panel, the parent) closes unless asked
    // not to; index 3 stands for it in the checkbox's button list.
    bool close = !mKeepOpenOnOtherClicks;
    int index = 3;
    const uint32_t resets = mResetCount;
    for (std::size_t i = 0; i < mButtons.size(); ++i)
    {
        // A copy: the callback may reset the popup and replace the entries.
        const PopupButton entry = mButtons[i];
        if (entry.button == nullptr || component != entry.button)
            continue;
        RunCallback(entry.callback, "button");
        close = entry.closeOnClick;
        index = static_cast<int>(i);
        break;
    }
    // Checked after the button's callback has run. If that callback reset the popup, mCheckboxUsed
    // is false and the checkbox callback is skipped unless SetCheckbox was called again.
    if (mCheckboxUsed && mCheckboxBox != nullptr && mCheckboxBox->GetToggleState() &&
        std::find(mCheckboxButtons.begin(), mCheckboxButtons.end(), index) != mCheckboxButtons.end())
    {
        // Copied because the callback may call Reset, which clears the member while it is running.
        const Callback checkbox = mCheckboxCallback;
        RunCallback(checkbox, "checkbox");
    }
    // A callback that resets the popup to ask a follow-up question keeps it open, even if its
    // button closes on click.
    if (close && resets == mResetCount)
        CloseComponent({});
}

}  // namespace Quarvin::JuceQuarvinLib
