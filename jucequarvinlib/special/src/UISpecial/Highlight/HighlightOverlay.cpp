/*
 * Paints a shade over the interface with holes where tips and leds are. Containers register with a
 * callback that is asked again at each paint, so a changed region needs only a repaint, not a new
 * registration. InitAfterAllGUILoaded turns the led names into weak pointers, and until it has run
 * no led is cut out. Painting starts from the full bounds, subtracts the highlights and fills the
 * rectangles that remain.
 */
#include "UISpecial/Highlight/HighlightOverlay.h"

#include "DeclarativeXml/UIBuilderUtils.h"

#include "CException.h"
#include "StringUtils.h"
#include "xml_tools.h"

#include <algorithm>

namespace Quarvin::JuceQuarvinLib::Special
{

namespace
{
constexpr const char* kOverlaySource = "jucequarvinlib/src/widgets/HighlightOverlay";
constexpr std::size_t kOverlayReservedContainers = 300;
}  // namespace

HighlightOverlay::HighlightOverlay(const std::string& name, std::vector<std::string> ledNames)
    : OpenGLRenderedSmartComponent(name), mLedNames(std::move(ledNames))
{
    mContainers.reserve(kOverlayReservedContainers);
}

HighlightOverlay::~HighlightOverlay() = default;

HighlightOverlay* HighlightOverlay::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    if (name != kName)
        throw CException(std::string("highlight_overlay: must be named ") + kName, kOverlaySource, __LINE__);
    std::vector<std::string> leds;
    SplitString(UIBuilderUtils::GetAttributeString("leds", node, nullptr, "", shared), leds, ",");
    return new HighlightOverlay(name, std::move(leds));
}

void HighlightOverlay::AddContainer(juce::Component& container, std::function<bool()> hasRegion)
{
    for (auto& entry : mContainers)
        if (entry.component.getComponent() == &container)
        {
            // A container is kept once, so it is neither counted nor subtracted twice.
            entry.hasRegion = std::move(hasRegion);
            return;
        }
    mContainers.push_back({juce::Component::SafePointer<juce::Component>(&container), std::move(hasRegion)});
}

void HighlightOverlay::RemoveContainer(const juce::Component& container)
{
    // Entries whose container is already gone go as well.
    mContainers.erase(std::remove_if(mContainers.begin(), mContainers.end(),
                                     [&container](const Registered& entry) {
                                         // A SafePointer turns null when its component is deleted,
                                         // which is how stale entries are recognised.
                                         const juce::Component* held = entry.component.getComponent();
                                         return held == nullptr || held == &container;
                                     }),
                      mContainers.end());
}

void HighlightOverlay::InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root)
{
    // Cleared first so that a second call does not hold the same leds twice.
    mLeds.clear();
    for (const auto& name : mLedNames)
    {
        // A null root finds nothing, so it throws as soon as one led name is configured.
        DeclarativeUI::SmartComponent* led = root != nullptr ? root->FindChild(name, true) : nullptr;
        if (led == nullptr)
            throw CException("highlight_overlay: component " + name + " not found.", kOverlaySource, __LINE__);
        mLeds.emplace_back(led);
    }
}

juce::Rectangle<int> HighlightOverlay::BoundsHere(const juce::Component& other) const
{
    // getLocalArea converts between component coordinate spaces, so the container need not share a
    // parent with the overlay.
    return getLocalArea(&other, other.getLocalBounds());
}

bool HighlightOverlay::ShowsATip() const
{
    return std::any_of(mContainers.begin(), mContainers.end(), [](const Registered& entry) {
        // Same test as in SubtractHighlights; keep the two in step, or the overlay's own text
        // could appear beside a cut-out tip.
        const juce::Component* container = entry.component.getComponent();
        return container != nullptr && container->isShowing() && entry.hasRegion && entry.hasRegion();
    });
}

void HighlightOverlay::SubtractHighlights(juce::RectangleList<int>& area) const
{
    for (const auto& entry : mContainers)
    {
        const juce::Component* container = entry.component.getComponent();
        if (container != nullptr && container->isShowing() && entry.hasRegion && entry.hasRegion())
            area.subtract(BoundsHere(*container));
    }
    // Leds have no region to ask about: being on screen is enough to be cut out.
    for (const auto& led : mLeds)
        if (const juce::Component* component = led.getComponent(); component != nullptr && component->isShowing())
            area.subtract(BoundsHere(*component));
}

juce::RectangleList<int> HighlightOverlay::DarkenedArea(juce::Rectangle<int> area,
                                                        const std::vector<juce::Rectangle<int>>& holes)
{
    juce::RectangleList<int> list;
    if (area.getWidth() > 0 && area.getHeight() > 0)
        list.add(area);
    // A 100 x 50 area with a 30 x 10 hole inside it keeps 4700 of its 5000 pixels, split into
    // several rectangles.
    for (const auto& hole : holes)
        list.subtract(hole);
    return list;
}

void HighlightOverlay::PaintSmartComponent(juce::Graphics& g)
{
    juce::RectangleList<int> area = DarkenedArea(getLocalBounds(), {});
    SubtractHighlights(area);
    g.setColour(juce::Colour(GetBackgroundColour()));
    for (const auto& rectangle : area)
        g.fillRect(rectangle);
    if (!ShowsATip())
        DrawText(g, false);
}

void HighlightOverlay::OpenComponent(const std::string& text)
{
    // Raised above its siblings before it opens; CloseComponent takes this back, so the two must
    // stay paired.
    setAlwaysOnTop(true);
    SmartComponent::OpenComponent(text);
}

void HighlightOverlay::CloseComponent(const std::string& text)
{
    setAlwaysOnTop(false);
    SmartComponent::CloseComponent(text);
}

}  // namespace Quarvin::JuceQuarvinLib::Special
