#pragma once
// Draws attention to components: one of their colours is blended towards a
// flash colour and back, stepped by a timer. Message thread only.

#include "DeclarativeUI/SmartComponent.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <map>
#include <string>

namespace Quarvin::JuceQuarvinLib
{

struct ComponentFlasherAttributes
{
    ComponentFlasherAttributes() = default;
    // Refresh rate per second, fade lengths in milliseconds; the rate must be above 0.
    ComponentFlasherAttributes(int32_t refreshRate, int32_t fadeInMs, int32_t fadeOutMs);

    juce::Colour flashColour{0xFFFFFFFFu};
    float intensity = 1.0f;
    uint32_t fadeInSteps = 0;
    uint32_t fadeOutSteps = 20;
    int32_t refreshRate = 20;
    int32_t step = 0;
    bool rising = true;
};

class ComponentFlasher : public DeclarativeUI::ISmartComponentListener,
                         public DeclarativeUI::Slots,
                         public juce::Timer,
                         public ComponentFlasherAttributes
{
public:
    enum FlashType : int32_t
    {
        kBackground = 0,
        kForeground = 1,
        kText = 2,
    };

    struct Entry
    {
        FlashType type = kBackground;
        juce::Colour colour;
        float intensity = 1.0f;
        juce::Colour saved;
        juce::Colour current;
        bool active = false;
    };

    static DeclarativeUI::ISmartComponentListener* Create(xml_tools::Node* node, const std::string& name,
                                                          SShared& shared);
    ComponentFlasher(const std::string& name, const ComponentFlasherAttributes& attributes);
    ~ComponentFlasher() override;

    // A colour of 0x00FFFFFF takes the action's flash colour and intensity.
    void AddComponent(DeclarativeUI::SmartComponent* component, FlashType type, juce::Colour colour);
    void FlashComponents();
    void FlashComponent(DeclarativeUI::SmartComponent* component);
    void FinishFlash();

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;
    void timerCallback() override;

    const std::map<DeclarativeUI::SmartComponent*, Entry>& GetEntries() const { return mEntries; }
    static juce::Colour ReadColour(const DeclarativeUI::SmartComponent& component, FlashType type);

private:
    static void WriteColour(DeclarativeUI::SmartComponent& component, FlashType type, juce::Colour colour);
    static juce::Colour Blend(const Entry& entry, float proportion);
    void Start(DeclarativeUI::SmartComponent* only);

    std::map<DeclarativeUI::SmartComponent*, Entry> mEntries;
};

}  // namespace Quarvin::JuceQuarvinLib
