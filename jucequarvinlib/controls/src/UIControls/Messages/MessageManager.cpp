/*
 * Shows texts about the hovered control in two places: a line placed in the area's parent
 * component and a bubble on the desktop. MessageManager owns both, sizes them and runs timed
 * notices; it shows nothing until Attach has found a parent. MessageManagerControlled adds an
 * exchange with the engine: while a control is hovered, a timer writes its parameter id to one
 * parameter, and answers arrive on another. SetHoveredParameter starts and ends that exchange, and
 * the state it keeps decides which texts ShowMessage and ShowPopup let through.
 */
#include "UIControls/Messages/MessageManager.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeUI/UIBuilder.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "LookAndFeel/AColour.h"
#include "LookAndFeel/StyleAttributes.h"

#include "CException.h"
#include "CLog.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib
{
using DeclarativeUI::STooltipEntry;
using TooltipText::EShowDescription;

namespace
{
constexpr float kMinFontHeight = 0.1f;
constexpr float kMaxFontHeight = 10000.0f;
// How far a long text on the line may shrink, and the room kept at its ends.
constexpr float kMinFitScale = 0.8f;
constexpr float kFitStep = 0.05f;
constexpr float kLineInsetPx = 2.0f;

// std::clamp would pass a NaN on, so heights that are not finite are caught first and become the
// minimum.
float ClampFontHeight(float height)
{
    return std::isfinite(height) ? std::clamp(height, kMinFontHeight, kMaxFontHeight) : kMinFontHeight;
}

// Converting a NaN or an out-of-range float to int is undefined, hence the test and the clamp. The
// fraction is cut toward zero: 12.9 gives 12 and -3.7 gives -3.
int TruncatedPixels(float value)
{
    return std::isfinite(value) ? static_cast<int>(std::clamp(value, -1.0e8f, 1.0e8f)) : 0;
}

// Runs a callback body; whatever it throws is logged, never passed to JUCE.
template <typename Body>
void MessageGuarded(const char* where, Body&& body)
{
    try
    {
        body();
    }
    catch (const std::exception& e)
    {
        CLog::Log("gui", CLog::kError, "MessageManager:", __LINE__, " [ ", where, " ] ", e.what());
    }
}
}  // namespace

// ---- MessageManager -------------------------------------------------------------

MessageManager::MessageManager(const std::string& name)
    : SmartComponent(name),
      ISmartComponentListener(name),
      mLine(std::make_unique<SmartComponent>(name + "_Notif")),
      mPopup(std::make_unique<TooltipComponent>(name + "_Popup"))
{
    mLine->setVisible(false);
    mPopup->setVisible(false);
    mPopup->mDiagnosticSuffix = DeclarativeUI::UIBuilder::IsModeFilePresent("tooltip");
    mPopupTextColour = juce::Colour(GetTextColour());
    // The area itself lets clicks through to what lies below, while its child components still
    // receive theirs.
    setInterceptsMouseClicks(false, true);
    RegisterSlot<void(const std::string&)>("show-msg-window", DeclarativeUI::e_void_string,
                                           [](const std::string&) {});
    RegisterSlot<void(const std::string&)>("show-msg-notif", DeclarativeUI::e_void_string,
                                           [this](const std::string& text) { ShowMessage(text); });
    RegisterSlot<void(int)>("ShowDescription", DeclarativeUI::e_void_int,
                            [this](int mode) { SetShowDescription(mode); });
}

MessageManager::~MessageManager()
{
    // The timers stop before the components that their callbacks use are freed.
    stopTimer(kRequestTimer);
    stopTimer(kHoldTimer);
    mPopup.reset();
    mLine.reset();
}

void MessageManager::ReadAttributes(xml_tools::Node* node, SShared& shared)
{
    const auto* style = UIBuilderUtils::GetPredefinedStyle(node, shared);
    if (const auto* mode = UIBuilderUtils::GetAttribute("show-description", node, nullptr))
        SetShowDescription(static_cast<int>(UIBuilderUtils::EvaluateAttribute(mode, shared.numericConstants)));
    // An absent attribute leaves the flag at its present value.
    const auto readFlag = [&](const char* name, bool& flag) {
        if (const auto* attribute = UIBuilderUtils::GetAttribute(name, node, nullptr))
            flag = xml_tools::GetBoolAttributeWithMacros(attribute, UIBuilderUtils::NodeName(node),
                                                         shared.numericConstants, shared.stringConstants);
    };
    readFlag("popup-active", mPopupActive);
    readFlag("text-popup-active", mTextPopupActive);
    const SStyleContext context = StyleAttributes::StyleContextOf(shared);
    if (const auto* colour = UIBuilderUtils::GetAttribute("popup-bg-color", node, style))
        mPopupBackgroundColour = AColour::GetColourFromAttribute(colour, context);
    mPopupTextColour = juce::Colour(GetTextColour());
    if (const auto* colour = UIBuilderUtils::GetAttribute("popup-text-color", node, style))
    {
        mPopupTextColour = AColour::GetColourFromAttribute(colour, context);
        // Keeps UpdateAfterChildrenLoading from replacing this explicit colour with the general
        // text colour.
        mPopupTextColourGiven = true;
    }
}

void MessageManager::parentHierarchyChanged()
{
    SmartComponent::parentHierarchyChanged();
    // JUCE also calls this when a more distant ancestor changes; Attach then sees the same parent
    // and returns.
    Attach();
}

void MessageManager::Attach()
{
    auto* parent = dynamic_cast<SmartComponent*>(getParentComponent());
    if (parent == nullptr || parent == mParent)
        return;
    // Keeps the pixel height across a change of parent. A share of 0.02 at width 500 is 10 pixels;
    // under a parent 1000 wide it becomes 0.01, which is still 10 pixels.
    if (mParent != nullptr && parent->getWidth() > 0)
        mRelativeFontHeight = static_cast<float>(mParent->getWidth()) * mRelativeFontHeight /
                              static_cast<float>(parent->getWidth());
    mParent = parent;
    mLine->setVisible(false);
    // The line becomes a sibling of this area, so both use the same coordinates, and hiding the
    // area does not hide the line.
    parent->addChildComponent(mLine.get());
}

void MessageManager::UpdateAfterChildrenLoading()
{
    // Does nothing if parentHierarchyChanged has already attached this parent.
    Attach();
    if (dynamic_cast<SmartComponent*>(getParentComponent()) == nullptr)
        throw CException("The parent component of toplevel " + getName().toStdString() + " should be a smartcomponent",
                         __FILE__, __LINE__);
    const juce::Font font = GetCurrentFont();
    mLine->setInterceptsMouseClicks(false, false);
    mLine->setAlwaysOnTop(false);
    mLine->mBackgroundColour = mBackgroundColour;
    mLine->SetTextColour(mTextColour);
    mLine->mJustification = mJustification;
    mLine->SetFont(font);

    mPopup->setInterceptsMouseClicks(false, false);
    mPopup->mBackgroundColour = mPopupBackgroundColour;
    if (!mPopupTextColourGiven)
        mPopupTextColour = mTextColour;
    mPopup->SetTextColour(mPopupTextColour);
    mPopup->mDefaultTextColour = mPopupTextColour;
    mPopup->mJustification = mJustification;
    mPopup->SetFont(font);
    mPopup->mScaleSource = this;

    // The height is stored as a share of the parent's width, which LineFontHeight multiplies back:
    // 12 pixels at width 600 is 0.02, so a parent 900 wide gets 18.
    if (mParent != nullptr && mParent->getWidth() > 0)
        mRelativeFontHeight = font.getHeight() / static_cast<float>(mParent->getWidth());
}

float MessageManager::LineFontHeight() const
{
    // Without a parent width the area's own height keeps.
    if (mParent == nullptr || mParent->getWidth() <= 0 || mRelativeFontHeight <= 0.0f)
        return ClampFontHeight(GetCurrentFont().getHeight());
    return ClampFontHeight(static_cast<float>(mParent->getWidth()) * mRelativeFontHeight);
}

void MessageManager::SetNotificationText(const std::string& text)
{
    // An unchanged text keeps its bounds and font; the work below is done only for a new one.
    if (text == mLine->GetText())
        return;
    mLine->SetText(text);
    const float h = LineFontHeight();
    juce::Font font = GetCurrentFont();
    if (font.getHeight() != h)
        font.setHeight(h);
    const float ownHeight = GetCurrentFont().getHeight();
    const float k = ownHeight > 0.0f ? h / ownHeight : 1.0f;
    mLine->setBounds(TruncatedPixels(static_cast<float>(getX()) * k), TruncatedPixels(static_cast<float>(getY()) * k),
                     TruncatedPixels(static_cast<float>(getWidth()) * k),
                     TruncatedPixels(static_cast<float>(getHeight()) * k));
    // A text wider than the line takes a second row at the line's size; one
    // that needs more is set smaller, down to four fifths of that size, and
    // past that ends in an ellipsis rather than being cut.
    const float available = static_cast<float>(mLine->getWidth()) - 2.0f * kLineInsetPx;
    const float wide = font.getStringWidthFloat(juce::String::fromUTF8(text.c_str()));
    // Only a text wider than the line gets rows, and only then can the loop below run; a line
    // without usable width is left alone.
    const bool rows = available > 0.0f && wide > available && std::isfinite(wide);
    mLine->SetEllipsize(true);
    mLine->SetMultiline(rows);
    mLine->SetFont(font);
    for (float scale = 1.0f; rows && !LineHoldsWholeText() && scale > kMinFitScale;)
    {
        // The scale falls by 0.05 a round, and std::max stops it at exactly kMinFitScale, which
        // ends the loop even if the text still does not fit.
        scale = std::max(kMinFitScale, scale - kFitStep);
        // Scaled from h rather than from the font's present height, so the steps do not multiply
        // up.
        font.setHeight(ClampFontHeight(h * scale));
        mLine->SetFont(font);
    }
    mLine->repaint();
}

bool MessageManager::LineHoldsWholeText() const
{
    // The drawing drops a row that reaches past the line by any fraction
    // and ends the one before in an ellipsis.
    const auto bounds = mLine->GetOwnTextBounds(false);
    return bounds.getHeight() <= static_cast<float>(mLine->GetTextHeight()) &&
           bounds.getWidth() <= static_cast<float>(mLine->GetTextWidth()) + 0.5f;
}

void MessageManager::ShowMessage(const std::string& text)
{
    // A held notice wins: ordinary messages that arrive meanwhile are dropped, not queued.
    if (mParent == nullptr || IsHolding())
        return;
    SetNotificationText(text);
    mLine->setVisible(true);
    mLine->toFront(false);
}

void MessageManager::ShowMessageFor(const std::string& text, int milliseconds)
{
    // An earlier hold must end first, because ShowMessage returns while IsHolding and the new
    // notice would be lost.
    stopTimer(kHoldTimer);
    // A held notice is not a hover text: the hover's rules would fold it
    // into the hovered control's description or drop it.
    MessageManager::ShowMessage(text);
    // Zero or negative times become 1 ms, so the notice still gets a timer tick that clears it.
    startTimer(kHoldTimer, std::max(1, milliseconds));
}

void MessageManager::ShowNotification(const std::string& text)
{
    // Unlike ShowMessage, this does not test IsHolding; a caller that must respect a held notice
    // tests it first, as UpdateViewFromModel does.
    if (mParent == nullptr)
        return;
    SetNotificationText(text);
    mLine->setVisible(true);
    mLine->toFront(false);
}

void MessageManager::HideLineAndPopup()
{
    mLine->setVisible(false);
    // Emptying the text also makes SetNotificationText lay out the next message afresh, even if
    // its words are the same as before.
    mLine->SetText(std::string());
    HidePopup();
}

void MessageManager::HidePopup()
{
    mPopup->StopDelay();
    mPopup->setVisible(false);
    // ShowPopup takes a bubble on the desktop as already sized, so hiding alone would keep the old
    // font and height at the next show.
    if (mPopup->isOnDesktop())
        mPopup->removeFromDesktop();
}

void MessageManager::HideMessage()
{
    // A held notice stays when the pointer leaves; its own timer clears it.
    if (IsHolding())
        return;
    HideLineAndPopup();
}

void MessageManager::timerCallback(int timerId)
{
    if (timerId != kHoldTimer)
        return;
    // JUCE timers repeat, so stopping at the first tick makes the hold a single delay.
    stopTimer(kHoldTimer);
    // The bubble is left alone, since it may belong to a control hovered during the hold.
    mLine->setVisible(false);
    mLine->SetText(std::string());
}

void MessageManager::ShowPopup(const std::vector<STooltipEntry>& entries)
{
    if (mParent == nullptr || !(mPopupActive || mTextPopupActive) || !mPopupAllowed || entries.empty())
        return;
    // Font and height are set only when the bubble is about to appear; while it is up or its delay
    // runs, later calls change just the text and colour.
    if (!mPopup->IsDelayRunning() && !mPopup->isOnDesktop())
    {
        // The line is drawn through the editor's transform, the bubble on
        // the desktop is not: it is given the line's size on screen.
        const float h = ClampFontHeight(LineFontHeight() * TooltipComponent::ScreenScale(this));
        juce::Font font = GetCurrentFont();
        font.setHeight(h);
        mPopup->setBounds(mPopup->getX(), mPopup->getY(), mPopup->getWidth(), TruncatedPixels(h * 1.5f));
        mPopup->SetFont(font);
        // The size depends on the height just set: lay the text out again.
        mPopup->ForgetShownText();
        mPopup->addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses);
        mPopup->setVisible(true);
    }
    const auto highlighted =
        std::find_if(entries.begin(), entries.end(), [](const STooltipEntry& entry) { return entry.flag; });
    // The first flagged entry is shown, otherwise the first of the list: with flags off, off, on
    // it is the third. The list is not empty here, so front() is valid.
    const STooltipEntry& entry = highlighted != entries.end() ? *highlighted : entries.front();
    mPopup->SetTextColour(entry.colour.getARGB() == DeclarativeUI::kColourNotSet ? mPopup->mDefaultTextColour
                                                                                  : entry.colour);
    std::string text = entry.valueText;
    // With the diagnostic suffix on, a parameter "Gain" at "0.5" adds " [Gain:0.5]" to the text.
    if (mPopup->mDiagnosticSuffix && !entry.value.empty())
        text += " [" + entry.paramName + ":" + entry.value + "]";
    // Repeated calls with the same text skip the layout; ForgetShownText above forces it after a
    // change of height.
    if (text != mPopup->GetShownText())
        mPopup->LayOut(text);
    if (auto* peer = mPopup->getPeer())
        peer->repaint(mPopup->getLocalBounds());
}

