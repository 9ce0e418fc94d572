#pragma once
// The level meter drawn without images: a bar in the foreground colour that
// changes colour above thresholds and turns to a clipping colour while the
// peak clips, with an optional backlit stripe, a side glow and a peak marker.

#include "UIMeters/VuMeters/IVuMeter.h"

#include <cstdint>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Meters
{

class SoftVuMeter : public IVuMeter
{
public:
    struct ColourStep
    {
        float threshold = 0.0f;
        uint32_t colour = 0;
    };

    using IVuMeter::IVuMeter;

    static SoftVuMeter* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    void InitFromXML(xml_tools::Node* node, SShared& shared) override;
    bool NeedsRepaint(bool isPeak, float oldValue, float newValue) override;
    void PaintSmartComponent(juce::Graphics& g) override;

    const std::vector<ColourStep>& GetColourSteps() const { return mColourSteps; }
    float GetClipThreshold() const { return mClipThreshold; }
    uint32_t GetClipColour() const { return mClipColour; }
    // The middle of a backlit segment: each channel moved towards white.
    static uint32_t Brighten(uint32_t colour, float backlight);

private:
    // Thresholds in dB on the meter's own scale.
    float MapDecibels(float db);
    void DrawSegment(juce::Graphics& g, uint32_t colour, bool first, float from, float to);

    std::vector<ColourStep> mColourSteps;
    float mClipThreshold = 0.0f;
    uint32_t mClipColour = 0;
    float mBacklight = 0.0f;
    float mGlow = 0.0f;
    float mSeparationThickness = 1.0f;
};

}  // namespace Quarvin::JuceQuarvinLib::Meters
