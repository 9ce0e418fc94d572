#pragma once
// The MIDI-learn overlay of one bound parameter of a widget: flags pushed in
// by the binding's parameter controller decide whether the widget is tinted
// (can take a controller, has one, is a macro destination) and framed (is
// selected). The widget fills its own shape with the colour this sets.
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <string>

namespace Quarvin::JuceQuarvinLib
{

class IMidiAssignmentManager;

namespace DeclarativeUI
{
class SmartComponent;
class IParameterController;
}  // namespace DeclarativeUI

class MidiAssignable
{
public:
    static constexpr uint32_t kFrameColour = 0xFF000000u;
    static constexpr uint32_t kUnassignedColour = 0x808A2BE2u;
    static constexpr uint32_t kAssignedColour = 0x80FF0000u;
    static constexpr uint32_t kNoColour = 0x00FFFFFFu;

    MidiAssignable() = default;
    virtual ~MidiAssignable();
    MidiAssignable(const MidiAssignable&) = delete;
    MidiAssignable& operator=(const MidiAssignable&) = delete;

    // Throws CException without a widget; without a controller the overlay
    // stays inert.
    void Init(IMidiAssignmentManager* manager, DeclarativeUI::SmartComponent* widget,
              DeclarativeUI::IParameterController* controller);
    // The binding now follows another parameter.
    void AttachControl(DeclarativeUI::IParameterController* controller);

    void SetAssignedController(int32_t controller, int32_t channel);
    void SetSelected(bool selected);
    void SetMidiLearnActive(bool active);
    void SetMappingModeActive(bool active);
    void SetDestinationModeActive(bool active);
    void SetMappingTarget(bool target);
    void SetAssignedToSource(bool assigned);

    bool IsHighlighted() const;
    bool IsSelectionFrameShown() const;
    uint32_t GetOverlayColour() const;
    // True when the caller must fill its shape with the context's colour.
    bool PaintOverlay(juce::Graphics& g) const;
    // The controller an assigned widget shows in MIDI learn ("CC 74", "PB",
    // "CC 1 ch2"); empty when nothing is shown.
    std::string GetLabelText() const;
    static std::string LabelText(int32_t controller, int32_t channel);
    // Draws that label at the bottom of the widget, over its children.
    void PaintLabel(juce::Graphics& g) const;
    // Whether a click belongs to an assign mode rather than to the widget.
    bool IsAssignModeActive() const;

    bool IsMidiAssignable() const { return mIsMidiAssignable; }
    int32_t GetAssignedController() const { return mAssignedController; }
    int32_t GetAssignedChannel() const { return mAssignedChannel; }
    bool IsSelected() const { return mIsSelected; }

private:
    bool WidgetEnabled() const;
    void LookUpAssignment(uint32_t paramId);
    void Repaint() const;
    void ClaimLabel();

    bool mIsMidiAssignable = false;
    bool mIsMappingSource = false;
    bool mIsMappingDestination = false;
    bool mIsMappingTarget = false;
    bool mIsAssignedToSource = false;
    IMidiAssignmentManager* mManager = nullptr;
    DeclarativeUI::SmartComponent* mComponent = nullptr;
    bool mIsSelected = false;
    bool mMidiLearnActive = false;
    bool mMappingModeActive = false;
    bool mDestinationModeActive = false;
    int32_t mAssignedController = -1;
    int32_t mAssignedChannel = -1;
    bool mLabelClaimed = false;
};

}  // namespace Quarvin::JuceQuarvinLib
