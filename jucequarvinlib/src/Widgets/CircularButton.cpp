/*
 * Turns a mouse press or release into one edit of a discrete parameter. mouseDown first sorts the
 * press: an inspection click, one the parameter controller takes for itself, or a real press. It
 * keeps the answer in two flags, which mouseUp reads to finish the same gesture. Step reads the
 * parameter's current value, lets NextIndex pick the new index and writes it back, so the button
 * stores no index of its own.
 */
#include "Widgets/CircularButton.h"

#include "Widgets/WidgetValues.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeXml/UIBuilderUtils.h"

#include "CLog.h"
#include "xml_tools.h"

#include <limits>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;
namespace Utils = UIBuilderUtils;

CircularButton::CircularButton(const std::string& name, IParameterControllerGenerator* generator, uint32_t paramId,
                               int step, bool wrap)
    : Button(name, false), IViewControlled(generator, paramId, this), mStep(step), mWrap(wrap)
{
}

CircularButton::~CircularButton()
{
    // Done in this destructor, while the members are still alive; the base destructors run after
    // they are gone.
    DisconnectAllIncoming();
}

SmartComponent* CircularButton::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SParameterAttribute parameters = ParametersAttributes::GetParameterAttribute(node, name, shared);
    const SToggleAttributes record = GetToggleAttribute(node, shared);
    xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    const int step = GetBoundedAttribute<int>("step", node, style, 1, shared.numericConstants,
                                              std::numeric_limits<int>::max());
    // A wrap attribute missing from both the node and its style means wrapping.
    const auto* wrapAttribute = Utils::GetAttribute("wrap", node, style);
    const bool wrap = wrapAttribute ? xml_tools::GetBoolAttributeWithConstants(wrapAttribute, Utils::NodeName(node),
                                                                              shared.numericConstants)
                                    : true;
    // The unique_ptr frees the button if the set-up throws; release then hands ownership to the
    // caller.
    auto button = std::make_unique<CircularButton>(name, shared.generator, parameters.paramId, step, wrap);
    button->SetToggleAttributes(record);
    button->InitMidiAssignables(shared.midiAssignmentManager, button.get());
    return button.release();
}

int32_t CircularButton::NextIndex(int32_t index, int32_t step, int32_t count, bool wrap)
{
    // 64 bits: index + step cannot overflow for any int step.
    const int64_t target = static_cast<int64_t>(index) + step;
    if (wrap)
    {
        // The remainder keeps the sign of target: from index 0 with step -1 and count 5 it is -1,
        // and adding count gives 4.
        int64_t e = target % count;
        if (e < 0)
            e += count;
        return static_cast<int32_t>(e);
    }
    return static_cast<int32_t>(std::clamp<int64_t>(target, 0, count - 1));
}

void CircularButton::Step()
{
    IParameterController* controller = GetParameterController(kNoParam);
    if (controller == nullptr)
        return;
    const int32_t n = controller->GetNbDiscreteValues();
    if (n < 1)
    {
        CLog::Log("param", CLog::kError, "Parameter is not discrete for circular button");
        return;
    }
    const int32_t index = Widgets::IndexOf(Widgets::Clamp01(controller->GetValue()), n);
    const int32_t next = NextIndex(index, mStep, n, mWrap);
    // Spreads the indices evenly over 0 to 1: index 3 of 5 gives 0.75. A single value would divide
    // by zero, so it gets 0.
    const float value = n == 1 ? 0.0f : static_cast<float>(next) / static_cast<float>(n - 1);
    controller->BeginEdit();
    SetValueOnAll(true, value);
    controller->EndEdit();
    // Sent after the edit has closed, even when clamping left the index where it was.
    if (mValueChangedWithId)
        (*mValueChangedWithId)(static_cast<int>(controller->GetParamId()), value);
}

void CircularButton::mouseDown(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    // An Alt-click picks the button for the debug inspector: it neither
    // presses nor steps, so nothing tied to its toggle signals moves.
    mInspectionPress = InspectionClick(event);
    if (mInspectionPress)
    {
        // Clears what an earlier taken press left behind, or mouseUp would return before it
        // reaches its inspection branch.
        mMouseDownConsumed = false;
        SmartComponent::mouseDown(event);
        return;
    }
    const bool popup = event.mods.isRightButtonDown() || event.mods.isCtrlDown();
    IParameterController* controller = GetParameterController(kNoParam);
    // The controller is asked before the button changes; a press it takes neither toggles nor
    // steps, and mouseUp ignores its release.
    mMouseDownConsumed = controller != nullptr && controller->HandleMouseDown(popup, false);
    if (mMouseDownConsumed)
        return;
    Button::SetToggleState(true);
    if (mTriggerOnMouseDown)
        Step();
    SmartComponent::mouseDown(event);
}

void CircularButton::mouseUp(const juce::MouseEvent& event)
{
    if (!isEnabled() || mMouseDownConsumed)
        return;
    if (mInspectionPress)
    {
        SmartComponent::mouseUp(event);
        return;
    }
    // The press decides: a release with Alt held still steps, as its
    // "ToggleOff" says it does.
    Button::SetToggleState(false);
    // The flag decides whether a plain click steps on the press or here.
    if (!mTriggerOnMouseDown)
        Step();
    SmartComponent::mouseUp(event);
}

void CircularButton::paint(juce::Graphics& g)
{
    PaintButton(g);
    if (const MidiAssignable* overlay = GetMidiOverlay(); overlay != nullptr && overlay->PaintOverlay(g))
        FillOverlayShape(g, GetStateImage());
}

}  // namespace Quarvin::JuceQuarvinLib
