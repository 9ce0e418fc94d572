#pragma once
// A page blurs while a window stands over it: a window shown beside a
// blurable component (the same parent) blurs it in both directions; hidden
// again, the page is sharp and takes the mouse as before. A watcher ends
// with its window or its page.

#include "UISpecial/Blur/BlurableComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Quarvin::JuceQuarvinLib::Special
{

class WindowBlur : private juce::ComponentListener
{
public:
    static constexpr int kMode = BlurableComponent::kBoth;
    static constexpr float kAmount = 10.0f;

    // Watches every window beside every blurable component under root;
    // returns how many pairs it found. Message thread.
    static int AttachAll(juce::Component& root);

private:
    WindowBlur(juce::Component& window, BlurableComponent& page);
    ~WindowBlur() override;

    void Follow(bool shown);
    void componentVisibilityChanged(juce::Component& component) override;
    void componentBeingDeleted(juce::Component& component) override;

    juce::Component::SafePointer<juce::Component> mWindow;
    juce::Component::SafePointer<BlurableComponent> mPage;
};

}  // namespace Quarvin::JuceQuarvinLib::Special
