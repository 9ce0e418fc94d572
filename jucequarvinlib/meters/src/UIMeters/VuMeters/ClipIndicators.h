#pragma once
// The level meters' companions: a clip light that latches at full scale, and
// a peak text in dB. A reset-mode parameter chooses how long either keeps a
// captured clip.

#include "DeclarativeUI/IViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeXml/SShared.h"
#include "Widgets/Button.h"

#include <juce_events/juce_events.h>

#include <vector>

namespace Quarvin::JuceQuarvinLib::Meters
{

// Reset-mode index to the delay of each indicator; nullopt keeps it latched.
struct ResetRule
{
    bool autoReset = false;
    int resetTimeMs = 0;
};
ResetRule ClipLightResetRule(int32_t index);

class VuMeterClip : public Button, public DeclarativeUI::IViewControlled, public juce::Timer
{
public:
    VuMeterClip(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                const std::vector<uint32_t>& paramIds, uint32_t peakParam, uint32_t resetModeParam);
    ~VuMeterClip() override;

    static VuMeterClip* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void UpdateViewFromModel(uint32_t paramId) override;
    void timerCallback() override;
    void PaintSmartComponent(juce::Graphics& g) override;
    void paint(juce::Graphics& g) override { PaintSmartComponent(g); }
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

    bool IsClipped() const { return mClipped; }
    bool IsAutoReset() const { return mAutoReset; }
    int GetResetTime() const { return mResetTime; }
    void SetResetTime(int ms);
    void SetGlowMargins(float vertical, float horizontal)
    {
        mGlowMarginVertical = vertical;
        mGlowMarginHorizontal = horizontal;
    }

private:
    void Clear();

    uint32_t mPeakParam = kNoParam;
    uint32_t mResetModeParam = kNoParam;
    int mResetTime = 0;
    bool mClipped = false;
    bool mAutoReset = false;
    float mGlowMarginVertical = 0.0f;
    float mGlowMarginHorizontal = 0.0f;
};

class VuMeterPeakDisplay : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled, public juce::Timer
{
public:
    // resetModeParam kNoParam: none.
    VuMeterPeakDisplay(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                       const std::vector<uint32_t>& valueParams, uint32_t resetModeParam);
    ~VuMeterPeakDisplay() override;

    // Throws CException when the binding names no value parameter.
    static VuMeterPeakDisplay* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    void UpdateViewFromModel(uint32_t paramId) override;
    void timerCallback() override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;

    float GetShownValue() const { return mShownValue; }
    bool IsAutoReset() const { return mAutoReset; }
    int GetResetTime() const { return mResetTime; }
    void SetResetTime(int ms) { mResetTime = ms; }
    void SetDisplayDb(bool on);

private:
    void UpdateText();
    // The largest current value of the value parameters, at least 0.
    void TakeLargest();

    std::vector<uint32_t> mValueParams;
    uint32_t mResetModeParam = kNoParam;
    bool mAutoReset = false;
    int mResetTime = 1500;
    float mShownValue = 0.0f;
    bool mDisplayDb = true;
};

}  // namespace Quarvin::JuceQuarvinLib::Meters
