#pragma once
// An activity display: indicator children light in the active colour when
// a bound parameter reports activity and go dark 300 ms after the last
// lighting. Bound to a list of parameters, each lights its own indicator
// when its value reaches 1; bound to one, its value picks the indicator.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include <juce_events/juce_events.h>

#include <vector>

namespace Quarvin::JuceQuarvinLib::Effects
{

class VoiceModulator : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled, public juce::Timer
{
public:
    static constexpr int kHoldMs = 300;

    static VoiceModulator* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    VoiceModulator(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                   const std::vector<uint32_t>& ids, bool listMode, uint32_t activeColour);
    ~VoiceModulator() override;

    // Throws CException without an indicator: the value picks among them.
    void UpdateAfterChildrenLoading() override;
    void UpdateViewFromModel(uint32_t paramId) override;
    void timerCallback() override;

    bool IsLit(std::size_t i) const { return i < mLit.size() && mLit[i]; }
    int LastLit() const { return mLastLit; }

private:
    SmartComponent* Indicator(std::size_t i) const;
    void Light(std::size_t i);
    void PutOut(std::size_t i);

    uint32_t mActiveColour = 0;
    uint32_t mSavedColour = 0;
    uint32_t mFirstParameter = 0;
    bool mListMode = false;
    int mLastLit = -1;
    std::vector<bool> mLit;
};

}  // namespace Quarvin::JuceQuarvinLib::Effects