void MessageManager::AnchorPopup(DeclarativeUI::SmartComponent* widget)
{
    if (widget == nullptr)
        return;
    // Only the offsets need scaling, as getScreenBounds already gives screen coordinates: an
    // offset of 10 at scale 1.5 moves the bubble by 15.
    const float scale = mPopup->GetGlobalScale();
    mPopup->Anchor(widget->getScreenBounds(), widget->GetPopupPosition(),
                   static_cast<float>(widget->GetTooltipOffsetXLeft()) * scale,
                   static_cast<float>(widget->GetTooltipOffsetX()) * scale,
                   static_cast<float>(widget->GetTooltipOffsetY()) * scale);
}

// ---- MessageManagerControlled -------------------------------------------------------

MessageManagerControlled::MessageManagerControlled(const std::string& name,
                                                   DeclarativeUI::IParameterControllerGenerator* generator,
                                                   const std::vector<uint32_t>& paramIds)
    : MessageManager(name), IViewControlled(generator, paramIds, this)
{
}

MessageManagerControlled::~MessageManagerControlled()
{
    // The base destructor stops this timer too, but runs only after this class's own members are
    // gone.
    stopTimer(kRequestTimer);
}

MessageManager* MessageManagerControlled::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    std::vector<uint32_t> ids;
    std::vector<std::string> names;
    // The order of the collected ids matters: index 0 carries the requests to the engine and index
    // 1 its answers.
    UIBuilderUtils::ForEachChildNode(node, shared, [&](xml_tools::Node* child) {
        AddMultipleParameterNodes(child, name, shared, ids, names);
    });
    std::unique_ptr<MessageManager> area;
    // Without parameters there is no engine to ask, so the plain area is enough.
    if (ids.empty())
        area = std::make_unique<MessageManager>(name);
    else
        area = std::make_unique<MessageManagerControlled>(name, shared.generator, ids);
    SmartComponent::GetSmartComponentAttribute(node, area.get(), shared);
    area->ReadAttributes(node, shared);
    // Until here the unique_ptr frees the area if reading an attribute throws; from here the
    // caller owns it.
    return area.release();
}

