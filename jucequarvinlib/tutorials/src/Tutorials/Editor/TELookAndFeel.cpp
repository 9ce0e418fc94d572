/*
 * Paints the editor's buttons in two steps: FillColour() turns the base colour and the button's
 * state into a fill, and drawButtonBackground() draws it with a one-pixel outline. Only a button
 * connected to a neighbour takes the path with rounded corners.
 */
#include "Tutorials/Editor/TELookAndFeel.h"

#include <algorithm>
#include <cmath>

namespace Quarvin::JuceQuarvinLib::TutoEditor
{

juce::Colour TELookAndFeel::FillColour(juce::Colour colour, bool focused, bool enabled, bool highlighted, bool down)
{
    juce::Colour fill = colour.withMultipliedSaturation(focused ? 1.3f : 0.9f);
    // Rounded and capped at 255 before it is narrowed to eight bits: a disabled opaque colour goes
    // from 255 to 127.5 and ends at 128.
    const float alpha = std::min(255.0f, std::round(static_cast<float>(fill.getAlpha()) * (enabled ? 1.0f : 0.5f)));
    fill = fill.withAlpha(static_cast<juce::uint8>(alpha));
    // Pressed wins over highlighted when both are set.
    if (down || highlighted)
        fill = fill.contrasting(down ? 0.2f : 0.05f);
    return fill;
}

void TELookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& colour,
                                         bool highlighted, bool down)
{
    // The path's stroke is centred on its edge, so the half-pixel inset keeps it inside the
    // button. The lower limit of 0 covers a button without a size.
    const juce::Rectangle<float> area(0.5f, 0.5f, std::max(0.0f, static_cast<float>(button.getWidth()) - 1.0f),
                                      std::max(0.0f, static_cast<float>(button.getHeight()) - 1.0f));
    const juce::Colour fill =
        FillColour(colour, button.hasKeyboardFocus(true), button.isEnabled(), highlighted, down);
    const juce::Colour outline = button.findColour(juce::ComboBox::outlineColourId);
    const bool left = button.isConnectedOnLeft();
    const bool right = button.isConnectedOnRight();
    g.setColour(fill);
    if (left || right)
    {
        juce::Path path;
        // Only the free side is rounded: a button connected on its left keeps both left corners
        // square, one connected on both sides keeps all four.
        path.addRoundedRectangle(area.getX(), area.getY(), area.getWidth(), area.getHeight(), 6.0f, 6.0f, !left,
                                 !right, !left, !right);
        g.fillPath(path);
        g.setColour(outline);
        g.strokePath(path, juce::PathStrokeType(1.0f));
        return;
    }
    g.fillRect(area);
    g.setColour(outline);
    g.drawRect(area, 1.0f);
}

}  // namespace Quarvin::JuceQuarvinLib::TutoEditor
