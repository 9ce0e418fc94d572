/*
 * Smears a component's rendered image along one axis with a box blur. SetBlur stores direction and
 * radius and, on the step from no blur to blur, installs an image effect and turns mouse clicks
 * off. The effect reads both values from its owner at each paint, so a change during a blur needs
 * only a repaint. Ending the blur restores the saved click flags and the earlier effect.
 */
#include "UIActions/BlurableComponent.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Quarvin::JuceQuarvinLib
{

namespace Blur
{

int32_t PixelRadius(float radius)
{
    // NaN would slip past the comparison alone and make the cast undefined. Adding one half before
    // truncating rounds to the nearest pixel: 2.4 gives 2, 2.5 gives 3.
    if (!std::isfinite(radius) || radius < 0.5f)
        return 0;
    // No blur wider than any screen.
    return static_cast<int32_t>(std::min(radius + 0.5f, 4096.0f));
}

void BoxBlur(juce::Image& image, Direction direction, int32_t radius)
{
    if (direction == Direction::None || radius < 1 || !image.isValid())
        return;
    juce::Image::BitmapData data(image, juce::Image::BitmapData::readWrite);
    const bool horizontal = direction == Direction::Horizontal;
    const int lines = horizontal ? data.height : data.width;
    const int length = horizontal ? data.width : data.height;
    const int step = horizontal ? data.pixelStride : data.lineStride;
    const int channels = data.pixelStride;
    const int window = 2 * radius + 1;
    // Each line is copied out first, because the window still needs the original values of pixels
    // that have already been overwritten.
    std::vector<uint8_t> line(static_cast<std::size_t>(length) * static_cast<std::size_t>(channels));
    for (int l = 0; l < lines; ++l)
    {
        uint8_t* start = horizontal ? data.getLinePointer(l) : data.getPixelPointer(l, 0);
        for (int i = 0; i < length; ++i)
            std::copy_n(start + i * step, channels, line.begin() + i * channels);
        for (int c = 0; c < channels; ++c)
        {
            const auto at = [&](int i) {
                return static_cast<int>(line[static_cast<std::size_t>(std::clamp(i, 0, length - 1) * channels + c)]);
            };
            // The sum starts as the window around pixel 0 and then slides, so the cost per pixel
            // does not grow with the radius. With radius 1 and values 0, 0, 90 the sums are 0, 90,
            // 180 and the results 0, 30, 60.
            int sum = 0;
            for (int i = -radius; i <= radius; ++i)
                sum += at(i);
            for (int i = 0; i < length; ++i)
            {
                start[i * step + c] = static_cast<uint8_t>((sum + window / 2) / window);
                sum += at(i + radius + 1) - at(i - radius);
            }
        }
    }
}

}  // namespace Blur

// Draws the component's rendering smeared along the blur's axis.
class BlurableComponent::Effect : public juce::ImageEffectFilter
{
public:
    explicit Effect(const BlurableComponent& owner) : mOwner(owner) {}
    void applyEffect(juce::Image& image, juce::Graphics& g, float scale, float alpha) override
    {
        Blur::BoxBlur(image, mOwner.mDirection, Blur::PixelRadius(mOwner.mRadius * scale));
        g.setOpacity(alpha);
        g.drawImageAt(image, 0, 0);
    }

private:
    const BlurableComponent& mOwner;
};

BlurableComponent::BlurableComponent(const std::string& title)
    : SmartComponent(title), mEffect(std::make_unique<Effect>(*this))
{
}

BlurableComponent::~BlurableComponent()
{
    // The base component outlives mEffect during destruction and holds only a raw pointer to it.
    if (getComponentEffect() == mEffect.get())
        setComponentEffect(nullptr);
}

void BlurableComponent::SetBlur(int32_t direction, float radius)
{
    const auto next = direction == 1   ? Blur::Direction::Horizontal
                      : direction == 2 ? Blur::Direction::Vertical
                                       : Blur::Direction::None;
    // Ending keeps the old radius, so ending twice counts as no change.
    const float nextRadius = next == Blur::Direction::None ? mRadius : radius;
    if (next == mDirection && nextRadius == mRadius)
        return;
    const bool starting = mDirection == Blur::Direction::None && next != Blur::Direction::None;
    const bool ending = mDirection != Blur::Direction::None && next == Blur::Direction::None;
    mDirection = next;
    mRadius = nextRadius;
    if (starting)
    {
        // Saved only when a blur starts: saving again while blurred would record the disabled
        // state as the one to restore.
        getInterceptsMouseClicks(mSavedClicks, mSavedChildClicks);
        setInterceptsMouseClicks(false, false);
        // A drop shadow gives way to the blur and comes back after it.
        mSavedEffect = getComponentEffect();
        setComponentEffect(mEffect.get());
    }
    else if (ending)
    {
        setInterceptsMouseClicks(mSavedClicks, mSavedChildClicks);
        if (getComponentEffect() == mEffect.get())
            setComponentEffect(mSavedEffect);
        mSavedEffect = nullptr;
        for (const auto& child : GetRelativeChildren())
            if (child.child)
                child.child->setVisible(true);
    }
    repaint();
}

}  // namespace Quarvin::JuceQuarvinLib
