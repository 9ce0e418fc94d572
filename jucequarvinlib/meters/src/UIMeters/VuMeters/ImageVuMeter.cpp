/*
 * Draws the level and peak of the base meter from pictures, either a strip of frames or a single
 * image. The base class steps the ballistics and calls back here: NeedsRepaint compares the new
 * value with the stored frame, then the update hooks store the new frame, which painting uses.
 * With one frame or none the frame numbers stay untouched and the values themselves decide.
 */
#include "UIMeters/VuMeters/ImageVuMeter.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeXml/UIBuilderUtils.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace Quarvin::JuceQuarvinLib::Meters
{

namespace Utils = UIBuilderUtils;

ImageVuMeter* ImageVuMeter::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SParameterAttribute record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    // InitFromXML may throw, and the unique_ptr then frees the meter; on success the caller takes
    // ownership.
    auto meter = std::make_unique<ImageVuMeter>(name, shared.generator, record.paramId);
    meter->InitFromXML(node, shared);
    return meter.release();
}

void ImageVuMeter::InitFromXML(xml_tools::Node* node, SShared& shared)
{
    // The base must go first: Load needs mVertical, and the peak rule at the end needs
    // peakHoldTicks and replaces the base's own result.
    IVuMeter::InitFromXML(node, shared);
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    const auto integer = [&](const char* attribute) {
        // A missing attribute gives 0, and negative numbers are raised to 0.
        return std::max(0, DeclarativeUI::GetBoundedAttribute<int32_t>(attribute, node, style, 0,
                                                                     shared.numericConstants,
                                                                     std::numeric_limits<int32_t>::max()));
    };
    mPictures.frameCount = integer("image-nb");
    const std::string levelImage = Utils::GetAttributeString("fg-image", node, style, "", shared);
    const int overlap = integer("peak-image-overlap");
    const std::string peakImage = Utils::GetAttributeString("peak-image", node, style, "", shared);
    mPictures.Load(*this, levelImage, peakImage, overlap, mVertical, "VuMeterViews");
    // The picture meter shows a peak without a cursor size.
    mBallistics.peakEnabled = mBallistics.peakHoldTicks > 0;
}

bool ImageVuMeter::NeedsRepaint(bool isPeak, float oldValue, float newValue)
{
    const int n = mPictures.frameCount;
    // With a strip the old value plays no part: many small changes within one frame cause no
    // repaint, but the step that reaches the next frame does.
    if (n > 1)
        return isPeak ? VuPictures::PeakFrameFor(n, newValue) != mPeakFrame
                      : VuPictures::LevelFrameFor(n, newValue) != mLevelFrame;
    return std::fabs(oldValue - newValue) > 0.00001f;
}

void ImageVuMeter::OnLevelUpdated()
{
    // Runs after NeedsRepaint has compared against the old frame, so it is the right place to
    // replace it.
    if (mPictures.frameCount > 1)
        mLevelFrame = VuPictures::LevelFrameFor(mPictures.frameCount, mBallistics.level);
}

void ImageVuMeter::OnPeakUpdated()
{
    if (mPictures.frameCount > 1)
        mPeakFrame = VuPictures::PeakFrameFor(mPictures.frameCount, mBallistics.peak);
}

void ImageVuMeter::PaintSmartComponent(juce::Graphics& g)
{
    mPictures.PaintLevel(g, *this, mBallistics.level, mLevelFrame, mVertical, mInvert);
    // The peak is clamped but the level is not, so a level of 1.0 or more hides the peak.
    if (mBallistics.peakEnabled && std::clamp(mBallistics.peak, 0.0f, 1.0f) > mBallistics.level)
        mPictures.PaintPeak(g, *this, mBallistics.peak, mPeakFrame, mLevelFrame, mVertical, mPeakCursorFraction);
}

}  // namespace Quarvin::JuceQuarvinLib::Meters
