#pragma once
// A waiting animation: the component's own text (an icon glyph, say) turns
// about its centre, one turn per period, while spinning and visible.

#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

namespace Quarvin::JuceQuarvinLib::Special
{

class Spinner : public DeclarativeUI::SmartComponent, private juce::Timer
{
public:
    static constexpr int kTickMs = 20;

    // A period of 0 or below, or not finite, is refused with CException.
    Spinner(const std::string& name, float period);
    ~Spinner() override;

    // Throws CException without "period" and for a bad "spinning".
    static Spinner* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void SetSpinning(bool on);
    bool IsSpinning() const { return mSpinning; }
    bool IsTurning() const { return isTimerRunning(); }
    float GetAngleStep() const { return mStep; }
    float GetAngle() const { return mTextRotation; }
    // One tick of the animation.
    void Tick();

    void visibilityChanged() override;

private:
    void timerCallback() override { Tick(); }

    bool mSpinning = true;
    float mStep = 0.0f;
};

}  // namespace Quarvin::JuceQuarvinLib::Special
