#pragma once
// A picture shown at another size than its own, kept scaled for the size and
// scale it is drawn at: a paint then copies its pixels instead of resampling
// the source each time. A new source, size or scale makes it again.

#include <juce_graphics/juce_graphics.h>

namespace Quarvin::JuceQuarvinLib
{

class ScaledPicture
{
public:
    // Draws source over (x, y, w, h) as g.drawImage(source, x, y, w, h, 0, 0,
    // its width, its height) does. At a scale that is not a whole number the
    // scaled pixels would not land on the target's: it draws the source.
    void Draw(juce::Graphics& g, const juce::Image& source, int x, int y, int w, int h);
    // The picture kept, if any (for the tests).
    const juce::Image& Kept() const { return mScaled; }

    // Beyond this many pixels a scaled copy is not kept.
    static constexpr int kMaxPixels = 256 * 256;

private:
    // Held so that its pixels are not freed and their address given to
    // another picture that would then pass for this one.
    juce::Image mSource;
    juce::Image mScaled;
    int mWidth = 0;
    int mHeight = 0;
    int mScale = 0;
};

}  // namespace Quarvin::JuceQuarvinLib
