#include "UIMeters/VuMeters/ImageVuMeter.h"

#include "DeclarativeUI/ParametersAttributes.h"
#include "DeclarativeXml/UIBuilderUtils.h"

#include "CException.h"
#include "CLog.h"
#include "PathUtils.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace Quarvin::JuceQuarvinLib::Meters
{

namespace Utils = UIBuilderUtils;

namespace
{
// Truncation that sends odd values far below any index.
int TruncateIndex(float value)
{
    if (!(value > -1.0e9f))
        return std::numeric_limits<int>::min() / 2;
    return value >= 1.0e9f ? 1000000000 : static_cast<int>(value);
}

int Truncate(double value)
{
    if (!std::isfinite(value))
        return 0;
    return static_cast<int>(std::clamp(value, -1.0e8, 1.0e8));
}
}  // namespace

int ImageVuMeter::LevelFrameFor(int frameCount, float level)
{
    return std::max(0, std::min(frameCount - 1, TruncateIndex(static_cast<float>(frameCount) * level))) + 1;
}

int ImageVuMeter::PeakFrameFor(int frameCount, float peak)
{
    return std::max(0, std::min(frameCount - 1, TruncateIndex(static_cast<float>(frameCount) * peak))) - 1;
}

std::string ImageVuMeter::DefaultPeakImage(const std::string& levelImage, int frameCount)
{
    if (frameCount < 2)
        return levelImage;
    const std::string extension = GetFileExtension(levelImage);
    const bool hasExtension = extension != levelImage;
    const std::string stem = hasExtension ? levelImage.substr(0, levelImage.size() - extension.size()) : levelImage;
    return stem + std::to_string(frameCount) + (hasExtension ? extension : levelImage);
}

ImageVuMeter* ImageVuMeter::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    const SParameterAttribute record = ParametersAttributes::GetParameterAttribute(node, name, shared);
    auto meter = std::make_unique<ImageVuMeter>(name, shared.generator, record.paramId);
    meter->InitFromXML(node, shared);
    return meter.release();
}

void ImageVuMeter::InitFromXML(xml_tools::Node* node, SShared& shared)
{
    IVuMeter::InitFromXML(node, shared);
    const xml_tools::Node* style = Utils::GetPredefinedStyle(node, shared);
    const std::string name = getName().toStdString();
    const auto integer = [&](const char* attribute) {
        return std::max(0, DeclarativeUI::GetBoundedAttribute<int32_t>(attribute, node, style, 0,
                                                                     shared.numericConstants,
                                                                     std::numeric_limits<int32_t>::max()));
    };
    mFrameCount = integer("image-nb");
    const std::string levelImage = Utils::GetAttributeString("fg-image", node, style, "", shared);
    const int overlap = integer("peak-image-overlap");
    std::string peakImage = Utils::GetAttributeString("peak-image", node, style, "", shared);

    if (!levelImage.empty())
    {
        if (mFrameCount > 1)
        {
            if (!SetImage("fg-image", levelImage))
                throw CException("Can't find image strip " + levelImage + " for vumeter " + name, "VuMeterViews",
                                 __LINE__);
        }
        else if (!LoadImage("fg-image", levelImage, true))
            throw CException("Can't find image " + levelImage + " for vumeter " + name, "VuMeterViews", __LINE__);
    }
    if (peakImage.empty())
        peakImage = DefaultPeakImage(levelImage, mFrameCount);
    if (!peakImage.empty())
    {
        if (LoadImage("peak-image", peakImage, true))
            mPeakSegments.clear();
        else if (mFrameCount >= 2 && SetImage("peak-image", peakImage))
        {
            mPeakSegments.assign(static_cast<std::size_t>(mFrameCount - 1), PeakSegment{});
            float sum = 0.0f;
            for (int i = mFrameCount - 2; i >= 0; --i)
            {
                PeakSegment& segment = mPeakSegments[static_cast<std::size_t>(i)];
                segment.image = GetStripFrame("peak-image", static_cast<uint32_t>(i + 1));
                const int pixels =
                    segment.image.isValid() ? (mVertical ? segment.image.getHeight() : segment.image.getWidth()) : 0;
                segment.size = static_cast<float>(pixels);
                segment.offset = sum;
                sum += segment.size - (i > 0 ? static_cast<float>(overlap) : 0.0f);
            }
            if (sum > 0.0f)
                for (PeakSegment& segment : mPeakSegments)
                {
                    segment.offset /= sum;
                    segment.size /= sum;
                }
        }
        else
            throw CException("Can't find image " + peakImage + " for vumeter " + name, "VuMeterViews", __LINE__);
    }
    // The picture meter shows a peak without a cursor size.
    mBallistics.peakEnabled = mBallistics.peakHoldTicks > 0;
}

