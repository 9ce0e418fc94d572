/*
 * Turns a marker scene into a flat list of coloured shapes in pixels, ordered from back to front.
 * Positions go through the scene's view to become x coordinates; shading and loop fill are
 * appended first, then a line and its handles for each visible marker, then the extra lines.
 * Shapes without area are dropped on the way in, so edges can be clipped without checking the
 * result. The output vector is the only thing written.
 */
#include "UISamples/Markers/MarkerDrawing.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib::Samples
{

namespace
{
bool Usable(float scale)
{
    return std::isfinite(scale) && scale > 0.0f;
}

// Written as negated comparisons so that NaN coordinates are rejected too; x1 <= x0 would let them
// through.
void AddRect(std::vector<SMarkerPrimitive>& out, juce::Colour colour, float x0, float y0, float x1, float y1)
{
    // Degenerate or inverted rectangles draw nothing in either path.
    if (!(x1 > x0) || !(y1 > y0))
        return;
    SMarkerPrimitive r;
    r.colour = colour;
    r.corners = 4;
    r.p = {juce::Point<float>(x0, y0), juce::Point<float>(x1, y0), juce::Point<float>(x1, y1),
           juce::Point<float>(x0, y1)};
    out.push_back(r);
}

void AddLine(std::vector<SMarkerPrimitive>& out, juce::Colour colour, float x, const SMarkerScene& scene)
{
    // Centred on x: at x = 10 a width of 2 covers 9 to 11.
    AddRect(out, colour, x - scene.lineWidth / 2.0f, 0.0f, x + scene.lineWidth / 2.0f, scene.height);
}
}  // namespace

float MarkerLineWidth(float renderScale, float globalScale)
{
    const float render = Usable(renderScale) ? renderScale : 1.0f;
    const float global = Usable(globalScale) ? globalScale : 1.0f;
    // With a global scale of 1, a render scale of 2 gives max(0.5, 2) = 2, and a render scale of
    // 0.25 gives max(4, 2) = 4.
    return std::max(1.0f / render, 2.0f * global);
}

void BuildMarkerDrawing(const SMarkerScene& scene, std::vector<SMarkerPrimitive>& out)
{
    out.clear();
    const SMarkerView& view = scene.view;
    const float w = scene.width;
    const float h = scene.height;
    const float xs = view.X(scene.positions[EMarker::kStart]);
    const float xe = view.X(scene.positions[EMarker::kEnd]);
    if (scene.fillOutside)
    {
        const juce::Colour shade = scene.foreground.getARGB() != kMarkerColourUnset
                                       ? scene.foreground
                                       : juce::Colour(0xFFD3D3D3u).withAlpha(uint8_t(0x33));
        // A start left of the component, say xs = -20, gives an inverted rectangle that AddRect
        // drops; an end beyond w does the same for the right side.
        AddRect(out, shade, 0.0f, 0.0f, std::min(xs, w), h);
        AddRect(out, shade, std::max(xe, 0.0f), 0.0f, w, h);
    }
    const bool loopShown = scene.loopActive || !scene.hideLoopWhenOff;
    const float xls = view.X(scene.positions[EMarker::kLoopStart]);
    const float xle = view.X(scene.positions[EMarker::kLoopEnd]);
    // The fill is skipped when the loop lies wholly outside the component; a partly visible one is
    // added unclipped.
    if (loopShown && scene.loopFillColour.getARGB() != kMarkerColourUnset && !(xls > w) && !(xle < 0.0f))
        AddRect(out, scene.loopFillColour, xls, 0.0f, xle, h);
    for (int i = 0; i < 4; ++i)
    {
        const auto marker = EMarker(i);
        // Relies on the enum order, with the loop markers at 2 and 3.
        const bool loop = i >= 2;
        if (loop && !loopShown)
            continue;
        juce::Colour colour = loop ? scene.loopColour : scene.sampleColour;
        if (scene.hover == marker)
            colour = scene.hoverColour.getARGB() != kMarkerColourUnset
                         ? scene.hoverColour
                         : colour.interpolatedWith(juce::Colours::white, 0.5f);
        // Applied after the hover colour, so a hovered marker of an inactive loop is dimmed as
        // well, to 0x66 / 0xFF = 0.4.
        if (loop && !scene.loopActive)
            colour = colour.withAlpha(uint8_t(0x66));
        AddLine(out, colour, view.X(scene.positions[marker]), scene);
        const auto addHandle = [&](const STriangle& t) {
            SMarkerPrimitive handle;
            handle.colour = colour;
            handle.corners = 3;
            for (std::size_t k = 0; k < 3; ++k)
                handle.p[k] = {t.p[k].first, t.p[k].second};
            out.push_back(handle);
        };
        // Given shapes may hold several triangles for one marker; the fallback makes exactly one.
        if (scene.shapes)
            for (const STriangle& t : (*scene.shapes)[std::size_t(i)])
                addHandle(t);
        else
            addHandle(MarkerShape(view, marker, scene.positions[marker]));
    }
    if (scene.bottomLine && !(xs > w) && !(xe < 0.0f))
        AddRect(out, scene.sampleColour, xs, h - scene.lineWidth, xe, h);
    if (scene.tuneShown)
        AddLine(out, juce::Colours::white.withAlpha(0.4f), view.X(scene.tune), scene);
    // Feedback at exactly 0 or 1 draws no line.
    if (scene.feedback != 0.0f && scene.feedback != 1.0f)
        AddLine(out, scene.sampleColour.withAlpha(0.8f), view.X(scene.feedback), scene);
}

}  // namespace Quarvin::JuceQuarvinLib::Samples
