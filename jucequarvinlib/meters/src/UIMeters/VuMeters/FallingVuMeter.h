#pragma once
// The older picture meter: every rise of the value restarts a linear fall of
// the shown level to zero, and an optional peak holds the highest level for
// a while before it sinks to the level. Without a level picture it draws a
// plain bar with an edge line.

#include "UIMeters/VuMeters/VuPictures.h"

#include "DeclarativeUI/FrameClock.h"
#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"

#include <juce_events/juce_events.h>


namespace Quarvin::JuceQuarvinLib::Meters
{

class FallingVuMeter : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled,
                       public DeclarativeUI::ClockedTimer
{
public:
    struct Settings
    {
        bool vertical = true;
        bool invert = false;
        bool goBackToZero = true;
        int zeroTicks = 10;
        bool showPeak = false;
        int peakCursorSize = 3;
        int peakShowTicks = 10;
        bool useParamMapping = false;
        int edgeSize = 4;
        uint32_t edgeColour = DeclarativeUI::kColourNotSet;
    };

    FallingVuMeter(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId,
                   const Settings& settings);
    ~FallingVuMeter() override;

    // Throws CException for a picture that cannot be found or a truth value
    // other than 0 or 1.
    static FallingVuMeter* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    // Milliseconds to whole ticks of the fall; at least one, so a rise always
    // shows and nothing divides by zero.
    static int FallTicks(double ms);

    void UpdateViewFromModel(uint32_t paramId) override;
    void timerCallback() override;
    void UpdateAfterChildrenLoading() override;
    void UpdateLayout() override;
    void PaintSmartComponent(juce::Graphics& g) override;
    // One step of the ballistics (each tick and each new value).
    void UpdateLevel();

    float GetLevel() const { return mLevel; }
    float GetPeak() const { return mPeak; }
    int GetLevelFrame() const { return mLevelFrame; }
    int GetPeakFrame() const { return mPeakFrame; }
    int GetEdgePixels() const { return mEdgePixels; }
    const Settings& GetSettings() const { return mSettings; }
    VuPictures& Pictures() { return mPictures; }

private:
    // Everything a tick reads and writes besides the bound value.
    struct State
    {
        float target, level, peak, step;
        int zeroCounter, peakCounter, levelFrame, peakFrame;
        // The peak's smoothing only nears its target: steps too small to
        // repaint count as rest.
        bool RestsAt(const State& other) const;
    };
    State CurrentState() const
    {
        return {mTarget, mLevel, mPeak, mStep, mZeroCounter, mPeakCounter, mLevelFrame, mPeakFrame};
    }
    bool NeedsTicks() const { return mSettings.goBackToZero || mSettings.showPeak; }
    float MappedValue();
    void RepaintIfShowing();
    bool Moved(float from, float to) const;

    Settings mSettings;
    float mTarget = 0.0f;
    float mLevel = 0.0f;
    float mPeak = 0.0f;
    float mStep = 0.0f;
    int mZeroCounter = 0;
    int mPeakCounter = 0;
    VuPictures mPictures;
    int mLevelFrame = 1;
    int mPeakFrame = -1;
    float mPeakCursorFraction = 0.1f;
    int mEdgePixels = 0;
};

}  // namespace Quarvin::JuceQuarvinLib::Meters
