#pragma once
// The editors inside a row of the MIDI assignment list: channel, controller
// number, minimum and maximum of one assignment. They know the assignment by
// controller and channel only and change it through the manager.

#include "UISliders/UncontrolledSlider.h"
#include "Widgets/TextBox.h"

#include <cstdint>
#include <string>

namespace Quarvin::JuceQuarvinLib
{
class IMidiAssignmentManager;
namespace DeclarativeUI
{
class IParameterController;
}
}  // namespace Quarvin::JuceQuarvinLib

namespace Quarvin::JuceQuarvinLib::MidiViews
{

class MidiAssignementWidgetBase
{
public:
    MidiAssignementWidgetBase(IMidiAssignmentManager& manager, int32_t controller, int32_t channel)
        : mManager(manager), mController(controller), mChannel(channel)
    {
    }

    bool IsBusy() const { return mBusy; }
    void SetAssignment(int32_t controller, int32_t channel)
    {
        mController = controller;
        mChannel = channel;
    }
    int32_t GetController() const { return mController; }
    int32_t GetChannel() const { return mChannel; }

protected:
    // Moves the assignment of (controller, channel) to the new pair, with its
    // range; whatever held the new pair loses it.
    void MoveAssignment(int32_t newController, int32_t newChannel);

    IMidiAssignmentManager& mManager;
    int32_t mController;
    int32_t mChannel;
    bool mBusy = false;
};

class MidiAssignementChannel : public DeclarativeUI::SmartComponent, public MidiAssignementWidgetBase
{
public:
    MidiAssignementChannel(const std::string& name, IMidiAssignmentManager& manager, int32_t controller,
                           int32_t channel);

    void mouseUp(const juce::MouseEvent& event) override;
    // What a menu answer does: r is the item id, 0 when dismissed.
    void ApplyMenuResult(int result);
    static juce::PopupMenu BuildMenu();
};

class MidiAssignementCC : public TextBox, public MidiAssignementWidgetBase
{
public:
    MidiAssignementCC(const std::string& name, IMidiAssignmentManager& manager, int32_t controller, int32_t channel);

    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    // The controller number a typed text stands for.
    static int32_t ParseController(const std::string& text);

private:
    static STextBoxAttribute Attributes();
};

class MidiMinMaxSlider : public Sliders::IUncontrolledSlider
{
public:
    enum EKind : int32_t
    {
        kMin = 0,
        kMax = 1,
    };

    MidiMinMaxSlider(const std::string& name, IMidiAssignmentManager& manager,
                     DeclarativeUI::IParameterController* controller, int32_t midiController, int32_t channel,
                     int32_t kind);

    float GetValue() override { return mValue; }
    void SetValue(float value) override;
    void Refresh();
    // The parameter's own text for position value, with its unit.
    std::string GetValueText(float value) const;
    void SetFillColour(juce::Colour colour) { mBarColour = colour; }
    // The list's look: no background, a border, the style's text colour.
    void SetLook(juce::Colour text, juce::Colour border, float borderThickness);
    void SetFontHeight(float height);

private:
    IMidiAssignmentManager& mManager;
    DeclarativeUI::IParameterController* mParamController;
    int32_t mController;
    int32_t mChannel;
    int32_t mKind;
};

}  // namespace Quarvin::JuceQuarvinLib::MidiViews
