#include "SoundDesign/SDLookAndFeel.h"

namespace Quarvin::JuceQuarvinLib::SoundDesignManager
{

SDLookAndFeel::SDLookAndFeel() : ALookAndFeel(ToolWindowTag{}) {}

void SDLookAndFeel::drawScrollbar(juce::Graphics& g, juce::ScrollBar& /*bar*/, int x, int y, int width, int height,
                                  bool vertical, int thumbStart, int thumbSize, bool /*isMouseOver*/,
                                  bool /*isMouseDown*/)
{
    g.fillAll(juce::Colours::white);
    const float inset = (width > 15 && height > 15) ? 1.f : 0.f;
    const auto area = juce::Rectangle<int>(x, y, width, height).toFloat();
    const float thickness = vertical ? area.getWidth() : area.getHeight();

    juce::Path slot;
    const auto slotArea = area.reduced(inset);
    const float slotThickness = vertical ? slotArea.getWidth() : slotArea.getHeight();
    slot.addRoundedRectangle(slotArea, slotThickness * 0.5f);
    g.setColour(juce::Colours::black);
    g.fillPath(slot);
    const auto farEdge = vertical ? juce::Point<float>(area.getRight(), area.getY())
                                  : juce::Point<float>(area.getX(), area.getBottom());
    const auto start = vertical ? juce::Point<float>(area.getX() + thickness * 0.6f, area.getY())
                                : juce::Point<float>(area.getX(), area.getY() + thickness * 0.6f);
    g.setGradientFill(juce::ColourGradient(juce::Colours::transparentBlack, start, juce::Colour(0x19000000), farEdge,
                                           false));
    g.fillPath(slot);

    if (thumbSize <= 0)
        return;
    const float thumbInset = inset + 1.f;
    const auto thumbArea = vertical ? juce::Rectangle<float>(area.getX() + thumbInset, static_cast<float>(thumbStart),
                                                             area.getWidth() - 2.f * thumbInset,
                                                             static_cast<float>(thumbSize))
                                    : juce::Rectangle<float>(static_cast<float>(thumbStart), area.getY() + thumbInset,
                                                             static_cast<float>(thumbSize),
                                                             area.getHeight() - 2.f * thumbInset);
    if (thumbArea.isEmpty())
        return;
    juce::Path thumb;
    const float thumbThickness = vertical ? thumbArea.getWidth() : thumbArea.getHeight();
    thumb.addRoundedRectangle(thumbArea, thumbThickness * 0.5f);
    g.setColour(juce::Colours::white);
    g.fillPath(thumb);
    {
        juce::Graphics::ScopedSaveState state(g);
        g.reduceClipRegion(vertical ? area.withTrimmedLeft(thickness * 0.5f).toNearestInt()
                                    : area.withTrimmedTop(thickness * 0.5f).toNearestInt());
        g.setGradientFill(juce::ColourGradient(juce::Colour(0x10000000), start, juce::Colours::transparentBlack,
                                               farEdge, false));
        g.fillPath(thumb);
    }
    g.setColour(juce::Colour(0x4C000000));
    g.strokePath(thumb, juce::PathStrokeType(0.4f));
}

void SDLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                                         bool isHighlighted, bool isDown)
{
    const auto bounds = button.getLocalBounds().toFloat().reduced(0.5f, 0.5f);
    auto colour = background.withMultipliedSaturation(button.hasKeyboardFocus(true) ? 1.3f : 0.9f)
                      .withMultipliedAlpha(button.isEnabled() ? 1.0f : 0.5f);
    if (isDown)
        colour = colour.contrasting(0.2f);
    else if (isHighlighted)
        colour = colour.contrasting(0.05f);
    const bool left = button.isConnectedOnLeft();
    const bool right = button.isConnectedOnRight();
    const auto outline = button.findColour(juce::ComboBox::outlineColourId);
    if (!left && !right)
    {
        g.setColour(colour);
        g.fillRect(bounds);
        g.setColour(outline);
        g.drawRect(bounds, 1.f);
        return;
    }
    // Rounded only on the free side.
    juce::Path path;
    constexpr float corner = 6.f;
    path.addRoundedRectangle(bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(), corner, corner,
                             !left, !right, !left, !right);
    g.setColour(colour);
    g.fillPath(path);
    g.setColour(outline);
    g.strokePath(path, juce::PathStrokeType(1.f));
}

void SDLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool /*isHighlighted*/,
                                     bool /*isDown*/)
{
    const auto w = static_cast<float>(button.getWidth());
    juce::Path triangle;
    triangle.addTriangle(0.f, 0.f, w, 0.f, w / 2.f, 0.8660254f * w);
    if (button.getToggleState())
        triangle.applyTransform(juce::AffineTransform::rotation(0.5f));
    g.setColour(juce::Colours::white);
    g.fillPath(triangle);
}

}  // namespace Quarvin::JuceQuarvinLib::SoundDesignManager