float MessageManagerControlled::RequestFor(uint32_t paramId)
{
    // Requests and the check of their answers both use this conversion, so the same id compares
    // equal even where a float has to round it.
    return static_cast<float>(paramId);
}

uint32_t MessageManagerControlled::MainParamId(DeclarativeUI::IViewControlled& widget)
{
    const uint32_t shown = widget.GetDisplayedParamId();
    if (shown != kNoParam)
        return shown;
    return widget.GetParameterController(kNoParam)->GetParamId();
}

void MessageManagerControlled::RefreshRawValue()
{
    if (mHovered != nullptr && mHoveredParamId != kNoParam)
        mRawValueText = mHovered->GetValueString(mHoveredParamId);
}

void MessageManagerControlled::SetHoveredParameter(DeclarativeUI::IViewControlled* widget)
{
    if (widget != nullptr)
    {
        const uint32_t id = MainParamId(*widget);
        // A repeated call for the same hover must not restart the exchange. The same widget
        // showing another parameter counts as a new hover.
        if (id == mHoveredParamId && widget == mHovered)
            return;
        mHovered = widget;
        mHoveredParamId = id;
        mValueLineAtHover.clear();
        mValueMoved = false;
        // Counting starts again, so that UpdateViewFromModel can refuse answers without an id
        // early in the new hover.
        mRequestsSent = 0;
        // The placeholder marks that no answer has come yet; ShowMessage tests for it and lets the
        // widget's own line through.
        mDescription = TooltipText::kWaitingForEngine;
        mBubbleText.clear();
        mNameText = widget->GetTooltipName(id);
        mParamNameText = widget->GetParamName(id);
        mRawValueText = widget->GetValueString(id);
        // The first request goes out one period from now, not at once.
        startTimer(kRequestTimer, kRequestPeriodMs);
        return;
    }
    // The hover state is cleared before ShowMessage is called below, so that the empty text is not
    // judged as a line of the old control.
    mHovered = nullptr;
    mHoveredParamId = kNoParam;
    mValueLineAtHover.clear();
    mValueMoved = false;
    mDescription.clear();
    mBubbleText.clear();
    mRawValueText.clear();
    mParamNameText.clear();
    if (!IsPopupActive() && !IsTextPopupActive())
        ShowMessage(std::string());
    // The bubble is the hover's alone; a held notice keeps only the line.
    if (IsHolding())
        HidePopup();
    else if (GetNotificationLine().isVisible() || GetPopup().isVisible())
        HideLineAndPopup();
    stopTimer(kRequestTimer);
}

