#pragma once
// What the marker overlay draws, as a list of filled rectangles and
// triangles in component pixels: the OpenGL and the software drawing both
// fill exactly this list, so they agree.

#include "UISamples/Markers/MarkerModel.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <optional>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Samples
{

// Transparent white marks a colour attribute that was not given.
inline constexpr uint32_t kMarkerColourUnset = 0x00FFFFFFu;

struct SMarkerScene
{
    SMarkerView view;
    SMarkerPositions positions;
    EMarker hover = EMarker::kNone;
    float width = 0.0f;
    float height = 0.0f;
    float lineWidth = 2.0f;
    juce::Colour foreground{kMarkerColourUnset};
    juce::Colour sampleColour{0xFFFFFFFFu};
    juce::Colour loopColour{0xFFFFFFFFu};
    juce::Colour hoverColour{kMarkerColourUnset};
    juce::Colour loopFillColour{kMarkerColourUnset};
    bool fillOutside = true;
    bool loopActive = false;
    bool hideLoopWhenOff = false;
    bool bottomLine = false;
    bool tuneShown = false;
    float tune = 0.5f;
    float feedback = 0.0f;
    // The handles worked out by the overlay; without them, the view's.
    std::optional<SMarkerShapes> shapes;
};

struct SMarkerPrimitive
{
    juce::Colour colour;
    // 3 for a triangle, 4 for a rectangle (corners in drawing order).
    int corners = 4;
    std::array<juce::Point<float>, 4> p{};
};

// max(1 / render scale, 2 x global scale); unusable scales count as 1.
float MarkerLineWidth(float renderScale, float globalScale);

// Fills out (cleared first, its capacity kept) in drawing order.
void BuildMarkerDrawing(const SMarkerScene& scene, std::vector<SMarkerPrimitive>& out);

}  // namespace Quarvin::JuceQuarvinLib::Samples
