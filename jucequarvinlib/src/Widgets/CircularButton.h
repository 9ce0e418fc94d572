#pragma once
// A momentary button that moves a discrete parameter a fixed number of steps
// per click, wrapping around at the ends or stopping there. It looks pressed
// while held; other widgets show the value.

#include "DeclarativeUI/IViewControlled.h"
#include "Widgets/Button.h"

namespace Quarvin::JuceQuarvinLib
{

class CircularButton : public Button, public DeclarativeUI::IViewControlled
{
public:
    CircularButton(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId,
                   int step, bool wrap);
    ~CircularButton() override;

    // The XML factory of "circularbutton".
    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    // The index reached from index by step among count values (count >= 1).
    static int32_t NextIndex(int32_t index, int32_t step, int32_t count, bool wrap);

    // Moves the parameter by the step.
    void Step();
    int GetStep() const { return mStep; }
    bool GetWrap() const { return mWrap; }

    // The parameter holds the state; the button does not show it.
    void UpdateViewFromModel(uint32_t) override {}
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;

private:
    int mStep;
    bool mWrap;
    bool mMouseDownConsumed = false;
    bool mInspectionPress = false;
};

}  // namespace Quarvin::JuceQuarvinLib