void MessageManagerControlled::timerCallback(int timerId)
{
    if (timerId != kRequestTimer)
    {
        MessageManager::timerCallback(timerId);
        return;
    }
    MessageGuarded("timerCallback", [&] {
        // Read again on each tick, so that the next bubble entry carries the present value and not
        // the one from the pointer's arrival.
        RefreshRawValue();
        const uint32_t request = GetParamIdFromIdx(0);
        if (request != kNoParam && mHoveredParamId != kNoParam)
        {
            SetValue(request, false, RequestFor(mHoveredParamId));
            // The count stops at the threshold: UpdateViewFromModel only asks whether it was
            // reached, and a long hover cannot overflow it.
            mRequestsSent = std::min(mRequestsSent + 1, kRequestsBeforeAnswers);
        }
    });
}

void MessageManagerControlled::UpdateViewFromModel(uint32_t paramId)
{
    MessageGuarded("UpdateViewFromModel", [&] {
        const uint32_t answer = GetParamIdFromIdx(1);
        if (answer == kNoParam || paramId != answer)
            return;
        TooltipText::SEngineAnswer reply = TooltipText::ReadEngineAnswer(GetParameterController(answer)->GetValueData());
        // The answer to the control hovered before, still on its way, must
        // not stand for this one (the engine has nothing to say of most
        // controls, so nothing would replace it).
        if (reply.request)
        {
            // With id 42 hovered, an answer for 42 passes and one for 17 is dropped. An answer
            // that names no id is accepted during a hover only once kRequestsBeforeAnswers
            // requests have been sent.
            if (mHoveredParamId == kNoParam || *reply.request != RequestFor(mHoveredParamId))
                return;
        }
        else if (mHoveredParamId != kNoParam && mRequestsSent < kRequestsBeforeAnswers)
            return;
        // Between answers the engine reports an empty value: not a description.
        if (reply.text.empty())
            return;
        mDescription = std::move(reply.text);
        mBubbleText.clear();
        if (TooltipText::EndsWithAt(mDescription))
        {
            // Only the bubble's copy loses the final mark; mDescription keeps it and is what
            // ShowMessage hands to CompleteDescription.
            mBubbleText = mDescription.substr(0, mDescription.size() - 1);
            // The answer wants the widget's own line after it: completed now.
            if (mHoveredParamId != kNoParam && !mWidgetLine.empty())
                ShowMessage(mWidgetLine);
            return;
        }
        const bool namesOnLine = GetShowDescription() == EShowDescription::kNamesWithValues;
        // With a bubble active the description goes there and the line can show the name alone;
        // otherwise the line may take both, as in "Gain: Output level".
        if (IsPopupActive() || IsTextPopupActive())
        {
            STooltipEntry entry;
            entry.paramId = mHoveredParamId;
            entry.name = mNameText;
            entry.valueText = mDescription;
            // ShowPopup replaces this value with the bubble's default text colour.
            entry.colour = juce::Colour(DeclarativeUI::kColourNotSet);
            entry.value = mRawValueText;
            entry.paramName = mParamNameText;
            // Calls the base directly: this class's ShowPopup would drop the entry, because a
            // control is hovered and mDescription is now set.
            MessageManager::ShowPopup({entry});
            if (namesOnLine && !IsHolding())
                ShowNotification(mNameText);
        }
        else if (namesOnLine && !IsHolding())
            ShowNotification(mNameText + ": " + mDescription);
    });
}

