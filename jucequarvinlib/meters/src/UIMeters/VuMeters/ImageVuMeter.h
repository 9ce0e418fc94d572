#pragma once
// The level meter drawn from pictures: one image revealed in proportion to
// the level, or a strip of frames of which the level's frame is shown whole;
// the peak is a band cut from a peak picture or one of several segment
// pictures.

#include "UIMeters/VuMeters/IVuMeter.h"

#include <vector>

namespace Quarvin::JuceQuarvinLib::Meters
{

class ImageVuMeter : public IVuMeter
{
public:
    struct PeakSegment
    {
        juce::Image image;
        float offset = 0.0f;  // fractions of the meter's length
        float size = 1.0f;
    };

    using IVuMeter::IVuMeter;

    // Throws CException for a picture that cannot be found.
    static ImageVuMeter* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    void InitFromXML(xml_tools::Node* node, SShared& shared) override;
    bool NeedsRepaint(bool isPeak, float oldValue, float newValue) override;
    void OnLevelChanged() override;
    void OnPeakChanged() override;
    void PaintSmartComponent(juce::Graphics& g) override;

    int GetFrameCount() const { return mFrameCount; }
    int GetLevelFrame() const { return mLevelFrame; }
    int GetPeakFrame() const { return mPeakFrame; }
    const std::vector<PeakSegment>& GetPeakSegments() const { return mPeakSegments; }
    // The strip's frame for a level (1..N) and the peak band for a peak
    // (-1..N-2); odd values count as 0.
    static int LevelFrameFor(int frameCount, float level);
    static int PeakFrameFor(int frameCount, float peak);
    // The peak picture when none is named: the strip's last frame file, or
    // the level picture itself.
    static std::string DefaultPeakImage(const std::string& levelImage, int frameCount);

private:
    void PaintPeak(juce::Graphics& g, float peak);

    int mFrameCount = 0;
    int mLevelFrame = 1;
    std::vector<PeakSegment> mPeakSegments;
    int mPeakFrame = -1;
};

}  // namespace Quarvin::JuceQuarvinLib::Meters
