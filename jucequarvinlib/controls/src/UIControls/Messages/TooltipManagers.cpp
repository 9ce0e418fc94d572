/*
 * Ties mouse events on registered widgets to one target component, which is either a message area
 * or a tooltip bubble. The listener callbacks record the widget under the pointer in mHovered and
 * show its text at once, and a 50 ms timer then shows it again so that it stays current.
 * HideTooltip stops that timer and clears mHovered. The text manager shows a widget's own tooltip
 * string. The parameter manager builds its line from the widget's parameter part, and takes a
 * separate path when the target is a controlled area, where hovering also sets the hovered
 * parameter.
 */
#include "UIControls/Messages/TooltipManagers.h"

#include "UIControls/Messages/MessageManager.h"
#include "UIControls/Messages/Tooltip.h"
#include "UIControls/Messages/TooltipText.h"
#include "Widgets/Combobox.h"

#include "CLog.h"

namespace Quarvin::JuceQuarvinLib
{
using DeclarativeUI::IViewControlled;
using DeclarativeUI::SmartComponent;
using DeclarativeUI::STooltipEntry;

namespace
{
// Mouse and timer callbacks come from JUCE: nothing they throw may reach it.
template <typename Body>
void TooltipGuarded(const char* where, Body&& body)
{
    // The body runs synchronously, so the lambdas passed in may capture by reference.
    try
    {
        body();
    }
    catch (const std::exception& e)
    {
        // __LINE__ is the same for every caller here, so the where text is what tells the
        // callbacks apart in the log.
        CLog::Log("gui", CLog::kError, "Tooltip:", __LINE__, " [ ", where, " ] ", e.what());
    }
}
}  // namespace

// ---- TooltipManager ----------------------------------------------------------------

template <typename T>
TooltipManager<T>::TooltipManager(juce::Component* target) : ISmartComponentListener("Tooltip_Listener"), mTarget(target)
{
}

// The target is still used here, so it has to outlive the manager. The timer stops first because
// the derived part is already gone and a tick would need its ShowTooltip. Widgets that died
// earlier have left the map through onSmartComponentBeingDeleted, so each pointer left in it can
// still be told to drop this listener.
template <typename T>
TooltipManager<T>::~TooltipManager()
{
    stopTimer();
    TooltipGuarded("~TooltipManager", [&] { HideTooltip(kHideDelayMs); });
    for (auto& entry : mWidgets)
        entry.first->RemoveListener(this);
    mWidgets.clear();
}

// The map holds bare pointers and owns neither widget nor part. Returning early for a known widget
// also keeps the listener from being added twice, which matches the single RemoveListener in the
// destructor.
template <typename T>
void TooltipManager<T>::AddComponent(SmartComponent* widget, T* part)
{
    if (widget == nullptr || mWidgets.count(widget) > 0)
        return;
    mWidgets.emplace(widget, part);
    widget->AddListener(this);
}

// Tests the key alone, so a widget stored with a null part still counts as registered, while Find
// gives null both for that and for an unknown widget. The const_cast only fits the map's key type;
// the widget is not changed.
template <typename T>
bool TooltipManager<T>::IsRegistered(const SmartComponent* widget) const
{
    return mWidgets.count(const_cast<SmartComponent*>(widget)) > 0;
}

template <typename T>
T* TooltipManager<T>::Find(const SmartComponent* widget) const
{
    const auto it = mWidgets.find(const_cast<SmartComponent*>(widget));
    return it == mWidgets.end() ? nullptr : it->second;
}

// Null when the target is absent or of another type. Callers try this cast first and Bubble second
// to choose how to show or hide.
template <typename T>
MessageManager* TooltipManager<T>::Area() const
{
    return dynamic_cast<MessageManager*>(mTarget);
}

template <typename T>
Tooltip* TooltipManager<T>::Bubble() const
{
    return dynamic_cast<Tooltip*>(mTarget);
}

// Serves both as the periodic refresh and as the first show, since Enter calls it directly.
// ShowTooltip is virtual, so the derived manager decides what appears.
template <typename T>
void TooltipManager<T>::timerCallback()
{
    TooltipGuarded("timerCallback", [&] {
        if (mHovered != nullptr)
        {
            if (T* part = Find(mHovered))
                ShowTooltip(part);
            else
                CLog::Log("gui", CLog::kError, "Tooltip:", __LINE__, " [ timerCallback ] Component ",
                          mHovered->getName().toStdString(), " not found in map, should never happen");
        }
    });
    // Stands outside the guarded body, so the refresh goes on even when one show has thrown.
    startTimer(kRefreshMs);
}

// Stops the refresh first, or the next tick would show the text again. With nothing hovered there
// is nothing more to do, so repeated calls are harmless.
template <typename T>
void TooltipManager<T>::HideTooltip(int delayMs)
{
    stopTimer();
    if (mHovered == nullptr)
        return;
    if (auto* area = Area())
    {
        // A holding area keeps its message; only the hover is forgotten, so this manager stops
        // refreshing it.
        if (area->IsHolding())
        {
            mHovered = nullptr;
            return;
        }
        area->HideMessage();
    }
    else if (auto* bubble = Bubble())
    {
        // The bubble is not hidden here but given a time to hide at: with the counter at 10000 and
        // a delay of 50 that is 10050. Its own timer does the checking, and is started only when
        // idle.
        bubble->SetHideTime(delayMs > 0 ? juce::Time::getMillisecondCounter() + static_cast<uint32_t>(delayMs) : 0);
        if (!bubble->isTimerRunning())
            bubble->startTimer(Tooltip::kCheckPeriodMs);
    }
    mHovered = nullptr;
}

// The hovered widget must be set before the callback, which reads it. Calling the callback
// directly shows the tooltip without waiting out the first 50 ms and starts the refresh as well.
template <typename T>
void TooltipManager<T>::Enter(SmartComponent* widget)
{
    mHovered = widget;
    timerCallback();
}

template <typename T>
void TooltipManager<T>::onSmartComponentMouseEnter(SmartComponent* widget, const juce::MouseEvent&)
{
    Enter(widget);
}

template <typename T>
void TooltipManager<T>::onSmartComponentMouseExit(SmartComponent*, const juce::MouseEvent&)
{
    TooltipGuarded("onSmartComponentMouseExit", [&] { HideTooltip(kHideDelayMs); });
}

// A running timer already refreshes the hovered widget. Otherwise the drag takes up the hover
// again, and the first show follows one period later.
template <typename T>
void TooltipManager<T>::onSmartComponentMouseDrag(SmartComponent* widget, const juce::MouseEvent&)
{
    if (isTimerRunning())
        return;
    mHovered = widget;
    startTimer(kRefreshMs);
}

// Any widget but a Combobox treats a click like a mouse enter. The call is virtual, so a derived
// manager's popup steps run too.
template <typename T>
void TooltipManager<T>::onSmartComponentClicked(SmartComponent* widget, const juce::MouseEvent& event)
{
    if (dynamic_cast<Combobox*>(widget) == nullptr)
    {
        onSmartComponentMouseEnter(widget, event);
        return;
    }
    // The drop-down opens over the tooltip: it goes at once.
    TooltipGuarded("onSmartComponentClicked", [&] { HideTooltip(kHideDelayMs); });
    // For a bubble HideTooltip only sets a later hide time, so the target is made invisible
    // directly.
    if (mTarget != nullptr)
    {
        mTarget->setVisible(false);
        mTarget->repaint();
    }
    // Already null unless HideTooltip threw before reaching its end.
    mHovered = nullptr;
}

template <typename T>
void TooltipManager<T>::onSmartComponentDoubleClicked(SmartComponent* widget, const juce::MouseEvent& event)
{
    onSmartComponentMouseEnter(widget, event);
}

// Must run before the widget is gone: it clears the hover and removes the map entry, so neither
// the timer nor the destructor touches a dead widget.
template <typename T>
void TooltipManager<T>::onSmartComponentBeingDeleted(SmartComponent* widget)
{
    if (widget == mHovered)
        TooltipGuarded("onSmartComponentBeingDeleted", [&] { HideTooltip(kHideDelayMs); });
    mWidgets.erase(widget);
}

// The member bodies live in this source file, so the two instantiations that other files link
// against are made here.
template class TooltipManager<SmartComponent>;
template class TooltipManager<IViewControlled>;

// ---- TextTooltipManager ------------------------------------------------------------

TextTooltipManager::~TextTooltipManager() = default;

// Popup permission and anchor are settled before Enter, because Enter leads straight to
// ShowTooltip, which may open the popup. Enter stays outside this guard, so a failure in the popup
// step does not cost the message.
void TextTooltipManager::onSmartComponentMouseEnter(SmartComponent* widget, const juce::MouseEvent&)
{
    TooltipGuarded("onSmartComponentMouseEnter", [&] {
        if (auto* area = Area(); area != nullptr && area->IsTextPopupActive())
        {
            const bool allowed = IsRegistered(widget);
            area->SetPopupAllowed(allowed);
            if (allowed)
                area->AnchorPopup(widget);
        }
    });
    Enter(widget);
}

void TextTooltipManager::ShowTooltip(SmartComponent* widget)
{
    if (widget == nullptr)
        return;
    const std::string& text = widget->GetTooltipText();
    if (auto* area = Area())
    {
        area->ShowMessage(text);
        if (area->IsTextPopupActive())
        {
            // The entry has no name, only the text and the popup's colour.
            STooltipEntry entry;
            entry.valueText = text;
            entry.colour = area->GetPopupTextColour();
            area->ShowPopup({entry});
        }
    }
    else if (auto* bubble = Bubble())
    {
        // Replaces a hide time that an earlier HideTooltip may have left on the bubble.
        bubble->SetHideTime(0);
        bubble->ShowText(juce::String::fromUTF8(text.c_str()), *widget);
    }
}

// ---- ParamTooltipManager ------------------------------------------------------------

ParamTooltipManager::~ParamTooltipManager() = default;

MessageManagerControlled* ParamTooltipManager::ControlledArea() const
{
    return dynamic_cast<MessageManagerControlled*>(mTarget);
}

// The widget itself wins when it is view-controlled; only otherwise is the part given at
// registration used.
IViewControlled* ParamTooltipManager::ParamPart(SmartComponent* widget) const
{
    if (auto* own = dynamic_cast<IViewControlled*>(widget))
        return own;
    return Find(widget);
}

void ParamTooltipManager::onSmartComponentMouseEnter(SmartComponent* widget, const juce::MouseEvent&)
{
    TooltipGuarded("onSmartComponentMouseEnter", [&] {
        if (auto* area = Area(); area != nullptr && area->IsPopupActive())
        {
            const IViewControlled* part = Find(widget);
            const bool allowed = part != nullptr && part->GetTooltipPopup();
            area->SetPopupAllowed(allowed);
            if (allowed)
                area->AnchorPopup(widget);
        }
        if (ControlledArea() != nullptr)
        {
            // Replaces Enter for a controlled area, as the hovered parameter has to be set along
            // with the text.
            SetHoveredComponent(widget);
            return;
        }
        Enter(widget);
    });
}

// Moves count only while something is hovered; after an exit the next enter or drag has to set the
// hover first.
void ParamTooltipManager::onSmartComponentMouseMove(SmartComponent* widget, const juce::MouseEvent&)
{
    if (ControlledArea() != nullptr && mHovered != nullptr)
        TooltipGuarded("onSmartComponentMouseMove", [&] { SetHoveredComponent(widget); });
}

void ParamTooltipManager::onSmartComponentMouseDrag(SmartComponent* widget, const juce::MouseEvent& event)
{
    if (auto* area = Area(); area != nullptr && area->GetPopup().IsDelayRunning())
        area->GetPopup().StopDelay();
    if (ControlledArea() != nullptr)
    {
        TooltipGuarded("onSmartComponentMouseDrag", [&] { SetHoveredComponent(widget); });
        return;
    }
    TooltipManager::onSmartComponentMouseDrag(widget, event);
}

void ParamTooltipManager::onSmartComponentMouseExit(SmartComponent* widget, const juce::MouseEvent& event)
{
    auto* controlled = ControlledArea();
    if (controlled == nullptr)
    {
        TooltipManager::onSmartComponentMouseExit(widget, event);
        return;
    }
    TooltipGuarded("onSmartComponentMouseExit", [&] {
        IViewControlled* part = ParamPart(widget);
        // An exit that arrives after another widget has taken the hover must not clear the newer
        // one.
        if (widget != mHovered || part == nullptr || !part->GetShowParamTooltip())
            return;
        mHovered = nullptr;
        stopTimer();
        // A null part makes ShowTooltip hide the line, unless the area is holding its message.
        ShowTooltip(nullptr);
        controlled->SetHoveredParameter(nullptr);
    });
}

// A widget that shows no parameter tooltip changes nothing, so the previous hover stays.
void ParamTooltipManager::SetHoveredComponent(SmartComponent* widget)
{
    IViewControlled* part = ParamPart(widget);
    if (part == nullptr || !part->GetShowParamTooltip())
        return;
    mHovered = widget;
    ShowTooltip(part);
    if (auto* controlled = ControlledArea())
    {
        controlled->SetHoveredParameter(part);
        // The value may change under a resting pointer (its own click, the
        // host, MIDI): the line follows it.
        if (!isTimerRunning())
            startTimer(kRefreshMs);
    }
}

// The timer repeats by itself, so the controlled path never restarts it and stops it once no part
// has a tooltip to show.
void ParamTooltipManager::timerCallback()
{
    if (ControlledArea() == nullptr)
    {
        TooltipManager::timerCallback();
        return;
    }
    TooltipGuarded("timerCallback", [&] {
        IViewControlled* part = mHovered != nullptr ? ParamPart(mHovered) : nullptr;
        if (part == nullptr || !part->GetShowParamTooltip())
        {
            stopTimer();
            return;
        }
        ShowTooltip(part);
    });
}

void ParamTooltipManager::ShowTooltip(IViewControlled* widget)
{
    auto* area = Area();
    if (area == nullptr)
        return;
    if (widget == nullptr || !widget->GetShowParamTooltip())
    {
        if (!area->IsHolding())
            area->HideMessage();
        return;
    }
    using TooltipText::EShowDescription;
    const auto mode = area->GetShowDescription();
    const bool popupActive = area->IsPopupActive();
    if (mode == EShowDescription::kDescriptions)
        widget->GetDisplayedParamDescription(mEntries);
    else
        widget->GetDisplayedParamInfo(mEntries);
    std::vector<STooltipEntry> descriptions;
    if (mode == EShowDescription::kWithDescriptions)
        widget->GetDisplayedParamDescription(descriptions);
    // The line leaves the values to the bubble only when the bubble shows
    // them: a widget whose bubble stays closed, or a bubble that carries the
    // engine's description, keeps them on the line.
    const bool bubbleShowsValues = popupActive && widget->GetTooltipPopup() && ControlledArea() == nullptr;
    area->ShowMessage(
        TooltipText::ParameterLine(mEntries, descriptions, mode, bubbleShowsValues, ControlledArea() != nullptr));
    if (popupActive && widget->GetTooltipPopup())
    {
        // Read separately because mEntries may hold descriptions, while the popup takes the
        // parameter info.
        widget->GetDisplayedParamInfo(mPopupEntries);
        area->ShowPopup(mPopupEntries);
    }
}

}  // namespace Quarvin::JuceQuarvinLib