// Lets a control's hint stay on the line until its value moves. With the hint "Volume", a first
// "-6 dB" is remembered and refused, and so are its repeats; "-5 dB" then sets mValueMoved and is
// taken. From there on values pass and the hint is refused. Empty texts pass, so the line can
// still be cleared.
bool MessageManagerControlled::TakesLine(const std::string& text)
{
    if (mHoveredParamId == kNoParam || text.empty())
        return true;
    const auto* widget = dynamic_cast<const SmartComponent*>(mHovered);
    const std::string hint = widget != nullptr ? widget->GetTooltipText() : std::string();
    if (hint.empty())
        return true;
    if (text == hint)
        return !mValueMoved;
    if (mValueMoved)
        return true;
    if (mValueLineAtHover.empty())
    {
        mValueLineAtHover = text;
        return false;
    }
    if (text == mValueLineAtHover)
        return false;
    mValueMoved = true;
    return true;
}

void MessageManagerControlled::ShowMessage(const std::string& text)
{
    const auto mode = GetShowDescription();
    if (mode == EShowDescription::kNamesWithValues && !TakesLine(text))
        return;
    // Kept so that UpdateViewFromModel can send the line again when an answer asks for it.
    mWidgetLine = mHoveredParamId != kNoParam ? text : std::string();
    if (mode == EShowDescription::kWithDescriptions)
    {
        if (!mDescription.empty() && mDescription != TooltipText::kWaitingForEngine)
        {
            // Name, description and value share the line, as in "Gain: Output level [-6 dB]"; an
            // empty text leaves out the brackets.
            ShowNotification(mNameText + ": " + mDescription + (text.empty() ? "" : " [" + text + "]"));
            return;
        }
    }
    else if (mode == EShowDescription::kNamesWithValues && TooltipText::CompleteDescription(mDescription, text))
    {
        // During a hold the text is not shown, but it still counts as handled and does not go on
        // to the base method.
        if (GetAttachedParent() != nullptr && !IsHolding())
        {
            SetNotificationText(mDescription);
            GetNotificationLine().setVisible(true);
        }
        return;
    }
    // Until the engine's first answer the widget's own line stands, and
    // follows its value: an answer lost or never given would otherwise keep
    // the value of the moment the pointer arrived. The placeholder itself is
    // never shown.
    const bool waiting = mDescription == TooltipText::kWaitingForEngine;
    // Once a real answer stands, the hovered widget's own line no longer replaces it, except in
    // kDescriptions mode.
    if (mHoveredParamId != kNoParam && !mDescription.empty() && !waiting && mode != EShowDescription::kDescriptions)
        return;
    MessageManager::ShowMessage(text);
}

void MessageManagerControlled::ShowPopup(const std::vector<STooltipEntry>& entries)
{
    // Words taken from a marked answer come before whatever entries the widget passes.
    if (!mBubbleText.empty())
    {
        STooltipEntry first;
        first.paramId = mHoveredParamId;
        first.name = mNameText;
        first.valueText = mBubbleText;
        first.colour = juce::Colour(DeclarativeUI::kColourNotSet);
        // The words alone: a fader marks its value entry as the one to
        // show, which would take the bubble over.
        MessageManager::ShowPopup({first});
        return;
    }
    // During a hover with a description or its placeholder set, the widget's entries are dropped;
    // UpdateViewFromModel fills the bubble instead.
    if (mHoveredParamId == kNoParam || mDescription.empty())
        MessageManager::ShowPopup(entries);
}

}  // namespace Quarvin::JuceQuarvinLib
