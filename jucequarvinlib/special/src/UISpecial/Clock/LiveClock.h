#pragma once
// A clock face whose hand shows one parameter as a phase (0..1 is one turn,
// from twelve o'clock clockwise), with a fading trail of its last positions.
// It runs no timer: every parameter update moves the hand.

#include "UISpecial/Clock/ClockHistory.h"

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

namespace Quarvin::JuceQuarvinLib::Special
{

class LiveClock : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    LiveClock(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId);
    ~LiveClock() override;

    static LiveClock* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void UpdateViewFromModel(uint32_t paramId) override;
    void PaintSmartComponent(juce::Graphics& g) override;
    const DeclarativeUI::AttributesMap& GetAttributesMap() const override;

    const ClockHistory& GetHistory() const { return mHistory; }

private:
    ClockHistory mHistory;
};

}  // namespace Quarvin::JuceQuarvinLib::Special
