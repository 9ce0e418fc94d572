/*
 * Keeps the assign state of one bound parameter and turns it into a tint, a frame and a short text
 * label on the widget. Init or AttachControl reads what the parameter is capable of, registers the
 * overlay with the controller, claims the widget's label and looks up the current assignment.
 * After that the setters change the state, each ignoring calls its capability flags do not allow,
 * and request a repaint. The painting methods only read that state.
 */
#include "Midi/MidiAssignable.h"

#include "DeclarativeUI/IParameterController.h"
#include "DeclarativeUI/SmartComponent.h"
#include "Midi/MidiConfigManager.h"

#include "CException.h"

#include <algorithm>

namespace Quarvin::JuceQuarvinLib
{

// The widget may show the label of another binding, so the pointer is cleared only when it still
// refers to this object; otherwise the widget would keep a dangling pointer.
MidiAssignable::~MidiAssignable()
{
    // The widget outlives its bindings; only one that took the label is told.
    if (mLabelClaimed && mComponent != nullptr && mComponent->GetLearnLabel() == this)
        mComponent->SetLearnLabel(nullptr);
}

// Does nothing when the widget already has a label, this one included, so it can be called again
// on every attach.
void MidiAssignable::ClaimLabel()
{
    // A widget with several bindings labels its first assignable one.
    if (mIsMidiAssignable && mComponent != nullptr && mComponent->GetLearnLabel() == nullptr)
    {
        mComponent->SetLearnLabel(this);
        mLabelClaimed = true;
    }
}

std::string MidiAssignable::LabelText(int32_t controller, int32_t channel)
{
    if (controller < 0)
        return {};
    std::string text = controller == 128 ? "AT" : controller == 129 ? "PB" : "CC " + std::to_string(controller);
    // Channels count from zero and are shown from one: 1 gives " ch2". Channel 0 and the
    // unassigned -1 add no suffix.
    if (channel > 0)
        text += " ch" + std::to_string(channel + 1);
    return text;
}

std::string MidiAssignable::GetLabelText() const
{
    // Stricter than the tint: mapping modes show no label, and an assignable widget without a
    // controller gets an empty text from LabelText.
    if (mManager == nullptr || mComponent == nullptr || !mIsMidiAssignable || !mMidiLearnActive || !WidgetEnabled())
        return {};
    return LabelText(mAssignedController, mAssignedChannel);
}

void MidiAssignable::PaintLabel(juce::Graphics& g) const
{
    const std::string text = GetLabelText();
    if (text.empty())
        return;
    const float width = static_cast<float>(mComponent->getWidth());
    const float height = static_cast<float>(mComponent->getHeight());
    // Three tenths of the height, held between 7 and 11: a widget 20 high gives 6, raised to 7; 30
    // gives 9; 50 gives 15, cut to 11.
    const float textHeight = juce::jlimit(7.0f, 11.0f, height * 0.3f);
    const juce::Font font(textHeight, juce::Font::bold);
    const float plateWidth = std::min(width, font.getStringWidthFloat(text) + textHeight);
    // Centred across the widget, with the lower edge on the widget's bottom: the top is the height
    // less the plate's own height.
    const juce::Rectangle<float> plate((width - plateWidth) * 0.5f, height - textHeight - 3.0f, plateWidth,
                                       textHeight + 3.0f);
    g.setColour(juce::Colour(0xE0101114u));
    g.fillRoundedRectangle(plate, 2.0f);
    g.setColour(juce::Colours::white);
    g.setFont(font);
    g.drawText(text, plate, juce::Justification::centred, false);
}

void MidiAssignable::Init(IMidiAssignmentManager* manager, DeclarativeUI::SmartComponent* widget,
                          DeclarativeUI::IParameterController* controller)
{
    if (widget == nullptr)
        throw CException("Cannot have a parent null", "Init", 25);
    mManager = manager;
    mComponent = widget;
    // Manager and widget are already stored here, but no capability is set, so the setters ignore
    // their calls and no label is claimed.
    if (controller == nullptr)
        return;
    mIsMidiAssignable = controller->IsMidiAssignable();
    // Capabilities first: attaching pushes the current learn and assign
    // states, which the setters accept only for a capable overlay.
    mIsMappingSource = controller->IsMappingSource();
    mIsMappingDestination = controller->CanBeMappingDestination();
    mIsMappingTarget = false;
    mIsSelected = false;
    controller->SetMidiOverlay(this);
    ClaimLabel();
    if (mManager)
        LookUpAssignment(controller->GetParamId());
    if (mIsMidiAssignable)
        Repaint();
}

void MidiAssignable::AttachControl(DeclarativeUI::IParameterController* controller)
{
    // Recomputed from the new controller; a null one clears all three capabilities, which makes
    // the setters ignore further calls.
    mIsMidiAssignable = controller != nullptr && mComponent != nullptr && controller->IsMidiAssignable();
    mIsMappingSource = controller != nullptr && controller->IsMappingSource();
    mIsMappingDestination = controller != nullptr && controller->CanBeMappingDestination();
    mIsMappingTarget = false;
    mIsSelected = false;
    if (controller)
        controller->SetMidiOverlay(this);
    ClaimLabel();
    if (mManager && controller)
        LookUpAssignment(controller->GetParamId());
    if (mIsMidiAssignable)
        Repaint();
}

void MidiAssignable::LookUpAssignment(uint32_t paramId)
{
    int32_t controller = -1;
    int32_t channel = -1;
    // Only controller rules count: RPN and NRPN assignments show as none.
    if (!mManager->GetCurrentMIDIConfig(false).GetControllerForParam(static_cast<int32_t>(paramId), controller,
                                                                     channel))
    {
        // Whatever a failed lookup left in the two variables is dropped, so the widget counts as
        // unassigned.
        controller = -1;
        channel = -1;
    }
    mAssignedController = controller;
    mAssignedChannel = channel;
}

void MidiAssignable::Repaint() const
{
    if (mComponent)
        mComponent->repaint();
}

bool MidiAssignable::WidgetEnabled() const
{
    return mComponent != nullptr && mComponent->isEnabled();
}

void MidiAssignable::SetAssignedController(int32_t controller, int32_t channel)
{
    if (!mIsMidiAssignable)
        return;
    mAssignedController = controller;
    mAssignedChannel = channel;
    Repaint();
}

void MidiAssignable::SetSelected(bool selected)
{
    // Mapping sources can be selected too, even when they take no MIDI controller.
    if (!mIsMidiAssignable && !mIsMappingSource)
        return;
    mIsSelected = selected;
    Repaint();
}

void MidiAssignable::SetMidiLearnActive(bool active)
{
    if (!mIsMidiAssignable)
        return;
    mMidiLearnActive = active;
    Repaint();
}

void MidiAssignable::SetMappingModeActive(bool active)
{
    if (!mIsMappingSource && !mIsMappingDestination)
        return;
    mMappingModeActive = active;
    Repaint();
}

void MidiAssignable::SetDestinationModeActive(bool active)
{
    if (!mIsMappingDestination)
        return;
    mDestinationModeActive = active;
    Repaint();
}

void MidiAssignable::SetMappingTarget(bool target)
{
    if (!mIsMappingDestination)
        return;
    mIsMappingTarget = target;
    Repaint();
}

void MidiAssignable::SetAssignedToSource(bool assigned)
{
    if (!mIsMappingDestination)
        return;
    mIsAssignedToSource = assigned;
    Repaint();
}

// Leaves out pure mapping sources, which IsAssignModeActive counts: such a widget takes the click
// in mapping mode without being highlighted.
bool MidiAssignable::IsHighlighted() const
{
    return (mIsMidiAssignable && mMidiLearnActive) ||
           (mIsMappingDestination && (mMappingModeActive || mDestinationModeActive));
}

bool MidiAssignable::IsAssignModeActive() const
{
    return (mIsMidiAssignable && mMidiLearnActive) ||
           ((mIsMappingSource || mIsMappingDestination) && (mMappingModeActive || mDestinationModeActive));
}

bool MidiAssignable::IsSelectionFrameShown() const
{
    return mIsSelected && (mMidiLearnActive || mMappingModeActive || mDestinationModeActive) && WidgetEnabled();
}

uint32_t MidiAssignable::GetOverlayColour() const
{
    if (!WidgetEnabled() || !(mMidiLearnActive || mMappingModeActive || mDestinationModeActive))
        return kNoColour;
    uint32_t colour = kNoColour;
    if (mIsMappingDestination && (mMappingModeActive || mDestinationModeActive))
        colour = (mIsAssignedToSource || mIsMappingTarget) ? kAssignedColour : kUnassignedColour;
    // Checked last, so MIDI learn wins over mapping: a destination assigned to the source but
    // without a controller ends up with kUnassignedColour.
    if (mMidiLearnActive && mIsMidiAssignable)
        colour = mAssignedController == -1 ? kUnassignedColour : kAssignedColour;
    return colour;
}

bool MidiAssignable::PaintOverlay(juce::Graphics& g) const
{
    if (mManager == nullptr || !WidgetEnabled() || !(mMidiLearnActive || mMappingModeActive || mDestinationModeActive))
        return false;
    // The frame comes before the tint colour is set, because the caller fills with whatever colour
    // the context holds on return.
    if (mIsSelected || mIsMappingTarget)
    {
        g.setColour(juce::Colour(kFrameColour));
        // The line is 2 thick and centred on its path, so an inset of 1 keeps it inside the
        // widget: 40 by 20 gives a path of 38 by 18.
        g.drawRoundedRectangle(1.0f, 1.0f, static_cast<float>(mComponent->getWidth()) - 2.0f,
                               static_cast<float>(mComponent->getHeight()) - 2.0f, 0.9238795f, 2.0f);
    }
    // May be the transparent kNoColour, for instance for a pure mapping source; the result is
    // still true and the caller's fill leaves no trace.
    g.setColour(juce::Colour(GetOverlayColour()));
    return true;
}

}  // namespace Quarvin::JuceQuarvinLib
