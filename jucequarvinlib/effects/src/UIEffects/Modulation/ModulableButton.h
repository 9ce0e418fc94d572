#pragma once
// An on/off button that is also a modulation destination. Its second bound
// parameter is the on/off amount of the source the modulation manager has
// picked: in assign mode a click switches that amount instead of the
// button's own value. An optional third, four-state parameter says that an
// ASSIGN source drives the button: it then shows its assigned images and is
// disabled outside assign mode.

#include "DeclarativeUI/ModulationManagerDest.h"
#include "Widgets/ButtonControlled.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Effects
{

class ModulableButton : public ButtonControlled, public ModulationManagerDest
{
public:
    static constexpr uint32_t kDefaultModColour = 0xFFE88723u;
    static constexpr int32_t kAmountIndex = 1;
    static constexpr int32_t kFeedbackIndex = 2;
    // The feedback parameter's values.
    enum FeedbackState : int32_t
    {
        kFeedbackOff = 0,
        kFeedbackAssignedOff = 1,
        kFeedbackAssignedOn = 2,
        kFeedbackOn = 3,
    };

    ModulableButton(const std::string& name, bool toggleMode, DeclarativeUI::IParameterControllerGenerator* generator,
                    const std::vector<uint32_t>& paramIds);
    ~ModulableButton() override;

    // The XML factory of "modbutton"; throws CException on a bad binding.
    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    int32_t GetAmountParamIdx() override { return kAmountIndex; }
    int32_t GetActivatedParamIdx() override { return -1; }
    int32_t GetAssignedParamIdx() override { return -1; }
    void SetDestIndex(std::size_t) override {}
    float GetNeutralAmount() override { return 0.0f; }
    void SetAssignMode(bool on) override;

    void UpdateViewFromModel(uint32_t paramId) override;
    void UpdateAfterChildrenLoading() override;
    void GetDisplayedParamInfo(std::vector<DeclarativeUI::STooltipEntry>& entries) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    // The button base paints its face directly; this one goes through the
    // component's paint hook like every smart component.
    void paint(juce::Graphics& g) override;
    void PaintSmartComponent(juce::Graphics& g) override;

    bool IsAssignMode() const { return mAssignMode; }
    bool HasFeedback() const { return mHasFeedback; }
    int32_t GetFeedbackState() const { return mFeedbackState; }
    uint32_t GetModColour() const { return mModColour; }
    bool IsAmountOn();

private:
    // Checks the bound parameters and reads the button's own attributes.
    void ReadModulationAttributes(xml_tools::Node* node, SShared& shared);
    void SwitchAmount();
    void EmitHasModulation(bool on);
    void UpdateEnabled();
    // The state image standing in for the button's own one; null for none.
    const juce::Image* AssignedImage() const;

    bool mPressTaken = false;
    bool mAssignMode = false;
    bool mHasFeedback = false;
    uint32_t mModColour = kDefaultModColour;
    int32_t mFeedbackState = kFeedbackOff;
    std::unique_ptr<boost::signals2::signal<void(int)>> mHasModulation;
};

}  // namespace Quarvin::JuceQuarvinLib::Effects
