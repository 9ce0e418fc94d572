#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Quarvin::JuceQuarvinLib
{

// Keeps a component's rendering as an image for OpenGL-rendered components,
// re-rendered only where it was invalidated.
class ACachedComponentImage : public juce::CachedComponentImage
{
public:
    explicit ACachedComponentImage(juce::Component* owner) : mOwner(owner) {}
    ~ACachedComponentImage() override = default;

    void paint(juce::Graphics&) override {}
    bool invalidateAll() override;
    bool invalidate(const juce::Rectangle<int>& area) override;
    void releaseResources() override {}

    // True when the image changed (the caller re-uploads its texture).
    bool Update();
    const juce::Image& GetImage() const { return mImage; }

    // The component with its children, at the scale of the display that
    // holds its top-left corner; a null image when no display does.
    static juce::Image CreateSnapshot(juce::Component& component);
    // Renders one area of the component again into the image.
    static void UpdateSnapshotRegion(juce::Component& component, juce::Image& image, juce::Rectangle<int> area);

private:
    juce::RectangleList<int> mInvalid;
    juce::Image mImage;
    juce::Component* mOwner = nullptr;
};

}  // namespace Quarvin::JuceQuarvinLib
