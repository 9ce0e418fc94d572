#pragma once
// The pictures of the picture meters: a level strip or a revealed single
// picture, and the peak as bands of a picture or as segment pictures. Both
// picture meters load and draw through this.

#include "DeclarativeUI/SmartComponent.h"
#include "Images/ScaledPicture.h"

#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Meters
{

struct VuPictures
{
    struct PeakSegment
    {
        juce::Image image;
        float offset = 0.0f;  // fractions of the meter's length
        float size = 1.0f;
    };

    // Registers the pictures with the component. Throws CException (with
    // that source) for a picture that cannot be found.
    void Load(DeclarativeUI::SmartComponent& component, const std::string& levelImage, std::string peakImage,
              int overlap, bool vertical, const char* source);
    // Segment pictures again, after a resize (sizes and offsets stay).
    void ReloadSegments(DeclarativeUI::SmartComponent& component);

    // The strip's frame for a level (1..N) and the peak band for a peak
    // (-1..N-2); odd values count as 0.
    static int LevelFrameFor(int frameCount, float level);
    static int PeakFrameFor(int frameCount, float peak);
    // The peak picture when none is named: the strip's last frame file, or
    // the level picture itself.
    static std::string DefaultPeakImage(const std::string& levelImage, int frameCount);

    // Draws the level; false when there is no picture for it.
    bool PaintLevel(juce::Graphics& g, DeclarativeUI::SmartComponent& component, float level, int levelFrame,
                    bool vertical, bool invert) const;
    void PaintPeak(juce::Graphics& g, DeclarativeUI::SmartComponent& component, float peak, int peakFrame,
                   int levelFrame, bool vertical, float cursorFraction) const;

    int frameCount = 0;
    std::vector<PeakSegment> peakSegments;
    // The strip's frames as last drawn, by frame (the first kScaledFrames).
    static constexpr int kScaledFrames = 128;
    mutable std::vector<ScaledPicture> scaledFrames;
    // The image manager's reloads when they were kept: a reload lets go of them.
    mutable uint32_t scaledReloads = 0;
};

}  // namespace Quarvin::JuceQuarvinLib::Meters
