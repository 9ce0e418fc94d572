#pragma once
// The base of the level meters: one bound level parameter, its value scale,
// and the 40 ms ballistics. Subclasses draw and say which changes are worth
// a repaint.

#include "UIMeters/VuMeters/VuLevelModel.h"

#include "DeclarativeUI/FrameClock.h"
#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include <juce_events/juce_events.h>

namespace Quarvin::JuceQuarvinLib::Meters
{

class IVuMeter : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled,
                 public DeclarativeUI::ClockedTimer
{
public:
    IVuMeter(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId);
    ~IVuMeter() override;

    // Throws CException for an unknown "vu-mapping".
    virtual void InitFromXML(xml_tools::Node* node, SShared& shared);
    virtual bool NeedsRepaint(bool isPeak, float oldValue, float newValue) = 0;
    virtual void OnLevelUpdated() {}
    virtual void OnPeakUpdated() {}
    virtual float MapValue(float value);

    void UpdateViewFromModel(uint32_t paramId) override;
    void timerCallback() override;
    void UpdateAfterChildrenLoading() override;
    // One tick of level and peak, with the repaint tests.
    void UpdateLevel();

    float GetLevel() const { return mBallistics.level; }
    float GetPeak() const { return mBallistics.peak; }
    float GetTarget() const { return mBallistics.target; }
    bool IsVertical() const { return mVertical; }
    bool IsPeakEnabled() const { return mBallistics.peakEnabled; }
    const VuBallistics& GetBallistics() const { return mBallistics; }
    int GetPeakCursorSize() const { return mPeakCursorSize; }
    float GetPeakCursorFraction() const { return mPeakCursorFraction; }
    // The meter's length along its axis, in pixels.
    int GetLength() const { return mVertical ? getHeight() : getWidth(); }

protected:
    VuScale mScale = VuScale::kPpm;
    bool mVertical = true;
    int mPeakCursorSize = 0;
    bool mInvert = false;
    VuBallistics mBallistics;
    float mPeakCursorFraction = 0.1f;
};

}  // namespace Quarvin::JuceQuarvinLib::Meters
