#pragma once
// A component whose drawing can be smeared along one axis: the sliding tab
// group gives its pages a motion blur while they move.

#include "DeclarativeUI/SmartComponent.h"

#include <cstdint>
#include <memory>

namespace Quarvin::JuceQuarvinLib
{

namespace Blur
{
enum class Direction : int32_t
{
    None = 0,
    Horizontal = 1,
    Vertical = 2,
};

// Averages each pixel of an ARGB or RGB image with its neighbours within
// radius pixels along the axis (a box blur; edges repeat the last pixel).
// A radius below 1 or an axis of None leaves the image alone.
void BoxBlur(juce::Image& image, Direction direction, int32_t radius);
// The whole-pixel radius of a blur radius given in pixels (0 for values that
// are not finite or below one half).
int32_t PixelRadius(float radius);
}  // namespace Blur

class BlurableComponent : public DeclarativeUI::SmartComponent
{
public:
    explicit BlurableComponent(const std::string& title);
    ~BlurableComponent() override;

    // direction 0 ends the blur, 1 blurs horizontally, 2 vertically, over
    // radius pixels. While blurred the component takes no mouse clicks.
    void SetBlur(int32_t direction, float radius);

    Blur::Direction GetBlurDirection() const { return mDirection; }
    float GetBlurRadius() const { return mRadius; }

private:
    class Effect;

    std::unique_ptr<Effect> mEffect;
    Blur::Direction mDirection = Blur::Direction::None;
    float mRadius = 0.0f;
    bool mSavedClicks = true;
    bool mSavedChildClicks = true;
    juce::ImageEffectFilter* mSavedEffect = nullptr;
};

}  // namespace Quarvin::JuceQuarvinLib
