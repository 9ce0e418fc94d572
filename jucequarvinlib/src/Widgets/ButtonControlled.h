#pragma once
// A button whose state mirrors a parameter: clicks write its on or off value,
// parameter changes set the state.

#include "DeclarativeUI/IViewControlled.h"
#include "Widgets/Button.h"

namespace Quarvin::JuceQuarvinLib
{

class ButtonControlled : public Button, public DeclarativeUI::IViewControlled
{
public:
    ButtonControlled(const std::string& name, bool toggleMode, DeclarativeUI::IParameterControllerGenerator* generator,
                     uint32_t paramId);
    // Bound to several parameters in order; the first is the button's own.
    ButtonControlled(const std::string& name, bool toggleMode, DeclarativeUI::IParameterControllerGenerator* generator,
                     const std::vector<uint32_t>& paramIds);
    ~ButtonControlled() override;

    // The XML factory of "buttoncontrolled" and "icon-buttoncontrolled".
    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    void SetButtonControlledAttributes(xml_tools::Node* node, SShared& shared);
    // Whether a value shows the on state: any value above 0, or for n
    // discrete values the on value's index.
    static bool MatchesOn(float value, float onValue, int32_t discreteCount);

    void SetToggleState(bool on) override;
    void UpdateViewFromModel(uint32_t paramId) override;
    void UpdateModelFromView();
    void UpdateAfterChildrenLoading() override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;

    float GetOnValue() const { return mOnValue; }
    // Selection buttons of one parameter each press a value of their own.
    void SetOnValue(float value) { mOnValue = value; }
    float GetOffValue() const { return mOffValue; }
    bool IsInverted() const { return mInvert; }

private:
    class ButtonTimerReset : public juce::Timer
    {
    public:
        explicit ButtonTimerReset(ButtonControlled& owner) : mOwner(owner) {}
        void timerCallback() override;
        int mDuration = 0;
        int mRemaining = 0;
        float mStartLevel = 0.0f;

    private:
        ButtonControlled& mOwner;
    };

    bool mInvert = false;
    float mOnValue = 1.0f;
    float mOffValue = 0.0f;
    bool mMidiOnly = false;
    bool mMouseDownConsumed = false;
    ButtonTimerReset mResetTimer{*this};
};

}  // namespace Quarvin::JuceQuarvinLib
