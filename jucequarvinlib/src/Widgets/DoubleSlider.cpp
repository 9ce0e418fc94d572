/*
 * Builds a slider that holds two parameters, of which one is current at a time, and draws both.
 * The factory checks both entries and leaves the first current. A press may move the selection to
 * the second entry before the base slider handles it, and the release puts the first back once the
 * base slider has finished. Everything that works on the current parameter depends on this order,
 * while painting reads both values by index and leaves the selection alone.
 */
#include "Widgets/DoubleSlider.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "Widgets/WidgetValues.h"

#include "CException.h"
#include "CLog.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;
using Widgets::Clamp01;

DeclarativeUI::SmartComponent* DoubleSlider::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SParameterAttribute parameters = ParametersAttributes::GetParameterAttribute(node, name, shared);
    const SSliderAttribute record = GetSliderAttribute(node, shared);
    std::vector<uint32_t> ids = parameters.paramIds;
    // A node with only a single id ends up with one entry here, so it fails the check for two just
    // below.
    if (ids.empty())
        ids.push_back(parameters.paramId);
    if (ids.size() < 2)
        throw CException("Mandatory component second parameter not found", __FILE__, __LINE__);
    // The unique_ptr frees the slider if a later check throws; release() at the end passes
    // ownership to the caller.
    auto slider = std::make_unique<DoubleSlider>(name, record, shared.generator, ids);
    if (!record.image.empty() && !slider->LoadImages())
        throw CException((record.imageCount >= 2 ? "Can't find image strip " : "Can't find image ") + record.image +
                             " for double slider " + name,
                         __FILE__, __LINE__);
    // Both parameters are checked here: a mouse handler must not throw.
    for (int index : {1, 0})
    {
        // Entry 1 is checked first so that the loop ends on entry 0. SwitchParam must come before
        // the test, which asks the current controller for its number of steps.
        slider->SwitchParam(index);
        if (record.discreteValueOffset != 0 && slider->GetParameterController(kNoParam)->GetNbDiscreteValues() <= 0)
            throw CException("The slider attribute discrete-value-offset can be used only for discrete parameters.",
                             __FILE__, __LINE__);
    }
    slider->SelectParameter(0);
    slider->InitMidiAssignables(shared.midiAssignmentManager, slider.get());
    return slider.release();
}

void DoubleSlider::SelectParameter(int index)
{
    // The switch comes first: the steps tested below and the view must belong to the newly chosen
    // parameter.
    SwitchParam(index);
    RefreshDiscreteSteps();
    if (mDiscreteSteps <= 0 && mDiscreteValueOffset != 0)
        CLog::Log("gui", CLog::kError, "DoubleSlider ", getName().toStdString(),
                  ": discrete-value-offset on a continuous parameter; it is treated as continuous");
    UpdateViewFromModel(GetParamIdFromIdx(index));
}

// Only ever switches towards entry 1. If Shift is let go before the mouse button, the release
// therefore stays on the second parameter until mouseUp selects the first again.
void DoubleSlider::SwitchForGesture(const juce::ModifierKeys& mods)
{
    const bool popup = mods.isCtrlDown() || mods.isRightButtonDown();
    // The first parameter hears the popup press (MIDI learn, menus) before the switch.
    if (popup)
    {
        if (IParameterController* controller = GetParameterController(kNoParam))
            controller->HandleMouseDown(true, false);
        SelectParameter(1);
    }
    if (mods.isShiftDown())
    {
        SelectParameter(1);
        if (IParameterController* controller = GetParameterController(kNoParam))
            controller->HandleMouseDown(popup, false);
    }
}

void DoubleSlider::mouseDown(const juce::MouseEvent& event)
{
    SwitchForGesture(event.mods);
    Slider::mouseDown(event);
}

void DoubleSlider::mouseUp(const juce::MouseEvent& event)
{
    SwitchForGesture(event.mods);
    Slider::mouseUp(event);
    // Must follow the base handler, which still has to end the gesture on the parameter it was
    // using.
    SelectParameter(0);
}

void DoubleSlider::mouseDoubleClick(const juce::MouseEvent&)
{
    ResetAllToDefault(true);
}

float DoubleSlider::GetPositionOf(int index)
{
    IParameterController* controller = GetParameterController(GetParamIdFromIdx(index));
    const float value = controller ? controller->GetValue() : 0.0f;
    int32_t steps = controller ? controller->GetNbDiscreteValues() : 0;
    // A missing controller or a count of zero or less is passed as -1 steps; without a controller
    // the value is 0.
    return PositionOf(value, steps > 0 ? steps : -1, mReverse);
}

void DoubleSlider::paint(juce::Graphics& g)
{
    const bool vertical = mStyle == kVerticalBar;
    if (!vertical && mStyle != kHorizontalBar)
    {
        Slider::paint(g);
        return;
    }
    // Along the bar: 0 at the bottom (vertical) or the left (horizontal).
    const float length = static_cast<float>(vertical ? getHeight() : getWidth());
    const float across = static_cast<float>(vertical ? getWidth() : getHeight());
    // An inner width below 1 is a fraction of the thickness, otherwise the full thickness is used.
    // With 0.5 and 25 pixels across, inner is 13, the groove round(4.875) = 5 and side 10.
    const float inner = mInnerWidth < 1.0f ? std::ceil(mInnerWidth * across) : across;
    const float groove = std::max(2.0f, std::round(inner * 0.375f));
    const float side = (across - groove) * 0.5f;
    const auto area = [&](float from, float to, float offset, float thickness) {
        // The vertical case flips the axis because y grows downwards: with length 100, the span 20
        // to 60 becomes y = 40 with height 40.
        return vertical ? juce::Rectangle<float>(offset, length - to, thickness, to - from)
                        : juce::Rectangle<float>(from, offset, to - from, thickness);
    };
    g.setColour(ColourOr(GetBackgroundColour(), juce::Colour(0xFF0E0F12u)));
    g.fillRoundedRectangle(area(0.0f, length, side, groove), groove * 0.5f);

    const float first = Clamp01(GetPositionOf(0)) * length;
    const float second = Clamp01(GetPositionOf(1)) * length;
    const juce::Colour foreground = ColourOr(GetForegroundColour(), juce::Colour(0xFF2E9BFFu));
    g.setColour(foreground.withMultipliedAlpha(0.45f));
    g.fillRect(area(std::min(first, second), std::max(first, second), side, groove));
    constexpr float kMark = 3.0f;
    const float inset = (across - inner) * 0.5f;
    g.setColour(foreground);
    for (float at : {first, second})
    {
        // Keeps the whole mark on the bar: at 100 of 100 it would start at 98.5 and is moved to
        // 97.
        const float from = std::clamp(at - kMark * 0.5f, 0.0f, length - kMark);
        g.fillRect(area(from, from + kMark, inset, inner));
    }
}

float DoubleSlider::GetDragSensitivity(const juce::MouseEvent& event)
{
    // Shift alone also lands here, so dragging the second parameter with Shift keeps the normal
    // speed; fine mode is left to Ctrl.
    if (!event.mods.isCtrlDown())
    {
        mFineMode = false;
        return kSensitivity;
    }
    return Slider::GetDragSensitivity(event);
}

}  // namespace Quarvin::JuceQuarvinLib
