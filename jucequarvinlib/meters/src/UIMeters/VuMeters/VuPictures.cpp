/*
 * Loads the pictures of a meter and draws its level and peak from them. The caller sets frameCount
 * before Load, which uses it to choose between a strip and a single picture. Load leaves
 * peakSegments filled when the peak comes as separate pictures and empty when bands are cut from
 * one picture, and PaintPeak chooses its method by that. LevelFrameFor and PeakFrameFor give the
 * frame numbers that the paint methods expect.
 */
#include "UIMeters/VuMeters/VuPictures.h"

#include "Images/QuarvinImageManager.h"

#include "CException.h"
#include "PathUtils.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quarvin::JuceQuarvinLib::Meters
{

namespace
{
// Truncation that sends odd values far below any index.
int TruncateIndex(float value)
{
    // Not a number fails this comparison too. The callers limit the result to the first index, so
    // odd input shows as an empty meter.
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

int VuPictures::LevelFrameFor(int frameCount, float level)
{
    // Ten frames at level 0.55 give index 5 and so frame 6. Level 1 would give index 10, which is
    // limited to 9, the last frame. Frames count from 1.
    return std::max(0, std::min(frameCount - 1, TruncateIndex(static_cast<float>(frameCount) * level))) + 1;
}

int VuPictures::PeakFrameFor(int frameCount, float peak)
{
    // Two less than the level frame for the same value: with ten frames, 0.55 gives 4. A peak
    // within the first frame's share gives -1, which means no band.
    return std::max(0, std::min(frameCount - 1, TruncateIndex(static_cast<float>(frameCount) * peak))) - 1;
}

std::string VuPictures::DefaultPeakImage(const std::string& levelImage, int frameCount)
{
    if (frameCount < 2)
        return levelImage;
    const std::string extension = GetFileExtension(levelImage);
    const bool hasExtension = extension != levelImage;
    const std::string stem = hasExtension ? levelImage.substr(0, levelImage.size() - extension.size()) : levelImage;
    return stem + std::to_string(frameCount) + (hasExtension ? extension : levelImage);
}

void VuPictures::Load(DeclarativeUI::SmartComponent& component, const std::string& levelImage, std::string peakImage,
                      int overlap, bool vertical, const char* source)
{
    const std::string name = component.getName().toStdString();
    if (!levelImage.empty())
    {
        // A strip is registered with SetImage and later read frame by frame; a single picture is
        // loaded whole. An empty name is no error and registers nothing.
        if (frameCount > 1)
        {
            if (!component.SetImage("fg-image", levelImage))
                throw CException("Can't find image strip " + levelImage + " for vumeter " + name, source, __LINE__);
        }
        else if (!component.LoadImage("fg-image", levelImage, true))
            throw CException("Can't find image " + levelImage + " for vumeter " + name, source, __LINE__);
    }
    if (peakImage.empty())
        peakImage = DefaultPeakImage(levelImage, frameCount);
    // With fewer than two frames the default is the level picture's name, so a meter without
    // either name ends here without a peak picture.
    if (peakImage.empty())
        return;
    // A whole picture is tried first. Clearing the segments matters when loading again, because
    // leftovers would make PaintPeak ignore the new picture.
    if (component.LoadImage("peak-image", peakImage, true))
    {
        peakSegments.clear();
        return;
    }
    if (frameCount < 2 || !component.SetImage("peak-image", peakImage))
        throw CException("Can't find image " + peakImage + " for vumeter " + name, source, __LINE__);
    // N frames give N - 1 segments, as the lowest level frame has no peak band. Entry i holds
    // strip frame i + 1.
    peakSegments.assign(static_cast<std::size_t>(frameCount - 1), PeakSegment{});
    float sum = 0.0f;
    // Offsets are summed from the highest segment down, since a vertical meter has its loud end at
    // the top. Three pictures 20 high with overlap 5 get offsets 0, 15 and 30 and a total of 50,
    // because no overlap is taken off after the last one.
    for (int i = frameCount - 2; i >= 0; --i)
    {
        PeakSegment& segment = peakSegments[static_cast<std::size_t>(i)];
        segment.image = component.GetStripFrame("peak-image", static_cast<uint32_t>(i + 1));
        const int pixels =
            segment.image.isValid() ? (vertical ? segment.image.getHeight() : segment.image.getWidth()) : 0;
        segment.size = static_cast<float>(pixels);
        segment.offset = sum;
        sum += segment.size - (i > 0 ? static_cast<float>(overlap) : 0.0f);
    }
    // Pixels become fractions of the total, so the segments fit a meter of another size. In the
    // example above the offsets become 0, 0.3 and 0.6 and each size 0.4. A total of 0, as when no
    // frame is valid, is left undivided.
    if (sum > 0.0f)
        for (PeakSegment& segment : peakSegments)
        {
            segment.offset /= sum;
            segment.size /= sum;
        }
}

void VuPictures::ReloadSegments(DeclarativeUI::SmartComponent& component)
{
    for (std::size_t i = 0; i < peakSegments.size(); ++i)
        peakSegments[i].image = component.GetStripFrame("peak-image", static_cast<uint32_t>(i + 1));
}

bool VuPictures::PaintLevel(juce::Graphics& g, DeclarativeUI::SmartComponent& component, float level, int levelFrame,
                            bool vertical, bool invert) const
{
    const int w = component.getWidth();
    const int h = component.getHeight();
    level = std::clamp(level, 0.0f, 1.0f);
    if (frameCount > 1)
    {
        const juce::Image frame = component.GetStripFrame("fg-image", static_cast<uint32_t>(levelFrame));
        // False is returned before anything has been drawn, so the caller can still choose another
        // way to show the level.
        if (!frame.isValid())
            return false;
        // The qualified call runs the base class's painting even if the component overrides
        // PaintSmartComponent; a virtual call would enter that override again.
        component.DeclarativeUI::SmartComponent::PaintSmartComponent(g);
        g.setOpacity(1.0f);
        // A strip's frames are usually larger than the meter: each is scaled
        // once for the size shown rather than at every paint.
        if (levelFrame >= 1 && levelFrame <= std::min(frameCount, kScaledFrames))
        {
            if (const uint32_t reloads = QuarvinImageManager::GetInstance()->GetReloadCount();
                reloads != scaledReloads)
            {
                // Scaled copies made before a reload would go on showing the old pictures.
                scaledFrames.clear();
                scaledReloads = reloads;
            }
            if (scaledFrames.size() < static_cast<std::size_t>(std::min(frameCount, kScaledFrames)))
                scaledFrames.resize(static_cast<std::size_t>(std::min(frameCount, kScaledFrames)));
            // Frames count from 1, entries from 0. Frames past kScaledFrames have no entry and are
            // scaled at each paint instead.
            scaledFrames[static_cast<std::size_t>(levelFrame - 1)].Draw(g, frame, 0, 0, w, h);
        }
        else
            g.drawImage(frame, 0, 0, w, h, 0, 0, frame.getWidth(), frame.getHeight());
        return true;
    }
    if (!component.HasImage("fg-image"))
        return false;
    const juce::Image& image = component.GetImage("fg-image");
    if (!image.isValid())
        return false;
    // The picture exists, so the answer is true, but an empty area has nothing to draw and would
    // divide by zero below.
    if (w <= 0 || h <= 0)
        return true;
    juce::Rectangle<int> dest;
    if (vertical)
    {
        const int extent = Truncate(level * h);
        dest = invert ? juce::Rectangle<int>(0, 0, w, extent) : juce::Rectangle<int>(0, h - extent, w, extent);
    }
    else
    {
        const int extent = Truncate(level * w);
        dest = invert ? juce::Rectangle<int>(w - extent, 0, extent, h) : juce::Rectangle<int>(0, 0, extent, h);
    }
    component.DeclarativeUI::SmartComponent::PaintSmartComponent(g);
    const int iw = image.getWidth();
    const int ih = image.getHeight();
    g.setOpacity(1.0f);
    // The source is cut in the same proportions as the target, so the picture is revealed in place
    // and not squeezed. Upright and 200 high, level 0.25 fills rows 150 to 199, and a picture 400
    // high supplies its rows 300 to 399.
    g.drawImage(image, dest.getX(), dest.getY(), dest.getWidth(), dest.getHeight(), iw * dest.getX() / w,
                ih * dest.getY() / h, iw * dest.getWidth() / w, ih * dest.getHeight() / h);
    return true;
}

void VuPictures::PaintPeak(juce::Graphics& g, DeclarativeUI::SmartComponent& component, float peak, int peakFrame,
                           int levelFrame, bool vertical, float cursorFraction) const
{
    const int w = component.getWidth();
    const int h = component.getHeight();
    const int p = peakFrame;
    peak = std::clamp(peak, 0.0f, 1.0f);
    g.setOpacity(1.0f);
    if (!peakSegments.empty())
    {
        // A peak frame p stands for the same value as level frame p + 2, so the peak is drawn only
        // when it is above the level. With level frame 6, p = 4 is skipped and p = 5 is shown.
        if (p < 0 || p + 2 <= levelFrame || p >= static_cast<int>(peakSegments.size()))
            return;
        const PeakSegment& segment = peakSegments[static_cast<std::size_t>(p)];
        if (!segment.image.isValid())
            return;
        // The position is cut down and the size rounded up, so a fraction of a pixel does not
        // shorten the band.
        const juce::Rectangle<int> band =
            vertical ? juce::Rectangle<int>(0, Truncate(segment.offset * h), w, Truncate(std::ceil(h * segment.size)))
                     : juce::Rectangle<int>(Truncate(segment.offset * w), 0, Truncate(std::ceil(w * segment.size)), h);
        g.drawImage(segment.image, band.getX(), band.getY(), band.getWidth(), band.getHeight(), 0, 0,
                    segment.image.getWidth(), segment.image.getHeight());
        return;
    }
    const int n = frameCount;
    juce::Rectangle<int> band;
    // With a single picture the frame numbers play no part: the band follows the peak value
    // itself.
    if (n >= 2 && (p + 2 <= levelFrame || p < 0))
        return;
    // With five frames and height 100 there are four bands of 25: p = 0 starts at row 75 and p = 3
    // at row 0. Horizontally the same two start at columns 0 and 75.
    if (vertical)
        band = n >= 2 ? juce::Rectangle<int>(0, Truncate(std::ceil((1.0 - double(p + 1) / double(n - 1)) * h)), w,
                                             Truncate(std::ceil(double(h) / double(n - 1))))
                      : juce::Rectangle<int>(0, Truncate((1.0 - peak) * h), w, Truncate(h * cursorFraction));
    else
        band = n >= 2 ? juce::Rectangle<int>(Truncate(std::ceil(double(p) * w / double(n - 1))), 0,
                                             Truncate(std::ceil(double(w) / double(n - 1))), h)
                      : juce::Rectangle<int>(Truncate(peak * w - w * cursorFraction), 0,
                                             Truncate(w * cursorFraction), h);
    if (!component.HasImage("peak-image") || w <= 0 || h <= 0 || band.isEmpty())
        return;
    const juce::Image& image = component.GetImage("peak-image");
    if (!image.isValid())
        return;
    const int iw = image.getWidth();
    const int ih = image.getHeight();
    // At least one source pixel is taken. A band 4 high in a meter 200 high, cut from a picture 20
    // high, would otherwise round to 20 * 4 / 200 = 0.
    g.drawImage(image, band.getX(), band.getY(), band.getWidth(), band.getHeight(), iw * band.getX() / w,
                ih * band.getY() / h, std::max(1, iw * band.getWidth() / w), std::max(1, ih * band.getHeight() / h));
}

}  // namespace Quarvin::JuceQuarvinLib::Meters
