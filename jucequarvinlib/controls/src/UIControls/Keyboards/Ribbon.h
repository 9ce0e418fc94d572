#pragma once
// A strip bound to one parameter that rests at 0.5: dragging moves it with
// the distance from the press point, release springs it back. An indicator
// shows for a second after each change.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

namespace Quarvin::JuceQuarvinLib
{

class Ribbon : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled, public juce::Timer
{
public:
    static constexpr int kIndicatorMs = 1000;

    Ribbon(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId);
    ~Ribbon() override;

    // The XML factory of "ribbon".
    static DeclarativeUI::SmartComponent* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void PaintSmartComponent(juce::Graphics& g) override;
    void UpdateViewFromModel(uint32_t paramId) override;
    void timerCallback() override;

    bool IsIndicatorShown() const { return mIndicatorShown; }
    int GetPressX() const { return mPressX; }
    int GetTravel() const;

private:
    bool mIndicatorShown = false;
    int mPressX = -1;
};

}  // namespace Quarvin::JuceQuarvinLib
