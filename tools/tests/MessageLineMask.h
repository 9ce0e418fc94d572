#pragma once
// The editor's message lines read from the window's pixels: which pixels of
// an area stand out from its background as text does.

#include "EditorHost.h"
#include "X11Capture.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>

namespace Quarvin::Tools::MessageLineMask
{

// The main page's message line in the part strip, and a place with nothing
// to describe.
inline const juce::Rectangle<int> kMainLine{212, 326 + 2, 220, 36};
inline const juce::Point<int> kNowhere{740, 300};

// The area's pixels that differ from its top-left pixel (its background) as
// text does, one character each, 0 or 1 (empty without an X server).
inline juce::String TextMask(EditorWindow& window, juce::Rectangle<int> area)
{
    juce::Colour background;
    if (!ReadWindowPixel(window.GetWindowId(), area.getX(), area.getY(), background))
        return {};
    juce::String mask;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            juce::Colour colour;
            if (!ReadWindowPixel(window.GetWindowId(), x, y, colour))
                return {};
            mask << (std::abs(colour.getBrightness() - background.getBrightness()) > 0.3f ? "1" : "0");
        }
    return mask;
}

inline int LitPixels(const juce::String& mask)
{
    return mask.length() - mask.removeCharacters("1").length();
}

} // namespace Quarvin::Tools::MessageLineMask
