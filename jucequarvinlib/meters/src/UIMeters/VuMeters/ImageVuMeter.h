#pragma once
// The level meter drawn from pictures: one image revealed in proportion to
// the level, or a strip of frames of which the level's frame is shown whole;
// the peak is a band cut from a peak picture or one of several segment
// pictures.

#include "UIMeters/VuMeters/IVuMeter.h"
#include "UIMeters/VuMeters/VuPictures.h"

namespace Quarvin::JuceQuarvinLib::Meters
{

class ImageVuMeter : public IVuMeter
{
public:
    using IVuMeter::IVuMeter;

    // Throws CException for a picture that cannot be found.
    static ImageVuMeter* Create(xml_tools::Node* node, const std::string& name, SShared& shared);
    void InitFromXML(xml_tools::Node* node, SShared& shared) override;
    bool NeedsRepaint(bool isPeak, float oldValue, float newValue) override;
    void OnLevelUpdated() override;
    void OnPeakUpdated() override;
    void PaintSmartComponent(juce::Graphics& g) override;

    int GetFrameCount() const { return mPictures.frameCount; }
    int GetLevelFrame() const { return mLevelFrame; }
    int GetPeakFrame() const { return mPeakFrame; }
    const std::vector<VuPictures::PeakSegment>& GetPeakSegments() const { return mPictures.peakSegments; }
    const VuPictures& GetPictures() const { return mPictures; }

private:
    VuPictures mPictures;
    int mLevelFrame = 1;
    int mPeakFrame = -1;
};

}  // namespace Quarvin::JuceQuarvinLib::Meters
