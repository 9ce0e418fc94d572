/*
 * Keeps a button's on/off state and a parameter's value in step. A press goes through the virtual
 * SetToggleState, which changes the state and then has UpdateModelFromView write the matching
 * value. Changes of the parameter come back through UpdateViewFromModel, which calls
 * Button::SetToggleState directly so that nothing is written back. When the parameter turns the
 * button off, mResetTimer can delay that behind a fade. Create applies the toggle and icon
 * settings first, then the invert, value and timing settings that steer both directions.
 */
#include "Widgets/ButtonControlled.h"

#include "Widgets/WidgetValues.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeXml/UIBuilderUtils.h"

#include "CException.h"
#include "xml_tools.h"

#include <cmath>

namespace Quarvin::JuceQuarvinLib
{

using namespace DeclarativeUI;
using Widgets::Clamp01;
using Widgets::IndexOf;
namespace Utils = UIBuilderUtils;

ButtonControlled::ButtonControlled(const std::string& name, bool toggleMode, IParameterControllerGenerator* generator,
                                   uint32_t paramId)
    : Button(name, toggleMode), IViewControlled(generator, paramId, this)
{
}

ButtonControlled::ButtonControlled(const std::string& name, bool toggleMode, IParameterControllerGenerator* generator,
                                   const std::vector<uint32_t>& paramIds)
    : Button(name, toggleMode), IViewControlled(generator, paramIds, this)
{
}

ButtonControlled::~ButtonControlled()
{
    mResetTimer.stopTimer();
}

SmartComponent* ButtonControlled::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SParameterAttribute parameters = ParametersAttributes::GetParameterAttribute(node, name, shared);
    const SToggleAttributes record = GetToggleAttribute(node, shared);
    // Held by a unique_ptr because the attribute readers below can throw; ownership passes to the
    // caller at the release on the last line.
    auto button = std::make_unique<ButtonControlled>(name, record.toggle, shared.generator, parameters.paramId);
    button->SetToggleAttributes(record);
    if (IsIconElement(node, shared))
        button->SetButtonAttribute(GetIconAttribute(node, shared));
    button->SetButtonControlledAttributes(node, shared);
    button->InitMidiAssignables(shared.midiAssignmentManager, button.get());
    return button.release();
}

void ButtonControlled::SetButtonControlledAttributes(xml_tools::Node* node, SShared& shared)
{
    xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    const std::string context = Utils::NodeName(node);
    // This refresh runs before the reset time and the on and off values are read, so it still
    // works with their defaults; UpdateAfterChildrenLoading repeats it with the final settings.
    if (const auto* invert = Utils::GetAttribute("invert", node, style))
    {
        mInvert = xml_tools::ParseBool(Utils::AttributeText(invert), context, "invert");
        UpdateViewFromModel(kNoParam);
    }
    if (shared.recordUsedNames)
        shared.usedNames.insert(context + "_automatic-reset-ms");
    mResetTimer.mDuration = GetBoundedAttribute<int>("automatic-reset-ms", node, style, 0, {}, 600000);
    const std::string prefix = "buttoncontrolled " + getName().toStdString() + ": ";
    // Reads one side's value, given either directly or as a discrete index, never both. With
    // neither attribute present, value keeps its default.
    const auto side = [&](const char* plainName, const char* discreteName, float& value, bool onSide) {
        const auto* plain = Utils::GetAttribute(plainName, node, style);
        const auto* discrete = Utils::GetAttribute(discreteName, node, style);
        if (plain && discrete)
            throw CException(prefix + plainName + " and " + discreteName + " are exclusive.", __FILE__, __LINE__);
        if (plain)
            value = static_cast<float>(Utils::EvaluateAttribute(plain, shared.numericConstants));
        if (discrete)
        {
            IParameterController* controller = GetParameterController(kNoParam);
            const int32_t n = controller->GetNbDiscreteValues();
            if (n <= 0)
                throw CException(prefix + "can't use " + discreteName + " with non-discrete parameter" +
                                     (onSide ? "." : " ") + controller->GetName(),
                                 __FILE__, __LINE__);
            // The fraction is dropped before the range check, so 2.7 counts as index 2. The
            // negated comparison also rejects NaN, which a plain v >= n would let through.
            const double v = std::trunc(Utils::EvaluateAttribute(discrete, shared.numericConstants));
            if (!(v < n))
            {
                // Casting NaN, infinity or a huge number to long long is undefined, so such values
                // are shown as the attribute's own text.
                const std::string shown = std::isfinite(v) && std::fabs(v) < 1e15
                                              ? std::to_string(static_cast<long long>(v))
                                              : Utils::AttributeText(discrete);
                throw CException(prefix + "using " + discreteName + "=\"" + shown + "\" but param has " +
                                     std::to_string(n) + " discrete values.",
                                 __FILE__, __LINE__);
            }
            // Spreads the indices evenly over 0 to 1: with 5 discrete values, index 2 becomes 2 /
            // 4 = 0.5. A single value maps to 0, which avoids dividing by zero.
            value = n == 1 ? 0.0f : static_cast<float>(v / (n - 1));
        }
    };
    side("state-on-value", "state-on-discrete-value", mOnValue, true);
    side("state-off-value", "state-off-discrete-value", mOffValue, false);
    if (const auto* midiOnly = Utils::GetAttribute("midi-only", node, style))
        mMidiOnly = xml_tools::ParseBool(Utils::AttributeText(midiOnly), context, "midi-only");
}