bool ImageVuMeter::NeedsRepaint(bool isPeak, float oldValue, float newValue)
{
    if (mFrameCount > 1)
        return isPeak ? PeakFrameFor(mFrameCount, newValue) != mPeakFrame
                      : LevelFrameFor(mFrameCount, newValue) != mLevelFrame;
    return std::fabs(oldValue - newValue) > 0.00001f;
}

void ImageVuMeter::OnLevelChanged()
{
    if (mFrameCount > 1)
        mLevelFrame = LevelFrameFor(mFrameCount, mBallistics.level);
}

void ImageVuMeter::OnPeakChanged()
{
    if (mFrameCount > 1)
        mPeakFrame = PeakFrameFor(mFrameCount, mBallistics.peak);
}

void ImageVuMeter::PaintSmartComponent(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const float level = std::clamp(mBallistics.level, 0.0f, 1.0f);
    if (mFrameCount > 1)
    {
        const juce::Image frame = GetStripFrame("fg-image", static_cast<uint32_t>(mLevelFrame));
        if (frame.isValid())
        {
            SmartComponent::PaintSmartComponent(g);
            g.setOpacity(1.0f);
            g.drawImage(frame, 0, 0, w, h, 0, 0, frame.getWidth(), frame.getHeight());
        }
    }
    else if (HasImage("fg-image"))
    {
        const juce::Image& image = GetImage("fg-image");
        if (image.isValid() && w > 0 && h > 0)
        {
            juce::Rectangle<int> dest;
            if (mVertical)
            {
                const int extent = Truncate(level * h);
                dest = mInvert ? juce::Rectangle<int>(0, 0, w, extent) : juce::Rectangle<int>(0, h - extent, w, extent);
            }
            else
            {
                const int extent = Truncate(level * w);
                dest = mInvert ? juce::Rectangle<int>(w - extent, 0, extent, h) : juce::Rectangle<int>(0, 0, extent, h);
            }
            SmartComponent::PaintSmartComponent(g);
            const int iw = image.getWidth();
            const int ih = image.getHeight();
            g.setOpacity(1.0f);
            g.drawImage(image, dest.getX(), dest.getY(), dest.getWidth(), dest.getHeight(), iw * dest.getX() / w,
                        ih * dest.getY() / h, iw * dest.getWidth() / w, ih * dest.getHeight() / h);
        }
    }
    const float peak = std::clamp(mBallistics.peak, 0.0f, 1.0f);
    if (mBallistics.peakEnabled && peak > mBallistics.level)
        PaintPeak(g, peak);
}

void ImageVuMeter::PaintPeak(juce::Graphics& g, float peak)
{
    const int w = getWidth();
    const int h = getHeight();
    const int p = mPeakFrame;
    g.setOpacity(1.0f);
    if (!mPeakSegments.empty())
    {
        if (p < 0 || p + 2 <= mLevelFrame || p >= static_cast<int>(mPeakSegments.size()))
            return;
        const PeakSegment& segment = mPeakSegments[static_cast<std::size_t>(p)];
        if (!segment.image.isValid())
            return;
        const juce::Rectangle<int> band =
            mVertical ? juce::Rectangle<int>(0, Truncate(segment.offset * h), w, Truncate(std::ceil(h * segment.size)))
                      : juce::Rectangle<int>(Truncate(segment.offset * w), 0, Truncate(std::ceil(w * segment.size)), h);
        g.drawImage(segment.image, band.getX(), band.getY(), band.getWidth(), band.getHeight(), 0, 0,
                    segment.image.getWidth(), segment.image.getHeight());
        return;
    }
    const int n = mFrameCount;
    juce::Rectangle<int> band;
    if (mVertical)
    {
        if (n >= 2)
        {
            if (p + 2 <= mLevelFrame || p < 0)
                return;
            band = {0, Truncate(std::ceil((1.0 - double(p + 1) / double(n - 1)) * h)), w,
                    Truncate(std::ceil(double(h) / double(n - 1)))};
        }
        else
            band = {0, Truncate((1.0 - peak) * h), w, Truncate(h * mPeakCursorFraction)};
    }
    else
    {
        if (n >= 2)
        {
            if (p + 2 <= mLevelFrame || p < 0)
                return;
            band = {Truncate(std::ceil(double(p) * w / double(n - 1))), 0, Truncate(std::ceil(double(w) / double(n - 1))),
                    h};
        }
        else
            band = {Truncate(peak * w - w * mPeakCursorFraction), 0, Truncate(w * mPeakCursorFraction), h};
    }
    if (!HasImage("peak-image") || w <= 0 || h <= 0 || band.isEmpty())
        return;
    const juce::Image& image = GetImage("peak-image");
    if (!image.isValid())
        return;
    const int iw = image.getWidth();
    const int ih = image.getHeight();
    g.drawImage(image, band.getX(), band.getY(), band.getWidth(), band.getHeight(), iw * band.getX() / w,
                ih * band.getY() / h, std::max(1, iw * band.getWidth() / w), std::max(1, ih * band.getHeight() / h));
}

}  // namespace Quarvin::JuceQuarvinLib::Meters
