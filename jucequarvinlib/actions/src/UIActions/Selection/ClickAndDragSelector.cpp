/*
 * Spreads one mouse gesture over several controls below a common parent. A press records the
 * pressed control and its value; each drag event looks up the component under the pointer, sets a
 * button there to the recorded state, or hands a slider gesture on by sending the next slider a
 * mouse-down. From the first hand-over the sliders' own dragging is locked; the release sends the
 * outstanding mouse-ups, lifts the locks and resets the gesture state. Slider and ISlider follow
 * the same path with separate lists.
 */
#include "UIActions/Selection/ClickAndDragSelector.h"

#include "CException.h"
#include "CLog.h"
#include "DeclarativeXml/UIBuilderUtils.h"
#include "UISliders/ISlider.h"
#include "Widgets/Button.h"
#include "Widgets/ButtonControlled.h"
#include "Widgets/Slider.h"
#include "math/ExpressionEvaluator.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Quarvin::JuceQuarvinLib
{

using DeclarativeUI::SmartComponent;
using Sliders::ISlider;
using UIBuilderUtils::AttributeText;
using UIBuilderUtils::GetAttribute;

namespace
{

bool SliderDraggedVertically(const Slider& slider)
{
    const int style = slider.GetStyle();
    return style == Slider::kVerticalFader || style == Slider::kVerticalBar || style == Slider::kVerticalFaderAndBar ||
           style == Slider::kDraggableIcon;
}

bool SliderDraggedHorizontally(const Slider& slider)
{
    return Slider::IsHorizontal(slider.GetStyle());
}

// The styles whose press can set the value: out of its normal press mode
// such a slider takes the value at the pointer. A knob's or a text's press
// never sets it.
bool PressSetsValue(const Slider& slider)
{
    const int style = slider.GetStyle();
    // The range test takes in all style values between the two named ones, so it depends on the
    // order of the style constants.
    return (style >= Slider::kVerticalFader && style <= Slider::kHorizontalFaderAndBar) ||
           style == Slider::kDraggableIcon;
}

}  // namespace

// Needs the parent in the named components already, and throws when it is missing or null.
// Ownership of the new listener passes to the caller.
DeclarativeUI::ISmartComponentListener* ClickAndDragSelector::Create(xml_tools::Node* node, const std::string& name,
                                                                    SShared& shared)
{
    const std::string parentName =
        ReplaceConstants(UIBuilderUtils::GetMandatoryAttributeString("", "parent-name", node, nullptr, shared),
                         shared.stringConstants);
    const auto parent = shared.namedComponents.find(parentName);
    if (parent == shared.namedComponents.end() || !parent->second)
        throw CException("Parentcomponent " + parentName + " not found for ClickAndDragSelector " + name, "Create",
                         __LINE__);
    // Held by a unique_ptr while the children are read, so a child that throws does not leak the
    // selector.
    auto selector = std::make_unique<ClickAndDragSelector>(name, parent->second);
    UIBuilderUtils::ProcessChildNodes(node, shared, "children",
                                      [&](xml_tools::Node* child) { selector->AddChild(child, shared); });
    return selector.release();
}

ClickAndDragSelector::ClickAndDragSelector(const std::string& name, SmartComponent* parent)
    : ISmartComponentListener(name), mParent(parent)
{
}

// The listener base unlinks the children that are still alive.
ClickAndDragSelector::~ClickAndDragSelector() = default;

void ClickAndDragSelector::AddChild(xml_tools::Node* node, SShared& shared)
{
    const auto* attribute = GetAttribute("component", node);
    ThrowRequiredAttributeMissing(attribute, __FILE__, __LINE__, "component");
    const std::string name = ReplaceConstants(AttributeText(attribute), shared.stringConstants);
    // After a watched control was deleted mParent is null, and the lookup ends in the same
    // exception as an unknown name.
    SmartComponent* control = mParent ? mParent->FindChild(name, true) : nullptr;
    if (!control)
        throw CException("Child component " + name + " not found for ClickAndDragSelector " + GetListenerName(),
                         "operator()", __LINE__);
    AddChild(control);
}

void ClickAndDragSelector::AddChild(SmartComponent* control)
{
    if (!control)
        return;
    // Sliders have the option from construction; a button takes it from
    // "istrigonmousedown".
    const auto* button = dynamic_cast<Button*>(control);
    // Press reads a button's toggle state on mouse-down, so a button that changed on release would
    // pass its old state along.
    const bool pressOnDown = button ? button->IsTriggerOnMouseDown() : control->IsClickOnMouseDown();
    if (!pressOnDown)
        throw CException("Button " + control->getName().toStdString() +
                             " should be trigonmousedown to be used on ClickAndDragSelector",
                         "AddChild", __LINE__);
    // The drag finds its target by where the pointer is over the parent, so both slider kinds have
    // their unbounded mode switched off here.
    if (auto* slider = dynamic_cast<Slider*>(control))
        slider->mUnboundedMouse = false;
    if (auto* view = dynamic_cast<ISlider*>(control))
        view->SetUnboundedDrag(false);
    mChildren.push_back(control);
    control->AddListener(this);
}

float ClickAndDragSelector::ValueAt(const juce::Component& slider, juce::Point<int> local, bool horizontal)
{
    // For a vertical slider 200 high, y = 50 gives 1 - 50 / 200 = 0.75; for a horizontal one 200
    // wide, x = 50 gives 0.25. Points outside are clamped to 0 or 1, and a slider without length
    // gives 0.
    const float length = static_cast<float>(horizontal ? slider.getWidth() : slider.getHeight());
    if (length <= 0.0f)
        return 0.0f;
    const float position = horizontal ? static_cast<float>(local.x) / length
                                      : 1.0f - static_cast<float>(local.y) / length;
    return std::clamp(position, 0.0f, 1.0f);
}

// Stores the value the gesture carries on and unlocks the control, so that a pressed slider
// follows its own drag until a hand-over.
void ClickAndDragSelector::Press(SmartComponent* control)
{
    const char* what = nullptr;
    if (auto* button = dynamic_cast<Button*>(control))
    {
        mDragValue = button->GetToggleState() ? 1.0f : 0.0f;
        what = "Click on button ";
    }
    else if (auto* slider = dynamic_cast<Slider*>(control))
    {
        slider->mDragDisabled = false;
        mDragValue = slider->GetPosition();
        what = "Click on slider ";
    }
    else if (auto* view = dynamic_cast<ISlider*>(control))
    {
        view->SetHandedOverDrag(false);
        auto* controller = view->GetParameterController(DeclarativeUI::IViewControlled::kNoParam);
        if (!controller)
            return;
        mDragValue = view->GetNormalizedValue(controller->GetParamId());
        what = "Click on slider ";
    }
    if (what && CLog::IsEnabled("gui", CLog::kDebug))
        CLog::Log("gui", CLog::kDebug, "ClickAndDragSelector:", __LINE__, " [ onSmartComponentClicked ] ", what,
                  control->getName().toStdString(), " on the ClickAndDragSelector : ", mDragValue);
}

void ClickAndDragSelector::onSmartComponentMouseDown(SmartComponent* control, const juce::MouseEvent&)
{
    if (!control)
        return;
    try
    {
        // The mouse-down a hand-over sends is a press of the target too; the
        // gesture's own control stays the one pressed first.
        if (!mHandedOver)
            mPressed = control;
        Press(control);
    }
    catch (const std::exception& error)
    {
        CLog::Log("gui", CLog::kError, "[ClickAndDragSelector] ", error.what());
    }
}

// Receives each drag event that has a target. While the target is still the pressed slider and
// nothing was handed over, it returns early and the slider's own drag does the work. After the
// first hand-over even a return to the pressed slider goes through the simulated press below.
void ClickAndDragSelector::HandOverTo(SmartComponent* from, SmartComponent* to, const juce::MouseEvent& event)
{
    if (to != from)
    {
        mHandedOver = true;
        if (auto* slider = dynamic_cast<Slider*>(from))
        {
            slider->mDragDisabled = true;
            slider->SetShowParamTooltip(false);
        }
        else if (auto* view = dynamic_cast<ISlider*>(from))
        {
            view->SetHandedOverDrag(true);
            view->SetShowParamTooltip(false);
        }
        from->mouseExit(event);
    }
    if (!mHandedOver)
        return;
    const juce::MouseEvent local = event.getEventRelativeTo(to);
    // The mouse-down below is a press of the target too, and a press clears
    // the target's lock: it is set again after it, or a drag back over the
    // first slider would move it by its own drag as well.
    if (auto* slider = dynamic_cast<Slider*>(to))
    {
        slider->mDragDisabled = true;
        slider->mouseDown(local);
        slider->mDragDisabled = true;
        // For a vertical fader 100 high with the pointer at y = 30 this writes 0.7. Each drag
        // event over the target repeats it, so the value follows the pointer; the remaining styles
        // receive just the press.
        if (PressSetsValue(*slider))
            slider->SetValueFromGui(ValueAt(*slider, local.getPosition(), SliderDraggedHorizontally(*slider)));
        // Lists the sliders owed a mouse-up, each once. The pressed slider is left out because
        // JUCE sends it the real one.
        if (slider != from && slider != mLastSlider &&
            std::find(mHandedSliders.begin(), mHandedSliders.end(), slider) == mHandedSliders.end())
            mHandedSliders.push_back(slider);
        mLastSlider = slider;
    }
    else if (auto* view = dynamic_cast<ISlider*>(to))
    {
        // A view slider's own press decides its value (a fader's jumps to
        // the pointer); the selector writes nothing.
        view->SetHandedOverDrag(true);
        view->mouseDown(local);
        view->SetHandedOverDrag(true);
        view->SetShowParamTooltip(false);
        if (view != from && view != mLastViewSlider &&
            std::find(mHandedViewSliders.begin(), mHandedViewSliders.end(), view) == mHandedViewSliders.end())
            mHandedViewSliders.push_back(view);
        mLastViewSlider = view;
    }
}

void ClickAndDragSelector::onSmartComponentMouseDrag(SmartComponent* control, const juce::MouseEvent& event)
{
    if (!control || !mParent)
        return;
    try
    {
        const juce::Point<int> where = mParent->getLocalPoint(control, event.getPosition());
        juce::Component* hit = mParent->getComponentAt(where);
        // Acts only on a button whose state differs, so crossing it updates the model once and not
        // on each drag event. After a press that left a button on, mDragValue is 1 and the buttons
        // passed over go on.
        if (auto* button = dynamic_cast<Button*>(hit); button && button->GetToggleState() != (mDragValue > 0.0f))
        {
            CLog::Log("gui", CLog::kInfo, "Drag on button ", control->getName().toStdString(), "->",
                      button->getName().toStdString(), " on the ClickAndDragSelector : ", mDragValue);
            button->SetToggleState(mDragValue > 0.0f);
            if (auto* controlled = dynamic_cast<ButtonControlled*>(button))
                controlled->UpdateModelFromView();
        }
        const juce::MouseEvent relative = event.getEventRelativeTo(mParent);
        const juce::Point<int> position = relative.getPosition();
        const juce::Point<int> down = relative.getMouseDownPosition();
        SmartComponent* target = nullptr;
        if (auto* slider = dynamic_cast<Slider*>(control))
        {
            auto* hitSlider = dynamic_cast<Slider*>(hit);
            // Shift holds the gesture on the last slider handed to; before any hand-over that is
            // null and the slider under the pointer is taken.
            if (event.mods.isShiftDown())
                target = mLastSlider ? mLastSlider : hitSlider;
            else if (hitSlider)
                target = hitSlider;
            else
            {
                // With no slider under the pointer, the probe follows it along the row but keeps
                // the press position across the row. A vertical slider pressed at (10, 50) with
                // the pointer at (130, -20) probes (130, 50), so a pointer above or below the row
                // still reaches that column. A gap falls back to the last slider.
                juce::Point<int> probe(0, 0);
                if (SliderDraggedVertically(*slider))
                    probe = {position.x, down.y};
                else if (SliderDraggedHorizontally(*slider))
                    probe = {down.x, position.y};
                target = dynamic_cast<Slider*>(mParent->getComponentAt(probe));
                if (!target)
                    target = mLastSlider;
            }
        }
        else if (auto* view = dynamic_cast<ISlider*>(control))
        {
            auto* hitView = dynamic_cast<ISlider*>(hit);
            if (event.mods.isShiftDown())
                target = mLastViewSlider ? mLastViewSlider : hitView;
            else if (hitView)
                target = hitView;
            else
            {
                const juce::Point<int> probe =
                    view->IsHorizontal() ? juce::Point<int>(down.x, position.y) : juce::Point<int>(position.x, down.y);
                target = dynamic_cast<ISlider*>(mParent->getComponentAt(probe));
                if (!target)
                    target = mLastViewSlider;
            }
        }
        if (target)
            HandOverTo(control, target, event);
    }
    catch (const std::exception& error)
    {
        CLog::Log("gui", CLog::kError, "[", GetListenerName(), "] ", error.what());
    }
}

void ClickAndDragSelector::onSmartComponentMouseUp(SmartComponent* control, const juce::MouseEvent& event)
{
    // The mouse-ups sent below come back to this listener when their sliders are its children; the
    // flag keeps them from starting a second release.
    if (mReleasing)
        return;
    mReleasing = true;
    try
    {
        // Takes the list out of the member first, so callbacks during the loop that clear or
        // change the member do not disturb the iteration.
        const auto handed = std::move(mHandedSliders);
        mHandedSliders.clear();
        for (auto* slider : handed)
        {
            slider->mouseUp(event.getEventRelativeTo(slider));
            slider->mDragDisabled = false;
        }
        const auto views = std::move(mHandedViewSliders);
        mHandedViewSliders.clear();
        for (auto* view : views)
        {
            view->mouseUp(event.getEventRelativeTo(view));
            view->SetHandedOverDrag(false);
            view->SetShowParamTooltip(true);
        }
        // The last target may be one the list skipped (the pressed one's first neighbour).
        if (mLastSlider)
            mLastSlider->mDragDisabled = false;
        if (mLastViewSlider)
            mLastViewSlider->SetHandedOverDrag(false);
        if (auto* slider = dynamic_cast<Slider*>(mPressed))
            slider->mDragDisabled = false;
        if (auto* view = dynamic_cast<ISlider*>(mPressed))
            view->SetHandedOverDrag(false);
    }
    catch (const std::exception& error)
    {
        CLog::Log("gui", CLog::kError, "[", GetListenerName(), "] ", error.what());
    }
    // The reset sits after the catch, so a mouse-up that throws a standard exception does not
    // leave the selector in the middle of a gesture.
    mReleasing = false;
    mDragValue = -1.0f;
    mHandedOver = false;
    mLastSlider = nullptr;
    mLastViewSlider = nullptr;
    mPressed = nullptr;
    if (auto* view = dynamic_cast<DeclarativeUI::IViewControlled*>(control))
        view->SetShowParamTooltip(true);
}

void ClickAndDragSelector::onSmartComponentBeingDeleted(SmartComponent*)
{
    // Deletion of any watched component drops every stored pointer, whichever one it was. With
    // mParent null, later drags return at once.
    mParent = nullptr;
    mChildren.clear();
    mHandedSliders.clear();
    mHandedViewSliders.clear();
    mLastSlider = nullptr;
    mLastViewSlider = nullptr;
    mPressed = nullptr;
}

}  // namespace Quarvin::JuceQuarvinLib