bool ButtonControlled::MatchesOn(float value, float onValue, int32_t discreteCount)
{
    const float current = Clamp01(value);
    if (discreteCount <= 0)
        return current > 0.0f;
    // Comparing indices rather than floats lets a value that is slightly off its step still match.
    return IndexOf(onValue, discreteCount) == IndexOf(current, discreteCount);
}

void ButtonControlled::SetToggleState(bool on)
{
    // UpdateModelFromView picks its target from mState, so the base class has to change the state
    // first.
    Button::SetToggleState(on);
    UpdateModelFromView();
}

void ButtonControlled::UpdateModelFromView()
{
    IParameterController* controller = GetParameterController(kNoParam);
    float target = mState ? mOnValue : mOffValue;
    if (mInvert)
        target = mState ? mOffValue : mOnValue;
    const float current = Clamp01(controller->GetValue());
    // A parameter already at the target gets no edit and no signal, which also ends any loop of
    // view and model updating each other. The comparison is exact: a continuous parameter at 0.3
    // shows as on, and switching the button off still writes the off value.
    if (current == target)
        return;
    // With midi-only set, the parameter is left alone and the press is reported through the signal
    // below.
    if (!mMidiOnly)
    {
        controller->BeginEdit();
        SetValueOnAll(true, target);
        controller->EndEdit();
    }
    if (mValueChangedWithId)
        (*mValueChangedWithId)(static_cast<int>(controller->GetParamId()), mState ? mOnValue : mOffValue);
}

void ButtonControlled::UpdateViewFromModel(uint32_t)
{
    IParameterController* controller = GetParameterController(kNoParam);
    const float current = Clamp01(controller->GetValue());
    const bool match = MatchesOn(current, mOnValue, controller->GetNbDiscreteValues());
    if (match != mState && mValueChanged)
        (*mValueChanged)(static_cast<double>(current));
    // The button is on when exactly one of match and mInvert holds. On takes effect at once and
    // cancels a running fade, while off may have to wait for the timer.
    if (match != mInvert)
    {
        Button::SetToggleState(true);
        mResetTimer.stopTimer();
        return;
    }
    mResetTimer.stopTimer();
    // Counts the fade in steps of about 10 ms, rounded up: 100 ms gives 10 steps and 25 ms gives
    // 3. An already dark button starts at level 0, so its first tick finishes the switch.
    mResetTimer.mRemaining = static_cast<int>(std::ceil(static_cast<float>(mResetTimer.mDuration) * 0.1f));
    mResetTimer.mStartLevel = mState ? 1.0f : 0.0f;
    if (mResetTimer.mDuration < 1)
    {
        Button::SetToggleState(false);
        return;
    }
    setAlpha(1.0f);
    mResetTimer.startTimer(std::min(mResetTimer.mDuration, 10));
}

// Each tick is one fade step. With 100 ms from the on state, the first tick has mRemaining 10 and
// level 9 / 10 = 0.9; at the sixth, level 0.4 falls below one half, so the state turns off and
// full opacity returns. Later ticks repeat that until mRemaining is 1 and the timer is not
// restarted.
void ButtonControlled::ButtonTimerReset::timerCallback()
{
    stopTimer();
    const int steps = static_cast<int>(std::ceil(static_cast<float>(mDuration) * 0.1f));
    const float level = steps > 0 ? static_cast<float>(mRemaining - 1) * mStartLevel / static_cast<float>(steps) : 0.0f;
    mOwner.setAlpha(Clamp01(level));
    if (mRemaining >= 2)
    {
        startTimer(std::max(1, std::min(mDuration - 10 * mRemaining, 10)));
        --mRemaining;
    }
    if (level < 0.5f)
    {
        // The qualified call skips ButtonControlled::SetToggleState, which would write the
        // parameter from inside its own update.
        mOwner.Button::SetToggleState(false);
        mOwner.setAlpha(1.0f);
    }
}

void ButtonControlled::UpdateAfterChildrenLoading()
{
    Button::UpdateAfterChildrenLoading();
    UpdateViewFromModel(kNoParam);
}

void ButtonControlled::mouseDown(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    const bool popup = event.mods.isRightButtonDown() || event.mods.isCtrlDown();
    // The controller sees the press first. If it takes it, the flag makes mouseUp ignore the
    // matching release, so Button never gets a release without its press.
    mMouseDownConsumed = GetParameterController(kNoParam)->HandleMouseDown(popup, false);
    if (mMouseDownConsumed)
        return;
    // Button's press toggles through the virtual, which writes the parameter.
    Button::mouseDown(event);
}

void ButtonControlled::mouseUp(const juce::MouseEvent& event)
{
    if (!isEnabled() || mMouseDownConsumed)
        return;
    Button::mouseUp(event);
}

void ButtonControlled::paint(juce::Graphics& g)
{
    PaintButton(g);
    if (const MidiAssignable* overlay = GetMidiOverlay(); overlay != nullptr && overlay->PaintOverlay(g))
        FillOverlayShape(g, GetStateImage());
}

}  // namespace Quarvin::JuceQuarvinLib
