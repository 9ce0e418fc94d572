/*
 * Draws a picture through a cached copy already resampled to physical pixels, and draws the source
 * directly when that copy would miss the pixel grid or be too large.
 */
#include "Images/ScaledPicture.h"

#include <cmath>

namespace Quarvin::JuceQuarvinLib
{

void ScaledPicture::Draw(juce::Graphics& g, const juce::Image& source, int x, int y, int w, int h)
{
    if (!source.isValid() || w <= 0 || h <= 0)
        return;
    const int sw = source.getWidth();
    const int sh = source.getHeight();
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const bool whole = scale >= 1.0f && scale <= 8.0f && std::floor(scale) == scale;
    const int k = whole ? static_cast<int>(scale) : 0;
    // The product is taken in 64 bits so that large sizes cannot overflow: 100 by 100 at scale 2
    // gives 40000 and is kept, at scale 3 it gives 90000, above 65536, and is drawn directly.
    if (!whole || static_cast<long long>(w) * h * k * k > kMaxPixels)
    {
        mSource = {};
        mScaled = {};
        g.drawImage(source, x, y, w, h, 0, 0, sw, sh);
        return;
    }
    if (!(mSource == source) || w != mWidth || h != mHeight || k != mScale || !mScaled.isValid())
    {
        juce::Image scaled(juce::Image::ARGB, w * k, h * k, true);
        {
            juce::Graphics painter(scaled);
            painter.addTransform(juce::AffineTransform::scale(static_cast<float>(k)));
            painter.drawImage(source, 0, 0, w, h, 0, 0, sw, sh);
        }
        mSource = source;
        mScaled = scaled;
        mWidth = w;
        mHeight = h;
        mScale = k;
    }
    g.drawImage(mScaled, x, y, w, h, 0, 0, w * k, h * k);
}

}  // namespace Quarvin::JuceQuarvinLib
