/*
 * Keeps an image of a component in physical pixels and renders again only what has changed. The
 * invalidate calls just collect areas in component coordinates; Update later does the rendering,
 * either a whole new snapshot when the size no longer fits or one patch for each collected area.
 * Update then empties the list and reports whether the image was touched.
 */
#include "Drawables/ACachedComponentImage.h"

#include "CLog.h"

#include <cmath>

namespace Quarvin::JuceQuarvinLib
{

namespace
{
const juce::Displays::Display* SnapshotDisplayOf(juce::Component& component)
{
    return juce::Desktop::getInstance().getDisplays().getDisplayForPoint(component.getScreenPosition(), false);
}
}  // namespace

bool ACachedComponentImage::invalidateAll()
{
    mInvalid.clear();
    if (mOwner != nullptr && mOwner->getWidth() > 0 && mOwner->getHeight() > 0)
        mInvalid.add(mOwner->getLocalBounds());
    // In JUCE, true lets the repaint carry on to the parent components; false would stop it here.
    return true;
}

bool ACachedComponentImage::invalidate(const juce::Rectangle<int>& area)
{
    mInvalid.add(area);
    return true;
}

bool ACachedComponentImage::Update()
{
    if (mOwner == nullptr)
        return false;
    const bool ownerHasSize = mOwner->getWidth() != 0 || mOwner->getHeight() != 0;
    // The snapshot holds physical pixels: compare it with the owner's size at
    // the display's scale, or a scaled display would re-snapshot every frame.
    const auto* display = SnapshotDisplayOf(*mOwner);
    const float scale = display != nullptr ? float(display->scale) : 1.0f;
    const int width = juce::roundToInt(scale * float(mOwner->getWidth()));
    const int height = juce::roundToInt(scale * float(mOwner->getHeight()));
    // An owner of 100 by 50 at scale 1.5 needs an image of 150 by 75; on a display of scale 1 that
    // no longer matches, so all of it is rendered again and the collected areas are dropped.
    if ((mImage.isNull() && ownerHasSize) ||
        (mImage.isValid() && (mImage.getWidth() != width || mImage.getHeight() != height)))
    {
        mImage = CreateSnapshot(*mOwner);
        mInvalid.clear();
        return true;
    }
    if (mInvalid.isEmpty())
        return false;
    for (const auto& area : mInvalid)
        UpdateSnapshotRegion(*mOwner, mImage, area);
    mInvalid.clear();
    return true;
}

juce::Image ACachedComponentImage::CreateSnapshot(juce::Component& component)
{
    const auto* display = SnapshotDisplayOf(component);
    if (display == nullptr || component.getWidth() <= 0 || component.getHeight() <= 0)
        return {};
    return component.createComponentSnapshot(component.getLocalBounds(), true, float(display->scale));
}

void ACachedComponentImage::UpdateSnapshotRegion(juce::Component& component, juce::Image& image,
                                                 juce::Rectangle<int> area)
{
    const auto* display = SnapshotDisplayOf(component);
    const float scale = display != nullptr ? float(display->scale) : 1.0f;
    const auto scaled = area.toFloat() * scale;
    // Rounds outwards so that partly covered pixels are included: at scale 1.5, x from 3 to 8
    // becomes 4.5 to 12 and then 4 to 12.
    const juce::Rectangle<int> pixels = juce::Rectangle<int>::leftTopRightBottom(
        int(std::floor(scaled.getX())), int(std::floor(scaled.getY())), int(std::ceil(scaled.getRight())),
        int(std::ceil(scaled.getBottom())));
    const auto target = pixels.getIntersection(image.getBounds());
    if (image.isNull() || target.isEmpty())
    {
        CLog::Log("gui", CLog::kWarning, "Could not create snapshot for component ", component.getName());
        return;
    }
    const juce::Image part = component.createComponentSnapshot(area, true, scale);
    // Cleared first because the component may be transparent, and the new part would otherwise
    // blend with the old pixels.
    image.clear(target);
    juce::Graphics g(image);
    g.drawImageAt(part, pixels.getX(), pixels.getY());
}

}  // namespace Quarvin::JuceQuarvinLib
