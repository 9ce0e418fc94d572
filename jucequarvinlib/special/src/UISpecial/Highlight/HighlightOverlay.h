#pragma once
// A layer above the interface that darkens everything but the highlight
// containers holding a region and a few named components ("leds"), so that
// the sound design tips stand out. Containers register themselves while they
// are built and unregister when they go; the leds are found once the whole
// interface exists and are only held weakly. Message thread only.

#include "Widgets/OpenGLRendered.h"
#include "Widgets/TopLevel.h"
#include "DeclarativeXml/SShared.h"

#include <functional>
#include <string>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Special
{

class HighlightOverlay : public OpenGLRenderedSmartComponent, public IEscapeLayer
{
public:
    static constexpr const char* kName = "Highlight Overlay";
    static constexpr const char* kOtherName = "SD Tips Overlay";

    HighlightOverlay(const std::string& name, std::vector<std::string> ledNames);
    ~HighlightOverlay() override;

    // Throws CException unless the element is named "Highlight Overlay".
    static HighlightOverlay* Create(xml_tools::Node* node, const std::string& name, SShared& shared);

    // A container and how to ask it whether it holds a region. Registering
    // again replaces the question.
    void AddContainer(juce::Component& container, std::function<bool()> hasRegion);
    void RemoveContainer(const juce::Component& container);
    std::size_t GetContainerCount() const { return mContainers.size(); }
    const std::vector<std::string>& GetLedNames() const { return mLedNames; }

    // Throws CException naming the first led that is not in the interface.
    void InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root) override;
    void PaintSmartComponent(juce::Graphics& g) override;
    void OpenComponent(const std::string& text) override;
    void CloseComponent(const std::string& text) override;
    // Escape in the window holding the shade lifts the shade alone.
    void CloseOnEscape() override { CloseComponent({}); }

    // Takes out of the list the showing containers with a region and the
    // showing leds, in the overlay's coordinates.
    void SubtractHighlights(juce::RectangleList<int>& area) const;
    // Whether a showing container holds a region: a tip to see. Without one
    // the overlay shows its own text (that the sound has no tips) instead.
    bool ShowsATip() const;
    // What stays darkened of area once the holes are cut out of it.
    static juce::RectangleList<int> DarkenedArea(juce::Rectangle<int> area,
                                                 const std::vector<juce::Rectangle<int>>& holes);

private:
    struct Registered
    {
        juce::Component::SafePointer<juce::Component> component;
        std::function<bool()> hasRegion;
    };
    juce::Rectangle<int> BoundsHere(const juce::Component& other) const;

    std::vector<Registered> mContainers;
    std::vector<juce::Component::SafePointer<juce::Component>> mLeds;
    std::vector<std::string> mLedNames;
};

}  // namespace Quarvin::JuceQuarvinLib::Special
