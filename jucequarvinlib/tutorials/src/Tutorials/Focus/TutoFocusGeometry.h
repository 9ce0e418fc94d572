#pragma once
// The tutorial overlay's shape as pure functions: the bright zones (inset
// from the overlay's edges), the darkened rest and the outline traced around
// each island of zones. Computed on the message thread; drawing only reads
// the result.

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

namespace Quarvin::JuceQuarvinLib::Tutorials::FocusGeometry
{

using Polyline = std::vector<juce::Point<float>>;

struct Shape
{
    juce::RectangleList<int> zones;
    juce::RectangleList<int> dark;
    std::vector<Polyline> outline;
};

struct Input
{
    int width = 0;
    int height = 0;
    // Watched components and open popups, in overlay coordinates.
    std::vector<juce::Rectangle<int>> components;
    // The step's free rectangles at the zone scale, not yet scrolled.
    std::vector<juce::Rectangle<int>> zoneRects;
    int scroll = 0;
    // Never darkened, never outlined.
    std::optional<juce::Rectangle<int>> sidePanel;
};

// The part of r within a square far larger than any screen (2^24 pixels from
// the origin each way): sums of a few such coordinates stay in range.
juce::Rectangle<int> Bounded(juce::Rectangle<int> r);
// Keeps a zone 4 pixels inside the overlay's edges.
juce::Rectangle<int> Inset(juce::Rectangle<int> r, int width, int height);
// The outer boundary of each island of touching rectangles, clockwise.
juce::Path ToOutlinePath(const juce::RectangleList<int>& rects);
// The outline with rounded corners, flattened into polylines.
std::vector<Polyline> Flatten(const juce::Path& outline);
// A free rectangle at a new scale: the smallest integer rectangle holding it.
juce::Rectangle<int> Rescale(juce::Rectangle<int> r, double factor);
// A step's rectangle at a scale (truncated).
juce::Rectangle<int> Scaled(int x, int y, int w, int h, float scale);
Shape Compute(const Input& input);

}  // namespace Quarvin::JuceQuarvinLib::Tutorials::FocusGeometry

namespace Quarvin::JuceQuarvinLib::DeclarativeUI
{
class SmartComponent;
}

namespace Quarvin::JuceQuarvinLib::Tutorials
{
// Whether the tutorial overlays paint with the component rather than in the
// OpenGL pass.
bool PaintsInSoftware(DeclarativeUI::SmartComponent& component);

}  // namespace Quarvin::JuceQuarvinLib::Tutorials
