/*
 * Draws the bevelled frame of a filter button as separate lines and corner curves, so that its
 * colour can pass from light through the side colour to dark. FilterItemFrame::Of works out the
 * coordinates and DrawRoundedShape strokes them.
 */
#include "Browser/FilterItem.h"

#include <algorithm>

namespace Quarvin::JuceQuarvinLib::Browser
{

// Edges are moved in by half a pixel so that a one pixel stroke fills whole pixels. A 100 by 20
// item at 0, 0 with corner size 4 gets edges 0.5, 0.5, 99.5 and 19.5, and radius min(49.5, 9.5,
// 3.5) = 3.5.
FilterItemFrame FilterItemFrame::Of(float x, float y, float w, float h, float cornerSize)
{
    FilterItemFrame f{};
    f.mLeft = x + 0.5f;
    f.mTop = y + 0.5f;
    f.mRight = f.mLeft + w - 1.f;
    f.mBottom = f.mTop + h - 1.f;
    f.mRadius = std::min({(w - 1.f) / 2.f, (h - 1.f) / 2.f, cornerSize - 0.5f});
    f.mControl = 0.45f * f.mRadius;
    return f;
}

DeclarativeUI::SmartComponent* FilterItem::Create(xml_tools::Node* node, const std::string& name, SShared& shared)
{
    // Held by a unique_ptr until Configure is done, so a throw there frees the item.
    auto item = std::make_unique<FilterItem>(name, ReadEditable(node, shared));
    Configure(*item, node, shared);
    return item.release();
}

void FilterItem::DrawRoundedShape(juce::Graphics& g, juce::Colour light, juce::Colour dark, bool, float x, float y,
                                  float w, float h, float cornerSize)
{
    // A disabled item, or one inside a disabled component, has no frame.
    for (const juce::Component* at = this; at != nullptr; at = at->getParentComponent())
        if (!at->isEnabled())
            return;
    const FilterItemFrame f = FilterItemFrame::Of(x, y, w, h, cornerSize);
    const juce::Colour side(kSideColour);
    const float L = f.mLeft, T = f.mTop, R = f.mRight, B = f.mBottom, r = f.mRadius, c = f.mControl;
    const auto stroke = [&g](const juce::Path& path) { g.strokePath(path, juce::PathStrokeType(1.f)); };
    const auto line = [&](float x0, float y0, float x1, float y1, juce::Colour colour) {
        g.setColour(colour);
        g.drawLine(x0, y0, x1, y1, 1.f);
    };
    // The gradient runs between the corner's two end points, so each end has the colour of the
    // straight line it meets.
    const auto corner = [&](juce::Point<float> from, juce::Point<float> c1, juce::Point<float> c2,
                            juce::Point<float> to, juce::Colour start, juce::Colour end) {
        juce::Path path;
        path.startNewSubPath(from);
        path.cubicTo(c1, c2, to);
        g.setGradientFill(juce::ColourGradient(start, from, end, to, false));
        stroke(path);
    };
    line(L + r, T, R - r, T, light);
    line(L + r, B, R - r, B, dark);
    corner({R - r, T}, {R - c, T}, {R, T + c}, {R, T + r}, light, side);
    corner({L + r, T}, {L + c, T}, {L, T + c}, {L, T + r}, light, side);
    line(R, T + r, R, B - r, side);
    line(L, T + r, L, B - r, side);
    corner({R, B - r}, {R, B - c}, {R - c, B}, {R - r, B}, side, dark);
    corner({L, B - r}, {L, B - c}, {L + c, B}, {L + r, B}, side, dark);
}

} // namespace Quarvin::JuceQuarvinLib::Browser
